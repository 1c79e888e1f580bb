' Order handling for the shop.
Namespace Shop
    Public Class Order
        Public Sub Add(ByVal item As String)
            Items.Add(item)
        End Sub
        Public Function Total() As Double
            Return 0
        End Function
    End Class

    Public Enum State
        Open
        Closed
    End Enum
End Namespace

Module Program
    Sub Main()
    End Sub
End Module
