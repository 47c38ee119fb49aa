#include "package/convert.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "home_fixture.h"
#include "pdf_check.h"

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
  // Also through symbolic links placed in the program folder.
  ventor::test::TempDir outside;
  std::filesystem::create_directory_symlink(outside.path(), home_ / "odkaz");
  std::filesystem::create_directories(home_ / "pdf");
  std::filesystem::create_directory_symlink(outside.path(), home_ / "pdf/archiv");
  for (const std::string sub : {"/tmp/venku", "../venku", "pdf/../../venku", "C:\\venku", "odkaz", "odkaz/pdf",
                                "pdf/archiv/2024"}) {
    messages_.boxes.clear();
    const ConversionResult r = ConvertListToPdf(ctx_, view_, home_.path(), "seznam.txt", sub);
    EXPECT_FALSE(r.started) << sub;
    ASSERT_EQ(messages_.boxes.size(), 1u) << sub;
    EXPECT_EQ(messages_.boxes[0].text,
              "Výstupní podsložka „" + sub + "“ vede mimo složku programu " + home_.path() + "; nic se nepřevádí.");
    EXPECT_FALSE(view_.infoShown);
  }
  EXPECT_FALSE(util::DirectoryExists(home_.path() + "../venku"));
  EXPECT_TRUE(std::filesystem::is_empty(outside.path()));
  // A subfolder that leads back inside is fine.
  std::filesystem::create_directory_symlink(home_ / "pdf", home_ / "vystup");
  home_.Write("seznam.txt", "");
  EXPECT_TRUE(ConvertListToPdf(ctx_, view_, home_.path(), "seznam.txt", "vystup").started);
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
  home_.Write("venku.brex", Fixture("worked_example.brex"));
  // Links placed in the package folder lead out just as "..".
  std::filesystem::create_symlink(home_ / "venku.brex", home_ / "brex/odkaz.brex");
  std::filesystem::create_directory_symlink(home_.path(), home_ / "brex/nahoru");
  home_.Write("seznam.txt", "../venku\r\n/etc/passwd\r\nodkaz\r\nnahoru/venku\r\nchybi\r\n");
  const ConversionResult r = ConvertListToPdf(ctx_, view_, home_.path(), "seznam.txt", "pdf");
  EXPECT_EQ(r.packages, 5);
  EXPECT_EQ(r.converted, 0);
  ASSERT_EQ(messages_.boxes.size(), 5u);
  const std::string why = "“ leží mimo složku balíčků " + home_.path() + "brex/; nepřevádí se.";
  EXPECT_EQ(messages_.boxes[0].text, "Balíček „../venku.brex" + why);
  EXPECT_EQ(messages_.boxes[1].text, "Balíček „/etc/passwd.brex" + why);
  EXPECT_EQ(messages_.boxes[2].text, "Balíček „odkaz.brex" + why);
  EXPECT_EQ(messages_.boxes[3].text, "Balíček „nahoru/venku.brex" + why);
  EXPECT_NE(messages_.boxes[4].text.find("chybi.brex"), std::string::npos);
  EXPECT_EQ(view_.infos.back(), "Převádím data do PDF souborů (5)");
  EXPECT_EQ(view_.position, 5);
  EXPECT_FALSE(util::FileExists(home_.path() + "pdf/venku.pdf"));
  EXPECT_FALSE(util::FileExists(home_.path() + "pdf/odkaz.pdf"));
}

TEST_F(ConvertTest, PdfsLeadingOutOfTheOutputFolderAreRefused) {
  WritePackage("a.brex", Fixture("worked_example.brex"));
  util::ForceDirectories(home_ / "brex/sub");
  WritePackage("sub/b.brex", Fixture("worked_example.brex"));
  ventor::test::TempDir outside;
  util::ForceDirectories(home_ / "pdf");
  std::filesystem::create_directory_symlink(outside.path(), home_ / "pdf/sub");
  home_.Write("seznam.txt", "a\r\nsub/b\r\n");
  const ConversionResult r = ConvertListToPdf(ctx_, view_, home_.path(), "seznam.txt", "pdf");
  EXPECT_EQ(r.converted, 1);
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_EQ(messages_.boxes[0].text,
            "PDF „sub/b.pdf“ by leželo mimo výstupní složku " + home_.path() + "pdf/; balíček se nepřevádí.");
  EXPECT_TRUE(std::filesystem::is_empty(outside.path()));
}

