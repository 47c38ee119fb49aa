// The fill with the template's script: handlers hide bands and objects, change texts from
// the data, keep totals in variables, set a barcode's text; failures leave the report
// printed.
#include <gtest/gtest.h>

#include "fill_support.h"

namespace ventor::report::test {
namespace {

// Items: text, quantity, price, paid.
void addItems(Provider& data) {
  addRows(data, "Pol", {{"Text", FieldKind::String}, {"Qty", FieldKind::Integer}, {"Cena", FieldKind::Currency},
                        {"Zaplaceno", FieldKind::Boolean}},
          {{std::string("Šroub"), int64_t{4}, Currency{25000}, true},
           {std::string("Matka"), int64_t{0}, Currency{10000}, false},
           {std::string("Podložka"), int64_t{10}, Currency{5000}, true},
           {std::string("Hřebík"), int64_t{0}, Currency{1000}, false}});
}

// A data band over Pol with a name memo and a second memo, a summary with one memo.
Template items(const std::string& script, const std::string& second = "[Pol.\"Qty\"]", const std::string& summary = "") {
  Template t = report({dataBand(BandType::MasterData, "MasterData1", 50, 20, "Pol",
                                {memo("Nazev", 0, 0, 200, 20, "[Pol.\"Text\"]"), memo("Druhy", 200, 0, 200, 20, second)}),
                       band(BandType::ReportSummary, "Souhrn", 100, 20, {memo("Celkem", 0, 0, 300, 20, summary)})});
  t.scriptText = script;
  return t;
}

View& object(Template& t, const std::string& name) {
  for (Band& b : t.pages[0].bands)
    for (View& v : b.objects)
      if (v.name == name) return v;
  throw std::runtime_error(name);
}

Band& bandNamed(Template& t, const std::string& name) {
  for (Band& b : t.pages[0].bands)
    if (b.name == name) return b;
  throw std::runtime_error(name);
}

std::vector<std::string> filled(const Template& t, FillResult* result = nullptr, FillOptions options = {}) {
  Provider data;
  addItems(data);
  CollectSink sink;
  const FillResult r = fill(t, data, sink, options);
  if (result) *result = r;
  std::vector<std::string> out;
  for (const auto& p : sink.resolved)
    for (auto& s : allTexts(*p)) out.push_back(s);
  return out;
}

using Texts = std::vector<std::string>;

TEST(FillScript, ABandHandlerHidesItsBandForSomeRecordsAndShowsItAgain) {
  Template t = items(
      "procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\r\n"
      "begin\r\n"
      "  MasterData1.Visible := <Pol.\"Qty\"> > 0;\r\n"
      "end;\r\n"
      "begin\r\nend.",
      "[Pol.\"Qty\"]", "[COUNT(MasterData1)] / [COUNT(MasterData1, 1)]");
  bandNamed(t, "MasterData1").events.push_back({"OnBeforePrint", "MasterData1OnBeforePrint"});
  FillResult r;
  // Hidden records count only where the aggregate counts invisible ones.
  EXPECT_EQ(filled(t, &r), (Texts{"Šroub", "4", "Podložka", "10", "2 / 4"}));
  EXPECT_TRUE(r.warnings.empty()) << r.warnings[0];
}

TEST(FillScript, ObjectHandlersHideObjectsAndChangeTheirTextsFromTheData) {
  Template t = items(
      "procedure DruhyOnBeforePrint(Sender: TfrxComponent);\r\n"
      "begin\r\n"
      "  if <Pol.\"Zaplaceno\"> then\r\n"
      "    Druhy.Text := 'Zaplaceno: [Pol.\"Cena\"] Kč'\r\n"
      "  else if <Pol.\"Qty\"> = 0 then\r\n"
      "    Nazev.Visible := False;\r\n"
      "end;\r\n"
      "procedure MasterData1OnAfterPrint(Sender: TfrxComponent);\r\n"
      "begin\r\n"
      "  Nazev.Visible := True;\r\n"
      "end;\r\n"
      "begin end.");
  object(t, "Druhy").events.push_back({"OnBeforePrint", "DruhyOnBeforePrint"});
  bandNamed(t, "MasterData1").events.push_back({"OnAfterPrint", "MasterData1OnAfterPrint"});
  // A text set by the band's handlers holds for that record: the others show the template's.
  EXPECT_EQ(filled(t), (Texts{"Šroub", "Zaplaceno: 2,5 Kč", "0", "Podložka", "Zaplaceno: 0,5 Kč", "0", ""}));
}

TEST(FillScript, HandlersKeepTotalsInVariablesForTheSummary) {
  Template t = items(
      "var Celkem: Currency;\r\n"
      "    Radku: Integer;\r\n"
      "procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\r\n"
      "begin\r\n"
      "  Celkem := Celkem + <Pol.\"Cena\"> * <Pol.\"Qty\">;\r\n"
      "  Inc(Radku);\r\n"
      "  Set('Zaplacenych', Get('Zaplacenych') + IIF(<Pol.\"Zaplaceno\">, 1, 0));\r\n"
      "end;\r\n"
      "begin\r\n"
      "  Set('Zaplacenych', 0);\r\n"
      "end.",
      "[Pol.\"Qty\"]", "[Celkem] Kč za [Radku] řádky, zaplaceno [Zaplacenych]");
  bandNamed(t, "MasterData1").events.push_back({"OnBeforePrint", "MasterData1OnBeforePrint"});
  const Texts texts = filled(t);
  EXPECT_EQ(texts.back(), "15 Kč za 4 řádky, zaplaceno 2");
}

TEST(FillScript, TheMainBlockSetsABarcodesText) {
  Template t = items("begin\r\n  Kod.Text := 'VENTOR' + IntToStr(2 * 21);\r\nend.");
  View code;
  code.kind = ObjectKind::Barcode;
  code.name = "Kod";
  code.width = 300;
  code.height = 80;
  BarcodeProps b;
  b.barType = "bcCode39";
  b.text = "STORED";
  b.showText = true;
  code.props = b;
  bandNamed(t, "Souhrn").objects.push_back(code);
  FillResult r;
  const Texts texts = filled(t, &r);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "*VENTOR42*"), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "*STORED*"), texts.end());
  EXPECT_TRUE(r.warnings.empty());
}

