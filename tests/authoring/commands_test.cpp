// The author's commands on a program folder, with a main window of the test's own: opening a
// catalogue, the catalogue list's selection, the saves to source data, and the author's
// preview and design, end to end on the shipped catalogues and test tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "authoring/author_commands.h"
#include "authoring/catalogue.h"
#include "authoring/source_data.h"
#include "home_fixture.h"
#include "resources/presenter.h"

namespace ventor::authoring {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

std::string Cp(const char* utf8) { return util::Utf8ToCp1250(utf8); }
const std::string kShipped = std::string(VENTOR_SOURCE_DIR) + "/home/";

// The main window's part, recorded.
class FakeWindow : public AuthorWindow {
 public:
  FakeWindow(CatalogueState& s, package::LoaderContext* loader) : s_(s), loader_(loader) {}

  int SelectedDefinition() const override { return selected; }
  void ShowCatalogueList(const std::vector<std::string>& r, int select) override {
    rows = r;
    selected = select;
    ShowDefinition(false);
  }
  bool LoadCatalogue(bool selectLast) override {
    const bool ok = authoring::LoadCatalogue(*this, s_, selectLast);
    commandsEnabled = commandsEnabled || ok;
    return ok;
  }
  void SetCatalogueCaption(const std::string& c) override { caption = c; }
  Preparation ShowDefinition(bool prepare) override {
    shown.push_back(prepare);
    const package::TSelArray* d = authoring::SelectedDefinition(*this, s_);
    if (!d) return {};
    s_.positions[s_.CatalogueChoice] = selected;
    if (!loader_) return {};
    loader_->pool.ResetDatasets();
    if (!prepare) return {};
    return PrepareDefinition(*loader_, *d,
                             TemplatePath(CatalogueFolder(package::Globals().programDir, s_.CatalogueDir), d->fr3));
  }
  int ShowCatalogueMenu(const std::string& options, const std::string& title, const std::string& items,
                        int& value) override {
    menuOptions = options;
    menuCaption = title;
    menuItems = items;
    if (menuChoice >= 0) value = menuValue;
    return menuChoice;
  }
  bool JobPending() const override { return jobPending; }
  void SetDesignerOpen(bool open) override { designerOpen = open; }
  void SetHourglass(bool on) override { hourglass = on; }
  void ResetErrorsCommands() override { ++resets; }
  void MarkErrorsCommands() override { ++marks; }
  void HaltProgram() override { ++halts; }
  bool OpenDesigner(const std::string& templatePath, report::DataSetProvider* data) override {
    designed.push_back(templatePath);
    designerSawOpen = designerOpen;
    designerData = data;
    return true;
  }
  package::LoaderContext* Loader() override { return loader_; }

  int selected = -1;
  std::vector<std::string> rows;
  std::string caption, menuOptions, menuCaption, menuItems;
  int menuChoice = 0, menuValue = 1;
  bool jobPending = false, designerOpen = false, designerSawOpen = false, hourglass = false, commandsEnabled = false;
  int resets = 0, marks = 0, halts = 0;
  std::vector<bool> shown;
  std::vector<std::string> designed;
  report::DataSetProvider* designerData = nullptr;

 private:
  CatalogueState& s_;
  package::LoaderContext* loader_;
};

class Commands : public HomeTest {
 protected:
  Commands() {
    for (const char* file : {"menu_create.src", "menu_test.src", "none.fr3"})
      fs::copy_file(kShipped + "SOURCEVENTOR/" + file, home_ / ("SOURCEVENTOR/" + std::string(file)));
  }
  // The shipped catalogues, their test tables and the source programs' data files.
  void CopyShippedAuthoring() {
    for (const char* folder : {"fr3_DAVoda", "fr3_ZUZire", "data", "zdroj"})
      if (fs::exists(kShipped + folder)) fs::copy(kShipped + folder, home_ / folder, fs::copy_options::recursive);
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> out;
    for (const auto& b : messages_.boxes) out.push_back(b.caption);
    return out;
  }
  std::string LastText() const { return messages_.boxes.empty() ? std::string() : messages_.boxes.back().text; }
  void Open(int choice, int value) {
    w_.menuChoice = choice;
    w_.menuValue = value;
    OpenCatalogue(w_, state_);
  }

