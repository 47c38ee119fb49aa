// The fill's layout of band instances: stretching, shifting, alignment, splitting over
// pages, and how objects are drawn.
#include <gtest/gtest.h>

#include "fill_support.h"
#include "report/text/layout.h"

#include <random>

namespace ventor::report::test {
namespace {

constexpr float kPrintableHeight = static_cast<float>(277 * kMm);
const float kLeft = static_cast<float>(10 * kMm);

Band once(std::vector<View> objects, double height = 20) {
  Band b = band(BandType::MasterData, "MD", 10, height, std::move(objects));
  b.rowCount = 1;
  return b;
}

View stretching(View v) {
  v.stretchMode = StretchMode::ActualHeight;
  return v;
}

View shifting(View v, ShiftMode m) {
  v.shiftMode = m;
  return v;
}

// The height an Arial 10 memo needs for its text in a box of that width.
float neededHeight(const std::string& text, float width) {
  TextFormat f;
  f.font.face = FontRegistry::instance().resolve("Arial", false, false);
  f.font.sizePx = emSizeFromHeight(-13, FontRegistry::instance().face(f.font.face));
  return layoutText(text, f, width, 20).contentHeight;
}

std::vector<LineItem> linesOf(const PreparedPage& p) {
  std::vector<LineItem> out;
  for (const auto& o : p.objects)
    if (const auto* l = std::get_if<LineItem>(&o)) out.push_back(*l);
  return out;
}

TEST(FillLayout, StretchedMemosMoveTheObjectsBelowThemByShiftMode) {
  const std::string three = "první\r\ndruhý\r\ntřetí";
  const float grown = neededHeight(three, 100);
  ASSERT_GT(grown, 40);
  const float growth = grown - 20;
  View vline = line("L", 400, 0, 0, 20);
  vline.stretchMode = StretchMode::MaxHeight;
  View bottom = memo("Bottom", 500, 0, 100, 10, "Dole");
  bottom.align = Align::Bottom;
  Band b = once({stretching(memo("A", 0, 0, 100, 20, three)),
                 memo("Always", 0, 25, 100, 10, "Vždy"),
                 shifting(memo("Overlap", 0, 30, 100, 10, "Překryv"), ShiftMode::WhenOverlapped),
                 shifting(memo("Far", 0, 200, 100, 10, "Daleko"), ShiftMode::WhenOverlapped),
                 shifting(memo("Fixed", 0, 22, 100, 10, "Stojí"), ShiftMode::DontShift),
                 memo("Beside", 150, 25, 100, 10, "Vedle"), vline, bottom});
  b.stretched = true;
  Template t = report({b, band(BandType::ReportSummary, "S", 100, 20, {memo("m", 0, 0, 100, 20, "Souhrn")})});
  Provider data;
  CollectSink sink;
  fill(t, data, sink);
  const PreparedPage& p = *sink.pages[0];
  const float y0 = top0();
  EXPECT_NEAR(find(p, three.substr(0, 0) + "první\ndruhý\ntřetí")[0].box.h, grown, 0.01);
  EXPECT_NEAR(find(p, "Vždy")[0].box.y, y0 + 25 + growth, 0.01);
  EXPECT_NEAR(find(p, "Překryv")[0].box.y, y0 + 30 + growth, 0.01);  // the grown memo reaches it
  EXPECT_NEAR(find(p, "Daleko")[0].box.y, y0 + 200, 0.01);           // it does not
  EXPECT_NEAR(find(p, "Stojí")[0].box.y, y0 + 22, 0.01);
  EXPECT_NEAR(find(p, "Vedle")[0].box.y, y0 + 25, 0.01);  // not below the grown memo
  // The band grew to its lowest object (Daleko); MaxHeight and Align follow its height.
  const float bandHeight = 210;
  EXPECT_NEAR(find(p, "Souhrn")[0].box.y, y0 + bandHeight, 0.01);
  const auto lines = linesOf(p);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].y1, y0, 0.01);
  EXPECT_NEAR(lines[0].y2, y0 + bandHeight, 0.01);
  EXPECT_NEAR(find(p, "Dole")[0].box.y, y0 + bandHeight - 10, 0.01);
}

