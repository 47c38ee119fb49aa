// The lists of the user page driven as a clerk drives them: the package list with its filters
// and sort orders, the list of current jobs, opening an entry, removing old packages one by one
// and by date through the menu window, and what odd folders and damaged menu files give.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/jobs.h"
#include "app_fixture.h"
#include "controls/Z_ColBtn.h"
#include "dated_files.h"
#include "resources/Form_Menu.h"
#include "util/U_Registry.h"
#include "util/cp1250.h"
#include "util/datetime.h"

using namespace ventor::app;
namespace package = ventor::package;
namespace util = ventor::util;
using ventor::test::ListDate;
using ventor::test::TempDir;
using ventor::test::WhenModal;
using ventor::test::WritePackage;

namespace {

const std::string kShipped = std::string(VENTOR_SOURCE_DIR) + "/home/SOURCEVENTOR/";

class Lists : public ventor::test::WindowFixture {
 protected:
  Lists() {
    for (const char* file : {"menu.src", "menu_create.src"})
      home_.Write(std::string("SOURCEVENTOR/") + file, TempDir::Read(kShipped + file));
    Jobs() = JobState();
  }

  static std::vector<std::string> Items(const TFormVentor& w) {
    std::vector<std::string> items;
    for (int i = 0; i < w.ZListBoxOpen->count(); ++i) items.push_back(w.ZListBoxOpen->item(i)->text().toStdString());
    return items;
  }
  static std::vector<std::string> Names(const TFormVentor& w) {
    std::vector<std::string> names;
    for (const std::string& item : Items(w)) names.push_back(ItemFileName(item));
    return names;
  }
  static std::string Selected(const TFormVentor& w) {
    const QListWidgetItem* item = w.ZListBoxOpen->currentItem();
    return item ? ItemFileName(item->text().toStdString()) : std::string();
  }
  std::set<std::string> Packages() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(home_ / "brex"))
      names.insert(e.path().filename().string());
    return names;
  }
};

// Files of the package folder are written through the home's writer.
std::string P(const std::string& name) { return "brex/" + name; }

TEST_F(Lists, PackageListFillsSortedWithCaptionAndSelection) {
  WritePackage(home_, P("beta.brex"), "DAVoda", 1);
  WritePackage(home_, P("alfa.brex"), "ZUZire", 3);
  WritePackage(home_, P("cesta.brex"), "", 0);
  auto w = Start({});
  Trigger(w->mmOpen);
  EXPECT_EQ(w->listMode(), ListMode::Packages);
  // The default sort order: date, then name; the items begin with the name all the same.
  EXPECT_EQ(Items(*w),
            (std::vector<std::string>{"alfa.brex {ZUZire}\t" + ListDate(3), "beta.brex {DAVoda}\t" + ListDate(1),
                                      "cesta.brex {ZZZ}\t" + ListDate(0)}));
  EXPECT_EQ(w->ZListBoxOpen->currentRow(), 0);
  EXPECT_EQ(w->LabelPanelSeznam->text().toStdString(), "Seznam: všechny soubory, bez rozlišení data");
  EXPECT_EQ(w->LabelPanelSeznam->palette().color(QPalette::Window), QColor(242, 176, 21));
  EXPECT_TRUE(w->sbDelete->isVisible());
  EXPECT_TRUE(w->mmSeznamDelete->isEnabled());
  EXPECT_TRUE(w->sbOpen->font().bold());
  EXPECT_FALSE(w->sbAktuane->font().bold());
  EXPECT_FALSE(w->ProgressBarUser->isVisible());
  EXPECT_TRUE(messages_.boxes.empty()) << LastBox();

  // Refilled, the list keeps the selected row; the button "Seznam" does the same.
  w->ZListBoxOpen->setCurrentRow(2);
  QTest::mouseClick(w->sbOpen, Qt::LeftButton);
  EXPECT_EQ(Selected(*w), "cesta.brex");
  std::filesystem::remove(home_ / P("cesta.brex"));
  Trigger(w->mmOpen);
  EXPECT_EQ(Selected(*w), "beta.brex");  // the list got shorter: its last row
}

