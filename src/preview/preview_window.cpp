#include "preview/preview_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

#include "preview/find_bar.h"
#include "preview/icons.h"
#include "preview/page_drawer.h"
#include "preview/page_setup.h"
#include "preview/preview_document.h"
#include "preview/text_search.h"
#include "preview/thumbnails.h"
#include "resources/presenter.h"

namespace ventor::preview {

using package::ExportFormat;

namespace {

constexpr ExportFormat kFormats[] = {ExportFormat::Pdf, ExportFormat::Text, ExportFormat::Csv,
                                     ExportFormat::Html, ExportFormat::Jpeg, ExportFormat::Png};

// The zoom box's items that are modes rather than percentages.
enum ZoomItem { kManyPagesItem = -1, kPageWidthItem = -2, kWholePageItem = -3 };

// What an outline entry holds besides its text.
constexpr int kPageRole = Qt::UserRole, kYRole = Qt::UserRole + 1, kLevelRole = Qt::UserRole + 2;

// The folder of the last export of this run, where the next one is offered.
QString& lastExportFolder() {
  static QString folder;
  return folder;
}

}  // namespace

PreviewWindow::PreviewWindow(package::TdmFR& fr, PreviewFlags flags, const QString& name, QWidget* parent)
    : QMainWindow(parent), fr_(fr), flags_(flags), name_(name) {
  setWindowFlag(Qt::Window);
  setWindowModality(Qt::ApplicationModal);
  setAttribute(Qt::WA_DeleteOnClose, false);
  const QString shown = name.isEmpty() ? QString() : QStringLiteral(" – %1").arg(name);
  setWindowTitle(flags.author ? QStringLiteral("Náhled šablony%1 (testovací data)").arg(shown)
                              : QStringLiteral("Náhled tiskové sestavy%1").arg(shown));

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  warnings_ = new QLabel(central);
  warnings_->setWordWrap(true);
  warnings_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  warnings_->setStyleSheet(QStringLiteral("background: #fff4c2; color: #4a3b00; padding: 4px 8px;"));
  warnings_->hide();
  view_ = new PageView(central);
  findBar_ = new FindBar(central);
  findBar_->hide();
  layout->addWidget(warnings_);
  layout->addWidget(view_, 1);
  layout->addWidget(findBar_);
  setCentralWidget(central);

  thumbnails_ = new ThumbnailList(this);
  thumbnailDock_ = new QDockWidget(QStringLiteral("Miniatury"), this);
  thumbnailDock_->setObjectName(QStringLiteral("thumbnails"));
  thumbnailDock_->setWidget(thumbnails_);
  thumbnailDock_->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
  thumbnailDock_->setMinimumWidth(ThumbnailModel::kWidth + 40);
  addDockWidget(Qt::LeftDockWidgetArea, thumbnailDock_);
  outline_ = new QTreeWidget(this);
  outline_->setHeaderHidden(true);
  outlineDock_ = new QDockWidget(QStringLiteral("Osnova"), this);
  outlineDock_->setObjectName(QStringLiteral("outline"));
  outlineDock_->setWidget(outline_);
  outlineDock_->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
  addDockWidget(Qt::LeftDockWidgetArea, outlineDock_);
  thumbnailDock_->hide();
  outlineDock_->hide();

  pageStatus_ = new QLabel(this);
  fillStatus_ = new QLabel(this);
  statusBar()->addWidget(pageStatus_);
  statusBar()->addWidget(fillStatus_);

  buildActions();
  buildToolBar();

  connect(view_, &PageView::currentPageChanged, this, &PreviewWindow::currentPageChanged);
  connect(view_, &PageView::zoomChanged, this, &PreviewWindow::updateZoomBox);
  connect(view_, &PageView::pageFailed, this, [this](int page, const QString& error) {
    if (std::exchange(pageFailureSaid_, true)) return;
    say(QStringLiteral("Náhled"),
        QStringLiteral("Stránku %1 nelze zobrazit:\n%2\n\nDočasný soubor se stránkami sestavy je poškozený nebo "
                       "zmizel. Zavřete náhled a otevřete sestavu znovu.")
            .arg(page + 1)
            .arg(error),
        true);
  });
  connect(thumbnails_, &ThumbnailList::pageChosen, view_, [this](int page) { view_->goToPage(page); });
  connect(outline_, &QTreeWidget::itemClicked, this, &PreviewWindow::outlineChosen);
  connect(outline_, &QTreeWidget::itemActivated, this, &PreviewWindow::outlineChosen);
  connect(findBar_, &FindBar::findNext, this, &PreviewWindow::findNext);
  connect(findBar_, &FindBar::findPrevious, this, &PreviewWindow::findPrevious);
  connect(findBar_, &FindBar::stopSearch, this, [this] {
    if (search_) search_->stop();
    searchEnded();
    findBar_->setStatus(QStringLiteral("Hledání zastaveno."));
  });
  connect(findBar_, &FindBar::termChanged, this, [this] {
    if (search_) search_->stop();
    searchEnded();
    match_.reset();
    view_->clearMatch();
    findBar_->setStatus({});
    if (drawer_) drawer_->setSearch(findBar_->term(), findBar_->caseSensitivity());
    view_->viewport()->update();
  });
  connect(findBar_, &FindBar::closed, this, [this] {
    if (search_) search_->stop();
    searchEnded();
    match_.reset();
    view_->clearMatch();
    if (drawer_) drawer_->setSearch({}, Qt::CaseInsensitive);
    view_->setFocus();
  });
  updateState();
}

PreviewWindow::~PreviewWindow() { detach(); }

void PreviewWindow::buildActions() {
  auto make = [this](const char* theme, const char* bundled, const QString& text, const QString& tip,
                     const QKeySequence& key = {}) {
    auto* a = new QAction(themedIcon(theme, bundled), text, this);
    a->setToolTip(key.isEmpty() ? tip : QStringLiteral("%1 (%2)").arg(tip, key.toString(QKeySequence::NativeText)));
    if (!key.isEmpty()) a->setShortcut(key);
    addAction(a);
    return a;
  };
  printAction = make("document-print", "print", QStringLiteral("&Tisk…"), QStringLiteral("Vytisknout sestavu"),
                     QKeySequence::Print);
  pdfAction = make("application-pdf", "pdf", QStringLiteral("Uložit do &PDF…"),
                   QStringLiteral("Uložit sestavu do souboru PDF"), QKeySequence(Qt::CTRL | Qt::Key_S));
  for (size_t i = 0; i < std::size(kFormats); ++i) {
    const ExportFormat f = kFormats[i];
    exportActions_[i] = new QAction(QStringLiteral("Do %1…").arg(formatName(f)), this);
    connect(exportActions_[i], &QAction::triggered, this, [this, f] { exportTo(f); });
  }
  wholePageAction = make("zoom-fit-best", "whole-page", QStringLiteral("&Celá stránka"),
                         QStringLiteral("Celá stránka"), QKeySequence(Qt::CTRL | Qt::Key_1));
  pageWidthAction = make("zoom-fit-width", "page-width", QStringLiteral("Na šíř&ku stránky"),
                         QStringLiteral("Na šířku stránky"), QKeySequence(Qt::CTRL | Qt::Key_2));
  manyPagesAction = make("view-grid", "many-pages", QStringLiteral("&Více stránek"), QStringLiteral("Více stránek vedle sebe"),
                         QKeySequence(Qt::CTRL | Qt::Key_3));
  auto* modes = new QActionGroup(this);
  for (QAction* a : {wholePageAction, pageWidthAction, manyPagesAction}) {
    a->setCheckable(true);
    modes->addAction(a);
  }
  modes->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  zoomInAction = make("zoom-in", "zoom-in", QStringLiteral("&Zvětšit"), QStringLiteral("Zvětšit (+, Ctrl+kolečko myši)"),
                      QKeySequence::ZoomIn);
  zoomOutAction = make("zoom-out", "zoom-out", QStringLiteral("Z&menšit"),
                       QStringLiteral("Zmenšit (−, Ctrl+kolečko myši)"), QKeySequence::ZoomOut);
  findAction = make("edit-find", "find", QStringLiteral("&Hledat…"), QStringLiteral("Hledat text v celé sestavě"),
                    QKeySequence::Find);
  findNextAction = make("go-down", "next", QStringLiteral("Hledat &další"), QStringLiteral("Další výskyt"),
                        QKeySequence::FindNext);
  findPreviousAction = make("go-up", "previous", QStringLiteral("Hledat &předchozí"), QStringLiteral("Předchozí výskyt"),
                            QKeySequence::FindPrevious);
  thumbnailsAction = make("view-preview", "thumbnails", QStringLiteral("&Miniatury"),
                          QStringLiteral("Miniatury stránek"), QKeySequence(Qt::CTRL | Qt::Key_M));
  outlineAction = make("view-list-tree", "outline", QStringLiteral("&Osnova"), QStringLiteral("Osnova sestavy"),
                       QKeySequence(Qt::CTRL | Qt::Key_B));
  thumbnailsAction->setCheckable(true);
  outlineAction->setCheckable(true);
  pageSetupAction = make("document-page-setup", "page-setup", QStringLiteral("&Vzhled stránky…"),
                         QStringLiteral("Vzhled stránky: papír, orientace a okraje"));
  firstAction = make("go-first", "first", QStringLiteral("&První stránka"), QStringLiteral("První stránka (Home)"));
  previousAction = make("go-previous", "previous", QStringLiteral("&Předchozí stránka"),
                        QStringLiteral("Předchozí stránka (Page Up)"));
  nextAction = make("go-next", "next", QStringLiteral("&Další stránka"), QStringLiteral("Další stránka (Page Down)"));
  lastAction = make("go-last", "last", QStringLiteral("Posl&ední stránka"), QStringLiteral("Poslední stránka (End)"));
  closeAction = make("window-close", "close", QStringLiteral("&Zavřít"), QStringLiteral("Zavřít náhled (Esc)"));

  connect(printAction, &QAction::triggered, this, &PreviewWindow::print);
  connect(pdfAction, &QAction::triggered, this, [this] { exportTo(ExportFormat::Pdf); });
  connect(wholePageAction, &QAction::triggered, this, [this] { view_->setMode(PageView::Mode::WholePage); });
  connect(pageWidthAction, &QAction::triggered, this, [this] { view_->setMode(PageView::Mode::PageWidth); });
  connect(manyPagesAction, &QAction::triggered, this, [this] { view_->setMode(PageView::Mode::ManyPages); });
  connect(zoomInAction, &QAction::triggered, view_, &PageView::zoomIn);
  connect(zoomOutAction, &QAction::triggered, view_, &PageView::zoomOut);
  connect(findAction, &QAction::triggered, findBar_, &FindBar::open);
  connect(findNextAction, &QAction::triggered, this, &PreviewWindow::findNext);
  connect(findPreviousAction, &QAction::triggered, this, &PreviewWindow::findPrevious);
  connect(thumbnailsAction, &QAction::toggled, thumbnailDock_, &QDockWidget::setVisible);
  connect(thumbnailDock_, &QDockWidget::visibilityChanged, thumbnailsAction, [this](bool) {
    thumbnailsAction->setChecked(thumbnailDock_->isVisibleTo(this));
  });
  connect(outlineAction, &QAction::toggled, outlineDock_, &QDockWidget::setVisible);
  connect(outlineDock_, &QDockWidget::visibilityChanged, outlineAction, [this](bool) {
    outlineAction->setChecked(outlineDock_->isVisibleTo(this));
  });
  connect(pageSetupAction, &QAction::triggered, this, &PreviewWindow::pageSetup);
  connect(firstAction, &QAction::triggered, view_, &PageView::firstPage);
  connect(previousAction, &QAction::triggered, view_, &PageView::previousPage);
  connect(nextAction, &QAction::triggered, view_, &PageView::nextPage);
  connect(lastAction, &QAction::triggered, view_, &PageView::lastPage);
  connect(closeAction, &QAction::triggered, this, &QWidget::close);
}

void PreviewWindow::buildToolBar() {
  QToolBar* bar = addToolBar(QStringLiteral("Náhled"));
  bar->setObjectName(QStringLiteral("toolbar"));
  bar->setMovable(false);
  bar->addAction(printAction);
  exportButton = new QToolButton(bar);
  exportButton->setDefaultAction(pdfAction);
  exportButton->setPopupMode(QToolButton::MenuButtonPopup);
  auto* menu = new QMenu(exportButton);
  for (QAction* a : exportActions_) menu->addAction(a);
  exportButton->setMenu(menu);
  exportButton->setToolTip(QStringLiteral("Uložit sestavu do souboru PDF (Ctrl+S); šipka: jiné formáty"));
  bar->addWidget(exportButton);
  bar->addSeparator();
  bar->addAction(wholePageAction);
  bar->addAction(pageWidthAction);
  bar->addAction(manyPagesAction);
  bar->addAction(zoomOutAction);
  zoomBox_ = new QComboBox(bar);
  zoomBox_->setEditable(true);
  zoomBox_->setInsertPolicy(QComboBox::NoInsert);
  zoomBox_->setToolTip(QStringLiteral("Zvětšení"));
  zoomBox_->addItem(QStringLiteral("Celá stránka"), kWholePageItem);
  zoomBox_->addItem(QStringLiteral("Šířka stránky"), kPageWidthItem);
  zoomBox_->addItem(QStringLiteral("Více stránek"), kManyPagesItem);
  for (int percent : {25, 50, 75, 100, 125, 150, 200, 300, 400}) zoomBox_->addItem(QStringLiteral("%1 %").arg(percent), percent);
  zoomBox_->setMinimumContentsLength(12);
  connect(zoomBox_, &QComboBox::activated, this, &PreviewWindow::zoomBoxChosen);
  connect(zoomBox_->lineEdit(), &QLineEdit::returnPressed, this, &PreviewWindow::zoomBoxChosen);
  bar->addWidget(zoomBox_);
  bar->addAction(zoomInAction);
  bar->addSeparator();
  bar->addAction(findAction);
  bar->addAction(thumbnailsAction);
  bar->addAction(outlineAction);
  bar->addAction(pageSetupAction);
  bar->addSeparator();
  bar->addAction(firstAction);
  bar->addAction(previousAction);
  pageBox_ = new QLineEdit(bar);
  pageBox_->setAlignment(Qt::AlignRight);
  pageBox_->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
  pageBox_->setToolTip(QStringLiteral("Číslo stránky (Enter přejde na ni)"));
  pageBox_->setValidator(new QIntValidator(1, 1, pageBox_));
  connect(pageBox_, &QLineEdit::returnPressed, this, [this] {
    view_->goToPage(pageBox_->text().toInt() - 1);
    view_->setFocus();
  });
  bar->addWidget(pageBox_);
  pageTotal_ = new QLabel(bar);
  pageTotal_->setContentsMargins(4, 0, 4, 0);
  bar->addWidget(pageTotal_);
  bar->addAction(nextAction);
  bar->addAction(lastAction);
  bar->addSeparator();
  bar->addAction(closeAction);
}

QAction* PreviewWindow::exportAction(ExportFormat format) const {
  for (size_t i = 0; i < std::size(kFormats); ++i)
    if (kFormats[i] == format) return exportActions_[i];
  return nullptr;
}

void PreviewWindow::detach() {
  search_.reset();
  view_->setDocument(nullptr, nullptr);
  thumbnails_->setDocument(nullptr, nullptr);
  drawer_.reset();
  document_.reset();
  outline_->clear();
  outlineTaken_ = 0;
  match_.reset();
  pageFailureSaid_ = false;
}

void PreviewWindow::attach(std::unique_ptr<PreviewDocument> document) {
  document_ = std::move(document);
  drawer_ = std::make_unique<PageDrawer>(document_->report());
  search_ = std::make_unique<TextSearch>(document_->report());
  connect(document_.get(), &PreviewDocument::pagesAdded, this, &PreviewWindow::pagesAdded);
  connect(document_.get(), &PreviewDocument::fillEnded, this, &PreviewWindow::fillEnded);
  connect(drawer_.get(), &PageDrawer::drawn, this, [this](const PageDrawer::Result& r) {
    if (r.kind == PageDrawer::View) view_->takeDrawn(r);
    else thumbnails_->thumbnails().takeDrawn(r);
  });
  connect(search_.get(), &TextSearch::found, this, [this](int page, const TextMatch& m) {
    searchEnded();
    match_ = std::make_pair(page, m);
    view_->showMatch(page, m);
    findBar_->setStatus(QStringLiteral("Nalezeno na straně %1.").arg(page + 1));
  });
  connect(search_.get(), &TextSearch::notFound, this, [this] {
    searchEnded();
    // While the fill goes on, the search went through the pages prepared when it started.
    const QString where = document_ && document_->filling() ? QStringLiteral("na dosud připravených stranách")
                                                            : QStringLiteral("v sestavě");
    findBar_->setStatus(QStringLiteral("Text „%1“ %2 není.").arg(findBar_->term(), where), true);
  });
  connect(search_.get(), &TextSearch::failed, this, [this](int page, const QString& error) {
    searchEnded();
    findBar_->setStatus(QStringLiteral("Stránku %1 nelze prohledat: %2").arg(page + 1).arg(error), true);
  });
  connect(search_.get(), &TextSearch::progress, this, [this](int done, int total) {
    findBar_->setStatus(QStringLiteral("Hledám… prohledáno %1 z %2").arg(done).arg(pagesText(total)));
  });
  drawer_->setComplete(document_->complete());
  if (!findBar_->isHidden()) drawer_->setSearch(findBar_->term(), findBar_->caseSensitivity());
  view_->setDocument(document_.get(), drawer_.get());
  thumbnails_->setDocument(document_.get(), drawer_.get());
  pagesAdded(document_->pageCount());
  if (!document_->filling()) fillEnded();
  updateState();
}

void PreviewWindow::startFill() {
  detach();
  refillable_ = true;
  report::PreparedReport* report = fr_.Prepared();
  if (!report) return updateState();
  attach(std::make_unique<PreviewDocument>(
      *report, [&fr = fr_](const std::function<bool(int)>& progress, report::PageSink* observer) {
        return fr.FillPreview(progress, observer);
      }));
}

void PreviewWindow::showPrepared(const report::PreparedReport& report) {
  detach();
  refillable_ = false;
  attach(std::make_unique<PreviewDocument>(report));
}

void PreviewWindow::open() {
  const package::PreviewOptions& o = fr_.MainReport.previewOptions;
  switch (o.zoomMode) {
    case package::ZoomMode::WholePage: view_->setMode(PageView::Mode::WholePage); break;
    case package::ZoomMode::PageWidth: view_->setMode(PageView::Mode::PageWidth); break;
    case package::ZoomMode::ManyPages: view_->setMode(PageView::Mode::ManyPages); break;
    case package::ZoomMode::Default: view_->setZoom(o.zoom > 0 ? o.zoom : 1); break;
  }
  thumbnailsAction->setChecked(o.thumbnailVisible);
  thumbnailDock_->setVisible(o.thumbnailVisible);
  if (o.maximized) {
    showMaximized();
  } else if (const std::optional<package::PreviewPlace> place = fr_.MainReportPreview()) {
    move(place->left, place->top);
    resize(place->width, place->height);
    show();
  } else {
    // Most of the screen, over the window it opens from.
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    resize(std::min(area.width() * 4 / 5, 1200), area.height() * 9 / 10);
    const QPoint centre = parentWidget() ? parentWidget()->frameGeometry().center() : area.center();
    QRect frame(QPoint(), size());
    frame.moveCenter(centre);
    frame.moveTop(std::max(area.top(), frame.top()));
    frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width())));
    move(frame.topLeft());
    show();
  }
  view_->setFocus();
  updateZoomBox();
}

