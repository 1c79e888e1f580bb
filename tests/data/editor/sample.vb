' コメント行
Dim s As String = "it's"  ' trailing comment
Sub Main() ; semicolon comment
    If x <> 0 Then MsgBox("value: " & x)
    #If DEBUG Then
End Sub
