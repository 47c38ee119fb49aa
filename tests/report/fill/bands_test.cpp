// The fill's band walking: which bands print, in what order, where, and on which page.
#include <gtest/gtest.h>

#include "fill_support.h"

namespace ventor::report::test {
namespace {

constexpr float kPrintableHeight = static_cast<float>(277 * kMm);

Band rows(std::string name, double top, double height, int count, std::vector<View> objects) {
  Band b = band(BandType::MasterData, std::move(name), top, height, std::move(objects));
  b.rowCount = count;
  return b;
}

TEST(FillBands, PageBandsStackInPrintOrderAndTheFooterSitsAtTheBottom) {
  Template t = report({
      band(BandType::PageFooter, "PF", 400, 22, {memo("m", 0, 0, 200, 20, "Zápatí")}),
      band(BandType::ReportSummary, "S", 300, 30, {memo("m", 0, 0, 200, 20, "Souhrn")}),
      band(BandType::PageHeader, "PH", 10, 30, {memo("m", 0, 0, 200, 20, "Hlavička")}),
      band(BandType::Footer, "F", 150, 25, {memo("m", 0, 0, 200, 20, "Patička dat")}),
      rows("MD", 100, 20, 3, {memo("m", 5, 1, 200, 18, "Řádek")}),
      band(BandType::ReportTitle, "T", 0, 40, {memo("m", 0, 0, 200, 20, "Titul")}),
      band(BandType::Header, "H", 80, 15, {memo("m", 0, 0, 200, 15, "Záhlaví dat")}),
  });
  Provider data;
  CollectSink sink;
  const FillResult r = fill(t, data, sink);
  ASSERT_EQ(r.totalPages, 1);
  ASSERT_EQ(sink.pages.size(), 1u);
  EXPECT_TRUE(sink.finished);
  const PreparedPage& p = *sink.pages[0];
  EXPECT_EQ(allTexts(p), (std::vector<std::string>{"Titul", "Hlavička", "Záhlaví dat", "Řádek", "Řádek", "Řádek",
                                                   "Patička dat", "Souhrn", "Zápatí"}));
  const float y0 = top0();
  EXPECT_NEAR(find(p, "Titul")[0].box.y, y0, 0.01);
  EXPECT_NEAR(find(p, "Hlavička")[0].box.y, y0 + 40, 0.01);
  EXPECT_NEAR(find(p, "Záhlaví dat")[0].box.y, y0 + 70, 0.01);
  const auto lines = find(p, "Řádek");
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(lines[static_cast<size_t>(i)].box.y, y0 + 85 + 20 * i + 1, 0.01);
    EXPECT_NEAR(lines[static_cast<size_t>(i)].box.x, 10 * kMm + 5, 0.01);
  }
  EXPECT_NEAR(find(p, "Patička dat")[0].box.y, y0 + 145, 0.01);
  EXPECT_NEAR(find(p, "Souhrn")[0].box.y, y0 + 170, 0.01);
  // The page footer's bottom edge lies on the bottom margin.
  EXPECT_NEAR(find(p, "Zápatí")[0].box.y, y0 + kPrintableHeight - 22, 0.01);
  // Texts of one band instance share a band number; different instances differ.
  EXPECT_NE(lines[0].band, lines[1].band);
  EXPECT_EQ(p.widthMm, 210);
  EXPECT_EQ(p.heightMm, 297);
}

TEST(FillBands, TitleAfterHeaderWhenTheTemplateSaysSo) {
  Template t = report({band(BandType::PageHeader, "PH", 10, 30, {memo("m", 0, 0, 200, 20, "Hlavička")}),
                       band(BandType::ReportTitle, "T", 0, 40, {memo("m", 0, 0, 200, 20, "Titul")})});
  t.pages[0].titleBeforeHeader = false;
  Provider data;
  CollectSink sink;
  fill(t, data, sink);
  ASSERT_EQ(sink.pages.size(), 1u);
  EXPECT_EQ(allTexts(*sink.pages[0]), (std::vector<std::string>{"Hlavička", "Titul"}));
  EXPECT_NEAR(find(*sink.pages[0], "Titul")[0].box.y, top0() + 30, 0.01);
}

// 100 rows of 20 px: a page holds what is left beside the page header (30), the page
// footer (22) and the (reprinted) data header (20).
TEST(FillBands, PageBreaksReprintTheHeaderAndPutTheFooterAtTheBottomOfEveryPage) {
  for (bool reprint : {true, false}) {
    Band header = band(BandType::Header, "H", 80, 20, {memo("m", 0, 0, 200, 20, "Záhlaví")});
    header.reprintOnNewPage = reprint;
    Template t = report({band(BandType::PageHeader, "PH", 10, 30, {memo("m", 0, 0, 200, 20, "Hlavička")}),
                         header, rows("MD", 100, 20, 100, {memo("m", 0, 0, 200, 20, "Řádek")}),
                         band(BandType::PageFooter, "PF", 400, 22, {memo("m", 0, 0, 200, 20, "Zápatí")})});
    Provider data;
    CollectSink sink;
    const FillResult r = fill(t, data, sink);
    const int perFirst = static_cast<int>((kPrintableHeight - 30 - 22 - 20) / 20);
    const int perOther = static_cast<int>((kPrintableHeight - 30 - 22 - (reprint ? 20 : 0)) / 20);
    const int expectedPages = 1 + (100 - perFirst + perOther - 1) / perOther;
    ASSERT_EQ(r.totalPages, expectedPages) << reprint;
    int total = 0;
    for (size_t i = 0; i < sink.pages.size(); ++i) {
      const PreparedPage& p = *sink.pages[i];
      const auto texts = allTexts(p);
      EXPECT_EQ(texts.front(), "Hlavička");
      EXPECT_EQ(texts.back(), "Zápatí");
      EXPECT_NEAR(find(p, "Zápatí")[0].box.y, top0() + kPrintableHeight - 22, 0.01);
      const bool headerHere = i == 0 || reprint;
      ASSERT_EQ(find(p, "Záhlaví").size(), headerHere ? 1u : 0u) << i;
      if (headerHere) {
        EXPECT_EQ(texts[1], "Záhlaví");
        EXPECT_NEAR(find(p, "Záhlaví")[0].box.y, top0() + 30, 0.01);
      }
      const auto lines = find(p, "Řádek");
      total += static_cast<int>(lines.size());
      // Rows never reach into the footer's space.
      for (const auto& l : lines) EXPECT_LE(l.box.y + l.box.h, top0() + kPrintableHeight - 22 + 0.01);
      if (i + 1 < sink.pages.size()) {
        EXPECT_EQ(static_cast<int>(lines.size()), i == 0 ? perFirst : perOther);
      }
    }
    EXPECT_EQ(total, 100);
  }
}

TEST(FillBands, FirstAndLastPageSwitchesOfPageHeaderAndFooter) {
  Band ph = band(BandType::PageHeader, "PH", 10, 30, {memo("m", 0, 0, 200, 20, "Hlavička")});
  ph.printOnFirstPage = false;
  Band pf = band(BandType::PageFooter, "PF", 400, 22, {memo("m", 0, 0, 200, 20, "Zápatí")});
  pf.printOnLastPage = false;
  Template t = report({ph, rows("MD", 100, 100, 25, {memo("m", 0, 0, 200, 20, "Řádek")}), pf});
  Provider data;
  CollectSink sink;
  fill(t, data, sink);
  ASSERT_GE(sink.pages.size(), 3u);
  EXPECT_TRUE(find(*sink.pages.front(), "Hlavička").empty());
  EXPECT_FALSE(find(*sink.pages.front(), "Zápatí").empty());
  EXPECT_FALSE(find(*sink.pages[1], "Hlavička").empty());
  EXPECT_FALSE(find(*sink.pages[1], "Zápatí").empty());
  EXPECT_FALSE(find(*sink.pages.back(), "Hlavička").empty());
  EXPECT_TRUE(find(*sink.pages.back(), "Zápatí").empty());
  // The first page has no header: its rows begin at the top.
  EXPECT_NEAR(find(*sink.pages.front(), "Řádek")[0].box.y, top0(), 0.01);
}

// Invoices (masters) with items (details): a master without items is skipped unless
// PrintIfDetailEmpty; the detail's footer prints once per master.
TEST(FillBands, MasterDetailSkipsMastersWithoutDetailsUnlessAsked) {
  for (bool printEmpty : {false, true}) {
    Provider data;
    auto& heads = addRows(data, "HLAVICKA", std::vector<FieldDef>{{"ID", FieldKind::Integer}},
        std::vector<std::vector<Value>>{{Value(int64_t{1})}, {Value(int64_t{2})}, {Value(int64_t{3})}});
    auto& items = addRows(data, "POLOZKY", std::vector<FieldDef>{{"IDH", FieldKind::Integer}},
        std::vector<std::vector<Value>>{{Value(int64_t{1})}, {Value(int64_t{1})}, {Value(int64_t{3})}});
    items.setMaster(&heads, {"ID"}, {"IDH"});
    Band master = dataBand(BandType::MasterData, "MD", 100, 20, "HLAVICKA", {memo("m", 0, 0, 200, 20, "M")});
    master.printIfDetailEmpty = printEmpty;
    Template t = report({master, dataBand(BandType::DetailData, "DD", 130, 18, "POLOZKY", {memo("m", 20, 0, 200, 18, "D")}),
                         band(BandType::Footer, "F", 160, 20, {memo("m", 0, 0, 200, 20, "F")})});
    CollectSink sink;
    fill(t, data, sink);
    ASSERT_EQ(sink.pages.size(), 1u);
    const auto texts = allTexts(*sink.pages[0]);
    if (printEmpty)
      EXPECT_EQ(texts, (std::vector<std::string>{"M", "D", "D", "F", "M", "M", "D", "F"}));
    else
      EXPECT_EQ(texts, (std::vector<std::string>{"M", "D", "D", "F", "M", "D", "F"}));
    // Details stack directly under their master.
    const auto d = find(*sink.pages[0], "D");
    EXPECT_NEAR(d[0].box.y, top0() + 20, 0.01);
    EXPECT_NEAR(d[1].box.y, top0() + 38, 0.01);
    EXPECT_NEAR(d[0].box.x, 10 * kMm + 20, 0.01);
  }
}

TEST(FillBands, AnInvisibleDataBandStillRunsItsDetails) {
  Provider data;
  auto& heads = addRows(data, "A", std::vector<FieldDef>{{"ID", FieldKind::Integer}},
      std::vector<std::vector<Value>>{{Value(int64_t{1})}, {Value(int64_t{2})}});
  auto& items = addRows(data, "B", std::vector<FieldDef>{{"IDH", FieldKind::Integer}},
      std::vector<std::vector<Value>>{{Value(int64_t{1})}, {Value(int64_t{2})}, {Value(int64_t{2})}});
  items.setMaster(&heads, {"ID"}, {"IDH"});
  Band master = dataBand(BandType::MasterData, "MD", 100, 20, "A", {memo("m", 0, 0, 200, 20, "M")});
  master.visible = false;
  master.child = "C";
  master.printChildIfInvisible = true;
  Template t = report({master, band(BandType::Child, "C", 500, 10, {memo("m", 0, 0, 200, 10, "C")}),
                       dataBand(BandType::DetailData, "DD", 130, 18, "B", {memo("m", 0, 0, 200, 18, "D")})});
  CollectSink sink;
  fill(t, data, sink);
  EXPECT_EQ(allTexts(*sink.pages[0]), (std::vector<std::string>{"C", "D", "C", "D", "D"}));
  EXPECT_NEAR(find(*sink.pages[0], "C")[0].box.y, top0(), 0.01);
  EXPECT_NEAR(find(*sink.pages[0], "D")[0].box.y, top0() + 10, 0.01);
}

TEST(FillBands, ChildBandsFollowTheirParentAndKeepChildMovesThemTogether) {
  // Rows of 20 px with two 20 px children: the 18th row fits on the first page, its children do not.
  for (bool keep : {false, true}) {
    Band master = rows("MD", 100, 20, 30, {memo("m", 0, 0, 200, 20, "R")});
    master.child = "Ch1";
    master.keepChild = keep;
    Band child1 = band(BandType::Child, "Ch1", 600, 20, {memo("m", 0, 0, 200, 15, "C1")});
    child1.child = "Ch2";
    Template t = report({master, child1, band(BandType::Child, "Ch2", 700, 20, {memo("m", 0, 0, 200, 15, "C2")})});
    Provider data;
    CollectSink sink;
    fill(t, data, sink);
    ASSERT_GE(sink.pages.size(), 2u);
    const auto texts = allTexts(*sink.pages[0]);
    // Each row is followed by its chain.
    for (size_t i = 0; i + 2 < texts.size(); i += 3) {
      EXPECT_EQ(texts[i], "R");
      EXPECT_EQ(texts[i + 1], "C1");
      EXPECT_EQ(texts[i + 2], "C2");
    }
    const int perPage = static_cast<int>(kPrintableHeight / 60);  // 17 whole rows with children
    const float rest = kPrintableHeight - perPage * 60.f;         // 26.9: the row fits, its children do not
    ASSERT_GT(rest, 20.f);
    ASSERT_LT(rest, 40.f);
    const auto secondFirst = allTexts(*sink.pages[1]).front();
    if (keep) {
      EXPECT_EQ(texts.size(), static_cast<size_t>(perPage) * 3);
      EXPECT_EQ(secondFirst, "R");
    } else {
      EXPECT_EQ(texts.back(), "R");
      EXPECT_EQ(secondFirst, "C1");
    }
  }
}

TEST(FillBands, KeepTogetherMovesAMasterWithItsDetailsToTheNextPage) {
  for (bool keep : {false, true}) {
    Provider data;
    std::vector<std::vector<Value>> heads, items;
    for (int64_t h = 1; h <= 12; ++h) {
      heads.push_back({Value(h)});
      for (int i = 0; i < 10; ++i) items.push_back({Value(h)});
    }
    auto& hs = addRows(data, "H", std::vector<FieldDef>{{"ID", FieldKind::Integer}}, heads);
    auto& is = addRows(data, "I", std::vector<FieldDef>{{"IDH", FieldKind::Integer}}, items);
    is.setMaster(&hs, {"ID"}, {"IDH"});
    Band master = dataBand(BandType::MasterData, "MD", 100, 20, "H", {memo("m", 0, 0, 200, 20, "M")});
    master.keepTogether = keep;
    Template t = report({master, dataBand(BandType::DetailData, "DD", 130, 20, "I", {memo("m", 0, 0, 200, 20, "D")})});
    CollectSink sink;
    fill(t, data, sink);
    int masters = 0, details = 0;
    bool splitSeen = false;
    for (const auto& page : sink.pages) {
      const auto texts = allTexts(*page);
      masters += static_cast<int>(std::count(texts.begin(), texts.end(), "M"));
      details += static_cast<int>(std::count(texts.begin(), texts.end(), "D"));
      if (texts.front() != "M") splitSeen = true;
      if (keep) {
        // Every block is whole on its page and pages begin with a block.
        EXPECT_EQ(texts.front(), "M");
        EXPECT_EQ(texts.size() % 11, 0u);
        const auto ms = find(*page, "M");
        EXPECT_NEAR(ms[0].box.y, top0(), 0.01);
        for (size_t i = 1; i < ms.size(); ++i) EXPECT_NEAR(ms[i].box.y - ms[i - 1].box.y, 220, 0.01);
      }
    }
    EXPECT_EQ(masters, 12);
    EXPECT_EQ(details, 120);
    EXPECT_EQ(splitSeen, !keep);
  }
}

TEST(FillBands, KeepHeaderDoesNotLeaveTheHeaderAloneAtThePageEnd) {
  // Rows of the first run fill the page up to 10 px from its end; the second run's header
  // (20 px) would fit only without its first row.
  for (bool keepHeader : {false, true}) {
    const int fillRows = static_cast<int>((kPrintableHeight - 25) / 20);
    Band first = rows("MD1", 10, 20, fillRows, {memo("m", 0, 0, 200, 20, "A")});
    Band head = band(BandType::Header, "H2", 40, 20, {memo("m", 0, 0, 200, 20, "H")});
    Band second = rows("MD2", 60, 20, 3, {memo("m", 0, 0, 200, 20, "B")});
    second.keepHeader = keepHeader;
    Template t = report({first, head, second});
    Provider data;
    CollectSink sink;
    fill(t, data, sink);
    ASSERT_EQ(sink.pages.size(), 2u);
    const auto texts = allTexts(*sink.pages[0]);
    if (keepHeader) {
      EXPECT_EQ(texts.back(), "A");
      EXPECT_EQ(allTexts(*sink.pages[1]), (std::vector<std::string>{"H", "B", "B", "B"}));
      EXPECT_NEAR(find(*sink.pages[1], "H")[0].box.y, top0(), 0.01);
    } else {
      EXPECT_EQ(texts.back(), "H");
    }
  }
}

TEST(FillBands, StartNewPageBreaksBeforeTheBandButNotAtThePageTop) {
  Band b = rows("MD", 10, 20, 3, {memo("m", 0, 0, 200, 20, "R")});
  b.startNewPage = true;
  Template t = report({band(BandType::PageHeader, "PH", 0, 30, {memo("m", 0, 0, 200, 20, "P")}), b});
  Provider data;
  CollectSink sink;
  fill(t, data, sink);
  ASSERT_EQ(sink.pages.size(), 3u);
  for (const auto& p : sink.pages) EXPECT_EQ(allTexts(*p), (std::vector<std::string>{"P", "R"}));
}

TEST(FillBands, PageColumnsFlowDownThenAcross) {
  Template t = report({band(BandType::PageHeader, "PH", 0, 30, {memo("m", 0, 0, 200, 20, "P")}),
                       band(BandType::ColumnHeader, "CH", 5, 15, {memo("m", 0, 0, 100, 15, "CH")}),
                       rows("MD", 10, 100, 25, {memo("m", 0, 0, 100, 20, "R")})});
  t.pages[0].columns = 2;
  t.pages[0].columnWidth = 95;
  Provider data;
  CollectSink sink;
  fill(t, data, sink);
  const int perColumn = static_cast<int>((kPrintableHeight - 45) / 100);
  ASSERT_EQ(sink.pages.size(), static_cast<size_t>((25 + 2 * perColumn - 1) / (2 * perColumn)));
  const PreparedPage& p = *sink.pages[0];
  const auto r = find(p, "R");
  ASSERT_EQ(r.size(), static_cast<size_t>(2 * perColumn));
  EXPECT_NEAR(r[0].box.x, 10 * kMm, 0.01);
  EXPECT_NEAR(r[0].box.y, top0() + 45, 0.01);
  EXPECT_NEAR(r[static_cast<size_t>(perColumn)].box.x, (10 + 95) * kMm, 0.01);
  EXPECT_NEAR(r[static_cast<size_t>(perColumn)].box.y, top0() + 45, 0.01);
  // A column header at the top of each column, the page header once across the page.
  const auto ch = find(p, "CH");
  ASSERT_EQ(ch.size(), 2u);
  EXPECT_NEAR(ch[1].box.x, (10 + 95) * kMm, 0.01);
  EXPECT_EQ(find(p, "P").size(), 1u);
}

TEST(FillBands, BandColumnsPlaceRecordsSideBySide) {
  Band b = rows("MD", 10, 20, 7, {memo("m", 0, 0, 100, 20, "R")});
  b.columns = 3;
  b.columnWidth = 150;
  b.columnGap = 10;
  Template t = report({b, band(BandType::ReportSummary, "S", 50, 20, {memo("m", 0, 0, 100, 20, "S")})});
  Provider data;
  CollectSink sink;
  fill(t, data, sink);
  const auto r = find(*sink.pages[0], "R");
  ASSERT_EQ(r.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_NEAR(r[i].box.x, 10 * kMm + static_cast<float>(i % 3) * 160, 0.01) << i;
    EXPECT_NEAR(r[i].box.y, top0() + static_cast<float>(i / 3) * 20, 0.01) << i;
  }
  EXPECT_NEAR(find(*sink.pages[0], "S")[0].box.y, top0() + 60, 0.01);
}

TEST(FillBands, SubreportPrintsAnotherPageInsideItsBand) {
  View sub;
  sub.kind = ObjectKind::Subreport;
  sub.elementName = "TfrxSubreport";
  sub.name = "Sub";
  sub.left = 50;
  sub.top = 20;
  sub.width = 300;
  sub.height = 20;
  sub.props = SubreportProps{"Page2", false};
  Band master = rows("MD", 10, 40, 2, {memo("m", 0, 0, 100, 20, "M"), sub});
  master.stretched = true;
  Template t = report({master});
  ReportPage p2;
  p2.name = "Page2";
  p2.bands.push_back(rows("SD", 10, 15, 3, {memo("m", 0, 0, 100, 15, "S")}));
  t.pages.push_back(p2);
  Provider data;
  CollectSink sink;
  fill(t, data, sink);
  ASSERT_EQ(sink.pages.size(), 1u);  // the subreport's page is not printed by itself
  const PreparedPage& p = *sink.pages[0];
  EXPECT_EQ(allTexts(p), (std::vector<std::string>{"M", "S", "S", "S", "M", "S", "S", "S"}));
  const auto s = find(p, "S");
  EXPECT_NEAR(s[0].box.x, 10 * kMm + 50, 0.01);
  EXPECT_NEAR(s[0].box.y, top0() + 20, 0.01);
  EXPECT_NEAR(s[2].box.y, top0() + 50, 0.01);
  // The band grew to hold the 45 px subreport: 20 + 45.
  EXPECT_NEAR(find(p, "M")[1].box.y, top0() + 65, 0.01);
  // The subreport's band instances are told apart from the parent's.
  EXPECT_NE(s[0].band, find(p, "M")[0].band);
  EXPECT_NE(s[0].band, s[1].band);
}

TEST(FillBands, AReportPageContinuesOnThePreviousOneWhenAsked) {
  Template t = report({rows("MD", 10, 20, 2, {memo("m", 0, 0, 100, 20, "A")})});
  ReportPage p2;
  p2.name = "Page2";
  p2.printOnPreviousPage = true;
  p2.bands.push_back(rows("MD2", 10, 20, 2, {memo("m", 0, 0, 100, 20, "B")}));
  t.pages.push_back(p2);
  ReportPage p3 = p2;
  p3.name = "Page3";
  p3.printOnPreviousPage = false;
  t.pages.push_back(p3);
  Provider data;
  CollectSink sink;
  fill(t, data, sink);
  ASSERT_EQ(sink.pages.size(), 2u);
  EXPECT_EQ(allTexts(*sink.pages[0]), (std::vector<std::string>{"A", "A", "B", "B"}));
  EXPECT_NEAR(find(*sink.pages[0], "B")[0].box.y, top0() + 40, 0.01);
  EXPECT_EQ(allTexts(*sink.pages[1]), (std::vector<std::string>{"B", "B"}));
}

TEST(FillBands, EndlessHeightGrowsThePageWithItsContent) {
  Template t = report({rows("MD", 10, 20, 200, {memo("m", 0, 0, 100, 20, "R")}),
                       band(BandType::PageFooter, "PF", 400, 22, {memo("m", 0, 0, 200, 20, "Z")})});
  t.pages[0].endlessHeight = true;
  Provider data;
  CollectSink sink;
  fill(t, data, sink);
  ASSERT_EQ(sink.pages.size(), 1u);
  const PreparedPage& p = *sink.pages[0];
  EXPECT_EQ(find(p, "R").size(), 200u);
  EXPECT_NEAR(find(p, "Z")[0].box.y, top0() + 4000, 0.01);
  EXPECT_NEAR(p.heightMm, 20 + (4000 + 22) / kMm, 0.01);
}

TEST(FillBands, PageObjectsAndOverlayAreOnEveryPage) {
  Template t = report({rows("MD", 10, 100, 20, {memo("m", 0, 0, 100, 20, "R")}),
                       band(BandType::Overlay, "O", 500, 200, {memo("m", 100, 100, 100, 20, "Koncept")})});
  t.pages[0].objects.push_back(memo("pm", 300, 0, 100, 20, "Na stránce"));
  Provider data;
  CollectSink sink;
  fill(t, data, sink);
  ASSERT_GE(sink.pages.size(), 2u);
  for (const auto& p : sink.pages) {
    const auto texts = allTexts(*p);
    EXPECT_EQ(texts[0], "Koncept");  // a background: drawn first
    EXPECT_EQ(texts[1], "Na stránce");
    EXPECT_NEAR(find(*p, "Koncept")[0].box.y, top0() + 100, 0.01);
    EXPECT_NEAR(find(*p, "Na stránce")[0].box.x, 10 * kMm + 300, 0.01);
  }
}

TEST(FillBands, MissingDatasetsAndScriptsAreReported) {
  Template t = report({dataBand(BandType::MasterData, "MD", 10, 20, "Neni", {memo("m", 0, 0, 100, 20, "R")}),
                       band(BandType::ReportSummary, "S", 50, 20, {memo("m", 0, 0, 100, 20, "S")})});
  t.scriptText = "begin\r\n  Memo1.Visible := False;\r\nend.";
  Provider data;
  CollectSink sink;
  const FillResult r = fill(t, data, sink);
  EXPECT_EQ(allTexts(*sink.pages[0]), (std::vector<std::string>{"S"}));
  ASSERT_EQ(r.warnings.size(), 3u);
  EXPECT_EQ(r.warnings[0], "Skript šablony, řádek 2: neznámý název „Memo1.Visible“.");
  EXPECT_NE(r.warnings[1].find("Skript šablony se provádí jen zčásti"), std::string::npos);
  EXPECT_NE(r.warnings[2].find("Neni"), std::string::npos);
}

TEST(FillBands, ProgressCanStopTheFill) {
  Template t = report({rows("MD", 10, 100, 200, {memo("m", 0, 0, 100, 20, "R")})});
  Provider data;
  CollectSink sink;
  FillOptions o;
  o.progress = [](int pages) { return pages < 3; };
  const FillResult r = fill(t, data, sink, o);
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(r.totalPages, 3);
  EXPECT_EQ(sink.pages.size(), 3u);
  EXPECT_FALSE(sink.finished);
  EXPECT_TRUE(sink.aborted);
}

// A template's counts beyond what a report can use would exhaust the memory (two billion page
// columns) or print without end (two billion rows): they are clamped, and the user told.
TEST(FillBands, CountsBeyondWhatAReportCanUseAreClampedWithAWarning) {
  Band data = rows("MD", 10, 20, 2000000000, {memo("m", 0, 0, 5, 20, "R")});
  data.columns = 2000000000;
  data.columnWidth = 0;  // no band columns without a width: only the count is clamped
  Template t = report({data});
  t.pages[0].columns = 2000000000;
  Provider data0;
  CollectSink sink;
  const FillResult r = fill(t, data0, sink);
  size_t printed = 0;
  for (const auto& p : sink.pages) printed += find(*p, "R").size();
  EXPECT_EQ(printed, static_cast<size_t>(kMaxRowCount));
  auto warned = [&](const std::string& what) {
    for (const std::string& w : r.warnings)
      if (w.find(what) != std::string::npos && w.find("2000000000") != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(warned("RowCount"));
  EXPECT_TRUE(warned("sloupců stránky"));
  EXPECT_TRUE(warned("sloupců pásu MD"));
}

// The outputs' title: the template's report name, else the host's name for the report.
TEST(FillBands, TheReportsNameTitlesItsOutputs) {
  Template t = report({rows("MD", 10, 20, 1, {memo("m", 0, 0, 100, 20, "R")})});
  Provider data;
  FillOptions o;
  o.documentName = "dodaci_list";
  CollectSink sink;
  fill(t, data, sink, o);
  EXPECT_EQ(sink.info_.title, "dodaci_list");
  t.reportOptions.name = "Dodací list";
  CollectSink named;
  fill(t, data, named, o);
  EXPECT_EQ(named.info_.title, "Dodací list");
}

// A report of more pages than the host allows fails, and its sink keeps nothing of it.
TEST(FillBands, AReportOfMorePagesThanAllowedFails) {
  Band data = rows("MD", 10, 20, 10, {memo("m", 0, 0, 100, 20, "R")});
  data.startNewPage = true;
  Template t = report({data});
  Provider data0;
  FillOptions o;
  o.maxPages = 10;
  CollectSink fits;
  EXPECT_EQ(fill(t, data0, fits, o).totalPages, 10);
  o.maxPages = 9;
  CollectSink sink;
  EXPECT_THROW(fill(t, data0, sink, o), OutputLimitError);
  EXPECT_TRUE(sink.aborted);
  EXPECT_FALSE(sink.finished);
}

// The back of a sheet takes the mirrored margins, also where the page numbers start again.
TEST(FillBands, MirrorMarginsFollowTheSheetNotThePageNumber) {
  Template t = report({rows("MD", 10, 100, 1, {memo("m", 0, 0, 100, 20, "A")})});
  t.pages[0].leftMargin = 30;
  t.pages[0].rightMargin = 10;
  t.pages[0].mirrorMargins = true;
  ReportPage p2 = t.pages[0];
  p2.name = "Page2";
  p2.resetPageNumbers = true;
  p2.bands[0].objects[0] = memo("m", 0, 0, 100, 20, "[Page]");
  p2.bands[0].rowCount = 3;
  p2.bands[0].startNewPage = true;
  t.pages.push_back(p2);
  Provider data;
  CollectSink sink;
  fill(t, data, sink);
  ASSERT_EQ(sink.pages.size(), 4u);
  EXPECT_NEAR(find(*sink.pages[0], "A")[0].box.x, 30 * kMm, 0.01);
  // Sheet 2 shows page 1 of the second template: still the back of the first sheet.
  EXPECT_NEAR(find(*sink.pages[1], "1")[0].box.x, 10 * kMm, 0.01);
  EXPECT_NEAR(find(*sink.pages[2], "2")[0].box.x, 30 * kMm, 0.01);
  EXPECT_NEAR(find(*sink.pages[3], "3")[0].box.x, 10 * kMm, 0.01);
}

}  // namespace
}  // namespace ventor::report::test
