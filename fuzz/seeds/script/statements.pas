var s: String; i, j: Integer;
const N = 5;
procedure P1(Sender: TfrxComponent);
begin
  s := '';
  for i := 1 to N do
  begin
    case i of
      1, 2: s := s + 'a';
      3..4: s := s + 'b';
    else
      s := s + 'c';
    end;
    if i in [2, 4] then continue;
    j := 0;
    while j < i do Inc(j);
    repeat Dec(j) until j <= 0;
  end;
  try
    s := s + IntToStr(StrToInt('x'));
  except
    s := s + '?';
  end;
  Memo3.Memo.Add(s[1] + Format('%d-%s', [i, s]));
  { comment } (* comment *) // comment
end;
begin
  Report.Variables['X'] := '''text''';
  if Engine.FinalPass and (<Page#> > 0) or not False then ShowMessage('ok');
end.