TEST(FillLayout, ABandKeepsItsHeightUnlessStretchedAndNeverShrinksBelowIt) {
  for (bool stretched : {false, true}) {
    Band b = once({stretching(memo("A", 0, 0, 100, 20, "a\r\nb\r\nc\r\nd"))}, 30);
    b.stretched = stretched;
    Band small = once({stretching(memo("B", 0, 0, 100, 20, ""))}, 30);
    small.name = "MD2";
    small.top = 20;
    small.stretched = true;
    Template t = report({b, small, band(BandType::ReportSummary, "S", 100, 20, {memo("m", 0, 0, 100, 20, "S")})});
    Provider data;
    CollectSink sink;
    fill(t, data, sink);
    const float h = stretched ? neededHeight("a\r\nb\r\nc\r\nd", 100) : 30;
    EXPECT_NEAR(find(*sink.pages[0], "S")[0].box.y, top0() + h + 30, 0.01) << stretched;
  }
}

// As the designer lays them out: aligned objects take their place from the band's edges in
// turn (a code column on the left, a name filling the rest, as real templates store them).
TEST(FillLayout, AlignStacksObjectsFromTheBandsEdges) {
  View code = memo("Code", 300, 0, 94.5, 10, "Kód");
  code.align = Align::Left;
  View right = memo("R", 0, 0, 100, 10, "Vpravo");
  right.align = Align::Right;
  View name = memo("Name", 94.5, 0, 100, 10, "Název");
  name.align = Align::Width;
  View centre = memo("C", 0, 20, 100, 10, "Střed");
  centre.align = Align::Center;
  View bottom = memo("B", 0, 0, 100, 10, "Dole");
  bottom.align = Align::Bottom;
  View client = memo("K", 10, 10, 10, 10, "Zbytek");
  client.align = Align::Client;
  Template t = report({once({code, right, name, centre, bottom, client}, 40)});
  Provider data;
  CollectSink sink;
  fill(t, data, sink);
  const PreparedPage& p = *sink.pages[0];
  EXPECT_NEAR(find(p, "Kód")[0].box.x, kLeft, 0.01);
  EXPECT_NEAR(find(p, "Vpravo")[0].box.x, kLeft + 718.11 - 100, 0.01);
  EXPECT_NEAR(find(p, "Název")[0].box.x, kLeft + 94.5, 0.01);
  EXPECT_NEAR(find(p, "Název")[0].box.w, 718.11 - 94.5 - 100, 0.01);
  EXPECT_NEAR(find(p, "Střed")[0].box.x, kLeft + (718.11 - 100) / 2, 0.01);
  EXPECT_NEAR(find(p, "Dole")[0].box.y, top0() + 30, 0.01);
  const RectF k = find(p, "Zbytek")[0].box;
  EXPECT_NEAR(k.x, kLeft + 94.5, 0.01);
  EXPECT_NEAR(k.w, 718.11 - 94.5 - 100, 0.01);
  EXPECT_NEAR(k.y, top0(), 0.01);
  EXPECT_NEAR(k.h, 30, 0.01);
}

// Labels above, values below, every object baLeft (or baRight), stored in no particular order
// as in real templates: each row stacks on its own, and every printed record alike.
TEST(FillLayout, AlignedObjectsStackWithinTheirRow) {
  auto at = [](const char* name, double left, double top, double width, Align a) {
    View v = memo(name, left, top, width, 20, name);
    v.align = a;
    return v;
  };
  Band b = once({at("V1", 38, 20, 83, Align::Left), at("V2", 121, 20, 102, Align::Left), at("L1", 38, 0, 83, Align::Left),
                 at("L2", 121, 0, 102, Align::Left), at("L0", 0, 0, 38, Align::Left), at("V0", 0, 20, 38, Align::Left),
                 at("RV", 600, 20, 50, Align::Right), at("RL", 650, 0, 68, Align::Right), at("RV2", 650, 20, 68, Align::Right)},
                40);
  b.rowCount = 3;
  Template t = report({b});
  Provider data;
  CollectSink sink;
  fill(t, data, sink);
  const PreparedPage& p = *sink.pages[0];
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    const auto x = [&](const char* name) { return find(p, name)[static_cast<size_t>(row)].box.x - kLeft; };
    EXPECT_NEAR(x("L0"), 0, 0.01);
    EXPECT_NEAR(x("L1"), 38, 0.01);
    EXPECT_NEAR(x("L2"), 121, 0.01);
    EXPECT_NEAR(x("V0"), 0, 0.01);
    EXPECT_NEAR(x("V1"), 38, 0.01);
    EXPECT_NEAR(x("V2"), 121, 0.01);
    EXPECT_NEAR(x("RL"), 718.11 - 68, 0.01);
    EXPECT_NEAR(x("RV2"), 718.11 - 68, 0.01);
    EXPECT_NEAR(x("RV"), 718.11 - 68 - 50, 0.01);
  }
}