TEST_F(ConvertTest, AListWithAByteOrderMarkIsUtf8AndKeepsItsFirstEntry) {
  WritePackage("č1.brex", Fixture("worked_example.brex"));
  WritePackage("a.brex", Fixture("worked_example.brex"));
  home_.Write("seznam.txt", "\xEF\xBB\xBF" "č1\r\na\r\n");
  const ConversionResult r = ConvertListToPdf(ctx_, view_, home_.path(), "seznam.txt", "pdf");
  EXPECT_EQ(r.packages, 2);
  EXPECT_EQ(r.converted, 2) << (messages_.boxes.empty() ? "" : messages_.boxes[0].text);
  EXPECT_SOUND_PDF(home_ / "pdf/č1.pdf");
  // A protected list keeps its pieces too.
  home_.Write("hesla.txt", "\xEF\xBB\xBF" "a«vlastník»‡čtenář†\r\n");
  EXPECT_EQ(ReadListFile(home_ / "hesla.txt"), std::vector<std::string>{util::Utf8ToCp1250("a«vlastník»‡čtenář†")});
  const std::vector<ListEntry> e = ListEntries(ReadListFile(home_ / "hesla.txt"), true);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].baseName, "a");
  EXPECT_EQ(e[0].ownerPassword, util::Utf8ToCp1250("vlastník"));
  EXPECT_EQ(e[0].userPassword, util::Utf8ToCp1250("čtenář"));
}

TEST_F(ConvertTest, PdfNamesFollowThePackageNames) {
  WritePackage("a.brex", Fixture("worked_example.brex"));
  WritePackage("B.BREX", Fixture("worked_example.brex"));
  EXPECT_TRUE(ConvertPackageToPdf(ctx_, view_, "a.brex", "pdf").allConverted());
  EXPECT_TRUE(ConvertPackageToPdf(ctx_, view_, "B.BREX", "pdf").allConverted());
  EXPECT_SOUND_PDF(home_ / "pdf/a.pdf");
  // ".brex" is replaced with its letter case: 'B.BREX' keeps its name.
  EXPECT_EQ(ventor::test::TempDir::Read(home_ / "pdf/B.BREX").substr(0, 5), "%PDF-");
  EXPECT_FALSE(view_.infoShown);
  // Never over the package itself.
  const std::string package = ventor::test::TempDir::Read(home_ / "brex/B.BREX");
  EXPECT_TRUE(ConvertPackageToPdf(ctx_, view_, "B.BREX", "brex").allConverted());
  EXPECT_EQ(ventor::test::TempDir::Read(home_ / "brex/B.BREX"), package);
  EXPECT_SOUND_PDF(home_ / "brex/B.BREX.pdf");
}

TEST_F(ConvertTest, AProtectedListLineWithBothPasswords) {
  WritePackage("faktura7.brex", Fixture("worked_example.brex"));
  home_.Write("hesla.txt", util::Utf8ToCp1250("faktura7«majitel»‡čtenář†\r\n"));
  const ConversionResult r = ConvertListToPdfProtected(ctx_, view_, home_.path(), "hesla.txt", "pdf");
  EXPECT_TRUE(r.allConverted());
  EXPECT_EQ(r.packages, 1);
  EXPECT_TRUE(Globals().pdfTarget.ownerPassword == "majitel");
  EXPECT_EQ(std::system(("pdfinfo -upw čtenář " + home_.path() + "pdf/faktura7.pdf >/dev/null 2>&1").c_str()), 0);
  EXPECT_SOUND_PDF(home_ / "pdf/faktura7.pdf", "čtenář");
  EXPECT_NE(std::system(("pdfinfo " + home_.path() + "pdf/faktura7.pdf >/dev/null 2>&1").c_str()), 0);
}