TEST_F(Lists, TypeAndDateFiltersFromTheMenuStoredAndApplied) {
  WritePackage(home_, P("dav_today.brex"), "DAVoda", 0);
  WritePackage(home_, P("dav_old.brex"), "DAVoda", 20);
  WritePackage(home_, P("zuz_yesterday.brex"), "ZUZire", 1);
  WritePackage(home_, P("none.brex"), "", 0);
  auto w = Start({});
  // The type items are captioned by menu.src; types it does not name are hidden.
  ASSERT_EQ(w->mmSeznamTypItems.size(), 9u);
  EXPECT_EQ(w->mmSeznamTypItems[0]->objectName(), "N11");
  EXPECT_EQ(w->mmSeznamTypItems[8]->objectName(), "N91");
  EXPECT_EQ(w->mmSeznamTypItems[0]->text().toStdString(), "Zobrazit jen sestavy programu &DAVoda");
  EXPECT_EQ(w->mmSeznamTypItems[1]->text().toStdString(), "Zobrazit jen sestavy programu &ZUZire");
  for (size_t i = 2; i < 9; ++i) EXPECT_FALSE(w->mmSeznamTypItems[i]->isVisible()) << i;
  EXPECT_TRUE(w->mmSeznamTypAll->isChecked());
  EXPECT_TRUE(w->mmSeznamDateItems[0]->isChecked());
  Trigger(w->mmOpen);

  const struct {
    QAction* item;
    std::vector<std::string> names;
    std::string caption;
  } steps[] = {
      {w->mmSeznamTypItems[0], {"dav_old.brex", "dav_today.brex"}, "Seznam: DAVoda, bez rozlišení data"},
      {w->mmSeznamDateItems[1], {"dav_today.brex"}, "Seznam: DAVoda, pouze z dnešního dne"},
      {w->mmSeznamTypItems[1], {}, "Seznam: ZUZire, pouze z dnešního dne"},
      {w->mmSeznamDateItems[2], {"zuz_yesterday.brex"}, "Seznam: ZUZire, z minulého dne"},
      {w->mmSeznamTypAll,
       {"zuz_yesterday.brex", "dav_today.brex", "none.brex"},
       "Seznam: všechny soubory, z minulého dne"},
      {w->mmSeznamDateItems[5],
       {"zuz_yesterday.brex", "dav_today.brex", "none.brex"},
       "Seznam: všechny soubory, 14 dní staré"},
      {w->mmSeznamDateItems[0],
       {"dav_old.brex", "zuz_yesterday.brex", "dav_today.brex", "none.brex"},
       "Seznam: všechny soubory, bez rozlišení data"},
  };
  for (const auto& step : steps) {
    Trigger(step.item);
    EXPECT_EQ(Names(*w), step.names) << step.caption;
    EXPECT_EQ(w->LabelPanelSeznam->text().toStdString(), step.caption);
    // Exactly the clicked item of its submenu is checked.
    for (QAction* a : qobject_cast<QMenu*>(step.item->parent())->actions())
      EXPECT_EQ(a->isChecked(), a == step.item) << step.caption;
  }
  Trigger(w->mmSeznamTypItems[1]);
  Trigger(w->mmSeznamDateItems[4]);
  EXPECT_EQ(Setting("ViewSeznam", ProgramSettingsFile()), "2");
  EXPECT_EQ(Setting("ViewSeznamDate", ProgramSettingsFile()), "7");

  // The next run starts with the stored filters checked.
  w.reset();
  auto again = Start({});
  EXPECT_EQ(again->ViewSeznam, 2);
  EXPECT_TRUE(again->mmSeznamTypItems[1]->isChecked());
  EXPECT_FALSE(again->mmSeznamTypAll->isChecked());
  EXPECT_TRUE(again->mmSeznamDateItems[4]->isChecked());
}

TEST_F(Lists, ASortOrderChangedInTheSettingsRefillsTheList) {
  WritePackage(home_, P("b.brex"), "DAVoda", 3);
  WritePackage(home_, P("a.brex"), "ZUZire", 0);
  auto w = Start({});
  Trigger(w->mmOpen);
  EXPECT_EQ(Names(*w), (std::vector<std::string>{"b.brex", "a.brex"}));
  WritePackage(home_, P("c.brex"), "DAVoda", 1);
  // Only the thumbnails changed: the list stays as it was.
  WhenModal([&](QWidget*) {
    settings_->cbThumbnails->setChecked(true);
    settings_->cbOKClick();
  });
  Trigger(w->mmMoznosti);
  EXPECT_EQ(Names(*w), (std::vector<std::string>{"b.brex", "a.brex"}));
  // The sort order by name: the list is read again.
  WhenModal([&](QWidget*) {
    settings_->SetSortIndex(kSortName);
    settings_->cbOKClick();
  });
  Trigger(w->mmMoznosti);
  EXPECT_EQ(Names(*w), (std::vector<std::string>{"a.brex", "b.brex", "c.brex"}));
  // By source, then date: DAVoda's oldest first.
  WhenModal([&](QWidget*) {
    settings_->SetSortIndex(kSortSourceDateName);
    settings_->cbOKClick();
  });
  Trigger(w->mmMoznosti);
  EXPECT_EQ(Names(*w), (std::vector<std::string>{"b.brex", "c.brex", "a.brex"}));
}

