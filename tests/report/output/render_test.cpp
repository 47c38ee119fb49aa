// The painter renderer: page images, image export, printing into a file, barcodes read back
// by a scanner, pictures.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPrinter>

#include <filesystem>

#include "output_test_util.h"
#include "report/output/engine_version.h"
#include "report/output/pdf.h"
#include "report/output/render.h"
#include "report/pages/barcode.h"
#include "report/pages/picture.h"
#include "util/utf8.h"

namespace ventor::report {
namespace {

using testing::buildSampleReport;
using testing::infoField;
using testing::shellArg;
using testing::run;
using testing::TempDir;

std::string pngBytes(const QImage& img) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "PNG");
  return bytes.toStdString();
}

// Dark pixels inside a rectangle of the image.
int darkPixels(const QImage& img, const QRect& r) {
  int n = 0;
  for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), img.height() - 1); ++y) {
    for (int x = std::max(r.left(), 0); x <= std::min(r.right(), img.width() - 1); ++x) {
      if (qGray(img.pixel(x, y)) < 128) ++n;
    }
  }
  return n;
}

TEST(Render, TextFillsAndLinesLandWhereThePageSays) {
  PreparedPage page;
  TextFormat f;
  f.font.face = FontRegistry::instance().resolve("Arial", true, false);
  f.font.sizePx = 20;
  page.addRect({100, 100, 50, 50}, rgbColor(255, 0, 0));
  page.addLine(10, 300, 200, 300, Pen{kArgbBlack, 2, PenStyle::Solid});
  page.addText({300, 100, 300, 40}, f, "Žluťoučký");
  const QImage img = renderPage(page, nullptr, 96);
  EXPECT_EQ(img.width(), 794);
  EXPECT_EQ(img.height(), 1123);
  EXPECT_EQ(img.pixelColor(125, 125), QColor(255, 0, 0));
  EXPECT_EQ(img.pixelColor(125, 200), QColor(255, 255, 255));
  EXPECT_GT(darkPixels(img, QRect(20, 298, 170, 4)), 300);
  EXPECT_GT(darkPixels(img, QRect(300, 100, 200, 40)), 200);  // the word
  EXPECT_EQ(darkPixels(img, QRect(300, 150, 300, 100)), 0);   // nothing below it
}

TEST(Render, ClippedTextStaysInItsBoxInTheImageAndInThePdf) {
  TempDir dir;
  PreparedReport report(0);
  report.begin(ReportInfo{});
  auto page = std::make_shared<PreparedPage>();
  TextFormat f;
  f.font.face = FontRegistry::instance().resolve("Arial", true, false);
  f.font.sizePx = 30;
  f.wordWrap = false;
  page->addText({100, 100, 60, 40}, f, "WWWWWWWWWW");  // clipped (the default)
  f.clip = false;
  page->addText({100, 300, 60, 40}, f, "WWWWWWWWWW");
  report.addPage(page);
  report.finish(1);
  const QImage img = renderPage(*report.page(0), nullptr, 96);
  EXPECT_GT(darkPixels(img, QRect(100, 100, 60, 40)), 100);
  EXPECT_EQ(darkPixels(img, QRect(162, 95, 300, 50)), 0);
  EXPECT_GT(darkPixels(img, QRect(162, 300, 300, 40)), 100);

  const std::string pdf = dir / "clip.pdf";
  exportPdf(report, pdf, PdfOptions{});
  EXPECT_SOUND_PDF(pdf);
  run("pdftoppm -r 96 -png -singlefile " + shellArg(pdf) + " " + shellArg(dir / "clip"));
  const QImage shown(QString::fromStdString(dir / "clip.png"));
  ASSERT_FALSE(shown.isNull());
  EXPECT_GT(darkPixels(shown, QRect(100, 100, 60, 40)), 100);
  EXPECT_EQ(darkPixels(shown, QRect(162, 95, 300, 50)), 0);
  EXPECT_GT(darkPixels(shown, QRect(162, 300, 300, 40)), 100);
}

