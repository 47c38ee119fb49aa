// PDF output read back with poppler and qpdf: text with Czech letters, page count and size,
// deferred page counts, document information, fonts, protection.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "output_test_util.h"
#include <QBuffer>
#include <QImage>

#include "report/output/pdf.h"
#include "util/text_file.h"

namespace ventor::report {
namespace {

using testing::buildSampleReport;
using testing::infoField;
using testing::shellArg;
using testing::run;
using testing::TempDir;

TEST(PdfOutput, TextPagesAndSizeReadBack) {
  TempDir dir;
  const std::string pdf = dir / "faktury.pdf";
  {
    PdfWriter writer(pdf, PdfOptions{});
    buildSampleReport(writer, 3);
  }
  EXPECT_SOUND_PDF(pdf);
  int status = -1;
  const std::string info = run("pdfinfo " + shellArg(pdf), &status);
  ASSERT_EQ(status, 0) << info;
  EXPECT_EQ(infoField(info, "Pages"), "3") << info;
  EXPECT_EQ(infoField(info, "Page size"), "595.28 x 841.89 pts (A4)") << info;
  EXPECT_EQ(infoField(info, "Author"), "FastReport") << info;
  EXPECT_EQ(infoField(info, "Subject"), "FastReport PDF export") << info;
  EXPECT_EQ(infoField(info, "Title"), "Přehled faktur") << info;

  const std::string text = run("pdftotext -layout " + shellArg(pdf) + " -");
  EXPECT_NE(text.find("Přehled vydaných faktur"), std::string::npos) << text;
  EXPECT_NE(text.find("Příliš žluťoučký kůň úpěl ďábelské ódy 21"), std::string::npos) << text;
  EXPECT_NE(text.find("Množství"), std::string::npos);
  EXPECT_NE(text.find("Strana 2 z 3"), std::string::npos) << text;
  EXPECT_EQ(text.find("Strana 2 z 2"), std::string::npos);

  // Every font is an embedded subset.
  const std::string fonts = run("pdffonts " + shellArg(pdf));
  EXPECT_NE(fonts.find("LiberationSans-Bold"), std::string::npos) << fonts;
  std::regex notEmbedded(R"(CID TrueType\s+Identity-H\s+no)");
  EXPECT_FALSE(std::regex_search(fonts, notEmbedded)) << fonts;
  EXPECT_NE(fonts.find("yes yes yes"), std::string::npos) << fonts;  // embedded, subset, ToUnicode

  // Nothing but the finished file is left in the folder.
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1);
}

TEST(PdfOutput, OutlineEntriesBecomeBookmarksWhenAsked) {
  TempDir dir;
  const std::string pdf = dir / "osnova.pdf";
  PdfOptions o;
  o.outline = true;
  {
    PdfWriter writer(pdf, o);
    buildSampleReport(writer, 3);
  }
  EXPECT_SOUND_PDF(pdf);
  const std::string json = run("qpdf --json --json-key=outlines " + shellArg(pdf));
  for (const char* title : {"Stránka 1", "Stránka 2", "Stránka 3"}) EXPECT_NE(json.find(title), std::string::npos) << json;
  // Without the option (the system setting) there are none.
  const std::string plain = dir / "bez.pdf";
  {
    PdfWriter writer(plain, PdfOptions{});
    buildSampleReport(writer, 1);
  }
  EXPECT_SOUND_PDF(plain);
  EXPECT_EQ(run("qpdf --json --json-key=outlines " + shellArg(plain)).find("Stránka"), std::string::npos);
}

TEST(PdfOutput, PaperSizeAndOrientationOfEachPage) {
  TempDir dir;
  const std::string pdf = dir / "mix.pdf";
  PreparedReport report(0);
  report.begin(ReportInfo{});
  auto landscape = std::make_shared<PreparedPage>();
  landscape->widthMm = 297;
  landscape->heightMm = 210;
  landscape->orientation = Orientation::Landscape;
  auto a5 = std::make_shared<PreparedPage>();
  a5->widthMm = 148;
  a5->heightMm = 210;
  a5->paperCode = 11;
  report.addPage(landscape);
  report.addPage(a5);
  report.finish(2);
  exportPdf(report, pdf, PdfOptions{});
  EXPECT_SOUND_PDF(pdf);
  const std::string info = run("pdfinfo -f 1 -l 2 " + shellArg(pdf));
  EXPECT_EQ(infoField(info, "Page    1 size"), "841.89 x 595.28 pts (A4)") << info;
  EXPECT_EQ(infoField(info, "Page    2 size"), "419.53 x 595.28 pts") << info;
}

TEST(PdfOutput, JustifiedAndRotatedTextKeepsItsWords) {
  TempDir dir;
  const std::string pdf = dir / "block.pdf";
  PreparedReport report(0);
  report.begin(ReportInfo{});
  auto page = std::make_shared<PreparedPage>();
  TextFormat f;
  f.font.face = FontRegistry::instance().resolve("Times New Roman", false, true);
  f.font.sizePx = 16;
  f.hAlign = HAlign::Block;
  page->addText({50, 50, 200, 200}, f, "Žádost o vrácení přeplatku daně z příjmů fyzických osob");
  f.hAlign = HAlign::Left;
  f.rotation = 90;
  page->addText({400, 50, 30, 300}, f, "Svislý nápis");
  report.addPage(page);
  report.finish(1);
  exportPdf(report, pdf, PdfOptions{});
  EXPECT_SOUND_PDF(pdf);
  const std::string text = run("pdftotext " + shellArg(pdf) + " -");
  for (const char* w : {"Žádost", "vrácení", "přeplatku", "fyzických", "osob", "Svislý nápis"}) {
    EXPECT_NE(text.find(w), std::string::npos) << w << "\n" << text;
  }
}

std::string encoded(const QImage& img, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, format);
  return bytes.toStdString();
}

