#include "designer/designer_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "designer/clipboard.h"
#include "designer/data_tree.h"
#include "designer/inspector.h"
#include "designer/preview_bridge.h"
#include "util/text_file.h"

namespace ventor::designer {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

constexpr int kScriptTab = -1000;  // tab data: >= 0 a report page, -1 - k the k-th dialog page

enum ProblemRole { kPageRole = Qt::UserRole + 1, kBandRole, kObjectRole };

struct Tool {
  const char* text;
  NewObject kind;
};
constexpr Tool kTools[] = {{"Text", NewObject::Memo},           {"Čára", NewObject::Line},
                           {"Obdélník", NewObject::Rectangle},  {"Elipsa", NewObject::Ellipse},
                           {"Obrázek", NewObject::Picture},     {"Čárový kód", NewObject::Barcode},
                           {"2D kód", NewObject::Barcode2D},    {"Zaškrtávací pole", NewObject::CheckBox},
                           {"Podsestava", NewObject::Subreport}};

constexpr report::BandType kBandTypes[] = {
    report::BandType::ReportTitle,  report::BandType::PageHeader,    report::BandType::ColumnHeader,
    report::BandType::Header,       report::BandType::GroupHeader,   report::BandType::MasterData,
    report::BandType::DetailData,   report::BandType::SubdetailData, report::BandType::DataBand4,
    report::BandType::DataBand5,    report::BandType::DataBand6,     report::BandType::GroupFooter,
    report::BandType::Footer,       report::BandType::Child,         report::BandType::ReportSummary,
    report::BandType::ColumnFooter, report::BandType::PageFooter,    report::BandType::Overlay};

std::vector<const report::XmlElement*> dialogPages(const report::Template& t) {
  std::vector<const report::XmlElement*> out;
  for (const report::XmlElement& e : t.extraChildren)
    if (e.name == "TfrxDialogPage") out.push_back(&e);
  return out;
}

std::string nameOf(const report::XmlElement& e) {
  for (const report::Attribute& a : e.attributes)
    if (a.name == "Name") return a.value;
  return e.name;
}

}  // namespace