TEST(FillScript, OnAfterDataSeesTheValueAndColoursTheObject) {
  Template t = items(
      "procedure DruhyOnAfterData(Sender: TfrxComponent);\r\n"
      "begin\r\n"
      "  if Value > 5 then TfrxMemoView(Sender).Color := clRed else Druhy.Color := clNone;\r\n"
      "end;\r\n"
      "begin end.");
  object(t, "Druhy").events.push_back({"OnAfterData", "DruhyOnAfterData"});
  Provider data;
  addItems(data);
  CollectSink sink;
  fill(t, data, sink);
  std::vector<RectItem> red;
  for (const auto& o : sink.pages[0]->objects)
    if (const auto* rect = std::get_if<RectItem>(&o); rect && rect->color == rgbColor(255, 0, 0)) red.push_back(*rect);
  // Only the record with 10 pieces.
  ASSERT_EQ(red.size(), 1u);
  EXPECT_NEAR(red[0].rect.y, find(*sink.pages[0], "10")[0].box.y, 0.01);
}

TEST(FillScript, ExpressionsCallTheScriptsFunctions) {
  Template t = items(
      "function Nazev2(s: String; n: Integer): String;\r\n"
      "begin\r\n"
      "  Result := UpperCase(Copy(s, 1, 3)) + '-' + IntToStr(n * 2);\r\n"
      "end;\r\n"
      "begin end.",
      "[Nazev2(<Pol.\"Text\">, <Pol.\"Qty\">)]");
  FillResult r;
  const Texts texts = filled(t, &r);
  EXPECT_EQ(texts[1], "ŠRO-8");
  EXPECT_TRUE(r.warnings.empty()) << r.warnings[0];
}

TEST(FillScript, EngineShowBandPrintsABandWhereTheHandlerAsks) {
  Template t = items(
      "procedure MasterData1OnAfterPrint(Sender: TfrxComponent);\r\n"
      "begin\r\n"
      "  if <Pol.\"Qty\"> = 0 then Engine.ShowBand(Poznamka);\r\n"
      "end;\r\n"
      "begin end.");
  bandNamed(t, "MasterData1").events.push_back({"OnAfterPrint", "MasterData1OnAfterPrint"});
  Band note = band(BandType::Child, "Poznamka", 200, 15, {memo("Pozn", 0, 0, 200, 15, "není skladem")});
  t.pages[0].bands.push_back(note);
  EXPECT_EQ(filled(t), (Texts{"Šroub", "4", "Matka", "0", "není skladem", "Podložka", "10", "Hřebík", "0", "není skladem", ""}));
}

TEST(FillScript, AFailingHandlerIsReportedAndTheReportGoesOnWithoutIt) {
  Template t = items(
      "procedure DruhyOnBeforePrint(Sender: TfrxComponent);\r\n"
      "begin\r\n"
      "  Druhy.Text := 'x';\r\n"
      "  Druhy.Text := IntToStr(100 div <Pol.\"Qty\">);\r\n"
      "end;\r\n"
      "begin end.");
  object(t, "Druhy").events.push_back({"OnBeforePrint", "DruhyOnBeforePrint"});
  FillResult r;
  // 100 div 4 = 25; on the second record the division fails after the handler set "x": from
  // then on the template's text.
  EXPECT_EQ(filled(t, &r), (Texts{"Šroub", "25", "Matka", "x", "Podložka", "10", "Hřebík", "0", ""}));
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_NE(r.warnings[0].find("DruhyOnBeforePrint na řádku 4"), std::string::npos) << r.warnings[0];
}

