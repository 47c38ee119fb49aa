// The shared fixtures whose templates carry scripts, filled with their scripts running:
// the payment QR code of 004 holds the text its script builds, 007's handler loads the
// company logo its data names (from the picture folder only), 011's page handler hides the
// protocol line in contingency.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <filesystem>

#include "report/data/memory_dataset.h"
#include "report/fill/fill.h"
#include "report/fr3/fr3.h"
#include "report/output/render.h"
#include "util/U_String.h"

namespace ventor::report {
namespace {

std::string fixture(const std::string& name) { return std::string(VENTOR_SHARED_DIR) + "/fixtures/fr3/" + name; }

class Pages : public PageSink {
 public:
  void begin(const ReportInfo& info) override { pictures = info.pictures; }
  void addPage(std::shared_ptr<const PreparedPage> page) override { pages.push_back(std::move(page)); }
  void finish(int) override {}
  void abort() override { pages.clear(); }
  std::vector<std::shared_ptr<const PreparedPage>> pages;
  std::shared_ptr<const PictureStore> pictures;
};

std::vector<std::string> texts(const Pages& sink) {
  std::vector<std::string> out;
  for (const auto& p : sink.pages)
    for (const auto& o : p->objects)
      if (const auto* t = std::get_if<TextItem>(&o)) out.push_back(std::string(p->textOf(*t)));
  return out;
}

bool contains(const std::vector<std::string>& all, const std::string& text) {
  return std::find(all.begin(), all.end(), text) != all.end();
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// A folder of its own under the temporary folder, removed with the object.
struct Folder {
  Folder() {
    std::string name = (std::filesystem::temp_directory_path() / "ventor-script-XXXXXX").string();
    path = ::mkdtemp(name.data()) ? name : std::string();
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

std::string run(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen((cmd + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

FillOptions options() {
  FillOptions o;
  o.runDateTime = 45000LL * 86400000LL;
  return o;
}

TEST(ScriptFixtures, ThePaymentQrCodeHoldsTheTextItsScriptBuilds) {
  const Template t = readTemplateFile(fixture("004.fr3"));
  MemoryDataProvider data;
  Pages sink;
  const FillResult r = fillReport(t, data, options(), sink);
  EXPECT_EQ(joined(r.warnings), "");
  ASSERT_EQ(sink.pages.size(), 1u);

  // What the script computes: its own StringReplace turns (09) into tabs and (CR) into a
  // carriage return in the text of its main block.
  std::string expected =
      "0000000000(09)PL(09)PL34124037831111000040808633(09)10000(09)Gmina Bytów(09)31(09)Opłata za zajęcie pasa "
      "drogowego(09)Jan Kowalski(09)(09)Długa 12/15(09)77-100 Bytów(09)(09)(09)(09)PLN(09)20190621124725(09)"
      "Pracownik nr 1(09)FECDF698(09)(CR)";
  util::ReplaceAll(expected, "(09)", "\t");
  util::ReplaceAll(expected, "(CR)", "\r");

  Folder dir;
  const std::string png = dir.path + "/004.png";
  ASSERT_TRUE(renderPage(*sink.pages[0], sink.pictures, 300).save(QString::fromStdString(png)));
  std::string scanned = run("zbarimg --quiet " + png);
  ASSERT_EQ(scanned.rfind("QR-Code:", 0), 0u) << scanned;
  scanned = scanned.substr(8);
  if (!scanned.empty() && scanned.back() == '\n') scanned.pop_back();
  if (scanned.rfind("\xEF\xBB\xBF", 0) == 0) scanned = scanned.substr(3);  // the BOM its encoding asks for
  EXPECT_EQ(scanned, expected);
}

TEST(ScriptFixtures, TheLogoHandlerLoadsThePictureItsDataNamesFromThePictureFolderOnly) {
  const Template t = readTemplateFile(fixture("007.fr3"));
  Folder dir;
  QImage logo(40, 20, QImage::Format_RGB32);
  logo.fill(Qt::red);
  ASSERT_TRUE(logo.save(QString::fromStdString(dir.path + "/logo.png")));
  for (const char* link : {"C:\\Sistema\\Imagens\\logo.png", "../logo.png"}) {
    SCOPED_TRACE(link);
    MemoryDataProvider data;
    data.add("frxDBDS_Empresa", {{"ICONE", FieldKind::String}, {"ENDERECO", FieldKind::String}, {"NUMERO", FieldKind::String}})
        .addRow({std::string(link), std::string("Rua Azul"), std::string("12")});
    FillOptions o = options();
    o.pictureFolder = dir.path;
    Pages sink;
    const FillResult r = fillReport(t, data, o, sink);
    ASSERT_FALSE(sink.pages.empty());
    size_t pictures = 0;
    for (const auto& o2 : sink.pages[0]->objects) pictures += std::holds_alternative<PictureItem>(o2);
    const std::string warnings = joined(r.warnings);
    // The handlers all run: nothing of the script is reported as not run.
    EXPECT_EQ(warnings.find("Skript"), std::string::npos) << warnings;
    if (std::string(link).find("..") == std::string::npos) {
      EXPECT_EQ(pictures, 1u) << warnings;
      // The logo the handler links is found; PIC_LOGO, bound to the same field, holds a path
      // where its picture's bytes should be, and is named as unreadable.
      EXPECT_EQ(warnings.find("PIC_LOGODAFIRMA"), std::string::npos) << warnings;
      EXPECT_EQ(warnings.find("logo.png"), std::string::npos) << warnings;
      EXPECT_NE(warnings.find("Obrázek objektu PIC_LOGO nelze přečíst"), std::string::npos) << warnings;
    } else {
      EXPECT_EQ(pictures, 0u);
      EXPECT_NE(warnings.find("Obrázek ../logo.png leží mimo složku sestavy"), std::string::npos) << warnings;
    }
    EXPECT_TRUE(contains(texts(sink), "Rua Azul, 12")) << joined(texts(sink));
  }
}

TEST(ScriptFixtures, TheLabelHidesItsProtocolLineInContingency) {
  const Template t = readTemplateFile(fixture("011.fr3"));
  for (const char* contingency : {"", "Em contingência"}) {
    SCOPED_TRACE(contingency);
    MemoryDataProvider data;
    data.add("Parametros", {{"Contingencia_Valor", FieldKind::String}}).addRow({std::string(contingency)});
    Pages sink;
    const FillResult r = fillReport(t, data, options(), sink);
    EXPECT_EQ(joined(r.warnings).find("Skript"), std::string::npos) << joined(r.warnings);
    EXPECT_EQ(contains(texts(sink), "Protocolo de Autorização de Uso"), *contingency != '\0');
  }
}

}  // namespace
}  // namespace ventor::report