std::string numberedLines(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) {
    if (i > 1) s += "\r\n";
    s += "řádek " + std::to_string(i);
  }
  return s;
}

TEST(FillLayout, AllowSplitCutsATallTextBetweenLinesAcrossPages) {
  Band before = band(BandType::MasterData, "MD1", 10, 20, {memo("m", 0, 0, 100, 20, "Před")});
  before.rowCount = 10;
  View frameLine = line("L", 300, 0, 0, 20);
  frameLine.stretchMode = StretchMode::MaxHeight;
  Band tall = band(BandType::MasterData, "MD2", 40, 20, {stretching(memo("T", 0, 0, 200, 20, numberedLines(150))), frameLine});
  tall.rowCount = 1;
  tall.stretched = true;
  tall.allowSplit = true;
  Template t = report({before, tall, band(BandType::PageFooter, "PF", 100, 22, {memo("m", 0, 0, 100, 20, "Zápatí")})});
  Provider data;
  CollectSink sink;
  const FillResult r = fill(t, data, sink);
  EXPECT_TRUE(r.warnings.empty());
  ASSERT_EQ(sink.pages.size(), 3u);
  std::string joined;
  for (size_t i = 0; i < sink.pages.size(); ++i) {
    const PreparedPage& p = *sink.pages[i];
    for (const auto& t2 : textsOf(p)) {
      if (t2.text.rfind("řádek", 0) != 0) continue;
      if (!joined.empty()) joined += "\n";
      joined += t2.text;
      // Each part begins where the space begins and ends above the page footer.
      EXPECT_NEAR(t2.box.y, top0() + (i == 0 ? 200 : 0), 0.01);
      EXPECT_LE(t2.box.y + t2.box.h, top0() + kPrintableHeight - 22 + 0.01);
    }
    // The rule beside the text is cut with it.
    const auto lines = linesOf(p);
    ASSERT_EQ(lines.size(), 1u) << i;
    EXPECT_NEAR(lines[0].y1, top0() + (i == 0 ? 200 : 0), 0.01);
    EXPECT_EQ(find(p, "Zápatí").size(), 1u);
  }
  std::string expected = numberedLines(150);
  util::ReplaceAll(expected, "\r\n", "\n");
  EXPECT_EQ(joined, expected);
}

TEST(FillLayout, WithoutAllowSplitABandMovesWholeAndIsCutOnlyWhenTallerThanAPage) {
  for (int n : {55, 100}) {
    Band before = band(BandType::MasterData, "MD1", 10, 20, {memo("m", 0, 0, 100, 20, "Před")});
    before.rowCount = 10;
    Band tall = band(BandType::MasterData, "MD2", 40, 20, {stretching(memo("T", 0, 0, 200, 20, numberedLines(n)))});
    tall.rowCount = 1;
    tall.stretched = true;
    Template t = report({before, tall});
    Provider data;
    CollectSink sink;
    const FillResult r = fill(t, data, sink);
    ASSERT_EQ(sink.pages.size(), 2u) << n;
    EXPECT_EQ(allTexts(*sink.pages[1]).size(), 1u);
    EXPECT_NEAR(textsOf(*sink.pages[1])[0].box.y, top0(), 0.01);
    const bool tooTall = neededHeight(numberedLines(n), 200) > kPrintableHeight;
    EXPECT_EQ(tooTall, n == 100);
    EXPECT_EQ(r.warnings.size(), tooTall ? 1u : 0u);
  }
}

