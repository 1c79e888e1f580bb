' Entry point of the price calculator.
Imports System

Module Program
    Const Version As String = "1.2"
    Dim counter As Integer

Sub Main()
        counter = 1
        Console.WriteLine(Twice(counter))
    End Sub

    Private Function Twice(ByVal x As Integer) As Integer
        If x < 0 Then Exit Function
        Return x * 2
    End Function

    Public Sub Report(ByVal name As String,
                      ByVal total As Double)
        Console.WriteLine(name & total)
    End Sub
End Module
