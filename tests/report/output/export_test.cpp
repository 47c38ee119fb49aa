// Plain text, CSV and HTML exports of prepared pages.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <filesystem>
#include <functional>

#include "output_test_util.h"
#include "report/output/export.h"
#include "report/pages/barcode.h"
#include "util/cp1250.h"
#include "util/text_file.h"

namespace ventor::report {
namespace {

using testing::buildSampleReport;
using testing::TempDir;

std::vector<std::string> lines(const std::string& s) { return util::SplitLines(s); }

TEST(TextExport, ObjectsOnAGridRowByRowWithoutEmptyLines) {
  PreparedReport report(0);
  buildSampleReport(report, 2);
  const std::string text = exportTextString(report);
  const auto rows = lines(text);
  ASSERT_GE(rows.size(), 9u);
  EXPECT_EQ(rows[0], "      Přehled vydaných faktur");  // x = 40 px, 7 px a column
  // Header cells on one row, in order, the right-aligned ones ending at their right edge.
  EXPECT_NE(rows[1].find("Text"), std::string::npos);
  EXPECT_LT(rows[1].find("Text"), rows[1].find("Množství"));
  EXPECT_LT(rows[1].find("Množství"), rows[1].find("Cena"));
  EXPECT_NE(rows[2].find("Příliš žluťoučký kůň úpěl ďábelské ódy 10"), std::string::npos) << rows[2];
  EXPECT_NE(rows[2].find("1,00"), std::string::npos);
  for (const auto& r : rows) EXPECT_FALSE(r.empty());
  EXPECT_NE(text.find("Strana 2 z 2"), std::string::npos);
  EXPECT_NE(text.find("\r\n"), std::string::npos);

  // Two texts that would overlap on the grid keep a space between them.
  PreparedReport tight(0);
  tight.begin(ReportInfo{});
  auto page = std::make_shared<PreparedPage>();
  TextFormat f;
  f.font.face = FontRegistry::instance().resolve("Arial", false, false);
  f.wordWrap = false;
  page->addText({0, 0, 40, 20}, f, "ABCDEFGHIJ");
  page->addText({40, 0, 40, 20}, f, "klm");
  tight.addPage(page);
  tight.finish(1);
  EXPECT_EQ(exportTextString(tight), "ABCDEFGHIJ klm\r\n");

  TempDir dir;
  exportText(report, dir / "s.txt");
  const std::string bytes = util::ReadFileBytes(dir / "s.txt");
  EXPECT_EQ(bytes, util::Utf8ToCp1250(text));  // code page 1250 on disk
}

TEST(CsvExport, OneRowPerBandLineOrderedFromTheLeft) {
  PreparedReport report(0);
  buildSampleReport(report, 1);
  const auto rows = lines(exportCsvString(report));
  ASSERT_GE(rows.size(), 7u);
  EXPECT_EQ(rows[0], "Přehled vydaných faktur");
  EXPECT_EQ(rows[1], "Text;Množství;Cena");
  EXPECT_EQ(rows[2], "Příliš žluťoučký kůň úpěl ďábelské ódy 10;1,00;1\u00A0234,50");
  EXPECT_EQ(rows.back(), "Strana 1 z 1");

  PreparedReport quoted(0);
  quoted.begin(ReportInfo{});
  auto page = std::make_shared<PreparedPage>();
  TextFormat f;
  f.font.face = FontRegistry::instance().resolve("Arial", false, false);
  page->addText({200, 0, 100, 40}, f, "b;c", 4);
  page->addText({0, 0, 100, 40}, f, "a \"x\"\ny", 4);
  quoted.addPage(page);
  quoted.finish(1);
  EXPECT_EQ(exportCsvString(quoted), "\"a \"\"x\"\"\r\ny\";\"b;c\"\r\n");
}

TEST(HtmlExport, EscapedTextPositionedOnFixedWidthPages) {
  PreparedReport report(0);
  ReportInfo info;
  info.title = "Faktury <2024>";
  report.begin(info);
  auto page = std::make_shared<PreparedPage>();
  TextFormat f;
  f.font.face = FontRegistry::instance().resolve("Times New Roman", true, false);
  f.font.sizePx = 16;
  page->addText({10, 20, 300, 30}, f, "Cena <b> & \"DPH\" Říčany");
  QImage img(4, 4, QImage::Format_RGB32);
  img.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "PNG");
  const uint32_t pic = report.pictures().add(png.toStdString());
  page->addPicture({{50, 60, 40, 40}, {}, pic});
  page->addLine(0, 100, 200, 100, Pen{kArgbBlack, 1, PenStyle::Dash});
  report.addPage(page);
  report.addPage(std::make_shared<PreparedPage>());
  report.finish(2);
  const std::string html = exportHtmlString(report);
  EXPECT_NE(html.find("<title>Faktury &lt;2024&gt;</title>"), std::string::npos);
  EXPECT_NE(html.find("Cena &lt;b&gt; &amp; &quot;DPH&quot; Říčany"), std::string::npos);
  EXPECT_NE(html.find("font-family:'Times New Roman','Liberation Serif',serif"), std::string::npos);
  EXPECT_NE(html.find("font-weight:bold"), std::string::npos);
  EXPECT_NE(html.find("data:image/png;base64,"), std::string::npos);
  EXPECT_NE(html.find("stroke-dasharray"), std::string::npos);
  size_t pages = 0;
  for (size_t at = 0; (at = html.find("class=\"page\" style=\"width:793.7px", at)) != std::string::npos; ++at) ++pages;
  EXPECT_EQ(pages, 2u);
  EXPECT_EQ(html.find("background-image"), std::string::npos);
}

// Barcodes are fills on the page, as are backgrounds: HTML draws them in SVG, which a printout
// keeps (browsers leave CSS backgrounds out), a run of them in one drawing.
TEST(HtmlExport, BarcodesAndFillsAreDrawnInSvg) {
  PreparedReport report(0);
  report.begin(ReportInfo{});
  auto page = std::make_shared<PreparedPage>();
  page->addRect({10, 10, 100, 20}, rgbColor(0xE4, 0xE4, 0xE4));
  BarcodeOptions o;
  o.showText = false;
  ASSERT_TRUE(addBarcode(*page, {10, 40, 120, 120}, BarcodeType::QR, "https://ventor.cz/zasilka/42", o));
  const size_t bars = page->objects.size() - 1;
  report.addPage(page);
  report.finish(1);
  const std::string html = exportHtmlString(report);
  EXPECT_EQ(html.find("background:"), std::string::npos);
  size_t rects = 0, svgs = 0;
  for (size_t at = 0; (at = html.find("<rect ", at)) != std::string::npos; ++at) ++rects;
  for (size_t at = 0; (at = html.find("<svg ", at)) != std::string::npos; ++at) ++svgs;
  EXPECT_EQ(rects, bars + 1);
  EXPECT_EQ(svgs, 1u);
  EXPECT_NE(html.find("fill=\"#E4E4E4\""), std::string::npos);
  EXPECT_NE(html.find("fill=\"#000000\""), std::string::npos);
}

// Every export is bounded: a file that would grow beyond its limit fails and is not written,
// and the earlier file of that name stays as it was.
TEST(ExportLimits, AFileBeyondItsLimitIsNotWritten) {
  PreparedReport report(0);
  buildSampleReport(report, 40);
  TempDir dir;
  struct Case {
    const char* file;
    std::function<void(const std::string&, uint64_t)> write;
  } cases[] = {
      {"s.txt", [&](const std::string& f, uint64_t max) { TextExportOptions o; o.maxBytes = max; exportText(report, f, o); }},
      {"s.csv", [&](const std::string& f, uint64_t max) { CsvExportOptions o; o.maxBytes = max; exportCsv(report, f, o); }},
      {"s.html", [&](const std::string& f, uint64_t max) { HtmlExportOptions o; o.maxBytes = max; exportHtml(report, f, o); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = dir / c.file;
    util::WriteFileAtomic(file, "the earlier file");
    EXPECT_THROW(c.write(file, 4096), OutputLimitError);
    EXPECT_EQ(util::ReadFileBytes(file), "the earlier file");
    c.write(file, kDefaultMaxOutputBytes);
    EXPECT_GT(util::ReadFileBytes(file).size(), 4096u);
  }
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 3);  // no temporary left behind
}

// A report still being filled, or one whose fill stopped, is no report to export.
TEST(ExportLimits, OnlyAFinishedReportIsExported) {
  PreparedReport report(0);
  report.begin(ReportInfo{});
  report.addPage(std::make_shared<PreparedPage>());
  EXPECT_THROW(exportTextString(report), std::runtime_error);
  report.abort();
  EXPECT_EQ(report.pageCount(), 0);
  EXPECT_THROW(exportHtmlString(report), std::runtime_error);
}

}  // namespace
}  // namespace ventor::report