DesignerWindow::DesignerWindow(std::unique_ptr<Document> doc, DesignerOptions options, QWidget* parent)
    : QDialog(parent), doc_(std::move(doc)), options_(std::move(options)) {
  setObjectName(QStringLiteral("DesignerWindow"));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setSizeGripEnabled(true);
  catalog_ = DataCatalog::build(doc_->tmpl(), options_.data.provider, options_.data.names);

  // A main window inside the dialog, for its menus, tool bars and docks.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  main_ = new QMainWindow(this);
  main_->setWindowFlags(Qt::Widget);  // the constructor makes every main window a window of its own
  layout->addWidget(main_);

  auto* central = new QWidget(main_);
  auto* centralLayout = new QVBoxLayout(central);
  centralLayout->setContentsMargins(0, 0, 0, 0);
  centralLayout->setSpacing(0);
  pages_ = new QTabBar(central);
  pages_->setObjectName(QStringLiteral("pages"));
  pages_->setShape(QTabBar::RoundedNorth);
  pages_->setDrawBase(true);
  centralLayout->addWidget(pages_);
  stack_ = new QStackedWidget(central);
  canvas_ = new DesignCanvas(*doc_, stack_);
  canvas_->setObjectName(QStringLiteral("canvas"));
  locked_ = new QPlainTextEdit(stack_);
  locked_->setObjectName(QStringLiteral("locked"));
  locked_->setReadOnly(true);
  stack_->addWidget(canvas_);
  stack_->addWidget(locked_);
  centralLayout->addWidget(stack_, 1);
  main_->setCentralWidget(central);

  inspector_ = new Inspector(*doc_, main_);
  inspector_->setCatalog(&catalog_);
  auto* inspectorDock = new QDockWidget(QStringLiteral("Vlastnosti"), main_);
  inspectorDock->setObjectName(QStringLiteral("inspectorDock"));
  inspectorDock->setWidget(inspector_);
  inspectorDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  main_->addDockWidget(Qt::RightDockWidgetArea, inspectorDock);

  tree_ = new DataTree(main_);
  auto* treeDock = new QDockWidget(QStringLiteral("Data"), main_);
  treeDock->setObjectName(QStringLiteral("dataDock"));
  treeDock->setWidget(tree_);
  treeDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  main_->addDockWidget(Qt::LeftDockWidgetArea, treeDock);

  problems_ = new QListWidget(main_);
  problems_->setObjectName(QStringLiteral("problems"));
  auto* problemDock = new QDockWidget(QStringLiteral("Kontrola sestavy"), main_);
  problemDock->setObjectName(QStringLiteral("problemDock"));
  problemDock->setWidget(problems_);
  problemDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  main_->addDockWidget(Qt::BottomDockWidgetArea, problemDock);
  main_->resizeDocks({problemDock}, {110}, Qt::Vertical);
  main_->resizeDocks({treeDock, inspectorDock}, {250, 330}, Qt::Horizontal);

  position_ = new QLabel(main_);
  main_->statusBar()->addPermanentWidget(position_);

  buildActions();
  buildMenus();

  connect(pages_, &QTabBar::currentChanged, this, &DesignerWindow::showPageTab);
  connect(canvas_, &DesignCanvas::positionChanged, this, [this](double x, double y) {
    position_->setText(QStringLiteral("x %1 mm   y %2 mm").arg(QLocale(QLocale::Czech).toString(x, 'f', 1),
                                                                QLocale(QLocale::Czech).toString(y, 'f', 1)));
  });
  connect(canvas_, &DesignCanvas::toolFinished, this, [this] { select_->setChecked(true); });
  connect(canvas_, &DesignCanvas::zoomChanged, this,
          [this](double z) { zoom_->setEditText(QStringLiteral("%1 %").arg(std::lround(z * 100))); });
  connect(canvas_, &DesignCanvas::editTextRequested, this, [this](ObjectRef ref) {
    const report::View* v = findObject(doc_->tmpl(), ref);
    if (!v) return;
    const bool memo = v->memo() != nullptr;
    std::string text = memo ? v->memo()->text : v->barcode()->expression;
    if (!inspector_->editExpression(text, memo, memo ? QStringLiteral("Text a výrazy") : QStringLiteral("Hodnota kódu")))
      return;
    doc_->execute(editObjects(
        doc_->tmpl(), {ref},
        [&](report::View& o) {
          if (report::MemoProps* m = o.memo()) m->text = text;
          else if (auto* b = std::get_if<report::BarcodeProps>(&o.props)) b->expression = text;
        },
        "Změnit text objektu " + v->name));
  });
  connect(problems_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const int page = item->data(kPageRole).toInt();
    if (page < 0 || page >= static_cast<int>(doc_->tmpl().pages.size())) return;
    Selection s;
    s.page = page;
    const QVariantList ref = item->data(kObjectRole).toList();
    if (ref.size() == 3) s.objects = {ObjectRef{ref[0].toInt(), ref[1].toInt(), ref[2].toInt()}};
    else s.band = item->data(kBandRole).toInt();
    doc_->select(s);
    canvas_->setFocus();
  });

  doc_->setListener([this](Document::Change c) { documentChanged(c); });
  resize(1280, 860);
  updatePages();
  syncViews();
  showProblems();
}

DesignerWindow::~DesignerWindow() { doc_->setListener({}); }

// ---------------------------------------------------------------------------------------------
// Actions and menus