TEST(FillScript, ASpentBudgetStopsTheScriptAndTheRestPrintsAsStored) {
  Template t = items(
      "var n: Integer;\r\n"
      "procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\r\n"
      "var i: Integer;\r\n"
      "begin\r\n"
      "  Nazev.Visible := False;\r\n"
      "  for i := 1 to 400 do Inc(n);\r\n"
      "end;\r\n"
      "begin end.");
  bandNamed(t, "MasterData1").events.push_back({"OnBeforePrint", "MasterData1OnBeforePrint"});
  FillOptions o;
  o.scriptSteps = 1000;
  FillResult r;
  // The first record runs its handler whole; in the second the budget runs out: from there
  // on the name shows again, as the template stores it.
  EXPECT_EQ(filled(t, &r, o), (Texts{"4", "Matka", "0", "Podložka", "10", "Hřebík", "0", ""}));
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_NE(r.warnings[0].find("MasterData1OnBeforePrint"), std::string::npos) << r.warnings[0];
  EXPECT_NE(r.warnings[0].find("povolený počet kroků"), std::string::npos) << r.warnings[0];
}

TEST(FillScript, PageAndReportEventsRunInTheirOrder) {
  Template t = items(
      "var Log: String;\r\n"
      "procedure Start(Sender: TfrxComponent); begin Log := Log + 'S'; end;\r\n"
      "procedure PageStart(Sender: TfrxComponent); begin Log := Log + 'P'; end;\r\n"
      "procedure Row(Sender: TfrxComponent); begin Log := Log + 'r'; end;\r\n"
      "procedure Sum(Sender: TfrxComponent); begin Celkem.Text := Log; end;\r\n"
      "begin Log := 'M'; end.");
  t.events.push_back({"OnStartReport", "Start"});
  t.pages[0].events.push_back({"OnBeforePrint", "PageStart"});
  bandNamed(t, "MasterData1").events.push_back({"OnBeforePrint", "Row"});
  bandNamed(t, "Souhrn").events.push_back({"OnBeforePrint", "Sum"});
  EXPECT_EQ(filled(t).back(), "MSPrrrr");
}

TEST(FillScript, StateLastsAcrossTheTwoPassesOfAReport) {
  // The first pass counts the records, the final one prints the count in the title.
  Template t = items(
      "var Pocet: Integer;\r\n"
      "procedure Row(Sender: TfrxComponent);\r\n"
      "begin\r\n"
      "  if not Engine.FinalPass then Inc(Pocet);\r\n"
      "end;\r\n"
      "begin end.");
  t.engineOptions.doublePass = true;
  t.pages[0].bands.push_back(band(BandType::ReportTitle, "Titul", 0, 20, {memo("T", 0, 0, 200, 20, "Položek: [Pocet] z [TotalPages#]")}));
  bandNamed(t, "MasterData1").events.push_back({"OnBeforePrint", "Row"});
  FillResult r;
  const Texts texts = filled(t, &r);
  // A text with the page count is finished after the pages: it comes last.
  EXPECT_EQ(texts.back(), "Položek: 4 z 1");
  EXPECT_TRUE(r.warnings.empty());
}

TEST(FillScript, OnGetValueAnswersForNamesNothingElseKnows) {
  Template t = items(
      "procedure GetValue(const VarName: String; var Value: Variant);\r\n"
      "begin\r\n"
      "  if VarName = 'Sklad' then Value := 'Říčany';\r\n"
      "end;\r\n"
      "begin end.",
      "[Pol.\"Qty\"]", "Sklad: [Sklad]");
  t.events.push_back({"OnGetValue", "GetValue"});
  FillResult r;
  EXPECT_EQ(filled(t, &r).back(), "Sklad: Říčany");
  EXPECT_TRUE(r.warnings.empty()) << r.warnings[0];
}

TEST(FillScript, EngineNewPageBreaksWhereTheHandlerAsks) {
  Template t = items(
      "procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\r\n"
      "begin\r\n"
      "  if Engine.CurLine = 3 then Engine.NewPage;\r\n"
      "end;\r\n"
      "begin end.");
  bandNamed(t, "MasterData1").events.push_back({"OnBeforePrint", "MasterData1OnBeforePrint"});
  Provider data;
  addItems(data);
  CollectSink sink;
  const FillResult r = fill(t, data, sink);
  EXPECT_TRUE(r.warnings.empty()) << r.warnings[0];
  ASSERT_EQ(sink.pages.size(), 2u);
  EXPECT_EQ(allTexts(*sink.pages[1]).front(), "Podložka");
}

TEST(FillScript, TemplatesWithoutCodeOrWithForeignScriptsSaySo) {
  Template plain = items("begin\r\n\r\nend.");
  FillResult r;
  filled(plain, &r);
  EXPECT_TRUE(r.warnings.empty());
  Template cpp = items("{ Nazev.Visible = false; }");
  cpp.scriptLanguage = "C++Script";
  object(cpp, "Nazev").events.push_back({"OnBeforePrint", "x"});
  EXPECT_EQ(filled(cpp, &r).front(), "Šroub");
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_NE(r.warnings[0].find("C++Script"), std::string::npos);
}

}  // namespace
}  // namespace ventor::report::test
