#include "app/hlavni.h"

#include <algorithm>
#include <thread>
#include <tuple>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/About.h"
#include "app/AboutComputer.h"
#include "app/Form_SetVentor.h"
#include "app/delete_packages.h"
#include "app/jobs.h"
#include "app/tab_column_delegate.h"
#include "app/web_links.h"
#include "app/wine_bridge.h"
#include "authoring/Form_data.h"
#include "authoring/U_Web.h"
#include "authoring/catalogue.h"
#include "designer/designer.h"
#include "controls/colors.h"
#include "package/dm_FF.h"
#include "package/dm_FF_database.h"
#include "package/dm_fr.h"
#include "package/globals.h"
#include "platform/locale.h"
#include "platform/volume.h"
#include "resources/E_Message.h"
#include "resources/Form_MemoRead.h"
#include "resources/Form_Menu.h"
#include "resources/menu_file.h"
#include "resources/presenter.h"
#include "util/U_Registry.h"
#include "util/U_String.h"
#include "util/U_SysInfo.h"
#include "util/U_Win.h"
#include "util/XFiles.h"
#include "util/cp1250.h"
#include "util/datetime.h"
#include "util/text_file.h"

namespace ventor::app {

namespace {

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// The package list's own colour, light yellow (a TColor, 0xBBGGRR).
constexpr controls::TColor kListColor = 0xCCFFFF;
// The caption bar of the package list: orange (red 242, green 176, blue 21); of the list of
// current jobs: the light blue of an active window's caption gradient.
const QColor kPackageListColor(242, 176, 21);
const QColor kJobListColor(185, 209, 234);
// Where the date column of the package list stands, in dialog units; the template's column
// of the author's catalogue list.
constexpr int kDateTabStop = 250;
constexpr int kTemplateTabStop = 215;
// How often the progress bar of a listing is brought up to date, in milliseconds.
constexpr int kProgressTick = 30;

void SetBold(QWidget* w, bool bold) {
  QFont f = w->font();
  f.setBold(bold);
  w->setFont(f);
}

// Selects a row and shows it; nothing for -1.
void SelectRow(QListWidget* list, int row) {
  if (row < 0 || row >= list->count()) return;
  list->setCurrentRow(row);
  list->scrollToItem(list->item(row));
}

std::string FileVersion() { return util::Cp1250ToUtf8(util::TXFileVersion().GetVersionString("FileVersion")); }

QAction* AddItem(QMenu* menu, const char* name, const char* caption) {
  QAction* a = menu->addAction(QString::fromUtf8(caption));
  a->setObjectName(QString::fromLatin1(name));
  return a;
}

QToolButton* AddButton(QVBoxLayout* panel, const char* name, const char* caption, const char* hint,
                       QStyle::StandardPixmap icon) {
  auto* b = new QToolButton;
  b->setObjectName(QString::fromLatin1(name));
  b->setText(QString::fromUtf8(caption));
  if (*hint) b->setToolTip(QString::fromUtf8(hint));
  b->setIcon(b->style()->standardIcon(icon));
  b->setToolButtonStyle(*caption ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
  b->setAutoRaise(true);
  b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  b->setMinimumHeight(48);
  panel->addWidget(b);
  return b;
}

// A left panel of speed buttons.
QVBoxLayout* ButtonPanel(QHBoxLayout* page, QWidget*& frame) {
  frame = new QFrame;
  static_cast<QFrame*>(frame)->setFrameShape(QFrame::StyledPanel);
  frame->setFixedWidth(86);
  auto* v = new QVBoxLayout(frame);
  v->setContentsMargins(3, 3, 3, 3);
  v->setSpacing(2);
  page->addWidget(frame);
  return v;
}

// A panel with a caption bar above its content.
QWidget* CaptionedPanel(const char* name, const char* caption, QLabel*& captionLabel, QVBoxLayout*& content) {
  auto* panel = new QFrame;
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameShape(QFrame::StyledPanel);
  content = new QVBoxLayout(panel);
  content->setContentsMargins(4, 4, 4, 4);
  captionLabel = new QLabel(QString::fromUtf8(caption));
  QFont bold = captionLabel->font();
  bold.setBold(true);
  captionLabel->setFont(bold);
  content->addWidget(captionLabel);
  return panel;
}

}  // namespace

TFormVentor::TFormVentor(StartContext context, QWidget* parent)
    : QMainWindow(parent), context_(std::move(context)), notices_(*this, context_.preview) {
  // The loads show their previews through the notices' watch, so that announced jobs wait
  // while a preview is open.
  if (context_.database && context_.pool && context_.fr && context_.preview)
    loader_.emplace(package::LoaderContext{*context_.database, *context_.pool, *context_.fr, notices_.Preview(), *this});
  setObjectName(QStringLiteral("FormVentor"));
  setWindowTitle(QStringLiteral("Tiskový manažer Ventor"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  BuildMenu();
  Notebook1 = new QStackedWidget;
  Notebook1->setObjectName(QStringLiteral("Notebook1"));
  pagePrivate = BuildPrivatePage();
  pageUser = BuildUserPage();
  Notebook1->addWidget(pagePrivate);
  Notebook1->addWidget(pageUser);
  Notebook1->setCurrentWidget(pageUser);  // the designed page
  setCentralWidget(Notebook1);
  conversionView_ = std::make_unique<WindowConversionView>(PanelInfo, LabelInfo, ProgressBarUser);
  setMinimumSize(kDesignedWidth, kDesignedHeight);
  setMaximumSize(kDesignedWidth, kMaxHeight);
  resize(kDesignedWidth, kDesignedHeight);
  qApp->installEventFilter(this);  // the window sees every key first
  FormData = new authoring::TFormData(this);
  FormCreate();
}

TFormVentor::~TFormVentor() { qApp->removeEventFilter(this); }

void TFormVentor::SetDialogs(TFormAbout* about, TFormSetVentor* settings) {
  about_ = about;
  settings_ = settings;
}

void TFormVentor::BuildMenu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));