void DesignerWindow::buildActions() {
  auto action = [this](const QString& text, const QKeySequence& key, auto slot) {
    auto* a = new QAction(text, this);
    if (!key.isEmpty()) a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this, slot);
    addAction(a);
    return a;
  };
  save_ = action(QStringLiteral("Uložit"), QKeySequence::Save, [this] { save(); });
  saveAs_ = action(QStringLiteral("Uložit jako…"), QKeySequence::SaveAs, [this] { saveAs(); });
  openData_ = action(QStringLiteral("Otevřít testovací data…"), QKeySequence(), [this] { openData(); });
  openData_->setVisible(static_cast<bool>(options_.openData));
  preview_ = action(QStringLiteral("Náhled"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { preview(); });
  check_ = action(QStringLiteral("Kontrola sestavy"), QKeySequence(Qt::Key_F9), [this] { runCheck(); });
  close_ = action(QStringLiteral("Zavřít"), QKeySequence(Qt::CTRL | Qt::Key_W), [this] { reject(); });
  undo_ = action(QStringLiteral("Zpět"), QKeySequence::Undo, [this] { doc_->undo(); });
  redo_ = action(QStringLiteral("Znovu"), QKeySequence::Redo, [this] { doc_->redo(); });
  cut_ = action(QStringLiteral("Vyjmout"), QKeySequence::Cut, [this] { cut(); });
  copy_ = action(QStringLiteral("Kopírovat"), QKeySequence::Copy, [this] { copy(); });
  paste_ = action(QStringLiteral("Vložit"), QKeySequence::Paste, [this] { paste(); });
  delete_ = action(QStringLiteral("Odstranit"), QKeySequence::Delete, [this] {
    const Selection& s = doc_->selection();
    if (!s.objects.empty()) doc_->execute(deleteObjects(doc_->tmpl(), s.objects));
    else if (s.band >= 0) doc_->execute(deleteBand(doc_->tmpl(), s.page, s.band));
  });
  selectAll_ = action(QStringLiteral("Vybrat vše"), QKeySequence::SelectAll, [this] {
    Selection s;
    s.page = canvas_->page();
    const auto& pages = doc_->tmpl().pages;
    if (s.page < 0 || s.page >= static_cast<int>(pages.size())) return;
    const report::ReportPage& p = pages[static_cast<size_t>(s.page)];
    for (const BandPlace& b : canvas_->layout().bands)
      for (size_t i = 0; i < p.bands[static_cast<size_t>(b.band)].objects.size(); ++i)
        s.objects.push_back({s.page, b.band, static_cast<int>(i)});
    for (size_t i = 0; i < p.objects.size(); ++i) s.objects.push_back({s.page, -1, static_cast<int>(i)});
    doc_->select(s);
  });

  tools_ = new QActionGroup(this);
  select_ = new QAction(QStringLiteral("Výběr"), tools_);
  select_->setCheckable(true);
  select_->setChecked(true);
  connect(select_, &QAction::triggered, this, [this] { canvas_->setInsertTool(std::nullopt); });
  for (const Tool& t : kTools) {
    auto* a = new QAction(QString::fromUtf8(t.text), tools_);
    a->setCheckable(true);
    a->setToolTip(QStringLiteral("Vložit: %1 (tažením na pás)").arg(QString::fromUtf8(t.text)));
    const NewObject kind = t.kind;
    connect(a, &QAction::triggered, this, [this, kind] { canvas_->setInsertTool(kind); });
  }

  const std::pair<const char*, AlignMode> aligns[] = {
      {"Zarovnat vlevo", AlignMode::Left},   {"Zarovnat na střed", AlignMode::HCenter},
      {"Zarovnat vpravo", AlignMode::Right}, {"Zarovnat nahoru", AlignMode::Top},
      {"Zarovnat na střed svisle", AlignMode::VCenter}, {"Zarovnat dolů", AlignMode::Bottom},
      {"Na střed pásu", AlignMode::CenterInBand}};
  for (const auto& [text, mode] : aligns) {
    const AlignMode m = mode;
    align_.push_back(action(QString::fromUtf8(text), QKeySequence(),
                            [this, m] { doc_->execute(alignObjects(doc_->tmpl(), doc_->selection().objects, m)); }));
  }
  const std::pair<const char*, SizeMode> sizes[] = {
      {"Stejná šířka", SizeMode::Width}, {"Stejná výška", SizeMode::Height}, {"Stejná velikost", SizeMode::Both}};
  for (const auto& [text, mode] : sizes) {
    const SizeMode m = mode;
    align_.push_back(action(QString::fromUtf8(text), QKeySequence(),
                            [this, m] { doc_->execute(sameSize(doc_->tmpl(), doc_->selection().objects, m)); }));
  }

  grid_ = action(QStringLiteral("Zobrazit mřížku"), QKeySequence(), [this](bool on) {
    GridSettings g = canvas_->grid();
    g.visible = on;
    canvas_->setGrid(g);
  });
  grid_->setCheckable(true);
  grid_->setChecked(canvas_->grid().visible);
  snap_ = action(QStringLiteral("Přichytávat k mřížce"), QKeySequence(), [this](bool on) {
    GridSettings g = canvas_->grid();
    g.snap = on;
    canvas_->setGrid(g);
  });
  snap_->setCheckable(true);
  snap_->setChecked(canvas_->grid().snap);
}

