// The main window driven as a user drives it: started with and without "/MOJE", commands from
// the menu and the buttons, Enter, the exit.
#include "app/hlavni.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <functional>
#include <optional>
#include <regex>

#include "app/About.h"
#include "app/Form_SetVentor.h"
#include "app/web_links.h"
#include "app_fixture.h"
#include "package/dm_FF_database.h"
#include "util/U_Win.h"
#include "util/cp1250.h"

using namespace ventor::app;
namespace package = ventor::package;
namespace util = ventor::util;

namespace {

// Takes the addresses the desktop would open.
class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  UrlRecorder() {
    for (const char* scheme : {"http", "https", "mailto"})
      QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
  }
  ~UrlRecorder() override {
    for (const char* scheme : {"http", "https", "mailto"}) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
  }
  std::vector<std::string> urls;

 public slots:
  void open(const QUrl& url) { urls.push_back(url.toString().toStdString()); }
};

void PressEsc(QWidget* w) {
  ASSERT_NE(w, nullptr) << "no window came up";
  QTest::keyClick(w, Qt::Key_Escape);
}

using ventor::test::WhenModal;

class Window : public ventor::test::WindowFixture {
 protected:
  // The empty section's settings file.
  std::string InstallFile() const {
    const std::string f = util::SettingsDir + util::SettingsFilePrefix;
    return f.substr(0, f.size() - 1);
  }
};

