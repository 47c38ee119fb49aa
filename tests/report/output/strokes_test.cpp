// Pens and shapes follow one rule in every output: the dash lengths, the ends of lines, double
// lines and the corners of shapes are the same in the PDF, the painter and the HTML.
#include <gtest/gtest.h>

#include <QImage>

#include "output_test_util.h"
#include "report/output/export.h"
#include "report/output/pdf.h"
#include "report/output/render.h"
#include "report/pages/strokes.h"
#include "util/text_file.h"

namespace ventor::report {
namespace {

using testing::TempDir;

TEST(Strokes, DashLengthsScaleWithThePenButNeverBelowAOnePixelPen) {
  const struct {
    PenStyle style;
    float width;
    std::vector<float> lengths;
  } cases[] = {
      {PenStyle::Solid, 2, {}},
      {PenStyle::Double, 2, {}},
      {PenStyle::Dash, 0, {6, 2}},  // a hairline dashes as a 1 px pen does
      {PenStyle::Dash, 0.5f, {6, 2}},
      {PenStyle::Dash, 1, {6, 2}},
      {PenStyle::Dash, 3, {18, 6}},
      {PenStyle::Dot, 2, {2, 4}},
      {PenStyle::DashDot, 1, {6, 2, 1, 2}},
      {PenStyle::DashDotDot, 2, {12, 4, 2, 4, 2, 4}},
  };
  for (const auto& c : cases) {
    const DashPattern d = dashPattern(Pen{kArgbBlack, c.width, c.style});
    EXPECT_EQ(std::vector<float>(d.values().begin(), d.values().end()), c.lengths)
        << static_cast<int>(c.style) << " " << c.width;
    EXPECT_EQ(squareCaps(Pen{kArgbBlack, c.width, c.style}), c.lengths.empty());
  }
}

TEST(Strokes, ADoubleLineIsTwoLinesOnePenWidthToEitherSide) {
  std::array<Segment, 2> s;
  ASSERT_EQ(lineStrokes(LineItem{10, 20, 110, 20, Pen{kArgbBlack, 2, PenStyle::Double}}, s), 2u);
  EXPECT_FLOAT_EQ(s[0].y1, 18);
  EXPECT_FLOAT_EQ(s[1].y1, 22);
  EXPECT_FLOAT_EQ(s[0].x2, 110);
  EXPECT_EQ(lineStrokes(LineItem{10, 20, 10, 20, Pen{kArgbBlack, 2, PenStyle::Double}}, s), 0u);
  ASSERT_EQ(lineStrokes(LineItem{10, 20, 110, 20, Pen{kArgbBlack, 0, PenStyle::Double}}, s), 1u);  // a hairline is one
  std::array<Corner, 4> corners;
  EXPECT_EQ(shapeCorners(ShapeItem{{0, 0, 40, 20}, ShapeType::Diamond}, corners), 4u);
  EXPECT_FLOAT_EQ(corners[1].y, 10);
  EXPECT_FLOAT_EQ(cornerRadius(ShapeItem{{0, 0, 40, 20}, ShapeType::RoundRectangle}), 5);
}

void fillStrokedReport(PreparedReport& report) {
  report.begin({});
  auto page = std::make_shared<PreparedPage>();
  page->addLine(100, 100, 500, 100, Pen{kArgbBlack, 0.5f, PenStyle::Dash});
  page->addLine(100, 200, 500, 200, Pen{kArgbBlack, 2, PenStyle::Double});
  page->addLine(100, 300, 500, 300, Pen{kArgbBlack, 0, PenStyle::Dash});
  report.addPage(page);
  report.finish(1);
}

// Dashes of a horizontal line in a row of the image: runs of dark pixels.
int dashesInRow(const QImage& img, int y, int x0, int x1) {
  int runs = 0;
  bool dark = false;
  for (int x = x0; x < x1; ++x) {
    const bool d = qGray(img.pixel(x, y)) < 200;
    if (d && !dark) ++runs;
    dark = d;
  }
  return runs;
}

TEST(Strokes, EveryOutputDrawsTheSameDashesAndDoubleLines) {
  PreparedReport report(0);
  fillStrokedReport(report);
  // HTML: dashes of 6 and 2 px for the thin pen, two lines for the double one.
  const std::string html = exportHtmlString(report);
  EXPECT_NE(html.find("stroke-dasharray=\"6.0,2.0\""), std::string::npos);
  EXPECT_NE(html.find("y1=\"198.00\""), std::string::npos);
  EXPECT_NE(html.find("y1=\"202.00\""), std::string::npos);
  // PDF: the same pattern and the same two lines.
  TempDir dir;
  PdfOptions plain;
  plain.compress = false;
  exportPdf(report, dir / "s.pdf", plain);
  EXPECT_SOUND_PDF(dir / "s.pdf");
  const std::string pdf = util::ReadFileBytes(dir / "s.pdf");
  EXPECT_NE(pdf.find("[6 2 ] 0 d"), std::string::npos);
  EXPECT_NE(pdf.find("100 198 m 500 198 l S"), std::string::npos);
  EXPECT_NE(pdf.find("100 202 m 500 202 l S"), std::string::npos);
  // The painter: 400 px of a 6 + 2 px pattern are 50 dashes, at any resolution.
  for (double dpi : {96.0, 288.0}) {
    const QImage img = renderPage(*report.page(0), report.info().pictures, dpi);
    const double k = dpi / 96;
    EXPECT_NEAR(dashesInRow(img, static_cast<int>(100 * k), static_cast<int>(100 * k), static_cast<int>(500 * k)), 50, 1) << dpi;
    EXPECT_NEAR(dashesInRow(img, static_cast<int>(300 * k), static_cast<int>(100 * k), static_cast<int>(500 * k)), 50, 1) << dpi;
    EXPECT_LT(qGray(img.pixel(static_cast<int>(300 * k), static_cast<int>(198 * k))), 200) << dpi;
    EXPECT_GT(qGray(img.pixel(static_cast<int>(300 * k), static_cast<int>(200 * k))), 200) << dpi;
  }
}

}  // namespace
}  // namespace ventor::report
