// The fill over data: groups, aggregates, page numbers, variables, highlights, outlines.
// Templates are written as .fr3 snippets (attributes in single quotes, so expressions
// keep their double quotes).
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

#include "fill_support.h"
#include "report/fr3/fr3.h"
#include "util/datetime.h"
#include "util/text_file.h"

namespace ventor::report::test {
namespace {

constexpr float kPrintableHeight = static_cast<float>(277 * kMm);

Template xmlReport(const std::string& bands, const std::string& root = "", const std::string& pageAttrs = "") {
  const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"6.9.14\" " + root +
                          ">\n<TfrxReportPage Name='Page1' PaperWidth='210' PaperHeight='297' LeftMargin='10' "
                          "RightMargin='10' TopMargin='10' BottomMargin='10' " +
                          pageAttrs + ">\n" + bands + "\n</TfrxReportPage>\n</TfrxReport>\n";
  return readTemplate(xml);
}

// A memo element: <TfrxMemoView ... Text='text'/> (text as XML attribute content).
std::string m(const std::string& name, double left, double top, double width, double height, const std::string& text,
              const std::string& extra = "") {
  return "<TfrxMemoView Name='" + name + "' Left='" + std::to_string(left) + "' Top='" + std::to_string(top) +
         "' Width='" + std::to_string(width) + "' Height='" + std::to_string(height) + "' " + extra + " Text='" + text +
         "'/>";
}

std::string b(const std::string& type, const std::string& name, double top, double height, const std::string& attrs,
              const std::string& objects) {
  return "<" + type + " Name='" + name + "' Left='0' Top='" + std::to_string(top) + "' Width='718.11' Height='" +
         std::to_string(height) + "' " + attrs + ">" + objects + "</" + type + ">";
}

std::vector<std::string> allOf(const CollectSink& sink, bool resolved = false) {
  std::vector<std::string> out;
  for (const auto& p : resolved ? sink.resolved : sink.pages)
    for (auto& t : allTexts(*p)) out.push_back(t);
  return out;
}

// Products in categories and subcategories, sorted by both, with prices.
MemoryDataSet& products(Provider& data) {
  return addRows(data, "P",
                 {{"Kat", FieldKind::String}, {"Sub", FieldKind::String}, {"Name", FieldKind::String},
                  {"Cena", FieldKind::Currency}},
                 {{std::string("A"), std::string("a1"), std::string("jedna"), Currency{100000}},
                  {std::string("A"), std::string("a1"), std::string("dva"), Currency{250000}},
                  {std::string("A"), std::string("a2"), std::string("tři"), Currency{50000}},
                  {std::string("B"), std::string("b1"), std::string("čtyři"), Currency{125000}},
                  {std::string("B"), std::string("b1"), std::string("pět"), Currency{75000}}});
}

TEST(FillData, NestedGroupsCloseInnerFirstAndTheirFootersShowTheGroupsLastRow) {
  Template t = xmlReport(
      b("TfrxGroupHeader", "GH1", 10, 20, "Condition='P.\"Kat\"'", m("h1", 0, 0, 200, 20, "Kategorie [P.\"Kat\"]")) +
      b("TfrxGroupHeader", "GH2", 40, 20, "Condition='P.\"Sub\"'", m("h2", 0, 0, 200, 20, "Pod [P.\"Sub\"]")) +
      b("TfrxMasterData", "MD", 70, 20, "DataSetName='P'", m("r", 0, 0, 200, 20, "[P.\"Name\"]")) +
      b("TfrxGroupFooter", "GF2", 100, 20, "",
        m("f2", 0, 0, 400, 20, "Konec [P.\"Sub\"] po [P.\"Name\"]: [SUM(&lt;P.\"Cena\"&gt;,MD)]")) +
      b("TfrxGroupFooter", "GF1", 130, 20, "",
        m("f1", 0, 0, 400, 20, "Celkem [P.\"Kat\"]: [SUM(&lt;P.\"Cena\"&gt;,MD)] ([COUNT(MD)])")) +

      b("TfrxReportSummary", "S", 200, 20, "", m("s", 0, 0, 400, 20, "Vše: [SUM(&lt;P.\"Cena\"&gt;,MD)]")));
  Provider data;
  products(data);
  CollectSink sink;
  const FillResult r = fill(t, data, sink);
  EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
  EXPECT_EQ(allOf(sink), (std::vector<std::string>{
                             "Kategorie A", "Pod a1", "jedna", "dva", "Konec a1 po dva: 35", "Pod a2", "tři",
                             "Konec a2 po tři: 5", "Celkem A: 40 (3)", "Kategorie B", "Pod b1", "čtyři", "pět",
                             "Konec b1 po pět: 20", "Celkem B: 20 (2)", "Vše: 60"}));
}

TEST(FillData, AGroupFooterCanHideForAGroupOfOneRecord) {
  Template t = xmlReport(
      b("TfrxGroupHeader", "GH", 10, 20, "Condition='P.\"Sub\"'", "") +
      b("TfrxMasterData", "MD", 40, 20, "DataSetName='P'", m("r", 0, 0, 200, 20, "[P.\"Name\"]")) +
      b("TfrxGroupFooter", "GF", 100, 20, "HideIfSingleDataRecord='True'", m("f", 0, 0, 400, 20, "Σ [COUNT(MD)]")));
  Provider data;
  products(data);
  CollectSink sink;
  fill(t, data, sink);
  EXPECT_EQ(allOf(sink), (std::vector<std::string>{"jedna", "dva", "Σ 2", "tři", "čtyři", "pět", "Σ 2"}));
}

TEST(FillData, DetailFootersSumPerMasterAndTheSummaryOverAll) {
  Template t = xmlReport(
      b("TfrxMasterData", "MD", 10, 20, "DataSetName='H'", m("h", 0, 0, 200, 20, "Faktura [H.\"C\"]")) +
      b("TfrxDetailData", "DD", 40, 20, "DataSetName='I'",
        m("i", 0, 0, 200, 20, "[I.\"V\"] [SUM(&lt;I.\"V\"&gt;,DD,2)]")) +
      b("TfrxFooter", "F", 70, 20, "", m("f", 0, 0, 200, 20, "Celkem [H.\"C\"]: [SUM(&lt;I.\"V\"&gt;,DD)]")) +
      b("TfrxReportSummary", "S", 100, 20, "",
        m("s", 0, 0, 400, 20, "[SUM(&lt;I.\"V\"&gt;,DD)] [COUNT(DD)] [AVG(&lt;I.\"V\"&gt;,DD)] [MIN(&lt;I.\"V\"&gt;,DD)] [MAX(&lt;I.\"V\"&gt;,DD)]")));
  Provider data;
  auto& h = addRows(data, "H", {{"ID", FieldKind::Integer}, {"C", FieldKind::String}},
                    {{int64_t{1}, std::string("F1")}, {int64_t{2}, std::string("F2")}});
  auto& i = addRows(data, "I", {{"IDH", FieldKind::Integer}, {"V", FieldKind::Integer}},
                    {{int64_t{1}, int64_t{3}}, {int64_t{1}, int64_t{4}}, {int64_t{2}, int64_t{10}}});
  i.setMaster(&h, {"ID"}, {"IDH"});
  CollectSink sink;
  fill(t, data, sink);
  // The running total (flag 2) in the item goes on across invoices.
  EXPECT_EQ(allOf(sink), (std::vector<std::string>{"Faktura F1", "3 3", "4 7", "Celkem F1: 7", "Faktura F2", "10 17",
                                                   "Celkem F2: 10", "17 3 5,66666666666667 3 10"}));
}

TEST(FillData, InvisibleBandsCountOnlyWithFlagOne) {
  Template t = xmlReport(
      b("TfrxMasterData", "MD", 10, 20, "DataSetName='I' Visible='False'", m("i", 0, 0, 200, 20, "[I.\"V\"]")) +
      b("TfrxFooter", "F", 70, 20, "",
        m("f", 0, 0, 300, 20, "[SUM(&lt;I.\"V\"&gt;,MD,1)] [SUM(&lt;I.\"V\"&gt;,MD)] [COUNT(MD,1)] [COUNT(MD)]")));
  Provider data;
  addRows(data, "I", {{"V", FieldKind::Integer}}, {{int64_t{3}}, {int64_t{4}}});
  CollectSink sink;
  fill(t, data, sink);
  EXPECT_EQ(allOf(sink), (std::vector<std::string>{"7 0 2 0"}));
}

// Page totals: whatever page a record lands on, its page footer adds up exactly the records
// shown on that page, also when a kept block moves to the next page.
TEST(FillData, PageFooterTotalsAddUpThePagesOwnRecords) {
  for (bool keep : {false, true}) {
    Template t = xmlReport(
        b("TfrxMasterData", "MD", 10, 20, std::string("DataSetName='H'") + (keep ? " KeepTogether='True'" : ""),
          m("h", 0, 0, 200, 20, "H [H.\"ID\"]")) +
        b("TfrxDetailData", "DD", 40, 20, "DataSetName='I'", m("i", 0, 0, 200, 20, "v[I.\"V\"]")) +
        b("TfrxPageFooter", "PF", 100, 20, "",
          m("f", 0, 0, 300, 20, "Strana [SUM(&lt;I.\"V\"&gt;,DD)] [SUM(&lt;I.\"V\"&gt;,DD,2)]")));
    Provider data;
    std::vector<std::vector<Value>> heads, items;
    int64_t v = 0;
    for (int64_t hId = 1; hId <= 30; ++hId) {
      heads.push_back({hId});
      for (int k = 0; k < 7; ++k) items.push_back({hId, ++v});
    }
    auto& h = addRows(data, "H", {{"ID", FieldKind::Integer}}, heads);
    auto& i = addRows(data, "I", {{"IDH", FieldKind::Integer}, {"V", FieldKind::Integer}}, items);
    i.setMaster(&h, {"ID"}, {"IDH"});
    CollectSink sink;
    fill(t, data, sink);
    ASSERT_GT(sink.pages.size(), 3u);
    int64_t running = 0;
    for (const auto& page : sink.pages) {
      int64_t sum = 0;
      std::string footer;
      for (const auto& text : allTexts(*page)) {
        if (text.rfind("v", 0) == 0) sum += std::stoll(text.substr(1));
        if (text.rfind("Strana", 0) == 0) footer = text;
      }
      running += sum;
      EXPECT_EQ(footer, "Strana " + std::to_string(sum) + " " + std::to_string(running)) << keep;
    }
    EXPECT_EQ(running, 210 * 211 / 2);
  }
}

TEST(FillData, PageNumbersOfTotalArePutInWhenThePagesAreCounted) {
  Template t = xmlReport(b("TfrxMasterData", "MD", 10, 100, "RowCount='25'", m("r", 0, 0, 100, 20, "Ř")) +
                         b("TfrxPageFooter", "PF", 200, 22, "",
                           m("f", 0, 0, 718, 20, "Strana [Page#] z [TotalPages#]", "HAlign='haCenter'")));
  Provider data;
  CollectSink sink;
  fill(t, data, sink);
  ASSERT_EQ(sink.pages.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(find(*sink.pages[i], "Strana " + std::to_string(i + 1) + " z 3").empty());  // not before the end
    EXPECT_EQ(sink.pages[i]->deferred.size(), 1u);
    const auto f = find(*sink.resolved[i], "Strana " + std::to_string(i + 1) + " z 3");
    ASSERT_EQ(f.size(), 1u);
    EXPECT_NEAR(f[0].box.y, top0() + kPrintableHeight - 22, 0.01);
  }
}

TEST(FillData, TotalPagesWithoutTheMacroTakesASecondPass) {
  Template t = xmlReport(b("TfrxMasterData", "MD", 10, 100, "RowCount='25'", m("r", 0, 0, 100, 20, "Ř")) +
                         b("TfrxPageFooter", "PF", 200, 22, "",
                           m("f", 0, 0, 300, 20, "[Page] / [TotalPages] [IIF(&lt;Page&gt; = &lt;TotalPages&gt;, &apos;konec&apos;, &apos;&apos;)]")));
  Provider data;
  CollectSink sink;
  fill(t, data, sink);
  ASSERT_EQ(sink.pages.size(), 3u);
  EXPECT_EQ(find(*sink.pages[0], "1 / 3 ").size(), 1u);
  EXPECT_EQ(find(*sink.pages[2], "3 / 3 konec").size(), 1u);
}

TEST(FillData, GroupsOnTheirOwnPagesWithTheirOwnPageNumbers) {
  Template t = xmlReport(
      b("TfrxGroupHeader", "GH", 10, 20, "Condition='P.\"Kat\"' StartNewPage='True' ResetPageNumbers='True'",
        m("h", 0, 0, 200, 20, "Kategorie [P.\"Kat\"]")) +
      b("TfrxMasterData", "MD", 40, 400, "DataSetName='P'", m("r", 0, 0, 200, 20, "[P.\"Name\"]")) +
      b("TfrxPageFooter", "PF", 500, 22, "", m("f", 0, 0, 300, 20, "[Page#]/[TotalPages#]")));
  Provider data;
  products(data);
  CollectSink sink;
  fill(t, data, sink);
  // A: 3 rows of 400 px (2 pages), B: 2 rows (1 page).
  ASSERT_EQ(sink.pages.size(), 3u);
  EXPECT_EQ(allTexts(*sink.resolved[0]), (std::vector<std::string>{"Kategorie A", "jedna", "dva", "1/2"}));
  EXPECT_EQ(allTexts(*sink.resolved[1]), (std::vector<std::string>{"tři", "2/2"}));
  EXPECT_EQ(allTexts(*sink.resolved[2]), (std::vector<std::string>{"Kategorie B", "čtyři", "pět", "1/1"}));
}

TEST(FillData, GroupKeepTogetherMovesTheWholeGroupAndReprintShowsItsHeaderAgain) {
  for (bool keep : {false, true}) {
    // Filler rows leave 150 px; group A needs 20 + 3 x 60 + 20 = 220.
    const int fillerRows = static_cast<int>((kPrintableHeight - 150) / 20);
    Template t = xmlReport(
        b("TfrxMasterData", "MD0", 5, 20, "RowCount='" + std::to_string(fillerRows) + "'", m("x", 0, 0, 100, 20, "x")) +
        b("TfrxGroupHeader", "GH", 10, 20,
          std::string("Condition='P.\"Kat\"' ReprintOnNewPage='True'") + (keep ? " KeepTogether='True'" : ""),
          m("h", 0, 0, 200, 20, "Kategorie [P.\"Kat\"]")) +
        b("TfrxMasterData", "MD", 40, 60, "DataSetName='P'", m("r", 0, 0, 200, 20, "[P.\"Name\"]")) +
        b("TfrxGroupFooter", "GF", 100, 20, "", m("f", 0, 0, 200, 20, "Konec [P.\"Kat\"]")));
    Provider data;
    products(data);
    CollectSink sink;
    fill(t, data, sink);
    ASSERT_EQ(sink.pages.size(), 2u);
    const auto second = allTexts(*sink.pages[1]);
    if (keep) {
      EXPECT_EQ(allTexts(*sink.pages[0]).back(), "x");
      EXPECT_EQ(second.front(), "Kategorie A");
      EXPECT_EQ(std::count(second.begin(), second.end(), "Kategorie A"), 1);
    } else {
      // The group goes on on the next page under its header printed again.
      EXPECT_EQ(second.front(), "Kategorie A");
      EXPECT_EQ(second[1], "tři");
      const auto first = allTexts(*sink.pages[0]);
      EXPECT_EQ(std::count(first.begin(), first.end(), "Kategorie A"), 1);
    }
  }
}

TEST(FillData, FiltersVariablesAndFormats) {
  Template t = xmlReport(
      b("TfrxReportTitle", "T", 0, 20, "", m("t", 0, 0, 400, 20, "[Titulek] [Sazba] [Date]")) +
          b("TfrxMasterData", "MD", 10, 20, "DataSetName='P' Filter='&lt;P.\"Cena\"&gt; &gt;= 10'",
            m("r", 0, 0, 150, 20, "[Line]. [P.\"Name\"]") +
                m("c", 150, 0, 150, 20, "[P.\"Cena\"]", "DisplayFormat.FormatStr='%2.2n' DisplayFormat.Kind='fkNumeric'") +
                m("s", 300, 0, 300, 20, "[&lt;P.\"Cena\"&gt; * &lt;Sazba&gt; #n%2.2n]")),
      "", "");
  t.variables.push_back({"Titulek", "'Ceník'"});
  t.variables.push_back({"Sazba", "1.21"});
  Provider data;
  products(data);
  CollectSink sink;
  FillOptions o;
  o.variables = {{"Sazba", "2"}};
  o.runDateTime = util::EncodeDate(2024, 3, 15) * util::kMsPerDay + 3600000;
  fill(t, data, sink, o);
  EXPECT_EQ(allOf(sink), (std::vector<std::string>{"Ceník 2 15.03.2024", "1. jedna", "10,00", "20,00", "2. dva",
                                                   "25,00", "50,00", "3. čtyři", "12,50", "25,00"}));
}

// The host's values may use each other in chains as long as the template's own; a chain
// that comes back to itself is a cycle, one too long is "too deep".
TEST(FillData, VariablesOfTheHostInChainsAndCycles) {
  Template t = xmlReport(b("TfrxReportTitle", "T", 0, 20, "",
                           m("a", 0, 0, 100, 20, "[H17]") + m("b", 100, 0, 100, 20, "[Kruh]") +
                               m("c", 200, 0, 100, 20, "[H300]")),
                         "", "");
  FillOptions o;
  o.variables = {{"H1", "1"}, {"Kruh", "<Kruh2> + 1"}, {"Kruh2", "<Kruh> + 1"}};
  for (int i = 2; i <= 300; ++i) o.variables.emplace_back("H" + std::to_string(i), "<H" + std::to_string(i - 1) + "> + 1");
  Provider data;
  CollectSink sink;
  const FillResult r = fill(t, data, sink, o);
  const std::vector<std::string> texts = allOf(sink);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "17");
  EXPECT_NE(texts[1].find("[!"), std::string::npos);
  EXPECT_NE(texts[2].find("[!"), std::string::npos);
  auto warned = [&](const std::string& what) {
    for (const std::string& w : r.warnings)
      if (w.find(what) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(warned("sama na sebe"));
  EXPECT_TRUE(warned("příliš hluboko"));
}

TEST(FillData, HighlightsZebraRowsAndSuppressRepeatedValues) {
  Template t = xmlReport(b(
      "TfrxMasterData", "MD", 10, 20, "DataSetName='P'",
      m("k", 0, 0, 100, 20, "[P.\"Kat\"]", "SuppressRepeated='True'") +
          m("r", 100, 0, 200, 20, "[P.\"Name\"]",
            "Highlight.Condition='&lt;Line&gt; mod 2 = 0' Highlight.Color='15790320' Highlight.Fill.BackColor='15790320'")));
  Provider data;
  products(data);
  CollectSink sink;
  fill(t, data, sink);
  EXPECT_EQ(allOf(sink), (std::vector<std::string>{"A", "jedna", "", "dva", "", "tři", "B", "čtyři", "", "pět"}));
  std::vector<float> shaded;
  for (const auto& o : sink.pages[0]->objects)
    if (const auto* r = std::get_if<RectItem>(&o)) {
      EXPECT_EQ(r->color, rgbColor(0xF0, 0xF0, 0xF0));
      shaded.push_back(r->rect.y - top0());
    }
  ASSERT_EQ(shaded.size(), 2u);
  EXPECT_NEAR(shaded[0], 20, 0.01);
  EXPECT_NEAR(shaded[1], 60, 0.01);
}

TEST(FillData, OutlineEntriesFollowTheBandsNesting) {
  Template t = xmlReport(b("TfrxGroupHeader", "GH", 10, 20, "Condition='P.\"Kat\"' OutlineText='&lt;P.\"Kat\"&gt;'",
                           m("h", 0, 0, 200, 20, "[P.\"Kat\"]")) +
                         b("TfrxMasterData", "MD", 40, 20, "DataSetName='P' OutlineText='&lt;P.\"Name\"&gt;'",
                           m("r", 0, 0, 200, 20, "[P.\"Name\"]")));
  Provider data;
  products(data);
  CollectSink sink;
  fill(t, data, sink);
  const auto& outline = sink.pages[0]->outline;
  ASSERT_EQ(outline.size(), 7u);
  EXPECT_EQ(outline[0].text, "A");
  EXPECT_EQ(outline[1].text, "jedna");
  EXPECT_LT(outline[0].level, outline[1].level);
  EXPECT_NEAR(outline[1].y, top0() + 20, 0.01);
  EXPECT_EQ(outline[4].text, "B");
  EXPECT_EQ(outline[4].level, outline[0].level);
}

TEST(FillData, PicturesFromFieldsAndBarcodesFromExpressions) {
  // A 1 x 1 PNG behind the graphic class header a picture field holds.
  static const unsigned char kPng[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
      0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00, 0x0C, 0x49,
      0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0xC9, 0xFE, 0x92, 0xEF,
      0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  std::string blob = "\x0ATPNGObject" + std::string(reinterpret_cast<const char*>(kPng), sizeof kPng);
  Template t = xmlReport(b("TfrxMasterData", "MD", 10, 60, "DataSetName='D'",
                           "<TfrxPictureView Name='P' Left='0' Top='0' Width='50' Height='50' DataField='Logo' "
                           "DataSetName='D'/>"
                           "<TfrxBarCodeView Name='B' Left='100' Top='0' Width='200' Height='50' BarType='bcCode128' "
                           "Expression='&lt;D.\"Kod\"&gt;' Text='12345678'/>"));
  Provider data;
  addRows(data, "D", {{"Logo", FieldKind::Blob}, {"Kod", FieldKind::String}},
          {{Bytes{blob}, std::string("ABC-123")}, {Value(), std::string("XYZ")}});
  CollectSink sink;
  const FillResult r = fill(t, data, sink);
  EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
  int pictures = 0, bars = 0;
  std::vector<std::string> texts;
  for (const auto& o : sink.pages[0]->objects) {
    if (std::holds_alternative<PictureItem>(o)) ++pictures;
    if (std::holds_alternative<RectItem>(o)) ++bars;
  }
  EXPECT_EQ(pictures, 1);  // the second record's field is empty
  EXPECT_GT(bars, 20);
  EXPECT_EQ(find(*sink.pages[0], "ABC-123").size(), 1u);  // the human-readable line
  EXPECT_EQ(find(*sink.pages[0], "XYZ").size(), 1u);
}

TEST(FillData, ExpressionFaultsAreShownAndReportedOnce) {
  Template t = xmlReport(b("TfrxMasterData", "MD", 10, 20, "RowCount='3'",
                           m("r", 0, 0, 300, 20, "[1 div 0] [Neznama(1)]")));
  Provider data;
  CollectSink sink;
  const FillResult r = fill(t, data, sink);
  const auto texts = allOf(sink);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_NE(texts[0].find("[!"), std::string::npos);
  EXPECT_NE(texts[0].find("[?Neznama]"), std::string::npos);
  EXPECT_EQ(r.warnings.size(), 2u);
}

}  // namespace
}  // namespace ventor::report::test

namespace ventor::report::test {
namespace {

TEST(FillData, LineCountsWithinAGroupAndLineMacroAcrossGroups) {
  Template t = xmlReport(b("TfrxGroupHeader", "GH", 10, 20, "Condition='P.\"Kat\"'", m("h", 0, 0, 200, 20, "[P.\"Kat\"]")) +
                         b("TfrxMasterData", "MD", 40, 20, "DataSetName='P'", m("r", 0, 0, 200, 20, "[Line] [Line#]")));
  Provider data;
  products(data);
  CollectSink sink;
  fill(t, data, sink);
  EXPECT_EQ(allOf(sink), (std::vector<std::string>{"A", "1 1", "2 2", "3 3", "B", "1 4", "2 5"}));
}

TEST(FillData, FooterAfterEachAndKeepFooter) {
  // FooterAfterEach: the footer follows every record.
  {
    Template t = xmlReport(b("TfrxMasterData", "MD", 10, 20, "DataSetName='P' FooterAfterEach='True'",
                             m("r", 0, 0, 200, 20, "[P.\"Name\"]")) +
                           b("TfrxFooter", "F", 40, 20, "", m("f", 0, 0, 200, 20, "—")));
    Provider data;
    products(data);
    CollectSink sink;
    fill(t, data, sink);
    EXPECT_EQ(allOf(sink), (std::vector<std::string>{"jedna", "—", "dva", "—", "tři", "—", "čtyři", "—", "pět", "—"}));
  }
  // KeepFooter: the last record goes to the next page with the footer that does not fit.
  for (bool keep : {false, true}) {
    const int rows = static_cast<int>(kPrintableHeight / 20);  // the footer does not fit after them
    Template t = xmlReport(b("TfrxMasterData", "MD", 10, 20,
                             "RowCount='" + std::to_string(rows) + "'" + (keep ? " KeepFooter='True'" : ""),
                             m("r", 0, 0, 200, 20, "[Line]")) +
                           b("TfrxFooter", "F", 40, 20, "", m("f", 0, 0, 200, 20, "Konec")));
    Provider data;
    CollectSink sink;
    fill(t, data, sink);
    ASSERT_EQ(sink.pages.size(), 2u);
    if (keep) {
      EXPECT_EQ(allTexts(*sink.pages[1]), (std::vector<std::string>{std::to_string(rows), "Konec"}));
    } else {
      EXPECT_EQ(allTexts(*sink.pages[1]), (std::vector<std::string>{"Konec"}));
    }
  }
}

TEST(FillData, ColumnFootersTotalTheirOwnColumn) {
  Template t = xmlReport(
      b("TfrxMasterData", "MD", 10, 100, "DataSetName='V'", m("r", 0, 0, 100, 20, "[V.\"N\"]")) +
          b("TfrxColumnFooter", "CF", 300, 20, "", m("f", 0, 0, 100, 20, "Σ [SUM(&lt;V.\"N\"&gt;,MD)]")),
      "", "Columns='2' ColumnWidth='95'");
  Provider data;
  std::vector<std::vector<Value>> rows;
  for (int64_t i = 1; i <= 30; ++i) rows.push_back({i});
  addRows(data, "V", {{"N", FieldKind::Integer}}, rows);
  CollectSink sink;
  fill(t, data, sink);
  const int perColumn = static_cast<int>((kPrintableHeight - 20) / 100);
  ASSERT_EQ(perColumn, 10);
  ASSERT_EQ(sink.pages.size(), 2u);
  const auto footers = find(*sink.pages[0], "Σ 55");
  ASSERT_EQ(footers.size(), 1u);
  EXPECT_NEAR(footers[0].box.y, top0() + kPrintableHeight - 20, 0.01);
  EXPECT_EQ(find(*sink.pages[0], "Σ 155").size(), 1u);
  EXPECT_EQ(find(*sink.pages[1], "Σ 255").size(), 1u);
}

TEST(FillData, APageWithADatasetPrintsOncePerRecord) {
  Template t = xmlReport(b("TfrxReportTitle", "T", 0, 20, "", m("t", 0, 0, 300, 20, "Firma [F.\"Name\"]")) +
                             b("TfrxPageFooter", "PF", 200, 20, "", m("f", 0, 0, 300, 20, "[Page#]")),
                         "", "DataSetName='F'");
  Provider data;
  addRows(data, "F", {{"Name", FieldKind::String}}, {{std::string("Alfa")}, {std::string("Beta")}});
  CollectSink sink;
  fill(t, data, sink);
  ASSERT_EQ(sink.pages.size(), 2u);
  EXPECT_EQ(allTexts(*sink.pages[0]), (std::vector<std::string>{"Firma Alfa", "1"}));
  EXPECT_EQ(allTexts(*sink.pages[1]), (std::vector<std::string>{"Firma Beta", "2"}));
}

TEST(FillData, ThreeDataLevelsFollowTheirMasters) {
  Template t = xmlReport(
      b("TfrxMasterData", "M", 10, 20, "DataSetName='A'", m("a", 0, 0, 200, 20, "[A.\"K\"]")) +
      b("TfrxDetailData", "D", 40, 20, "DataSetName='B'", m("b", 0, 0, 200, 20, "[B.\"K\"]")) +
      b("TfrxSubdetailData", "S", 70, 20, "DataSetName='C'", m("c", 0, 0, 200, 20, "[C.\"K\"]")) +
      b("TfrxFooter", "FS", 100, 20, "", m("fs", 0, 0, 200, 20, "[COUNT(S)]")));
  Provider data;
  auto& a = addRows(data, "A", {{"K", FieldKind::String}}, {{std::string("a1")}, {std::string("a2")}});
  auto& bb = addRows(data, "B", {{"K", FieldKind::String}, {"A", FieldKind::String}},
                     {{std::string("b1"), std::string("a1")}, {std::string("b2"), std::string("a2")},
                      {std::string("b3"), std::string("a2")}});
  auto& c = addRows(data, "C", {{"K", FieldKind::String}, {"B", FieldKind::String}},
                    {{std::string("c1"), std::string("b1")}, {std::string("c2"), std::string("b1")},
                     {std::string("c3"), std::string("b3")}});
  bb.setMaster(&a, {"K"}, {"A"});
  c.setMaster(&bb, {"K"}, {"B"});
  CollectSink sink;
  fill(t, data, sink);
  // b2 has no sub-details: it is skipped, and so its subdetail footer.
  EXPECT_EQ(allOf(sink), (std::vector<std::string>{"a1", "b1", "c1", "c2", "2", "a2", "b3", "c3", "1"}));
}

TEST(FillData, PicturesFromFileLinksAndRichTextAsPlainText) {
  static const unsigned char kPng[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
      0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00, 0x0C, 0x49,
      0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0xC9, 0xFE, 0x92, 0xEF,
      0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  const std::string folder = testing::TempDir() + "fill_pictures";
  std::filesystem::create_directories(folder);
  util::WriteFileAtomic(folder + "/logo.png", std::string_view(reinterpret_cast<const char*>(kPng), sizeof kPng));
  Template t = xmlReport(b("TfrxMasterData", "MD", 10, 60, "DataSetName='D'",
                           "<TfrxPictureView Name='Fixed' Left='0' Top='0' Width='40' Height='40' "
                           "FileLink='C:\\Firma\\logo.png'/>"
                           "<TfrxPictureView Name='ByRow' Left='50' Top='0' Width='40' Height='40' "
                           "FileLink='[D.\"Soubor\"]'/>"));
  View rich;
  rich.kind = ObjectKind::Rich;
  rich.elementName = "TfrxRichView";
  rich.name = "Rich";
  rich.left = 100;
  rich.width = 300;
  rich.height = 40;
  rich.props = RichProps{"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\generator X;}\\f0 Dobr\\'fd den\\par "
                         "\\b tu\\u269?ne\\b0  {\\i p\\u237?smo}}"};
  t.pages[0].bands[0].objects.push_back(rich);
  Provider data;
  addRows(data, "D", {{"Soubor", FieldKind::String}},
          {{std::string("logo.png")}, {std::string("neni.png")}, {std::string("../../etc/passwd")}});
  CollectSink sink;
  FillOptions o;
  o.pictureFolder = folder;
  const FillResult r = fill(t, data, sink, o);
  int pictures = 0;
  for (const auto& page : sink.pages)
    for (const auto& obj : page->objects) pictures += std::holds_alternative<PictureItem>(obj);
  // The fixed link on each of the 3 records, the row's own link once.
  EXPECT_EQ(pictures, 4);
  EXPECT_EQ(sink.info_.pictures->size(), 1u);
  EXPECT_EQ(find(*sink.pages[0], "Dobrý den\ntučne písmo").size(), 3u);
  // The missing file is reported; a link out of the picture folder is not followed.
  ASSERT_EQ(r.warnings.size(), 2u);
  EXPECT_NE(r.warnings[0].find("neni.png"), std::string::npos);
  EXPECT_NE(r.warnings[1].find("mimo složku"), std::string::npos);
}

}  // namespace
}  // namespace ventor::report::test