TEST(FillLayout, LinesFramesFillsAndShapes) {
  View up = line("Up", 10, 30, 0, -30);  // a vertical rule drawn upward, as old templates store them
  up.frame.color = Color{255};
  up.frame.width = 2;
  View diag = line("Diag", 100, 0, -50, 20);
  diag.frame.style = LineStyle::Dash;
  View boxed = memo("Box", 200, 0, 100, 20, "Rámeček");
  boxed.frame.sides = kFrameLeft | kFrameBottom;
  boxed.frame.bottom.color = Color{0xFF0000};
  boxed.fill.backColor = Color{0xE0E0E0};
  boxed.frame.dropShadow = true;
  View shape;
  shape.kind = ObjectKind::Shape;
  shape.name = "Ellipse";
  shape.left = 400;
  shape.width = 50;
  shape.height = 30;
  shape.fill.backColor = Color{0x00FF00};
  shape.props = ShapeProps{ShapeKind::Ellipse, 0};
  View hidden = memo("Hidden", 0, 0, 10, 10, "Skryto");
  hidden.visible = false;
  View notPrinted = memo("NP", 0, 0, 10, 10, "Jen náhled");
  notPrinted.printable = false;
  Template t = report({once({up, diag, boxed, shape, hidden, notPrinted}, 40)});
  Provider data;
  CollectSink sink;
  fill(t, data, sink);
  const PreparedPage& p = *sink.pages[0];
  const float y0 = top0();
  EXPECT_EQ(allTexts(p), (std::vector<std::string>{"Rámeček"}));
  std::vector<LineItem> lines = linesOf(p);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NEAR(lines[0].x1, kLeft + 10, 0.01);
  EXPECT_NEAR(lines[0].y1, y0 + 30, 0.01);
  EXPECT_NEAR(lines[0].y2, y0, 0.01);
  EXPECT_EQ(lines[0].pen.color, rgbColor(255, 0, 0));
  EXPECT_EQ(lines[0].pen.width, 2);
  EXPECT_NEAR(lines[1].x2, kLeft + 50, 0.01);
  EXPECT_EQ(lines[1].pen.style, PenStyle::Dash);
  // The memo's frame: left black, bottom blue (TColor 0xFF0000 is blue).
  EXPECT_NEAR(lines[2].x1, kLeft + 200, 0.01);
  EXPECT_EQ(lines[2].pen.color, kArgbBlack);
  EXPECT_NEAR(lines[3].y1, y0 + 20, 0.01);
  EXPECT_EQ(lines[3].pen.color, rgbColor(0, 0, 255));
  // Shadow (two rects), then the background, then the text, then the frame.
  std::vector<RectItem> rects;
  for (const auto& o : p.objects)
    if (const auto* r = std::get_if<RectItem>(&o)) rects.push_back(*r);
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[2].color, rgbColor(0xE0, 0xE0, 0xE0));
  EXPECT_NEAR(rects[0].rect.x, kLeft + 300, 0.01);
  const ShapeItem* ellipse = nullptr;
  for (const auto& o : p.objects)
    if (const auto* s = std::get_if<ShapeItem>(&o)) ellipse = s;
  ASSERT_NE(ellipse, nullptr);
  EXPECT_EQ(ellipse->kind, ShapeType::Ellipse);
  EXPECT_EQ(ellipse->brush, rgbColor(0, 255, 0));
  EXPECT_EQ(ellipse->pen.color, kArgbBlack);  // a shape is outlined even without frame sides
}