void DesignerWindow::buildMenus() {
  QMenuBar* bar = main_->menuBar();
  QMenu* file = bar->addMenu(QStringLiteral("&Soubor"));
  file->addAction(save_);
  file->addAction(saveAs_);
  file->addAction(openData_);
  file->addSeparator();
  file->addAction(preview_);
  file->addAction(check_);
  file->addSeparator();
  file->addAction(close_);

  QMenu* edit = bar->addMenu(QStringLiteral("Ú&pravy"));
  edit->addActions({undo_, redo_});
  edit->addSeparator();
  edit->addActions({cut_, copy_, paste_, delete_, selectAll_});

  QMenu* insert = bar->addMenu(QStringLiteral("&Vložit"));
  insert->addActions(tools_->actions().mid(1));
  insert->addSeparator();
  QMenu* bands = insert->addMenu(QStringLiteral("Pás"));
  for (report::BandType type : kBandTypes) {
    bands->addAction(qs(bandTypeName(type)), this, [this, type] {
      const Selection& s = doc_->selection();
      const int near = s.band >= 0 ? s.band : (s.objects.empty() ? -1 : s.objects.front().band);
      doc_->execute(addBand(doc_->tmpl(), canvas_->page(), type, near));
    });
  }
  insert->addAction(QStringLiteral("Stránka"), this, [this] { doc_->execute(addPage(doc_->tmpl())); });

  QMenu* arrange = bar->addMenu(QStringLiteral("&Zarovnat"));
  for (size_t i = 0; i < align_.size(); ++i) {
    if (i == 3 || i == 6 || i == 7) arrange->addSeparator();
    arrange->addAction(align_[i]);
  }

  QMenu* view = bar->addMenu(QStringLiteral("Zo&brazení"));
  view->addAction(grid_);
  view->addAction(snap_);
  QMenu* step = view->addMenu(QStringLiteral("Krok mřížky"));
  auto* steps = new QActionGroup(step);
  for (double mm : {0.5, 1.0, 2.0, 2.5, 5.0, 10.0}) {
    QAction* a = step->addAction(QLocale(QLocale::Czech).toString(mm) + QStringLiteral(" mm"));
    a->setCheckable(true);
    a->setChecked(mm == canvas_->grid().stepMm);
    steps->addAction(a);
    connect(a, &QAction::triggered, this, [this, mm] {
      GridSettings g = canvas_->grid();
      g.stepMm = mm;
      canvas_->setGrid(g);
    });
  }
  view->addSeparator();
  view->addAction(QStringLiteral("Zvětšit"), QKeySequence::ZoomIn, this, [this] { canvas_->setZoom(canvas_->zoom() * 1.25); });
  view->addAction(QStringLiteral("Zmenšit"), QKeySequence::ZoomOut, this, [this] { canvas_->setZoom(canvas_->zoom() * 0.8); });
  view->addAction(QStringLiteral("Skutečná velikost"), this, [this] { canvas_->setZoom(1); });
  view->addAction(QStringLiteral("Šířka stránky"), this, [this] { canvas_->zoomToPageWidth(); });
  view->addAction(QStringLiteral("Celá stránka"), this, [this] { canvas_->zoomToWholePage(); });
  view->addSeparator();
  for (QDockWidget* d : main_->findChildren<QDockWidget*>()) view->addAction(d->toggleViewAction());

  QToolBar* main = main_->addToolBar(QStringLiteral("Hlavní"));
  main->setObjectName(QStringLiteral("mainToolBar"));
  main->addActions({save_, preview_, check_});
  main->addSeparator();
  main->addActions({undo_, redo_});
  main->addSeparator();
  main->addActions({cut_, copy_, paste_, delete_});
  main->addSeparator();
  zoom_ = new QComboBox(main);
  zoom_->setObjectName(QStringLiteral("zoom"));
  zoom_->setEditable(true);
  zoom_->addItems({QStringLiteral("50 %"), QStringLiteral("75 %"), QStringLiteral("100 %"), QStringLiteral("150 %"),
                   QStringLiteral("200 %"), QStringLiteral("Šířka stránky"), QStringLiteral("Celá stránka")});
  zoom_->setEditText(QStringLiteral("100 %"));
  connect(zoom_, &QComboBox::textActivated, this, [this](const QString& text) {
    if (text == QStringLiteral("Šířka stránky")) canvas_->zoomToPageWidth();
    else if (text == QStringLiteral("Celá stránka")) canvas_->zoomToWholePage();
    else if (const double z = QString(text).remove(QLatin1Char('%')).trimmed().toDouble(); z > 0) canvas_->setZoom(z / 100);
  });
  main->addWidget(zoom_);

  QToolBar* objects = main_->addToolBar(QStringLiteral("Objekty"));
  objects->setObjectName(QStringLiteral("objectToolBar"));
  objects->addActions(tools_->actions());
  main_->addToolBarBreak();
  QToolBar* arrangeBar = main_->addToolBar(QStringLiteral("Zarovnání"));
  arrangeBar->setObjectName(QStringLiteral("alignToolBar"));
  arrangeBar->addActions({align_.begin(), align_.end()});
}