TEST_F(Lists, CurrentJobsSelectTheLastAnnouncedAndOpenFromTheirFolder) {
  WritePackage(home_, P("ab.brex"), "DAVoda", 0);
  WritePackage(home_, P("b.brex"), "DAVoda", 0);
  const std::string worked =
      TempDir::Read(std::string(VENTOR_SOURCE_DIR) + "/tests/fixtures/packages/worked_example.brex");
  home_.Write("incoming/a.brex", worked);
  home_.Write("incoming/b.brex", worked);
  auto w = Start({});
  // Two jobs announced, a.brex and then b.brex.
  JobState& jobs = Jobs();
  jobs.ExternalFiles.push_back({"a.brex", home_ / "incoming/", "Faktura 12", {false, false, false, true}});
  jobs.ExternalFiles.push_back({"b.brex", home_ / "incoming/", "", {false, false, false, true}});
  jobs.LastAnnounced = "b.brex";
  QTest::mouseClick(w->sbAktuane, Qt::LeftButton);
  EXPECT_EQ(w->listMode(), ListMode::Jobs);
  EXPECT_EQ(Items(*w), (std::vector<std::string>{"a.brex  {Faktura 12}", "b.brex"}));
  EXPECT_EQ(w->ZListBoxOpen->currentRow(), 1);
  EXPECT_EQ(jobs.LastJobIndex, 1);
  EXPECT_EQ(w->LabelPanelSeznam->text().toStdString(), "Seznam aktuálních tiskových sestav");
  EXPECT_FALSE(w->sbDelete->isVisible());
  EXPECT_FALSE(w->mmSeznamDelete->isEnabled());
  EXPECT_TRUE(w->sbAktuane->font().bold());

  // A job opens from the folder it was announced in (the package folder has no b.brex of it).
  std::filesystem::remove(home_ / P("b.brex"));
  QTest::mouseClick(w->sbView, Qt::LeftButton);
  EXPECT_EQ(preview_.requests(), 1);
  EXPECT_EQ(package::Globals().selArray.back().description, "b.brex");
  EXPECT_TRUE(messages_.boxes.empty()) << LastBox();

  // The package list then selects the last job's package: b.brex itself, not ab.brex.
  WritePackage(home_, P("b.brex"), "DAVoda", 0);
  Trigger(w->mmOpen);
  EXPECT_EQ(Names(*w), (std::vector<std::string>{"ab.brex", "b.brex"}));
  EXPECT_EQ(Selected(*w), "b.brex");
}

TEST_F(Lists, OpeningAPackageThatVanishedSaysSo) {
  home_.Write(P("faktura.brex"),
              TempDir::Read(std::string(VENTOR_SOURCE_DIR) + "/tests/fixtures/packages/worked_example.brex"));
  auto w = Start({});
  Trigger(w->mmOpen);
  // A double-click opens the entry in the preview.
  QCoreApplication::processEvents();  // the list lays its items out
  const QRect first = w->ZListBoxOpen->visualItemRect(w->ZListBoxOpen->item(0));
  QTest::mouseClick(w->ZListBoxOpen->viewport(), Qt::LeftButton, {}, first.center());
  QTest::mouseDClick(w->ZListBoxOpen->viewport(), Qt::LeftButton, {}, first.center());
  QCoreApplication::processEvents();
  EXPECT_EQ(preview_.requests(), 1);
  std::filesystem::remove(home_ / P("faktura.brex"));
  Trigger(w->mmView);
  EXPECT_EQ(preview_.requests(), 1);
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_NE(LastBox().find("faktura.brex"), std::string::npos) << LastBox();
  // Nothing listed or selected: nothing opens, nothing is said.
  Trigger(w->mmAktualne);
  Trigger(w->mmView);
  EXPECT_EQ(messages_.boxes.size(), 1u);
}