TEST(ImageExport, OneFilePerPageAtTheAskedResolution) {
  TempDir dir;
  PreparedReport report(0);
  buildSampleReport(report, 2);
  ImageExportOptions o;
  o.dpi = 150;
  const auto files = exportImages(report, dir / "strana.jpg", o);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0], dir / "strana.jpg");
  EXPECT_EQ(files[1], dir / "strana.2.jpg");
  for (const auto& file : files) {
    QImage img(QString::fromStdString(file));
    ASSERT_FALSE(img.isNull()) << file;
    EXPECT_EQ(img.width(), 1240);   // 210 mm at 150 dpi
    EXPECT_EQ(img.height(), 1754);  // 297 mm
  }
  const auto png = exportImages(report, dir / "a.png", ImageExportOptions{});
  EXPECT_EQ(QImage(QString::fromStdString(png[0])).width(), 794);
}

TEST(ImageExport, ImagesBeyondTheirLimitLeaveNoFile) {
  PreparedReport report(0);
  buildSampleReport(report, 5);
  TempDir dir;
  ImageExportOptions o;
  o.maxBytes = 60000;  // some pages fit, not all
  EXPECT_THROW(exportImages(report, dir / "strana.png", o), OutputLimitError);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(Printing, PageRangeAndSizeGoToThePrinter) {
  TempDir dir;
  PreparedReport report(0);
  buildSampleReport(report, 4);
  PrintJob o;
  o.outputFile = dir / "tisk.pdf";
  o.fromPage = 2;
  o.toPage = 3;
  std::string error;
  ASSERT_TRUE(printReport(report, o, &error)) << error;
  EXPECT_SOUND_PDF(o.outputFile);
  const std::string info = run("pdfinfo " + shellArg(o.outputFile));
  EXPECT_EQ(infoField(info, "Pages"), "2") << info;
  EXPECT_EQ(infoField(info, "Page size"), "595 x 842 pts (A4)") << info;
  const std::string text = run("pdftotext " + shellArg(o.outputFile) + " -");
  EXPECT_NE(text.find("Strana 2 z 4"), std::string::npos) << text;
  EXPECT_EQ(text.find("Strana 1 z 4"), std::string::npos);
  // The fonts go into the print job as fonts, not as drawn outlines.
  EXPECT_NE(run("pdffonts " + shellArg(o.outputFile)).find("LiberationSans"), std::string::npos);

  o.outputFile.clear();
  o.printerName = "Tiskárna, která není";
  EXPECT_FALSE(printReport(report, o, &error));
  EXPECT_FALSE(error.empty());
}

// Every Czech letter is drawn in the PDF as on the screen. pdftotext reads the text layer
// (ToUnicode), so it would not see a font subset that lost glyphs (one that kept only glyph
// ids below 256 draws "Horní Dv r"): the page is rasterised and each letter's ink compared
// with the painter's drawing of the same glyphs from the whole font.
TEST(Rendering, EveryCzechLetterDrawsInThePdf) {
  const std::u32string letters = U"ÁČĎÉĚÍŇÓŘŠŤÚŮÝŽáčďéěíňóřšťúůýž";
  struct Face {
    const char* name;
    bool bold, italic;
  };
  const Face faces[] = {{"Arial", false, false}, {"Arial", true, false}, {"Times New Roman", false, true},
                        {"Courier New", false, false}, {"Tahoma", false, false}};
  PreparedReport report(0);
  report.begin(ReportInfo{});
  auto page = std::make_shared<PreparedPage>();
  constexpr float kCell = 24, kRow = 44;
  for (size_t f = 0; f < std::size(faces); ++f) {
    TextFormat format;
    format.font.face = FontRegistry::instance().resolve(faces[f].name, faces[f].bold, faces[f].italic);
    format.font.sizePx = 22;
    format.wordWrap = false;
    for (size_t i = 0; i < letters.size(); ++i) {
      std::string letter;
      util::AppendUtf8(letter, letters[i]);
      page->addText({20 + kCell * static_cast<float>(i), 40 + kRow * static_cast<float>(f), kCell, kRow}, format, letter);
    }
  }
  report.addPage(page);
  report.finish(1);
  TempDir dir;
  const std::string pdf = dir / "pismena.pdf";
  exportPdf(report, pdf, PdfOptions{});
  EXPECT_SOUND_PDF(pdf);
  run("pdftoppm -r 96 -png -singlefile " + shellArg(pdf) + " " + shellArg(dir / "pdf"));
  const QImage fromPdf(QString::fromStdString(dir / "pdf.png"));
  ASSERT_FALSE(fromPdf.isNull());
  const QImage painted = renderPage(*report.page(0), report.info().pictures, 96);
  for (size_t f = 0; f < std::size(faces); ++f) {
    for (size_t i = 0; i < letters.size(); ++i) {
      const QRect cell(static_cast<int>(20 + kCell * static_cast<float>(i)), static_cast<int>(40 + kRow * static_cast<float>(f)),
                       static_cast<int>(kCell), static_cast<int>(kRow));
      const int expected = darkPixels(painted, cell), drawn = darkPixels(fromPdf, cell);
      std::string letter;
      util::AppendUtf8(letter, letters[i]);
      ASSERT_GT(expected, 15) << faces[f].name << " " << letter;
      EXPECT_GT(drawn, expected / 2) << faces[f].name << " " << letter << " is not drawn in the PDF";
      EXPECT_LT(drawn, expected * 2) << faces[f].name << " " << letter;
    }
  }
}

// A printer that cannot start its second page.
class FailingPrinter : public QPrinter {
 public:
  bool newPage() override { return false; }
};

TEST(Printing, APageThatCannotBeStartedFailsThePrint) {
  TempDir dir;
  PreparedReport report(0);
  buildSampleReport(report, 3);
  FailingPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(dir / "tisk.pdf"));
  std::string error;
  EXPECT_EQ(printPages(printer, report, {0, 1, 2}, {}, &error), PrintStatus::Failed);
  EXPECT_NE(error.find("Stránku 2"), std::string::npos) << error;
  // A single page needs no new page: that prints.
  EXPECT_EQ(printPages(printer, report, {2}, {}, &error), PrintStatus::Printed) << error;
  EXPECT_SOUND_PDF(dir / "tisk.pdf");
}