// ---------------------------------------------------------------------------------------------
// Following the document

void DesignerWindow::documentChanged(Document::Change change) {
  canvas_->documentChanged();
  if (change == Document::Change::Saved) saved_ = true;
  // The rest waits for the event loop: an editor of the inspector may be what changed it.
  if (syncPending_) return;
  syncPending_ = true;
  QTimer::singleShot(0, this, [this] {
    if (syncPending_) syncViews();
  });
}

void DesignerWindow::syncViews() {
  syncPending_ = false;
  DataCatalog catalog = DataCatalog::build(doc_->tmpl(), options_.data.provider, options_.data.names);
  bool same = catalog.datasets.size() == catalog_.datasets.size();
  for (size_t i = 0; same && i < catalog.datasets.size(); ++i)
    same = catalog.datasets[i].name == catalog_.datasets[i].name && catalog.datasets[i].available == catalog_.datasets[i].available &&
           catalog.datasets[i].fields.size() == catalog_.datasets[i].fields.size();
  catalog_ = std::move(catalog);
  if (!same || tree_->topLevelItemCount() == 0) tree_->show(catalog_, doc_->tmpl());
  inspector_->refresh();
  updatePages();
  updateActions();
  const QString file = doc_->path().empty() ? QStringLiteral("nová šablona") : QFileInfo(qs(doc_->path())).fileName();
  setWindowTitle(QStringLiteral("Návrhář sestav – %1%2").arg(file, doc_->modified() ? QStringLiteral(" *") : QString()));
}

void DesignerWindow::updateActions() {
  undo_->setEnabled(doc_->canUndo());
  undo_->setText(doc_->canUndo() ? QStringLiteral("Zpět: ") + qs(doc_->undoText()) : QStringLiteral("Zpět"));
  redo_->setEnabled(doc_->canRedo());
  redo_->setText(doc_->canRedo() ? QStringLiteral("Znovu: ") + qs(doc_->redoText()) : QStringLiteral("Znovu"));
  const Selection& s = doc_->selection();
  const bool objects = !s.objects.empty();
  cut_->setEnabled(objects);
  copy_->setEnabled(objects || s.band >= 0);
  delete_->setEnabled(objects || s.band >= 0);
  for (QAction* a : align_) a->setEnabled(s.objects.size() > 1);
  align_[6]->setEnabled(objects);
}