TEST_F(Lists, DeletingOnePackageSelectsTheNextOne) {
  for (const char* name : {"a.brex", "b.brex", "c.brex"}) WritePackage(home_, P(name), "DAVoda", 0);
  auto w = Start({});
  settings_->SetSortIndex(kSortName);
  package::Globals().DeleteOne = true;
  package::Globals().DeleteByDate = false;
  package::Globals().DeleteAsk = false;
  Trigger(w->mmOpen);
  w->ZListBoxOpen->setCurrentRow(1);
  w->ZListBoxOpen->setFocus();
  QTest::keyClick(w->ZListBoxOpen, Qt::Key_Delete);  // the menu item's key
  QCoreApplication::processEvents();
  EXPECT_EQ(Packages(), (std::set<std::string>{"a.brex", "c.brex"}));
  EXPECT_EQ(Selected(*w), "c.brex");
  // The last one removed: the new last one is selected.
  QTest::mouseClick(w->sbDelete, Qt::LeftButton);
  EXPECT_EQ(Packages(), (std::set<std::string>{"a.brex"}));
  EXPECT_EQ(Selected(*w), "a.brex");
  EXPECT_TRUE(messages_.boxes.empty()) << LastBox();
}

TEST_F(Lists, DeletingOnePackageAsksWhenSoChosen) {
  WritePackage(home_, P("faktura.brex"), "ZUZire", 2);
  auto w = Start({});
  package::Globals().DeleteOne = true;
  package::Globals().DeleteAsk = true;
  Trigger(w->mmOpen);
  messages_.answer = ventor::resources::IDCANCEL;
  Trigger(w->mmSeznamDelete);
  EXPECT_EQ(Packages(), (std::set<std::string>{"faktura.brex"}));
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_EQ(LastBox(), "Smazat tiskovou sestavu faktura.brex\nze dne " + ListDate(2) + " (zdroj: ZUZire)?");
  EXPECT_EQ(messages_.boxes.back().flags, ventor::resources::MB_ICONWARNING | ventor::resources::MB_OKCANCEL);
  messages_.answer = ventor::resources::IDOK;
  Trigger(w->mmSeznamDelete);
  EXPECT_TRUE(Packages().empty());
  EXPECT_EQ(w->ZListBoxOpen->count(), 0);
  // An empty list: the command does nothing.
  Trigger(w->mmSeznamDelete);
  EXPECT_EQ(messages_.boxes.size(), 2u);
}

// One way through the deletion menu: the key pressed in the menu window and what stays.
struct MenuCase {
  const char* what;
  Qt::Key key;
  bool confirm;
  std::set<std::string> packages;  // of d0, d1, d2, d5, d6, d30 (days ago)
  bool temporaryGone;
};