void PreviewWindow::pagesAdded(int count) {
  view_->pagesAdded(count);
  thumbnails_->thumbnails().pagesAdded(count);
  // The outline grows with the pages: each entry under the last entry of a lower level.
  std::vector<QTreeWidgetItem*> open;  // the last entry of each level in use, outermost first
  for (QTreeWidgetItem* i = outline_->topLevelItemCount() ? outline_->topLevelItem(outline_->topLevelItemCount() - 1)
                                                          : nullptr;
       i; i = i->childCount() ? i->child(i->childCount() - 1) : nullptr)
    open.push_back(i);
  for (const PageIndex::OutlineEntry& e : document_->index().outlineFrom(outlineTaken_)) {
    if (e.page >= count) break;
    ++outlineTaken_;
    while (!open.empty() && open.back()->data(0, kLevelRole).toInt() >= e.level) open.pop_back();
    auto* item = open.empty() ? new QTreeWidgetItem(outline_) : new QTreeWidgetItem(open.back());
    item->setText(0, QString::fromStdString(e.text));
    item->setToolTip(0, QStringLiteral("Strana %1").arg(e.page + 1));
    item->setData(0, kPageRole, e.page);
    item->setData(0, kYRole, e.y);
    item->setData(0, kLevelRole, e.level);
    open.push_back(item);
  }
  updateState();
}

