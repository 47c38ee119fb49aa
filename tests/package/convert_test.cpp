#include "package/convert.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "home_fixture.h"

using namespace ventor::package;
namespace util = ventor::util;

namespace {

class RecordingView : public ConversionView {
 public:
  void ShowInfo(const std::string& text) override {
    info = text;
    infoShown = true;
    infos.push_back(text);
  }
  void HideInfo() override { infoShown = false; }
  void ShowProgress(int max) override {
    maximum = max;
    position = 0;
    barShown = true;
  }
  void StepProgress() override { ++position; }
  void HideProgress() override { barShown = false; }
  std::string info;
  std::vector<std::string> infos;
  bool infoShown = false, barShown = false;
  int maximum = -1, position = -1;
};

ListEntry Parse(const char* utf8) {
  ListEntry e = ParseProtectedLine(util::Utf8ToCp1250(utf8));
  return {util::Cp1250ToUtf8(e.baseName), util::Cp1250ToUtf8(e.ownerPassword), util::Cp1250ToUtf8(e.userPassword)};
}

}  // namespace

TEST(ListFile, ProtectedLinesAreTakenApart) {
  ListEntry e = Parse("faktura7«vlastník»‡čtenář†");
  EXPECT_EQ(e.baseName, "faktura7");
  EXPECT_EQ(e.ownerPassword, "vlastník");
  EXPECT_EQ(e.userPassword, "čtenář");
  e = Parse("{poznámka}faktura8");
  EXPECT_EQ(e.baseName, "faktura8");
  EXPECT_EQ(e.ownerPassword, "");
  EXPECT_EQ(e.userPassword, "");
  // The pieces may stand anywhere; what is left, spaces included, is the name.
  e = Parse("‡u†  fak{x}tura «o» ");
  EXPECT_EQ(e.baseName, "  faktura  ");
  EXPECT_EQ(e.ownerPassword, "o");
  EXPECT_EQ(e.userPassword, "u");
  // A piece without its closing mark stays in the name.
  e = Parse("a«b");
  EXPECT_EQ(e.baseName, "a«b");
}

TEST(ListFile, EmptyLinesNameNoPackage) {
  EXPECT_TRUE(ListEntries({}, false).empty());
  const auto entries = ListEntries({"a", "", "b\xABx\xBB"}, false);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].baseName, "b\xABx\xBB");  // a plain list takes the line as it is
  EXPECT_EQ(ListEntries({"b\xABx\xBB"}, true).at(0).ownerPassword, "x");
}

class ConvertTest : public HomeTest {
 protected:
  RecordingView view_;
};

TEST_F(ConvertTest, OutputSubfolderWithOrWithoutItsSeparator) {
  for (const char* sub : {"pdf", "pdf/", "pdf\\"}) {
    ASSERT_TRUE(StartConversion(view_, sub)) << sub;
    EXPECT_EQ(Globals().pdfTarget.outputDir, home_.path() + "pdf/");
    EXPECT_TRUE(util::DirectoryExists(home_.path() + "pdf"));
    EXPECT_EQ(view_.info, "Převádím data do PDF souborů");
  }
  ASSERT_TRUE(StartConversion(view_, "vystup/2024"));
  EXPECT_TRUE(util::DirectoryExists(home_.path() + "vystup/2024"));
}

TEST_F(ConvertTest, SubfoldersLeadingOutOfTheProgramFolderAreRefused) {
  for (const std::string sub : {"/tmp/venku", "../venku", "pdf/../../venku", "C:\\venku"}) {
    messages_.boxes.clear();
    const ConversionResult r = ConvertListToPdf(ctx_, view_, home_.path(), "seznam.txt", sub);
    EXPECT_FALSE(r.started) << sub;
    ASSERT_EQ(messages_.boxes.size(), 1u) << sub;
    EXPECT_NE(messages_.boxes[0].text.find("se nepodařilo vytvořit"), std::string::npos);
    EXPECT_FALSE(view_.infoShown);
  }
  EXPECT_FALSE(util::DirectoryExists(home_.path() + "../venku"));
}

TEST_F(ConvertTest, AFolderThatCannotBeCreatedIsReported) {
  home_.Write("soubor", "x");
  const ConversionResult r = ConvertPackageToPdf(ctx_, view_, "a.brex", "soubor/pdf");
  EXPECT_FALSE(r.started);
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_NE(messages_.boxes[0].text.find(home_.path() + "soubor/pdf/"), std::string::npos);
}

