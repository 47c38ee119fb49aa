procedure O1(Sender: TfrxComponent);
begin
  Picture1.Picture.LoadFromFile('../../etc/passwd');
  Picture1.FileLink := 'C:\obr\logo.png';
end;
function F1(n: Integer): Integer;
begin
  Result := F1(n + 1);
end;
procedure B2(Sender: TfrxComponent);
begin
  while True do Engine.ShowBand(Child1);
end;
begin
end.