struct BarcodeCase {
  BarcodeType type;
  const char* data;
  const char* scanned;  // as zbarimg reports it
};

TEST(Barcode, BarsScanBackToTheirValue) {
  const BarcodeCase cases[] = {
      {BarcodeType::Code128, "12345678", "CODE-128:12345678"},
      {BarcodeType::Code128B, "Ventor-2024", "CODE-128:Ventor-2024"},
      {BarcodeType::Code39, "FAKTURA 12", "CODE-39:FAKTURA 12"},
      {BarcodeType::EAN13, "590123412345", "EAN-13:5901234123457"},
      {BarcodeType::EAN8, "9638507", "EAN-8:96385074"},
      {BarcodeType::Interleaved2of5, "12345670", "I2/5:12345670"},
      {BarcodeType::QR, "Příliš žluťoučký kůň", "QR-Code:Příliš žluťoučký kůň"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    PreparedPage page;
    page.widthMm = 150;  // a label, not a sheet: the scanner is quicker on small pictures
    page.heightMm = 70;
    BarcodeOptions o;
    o.checksum = c.type != BarcodeType::Code39 && c.type != BarcodeType::Interleaved2of5;
    std::string error;
    const RectF box = isTwoDimensional(c.type) ? RectF{40, 20, 200, 200} : RectF{40, 20, 400, 120};
    ASSERT_TRUE(addBarcode(page, box, c.type, c.data, o, &error)) << c.data << ": " << error;
    // Every bar stays inside the object.
    for (const auto& obj : page.objects) {
      if (const auto* r = std::get_if<RectItem>(&obj)) {
        EXPECT_GE(r->rect.x, box.x - 0.01f);
        EXPECT_LE(r->rect.x + r->rect.w, box.x + box.w + 0.01f);
        EXPECT_LE(r->rect.y + r->rect.h, box.y + box.h + 0.01f);
      }
    }
    const std::string png = dir / "code.png";
    renderPage(page, nullptr, 300).save(QString::fromStdString(png));
    const std::string scanned = run("zbarimg --quiet " + shellArg(png));
    EXPECT_NE(scanned.find(c.scanned), std::string::npos) << c.data << " -> " << scanned;
  }
}

TEST(Barcode, Ean13HasItsThirtyBarsAndTheDigitsUnder) {
  PreparedPage page;
  BarcodeOptions o;
  ASSERT_TRUE(addBarcode(page, {0, 0, 300, 100}, BarcodeType::EAN13, "590123412345", o));
  int bars = 0;
  std::string text;
  for (const auto& obj : page.objects) {
    if (std::holds_alternative<RectItem>(obj)) ++bars;
    if (const auto* t = std::get_if<TextItem>(&obj)) text += std::string(page.textOf(*t)) + " ";
  }
  EXPECT_EQ(bars, 30);  // 12 encoded digits of two bars each and three guards of two
  EXPECT_EQ(text, "5 901234 123457 ");
  BarcodeType type;
  EXPECT_TRUE(barcodeTypeFromName("bcCodeEAN13", type));
  EXPECT_EQ(type, BarcodeType::EAN13);
  EXPECT_FALSE(barcodeTypeFromName("bcNothing", type));
  std::string error;
  EXPECT_FALSE(addBarcode(page, {0, 0, 300, 100}, BarcodeType::EAN13, "59012341234A", o, &error));
  EXPECT_FALSE(error.empty());
}

TEST(Barcode, TwoDimensionalSymbolsKeepTheirProportionsAndAreCentred) {
  for (BarcodeType type : {BarcodeType::QR, BarcodeType::DataMatrix, BarcodeType::PDF417, BarcodeType::Aztec}) {
    PreparedPage page;
    ASSERT_TRUE(addBarcode(page, {0, 0, 300, 100}, type, "Faktura 2024/0012", BarcodeOptions{}));
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    int modules = 0;
    for (const auto& obj : page.objects) {
      const auto* r = std::get_if<RectItem>(&obj);
      ASSERT_TRUE(r) << "no text under a 2-D symbol";
      ++modules;
      x0 = std::min(x0, r->rect.x);
      x1 = std::max(x1, r->rect.x + r->rect.w);
      y0 = std::min(y0, r->rect.y);
      y1 = std::max(y1, r->rect.y + r->rect.h);
    }
    EXPECT_GT(modules, 20);
    EXPECT_LE(y1 - y0, 100.01f);
    EXPECT_NEAR((x0 + x1) / 2, 150, 1.0);  // centred in the box
  }
}

TEST(Pictures, FoundBehindAClassHeaderAndPlacedAsAsked) {
  QImage img(40, 20, QImage::Format_RGB32);
  img.fill(Qt::blue);
  const std::string png = pngBytes(img);
  const std::string blob = std::string("\x0ATPNGObject", 11) + png;
  EXPECT_EQ(findImage(blob).size(), png.size());
  EXPECT_TRUE(findImage("no picture here at all").empty());

  struct Case {
    PicturePlacement placement;
    RectF dest;
    RectF source;
  } cases[] = {
      {{true, true, false}, {10, 10, 100, 50}, {}},
      {{true, true, true}, {10, 35, 100, 50}, {}},
      {{true, false, false}, {10, 10, 100, 100}, {}},
      {{false, false, false}, {10, 10, 40, 20}, {}},
      {{false, false, true}, {40, 50, 40, 20}, {}},
  };
  for (const auto& c : cases) {
    const PictureItem item = placePicture({10, 10, 100, 100}, 7, 40, 20, c.placement);
    EXPECT_EQ(item.dest, c.dest);
    EXPECT_EQ(item.source, c.source);
  }
  // At natural size in a smaller box only the part inside shows.
  const PictureItem cut = placePicture({0, 0, 30, 10}, 7, 40, 20, {false, false, false});
  EXPECT_EQ(cut.dest, (RectF{0, 0, 30, 10}));
  EXPECT_EQ(cut.source, (RectF{0, 0, 30, 10}));

  auto store = std::make_shared<PictureStore>();
  PreparedPage page;
  ASSERT_TRUE(addPicture(page, *store, {0, 0, 80, 40}, blob, {}));
  ASSERT_TRUE(addPicture(page, *store, {0, 100, 80, 40}, png, {}));
  EXPECT_EQ(store->size(), 1u);  // one image, shown twice
  const QImage shown = renderPage(page, store, 96);
  EXPECT_EQ(shown.pixelColor(40, 20), QColor(Qt::blue));
  EXPECT_EQ(shown.pixelColor(40, 120), QColor(Qt::blue));
}

TEST(EngineVersion, AboutBoxLine) {
  EXPECT_EQ(engineVersionLine(), "Version FastReport: Ventor report engine 1.0");
}

}  // namespace
}  // namespace ventor::report