  CatalogueState state_;
  FakeWindow w_{state_, &ctx_};
};

TEST_F(Commands, OpenFr3OpensTheChosenCatalogue) {
  home_.Write("fr3_ZUZire/select.dta", Cp("##[Ceník]zboží\r\n[FR3]cenik.fr3\r\n\r\n##[Dodací list]\r\n[FR3]dl.fr3\r\n"));
  Open(1, 2);
  EXPECT_EQ(package::Globals().MenuFileName, "menu_create.src");
  EXPECT_FALSE(fs::exists(home_ / "TEST_fr3"));  // menu_test.src is never read
  EXPECT_EQ(w_.menuOptions, std::string("\x01\x02\x0C\x0E") + "0");
  EXPECT_EQ(w_.menuCaption, Cp("Katalogy tiskových sestav"));  // as the file has it
  EXPECT_EQ(state_.CatalogueDir, "fr3_ZUZire");
  EXPECT_EQ(state_.CatalogueChoice, 1);
  EXPECT_EQ(w_.caption, "ZUZire");
  EXPECT_EQ(w_.rows, (std::vector<std::string>{"Ceník\tcenik.fr3", "Dodací list\tdl.fr3"}));
  EXPECT_EQ(w_.selected, 0);
  EXPECT_TRUE(w_.commandsEnabled);
  EXPECT_EQ(package::Globals().selArray.size(), 2u);
  EXPECT_TRUE(messages_.boxes.empty()) << LastText();
  // The next time the menu focuses the catalogue chosen last.
  Open(-1, 0);
  EXPECT_EQ(w_.menuOptions, std::string("\x01\x02\x0C\x0E") + "1");
  EXPECT_EQ(state_.CatalogueDir, "fr3_ZUZire");  // cancelled: all stays
  EXPECT_EQ(state_.CatalogueChoice, 1);
}

TEST_F(Commands, WithoutMenuCreateTheTestCatalogueIsMadeOnce) {
  fs::remove(home_ / "SOURCEVENTOR/menu_create.src");
  Open(0, 1);
  EXPECT_EQ(package::Globals().MenuFileName, "menu_test.src");
  EXPECT_EQ(TempDir::Read(home_ / "TEST_fr3/select.dta"),
            "##[Test]\r\n[TableName]\r\n[Master]\r\n[FR3]test.fr3\r\n[SaveName]test\r\n\r\n");
  EXPECT_EQ(state_.CatalogueDir, "TEST_fr3");
  ASSERT_EQ(state_.definitions.size(), 1u);
  EXPECT_EQ(state_.definitions[0].description, "Test");
  EXPECT_EQ(state_.definitions[0].fr3, "test.fr3");
  EXPECT_EQ(state_.definitions[0].saveName, "test");
  EXPECT_EQ(w_.caption, "Zkušební sestavy");
  // The author's changes stay.
  home_.Write("TEST_fr3/select.dta", "##[Moje]\r\n[FR3]moje.fr3\r\n");
  Open(0, 1);
  EXPECT_EQ(TempDir::Read(home_ / "TEST_fr3/select.dta"), "##[Moje]\r\n[FR3]moje.fr3\r\n");
  EXPECT_EQ(state_.definitions[0].description, "Moje");
}

TEST_F(Commands, ATestCatalogueFolderThatCannotBeMadeEndsTheProgram) {
  fs::remove(home_ / "SOURCEVENTOR/menu_create.src");
  home_.Write("TEST_fr3", "a file where the folder should be");
  Open(0, 1);
  EXPECT_EQ(w_.halts, 1);
  EXPECT_EQ(Captions(), std::vector<std::string>{"Nelze vytvořit složku"});
  EXPECT_NE(LastText().find("TEST_fr3"), std::string::npos);
}

TEST_F(Commands, CataloguesOutsideTheProgramFolderOrMissingAreNotOpened) {
  home_.Write("fr3_DAVoda/select.dta", "##[A]\r\n");
  Open(0, 1);
  ASSERT_EQ(state_.CatalogueDir, "fr3_DAVoda");
  home_.Write("SOURCEVENTOR/menu_create.src", "[edit_menu]Katalogy\r\n|^Venku\x87" "1\r\n|^Chybi\x87" "2\r\n"
                                              "[Dir]\r\n{1}..\\venku\r\n{2}fr3_nikde\r\n");
  Open(0, 1);
  EXPECT_NE(LastText().find("mimo složku programu"), std::string::npos) << LastText();
  Open(1, 2);
  EXPECT_EQ(Captions().back(), "Katalog nenalezen");
  EXPECT_NE(LastText().find(home_ / "fr3_nikde/select.dta"), std::string::npos) << LastText();
  EXPECT_EQ(state_.CatalogueDir, "fr3_DAVoda");  // the catalogue open before stays open
  EXPECT_EQ(w_.rows.size(), 1u);
}

TEST_F(Commands, TheSelectionOfTheCatalogueList) {
  CatalogueState s;
  struct Case {
    int old, count;
    bool selectLast;
    std::optional<int> remembered;
    int row;
  };
  const Case cases[] = {
      {-1, 3, false, std::nullopt, 0}, {1, 3, false, std::nullopt, 1}, {5, 3, false, std::nullopt, 2},
      {1, 3, false, 2, 2},             {0, 3, false, 3, 2},  // one past the end of a shortened catalogue
      {1, 3, true, 0, 2},              {-1, 0, false, std::nullopt, -1},
  };
  for (const Case& c : cases) {
    s.positions.clear();
    if (c.remembered) s.positions[s.CatalogueChoice] = *c.remembered;
    EXPECT_EQ(CatalogueSelection(c.old, s, c.count, c.selectLast), c.row) << c.old << " " << c.count;
  }
}

TEST_F(Commands, ChoosingACatalogueAgainRestoresItsDefinition) {
  home_.Write("fr3_DAVoda/select.dta", "##[A]\r\n\r\n##[B]\r\n\r\n##[C]\r\n");
  home_.Write("fr3_ZUZire/select.dta", "##[X]\r\n\r\n##[Y]\r\n");
  Open(0, 1);
  w_.selected = 2;
  w_.ShowDefinition(false);  // the author chooses C
  Open(1, 2);
  EXPECT_EQ(w_.selected, 0);
  Open(0, 1);
  EXPECT_EQ(w_.selected, 2);
}

// The shipped catalogues, tables and data files.
class Shipped : public Commands {
 protected:
  Shipped() {
    CopyShippedAuthoring();
    Open(0, 1);  // fr3_DAVoda
  }
  int Row(const char* description) const {
    for (size_t i = 0; i < state_.definitions.size(); ++i)
      if (state_.definitions[i].description == Cp(description)) return static_cast<int>(i);
    ADD_FAILURE() << description;
    return -1;
  }
};

TEST_F(Shipped, EveryShippedDefinitionWithATemplatePreviewsItsTestData) {
  int previewed = 0;
  for (const auto& [value, folder] : {std::pair{1, "fr3_DAVoda"}, std::pair{2, "fr3_ZUZire"}}) {
    Open(value - 1, value);
    ASSERT_EQ(state_.CatalogueDir, folder);
    ASSERT_GE(state_.definitions.size(), 2u);
    for (size_t i = 0; i < state_.definitions.size(); ++i) {
      const std::string fr3 = home_ / (std::string(folder) + "/" + util::Cp1250ToUtf8(state_.definitions[i].fr3));
      if (!fs::exists(fr3)) continue;
      w_.selected = static_cast<int>(i);
      const int before = preview_.requests();
      AuthorPreview(w_, state_);
      EXPECT_EQ(preview_.requests(), before + 1) << fr3;
      ASSERT_NE(fr_.Prepared(), nullptr);
      EXPECT_GE(fr_.Prepared()->pageCount(), 1) << fr3;
      EXPECT_TRUE(package::Globals().LoadErrors.empty()) << fr3 << ": " << package::Globals().LoadErrors.front();
      EXPECT_EQ(package::Globals().tempPackageDir, AuthorDataFolder(home_.path()));
      ++previewed;
    }
  }
  EXPECT_GE(previewed, 4);
  EXPECT_EQ(w_.marks, 0);
  EXPECT_TRUE(messages_.boxes.empty()) << LastText();
  EXPECT_FALSE(w_.hourglass);
}

TEST_F(Shipped, PreviewAndDesignWaitForAPendingJob) {
  w_.jobPending = true;
  w_.selected = Row("Faktura");
  AuthorPreview(w_, state_);
  AuthorDesign(w_, state_);
  EXPECT_EQ(preview_.requests(), 0);
  EXPECT_TRUE(w_.designed.empty());
  EXPECT_TRUE(messages_.boxes.empty());
}

TEST_F(Shipped, WithoutASelectionBothSayNoSource) {
  w_.selected = -1;
  AuthorPreview(w_, state_);
  AuthorDesign(w_, state_);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Není vybrána sestava", "Není vybrána sestava"}));
  EXPECT_EQ(preview_.requests(), 0);
  EXPECT_TRUE(w_.designed.empty());
}

TEST_F(Shipped, APreviewWithoutItsTemplateSaysNoFr3) {
  w_.selected = Row("Upomínka");
  AuthorPreview(w_, state_);
  EXPECT_EQ(Captions(), std::vector<std::string>{"Chybí šablona"});
  EXPECT_EQ(preview_.requests(), 0);
}

TEST_F(Shipped, APreviewTellsTheTablesTheDataFolderLacks) {
  fs::remove(home_ / "data/FA_POLOZKY.FF2");
  w_.selected = Row("Faktura");
  AuthorPreview(w_, state_);
  EXPECT_EQ(preview_.requests(), 1);
  ASSERT_EQ(package::Globals().LoadErrors.size(), 1u);
  EXPECT_NE(package::Globals().LoadErrors[0].find("fa_polozky"), std::string::npos);
  EXPECT_EQ(w_.marks, 1);
  EXPECT_EQ(w_.resets, 1);
}

TEST_F(Shipped, DesigningAMissingTemplateStartsFromNoneFr3) {
  w_.selected = Row("Upomínka");
  const std::string path = home_ / "fr3_DAVoda/upominka.fr3";
  ASSERT_FALSE(fs::exists(path));
  AuthorDesign(w_, state_);
  EXPECT_EQ(Captions(), std::vector<std::string>{"Nová šablona"});
  EXPECT_NE(LastText().find("upominka.fr3"), std::string::npos);
  std::string expected;
  for (const std::string& line : util::ReadLines(kShipped + "SOURCEVENTOR/none.fr3")) expected += line + "\r\n";
  EXPECT_EQ(TempDir::Read(path), expected);
  ASSERT_EQ(w_.designed, std::vector<std::string>{path});
  EXPECT_TRUE(w_.designerSawOpen);   // notices only list jobs meanwhile
  EXPECT_FALSE(w_.designerOpen);     // and open them again afterwards
  EXPECT_EQ(w_.designerData, &pool_);
  EXPECT_EQ(w_.shown, (std::vector<bool>{false, true, false}));  // the list, prepared, refreshed
  EXPECT_FALSE(w_.hourglass);
  // A second design finds the template.
  AuthorDesign(w_, state_);
  EXPECT_EQ(messages_.boxes.size(), 1u);
  EXPECT_EQ(w_.designed.size(), 2u);
}

TEST_F(Shipped, WithoutATestDataFolderTheDesignerDoesNotOpenAndTheProgramEnds) {
  fs::remove_all(home_ / "data");
  home_.Write("data", "a file where the folder should be");
  w_.selected = Row("Faktura");
  AuthorDesign(w_, state_);
  EXPECT_EQ(Captions(), std::vector<std::string>{"Nelze vytvořit složku"});
  EXPECT_EQ(w_.halts, 1);
  EXPECT_TRUE(w_.designed.empty());
  EXPECT_FALSE(w_.designerOpen);
}

TEST_F(Shipped, ATemplateOutsideTheCatalogueIsNeitherPreviewedNorDesigned) {
  home_.Write("fr3_DAVoda/select.dta", "##[Zly]\r\n[FR3]../../etc/passwd\r\n");
  Open(0, 1);
  w_.selected = 0;
  AuthorPreview(w_, state_);
  AuthorDesign(w_, state_);
  EXPECT_EQ(preview_.requests(), 0);
  EXPECT_TRUE(w_.designed.empty());
  ASSERT_EQ(messages_.boxes.size(), 2u);
  EXPECT_NE(LastText().find("neleží ve složce katalogu"), std::string::npos) << LastText();
}

TEST_F(Shipped, SaveReplacesTheBlockOfTheSourceData) {
  w_.selected = Row("Faktura");
  const std::string target = home_ / "zdroj/DAVoda/tisky.dta";
  const std::string before = TempDir::Read(target);
  ASSERT_NE(before.find("#FAKTURA#"), std::string::npos);
  SaveSelected(w_, state_);
  ASSERT_EQ(Captions(), (std::vector<std::string>{"Uložení do zdrojových dat", "Uloženo"}));
  EXPECT_NE(messages_.boxes[0].text.find(home_ / "zdroj/DAVoda/"), std::string::npos) << messages_.boxes[0].text;
  EXPECT_NE(messages_.boxes[0].text.find("    tisky.dta"), std::string::npos);
  EXPECT_NE(messages_.boxes[0].text.find("„FAKTURA“"), std::string::npos);
  EXPECT_NE(LastText().find("nahrazena"), std::string::npos) << LastText();
  const std::string after = TempDir::Read(target);
  const BlockMatch m = FindBlock(LineFile::Parse(after).Texts(), "FAKTURA");
  ASSERT_TRUE(m.found);
  EXPECT_EQ(LineFile::Parse(after).lines[m.lines[1]].text, "[TableName]FA_HLAVICKA,FA_POLOZKY");
  // Cancelled: nothing written.
  messages_.answer = resources::IDCANCEL;
  w_.selected = Row("Příklad");
  SaveSelected(w_, state_);
  EXPECT_EQ(TempDir::Read(target), after);
}

TEST_F(Shipped, SaveNeedsAFileAFolderAndAName) {
  fs::remove(home_ / "fr3_DAVoda/ini.dta");
  w_.selected = Row("Faktura");
  SaveSelected(w_, state_);
  EXPECT_TRUE(messages_.boxes.empty());  // no save defaults: nothing at all
  home_.Write("fr3_DAVoda/ini.dta", "[SAVEPATH]zdroj/DAVoda\r\n");
  SaveSelected(w_, state_);
  EXPECT_EQ(Captions(), std::vector<std::string>{"Nelze uložit"});
  // A definition's own values come first; a second target gets its own question.
  home_.Write("fr3_DAVoda/select.dta", "##[A]\r\n[FR3]faktura.fr3\r\n[SaveName]A\r\n[SaveFile]a.dta,,b.dta\r\n"
                                        "[SaveFile2]c.dta\r\n[SavePath2]druhy\r\n");
  Open(0, 1);
  messages_.boxes.clear();
  w_.selected = 0;
  SaveSelected(w_, state_);
  EXPECT_EQ(messages_.boxes.size(), 5u);  // question, two results; question, one result
  for (const char* file : {"zdroj/DAVoda/a.dta", "zdroj/DAVoda/b.dta", "druhy/c.dta"}) {
    EXPECT_TRUE(fs::exists(home_ / file)) << file;
  }
  EXPECT_NE(LastText().find("NOVĚ vytvořena.\r\nGRATULUJI"), std::string::npos) << LastText();
}

TEST_F(Shipped, ASaveNameThatWouldBreakTheBlocksIsRefused) {
  home_.Write("fr3_DAVoda/select.dta", "##[A]\r\n[FR3]faktura.fr3\r\n[SaveName]FAK#TURA\r\n");
  Open(0, 1);
  w_.selected = 0;
  const std::string before = TempDir::Read(home_ / "zdroj/DAVoda/tisky.dta");
  SaveSelected(w_, state_);
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_NE(LastText().find("#"), std::string::npos);
  EXPECT_EQ(TempDir::Read(home_ / "zdroj/DAVoda/tisky.dta"), before);
}

TEST_F(Shipped, SaveAllAsksOnceAndSavesEveryNamedDefinition) {
  std::string catalogue;
  for (int i = 1; i <= 7; ++i)
    catalogue += "##[D" + std::to_string(i) + "]\r\n[FR3]faktura.fr3\r\n[SaveName]S" + std::to_string(i) +
                 "\r\n[SaveFile]" + (i == 7 ? "" : "vse.dta") + "\r\n\r\n";
  catalogue += "##[Bez jména]\r\n[FR3]faktura.fr3\r\n";
  home_.Write("fr3_DAVoda/select.dta", catalogue);
  Open(0, 1);
  messages_.boxes.clear();
  SaveAll(w_, state_);
  ASSERT_EQ(Captions(), std::vector<std::string>{"Uložení všech sestav"});
  // The names break after the fifth; the seventh takes the catalogue's file.
  EXPECT_NE(LastText().find("S1, S2, S3, S4, S5, \r\n    S6, S7, "), std::string::npos) << LastText();
  EXPECT_NE(LastText().find("v souboru: tisky.dta, "), std::string::npos) << LastText();
  const std::vector<std::string> vse = LineFile::Parse(TempDir::Read(home_ / "zdroj/DAVoda/vse.dta")).Texts();
  for (int i = 1; i <= 6; ++i) EXPECT_TRUE(FindBlock(vse, "S" + std::to_string(i)).found) << i;
  EXPECT_TRUE(FindBlock(LineFile::Parse(TempDir::Read(home_ / "zdroj/DAVoda/tisky.dta")).Texts(), "S7").found);
  // Cancelled: nothing.
  const std::string written = TempDir::Read(home_ / "zdroj/DAVoda/vse.dta");
  messages_.answer = resources::IDCANCEL;
  home_.Write("fr3_DAVoda/faktura.fr3", "<jina/>\r\n");
  SaveAll(w_, state_);
  EXPECT_EQ(TempDir::Read(home_ / "zdroj/DAVoda/vse.dta"), written);
}

TEST(SaveFolders, RelativeFoldersLieInTheProgramFolder) {
  EXPECT_EQ(SaveFolder("/opt/ventor/", "zdroj\\DAVoda"), "/opt/ventor/zdroj/DAVoda");
  EXPECT_EQ(SaveFolder("/opt/ventor/", "/srv/davoda"), "/srv/davoda");
  EXPECT_EQ(SaveFolder("/opt/ventor/", ""), "");
  EXPECT_EQ(AuthorDataFolder("/opt/ventor/"), "/opt/ventor/data/");
}

}  // namespace
}  // namespace ventor::authoring