  mmSoubor = bar->addMenu(QStringLiteral("&Soubor"));
  mmSoubor->setObjectName(QStringLiteral("mmSoubor"));
  mmOpenfr3 = AddItem(mmSoubor, "mmOpenfr3", "Open fr3");
  mmOpenbrex = AddItem(mmSoubor, "mmOpenbrex", "Open brex");
  mmDesign = AddItem(mmSoubor, "mmDesign", "Design");
  mmPreview = AddItem(mmSoubor, "mmPreview", "Preview");
  mmOpen = AddItem(mmSoubor, "mmOpen", "&Otevřít seznam dostupných tiskových sestav");
  mmSeznamDelete = AddItem(mmSoubor, "mmSeznamDelete", "&Vymazat v seznamu staré tiskové sestavy");
  mmSeznamDelete->setShortcut(QKeySequence(Qt::Key_Delete));
  mmSeznamDelete->setEnabled(false);
  mmAktualne = AddItem(mmSoubor, "mmAktualne", "&Aktuální tiskové sestavy");
  mmView = AddItem(mmSoubor, "mmView", "&Náhled tiskové sestavy");
  mmSoubor->addSeparator();
  mmErrors = AddItem(mmSoubor, "mmErrors", "Errors");
  mmErrors->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  mmSave = AddItem(mmSoubor, "mmSave", "&Save to source data");
  mmSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  mmAllSave = AddItem(mmSoubor, "mmAllSave", "Save &all to source data");
  mmSoubor->addSeparator();
  mmSendEmail = mmSoubor->addMenu(QStringLiteral("Poslat tiskovou sestavu (e-mail)"));
  mmSendEmail->setObjectName(QStringLiteral("mmSendEmail"));
  mailPDF = AddItem(mmSendEmail, "mailPDF", "Odeslat ve formátu PDF");
  mailBREX = AddItem(mmSendEmail, "mailBREX", "Odeslat ve formátu BREX");
  mmInternet = mmSoubor->addMenu(QStringLiteral(" &Internet"));
  mmInternet->setObjectName(QStringLiteral("mmInternet"));
  mmUpgradeWeb = AddItem(mmInternet, "mmUpgradeWeb", "Aktualizace programu");
  mmVideo = AddItem(mmInternet, "mmVideo", "Video tutorial");
  mmHome = AddItem(mmInternet, "mmHome", "Domovská stránka");
  mmEMail = AddItem(mmInternet, "mmEMail", "Napiste nám");
  mmSoubor->addSeparator();
  mmExit = AddItem(mmSoubor, "mmExit", "Konec programu - exit");
  mmExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));

  mmPrivate = bar->addMenu(QStringLiteral("Soukro&mé"));
  mmPrivate->setObjectName(QStringLiteral("mmPrivate"));
  mmCreate = AddItem(mmPrivate, "mmCreate", "Create and design");
  mmCreate->setCheckable(true);
  mmShow = AddItem(mmPrivate, "mmShow", "Show for user");
  mmShow->setCheckable(true);
  mmPrivate->addSeparator();
  mmNew = AddItem(mmPrivate, "mmNew", "New report");
  mmNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  mmCopy = AddItem(mmPrivate, "mmCopy", "Copy report");
  mmCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  mmEdit = AddItem(mmPrivate, "mmEdit", "Edit report");
  mmEdit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  for (QAction* a : {mmNew, mmCopy, mmEdit}) a->setEnabled(false);

  mmNastaveni = bar->addMenu(QStringLiteral("&Nastavení"));
  mmNastaveni->setObjectName(QStringLiteral("mmNastaveni"));
  mmSeznamTyp = mmNastaveni->addMenu(QStringLiteral("V seznamu zobrazit &typy souborů"));
  mmSeznamTyp->setObjectName(QStringLiteral("mmSeznamTyp"));
  mmSeznamTypAll = AddItem(mmSeznamTyp, "mmSeznamTypAll", "Zobrazit &všechny soubory");
  mmSeznamTypAll->setData(0);
  for (int type = 1; type <= 9; ++type) {
    // Captioned by menu.src at the first activation; hidden while it gives none.
    QAction* a = mmSeznamTyp->addAction(QString());
    a->setObjectName(QStringLiteral("N") + QString::number(type) + QLatin1Char('1'));  // N11 ... N91
    a->setData(type);
    a->setVisible(false);
    mmSeznamTypItems.push_back(a);
  }
  for (QAction* a : mmSeznamTyp->actions()) {
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, a] { mmSeznamClick(a); }, Qt::QueuedConnection);
  }
  mmSeznamDate = mmNastaveni->addMenu(QStringLiteral("V seznamu zobrazení dle &data"));
  mmSeznamDate->setObjectName(QStringLiteral("mmSeznamDate"));
  const std::tuple<const char*, const char*, int> dateItems[] = {
      {"mmSeznamDateAll", "Zobrazit &všechny soubory", 0},
      {"mmSeznamDateDnes", "Soubory pouze z &dnešního dne", 1},
      {"mmSeznamDateVcera", "Soubory z &minulého dne", 2},
      {"mmSeznamDatePredevcirem", "Soubory &2 dny straré", 3},
      {"mmSeznamDateTyden", "Soubory &týden staré", 7},
      {"mmSeznamDate2tydny", "Soubory 1&4 dní staré", 14},
  };
  for (const auto& [name, caption, days] : dateItems) {
    QAction* a = AddItem(mmSeznamDate, name, caption);
    a->setData(days);
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, a] { mmSeznamDateClick(a); }, Qt::QueuedConnection);
    mmSeznamDateItems.push_back(a);
  }
  mmNastaveni->addSeparator();
  mmMoznosti = AddItem(mmNastaveni, "mmMoznosti", "Nastavení &náhledu");

  mmHelp = bar->addMenu(QStringLiteral("Nápo&věda"));
  mmHelp->setObjectName(QStringLiteral("mmHelp"));
  mmVideoHelp = AddItem(mmHelp, "mmVideoHelp", "Video tutorial");
  mmHelp->addSeparator();
  mmTiskarna = AddItem(mmHelp, "mmTiskarna", "O tvé &tiskárně");
  mmPocitac = AddItem(mmHelp, "mmPocitac", "O t&vém počítači");
  mmHelp->addSeparator();
  mmAbout = AddItem(mmHelp, "mmAbout", "O progr&amu Ventor");

  const std::pair<QAction*, void (TFormVentor::*)()> handlers[] = {
      {mmOpenfr3, &TFormVentor::mmOpenfr3Click},   {mmOpenbrex, &TFormVentor::mmOpenbrexClick},
      {mmDesign, &TFormVentor::mmDesignClick},     {mmPreview, &TFormVentor::mmPreviewClick},
      {mmOpen, &TFormVentor::mmOpenClick},         {mmSeznamDelete, &TFormVentor::mmSeznamDeleteClick},
      {mmAktualne, &TFormVentor::mmAktualneClick}, {mmView, &TFormVentor::mmViewClick},
      {mmErrors, &TFormVentor::mmErrorsClick},     {mmSave, &TFormVentor::mmSaveClick},
      {mmAllSave, &TFormVentor::mmAllSaveClick},   {mailPDF, &TFormVentor::mailPDFClick},
      {mailBREX, &TFormVentor::mailBREXClick},     {mmUpgradeWeb, &TFormVentor::mmUpgradeWebClick},
      {mmVideo, &TFormVentor::mmVideoClick},       {mmHome, &TFormVentor::mmHomeClick},
      {mmEMail, &TFormVentor::mmEMailClick},       {mmExit, &TFormVentor::mmExitClick},
      {mmCreate, &TFormVentor::mmCreateClick},     {mmShow, &TFormVentor::mmShowClick},
      {mmNew, &TFormVentor::mmNewClick},           {mmCopy, &TFormVentor::mmCopyClick},
      {mmEdit, &TFormVentor::mmEditClick},         {mmMoznosti, &TFormVentor::mmMoznostiClick},
      {mmVideoHelp, &TFormVentor::mmVideoClick},
      {mmTiskarna, &TFormVentor::mmTiskarnaClick}, {mmPocitac, &TFormVentor::mmPocitacClick},
      {mmAbout, &TFormVentor::mmAboutClick},
  };
  // Queued, as a menu command runs after the menu has closed: a modal box opened from it
  // then starts from a quiet window.
  for (const auto& [action, handler] : handlers) connect(action, &QAction::triggered, this, handler, Qt::QueuedConnection);
}