TEST_F(Lists, DeletingByDateThroughTheMenuWindow) {
  const std::set<std::string> all = {"d0.brex", "d1.brex", "d2.brex", "d5.brex", "d6.brex", "d30.brex"};
  const MenuCase cases[] = {
      {"Ze včerejška a starší", Qt::Key_Z, true, {"d0.brex"}, false},
      {"z předvčerejška a starší", Qt::Key_P, true, {"d0.brex", "d1.brex"}, false},
      {"staré 6 dní a více", Qt::Key_6, true, {"d0.brex", "d1.brex", "d2.brex", "d5.brex"}, false},
      {"jen vybraná (d1, selected)", Qt::Key_J, true, {"d0.brex", "d2.brex", "d5.brex", "d6.brex", "d30.brex"}, false},
      {"všechny", Qt::Key_V, true, {}, false},
      {"dočasné soubory", Qt::Key_T, true, all, true},
      {"nic nemazat", Qt::Key_N, true, all, false},
      {"zavřeno bez volby", Qt::Key_Escape, true, all, false},
      {"otázka zrušena", Qt::Key_V, false, all, false},
  };
  for (const MenuCase& c : cases) {
    for (const std::string& name : Packages()) std::filesystem::remove(home_ / P(name));
    for (int days : {0, 1, 2, 5, 6, 30}) WritePackage(home_, P("d" + std::to_string(days) + ".brex"), "DAVoda", days);
    ::chmod(home_.Write("brex_tmp/faktura.fr3", "x").c_str(), 0444);
    home_.Write("brex_tmp/HLAVICKA.FF2", "x");
    home_.Write("brex_tmp/keep.txt", "x");
    messages_.boxes.clear();
    messages_.answer = c.confirm ? ventor::resources::IDOK : ventor::resources::IDCANCEL;

    auto w = Start({});
    package::Globals().DeleteOne = false;
    package::Globals().DeleteByDate = true;
    Trigger(w->mmOpen);
    w->ZListBoxOpen->setCurrentRow(4);  // d1.brex (oldest first)
    ASSERT_EQ(Selected(*w), "d1.brex");
    std::string title;
    int buttons = 0;
    WhenModal([&](QWidget* menu) {
      title = menu->windowTitle().toStdString();
      buttons = static_cast<int>(static_cast<ventor::resources::TFormMenu*>(menu)->buttons().size());
      ASSERT_NE(menu->focusWidget(), nullptr);
      QTest::keyClick(menu->focusWidget(), c.key);
    });
    Trigger(w->mmSeznamDelete);
    EXPECT_EQ(title, "  Mazání starých tiskových sestav") << c.what;
    EXPECT_EQ(buttons, 7) << c.what;
    EXPECT_EQ(Packages(), c.packages) << c.what;
    EXPECT_EQ(util::FileExists(home_ / "brex_tmp/faktura.fr3"), !c.temporaryGone) << c.what;
    EXPECT_EQ(util::FileExists(home_ / "brex_tmp/HLAVICKA.FF2"), !c.temporaryGone) << c.what;
    EXPECT_TRUE(util::FileExists(home_ / "brex_tmp/keep.txt")) << c.what;
    // The list is read again after a removal.
    EXPECT_EQ(w->ZListBoxOpen->count(), static_cast<int>(c.packages.size())) << c.what;
    const bool asked = c.key != Qt::Key_N && c.key != Qt::Key_Escape;
    EXPECT_EQ(messages_.boxes.size(), asked ? 1u : 0u) << c.what;
  }
}

TEST_F(Lists, TheDeletionQuestionNamesTheChoiceAndAllGoesAlsoUnlisted) {
  for (int days : {0, 3, 20}) WritePackage(home_, P("d" + std::to_string(days) + ".brex"), "DAVoda", days);
  auto w = Start({});
  package::Globals().DeleteOne = false;
  package::Globals().DeleteByDate = true;
  Trigger(w->mmSeznamDateItems[1]);  // today only
  Trigger(w->mmOpen);
  ASSERT_EQ(Names(*w), (std::vector<std::string>{"d0.brex"}));
  WhenModal([](QWidget* menu) { QTest::keyClick(menu->focusWidget(), Qt::Key_V); });
  Trigger(w->mmSeznamDelete);
  EXPECT_EQ(LastBox().substr(0, LastBox().find('\n')), "Smazat tiskové sestavy podle volby „všechny tiskové sestavy“?");
  EXPECT_TRUE(Packages().empty());
}

TEST_F(Lists, DamagedOrMissingMenuFiles) {
  WritePackage(home_, P("a.brex"), "DAVoda", 3);
  // A menu file without the deletion section, with a type line beyond the grammar.
  home_.Write("SOURCEVENTOR/menu.src", "[AllCaption]\r\n{1}Jen &DAVoda\r\n{x}nic\r\n{4\r\n[Caption]\r\n{1}DAVoda\r\n");
  auto w = Start({});
  EXPECT_TRUE(w->mmSeznamTypItems[0]->isVisible());
  for (size_t i = 1; i < 9; ++i) EXPECT_FALSE(w->mmSeznamTypItems[i]->isVisible()) << i;
  package::Globals().DeleteOne = false;
  package::Globals().DeleteByDate = true;
  Trigger(w->mmOpen);
  Trigger(w->mmSeznamDelete);
  EXPECT_EQ(Packages(), (std::set<std::string>{"a.brex"}));
  EXPECT_TRUE(messages_.boxes.empty()) << LastBox();
  // Without menu.src: the box of the menu file, nothing removed.
  std::filesystem::remove(home_ / "SOURCEVENTOR/menu.src");
  Trigger(w->mmSeznamDelete);
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_EQ(LastBox(), "\"Form_Menu\" nemohu najít datový soubor: " + home_ / "SOURCEVENTOR/menu.src");
  EXPECT_EQ(Packages(), (std::set<std::string>{"a.brex"}));
  // A section whose items are all beyond the grammar shows no window.
  home_.Write("SOURCEVENTOR/menu.src", "[DeleteFile]Mazání\r\n|#x|#y\r\n");
  Trigger(w->mmSeznamDelete);
  EXPECT_EQ(Packages(), (std::set<std::string>{"a.brex"}));
}