TEST_F(ConvertTest, AnEmptyListConvertsNothingAndHidesThePanel) {
  home_.Write("seznam.txt", "");
  const ConversionResult r = ConvertListToPdf(ctx_, view_, home_.path(), "seznam.txt", "pdf");
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.packages, 0);
  EXPECT_TRUE(r.allConverted());
  EXPECT_EQ(view_.maximum, 0);
  EXPECT_FALSE(view_.infoShown);
  EXPECT_FALSE(view_.barShown);
  EXPECT_TRUE(messages_.boxes.empty());
}

TEST_F(ConvertTest, AMissingListFileStopsTheConversion) {
  const ConversionResult r = ConvertListToPdf(ctx_, view_, home_.path(), "chybi.txt", "pdf");
  EXPECT_FALSE(r.allConverted());
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_NE(messages_.boxes[0].text.find("chybi.txt"), std::string::npos);
  EXPECT_FALSE(view_.infoShown);
}

TEST_F(ConvertTest, PackageNamesLeadingOutOfThePackageFolderAreRefused) {
  home_.Write("venku.brex", "[FR3]\n[end_fr3]\n");
  home_.Write("seznam.txt", "../venku\r\n/etc/passwd\r\nchybi\r\n");
  const ConversionResult r = ConvertListToPdf(ctx_, view_, home_.path(), "seznam.txt", "pdf");
  EXPECT_EQ(r.packages, 3);
  EXPECT_EQ(r.converted, 0);
  ASSERT_EQ(messages_.boxes.size(), 3u);
  EXPECT_NE(messages_.boxes[0].text.find("../venku.brex"), std::string::npos);
  EXPECT_NE(messages_.boxes[2].text.find("chybi.brex"), std::string::npos);
  EXPECT_EQ(view_.infos.back(), "Převádím data do PDF souborů (3)");
  EXPECT_EQ(view_.position, 3);
  EXPECT_FALSE(util::FileExists(home_.path() + "venku.pdf"));
}

TEST_F(ConvertTest, PdfNamesFollowThePackageNames) {
  WritePackage("a.brex", Fixture("worked_example.brex"));
  WritePackage("B.BREX", Fixture("worked_example.brex"));
  EXPECT_TRUE(ConvertPackageToPdf(ctx_, view_, "a.brex", "pdf").allConverted());
  EXPECT_TRUE(ConvertPackageToPdf(ctx_, view_, "B.BREX", "pdf").allConverted());
  EXPECT_EQ(ventor::test::TempDir::Read(home_ / "pdf/a.pdf").substr(0, 5), "%PDF-");
  // ".brex" is replaced with its letter case: 'B.BREX' keeps its name.
  EXPECT_EQ(ventor::test::TempDir::Read(home_ / "pdf/B.BREX").substr(0, 5), "%PDF-");
  EXPECT_FALSE(view_.infoShown);
  // Never over the package itself.
  const std::string package = ventor::test::TempDir::Read(home_ / "brex/B.BREX");
  EXPECT_TRUE(ConvertPackageToPdf(ctx_, view_, "B.BREX", "brex").allConverted());
  EXPECT_EQ(ventor::test::TempDir::Read(home_ / "brex/B.BREX"), package);
  EXPECT_EQ(ventor::test::TempDir::Read(home_ / "brex/B.BREX.pdf").substr(0, 5), "%PDF-");
}

TEST_F(ConvertTest, AProtectedListLineWithBothPasswords) {
  WritePackage("faktura7.brex", Fixture("worked_example.brex"));
  home_.Write("hesla.txt", util::Utf8ToCp1250("faktura7«majitel»‡čtenář†\r\n"));
  const ConversionResult r = ConvertListToPdfProtected(ctx_, view_, home_.path(), "hesla.txt", "pdf");
  EXPECT_TRUE(r.allConverted());
  EXPECT_EQ(r.packages, 1);
  EXPECT_TRUE(Globals().pdfTarget.ownerPassword == "majitel");
  EXPECT_EQ(std::system(("pdfinfo -upw čtenář " + home_.path() + "pdf/faktura7.pdf >/dev/null 2>&1").c_str()), 0);
  EXPECT_NE(std::system(("pdfinfo " + home_.path() + "pdf/faktura7.pdf >/dev/null 2>&1").c_str()), 0);
}
