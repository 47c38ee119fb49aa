var
  Total: Currency;
  Rows: Integer = 0;
  V1: String;

function F1(n: Integer): String;
begin
  if n < 0 then Exit('záporné');
  Result := IntToStr(n * 2);
end;

procedure B1(Sender: TfrxComponent);
begin
  Inc(Rows);
  Total := Total + <Pol."N">;
  MasterData1.Visible := Rows mod 3 <> 0;
  Memo1.Font.Style := [fsBold] + Memo1.Font.Style;
  Set('T', Get('T') + 1);
end;

procedure B2(Sender: TfrxComponent);
begin
  if <Pol."N"> = 4 then Engine.ShowBand(Child1);
end;

procedure M2(Sender: TfrxComponent);
begin
  if Value > 3 then TfrxMemoView(Sender).Color := clRed else Memo2.Color := clNone;
end;

procedure K1(Sender: TfrxComponent);
begin
  BarCode1.Text := Copy(<Pol."A">, 1, 5) + '12';
end;

procedure G1(const VarName: String; var Value: Variant);
begin
  Value := VarName + '!';
end;

begin
  Set('T', 0);
  V1 := 'start';
end.