QWidget* TFormVentor::BuildPrivatePage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("Private"));
  auto* h = new QHBoxLayout(page);
  h->setContentsMargins(2, 2, 2, 2);
  QWidget* left = nullptr;
  QVBoxLayout* buttons = ButtonPanel(h, left);
  sbOpenFr3 = AddButton(buttons, "sbOpenFr3", "Open fr3", "", QStyle::SP_DialogOpenButton);
  sbDesign = AddButton(buttons, "sbDesign", "Design", "", QStyle::SP_FileDialogDetailedView);
  sbPreview = AddButton(buttons, "sbPreview", "Preview", "", QStyle::SP_FileDialogContentsView);
  sbSave = AddButton(buttons, "sbSave", "Save to data", "", QStyle::SP_DialogSaveButton);
  sbErrors = AddButton(buttons, "sbErrors", "Errors", "", QStyle::SP_MessageBoxWarning);
  buttons->addStretch(1);
  sbExit = AddButton(buttons, "sbExit", "Exit", "", QStyle::SP_DialogCloseButton);
  connect(sbOpenFr3, &QToolButton::clicked, this, &TFormVentor::sbOpenFr3Click);
  connect(sbDesign, &QToolButton::clicked, this, &TFormVentor::sbDesignClick);
  connect(sbPreview, &QToolButton::clicked, this, &TFormVentor::sbPreviewClick);
  connect(sbSave, &QToolButton::clicked, this, &TFormVentor::mmSaveClick);
  connect(sbErrors, &QToolButton::clicked, this, &TFormVentor::mmErrorsClick);
  connect(sbExit, &QToolButton::clicked, this, &TFormVentor::sbExitClick);

  PanelRightPrivate = new QWidget;
  PanelRightPrivate->setObjectName(QStringLiteral("PanelRightPrivate"));
  auto* right = new QVBoxLayout(PanelRightPrivate);
  right->setContentsMargins(0, 0, 0, 0);
  QVBoxLayout* files = nullptr;
  PanelFiles = CaptionedPanel("PanelFiles", "Nabídka souborů", LabelPanelFiles, files);
  lbMenu = new QListWidget;
  lbMenu->setObjectName(QStringLiteral("lbMenu"));
  lbMenu->setItemDelegate(new TabColumnDelegate(kTemplateTabStop, lbMenu));
  // lbMenuClick shows the chosen definition, lbMenuDblClick designs it.
  connect(lbMenu, &QListWidget::currentRowChanged, this, [this] { ShowDefinition(false); });
  connect(lbMenu, &QListWidget::itemDoubleClicked, this, &TFormVentor::mmDesignClick, Qt::QueuedConnection);
  files->addWidget(lbMenu);
  right->addWidget(PanelFiles, 1);

  auto* info = new QFrame;
  info->setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(info);
  grid->setContentsMargins(6, 4, 6, 4);
  grid->setVerticalSpacing(2);
  const std::pair<const char*, QLabel**> rows[] = {
      {"Table:", &LabelTable}, {"Master:", &LabelMaster}, {"Call:", &LabelSave},
      {"File size:", &LabelFileSize}, {"Note:", &LabelNote}};
  const char* names[] = {"LabelTable", "LabelMaster", "LabelSave", "LabelFileSize", "LabelNote"};
  int row = 0;
  for (const auto& [caption, label] : rows) {
    auto* captionLabel = new QLabel(QString::fromUtf8(caption));
    if (row == 0) {
      LabelTableCaption = captionLabel;
      LabelTableCaption->setObjectName(QStringLiteral("_LabelTable"));
    }
    grid->addWidget(captionLabel, row, 0, Qt::AlignRight | Qt::AlignTop);
    *label = new QLabel;
    (*label)->setObjectName(QString::fromLatin1(names[row]));
    (*label)->setWordWrap(true);
    grid->addWidget(*label, row, 1);
    ++row;
  }
  grid->setColumnStretch(1, 1);
  right->addWidget(info);
  h->addWidget(PanelRightPrivate, 1);
  return page;
}

