// Pictures of a fill: a picture that no output could show is named in the warnings, and a
// picture file is looked up only inside the picture folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QString>
#include <QtGlobal>

#include <filesystem>

#include "fill_support.h"
#include "report/fill/picture_files.h"
#include "temp_dir.h"

namespace ventor::report::test {
namespace {

std::string bytesOf(std::initializer_list<unsigned char> b) { return std::string(b.begin(), b.end()); }

// A 4 x 2 PNG.
const std::string kPng = bytesOf({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                                  0x44, 0x52, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00,
                                  0x00, 0xF0, 0xCA, 0xEA, 0x34, 0x00, 0x00, 0x00, 0x10, 0x49, 0x44, 0x41, 0x54, 0x78,
                                  0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x47, 0x0C, 0xC8, 0x1C, 0x00, 0x6F, 0xAA, 0x07,
                                  0xF9, 0x80, 0xDC, 0x00, 0x28, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE,
                                  0x42, 0x60, 0x82});
// A PNG whose header says 20000 x 20000 pixels: 1.6 GB once decoded.
const std::string kHugePng = bytesOf({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                                      0x44, 0x52, 0x00, 0x00, 0x4E, 0x20, 0x00, 0x00, 0x4E, 0x20, 0x08, 0x02, 0x00, 0x00,
                                      0x00, 0x6C, 0x12, 0xD1, 0x6E, 0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x78,
                                      0x9C, 0x63, 0x60, 0xA0, 0x00, 0x00, 0x00, 0x00, 0x3D, 0x00, 0x01, 0x2C, 0xBD, 0xED,
                                      0x98, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82});

// The 4 x 2 PNG with its pixel data damaged (its header still reads).
std::string damagedPng() {
  std::string b = kPng;
  for (size_t i = 43; i < 55; ++i) b[i] = static_cast<char>(b[i] ^ 0x5A);
  return b;
}

View picture(std::string name, double left, std::string bytes) {
  View v;
  v.kind = ObjectKind::Picture;
  v.name = std::move(name);
  v.left = left;
  v.width = 50;
  v.height = 50;
  PictureProps pp;
  pp.image.data = std::move(bytes);
  pp.image.format = imageFormatOf(pp.image.data);
  v.props = pp;
  return v;
}

int picturesOn(const PreparedPage& page) {
  int n = 0;
  for (const auto& o : page.objects) n += std::holds_alternative<PictureItem>(o);
  return n;
}

bool mentions(const std::vector<std::string>& warnings, const std::string& name, const std::string& what) {
  for (const std::string& w : warnings)
    if (w.find(name) != std::string::npos && w.find(what) != std::string::npos) return true;
  return false;
}

std::vector<std::string> gQtMessages;
void keepQtMessage(QtMsgType, const QMessageLogContext&, const QString& text) { gQtMessages.push_back(text.toStdString()); }

TEST(FillPictures, APictureNoOutputCouldShowIsNamedInTheWarnings) {
  // Embedded in the template, and bound to a field of the data.
  Band b = band(BandType::MasterData, "MD", 10, 60,
                {picture("Dobry", 0, kPng), picture("Poskozeny", 60, damagedPng()), picture("Obrovsky", 120, kHugePng),
                 picture("ZPole", 180, "")});
  b.dataSetName = "Obrazky";
  b.objects[3].dataSetName = "Obrazky";
  b.objects[3].dataField = "Foto";
  Template t = report({b});
  Provider data;
  addRows(data, "Obrazky", {{"Foto", FieldKind::Blob}},
          {{Value(Bytes{kPng})}, {Value(Bytes{damagedPng()})}, {Value(Bytes{"žádný obrázek"})}, {Value(Bytes{})}});
  CollectSink sink;
  gQtMessages.clear();
  const QtMessageHandler previous = qInstallMessageHandler(keepQtMessage);
  const FillResult r = fill(t, data, sink);
  qInstallMessageHandler(previous);

  EXPECT_TRUE(mentions(r.warnings, "Poskozeny", "nelze přečíst"));
  EXPECT_TRUE(mentions(r.warnings, "Obrovsky", "limit"));
  EXPECT_TRUE(mentions(r.warnings, "ZPole", "nelze přečíst"));
  EXPECT_FALSE(mentions(r.warnings, "Dobry", "Obrázek"));
  // Of four rows: the good picture on each, the field's picture in the first row only (the
  // empty field shows nothing and is no fault).
  ASSERT_EQ(sink.pages.size(), 1u);
  EXPECT_EQ(picturesOn(*sink.pages[0]), 4 + 1);
  // The size is refused by the header: Qt never tries to allocate it, so it has nothing to say.
  for (const std::string& m : gQtMessages) EXPECT_EQ(m.find("allocation limit"), std::string::npos) << m;
}

// Changes the working folder for the life of the object.
class InFolder {
 public:
  explicit InFolder(const std::string& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~InFolder() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

TEST(PictureFiles, OnlyFilesInsideAFolderThatResolvesAreRead) {
  ventor::test::TempDir dir;
  dir.Write("slozka/logo.png", kPng);
  dir.Write("logo.png", kPng);
  std::filesystem::create_directory_symlink(dir / "smycka", dir / "smycka");  // resolving it fails
  const InFolder here(dir.path());
  std::vector<std::string> warnings;
  auto warn = [&](const std::string& w) { warnings.push_back(w); };
  struct Case {
    std::string folder, link;
    bool read;
  };
  const Case cases[] = {
      {dir / "slozka/", "logo.png", true},
      {dir / "slozka/", "C:\\Program\\logo.png", true},  // a Windows path: its file name in the folder
      {dir / "slozka/", "../logo.png", false},
      {dir / "slozka/", "/etc/passwd", false},
      {dir / "smycka/", "logo.png", false},  // the folder cannot be resolved: nothing is inside it
      {dir / "smycka/slozka/", "logo.png", false},
      {"", "logo.png", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder + " " + c.link);
    warnings.clear();
    const std::string bytes = fill::readPictureFile(c.folder, c.link, warn);
    EXPECT_EQ(bytes, c.read ? kPng : std::string());
    EXPECT_EQ(warnings.size(), c.read ? 0u : 1u);
  }
}

}  // namespace
}  // namespace ventor::report::test