void PreviewWindow::fillEnded() {
  if (!document_) return;
  drawer_->setComplete(document_->complete());
  view_->reportCompleted();
  pagesAdded(document_->pageCount());
  if (document_->state() == PreviewDocument::State::Failed) {
    say(QStringLiteral("Náhled"),
        QStringLiteral("Sestavu se nepodařilo připravit celou:\n%1\n\nNáhled ukazuje jen stránky připravené do té "
                       "doby; tisk a uložení do souboru nejsou možné.")
            .arg(document_->error()),
        true);
  }
  if (flags_.author && !document_->warnings().empty()) {
    QStringList lines;
    for (const std::string& w : document_->warnings()) lines << QString::fromStdString(w);
    warnings_->setText(QStringLiteral("Upozornění k šabloně:\n• %1").arg(lines.join(QStringLiteral("\n• "))));
    warnings_->show();
  }
  updateState();
}

void PreviewWindow::currentPageChanged(int page) {
  if (!pageBox_->hasFocus()) pageBox_->setText(QString::number(page + 1));
  thumbnails_->showCurrent(page);
  updateState();
}

void PreviewWindow::updateState() {
  const int n = document_ ? document_->pageCount() : 0;
  const bool filling = document_ && document_->filling();
  const bool complete = document_ && document_->complete();
  const bool failed = document_ && document_->state() == PreviewDocument::State::Failed;
  const QString total = filling ? QStringLiteral("?") : QString::number(n);
  if (n > 0) {
    pageStatus_->setText(QStringLiteral("Strana %1 z %2").arg(view_->currentPage() + 1).arg(total));
  } else {
    pageStatus_->setText(filling ? QStringLiteral("Připravuje se sestava…")
                         : failed ? QStringLiteral("Sestavu se nepodařilo připravit.")
                                  : QStringLiteral("Sestava nemá žádnou stránku."));
  }
  view_->setMessage(pageStatus_->text());
  fillStatus_->setText(filling && n > 0 ? QStringLiteral("Připravuje se… hotovo %1").arg(pagesText(n)) : QString());
  pageTotal_->setText(QStringLiteral("z %1").arg(total));
  if (!pageBox_->hasFocus()) pageBox_->setText(n > 0 ? QString::number(view_->currentPage() + 1) : QString());
  static_cast<QIntValidator*>(const_cast<QValidator*>(pageBox_->validator()))->setRange(1, std::max(1, n));
  const bool pages = n > 0;
  const QString waiting = QStringLiteral(" – až bude sestava připravena");
  printAction->setEnabled(complete && pages);
  pdfAction->setEnabled(complete && pages);
  exportButton->setEnabled(complete && pages);
  for (QAction* a : exportActions_) a->setEnabled(complete && pages);
  printAction->setStatusTip(filling ? printAction->toolTip() + waiting : QString());
  pageSetupAction->setEnabled(refillable_ && document_ && !filling);
  findAction->setEnabled(pages);
  findNextAction->setEnabled(pages);
  findPreviousAction->setEnabled(pages);
  for (QAction* a : {firstAction, previousAction, nextAction, lastAction, wholePageAction, pageWidthAction,
                     manyPagesAction, zoomInAction, zoomOutAction})
    a->setEnabled(pages);
  pageBox_->setEnabled(pages);
  zoomBox_->setEnabled(pages);
  outlineAction->setEnabled(outline_->topLevelItemCount() > 0);
  thumbnailsAction->setEnabled(pages);
}