QWidget* TFormVentor::BuildUserPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("User"));
  auto* h = new QHBoxLayout(page);
  h->setContentsMargins(2, 2, 2, 2);
  QWidget* left = nullptr;
  QVBoxLayout* buttons = ButtonPanel(h, left);
  sbOpen = AddButton(buttons, "sbOpen", "Seznam", "Seznam všech dostupných tiskových sestav",
                     QStyle::SP_FileDialogListView);
  sbDelete = AddButton(buttons, "sbDelete", "Vymazat", "Vymaže se Seznamu zvolené tiskové sestavy",
                       QStyle::SP_TrashIcon);
  sbDelete->hide();
  sbAktuane = AddButton(buttons, "sbAktuane", "Aktuálně", "Aktuální tiskové sestavy, právě zaslané externím programem",
                        QStyle::SP_BrowserReload);
  sbView = AddButton(buttons, "sbView", "Náhled", "Náhled vybrané sestavy", QStyle::SP_FileDialogContentsView);
  sbMail = AddButton(buttons, "sbMail", "", "Poslat tiskovou sestavu (e-mail) ve formátu PDF",
                     QStyle::SP_DirLinkIcon);  // stands in when the program's pictures are not loaded
  if (QFile::exists(QStringLiteral(":/mail.svg"))) sbMail->setIcon(QIcon(QStringLiteral(":/mail.svg")));
  sbMail->setIconSize(QSize(32, 32));
  sbChyby = AddButton(buttons, "sbChyby", "Chyby", "", QStyle::SP_MessageBoxWarning);
  buttons->addStretch(1);
  sbKonec = AddButton(buttons, "sbKonec", "Konec", "", QStyle::SP_DialogCloseButton);
  connect(sbOpen, &QToolButton::clicked, this, &TFormVentor::sbOpenClick);
  connect(sbDelete, &QToolButton::clicked, this, &TFormVentor::mmSeznamDeleteClick);
  connect(sbAktuane, &QToolButton::clicked, this, &TFormVentor::sbAktuaneClick);
  connect(sbView, &QToolButton::clicked, this, &TFormVentor::sbViewClick);
  connect(sbMail, &QToolButton::clicked, this, &TFormVentor::mailPDFClick);
  connect(sbChyby, &QToolButton::clicked, this, &TFormVentor::mmErrorsClick);
  connect(sbKonec, &QToolButton::clicked, this, &TFormVentor::sbKonecClick);

  PanelRightUser = new QWidget;
  PanelRightUser->setObjectName(QStringLiteral("PanelRightUser"));
  auto* right = new QVBoxLayout(PanelRightUser);
  right->setContentsMargins(0, 0, 0, 0);
  QVBoxLayout* list = nullptr;
  PanelSeznam = CaptionedPanel("PanelSeznam", "Seznam", LabelPanelSeznam, list);
  ZListBoxOpen = new controls::TZListBox;
  ZListBoxOpen->setObjectName(QStringLiteral("ZListBoxOpen"));
  // As the window's design sets the list: light yellow, also with the focus; the arrow keys and
  // Enter act as in any list, so Enter opens the selected entry and does not move on.
  ZListBoxOpen->setColor(controls::VclColor(kListColor));
  ZListBoxOpen->setColorOnFocus(controls::VclColor(kListColor));
  ZListBoxOpen->setKeyLikeTab(controls::KeyLike::InLine);
  ZListBoxOpen->setUniformItemSizes(true);
  ZListBoxOpen->setItemDelegate(new TabColumnDelegate(kDateTabStop, ZListBoxOpen));
  connect(ZListBoxOpen, &QListWidget::itemDoubleClicked, this, &TFormVentor::OpenSelected, Qt::QueuedConnection);
  list->addWidget(ZListBoxOpen);
  right->addWidget(PanelSeznam, 1);
  bExOpenFile = new QPushButton(QStringLiteral("bExOpenFile"));
  bExOpenFile->setObjectName(QStringLiteral("bExOpenFile"));
  bExOpenFile->hide();
  PanelInfo = new QFrame;
  PanelInfo->setObjectName(QStringLiteral("PanelInfo"));
  auto* infoLayout = new QHBoxLayout(PanelInfo);
  LabelInfo = new QLabel;
  infoLayout->addWidget(LabelInfo);
  PanelInfo->hide();
  right->addWidget(PanelInfo);
  ProgressBarUser = new QProgressBar;
  ProgressBarUser->setObjectName(QStringLiteral("ProgressBarUser"));
  ProgressBarUser->hide();
  right->addWidget(ProgressBarUser);
  h->addWidget(PanelRightUser, 1);
  h->addWidget(bExOpenFile);  // never shown: it only receives the deferred opening of a job
  return page;
}

void TFormVentor::FormCreate() {
  util::RegProgramKey = "\\Ventor";
  const std::string settingsBase = util::ExtractFilePath(context_.layout.settingsDir.substr(
      0, context_.layout.settingsDir.size() - 1));  // the folder that holds "reg/"
  try {
    util::InitSettingsFiles(settingsBase + package::kProgramFileName, platform::GetVolumeId('C', false));
  } catch (const util::FileError&) {
    // The first settings file could not be made: the files stay in use all the same, and each
    // setting says for itself whether it can be read or written.
    util::SettingsInFiles = true;
  }
  stored_ = ReadWindowSettings();
  ViewSeznam = stored_.viewSeznam;
  ViewSeznamDate = stored_.viewSeznamDate;
  if (stored_.unreadable)
    resources::CurrentMessagePresenter().ShowBox(
        kProgramCaption,
        "Soubor nastavení ve složce " + util::SettingsDir +
            " nelze přečíst. Program použije výchozí nastavení a soubor nepřepíše.",
        resources::MB_ICONWARNING);
  const int height = std::clamp(stored_.formHeight, kDesignedHeight, kMaxHeight);
  resize(kDesignedWidth, height);
  // A place stored on a screen that is gone is pulled back onto the nearest one.
  const QRect frame = util::KeepOnScreen(
      QRect(stored_.formLeft, StartTop(stored_.formTop, util::WorkAreaBottom()), kDesignedWidth, height));
  move(frame.topLeft());
}

void TFormVentor::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The first activation runs once the window stands on the screen, as its own event.
  if (!activated_) QMetaObject::invokeMethod(this, &TFormVentor::FormActivate, Qt::QueuedConnection);
}

void TFormVentor::FormActivate() {
  if (activated_) return;
  activated_ = true;
  SetHourglass(true);
  Jobs() = JobState();
  ParseCommandLine();
  package::ProgramState& g = package::Globals();
  ResetErrorsCommands();
  for (QWidget* w : {static_cast<QWidget*>(sbChyby), static_cast<QWidget*>(sbErrors)})
    w->setVisible(g.StartedPrivate || g.ErrorsSwitch);
  mmErrors->setVisible(g.StartedPrivate || g.ErrorsSwitch);
  const int dpi = context_.screenDpi ? context_.screenDpi : GetScreenDpi();
  if (dpi == 120) {
    setMinimumWidth(750);
    setMaximumWidth(750);
    setMinimumHeight(480);
    PanelRightUser->setFixedWidth(610);
    PanelRightPrivate->setFixedWidth(610);
  }
  ApplyMode(g.PrivateMode);

  package::LayOutFolders(context_.layout);
  foldersReady_ = true;
  if (const std::string failed = package::CreateWorkFolders(); !failed.empty()) {
    resources::ShowMessageKey("NoCreateDir", {util::Utf8ToCp1250(failed)}, resources::MB_ICONWARNING);
    foldersReady_ = false;
    if (context_.database) context_.database->HaltProgram();
  }
  // The window's loads use the temporary package folder itself while no other window holds
  // it; a ventorctl or a second window beside it works in a folder of its own.
  if (foldersReady_) tempClaim_.emplace(true);
  if (foldersReady_ && context_.database) {
    context_.database->DeleteEngineFiles();
    try {
      context_.database->RestartDatabase();
    } catch (const std::exception& e) {
      resources::CurrentMessagePresenter().ShowBox(kProgramCaption,
                                                   std::string("Databázi nelze spustit: ") + e.what(),
                                                   resources::MB_ICONWARNING);
    }
  }
  FillListMenus();
  UpdateCaption();
  SetHourglass(false);
  util::BringToForeground(this);
  emit activatedFirst();
  if (!context_.packages.empty()) OpenPackageFiles(context_.packages);
}

void TFormVentor::ParseCommandLine() {
  package::ProgramState& g = package::Globals();
  g.PrivateMode = false;
  g.StartedPrivate = false;
  const Switches s = ParseSwitches(context_.arguments);
  if (s.mem) g.ShowFreeMemory = true;
  if (s.moje) g.PrivateMode = true;
  if (s.errors) g.ErrorsSwitch = true;
  g.StartedPrivate = g.PrivateMode;
  // The folders are not laid out yet: the exit's HaltProgram deletes no engine file, and
  // the program ends when the activation has finished.
  if (s.stop) mmExitClick();
}