TEST(PdfOutput, PicturesAreEmbeddedOnceJpegAsItIs) {
  TempDir dir;
  const std::string pdf = dir / "obrazky.pdf";
  QImage photo(64, 48, QImage::Format_RGB32);
  photo.fill(QColor(200, 120, 40));
  QImage logo(20, 20, QImage::Format_ARGB32);
  logo.fill(QColor(0, 0, 255, 128));
  auto pictures = std::make_shared<PictureStore>();
  const uint32_t jpeg = pictures->add(encoded(photo, "JPG"));
  const uint32_t png = pictures->add(encoded(logo, "PNG"));
  ReportInfo info;
  info.pictures = pictures;
  PdfWriter writer(pdf, PdfOptions{});
  writer.begin(info);
  for (int p = 0; p < 3; ++p) {
    auto page = std::make_shared<PreparedPage>();
    page->addPicture({{10, 10, 128, 96}, {}, jpeg});
    page->addPicture({{200, 10, 40, 40}, {}, png});
    writer.addPage(page);
  }
  writer.finish(3);
  EXPECT_SOUND_PDF(pdf);
  const std::string list = run("pdfimages -list " + shellArg(pdf));
  // One image object each, shown on three pages; the PNG keeps its transparency as a mask.
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 2 + 3 * 3) << list;
  EXPECT_NE(list.find("jpeg"), std::string::npos) << list;
  EXPECT_NE(list.find("smask"), std::string::npos) << list;
  const std::string png1 = dir / "p";
  run("pdftoppm -r 96 -f 1 -l 1 -png -singlefile " + shellArg(pdf) + " " + shellArg(png1));
  const QImage shown(QString::fromStdString(png1 + ".png"));
  ASSERT_FALSE(shown.isNull());
  const QColor c = shown.pixelColor(50, 40);
  EXPECT_NEAR(c.red(), 200, 12);
  EXPECT_NEAR(c.green(), 120, 12);
}

struct ProtectionCase {
  const char* user;
  const char* owner;
};

TEST(PdfProtection, OpensOnlyWithAPasswordAndKeepsPermissions) {
  TempDir dir;
  for (const ProtectionCase c : {ProtectionCase{"uziv", "vlastnik"}, ProtectionCase{"uziv", ""}}) {
    const std::string pdf = dir / (std::string("chraneno-") + c.owner + ".pdf");
    PdfOptions o;
    o.userPassword = c.user;
    o.ownerPassword = c.owner;
    o.allowModify = false;
    {
      PdfWriter writer(pdf, o);
      buildSampleReport(writer, 2);
    }
    EXPECT_SOUND_PDF(pdf, c.user);
    int status = -1;
    run("pdfinfo " + shellArg(pdf), &status);
    EXPECT_NE(status, 0) << "opened without a password";
    run("pdfinfo -upw wrong " + shellArg(pdf), &status);
    EXPECT_NE(status, 0) << "opened with a wrong password";
    const std::string asUser = run("pdfinfo -upw " + std::string(c.user) + " " + shellArg(pdf), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(infoField(asUser, "Pages"), "2") << asUser;
    const std::string owner = *c.owner ? c.owner : c.user;
    run("pdfinfo -opw " + owner + " " + shellArg(pdf), &status);
    EXPECT_EQ(status, 0);
    const std::string check = run("qpdf --password=" + std::string(c.user) + " --show-encryption " + shellArg(pdf), &status);
    EXPECT_NE(check.find("R = 6"), std::string::npos) << check;
    EXPECT_EQ(infoField(check, "modify other"), "not allowed") << check;
    EXPECT_EQ(infoField(check, "print high resolution"), "allowed") << check;
    EXPECT_EQ(infoField(check, "extract for any purpose"), "allowed") << check;
    EXPECT_NE(run("pdftotext -upw " + std::string(c.user) + " " + shellArg(pdf) + " -").find("Strana 1 z 2"),
              std::string::npos);
  }
  // Only the protected files: no plain copy left beside them.
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 2);
}