TEST(FillLayout, EmbeddedPicturesKeepTheirAspectAndCentre) {
  // A 4 x 2 PNG.
  static const unsigned char kPng[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
      0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xF0, 0xCA, 0xEA, 0x34, 0x00, 0x00, 0x00,
      0x10, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x47, 0x0C, 0xC8, 0x1C, 0x00, 0x6F,
      0xAA, 0x07, 0xF9, 0x80, 0xDC, 0x00, 0x28, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  View pic;
  pic.kind = ObjectKind::Picture;
  pic.name = "Pic";
  pic.left = 0;
  pic.top = 0;
  pic.width = 100;
  pic.height = 100;
  PictureProps pp;
  pp.image.format = ImageFormat::Png;
  pp.image.data.assign(reinterpret_cast<const char*>(kPng), sizeof kPng);
  pp.center = true;
  pic.props = pp;
  View natural = pic;
  natural.name = "Natural";
  natural.left = 200;
  natural.picture()->stretched = false;
  natural.picture()->center = false;
  Template t = report({once({pic, natural}, 100)});
  Provider data;
  CollectSink sink;
  fill(t, data, sink);
  std::vector<PictureItem> pics;
  for (const auto& o : sink.pages[0]->objects)
    if (const auto* pi = std::get_if<PictureItem>(&o)) pics.push_back(*pi);
  ASSERT_EQ(pics.size(), 2u);
  EXPECT_NEAR(pics[0].dest.w, 100, 0.01);
  EXPECT_NEAR(pics[0].dest.h, 50, 0.01);
  EXPECT_NEAR(pics[0].dest.y, top0() + 25, 0.01);
  EXPECT_NEAR(pics[1].dest.w, 4, 0.01);
  EXPECT_NEAR(pics[1].dest.x, kLeft + 200, 0.01);
  EXPECT_EQ(pics[0].picture, pics[1].picture);  // stored once
  EXPECT_EQ(sink.info_.pictures->size(), 1u);
}

TEST(FillLayout, CheckBoxesDrawTheirMark) {
  View box;
  box.kind = ObjectKind::CheckBox;
  box.name = "CB";
  box.width = 20;
  box.height = 20;
  box.frame.sides = kFrameAll;
  box.props = CheckBoxProps{};
  View unchecked = box;
  unchecked.left = 50;
  unchecked.props = CheckBoxProps{false};
  Template t = report({once({box, unchecked})});
  Provider data;
  CollectSink sink;
  fill(t, data, sink);
  // Checked: a cross (2 lines) and the frame (4); unchecked (empty style): the frame only.
  EXPECT_EQ(linesOf(*sink.pages[0]).size(), 10u);
}

}  // namespace
}  // namespace ventor::report::test

namespace ventor::report::test {
namespace {

// Rich text comes from the template as it is: whatever its bytes, it prints as some text.
TEST(FillLayout, RichTextOfAnyBytesIsPrintedWithoutFault) {
  std::mt19937 rng(11);
  const std::string pieces[] = {"{", "}", "\\", "\\'", "\\u", "-", "9", "65", "\\par", "\\*", "\\fonttbl", "x", "\xC3",
                                "\\'e8", "\\u-3999999?", "\\uc0", "{\\*\\x ", "\r\n", " "};
  for (int round = 0; round < 300; ++round) {
    std::string rtf = "{\\rtf1 ";
    const int n = static_cast<int>(rng() % 60);
    for (int i = 0; i < n; ++i) rtf += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
    View rich;
    rich.kind = ObjectKind::Rich;
    rich.elementName = "TfrxRichView";
    rich.name = "Rich";
    rich.width = 300;
    rich.height = 40;
    rich.props = RichProps{rtf};
    Template t = report({once({rich})});
    Provider data;
    CollectSink sink;
    fill(t, data, sink);
    ASSERT_EQ(sink.pages.size(), 1u) << rtf;
  }
}

}  // namespace
}  // namespace ventor::report::test

namespace ventor::report::test {
namespace {

// A text that fits its width to "Strana N z M" is as wide as the page count it shows, also
// when the count has more digits than the fill could know while laying out the page.
TEST(FillLayout, AutoWidthFitsThePageCountItShows) {
  for (int pages : {3, 1200}) {
    SCOPED_TRACE(pages);
    Band rows = once({memo("m", 0, 0, 100, 20, "Řádek")});
    rows.rowCount = pages;
    rows.startNewPage = true;
    View count = memo("Strana", 600, 0, 40, 20, "Strana [Page#] z [TotalPages#]");
    count.memo()->autoWidth = true;
    count.memo()->hAlign = HAlign::Right;
    Template t = report({band(BandType::PageFooter, "PF", 500, 20, {count}), rows});
    Provider data;
    CollectSink sink;
    fill(t, data, sink);
    ASSERT_EQ(sink.resolved.size(), static_cast<size_t>(pages));
    const PreparedPage& last = *sink.resolved.back();
    const std::string text = "Strana " + std::to_string(pages) + " z " + std::to_string(pages);
    ASSERT_EQ(find(last, text).size(), 1u);
    for (const auto& o : last.objects)
      if (const auto* item = std::get_if<TextItem>(&o); item && last.textOf(*item) == text) {
        EXPECT_FALSE(textOverflows(last, *item));
        EXPECT_NEAR(item->box.x + item->box.w, kLeft + 640, 0.01);  // right-aligned: the right edge stays
      }
  }
}

}  // namespace
}  // namespace ventor::report::test