void DesignerWindow::updatePages() {
  const report::Template& t = doc_->tmpl();
  QStringList names;
  QList<int> tabs;
  for (size_t i = 0; i < t.pages.size(); ++i) {
    names << qs(t.pages[i].name) + (t.isSubreportPage(t.pages[i].name) ? QStringLiteral(" (podsestava)") : QString());
    tabs << static_cast<int>(i);
  }
  const auto dialogs = dialogPages(t);
  for (size_t i = 0; i < dialogs.size(); ++i) {
    names << qs(nameOf(*dialogs[i])) + QStringLiteral(" (dialog, zamčeno)");
    tabs << -1 - static_cast<int>(i);
  }
  if (!t.scriptText.empty()) {
    names << QStringLiteral("Skript (zamčeno)");
    tabs << kScriptTab;
  }
  bool same = pages_->count() == names.size();
  for (int i = 0; same && i < names.size(); ++i) same = pages_->tabText(i) == names[i];
  const QSignalBlocker block(pages_);
  if (!same) {
    while (pages_->count() > 0) pages_->removeTab(0);
    for (int i = 0; i < names.size(); ++i) {
      pages_->addTab(names[i]);
      pages_->setTabData(i, tabs[i]);
    }
  }
  // The tab follows the page of the selection while the canvas is shown.
  if (stack_->currentWidget() == canvas_)
    for (int i = 0; i < pages_->count(); ++i)
      if (pages_->tabData(i).toInt() == doc_->selection().page) pages_->setCurrentIndex(i);
}