void TFormVentor::UpdateCaption() {
  const bool mem = package::Globals().ShowFreeMemory;
  setWindowTitle(Q(CaptionText(FileVersion(), mem, mem ? util::FreePhysicalMemory() : std::nullopt)));
}

void TFormVentor::Repaint() { repaint(); }

void TFormVentor::SetHourglass(bool on) {
  if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void TFormVentor::ResetErrorsCommands() {
  for (QToolButton* b : {sbChyby, sbErrors}) {
    b->setStyleSheet(QString());
    b->setEnabled(false);
  }
  mmErrors->setEnabled(false);
}

void TFormVentor::MarkErrorsCommands() {
  for (QToolButton* b : {sbChyby, sbErrors}) {
    b->setStyleSheet(QStringLiteral("color: #8B0000; font-weight: bold;"));
    b->setEnabled(true);
  }
  mmErrors->setEnabled(true);
}

std::string TFormVentor::SelectedReportItem() const {
  const QListWidgetItem* item = ZListBoxOpen->currentItem();
  return item ? util::Utf8ToCp1250(item->text().toStdString()) : std::string();
}

void TFormVentor::ApplyMode(bool privateMode) {
  const ModePresentation m = PresentMode(privateMode, mmShow->isChecked(), package::Globals().StartedPrivate);
  Notebook1->setCurrentWidget(m.privatePage ? pagePrivate : pageUser);
  mmPrivate->menuAction()->setVisible(m.mmPrivateVisible);
  if (m.mmCreateChecked) mmCreate->setChecked(*m.mmCreateChecked);
  if (m.mmShowChecked) mmShow->setChecked(*m.mmShowChecked);
  for (QAction* a : {mmSave, mmAllSave, mmOpenfr3, mmOpenbrex, mmDesign, mmPreview}) a->setVisible(m.authorItemsVisible);
  for (QAction* a : {mmOpen, mmAktualne, mmView, mmSeznamDelete}) a->setVisible(m.userItemsVisible);
  mmOpenfr3->setShortcut(m.openfr3Shortcut ? QKeySequence(Qt::CTRL | Qt::Key_O) : QKeySequence());
  mmOpen->setShortcut(m.openfr3Shortcut ? QKeySequence() : QKeySequence(Qt::CTRL | Qt::Key_O));
  mmSeznamTyp->menuAction()->setVisible(m.listFiltersVisible);
  mmSeznamDate->menuAction()->setVisible(m.listFiltersVisible);
  if (m.emptyInfoLabels)
    for (QLabel* l : {LabelTable, LabelMaster, LabelSave, LabelFileSize, LabelNote}) l->clear();
}

void TFormVentor::mmCreateClick() {
  package::Globals().PrivateMode = true;
  mmShow->setChecked(false);
  for (QAction* a : {mmNew, mmCopy, mmEdit}) a->setEnabled(false);
  Notebook1->setCurrentWidget(pagePrivate);
  mmCreate->setChecked(true);
  // The author's information labels keep their texts here, unlike at start-up.
  const QString kept[] = {LabelTable->text(), LabelMaster->text(), LabelSave->text(), LabelFileSize->text(),
                          LabelNote->text()};
  ApplyMode(true);
  int i = 0;
  for (QLabel* l : {LabelTable, LabelMaster, LabelSave, LabelFileSize, LabelNote}) l->setText(kept[i++]);
  LoadCatalogue(false);
}

void TFormVentor::mmShowClick() {
  package::Globals().PrivateMode = false;
  mmCreate->setChecked(false);
  mmShow->setChecked(true);
  for (QAction* a : {mmNew, mmCopy, mmEdit}) a->setEnabled(false);
  ApplyMode(false);
}

bool TFormVentor::LoadCatalogue(bool selectLast) {
  if (!authoring::LoadCatalogue(*this, Catalogue, selectLast)) return false;
  for (QAction* a : {mmNew, mmCopy, mmEdit}) a->setEnabled(true);
  return true;
}

// The lists of the user page.

int TFormVentor::SortOrder() const { return settings_ ? settings_->SortIndex() : kSortDateName; }

void TFormVentor::ShowListCaption(const std::string& caption, const QColor& color) {
  LabelPanelSeznam->setText(Q(caption));
  QPalette palette = LabelPanelSeznam->palette();
  palette.setColor(QPalette::Window, color);
  LabelPanelSeznam->setPalette(palette);
  LabelPanelSeznam->setAutoFillBackground(true);
}

void TFormVentor::mmOpenClick() {
  SetHourglass(true);
  listMode_ = ListMode::Packages;
  const unsigned generation = ++listGeneration_;
  sbDelete->show();
  mmSeznamDelete->setEnabled(true);
  SetBold(sbOpen, true);
  SetBold(sbAktuane, false);
  const package::ProgramState& g = package::Globals();
  const bool typed = ViewSeznam >= 1 && ViewSeznam <= 9;
  ShowListCaption(ListCaption(ViewSeznam, ViewSeznamDate, typed ? TypeName(g.resourceDir, ViewSeznam) : std::string()),
                  kPackageListColor);
  const int previous = ZListBoxOpen->currentRow();
  ZListBoxOpen->clear();
  packages_.clear();

  ListRequest request;
  request.folder = g.packageDir;
  request.viewSeznam = ViewSeznam;
  request.viewSeznamDate = ViewSeznamDate;
  if (typed) request.match = TypeMatch(g.resourceDir, g.MenuFileName, ViewSeznam);
  request.sortOrder = SortOrder();
  request.today = util::Today();
  request.locale = platform::ResolveLocale();

  // The folder is read in a worker while the window keeps painting and the progress bar
  // counts the packages. The user's input and the notices wait until the list is filled,
  // as they wait for any command; a job opened meanwhile by a posted opening takes the list
  // over (listGeneration_), and this listing then leaves it alone.
  ListProgress progress;
  std::vector<PackageEntry> listed;
  std::string failure;
  QEventLoop loop;
  std::thread worker([&] {
    try {
      listed = ListPackages(request, &progress);
    } catch (const std::exception& e) {
      failure = e.what();
    }
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  QTimer ticks;
  connect(&ticks, &QTimer::timeout, this, [&] {
    const int total = progress.total;
    if (total <= 0) return;
    if (ProgressBarUser->maximum() != total || ProgressBarUser->isHidden()) {
      ProgressBarUser->setRange(0, total);
      ProgressBarUser->show();
    }
    ProgressBarUser->setValue(progress.done);
  });
  ProgressBarUser->setValue(0);
  ticks.start(kProgressTick);
  loop.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
  worker.join();
  ticks.stop();
  ProgressBarUser->hide();

  if (!failure.empty())
    resources::CurrentMessagePresenter().ShowBox(kProgramCaption, "Seznam tiskových sestav nelze načíst: " + failure,
                                                 resources::MB_ICONWARNING);
  if (generation == listGeneration_) {
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(listed.size()));
    for (const PackageEntry& e : listed) texts.append(Q(e.text));
    ZListBoxOpen->addItems(texts);
    packages_ = std::move(listed);
    SelectRow(ZListBoxOpen, PackageSelection(packages_, previous, Jobs()));
  }
  SetHourglass(false);
  UpdateCaption();
}

void TFormVentor::mmAktualneClick() {
  SetHourglass(true);
  listMode_ = ListMode::Jobs;
  ++listGeneration_;
  sbDelete->hide();
  mmSeznamDelete->setEnabled(false);
  ShowListCaption("Seznam aktuálních tiskových sestav", kJobListColor);
  SetBold(sbOpen, false);
  SetBold(sbAktuane, true);
  ZListBoxOpen->clear();
  packages_.clear();
  JobState& jobs = Jobs();
  jobRows_ = JobRows(jobs.ExternalFiles);
  QStringList texts;
  for (const JobRow& row : jobRows_) texts.append(Q(row.text));
  ZListBoxOpen->addItems(texts);
  const int index = JobSelection(jobRows_, jobs);
  if (!jobs.LastAnnounced.empty()) jobs.LastJobIndex = index;
  SetHourglass(false);
  SelectRow(ZListBoxOpen, index);
  UpdateCaption();
}

void TFormVentor::mmSeznamClick(QAction* item) {
  ViewSeznam = item->data().toInt();
  for (QAction* a : mmSeznamTyp->actions()) a->setChecked(a->data().toInt() == ViewSeznam);
  StoreFilter("ViewSeznam", ViewSeznam);
  if (listMode_ == ListMode::Packages) mmOpenClick();
}

void TFormVentor::mmSeznamDateClick(QAction* item) {
  for (QAction* a : mmSeznamDateItems) a->setChecked(false);
  ViewSeznamDate = item->data().toInt();
  item->setChecked(true);
  StoreFilter("ViewSeznamDate", ViewSeznamDate);
  if (listMode_ == ListMode::Packages) mmOpenClick();
}

void TFormVentor::StoreFilter(const char* name, int value) {
  try {
    util::SettingInteger("Program", name, value, 1);
  } catch (const std::exception&) {
    resources::CurrentMessagePresenter().ShowBox(
        kProgramCaption,
        "Volbu seznamu se nepodařilo uložit do složky " + util::SettingsDir + ". Platí do konce programu.",
        resources::MB_ICONWARNING);
  }
}

void TFormVentor::FillListMenus() {
  const std::string& resourceDir = package::Globals().resourceDir;
  mmSeznamTypAll->setChecked(ViewSeznam == 0);
  for (QAction* a : mmSeznamTypItems) {
    const int type = a->data().toInt();
    const std::string caption = TypeItemCaption(resourceDir, type);
    a->setVisible(!caption.empty());
    a->setEnabled(!caption.empty());
    a->setText(Q(util::Cp1250ToUtf8(caption)));
    a->setChecked(!caption.empty() && type == ViewSeznam);
  }
  for (QAction* a : mmSeznamDateItems) a->setChecked(a->data().toInt() == ViewSeznamDate);
}

bool TFormVentor::SelectedFile(std::string& folder, std::string& fileName) const {
  const int row = ZListBoxOpen->currentRow();
  if (listMode_ == ListMode::Jobs && row >= 0 && row < static_cast<int>(jobRows_.size())) {
    // A job is taken from the folder it was announced in, as its notice opened it.
    const TExternalFile& job = Jobs().ExternalFiles[jobRows_[static_cast<size_t>(row)].entry];
    folder = util::IncludeTrailingSlash(job.Folder);
    fileName = job.FileName;
    return true;
  }
  if (const PackageEntry* package = SelectedPackage()) {
    folder = package::Globals().packageDir;
    fileName = package->fileName;
    return true;
  }
  return false;
}

void TFormVentor::OpenSelected() {
  std::string folder, fileName;
  if (!SelectedFile(folder, fileName)) return;
  if (loader_) package::LoadPackage(*loader_, folder, fileName, package::kLoadPreview);
  UpdateCaption();
}

void TFormVentor::mmSeznamDeleteClick() {
  if (listMode_ != ListMode::Packages || ZListBoxOpen->count() == 0) return;
  const package::ProgramState& g = package::Globals();
  const unsigned okCancel = resources::MB_ICONWARNING | resources::MB_OKCANCEL;
  if (const PackageEntry* selected = SelectedPackage(); g.DeleteOne && selected) {
    const std::vector<std::string> question = {util::Utf8ToCp1250(selected->name), selected->date,
                                               util::Utf8ToCp1250(selected->source)};
    if (g.DeleteAsk && resources::ShowMessageKey("DeleteFileAsk", question, okCancel) != resources::IDOK) return;
    DeleteInFolder(g.packageDir, selected->fileName, false);
    RefillAfterDelete(ZListBoxOpen->currentRow());
  }
  if (!g.DeleteByDate) return;
  const resources::MenuSection menu = resources::LoadMenuSection("DeleteFile", g.resourceDir + "menu.src");
  if (!menu.found) return;
  util::AllowNegativePlacement = true;
  int value = kDeleteNothing;
  std::string returnText;
  // The author's catalogue choice names the button to focus first, as in the catalogue menu.
  const int button = resources::ShowMenu(x() + 102, y() + 50 + util::CaptionHeight(),
                                         std::string("\x01\x02\x0E") + std::to_string(Catalogue.CatalogueChoice),
                                         menu.caption,
                                         menu.items, value, returnText);
  if (button < 0 || value == kDeleteNothing) return;
  if (resources::ShowMessageKey("DeleteFileDateAsk", {DeleteChoiceWords(menu.items, button, returnText)}, okCancel) !=
      resources::IDOK)
    return;
  const PackageEntry* selected = SelectedPackage();
  if (const std::optional<int> bound = DeleteBound(value, util::Today()))
    DeletePackagesUpTo(g.packageDir, *bound);
  else if (value == kDeleteSelected && selected)
    DeleteInFolder(g.packageDir, selected->fileName, false);
  else if (value == kDeleteTemporary)
    DeleteTemporaryFiles(g.packageTempDir);
  RefillAfterDelete(ZListBoxOpen->currentRow());
}

const PackageEntry* TFormVentor::SelectedPackage() const {
  const int row = ZListBoxOpen->currentRow();
  if (listMode_ != ListMode::Packages || row < 0 || row >= static_cast<int>(packages_.size())) return nullptr;
  return &packages_[static_cast<size_t>(row)];
}

void TFormVentor::RefillAfterDelete(int row) {
  mmOpenClick();
  if (listMode_ != ListMode::Packages) return;
  const int count = ZListBoxOpen->count();
  if (row == count) row = count - 1;
  SelectRow(ZListBoxOpen, row);
}

authoring::Preparation TFormVentor::ShowDefinition(bool prepare) {
  authoring::Preparation prepared;
  const package::TSelArray* d = authoring::SelectedDefinition(*this, Catalogue);
  if (!d) return prepared;
  const package::ProgramState& g = package::Globals();
  const std::optional<std::string> templatePath =
      authoring::TemplatePath(authoring::CatalogueFolder(g.programDir, Catalogue.CatalogueDir), d->fr3);
  const DefinitionLabels labels =
      DefinitionDisplay(*d, prepare, templatePath ? util::GetFileSizeBytes(*templatePath) : 0);
  if (loader_) {
    loader_->pool.ResetDatasets();
    if (prepare) prepared = authoring::PrepareDefinition(*loader_, *d, templatePath);
  }
  UpdateCaption();
  LabelTable->setText(Q(labels.table));
  LabelTable->setToolTip(Q(labels.tableHint));
  LabelTableCaption->setToolTip(Q(labels.tableHint));
  LabelMaster->setText(Q(labels.master));
  LabelSave->setText(Q(labels.save));
  LabelFileSize->setText(Q(labels.fileSize));
  LabelNote->setText(Q(labels.note));
  Catalogue.positions[Catalogue.CatalogueChoice] = lbMenu->currentRow();
  if (loader_) loader_->pool.OpenDatasets(false);
  SetHourglass(false);
  return prepared;
}

int TFormVentor::SelectedDefinition() const { return lbMenu->currentRow(); }

void TFormVentor::ShowCatalogueList(const std::vector<std::string>& rows, int select) {
  {
    // The rows come in whole before one is chosen: the remembered row stays as it was.
    const QSignalBlocker quiet(lbMenu);
    lbMenu->clear();
    QStringList texts;
    for (const std::string& row : rows) texts.append(Q(row));
    lbMenu->addItems(texts);
    SelectRow(lbMenu, select);
  }
  ShowDefinition(false);
}

void TFormVentor::SetCatalogueCaption(const std::string& caption) { LabelPanelFiles->setText(Q(caption)); }

int TFormVentor::ShowCatalogueMenu(const std::string& options, const std::string& caption, const std::string& items,
                                   int& value) {
  util::AllowNegativePlacement = true;
  std::string returnText;
  return resources::ShowMenu(x() + 102, y() + 50 + util::CaptionHeight(), options, caption, items, value,
                             returnText);
}

bool TFormVentor::JobPending() const { return Jobs().JobPending; }
void TFormVentor::SetDesignerOpen(bool open) { Jobs().DesignerOpen = open; }

bool TFormVentor::OpenDesigner(const std::string& templatePath, report::DataSetProvider* testData) {
  return designer::OpenDesigner(this, templatePath, testData);
}

bool TFormVentor::eventFilter(QObject* watched, QEvent* event) {
  // A key that its control leaves alone travels on to the control's parents; the window
  // looks at it once, as it reaches the control that has the focus.
  if (event->type() == QEvent::KeyPress && watched == (focusWidget() ? focusWidget() : this)) {
    const auto* key = static_cast<QKeyEvent*>(event);
    FormKeyDown(key->key(), key->modifiers());  // the key goes on to the focused control too
  }
  return QMainWindow::eventFilter(watched, event);
}

bool TFormVentor::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  const Qt::KeyboardModifiers others = modifiers & ~(Qt::ControlModifier | Qt::KeypadModifier);
  const EnterAction action = EnterKeyAction(package::Globals().PrivateMode, modifiers & Qt::ControlModifier,
                                            others != Qt::NoModifier);
  switch (action) {
    case EnterAction::Design: QMetaObject::invokeMethod(this, &TFormVentor::mmDesignClick, Qt::QueuedConnection); return true;
    case EnterAction::Preview: QMetaObject::invokeMethod(this, &TFormVentor::mmPreviewClick, Qt::QueuedConnection); return true;
    case EnterAction::OpenSelected: QMetaObject::invokeMethod(this, &TFormVentor::OpenSelected, Qt::QueuedConnection); return true;
    case EnterAction::None: return false;
  }
  return false;
}

void TFormVentor::ExitSteps() {
  if (exitStepsDone_) return;
  exitStepsDone_ = true;
  util::RegProgramKey = "\\Ventor";
  const QRect frame = frameGeometry();
  if (!stored_.unreadable && !WriteWindowPlace(frame.left(), frame.top(), height()))
    resources::CurrentMessagePresenter().ShowBox(
        kProgramCaption, "Polohu okna se nepodařilo uložit do složky " + util::SettingsDir + ".",
        resources::MB_ICONWARNING);
  std::string programDir = context_.layout.programDir;
  if (programDir.size() > 1 && programDir.back() == '/') programDir.pop_back();
  try {
    CheckInstallPath(programDir, FileVersion(), [](const std::string& caption, const std::string& text) {
      return resources::CurrentMessagePresenter().ShowBox(caption, text, resources::MB_OKCANCEL) == resources::IDOK;
    });
  } catch (const std::exception&) {
    // The settings file could not be written; the window's place told the user already.
  }
}

void TFormVentor::mmExitClick() {
  ExitSteps();
  HaltProgram();
}

void TFormVentor::sbKonecClick() { mmExitClick(); }
void TFormVentor::sbExitClick() { mmExitClick(); }

void TFormVentor::closeEvent(QCloseEvent* event) {
  ExitSteps();
  event->accept();
  mmExitClick();
}

void TFormVentor::mmOpenfr3Click() { authoring::OpenCatalogue(*this, Catalogue); }
void TFormVentor::sbOpenFr3Click() { mmOpenfr3Click(); }
void TFormVentor::mmOpenbrexClick() {
  QFileDialog dialog(this, QString(), Q(package::Globals().packageDir), QStringLiteral("DUNO FastReport (*.brex)"));
  dialog.setObjectName(QStringLiteral("OpenBrexDialog"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  OpenPackageFile(dialog.selectedFiles().first().toStdString());
  // The package brought its own definition: the author's list no longer matches it.
  package::Globals().selArray.clear();
  Catalogue.definitions.clear();
  lbMenu->clear();
}

void TFormVentor::OpenPackageFile(const std::string& path) {
  const QFileInfo file(Q(path));
  if (loader_)
    package::LoadPackage(*loader_, file.absolutePath().toStdString() + "/", file.fileName().toStdString(),
                         package::kLoadPreview);
  UpdateCaption();
}
void TFormVentor::mmDesignClick() {
  sbDesignClick();
  ShowDefinition(false);
}
void TFormVentor::sbDesignClick() { authoring::AuthorDesign(*this, Catalogue); }
void TFormVentor::mmPreviewClick() { sbPreviewClick(); }
void TFormVentor::sbPreviewClick() { authoring::AuthorPreview(*this, Catalogue); }
void TFormVentor::sbOpenClick() { mmOpenClick(); }
void TFormVentor::sbAktuaneClick() { mmAktualneClick(); }
void TFormVentor::mmViewClick() { OpenSelected(); }
void TFormVentor::sbViewClick() { mmViewClick(); }
void TFormVentor::mmSaveClick() { authoring::SaveSelected(*this, Catalogue); }
void TFormVentor::mmAllSaveClick() { authoring::SaveAll(*this, Catalogue); }
void TFormVentor::mmNewClick() { EditCatalogue(1); }
void TFormVentor::mmCopyClick() { EditCatalogue(3); }
void TFormVentor::mmEditClick() { EditCatalogue(2); }

void TFormVentor::EditCatalogue(int mode) {
  const auto editMode = static_cast<authoring::EditMode>(mode);
  const int index = editMode == authoring::EditMode::New ? -1 : lbMenu->currentRow();
  if (editMode != authoring::EditMode::New && index < 0) return;
  if (authoring::EditDefinition(*FormData, *this, Catalogue, editMode, index)) LoadCatalogue(true);
  // Another program changed the catalogue: the list shows what the file holds now.
  else if (authoring::CatalogueChanged(Catalogue)) LoadCatalogue(false);
}

void TFormVentor::mailPDFClick() { authoring::MailPackage(MailRequestOf(authoring::kMailPdf)); }
void TFormVentor::mailBREXClick() { authoring::MailPackage(MailRequestOf(authoring::kMailPackage)); }

authoring::MailRequest TFormVentor::MailRequestOf(int kind) {
  authoring::MailRequest r;
  r.kind = kind;
  r.listCount = ZListBoxOpen->count();
  if (!SelectedFile(r.folder, r.fileName)) r.fileName.clear();
  r.loader = Loader();
  r.mailDir = package::Globals().dataDir + "brex_tmp/mail/";
  r.webAddress = ReadWebAddresses().homePage;
  r.setup = ToolSetupOfRun();
  return r;
}

void TFormVentor::mmUpgradeWebClick() {
  authoring::WebToolValues v;
  v.left = x() + 30;
  v.top = y() + 60;
  v.command = 0;  // program update
  v.host = ReadWebAddresses().webHost;
  v.product = "Ventor";
  v.version = FileVersion();
  v.programKey = util::Cp1250ToUtf8(util::RegProgramKey);
  v.downloadFolder = package::Globals().dataDir + "stahovani";
  v.reserved = 0;
  v.senderWindow = static_cast<uint32_t>(winId());
  authoring::SystemWebToolDesk desk(ToolSetupOfRun());
  authoring::RunWebTool(v, desk);
}

void TFormVentor::bExOpenFileKeyUp() { notices_.bExOpenFileKeyUp(); }

bool TFormVentor::WMCopyData(uint32_t command, const QByteArray& record, platform::SingleInstance::NoticeReply reply) {
  // A notice that comes before the window's first activation finds the folders laid out.
  if (!activated_) FormActivate();
  return notices_.WMCopyData(command, std::string_view(record.constData(), static_cast<size_t>(record.size())),
                             std::move(reply));
}

void TFormVentor::ShowUserPage() {
  Notebook1->setCurrentWidget(pageUser);
  package::Globals().PrivateMode = false;
  mmCreate->setChecked(false);
  mmShow->setChecked(true);
  mmSeznamTyp->menuAction()->setVisible(true);
  mmSeznamDate->menuAction()->setVisible(true);
}

void TFormVentor::MinimiseApplication(bool minimise) {
  if (minimise) setWindowState(windowState() | Qt::WindowMinimized);
  else if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
}

void TFormVentor::EnableCurrentJobs() { sbAktuane->setEnabled(true); }
void TFormVentor::ShowCurrentJobs() { mmAktualneClick(); }

void TFormVentor::PostOpening() {
  QMetaObject::invokeMethod(this, &TFormVentor::bExOpenFileKeyUp, Qt::QueuedConnection);
}

void TFormVentor::PlaySoundAsync(const std::string& file) { sounds_.PlayAsync(file); }

void TFormVentor::OpenDocument(const std::string& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(Q(path))); }

void TFormVentor::HaltProgram() {
  if (context_.database && foldersReady_) context_.database->HaltProgram();
  else package::RequestTerminate();
}

void TFormVentor::OpenPackageFiles(const std::vector<std::string>& files) {
  for (const std::string& file : files) OpenPackageFile(file);
}

void TFormVentor::mmMoznostiClick() {
  if (!settings_) return;
  settings_->move(x() + 102, y() + 50 + util::CaptionHeight());
  const int sortOrder = SortOrder();
  settings_->exec();
  if (listMode_ == ListMode::Packages && Notebook1->currentWidget() == pageUser && SortOrder() != sortOrder)
    mmOpenClick();
}

void TFormVentor::mmErrorsClick() {
  const std::vector<std::string>& errors = package::Globals().LoadErrors;
  if (errors.empty()) return;
  std::string text;
  for (const std::string& line : errors) text += util::Cp1250ToUtf8(line) + "\r\n";
  resources::ShowMemoRead(x() + 5, y() + 20, QStringLiteral("Seznam chyb"), Q(text));
}

void TFormVentor::mmTiskarnaClick() {
  SetHourglass(true);
  std::string current = QPrinterInfo::defaultPrinterName().toStdString();
  std::vector<std::string> names;
  for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(name.toStdString());
  SetHourglass(false);
  const std::string list = PrinterListText(names, current);
  if (current.empty()) current = "nenalezena";
  resources::ShowMessageKey("YesPrint", {util::Utf8ToCp1250(list), util::Utf8ToCp1250(current)},
                            resources::MB_ICONWARNING);
}

void TFormVentor::mmPocitacClick() {
  // The window shows the package folder where it names the temporary one, for this call.
  ComputerFacts facts = CollectComputerFacts(context_.layout.programDir, context_.layout.packageDir);
  ShowComputerWindow(facts, this);
}

void TFormVentor::mmAboutClick() {
  if (!about_) return;
  about_->move(x() + (width() - about_->width()) / 2, y() + (height() - about_->height()) / 2);
  about_->exec();
}

void TFormVentor::OpenAddress(const std::string& url) { QDesktopServices::openUrl(QUrl(Q(url))); }

void TFormVentor::mmHomeClick() { OpenAddress(ReadWebAddresses().homePage); }
void TFormVentor::mmEMailClick() { OpenAddress("mailto:" + ReadWebAddresses().supportMail); }
void TFormVentor::mmVideoClick() { OpenAddress(ReadWebAddresses().videoPage); }

}  // namespace ventor::app
