program Sample;
{ ブレース
  comment }
var i: Integer;
(* paren-star
   comment *)
begin
  for i := 1..9 do WriteLn('it''s', #13#10, $FF);
  a(.1.) := "x"; // line comment
  {$R+} Value := i;
end.