TEST_F(Lists, OddFolderEntriesNeitherStopNorHang) {
  WritePackage(home_, P("good.brex"), "DAVoda", 0);
  ASSERT_EQ(::mkfifo((home_ / P("pipe.brex")).c_str(), 0644), 0);
  util::ForceDirectories(home_ / P("folder.brex"));
  home_.Write(P("\xE8\x61s.brex"),
              TempDir::Read(std::string(VENTOR_SOURCE_DIR) + "/tests/fixtures/packages/worked_example.brex"));
  home_.Write(P("long.brex"), "[EXTPROGRAM]" + std::string(1'000'000, 'x'));
  auto w = Start({});
  settings_->SetSortIndex(kSortName);
  Trigger(w->mmOpen);
  EXPECT_EQ(w->ZListBoxOpen->count(), 3);
  EXPECT_EQ(Selected(*w), "čas.brex");
  // A name that is not UTF-8 opens all the same.
  Trigger(w->mmView);
  EXPECT_EQ(preview_.requests(), 1);
  EXPECT_TRUE(messages_.boxes.empty()) << LastBox();
}

TEST_F(Lists, ShowDefinitionOnTheAuthorPage) {
  // The catalogue's template is damaged: its size is shown, its load says what is wrong.
  home_.Write("fr3_DAVoda/faktura.fr3", std::string(12345, 'x'));
  auto w = Start({"/MOJE"});
  package::TSelArray d;
  d.tableNames = std::string(65, 'T') + ",A*B";
  d.master = "HLAVICKA\x87POLOZKY\x87IDH\x87ID";
  d.saveName = "Faktura";
  d.note = "Pozn\xE1mka";
  d.fr3 = "faktura.fr3";
  w->Catalogue.definitions = {package::TSelArray(), d};
  w->lbMenu->addItems({QStringLiteral("první"), QStringLiteral("faktura")});
  w->ShowDefinition(false);  // nothing selected: nothing shown
  EXPECT_EQ(w->LabelSave->text().toStdString(), "");
  w->Catalogue.CatalogueDir = "fr3_DAVoda";
  w->Catalogue.CatalogueChoice = 3;
  w->lbMenu->setCurrentRow(1);  // choosing a definition shows it
  EXPECT_EQ(w->LabelTable->text().toStdString(), std::string(65, 'T') + ", A, " + " ...>");
  EXPECT_EQ(w->LabelTable->toolTip().toStdString(), std::string(65, 'T') + ", A, B");
  EXPECT_EQ(w->LabelTableCaption->toolTip(), w->LabelTable->toolTip());
  EXPECT_EQ(w->LabelMaster->text().toStdString(), "HLAVICKA, POLOZKY, IDH, ID");
  EXPECT_EQ(w->LabelSave->text().toStdString(), "Faktura");
  EXPECT_EQ(w->LabelNote->text().toStdString(), "Poznámka");
  EXPECT_EQ(w->LabelFileSize->text().toStdString(), "12\u00A0345 Byte");
  EXPECT_EQ(w->Catalogue.positions.at(3), 1);  // remembered for the catalogue chosen
  EXPECT_TRUE(messages_.boxes.empty());
  // Prepared: the names in lower case; what is wrong with the template told to the caller.
  const ventor::authoring::Preparation damaged = w->ShowDefinition(true);
  EXPECT_EQ(w->LabelMaster->text().toStdString(), "hlavicka, polozky, idh, id");
  EXPECT_FALSE(damaged.templateLoaded);
  EXPECT_NE(damaged.templateError.find("faktura.fr3"), std::string::npos) << damaged.templateError;
  // A sound template is loaded.
  ventor::util::WriteFileAtomic(home_ / "fr3_DAVoda/faktura.fr3", TempDir::Read(kShipped + "none.fr3"));
  const ventor::authoring::Preparation sound = w->ShowDefinition(true);
  EXPECT_TRUE(sound.templateLoaded);
  EXPECT_TRUE(sound.templateError.empty());
  EXPECT_TRUE(messages_.boxes.empty());
}

}  // namespace