void DesignerWindow::showPageTab(int tab) {
  if (tab < 0) return;
  const int which = pages_->tabData(tab).toInt();
  const report::Template& t = doc_->tmpl();
  if (which >= 0) {
    stack_->setCurrentWidget(canvas_);
    Selection s;
    s.page = which;
    doc_->select(s);
    canvas_->documentChanged();
    return;
  }
  stack_->setCurrentWidget(locked_);
  if (which == kScriptTab) {
    locked_->setPlainText(QStringLiteral("Skript sestavy. Návrhář ho neupravuje a neprovádí; v šabloně zůstane beze změny.\n\n") +
                          qs(t.scriptText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    return;
  }
  const auto dialogs = dialogPages(t);
  const size_t k = static_cast<size_t>(-1 - which);
  if (k >= dialogs.size()) return;
  QString text = QStringLiteral("Dialogová stránka %1. Návrhář ji neupravuje a sestava ji nezobrazuje; "
                                "v šabloně zůstane beze změny.\n\nPrvky:\n")
                     .arg(qs(nameOf(*dialogs[k])));
  for (const report::XmlElement& c : dialogs[k]->children) text += QStringLiteral("  %1 %2\n").arg(qs(c.name), qs(nameOf(c)));
  locked_->setPlainText(text);
}

// ---------------------------------------------------------------------------------------------
// Commands

bool DesignerWindow::save() {
  if (doc_->path().empty()) return saveAs();
  if (doc_->diskState() == Document::DiskState::Changed) {
    const auto answer = QMessageBox::question(
        this, QStringLiteral("Uložit šablonu"),
        QStringLiteral("Šablonu %1 mezitím změnil jiný program nebo uživatel.\nPřepsat ji vašimi úpravami?").arg(qs(doc_->path())),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) return false;
  }
  try {
    doc_->save();
  } catch (const std::exception& e) {
    QMessageBox::warning(this, QStringLiteral("Uložit šablonu"), QStringLiteral("Šablonu nelze uložit: %1").arg(qs(e.what())));
    return false;
  }
  main_->statusBar()->showMessage(QStringLiteral("Šablona je uložena."), 4000);
  return true;
}

bool DesignerWindow::saveAs() {
  const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Uložit šablonu jako"), qs(doc_->path()),
                                                    QStringLiteral("Šablony sestav (*.fr3)"));
  if (path.isEmpty()) return false;
  try {
    doc_->saveAs(path.toStdString());
  } catch (const std::exception& e) {
    QMessageBox::warning(this, QStringLiteral("Uložit šablonu"), QStringLiteral("Šablonu nelze uložit: %1").arg(qs(e.what())));
    return false;
  }
  return true;
}

void DesignerWindow::copy() {
  const std::string text = copyFragment(doc_->tmpl(), doc_->selection());
  if (text.empty()) return;
  auto* mime = new QMimeData;
  mime->setData(kFragmentMimeType, QByteArray::fromStdString(text));
  mime->setText(qs(text));
  QApplication::clipboard()->setMimeData(mime);
}

void DesignerWindow::cut() {
  copy();
  doc_->execute(deleteObjects(doc_->tmpl(), doc_->selection().objects));
}

void DesignerWindow::paste() {
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  if (!mime) return;
  const QByteArray text = mime->hasFormat(kFragmentMimeType) ? mime->data(kFragmentMimeType) : mime->text().toUtf8();
  auto command = pasteFragment(doc_->tmpl(), canvas_->page(), canvas_->targetBand(), text.toStdString());
  if (!command) {
    main_->statusBar()->showMessage(QStringLiteral("Schránka neobsahuje část šablony sestavy."), 4000);
    return;
  }
  doc_->execute(std::move(command));
}

void DesignerWindow::runCheck() {
  checked_ = checkReport(doc_->tmpl(), catalog_);
  showProblems();
  main_->statusBar()->showMessage(checked_.empty() ? QStringLiteral("Kontrola sestavy nenašla žádné problémy.")
                                                   : QStringLiteral("Kontrola sestavy: %1 problémů.").arg(checked_.size()),
                                  6000);
}

void DesignerWindow::showProblems() {
  problems_->clear();
  auto header = [this](const QString& text) {
    auto* item = new QListWidgetItem(text, problems_);
    QFont f = item->font();
    f.setBold(true);
    item->setFont(f);
    item->setData(kPageRole, -1);
  };
  if (!doc_->readerDiagnostics().empty()) {
    header(QStringLiteral("Při čtení šablony:"));
    for (const report::Diagnostic& d : doc_->readerDiagnostics()) {
      auto* item = new QListWidgetItem(
          (d.line > 0 ? QStringLiteral("řádek %1: ").arg(d.line) : QString()) + qs(d.message), problems_);
      item->setData(kPageRole, -1);
    }
  }
  if (!checked_.empty()) header(QStringLiteral("Kontrola sestavy:"));
  for (const Problem& p : checked_) {
    auto* item = new QListWidgetItem(qs(p.message), problems_);
    item->setData(kPageRole, p.page);
    item->setData(kBandRole, p.band);
    if (p.object) item->setData(kObjectRole, QVariantList{p.object->page, p.object->band, p.object->index});
    item->setToolTip(QStringLiteral("Klepnutím vyberete"));
  }
  if (!previewWarnings_.empty()) {
    header(QStringLiteral("Náhled:"));
    for (const std::string& w : previewWarnings_) new QListWidgetItem(qs(w), problems_);
  }
}

void DesignerWindow::preview() {
  const std::string folder = doc_->path().empty() ? std::string() : QFileInfo(qs(doc_->path())).absolutePath().toStdString() + "/";
  showPreview(this, doc_->tmpl(), options_.data.provider, folder, previewWarnings_);
  showProblems();
}

void DesignerWindow::openData() {
  if (!options_.openData) return;
  std::string error;
  TestData opened;
  if (!options_.openData(this, opened, error)) {
    if (!error.empty()) QMessageBox::warning(this, QStringLiteral("Testovací data"), qs(error));
    return;
  }
  options_.data = std::move(opened);
  syncViews();
}

// ---------------------------------------------------------------------------------------------
// Closing

bool DesignerWindow::maySave(const QString& question) {
  if (!doc_->modified()) return true;
  QMessageBox box(QMessageBox::Question, QStringLiteral("Návrhář sestav"), question, QMessageBox::NoButton, this);
  QPushButton* yes = box.addButton(QStringLiteral("Uložit"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("Neukládat"), QMessageBox::NoRole);
  QPushButton* cancel = box.addButton(QStringLiteral("Zrušit"), QMessageBox::RejectRole);
  box.setDefaultButton(yes);
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == no) return true;
  if (box.clickedButton() == yes) return save();
  return false;
}

void DesignerWindow::reject() {
  const QString file = doc_->path().empty() ? QStringLiteral("nová šablona") : QFileInfo(qs(doc_->path())).fileName();
  if (maySave(QStringLiteral("Šablona %1 je změněná. Uložit změny?").arg(file))) QDialog::reject();
}

}  // namespace ventor::designer