void PreviewWindow::updateZoomBox() {
  wholePageAction->setChecked(view_->mode() == PageView::Mode::WholePage);
  pageWidthAction->setChecked(view_->mode() == PageView::Mode::PageWidth);
  manyPagesAction->setChecked(view_->mode() == PageView::Mode::ManyPages);
  const int percent = static_cast<int>(std::lround(view_->zoom() * 100));
  switch (view_->mode()) {
    case PageView::Mode::WholePage: zoomBox_->setEditText(QStringLiteral("Celá stránka")); break;
    case PageView::Mode::PageWidth: zoomBox_->setEditText(QStringLiteral("Šířka stránky")); break;
    case PageView::Mode::ManyPages: zoomBox_->setEditText(QStringLiteral("Více stránek")); break;
    case PageView::Mode::Free: zoomBox_->setEditText(QStringLiteral("%1 %").arg(percent)); break;
  }
  zoomBox_->setToolTip(QStringLiteral("Zvětšení: %1 %").arg(percent));
}

void PreviewWindow::zoomBoxChosen() {
  const QString text = zoomBox_->currentText().trimmed();
  const int index = zoomBox_->findText(text);
  const int item = index >= 0 ? zoomBox_->itemData(index).toInt() : 0;
  switch (item) {
    case kWholePageItem: view_->setMode(PageView::Mode::WholePage); break;
    case kPageWidthItem: view_->setMode(PageView::Mode::PageWidth); break;
    case kManyPagesItem: view_->setMode(PageView::Mode::ManyPages); break;
    default: {
      QString number = text;
      number.remove(QLatin1Char('%'));
      bool ok = false;
      const double percent = number.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
      if (ok && percent > 0) view_->setZoom(percent / 100.0);
      break;
    }
  }
  updateZoomBox();
  view_->setFocus();
}