// Where two files first differ, with a little of each; empty when they are the same.
std::string firstDifference(const std::string& a, const std::string& b) {
  if (a == b) return {};
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const size_t from = at < 40 ? 0 : at - 40;
  return "at byte " + std::to_string(at) + ":\n" + a.substr(from, 120) + "\n---\n" + b.substr(from, 120);
}

// The page streams are built on worker threads and written in page order: the file is the
// same for any number of workers, once its id and date are fixed.
TEST(PdfThreads, OneTwoAndFourWorkersWriteTheSameFile) {
  TempDir dir;
  QImage logo(20, 10, QImage::Format_ARGB32);
  logo.fill(QColor(0, 0, 255, 128));
  auto pictures = std::make_shared<PictureStore>();
  pictures->add(encoded(logo, "PNG"));
  for (const bool compress : {true, false}) {
    std::vector<std::string> files;
    for (const int threads : {1, 2, 4}) {
      PdfOptions o;
      o.threads = threads;
      o.compress = compress;
      o.outline = true;
      o.creationTime = 1717236000;  // 2024-06-01 10:00 UTC
      o.documentId = "00112233445566778899AABBCCDDEEFF";
      const std::string pdf = dir / ("vlakna" + std::to_string(threads) + ".pdf");
      {
        PdfWriter writer(pdf, o);
        buildSampleReport(writer, 40, pictures);
      }
      EXPECT_SOUND_PDF(pdf);
      files.push_back(util::ReadFileBytes(pdf));
    }
    for (size_t k : {1u, 2u}) EXPECT_EQ(firstDifference(files[0], files[k]), "") << "workers: " << (k == 1 ? 2 : 4);
    EXPECT_NE(files[0].find("/ID [<00112233445566778899AABBCCDDEEFF>"), std::string::npos);
  }
}

// Our own output must be clean: a file qpdf has to repair is refused, not encrypted.
TEST(PdfProtection, AFileQpdfWarnsAboutIsNotEncrypted) {
  TempDir dir;
  const std::string plain = dir / "plain.pdf";
  {
    PdfWriter writer(plain, PdfOptions{});
    buildSampleReport(writer, 1);
  }
  std::string bytes = util::ReadFileBytes(plain);
  const size_t at = bytes.rfind("startxref\n");
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at + 10, bytes.find('\n', at + 10) - (at + 10), "12");  // the cross-reference table is lost
  util::WriteFileAtomic(plain, bytes);
  PdfOptions o;
  o.userPassword = "heslo";
  const std::string pdf = dir / "chraneno.pdf";
  try {
    protectPdf(plain, pdf, o);
    ADD_FAILURE() << "a damaged file was encrypted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("qpdf"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST(PdfOutput, AFileBeyondItsLimitIsNotWritten) {
  TempDir dir;
  const std::string pdf = dir / "velky.pdf";
  util::WriteFileAtomic(pdf, "the earlier file");
  PdfOptions o;
  o.maxBytes = 20000;
  EXPECT_THROW(
      {
        PdfWriter writer(pdf, o);
        buildSampleReport(writer, 40);
      },
      OutputLimitError);
  EXPECT_EQ(util::ReadFileBytes(pdf), "the earlier file");
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1);
}

TEST(PdfOutput, AFailedWriteLeavesNoFile) {
  TempDir dir;
  const std::string pdf = dir / "missing-folder/x.pdf";
  EXPECT_ANY_THROW({
    PdfWriter writer(pdf, PdfOptions{});
    buildSampleReport(writer, 1);
  });
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

}  // namespace
}  // namespace ventor::report
