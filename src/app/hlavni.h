// The main window of the print manager, TFormVentor: the author's page "Private" and the
// user's page "User" in one stack, the main menu and the speed buttons of both pages, the
// start-up (FormCreate, the first activation) and the exit sequence.
//
// The logic that needs no window (the command line, the caption, the mode table, the stored
// place, the install-path check) lives in startup.h; the window shows what it decides.
// The lists of the user page (package_list.h) and the removal of old packages
// (delete_packages.h) have their logic outside the window too, and so have the author's
// commands (authoring/author_commands.h), which the window carries out as an AuthorWindow, and
// the hand-overs to the e-mail and web tools (authoring/U_Web.h).
#pragma once

#include <QMainWindow>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/package_list.h"
#include "app/job_notices.h"
#include "app/startup.h"
#include "authoring/author_commands.h"
#include "authoring/U_Web.h"
#include "controls/Z_Box.h"
#include "package/folders.h"
#include "package/loader.h"
#include "platform/single_instance.h"
#include "platform/sound.h"

class QAction;
class QColor;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QWidget;

namespace ventor::package {
class TdmFF;
class TdmFFdatabase;
class TdmFR;
class PreviewPresenter;
}

namespace ventor::authoring {
class TFormData;
}

namespace ventor::app {

class TFormAbout;
class TFormSetVentor;

// The caption of the window's own boxes.
inline constexpr const char* kProgramCaption = "Tiskový manažer Ventor";

// What the window starts from: the program folder with its working folders, the arguments
// of the run and the modules that live as long as the program.
struct StartContext {
  package::FolderLayout layout;
  std::vector<std::string> arguments;  // every argument of the run, for ParseCommandLine
  std::vector<std::string> packages;   // packages named on the command line
  // The data modules of the run (the database, the dataset pool, the report object) and the
  // preview that loads of type 1 open; the loads of the window need all four.
  package::TdmFFdatabase* database = nullptr;
  package::TdmFF* pool = nullptr;
  package::TdmFR* fr = nullptr;
  package::PreviewPresenter* preview = nullptr;
  // The screen's resolution as the fonts see it (GetScreenDpi); 0: ask the screen.
  int screenDpi = 0;
};

class TFormVentor : public QMainWindow,
                    public package::LoaderHost,
                    public NoticeWindow,
                    public authoring::AuthorWindow {
  Q_OBJECT

 public:
  explicit TFormVentor(StartContext context, QWidget* parent = nullptr);
  ~TFormVentor() override;

  // The dialogs created at start-up with the window (TApplication.CreateForm's order).
  void SetDialogs(TFormAbout* about, TFormSetVentor* settings);

  // LoaderHost.
  void UpdateCaption() override;
  void Repaint() override;
  void SetHourglass(bool on) override;
  void ResetErrorsCommands() override;
  void MarkErrorsCommands() override;
  std::string SelectedReportItem() const override;
  void PlaySoundAsync(const std::string& file) override;

  // What the window's package loads work with; null when the run has no data modules.
  package::LoaderContext* Loader() override { return loader_ ? &*loader_ : nullptr; }

  // A job notice from a source program (the local server hands it over); false when its
  // record is malformed. See job_notices.h.
  bool WMCopyData(uint32_t command, const QByteArray& record, platform::SingleInstance::NoticeReply reply = {});
  // Shows the page "User" as a job notice does: the other menu items keep their state.
  void ShowUserPage() override;
  JobNotices& Notices() { return notices_; }
  const platform::SoundPlayer& Sounds() const { return sounds_; }

  const WindowSettings& storedSettings() const { return stored_; }
  bool activated() const { return activated_; }
  // What the list of the user page shows.
  ListMode listMode() const { return listMode_; }
  // The packages of the package list, in the list's order.
  const std::vector<PackageEntry>& listedPackages() const { return packages_; }

  // The filters of the package list: the type (0 all, 1 to 9) and the date filter (0, 1, 2,
  // 3, 7, 14 days); read at start, stored as soon as they change.
  int ViewSeznam = 0;
  int ViewSeznamDate = 0;
  // The author's open catalogue (CatalogueDir), the catalogue menu's item chosen last
  // (CatalogueChoice; the deletion menu focuses the button of that number first, as the
  // catalogue menu does) and the remembered rows of the catalogues.
  authoring::CatalogueState Catalogue;
  // The definition editor, created with the window.
  authoring::TFormData* FormData;

  // AuthorWindow.
  int SelectedDefinition() const override;
  void ShowCatalogueList(const std::vector<std::string>& rows, int select) override;
  void SetCatalogueCaption(const std::string& caption) override;
  // The selected definition of the author's catalogue list on the labels; with prepare, its
  // tables and template set up for the author's preview and design.
  authoring::Preparation ShowDefinition(bool prepare) override;
  int ShowCatalogueMenu(const std::string& options, const std::string& caption, const std::string& items,
                        int& value) override;
  bool JobPending() const override;
  void SetDesignerOpen(bool open) override;
  bool OpenDesigner(const std::string& templatePath, report::DataSetProvider* data) override;

  // The menu.
  QMenu *mmSoubor, *mmSendEmail, *mmInternet, *mmPrivate, *mmNastaveni, *mmSeznamTyp, *mmSeznamDate, *mmHelp;
  QAction *mmOpenfr3, *mmOpenbrex, *mmDesign, *mmPreview, *mmOpen, *mmSeznamDelete, *mmAktualne, *mmView,
      *mmErrors, *mmSave, *mmAllSave, *mailPDF, *mailBREX, *mmUpgradeWeb, *mmVideo, *mmHome, *mmEMail, *mmExit,
      *mmCreate, *mmShow, *mmNew, *mmCopy, *mmEdit, *mmSeznamTypAll, *mmMoznosti, *mmVideoHelp, *mmTiskarna,
      *mmPocitac, *mmAbout;
  std::vector<QAction*> mmSeznamTypItems;   // N11 ... N91: the types 1 to 9, captioned by menu.src
  std::vector<QAction*> mmSeznamDateItems;  // mmSeznamDateAll ... mmSeznamDate2tydny

  // The pages and their controls.
  QStackedWidget* Notebook1;
  QWidget *pagePrivate, *pageUser;
  QToolButton *sbOpenFr3, *sbDesign, *sbPreview, *sbSave, *sbErrors, *sbExit;
  QToolButton *sbOpen, *sbDelete, *sbAktuane, *sbView, *sbMail, *sbChyby, *sbKonec;
  QWidget *PanelRightPrivate, *PanelRightUser, *PanelFiles, *PanelSeznam, *PanelInfo;
  QListWidget* lbMenu;
  controls::TZListBox* ZListBoxOpen;
  QLabel *LabelPanelFiles, *LabelPanelSeznam, *LabelInfo;
  QLabel *LabelTable, *LabelMaster, *LabelSave, *LabelFileSize, *LabelNote;
  QLabel* LabelTableCaption;  // "Table:" (_LabelTable)
  QPushButton* bExOpenFile;
  QProgressBar* ProgressBarUser;

 public slots:
  // Start-up and exit (startup.h has their logic).
  void FormActivate();
  void ParseCommandLine();
  void mmExitClick();
  void sbKonecClick();
  void sbExitClick();

  // The modes.
  void mmCreateClick();
  void mmShowClick();

  // The commands this window carries out.
  void mmMoznostiClick();
  void mmErrorsClick();
  void mmTiskarnaClick();
  void mmPocitacClick();
  void mmAboutClick();
  void mmHomeClick();
  void mmEMailClick();
  void mmVideoClick();

  // The commands of both pages.
  void mmOpenfr3Click();
  void sbOpenFr3Click();
  void mmOpenbrexClick();
  void mmDesignClick();
  void sbDesignClick();
  void mmPreviewClick();
  void sbPreviewClick();
  void mmOpenClick();
  void sbOpenClick();
  void mmSeznamDeleteClick();
  void mmAktualneClick();
  void sbAktuaneClick();
  void mmViewClick();
  void sbViewClick();
  void mmSaveClick();
  void mmAllSaveClick();
  void mailPDFClick();
  void mailBREXClick();
  void mmUpgradeWebClick();
  void mmNewClick();
  void mmCopyClick();
  void mmEditClick();
  // The filter items; item is the clicked one, its data the filter's value.
  void mmSeznamClick(QAction* item);
  void mmSeznamDateClick(QAction* item);
  void OpenSelected();
  // The captions and check marks of the filter items.
  void FillListMenus();
  // The deferred opening of announced jobs.
  void bExOpenFileKeyUp();
  // Packages named on the command line or opened from the file manager.
  void OpenPackageFiles(const std::vector<std::string>& files);
  // Previews the package file at path (its folder is the folder of the load).
  void OpenPackageFile(const std::string& path);

 signals:
  // The first activation has run.
  void activatedFirst();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void BuildMenu();
  QWidget* BuildPrivatePage();
  QWidget* BuildUserPage();
  void ApplyMode(bool privateMode);
  // Steps 1 to 3 of the exit sequence: the place stored, the install path checked. Run
  // once per exit, also when the window is closed by its title bar.
  void ExitSteps();
  bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
  void OpenAddress(const std::string& url);
  bool LoadCatalogue(bool selectLast) override;
  // The caption of the package list with its colour, or of the list of current jobs.
  void ShowListCaption(const std::string& caption, const QColor& color);
  // The package list read again after a removal, with the row at the removed one's place.
  void RefillAfterDelete(int row);
  // The package of the selected row of the package list; null when there is none.
  const PackageEntry* SelectedPackage() const;
  // The file of the selected entry of either list, as the preview opens it; false when none
  // is selected.
  bool SelectedFile(std::string& folder, std::string& fileName) const;
  // What the e-mail commands send: the selected entry as the kind asks.
  authoring::MailRequest MailRequestOf(int kind);
  int SortOrder() const;
  void StoreFilter(const char* name, int value);
  // NoticeWindow.
  void MinimiseApplication(bool minimise) override;
  void EnableCurrentJobs() override;
  void ShowCurrentJobs() override;
  void PostOpening() override;
  void OpenDocument(const std::string& path) override;
  void HaltProgram() override;
  // The catalogue commands, after the editor wrote the catalogue: the list read again.
  void EditCatalogue(int mode);
  package::ConversionView& ConversionPanel() override { return *conversionView_; }

  StartContext context_;
  JobNotices notices_;
  std::optional<package::LoaderContext> loader_;
  std::optional<package::TempPackageFolderClaim> tempClaim_;
  std::unique_ptr<WindowConversionView> conversionView_;
  platform::SoundPlayer sounds_;
  WindowSettings stored_;
  TFormAbout* about_ = nullptr;
  TFormSetVentor* settings_ = nullptr;
  bool activated_ = false;
  bool exitStepsDone_ = false;
  bool foldersReady_ = false;
  ListMode listMode_ = ListMode::Nothing;
  // Counts the list commands: a listing whose command was overtaken by another one while it
  // ran leaves the list to the newer one.
  unsigned listGeneration_ = 0;
  std::vector<PackageEntry> packages_;  // the package list's rows
  std::vector<JobRow> jobRows_;         // the list of current jobs' rows
};

}  // namespace ventor::app