void PreviewWindow::outlineChosen() {
  QTreeWidgetItem* item = outline_->currentItem();
  if (!item) return;
  view_->goToPage(item->data(0, kPageRole).toInt(), item->data(0, kYRole).toFloat());
}

void PreviewWindow::findNext() { find(false); }
void PreviewWindow::findPrevious() { find(true); }

void PreviewWindow::find(bool backward) {
  if (!document_ || !search_) return;
  if (findBar_->isHidden() || findBar_->term().isEmpty()) {
    findBar_->open();
    return;
  }
  TextSearch::Place from{view_->currentPage(), -1, 0};
  if (match_) from = {match_->first, match_->second.object, match_->second.offset};
  drawer_->setSearch(findBar_->term(), findBar_->caseSensitivity());
  findBar_->setSearching(true);
  search_->start(findBar_->term(), findBar_->caseSensitivity(), from, backward, document_->pageCount());
}

void PreviewWindow::searchEnded() { findBar_->setSearching(false); }

void PreviewWindow::say(const QString& caption, const QString& text, bool problem) {
  if (problem) {
    resources::CurrentMessagePresenter().ShowBox(caption.toStdString(), text.toStdString(), resources::MB_ICONWARNING);
  } else {
    statusBar()->showMessage(text, 15000);
  }
}