TEST_F(Window, StartsInTheUserModeWithoutMoje) {
  auto w = Start({});
  EXPECT_EQ(w->Notebook1->currentWidget(), w->pageUser);
  EXPECT_FALSE(w->mmPrivate->menuAction()->isVisible());
  EXPECT_TRUE(w->mmShow->isChecked());
  EXPECT_FALSE(w->mmCreate->isChecked());
  EXPECT_TRUE(w->mmOpen->isVisible());
  EXPECT_EQ(w->mmOpen->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
  EXPECT_FALSE(w->mmOpenfr3->isVisible());
  EXPECT_TRUE(w->mmOpenfr3->shortcut().isEmpty());
  for (QAction* a : {w->mmSave, w->mmAllSave, w->mmOpenbrex, w->mmDesign, w->mmPreview}) EXPECT_FALSE(a->isVisible());
  for (QAction* a : {w->mmAktualne, w->mmView, w->mmSeznamDelete}) EXPECT_TRUE(a->isVisible());
  EXPECT_TRUE(w->mmSeznamTyp->menuAction()->isVisible());
  EXPECT_TRUE(w->mmSeznamDate->menuAction()->isVisible());
  // The errors commands only with /ERRORS or /MOJE, and disabled until a load reports errors.
  EXPECT_FALSE(w->sbChyby->isVisible());
  EXPECT_FALSE(w->mmErrors->isVisible());
  EXPECT_FALSE(w->mmSeznamDelete->isEnabled());
  EXPECT_FALSE(w->sbDelete->isVisible());
  // First start: 0,0 and the designed size; the working folders made.
  EXPECT_EQ(w->height(), 380);
  EXPECT_EQ(w->width(), 570);
  EXPECT_TRUE(util::DirectoryExists(home_ / "brex_tmp"));
  EXPECT_TRUE(util::DirectoryExists(home_ / "tmp/ventor/1ABC2DEF"));
  EXPECT_EQ(w->windowTitle().toStdString(), "Tiskový manažer Ventor 0.1.0.0");
  EXPECT_TRUE(messages_.boxes.empty());
}

TEST_F(Window, StartsInTheAuthorModeWithMoje) {
  util::ForceDirectories(home_ / "reg");
  auto w = Start({"x/mojey"});
  EXPECT_EQ(w->Notebook1->currentWidget(), w->pagePrivate);
  EXPECT_TRUE(w->mmPrivate->menuAction()->isVisible());
  EXPECT_TRUE(w->mmCreate->isChecked());
  EXPECT_FALSE(w->mmShow->isChecked());
  EXPECT_TRUE(w->mmOpenfr3->isVisible());
  EXPECT_EQ(w->mmOpenfr3->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
  EXPECT_FALSE(w->mmOpen->isVisible());
  EXPECT_TRUE(w->mmOpen->shortcut().isEmpty());
  EXPECT_FALSE(w->mmSeznamTyp->menuAction()->isVisible());
  EXPECT_TRUE(w->sbErrors->isVisible());
  EXPECT_FALSE(w->sbErrors->isEnabled());
  EXPECT_TRUE(w->mmErrors->isVisible());
  EXPECT_TRUE(package::Globals().StartedPrivate);
  for (QLabel* l : {w->LabelTable, w->LabelMaster, w->LabelSave, w->LabelFileSize, w->LabelNote})
    EXPECT_TRUE(l->text().isEmpty());
}

TEST_F(Window, ModeCommandsSwitchPagesAndMenus) {
  auto w = Start({"/MOJE/ERRORS"});
  EXPECT_TRUE(package::Globals().ErrorsSwitch);
  w->LabelTable->setText(QStringLiteral("HLAVICKA"));
  Trigger(w->mmShow);
  EXPECT_EQ(w->Notebook1->currentWidget(), w->pageUser);
  EXPECT_FALSE(package::Globals().PrivateMode);
  EXPECT_TRUE(w->mmShow->isChecked());
  EXPECT_FALSE(w->mmCreate->isChecked());
  EXPECT_TRUE(w->mmSeznamTyp->menuAction()->isVisible());
  EXPECT_EQ(w->mmOpen->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
  // The author can go back: the menu stays in a run started with /MOJE.
  EXPECT_TRUE(w->mmPrivate->menuAction()->isVisible());
  Trigger(w->mmCreate);
  EXPECT_EQ(w->Notebook1->currentWidget(), w->pagePrivate);
  EXPECT_TRUE(package::Globals().PrivateMode);
  EXPECT_TRUE(w->mmCreate->isChecked());
  EXPECT_FALSE(w->mmShow->isChecked());
  EXPECT_FALSE(w->mmSeznamTyp->menuAction()->isVisible());
  EXPECT_EQ(w->LabelTable->text(), QStringLiteral("HLAVICKA"));  // kept by the mode command
  // No catalogue is open: the catalogue commands stay disabled.
  for (QAction* a : {w->mmNew, w->mmCopy, w->mmEdit}) EXPECT_FALSE(a->isEnabled());
}

TEST_F(Window, OpenBrexPreviewsTheChosenPackageAndEmptiesTheAuthorList) {
  home_.Write("jinde/faktura.brex",
              ventor::test::TempDir::Read(std::string(VENTOR_SOURCE_DIR) + "/tests/fixtures/packages/worked_example.brex"));
  auto w = Start({"/MOJE"});
  w->lbMenu->addItem(QStringLiteral("Faktura"));
  // Cancelled: nothing is loaded and the list stays.
  WhenModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
  w->mmOpenbrexClick();
  EXPECT_EQ(preview_.requests(), 0);
  EXPECT_EQ(w->lbMenu->count(), 1);

  const std::string chosen = home_ / "jinde/faktura.brex";
  WhenModal([&](QWidget* dialog) {
    ASSERT_EQ(dialog->objectName(), QStringLiteral("OpenBrexDialog"));
    auto* files = static_cast<QFileDialog*>(dialog);
    EXPECT_EQ(files->directory().absolutePath() + "/", QString::fromStdString(ventor::package::Globals().packageDir));
    files->selectFile(QString::fromStdString(chosen));
    QMetaObject::invokeMethod(files, &QDialog::accept);
  });
  w->mmOpenbrexClick();
  EXPECT_EQ(preview_.requests(), 1);
  EXPECT_TRUE(messages_.boxes.empty()) << LastBox();
  EXPECT_EQ(w->lbMenu->count(), 0);
  EXPECT_TRUE(ventor::package::Globals().selArray.empty());
}

TEST_F(Window, WebLinksOpenTheStoredOrDefaultAddresses) {
  UrlRecorder recorder;
  auto w = Start({});
  Trigger(w->mmHome);
  Trigger(w->mmEMail);
  Trigger(w->mmVideo);
  Trigger(w->mmVideoHelp);
  EXPECT_EQ(recorder.urls, (std::vector<std::string>{kDefaultHomePage, std::string("mailto:") + kDefaultSupportMail,
                                                     kDefaultVideoPage, kDefaultVideoPage}));
  util::SettingSectionString("Program", "WebHome", "https://prodejce.example/", 1);
  Trigger(w->mmHome);
  EXPECT_EQ(recorder.urls.back(), "https://prodejce.example/");
}

TEST_F(Window, EnterOpensTheSelectedEntryOrPreviewsOrDesigns) {
  home_.Write("brex/faktura.brex", ventor::test::TempDir::Read(std::string(VENTOR_SOURCE_DIR) + "/tests/fixtures/packages/worked_example.brex"));
  auto w = Start({});
  Trigger(w->mmOpen);
  ASSERT_EQ(w->ZListBoxOpen->count(), 1);
  w->ZListBoxOpen->setFocus();
  QTest::keyClick(w->ZListBoxOpen, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(preview_.requests(), 1);
  EXPECT_TRUE(messages_.boxes.empty()) << LastBox();
  w.reset();
  messages_.boxes.clear();
  // With no definition chosen both commands say so.
  auto a = Start({"/MOJE"});
  a->lbMenu->setFocus();
  QTest::keyClick(a->lbMenu, Qt::Key_Return, Qt::ControlModifier);
  QCoreApplication::processEvents();
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_EQ(messages_.boxes.back().caption, "Není vybrána sestava");
  QTest::keyClick(a->lbMenu, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(messages_.boxes.size(), 2u);
  EXPECT_EQ(messages_.boxes.back().caption, "Není vybrána sestava");
  const size_t before = messages_.boxes.size();
  QTest::keyClick(a->lbMenu, Qt::Key_Return, Qt::ShiftModifier);
  QCoreApplication::processEvents();
  EXPECT_EQ(messages_.boxes.size(), before);
}

TEST_F(Window, CaptionWithFreeMemory) {
  auto w = Start({"/mem"});
  const std::string caption = w->windowTitle().toStdString();
  EXPECT_TRUE(std::regex_match(caption, std::regex("Tiskový manažer Ventor 0\\.1\\.0\\.0 \\(free mem = [1-9][0-9]{0,2}( [0-9]{3})* Byte\\)")))
      << caption;
}

TEST_F(Window, StopStoresTheWindowAndEndsAfterTheActivation) {
  auto w = Start({"/STOP"});
  EXPECT_EQ(application_.requests, 1);
  EXPECT_TRUE(w->activated());
  EXPECT_EQ(Setting("FormHeight", ProgramSettingsFile()), "380");
  EXPECT_EQ(Setting("InstallPath", InstallFile()), home_.path().substr(0, home_.path().size() - 1));
  EXPECT_EQ(Setting("InstallVersion", InstallFile()), "0.1.0.0");
  EXPECT_TRUE(messages_.boxes.empty());
}

TEST_F(Window, StoredPlaceAndHeightAreKeptInBounds) {
  util::ForceDirectories(home_ / "reg");
  {
    auto w = Start({});  // makes the settings file's name known
    w->hide();
  }
  util::WriteKeyValues({"FormLeft", "FormTop", "FormHeight"}, {"-5000", "50000", "100"}, ProgramSettingsFile());
  auto w = Start({});
  EXPECT_EQ(w->height(), 380);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.intersects(w->frameGeometry())) << w->x() << "," << w->y();
  EXPECT_EQ(w->y(), 0);  // a top at or below the work area's bottom starts at 0
}

TEST_F(Window, ExitAsksOnceAboutAnotherInstallFolder) {
  util::ForceDirectories(home_ / "reg");
  auto w = Start({});
  util::WriteKeyValues({"InstallPath"}, {"/opt/ventor"}, InstallFile());
  messages_.answer = ventor::resources::IDCANCEL;
  w->move(40, 30);
  w->close();  // the title bar's close button
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_EQ(messages_.boxes[0].caption, "Ventor instalovaný vícekrát...");
  EXPECT_EQ(messages_.boxes[0].flags, ventor::resources::MB_OKCANCEL);
  EXPECT_EQ(Setting("InstallPath", InstallFile()), "/opt/ventor");
  EXPECT_EQ(Setting("InstallVersion", InstallFile()), "0.1.0.0");
  EXPECT_EQ(application_.requests, 1);
  // The next start asks again, and OK stores this folder.
  messages_.boxes.clear();
  messages_.answer = ventor::resources::IDOK;
  auto again = Start({});
  QTest::mouseClick(again->sbKonec, Qt::LeftButton);
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_EQ(Setting("InstallPath", InstallFile()), home_.path().substr(0, home_.path().size() - 1));
}

TEST_F(Window, AnUnreadableSettingsFileIsReportedAndKept) {
  util::ForceDirectories(home_ / "reg");
  {
    auto w = Start({});
    w->hide();
  }
  std::filesystem::remove(ProgramSettingsFile());
  std::filesystem::create_symlink("/proc/self/mem", ProgramSettingsFile());  // exists, cannot be read
  auto w = Start({});
  ASSERT_FALSE(messages_.boxes.empty());
  EXPECT_NE(messages_.boxes[0].text.find("nelze přečíst"), std::string::npos) << messages_.boxes[0].text;
  EXPECT_EQ(w->height(), 380);
  QTest::mouseClick(w->sbKonec, Qt::LeftButton);
  EXPECT_TRUE(std::filesystem::is_symlink(ProgramSettingsFile()));  // nothing written over it
}

TEST_F(Window, AProgramFolderTheUserCannotWriteUsesTheUsersFolders) {
  ventor::test::TempDir user;
  setenv("XDG_DATA_HOME", (user / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (user / "config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (user / "cache").c_str(), 1);
  layout_ = package::MakeFolderLayout(home_.path(), false, "1ABC2DEF", false);
  auto w = Start({});
  for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) unsetenv(v);
  EXPECT_EQ(util::SettingsDir, user / "config/ventor/reg/");
  EXPECT_EQ(package::Globals().packageDir, user / "data/ventor/brex/");
  EXPECT_TRUE(util::DirectoryExists(user / "cache/DUNO/brex_tmp"));
  EXPECT_FALSE(util::DirectoryExists(home_ / "brex_tmp"));
  EXPECT_FALSE(util::DirectoryExists(home_ / "reg"));
  QTest::mouseClick(w->sbKonec, Qt::LeftButton);
  EXPECT_EQ(Setting("FormHeight", ProgramSettingsFile()), "380");
}

TEST_F(Window, AMissingCatalogueNamesTheMessageItCouldNotShow) {
  std::filesystem::remove(home_ / "SOURCEVENTOR/message.src");
  auto w = Start({});
  Trigger(w->mmTiskarna);
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_EQ(messages_.boxes[0].caption, "Chyba");
  EXPECT_NE(messages_.boxes[0].text.find("Hlášení, které nelze zobrazit: YesPrint (V systému byly nalezeny tiskárny:"),
            std::string::npos)
      << messages_.boxes[0].text;
}

TEST_F(Window, PrintersCommandListsThePrinters) {
  auto w = Start({});
  Trigger(w->mmTiskarna);
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_EQ(messages_.boxes[0].caption, "Tiskárny");
  EXPECT_NE(messages_.boxes[0].text.find("V systému byly nalezeny tiskárny:"), std::string::npos);
  EXPECT_NE(messages_.boxes[0].text.find("Aktuální tiskárna: "), std::string::npos);
}

TEST_F(Window, ErrorsCommandShowsTheLoadErrors) {
  auto w = Start({"/ERRORS"});
  w->mmErrors->setEnabled(true);
  Trigger(w->mmErrors);  // no load errors: nothing
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  package::Globals().LoadErrors = {"POLOZKY: CENA \"abc\" nen\xED \xE8\xEDslo"};
  w->MarkErrorsCommands();
  std::string caption, text;
  WhenModal([&](QWidget* modal) {
    ASSERT_NE(modal, nullptr);
    caption = modal->windowTitle().toStdString();
    if (auto* memo = modal->findChild<QPlainTextEdit*>()) text = memo->toPlainText().toStdString();
    PressEsc(modal);
  });
  QTest::mouseClick(w->sbChyby, Qt::LeftButton);
  EXPECT_EQ(caption, "Seznam chyb");
  EXPECT_EQ(text, "POLOZKY: CENA \"abc\" není číslo\n");
}

TEST_F(Window, DialogsOpenFromTheMenu) {
  auto w = Start({});
  std::vector<std::string> shown;
  auto record = [&](QWidget* modal) {
    ASSERT_NE(modal, nullptr);
    shown.push_back(modal->objectName().toStdString());
    if (modal->objectName() == "FormAboutComputer")
      if (auto* tmp = modal->findChild<QLabel*>(QStringLiteral("TmpWin"))) shown.push_back(tmp->text().toStdString());
    PressEsc(modal);
  };
  WhenModal(record);
  Trigger(w->mmMoznosti);
  WhenModal(record);
  Trigger(w->mmAbout);
  WhenModal(record);
  Trigger(w->mmPocitac);
  // The computer window shows the package folder where it names the temporary files.
  EXPECT_EQ(shown, (std::vector<std::string>{"FormSetVentor", "FormAbout", "FormAboutComputer", home_ / "brex/"}));
  EXPECT_TRUE(messages_.boxes.empty());
}

TEST_F(Window, ExitCommandsEndTheProgram) {
  for (int which = 0; which < 3; ++which) {
    package::Globals() = package::ProgramState();
    application_.requests = 0;
    auto w = Start({"/MOJE"});
    ASSERT_EQ(application_.requests, 0);
    if (which == 0) Trigger(w->mmExit);
    if (which == 1) QTest::mouseClick(w->sbExit, Qt::LeftButton);
    if (which == 2) {
      Trigger(w->mmShow);
      QTest::mouseClick(w->sbKonec, Qt::LeftButton);
    }
    EXPECT_EQ(application_.requests, 1) << which;
    EXPECT_EQ(Setting("FormLeft", ProgramSettingsFile()), std::to_string(w->frameGeometry().left())) << which;
  }
}

TEST_F(Window, LargeFontsWidenTheWindow) {
  auto w = Start({}, 120);
  EXPECT_EQ(w->minimumWidth(), 750);
  EXPECT_EQ(w->maximumWidth(), 750);
  EXPECT_EQ(w->minimumHeight(), 480);
}

}  // namespace

#include "window_test.moc"