void PreviewWindow::print() {
  if (!document_ || !document_->complete() || document_->pageCount() == 0) return;
  QPrinter printer(QPrinter::HighResolution);
  std::shared_ptr<const report::PreparedPage> first;
  try {
    first = document_->report().page(0);
  } catch (const std::exception&) {
    // The dialog opens on the printer's own paper; the print says what went wrong.
  }
  setUpPrinter(printer, name_, fr_.Template(), first.get());
  PrintDialog dialog(&printer, document_->pageCount(), this);
  dialog.setWindowTitle(QStringLiteral("Tisk"));
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                    QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintCurrentPage |
                    QAbstractPrintDialog::PrintShowPageSize);
  dialog.setMinMax(1, document_->pageCount());
  if (dialog.exec() != QDialog::Accepted) return;
  printChosen(printer, dialog.typedPages());
}

PrintOutcome PreviewWindow::printChosen(QPrinter& printer, const std::optional<std::vector<int>>& typedPages) {
  PrintOutcome out;
  const std::vector<int> pages =
      typedPages ? *typedPages : chosenPages(printer, view_->currentPage(), document_ ? document_->pageCount() : 0);
  if (!document_ || pages.empty()) {
    out.message = QStringLiteral("Zvolené stránky v sestavě nejsou; nic nebylo vytištěno.");
  } else {
    out = printWithProgress(this, printer, document_->report(), pages);
  }
  say(QStringLiteral("Tisk"), out.message, out.status != report::PrintStatus::Printed);
  lastPrint_ = out;
  return out;
}

QString PreviewWindow::suggestedPath(ExportFormat format) const {
  QString folder = lastExportFolder();
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
  QString base = name_;
  const int dot = base.lastIndexOf(QLatin1Char('.'));
  if (dot > 0) base.truncate(dot);
  base.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("_"));
  if (base.trimmed().isEmpty()) base = QStringLiteral("sestava");
  return QDir(folder).filePath(base + formatExtension(format));
}

void PreviewWindow::exportTo(ExportFormat format) {
  if (!document_ || !document_->complete() || document_->pageCount() == 0) return;
  ExportDialog dialog(format, fr_, document_->pageCount(), view_->currentPage(), suggestedPath(format), this);
  if (dialog.exec() != QDialog::Accepted) return;
  lastExportFolder() = QFileInfo(QString::fromStdString(dialog.choice().path)).absolutePath();
  lastExport_ = runExport(this, document_->report(), dialog.choice());
  say(QStringLiteral("Export"), lastExport_->message, lastExport_->result == ExportOutcome::Result::Failed);
}

void PreviewWindow::pageSetup() {
  if (!refillable_ || !document_ || document_->filling()) return;
  PageSetupDialog dialog(fr_.CurrentPageSetup(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  const int page = view_->currentPage();
  detach();  // nothing may read the old pages any more
  fr_.ApplyPageSetup(dialog.setup());
  startFill();
  if (document_) view_->goToPage(page);
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
  if (search_) search_->stop();
  if (document_) document_->cancel();
  fr_.MainReportClosePreview({x(), y(), width(), height()});
  QMainWindow::closeEvent(event);
  emit closed();
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (!findBar_->isHidden()) {
      findBar_->hide();
      emit findBar_->closed();
    } else {
      close();
    }
    return;
  }
  QMainWindow::keyPressEvent(event);
}

}  // namespace ventor::preview
