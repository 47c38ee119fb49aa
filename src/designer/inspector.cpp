#include "designer/inspector.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <cmath>

#include "designer/edits.h"
#include "designer/expression_editor.h"
#include "designer/format_editor.h"
#include "designer/page_layout.h"
#include "report/text/fonts.h"

namespace ventor::designer {

namespace {

using report::Band;
using report::BandType;
using report::View;

QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }
double mm(double px) { return px / kPxPerMm; }
double px(double mmValue) { return mmValue * kPxPerMm; }

// The Windows font names templates use; the installed face each stands for is shown beside it.
const QStringList kFonts = {QStringLiteral("Arial"),       QStringLiteral("Arial Narrow"), QStringLiteral("Times New Roman"),
                            QStringLiteral("Courier New"), QStringLiteral("Tahoma"),       QStringLiteral("Verdana"),
                            QStringLiteral("Calibri"),     QStringLiteral("Cambria"),      QStringLiteral("Georgia"),
                            QStringLiteral("Segoe UI"),    QStringLiteral("Symbol")};

template <class E>
QStringList names(std::initializer_list<E> values) {
  QStringList out;
  for (E v : values) out << qs(std::string(report::toString(v)));
  return out;
}

struct Paper {
  const char* name;
  int code;
  double w, h;
};
constexpr Paper kPapers[] = {{"A4", 9, 210, 297},        {"A3", 8, 297, 420},      {"A5", 11, 148, 210},
                             {"Letter", 1, 215.9, 279.4}, {"Legal", 5, 215.9, 355.6}};

QIcon swatch(report::Color c) {
  QPixmap pm(16, 16);
  if (c.isNone()) {
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(Qt::red);
    p.drawLine(0, 15, 15, 0);
  } else {
    pm.fill(QColor::fromRgb(c.rgb()));
  }
  return QIcon(pm);
}

report::Color fromQColor(const QColor& q) { return report::Color{static_cast<int32_t>(q.red() | q.green() << 8 | q.blue() << 16)}; }

}  // namespace

Inspector::Inspector(Document& doc, QWidget* parent) : QWidget(parent), doc_(doc) {
  setObjectName(QStringLiteral("Inspector"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("inspectorTitle"));
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  title_->setWordWrap(true);
  layout->addWidget(title_);
  tree_ = new QTreeWidget(this);
  tree_->setColumnCount(2);
  tree_->setHeaderLabels({QStringLiteral("Vlastnost"), QStringLiteral("Hodnota")});
  tree_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  tree_->header()->setStretchLastSection(true);
  tree_->setRootIsDecorated(true);
  tree_->setSelectionMode(QAbstractItemView::NoSelection);
  tree_->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(tree_);
  refresh();
}

// ---------------------------------------------------------------------------------------------
// Rows

QTreeWidgetItem* Inspector::category(const QString& name) {
  auto* item = new QTreeWidgetItem(tree_, {name});
  item->setFirstColumnSpanned(true);
  QFont f = item->font(0);
  f.setBold(true);
  item->setFont(0, f);
  item->setExpanded(true);
  return item;
}

void Inspector::addRow(QTreeWidgetItem* cat, const QString& label, QWidget* editor) {
  auto* item = new QTreeWidgetItem(cat, {label});
  tree_->setItemWidget(item, 1, editor);
}

void Inspector::addNumber(QTreeWidgetItem* cat, const QString& key, const QString& label, double value, double min,
                          double max, int decimals, const QString& suffix, std::function<void(double)> set) {
  auto* e = new QDoubleSpinBox;
  e->setObjectName(key);
  e->setRange(min, max);
  e->setDecimals(decimals);
  e->setSuffix(suffix);
  e->setValue(value);
  e->setKeyboardTracking(false);  // one edit when the value is entered, not one per key
  e->setLocale(QLocale(QLocale::Czech));
  connect(e, &QDoubleSpinBox::valueChanged, this, [set = std::move(set)](double v) { set(v); });
  addRow(cat, label, e);
}

void Inspector::addInteger(QTreeWidgetItem* cat, const QString& key, const QString& label, int value, int min, int max,
                           std::function<void(int)> set) {
  auto* e = new QSpinBox;
  e->setObjectName(key);
  e->setRange(min, max);
  e->setValue(value);
  e->setKeyboardTracking(false);
  connect(e, &QSpinBox::valueChanged, this, [set = std::move(set)](int v) { set(v); });
  addRow(cat, label, e);
}

void Inspector::addCheck(QTreeWidgetItem* cat, const QString& key, const QString& label, bool value,
                         std::function<void(bool)> set) {
  auto* e = new QCheckBox;
  e->setObjectName(key);
  e->setChecked(value);
  connect(e, &QCheckBox::toggled, this, [set = std::move(set)](bool v) { set(v); });
  addRow(cat, label, e);
}

void Inspector::addText(QTreeWidgetItem* cat, const QString& key, const QString& label, const std::string& value,
                        std::function<void(std::string)> set, std::function<void()> more) {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(1);
  auto* e = new QLineEdit(box);
  e->setObjectName(key);
  // Lines of a memo show as one; the CR LF between them is kept unless the line is edited.
  QString shown = qs(value);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("¶"));
  e->setText(shown);
  e->setCursorPosition(0);
  connect(e, &QLineEdit::editingFinished, this, [e, set = std::move(set), shown] {
    if (e->text() == shown) return;
    QString text = e->text();
    text.replace(QStringLiteral("¶"), QStringLiteral("\r\n"));
    set(ss(text));
  });
  row->addWidget(e, 1);
  if (more) {
    auto* b = new QToolButton(box);
    b->setObjectName(key + QStringLiteral(".more"));
    b->setText(QStringLiteral("…"));
    b->setToolTip(QStringLiteral("Otevřít editor výrazů"));
    connect(b, &QToolButton::clicked, this, [more = std::move(more)] { more(); });
    row->addWidget(b);
  }
  addRow(cat, label, box);
}

void Inspector::addChoice(QTreeWidgetItem* cat, const QString& key, const QString& label, const QStringList& items,
                          int current, std::function<void(int)> set) {
  auto* e = new QComboBox;
  e->setObjectName(key);
  e->addItems(items);
  e->setCurrentIndex(current);
  connect(e, &QComboBox::activated, this, [set = std::move(set)](int i) { set(i); });
  addRow(cat, label, e);
}

void Inspector::addCombo(QTreeWidgetItem* cat, const QString& key, const QString& label, const QStringList& items,
                         const std::string& value, std::function<void(std::string)> set) {
  auto* e = new QComboBox;
  e->setObjectName(key);
  e->setEditable(true);
  e->addItems(items);
  e->setEditText(qs(value));
  const QString before = qs(value);
  auto commit = [e, before, set = std::move(set)] {
    if (e->currentText() != before) set(ss(e->currentText()));
  };
  connect(e, &QComboBox::activated, this, commit);
  connect(e->lineEdit(), &QLineEdit::editingFinished, this, commit);
  addRow(cat, label, e);
}

void Inspector::addColor(QTreeWidgetItem* cat, const QString& key, const QString& label, report::Color value,
                         bool allowNone, std::function<void(report::Color)> set) {
  auto* b = new QToolButton;
  b->setObjectName(key);
  b->setIcon(swatch(value));
  b->setText(value.isNone() ? QStringLiteral("žádná") : QColor::fromRgb(value.rgb()).name());
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  b->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(b);
  menu->addAction(QStringLiteral("Vybrat barvu…"), this, [this, value, set] {
    const QColor c = QColorDialog::getColor(value.isNone() ? Qt::white : QColor::fromRgb(value.rgb()), this);
    if (c.isValid()) set(fromQColor(c));
  });
  if (allowNone) menu->addAction(QStringLiteral("Žádná (průhledná)"), this, [set] { set(report::kNoColor); });
  b->setMenu(menu);
  addRow(cat, label, b);
}

void Inspector::addInfo(QTreeWidgetItem* cat, const QString& label, const QString& text) {
  auto* l = new QLabel(text);
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  l->setToolTip(text);  // the whole text where the column is narrower
  addRow(cat, label, l);
}

// ---------------------------------------------------------------------------------------------
// Edits

void Inspector::changeObjects(const QString& what, const std::function<void(View&)>& change) {
  doc_.execute(editObjects(doc_.tmpl(), doc_.selection().objects, change, "Změnit " + ss(what)));
}

void Inspector::changeBand(int band, const QString& what, const std::function<void(Band&)>& change) {
  doc_.execute(editBand(doc_.tmpl(), doc_.selection().page, band, change, "Změnit " + ss(what)));
}

void Inspector::changePage(const QString& what, const std::function<void(report::ReportPage&)>& change) {
  doc_.execute(editPage(doc_.tmpl(), doc_.selection().page, change, "Změnit " + ss(what)));
}

bool Inspector::editExpression(std::string& text, bool memoText, const QString& title) {
  const DataCatalog empty;
  ExpressionEditor editor(doc_.tmpl(), catalog_ ? *catalog_ : empty, memoText, this);
  editor.setWindowTitle(title);
  editor.setText(qs(text));
  if (editor.exec() != QDialog::Accepted) return false;
  text = ss(editor.text());
  return true;
}

// ---------------------------------------------------------------------------------------------
// What is shown

void Inspector::refresh() {
  // The editors go at once (the view would only schedule them): refresh never runs inside
  // one of their signals.
  for (QTreeWidgetItemIterator it(tree_); *it; ++it) delete tree_->itemWidget(*it, 1);
  tree_->clear();
  const Selection& s = doc_.selection();
  const auto& pages = doc_.tmpl().pages;
  if (s.page < 0 || s.page >= static_cast<int>(pages.size())) {
    title_->setText(QStringLiteral("Šablona nemá stránku sestavy."));
    return;
  }
  if (!s.objects.empty()) showObjects();
  else if (s.band >= 0 && s.band < static_cast<int>(pages[static_cast<size_t>(s.page)].bands.size())) showBand(s.band);
  else showPage();
}

void Inspector::addFont(QTreeWidgetItem* cat, const report::Font& font, bool parentFont, bool canInherit,
                        std::function<void(const std::function<void(report::Font&, bool&)>&)> change) {
  if (canInherit)
    addCheck(cat, QStringLiteral("ParentFont"), QStringLiteral("Písmo nadřazeného"), parentFont,
             [change](bool v) { change([v](report::Font&, bool& parent) { parent = v; }); });
  QStringList fonts;
  for (const QString& f : kFonts)
    fonts << f + QStringLiteral(" (") + qs(report::FontRegistry::instance().mappedFamily(ss(f))) + QStringLiteral(")");
  // The list shows which installed face stands in; the template keeps the Windows name.
  addCombo(cat, QStringLiteral("Font.Name"), QStringLiteral("Písmo"), fonts, font.name, [change](std::string name) {
    const size_t cut = name.find(" (");
    if (cut != std::string::npos) name.resize(cut);
    if (name.empty()) return;
    change([name](report::Font& f, bool& parent) {
      f.name = name;
      parent = false;
    });
  });
  addInfo(cat, QStringLiteral("Nahrazeno písmem"), qs(report::FontRegistry::instance().mappedFamily(font.name)));
  addNumber(cat, QStringLiteral("Font.Size"), QStringLiteral("Velikost"), std::round(font.pointSize() * 4) / 4, 1, 400, 2,
            QStringLiteral(" b"), [change](double pt) {
              change([pt](report::Font& f, bool& parent) {
                f.height = -static_cast<int>(std::lround(pt * 96.0 / 72.0));
                parent = false;
              });
            });
  const std::pair<const char*, uint8_t> styles[] = {{"Tučné", report::kBold}, {"Kurzíva", report::kItalic},
                                                    {"Podtržené", report::kUnderline}, {"Přeškrtnuté", report::kStrikeOut}};
  const char* keys[] = {"Font.Bold", "Font.Italic", "Font.Underline", "Font.StrikeOut"};
  for (size_t i = 0; i < std::size(styles); ++i) {
    const uint8_t bit = styles[i].second;
    addCheck(cat, QString::fromLatin1(keys[i]), QString::fromUtf8(styles[i].first), font.style & bit, [change, bit](bool on) {
      change([on, bit](report::Font& f, bool& parent) {
        f.style = static_cast<uint8_t>(on ? f.style | bit : f.style & ~bit);
        parent = false;
      });
    });
  }
  addColor(cat, QStringLiteral("Font.Color"), QStringLiteral("Barva písma"), font.color, false, [change](report::Color c) {
    change([c](report::Font& f, bool& parent) {
      f.color = c;
      parent = false;
    });
  });
}

void Inspector::addFrame(QTreeWidgetItem* cat, const report::Frame& frame,
                         std::function<void(const std::function<void(report::Frame&)>&)> change) {
  const std::pair<const char*, uint8_t> sides[] = {{"Rámeček vlevo", report::kFrameLeft}, {"Rámeček nahoře", report::kFrameTop},
                                                   {"Rámeček vpravo", report::kFrameRight}, {"Rámeček dole", report::kFrameBottom}};
  const char* keys[] = {"Frame.Left", "Frame.Top", "Frame.Right", "Frame.Bottom"};
  for (size_t i = 0; i < std::size(sides); ++i) {
    const uint8_t bit = sides[i].second;
    addCheck(cat, QString::fromLatin1(keys[i]), QString::fromUtf8(sides[i].first), frame.has(static_cast<report::FrameSide>(bit)),
             [change, bit](bool on) {
               change([on, bit](report::Frame& f) { f.sides = static_cast<uint8_t>(on ? f.sides | bit : f.sides & ~bit); });
             });
  }
  addChoice(cat, QStringLiteral("Frame.Style"), QStringLiteral("Styl čáry"),
            names({report::LineStyle::Solid, report::LineStyle::Dash, report::LineStyle::Dot, report::LineStyle::DashDot,
                   report::LineStyle::DashDotDot, report::LineStyle::Double}),
            static_cast<int>(frame.style),
            [change](int i) { change([i](report::Frame& f) { f.style = static_cast<report::LineStyle>(i); }); });
  addNumber(cat, QStringLiteral("Frame.Width"), QStringLiteral("Šířka čáry"), frame.width, 0, 100, 2, QStringLiteral(" px"),
            [change](double w) { change([w](report::Frame& f) { f.width = w; }); });
  addColor(cat, QStringLiteral("Frame.Color"), QStringLiteral("Barva čáry"), frame.color, true,
           [change](report::Color c) { change([c](report::Frame& f) { f.color = c; }); });
  addCheck(cat, QStringLiteral("Frame.DropShadow"), QStringLiteral("Stín"), frame.dropShadow,
           [change](bool on) { change([on](report::Frame& f) { f.dropShadow = on; }); });
}

void Inspector::addInheritedInfo(QTreeWidgetItem* cat) {
  addInfo(cat, QStringLiteral("Původ"), QStringLiteral("šablona %1").arg(qs(doc_.tmpl().parent.name)));
  addInfo(cat, QStringLiteral("Úpravy"), QStringLiteral("jen v ní; zde beze změny"));
}

void Inspector::showObjects() {
  const Selection& sel = doc_.selection();
  const View* first = findObject(doc_.tmpl(), sel.objects.front());
  if (!first) return;
  const View& v = *first;
  const bool many = sel.objects.size() > 1;
  title_->setText(many ? QStringLiteral("%1 vybrané objekty (hodnoty prvního: %2)").arg(sel.objects.size()).arg(qs(v.name))
                       : QStringLiteral("%1: %2").arg(qs(objectKindName(v)), qs(v.name)));
  if (isLocked(v)) {
    auto* cat = category(QStringLiteral("Obecné"));
    addInfo(cat, QStringLiteral("Jméno"), qs(v.name));
    addInfo(cat, QStringLiteral("Druh"), v.inherited ? qs(objectKindName(v)) : qs(v.elementName));
    if (v.inherited) addInheritedInfo(cat);
    else addInfo(cat, QStringLiteral("Úpravy"), QStringLiteral("Tento druh objektu návrhář nemění; uloží se beze změny."));
    return;
  }
  auto objects = [this](const QString& what, std::function<void(View&)> f) { changeObjects(what, f); };

  auto* general = category(QStringLiteral("Obecné"));
  if (!many)
    addText(general, QStringLiteral("Name"), QStringLiteral("Jméno"), v.name, [this](std::string name) {
      if (name.empty()) return;
      changeObjects(QStringLiteral("jméno"), [name](View& o) { o.name = name; });
    });
  addInfo(general, QStringLiteral("Druh"), qs(objectKindName(v)));
  addCheck(general, QStringLiteral("Visible"), QStringLiteral("Viditelný"), v.visible,
           [objects](bool b) { objects(QStringLiteral("viditelnost"), [b](View& o) { o.visible = b; }); });
  addCheck(general, QStringLiteral("Printable"), QStringLiteral("Tisknout"), v.printable,
           [objects](bool b) { objects(QStringLiteral("tisk"), [b](View& o) { o.printable = b; }); });

  auto* place = category(QStringLiteral("Poloha a velikost"));
  const QString unit = QStringLiteral(" mm");
  addNumber(place, QStringLiteral("Left"), QStringLiteral("Vlevo"), mm(v.left), -10000, 10000, 2, unit,
            [objects](double x) { objects(QStringLiteral("polohu"), [x](View& o) { o.left = px(x); }); });
  addNumber(place, QStringLiteral("Top"), QStringLiteral("Nahoře"), mm(v.top), -10000, 10000, 2, unit,
            [objects](double y) { objects(QStringLiteral("polohu"), [y](View& o) { o.top = px(y); }); });
  const bool line = v.kind == report::ObjectKind::Line;
  addNumber(place, QStringLiteral("Width"), QStringLiteral("Šířka"), mm(v.width), line ? -10000 : 0, 10000, 2, unit,
            [objects](double w) { objects(QStringLiteral("šířku"), [w](View& o) { o.width = px(w); }); });
  addNumber(place, QStringLiteral("Height"), QStringLiteral("Výška"), mm(v.height), line ? -10000 : 0, 10000, 2, unit,
            [objects](double h) { objects(QStringLiteral("výšku"), [h](View& o) { o.height = px(h); }); });
  addChoice(place, QStringLiteral("Align"), QStringLiteral("Zarovnání v pásu"),
            names({report::Align::None, report::Align::Left, report::Align::Right, report::Align::Center,
                   report::Align::Width, report::Align::Bottom, report::Align::Client}),
            static_cast<int>(v.align),
            [objects](int i) { objects(QStringLiteral("zarovnání"), [i](View& o) { o.align = static_cast<report::Align>(i); }); });
  addChoice(place, QStringLiteral("StretchMode"), QStringLiteral("Natahování"),
            names({report::StretchMode::DontStretch, report::StretchMode::ActualHeight, report::StretchMode::MaxHeight}),
            static_cast<int>(v.stretchMode), [objects](int i) {
              objects(QStringLiteral("natahování"), [i](View& o) { o.stretchMode = static_cast<report::StretchMode>(i); });
            });
  addChoice(place, QStringLiteral("ShiftMode"), QStringLiteral("Posun"),
            names({report::ShiftMode::Always, report::ShiftMode::WhenOverlapped, report::ShiftMode::DontShift}),
            static_cast<int>(v.shiftMode), [objects](int i) {
              objects(QStringLiteral("posun"), [i](View& o) { o.shiftMode = static_cast<report::ShiftMode>(i); });
            });

  if (const report::MemoProps* m = v.memo()) {
    auto* text = category(QStringLiteral("Text"));
    auto memo = [objects](const QString& what, std::function<void(report::MemoProps&)> f) {
      objects(what, [f](View& o) {
        if (report::MemoProps* mp = o.memo()) f(*mp);
      });
    };
    const std::string current = m->text;
    addText(text, QStringLiteral("Text"), QStringLiteral("Text"), m->text,
            [memo](std::string t) { memo(QStringLiteral("text"), [t](report::MemoProps& mp) { mp.text = t; }); },
            [this, memo, current] {
              std::string t = current;
              if (editExpression(t, true, QStringLiteral("Text a výrazy")))
                memo(QStringLiteral("text"), [t](report::MemoProps& mp) { mp.text = t; });
            });
    addCheck(text, QStringLiteral("AllowExpressions"), QStringLiteral("Výrazy v textu"), m->allowExpressions,
             [memo](bool b) { memo(QStringLiteral("výrazy"), [b](report::MemoProps& mp) { mp.allowExpressions = b; }); });
    addChoice(text, QStringLiteral("HAlign"), QStringLiteral("Vodorovně"),
              names({report::HAlign::Left, report::HAlign::Right, report::HAlign::Center, report::HAlign::Block}),
              static_cast<int>(m->hAlign), [memo](int i) {
                memo(QStringLiteral("zarovnání"), [i](report::MemoProps& mp) { mp.hAlign = static_cast<report::HAlign>(i); });
              });
    addChoice(text, QStringLiteral("VAlign"), QStringLiteral("Svisle"),
              names({report::VAlign::Top, report::VAlign::Center, report::VAlign::Bottom}), static_cast<int>(m->vAlign),
              [memo](int i) {
                memo(QStringLiteral("zarovnání"), [i](report::MemoProps& mp) { mp.vAlign = static_cast<report::VAlign>(i); });
              });
    addCheck(text, QStringLiteral("WordWrap"), QStringLiteral("Zalamovat řádky"), m->wordWrap,
             [memo](bool b) { memo(QStringLiteral("zalamování"), [b](report::MemoProps& mp) { mp.wordWrap = b; }); });
    addCheck(text, QStringLiteral("AutoWidth"), QStringLiteral("Šířka podle textu"), m->autoWidth,
             [memo](bool b) { memo(QStringLiteral("šířku podle textu"), [b](report::MemoProps& mp) { mp.autoWidth = b; }); });
    addCheck(text, QStringLiteral("Clipped"), QStringLiteral("Oříznout text"), m->clipped,
             [memo](bool b) { memo(QStringLiteral("oříznutí"), [b](report::MemoProps& mp) { mp.clipped = b; }); });
    addCheck(text, QStringLiteral("HideZeros"), QStringLiteral("Skrýt nuly"), m->hideZeros,
             [memo](bool b) { memo(QStringLiteral("skrytí nul"), [b](report::MemoProps& mp) { mp.hideZeros = b; }); });
    addCheck(text, QStringLiteral("AllowHTMLTags"), QStringLiteral("Značky HTML"), m->allowHtmlTags,
             [memo](bool b) { memo(QStringLiteral("značky HTML"), [b](report::MemoProps& mp) { mp.allowHtmlTags = b; }); });
    addNumber(text, QStringLiteral("GapX"), QStringLiteral("Okraj vodorovně"), m->gapX, 0, 1000, 2, QStringLiteral(" px"),
              [memo](double g) { memo(QStringLiteral("okraj"), [g](report::MemoProps& mp) { mp.gapX = g; }); });
    addNumber(text, QStringLiteral("GapY"), QStringLiteral("Okraj svisle"), m->gapY, 0, 1000, 2, QStringLiteral(" px"),
              [memo](double g) { memo(QStringLiteral("okraj"), [g](report::MemoProps& mp) { mp.gapY = g; }); });
    addNumber(text, QStringLiteral("LineSpacing"), QStringLiteral("Řádkování"), m->lineSpacing, 0, 1000, 2,
              QStringLiteral(" px"),
              [memo](double g) { memo(QStringLiteral("řádkování"), [g](report::MemoProps& mp) { mp.lineSpacing = g; }); });
    addNumber(text, QStringLiteral("Rotation"), QStringLiteral("Otočení"), v.rotation, -360, 360, 0, QStringLiteral("°"),
              [objects](double r) { objects(QStringLiteral("otočení"), [r](View& o) { o.rotation = r; }); });
    // The display format: a summary here, its own editor with a live sample.
    auto* fmt = new QToolButton;
    fmt->setObjectName(QStringLiteral("DisplayFormat"));
    fmt->setText(qs(describeFormat(m->displayFormat)) + QStringLiteral(" …"));
    const report::DisplayFormat df = m->displayFormat;
    connect(fmt, &QToolButton::clicked, this, [this, memo, df] {
      FormatEditor editor(df, this);
      if (editor.exec() != QDialog::Accepted) return;
      const report::DisplayFormat f = editor.format();
      memo(QStringLiteral("formát"), [f](report::MemoProps& mp) { mp.displayFormat = f; });
    });
    addRow(text, QStringLiteral("Formát zobrazení"), fmt);
  }

  if (const report::LineProps* l = v.line()) {
    auto* cat = category(QStringLiteral("Čára"));
    auto change = [objects](const QString& what, std::function<void(report::LineProps&)> f) {
      objects(what, [f](View& o) {
        if (auto* lp = std::get_if<report::LineProps>(&o.props)) f(*lp);
      });
    };
    addCheck(cat, QStringLiteral("ArrowStart"), QStringLiteral("Šipka na začátku"), l->arrowStart,
             [change](bool b) { change(QStringLiteral("šipku"), [b](report::LineProps& lp) { lp.arrowStart = b; }); });
    addCheck(cat, QStringLiteral("ArrowEnd"), QStringLiteral("Šipka na konci"), l->arrowEnd,
             [change](bool b) { change(QStringLiteral("šipku"), [b](report::LineProps& lp) { lp.arrowEnd = b; }); });
  }
  if (const report::ShapeProps* sh = v.shape()) {
    auto* cat = category(QStringLiteral("Tvar"));
    addChoice(cat, QStringLiteral("Shape"), QStringLiteral("Tvar"),
              names({report::ShapeKind::Rectangle, report::ShapeKind::RoundRectangle, report::ShapeKind::Ellipse,
                     report::ShapeKind::Triangle, report::ShapeKind::Diamond, report::ShapeKind::Diagonal1,
                     report::ShapeKind::Diagonal2}),
              static_cast<int>(sh->shape), [objects](int i) {
                objects(QStringLiteral("tvar"), [i](View& o) {
                  if (auto* sp = std::get_if<report::ShapeProps>(&o.props)) sp->shape = static_cast<report::ShapeKind>(i);
                });
              });
  }
  if (const report::PictureProps* pic = v.picture()) {
    auto* cat = category(QStringLiteral("Obrázek"));
    auto change = [objects](const QString& what, std::function<void(report::PictureProps&)> f) {
      objects(what, [f](View& o) {
        if (report::PictureProps* pp = o.picture()) f(*pp);
      });
    };
    addText(cat, QStringLiteral("FileLink"), QStringLiteral("Soubor"), pic->fileLink,
            [change](std::string t) { change(QStringLiteral("soubor"), [t](report::PictureProps& pp) { pp.fileLink = t; }); });
    // An image of any format Qt reads goes in as PNG, in the class the engine's files use.
    auto* load = new QToolButton;
    load->setObjectName(QStringLiteral("Picture.Load"));
    load->setText(pic->image.empty() ? QStringLiteral("Načíst obrázek…") : QStringLiteral("Jiný obrázek…"));
    connect(load, &QToolButton::clicked, this, [this, change] {
      const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Obrázek"), QString(),
                                                        QStringLiteral("Obrázky (*.png *.jpg *.jpeg *.bmp *.gif)"));
      if (file.isEmpty()) return;
      QImage image;
      if (!image.load(file)) {
        QMessageBox::warning(this, QStringLiteral("Obrázek"), QStringLiteral("Soubor %1 není obrázek, který lze načíst.").arg(file));
        return;
      }
      QByteArray png;
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      image.save(&buffer, "PNG");
      report::EmbeddedImage embedded;
      embedded.format = report::ImageFormat::Png;
      embedded.className = "TPNGObject";
      embedded.data = png.toStdString();
      change(QStringLiteral("obrázek"), [embedded](report::PictureProps& pp) { pp.image = embedded; });
    });
    addRow(cat, QStringLiteral("Obrázek"), load);
    if (!pic->image.empty())
      addCheck(cat, QStringLiteral("Picture.Keep"), QStringLiteral("Ponechat obrázek"), true, [change](bool keep) {
        if (!keep) change(QStringLiteral("obrázek"), [](report::PictureProps& pp) { pp.image = report::EmbeddedImage{}; });
      });
    addCheck(cat, QStringLiteral("Stretched"), QStringLiteral("Roztáhnout"), pic->stretched,
             [change](bool b) { change(QStringLiteral("roztažení"), [b](report::PictureProps& pp) { pp.stretched = b; }); });
    addCheck(cat, QStringLiteral("KeepAspectRatio"), QStringLiteral("Zachovat poměr stran"), pic->keepAspectRatio,
             [change](bool b) { change(QStringLiteral("poměr stran"), [b](report::PictureProps& pp) { pp.keepAspectRatio = b; }); });
    addCheck(cat, QStringLiteral("Center"), QStringLiteral("Na střed"), pic->center,
             [change](bool b) { change(QStringLiteral("vystředění"), [b](report::PictureProps& pp) { pp.center = b; }); });
  }
  if (const report::BarcodeProps* bar = v.barcode()) {
    auto* cat = category(QStringLiteral("Kód"));
    auto change = [objects](const QString& what, std::function<void(report::BarcodeProps&)> f) {
      objects(what, [f](View& o) {
        if (auto* bp = std::get_if<report::BarcodeProps>(&o.props)) f(*bp);
      });
    };
    const QStringList types = bar->twoD ? QStringList{QStringLiteral("bcCodeQR"), QStringLiteral("bcCodePDF417"),
                                                      QStringLiteral("bcCodeDataMatrix"), QStringLiteral("bcCodeAztec")}
                                        : QStringList{QStringLiteral("bcCode128"), QStringLiteral("bcCode39"),
                                                      QStringLiteral("bcCodeEAN13"), QStringLiteral("bcCodeEAN8"),
                                                      QStringLiteral("bcCodeCodabar"), QStringLiteral("bcCode2_5_interleaved")};
    addCombo(cat, QStringLiteral("BarType"), QStringLiteral("Druh kódu"), types, bar->barType,
             [change](std::string t) { change(QStringLiteral("druh kódu"), [t](report::BarcodeProps& bp) { bp.barType = t; }); });
    const std::string expr = bar->expression;
    addText(cat, QStringLiteral("Expression"), QStringLiteral("Výraz"), bar->expression,
            [change](std::string t) { change(QStringLiteral("výraz"), [t](report::BarcodeProps& bp) { bp.expression = t; }); },
            [this, change, expr] {
              std::string t = expr;
              if (editExpression(t, false, QStringLiteral("Hodnota kódu")))
                change(QStringLiteral("výraz"), [t](report::BarcodeProps& bp) { bp.expression = t; });
            });
    addText(cat, QStringLiteral("BarText"), QStringLiteral("Pevná hodnota"), bar->text,
            [change](std::string t) { change(QStringLiteral("hodnotu"), [t](report::BarcodeProps& bp) { bp.text = t; }); });
    if (!bar->twoD) {
      addCheck(cat, QStringLiteral("ShowText"), QStringLiteral("Zobrazit text"), bar->showText,
               [change](bool b) { change(QStringLiteral("text kódu"), [b](report::BarcodeProps& bp) { bp.showText = b; }); });
      addCheck(cat, QStringLiteral("CalcCheckSum"), QStringLiteral("Kontrolní číslice"), bar->calcCheckSum,
               [change](bool b) { change(QStringLiteral("kontrolní číslici"), [b](report::BarcodeProps& bp) { bp.calcCheckSum = b; }); });
    }
  }
  if (const report::CheckBoxProps* cb = v.checkBox()) {
    auto* cat = category(QStringLiteral("Zaškrtnutí"));
    addCheck(cat, QStringLiteral("Checked"), QStringLiteral("Zaškrtnuto"), cb->checked, [objects](bool b) {
      objects(QStringLiteral("zaškrtnutí"), [b](View& o) {
        if (auto* cp = std::get_if<report::CheckBoxProps>(&o.props)) cp->checked = b;
      });
    });
  }
  if (const report::SubreportProps* sub = v.subreport()) {
    auto* cat = category(QStringLiteral("Podsestava"));
    QStringList pages;
    for (const report::ReportPage& p : doc_.tmpl().pages) pages << qs(p.name);
    addCombo(cat, QStringLiteral("Page"), QStringLiteral("Stránka"), pages, sub->page, [objects](std::string p) {
      objects(QStringLiteral("stránku podsestavy"), [p](View& o) {
        if (auto* sp = std::get_if<report::SubreportProps>(&o.props)) sp->page = p;
      });
    });
  }

  auto* dataCat = category(QStringLiteral("Data"));
  QStringList datasets{QString()};
  QStringList fields{QString()};
  if (catalog_) {
    for (const DataSetInfo& d : catalog_->datasets) datasets << qs(d.name);
    if (const DataSetInfo* d = catalog_->find(doc_.tmpl().dataSetAlias(v.dataSet, v.dataSetName)))
      for (const FieldInfo& f : d->fields) fields << qs(f.name);
  }
  addCombo(dataCat, QStringLiteral("DataSet"), QStringLiteral("Datová sada"), datasets, v.dataSetName,
           [this, objects](std::string name) {
             std::string component;
             for (const report::DataSetRef& d : doc_.tmpl().datasets)
               if (d.dataSetName == name) component = d.dataSet;
             objects(QStringLiteral("datovou sadu"), [name, component](View& o) {
               o.dataSetName = name;
               o.dataSet = component;
             });
           });
  addCombo(dataCat, QStringLiteral("DataField"), QStringLiteral("Pole"), fields, v.dataField,
           [objects](std::string f) { objects(QStringLiteral("pole"), [f](View& o) { o.dataField = f; }); });

  if (v.kind != report::ObjectKind::Line) {
    auto* colors = category(QStringLiteral("Barvy"));
    addColor(colors, QStringLiteral("Fill.BackColor"), QStringLiteral("Pozadí"), v.fill.backColor, true,
             [objects](report::Color c) { objects(QStringLiteral("pozadí"), [c](View& o) { o.fill.backColor = c; }); });
  }
  auto* frame = category(v.kind == report::ObjectKind::Line ? QStringLiteral("Čára") : QStringLiteral("Rámeček"));
  addFrame(frame, v.frame, [objects](const std::function<void(report::Frame&)>& f) {
    objects(QStringLiteral("rámeček"), [f](View& o) { f(o.frame); });
  });
  if (v.memo() || v.barcode() || v.kind == report::ObjectKind::Rich) {
    auto* font = category(QStringLiteral("Písmo"));
    addFont(font, v.font, v.parentFont, true, [objects](const std::function<void(report::Font&, bool&)>& f) {
      objects(QStringLiteral("písmo"), [f](View& o) { f(o.font, o.parentFont); });
    });
  }
  if (!v.events.empty()) {
    auto* events = category(QStringLiteral("Skript (beze změny)"));
    for (const report::Attribute& a : v.events) addInfo(events, qs(a.name), qs(a.value));
  }
}

void Inspector::showBand(int index) {
  const report::ReportPage& page = doc_.tmpl().pages[static_cast<size_t>(doc_.selection().page)];
  const Band& b = page.bands[static_cast<size_t>(index)];
  title_->setText(QStringLiteral("%1: %2").arg(qs(bandTypeName(b.type)), qs(b.name)));
  if (isLocked(b)) {
    auto* cat = category(QStringLiteral("Obecné"));
    addInfo(cat, QStringLiteral("Jméno"), qs(b.name));
    addInheritedInfo(cat);
    addInfo(cat, QStringLiteral("Objekty"), QStringLiteral("nové lze vložit"));
    return;
  }
  auto band = [this, index](const QString& what, std::function<void(Band&)> f) { changeBand(index, what, f); };

  auto* general = category(QStringLiteral("Obecné"));
  addText(general, QStringLiteral("Name"), QStringLiteral("Jméno"), b.name, [band](std::string n) {
    if (!n.empty()) band(QStringLiteral("jméno"), [n](Band& x) { x.name = n; });
  });
  addNumber(general, QStringLiteral("Height"), QStringLiteral("Výška"), mm(b.height), 0, 10000, 2, QStringLiteral(" mm"),
            [band](double h) { band(QStringLiteral("výšku"), [h](Band& x) { x.height = px(h); }); });
  addCheck(general, QStringLiteral("Visible"), QStringLiteral("Viditelný"), b.visible,
           [band](bool v) { band(QStringLiteral("viditelnost"), [v](Band& x) { x.visible = v; }); });
  addCheck(general, QStringLiteral("Stretched"), QStringLiteral("Výška podle obsahu"), b.stretched,
           [band](bool v) { band(QStringLiteral("natahování"), [v](Band& x) { x.stretched = v; }); });
  addCheck(general, QStringLiteral("AllowSplit"), QStringLiteral("Dělit přes stránky"), b.allowSplit,
           [band](bool v) { band(QStringLiteral("dělení"), [v](Band& x) { x.allowSplit = v; }); });
  addCheck(general, QStringLiteral("StartNewPage"), QStringLiteral("Začít novou stránku"), b.startNewPage,
           [band](bool v) { band(QStringLiteral("novou stránku"), [v](Band& x) { x.startNewPage = v; }); });
  QStringList children{QString()};
  for (const Band& other : page.bands)
    if (other.type == BandType::Child && other.name != b.name) children << qs(other.name);
  addCombo(general, QStringLiteral("Child"), QStringLiteral("Připojený pás"), children, b.child,
           [band](std::string c) { band(QStringLiteral("připojený pás"), [c](Band& x) { x.child = c; }); });
  addCheck(general, QStringLiteral("KeepChild"), QStringLiteral("Držet s připojeným"), b.keepChild,
           [band](bool v) { band(QStringLiteral("držení"), [v](Band& x) { x.keepChild = v; }); });
  const std::string outline = b.outlineText;
  addText(general, QStringLiteral("OutlineText"), QStringLiteral("Osnova"), b.outlineText,
          [band](std::string t) { band(QStringLiteral("osnovu"), [t](Band& x) { x.outlineText = t; }); },
          [this, band, outline] {
            std::string t = outline;
            if (editExpression(t, false, QStringLiteral("Text osnovy")))
              band(QStringLiteral("osnovu"), [t](Band& x) { x.outlineText = t; });
          });

  if (b.isDataBand()) {
    auto* dataCat = category(QStringLiteral("Data"));
    QStringList datasets{QString()};
    if (catalog_)
      for (const DataSetInfo& d : catalog_->datasets) datasets << qs(d.name);
    addCombo(dataCat, QStringLiteral("DataSet"), QStringLiteral("Datová sada"), datasets,
             doc_.tmpl().dataSetAlias(b.dataSet, b.dataSetName), [this, band](std::string name) {
               std::string component;
               for (const report::DataSetRef& d : doc_.tmpl().datasets)
                 if (d.dataSetName == name) component = d.dataSet;
               band(QStringLiteral("datovou sadu"), [name, component](Band& x) {
                 x.dataSetName = name;
                 x.dataSet = component;
               });
             });
    addInteger(dataCat, QStringLiteral("RowCount"), QStringLiteral("Počet řádků bez dat"), b.rowCount, 0, 100000,
               [band](int n) { band(QStringLiteral("počet řádků"), [n](Band& x) { x.rowCount = n; }); });
    const std::string filter = b.filter;
    addText(dataCat, QStringLiteral("Filter"), QStringLiteral("Filtr"), b.filter,
            [band](std::string t) { band(QStringLiteral("filtr"), [t](Band& x) { x.filter = t; }); },
            [this, band, filter] {
              std::string t = filter;
              if (editExpression(t, false, QStringLiteral("Filtr záznamů")))
                band(QStringLiteral("filtr"), [t](Band& x) { x.filter = t; });
            });
    addCheck(dataCat, QStringLiteral("PrintIfDetailEmpty"), QStringLiteral("Tisknout i bez podřízených"), b.printIfDetailEmpty,
             [band](bool v) { band(QStringLiteral("tisk bez podřízených"), [v](Band& x) { x.printIfDetailEmpty = v; }); });
    addCheck(dataCat, QStringLiteral("KeepTogether"), QStringLiteral("Držet pohromadě"), b.keepTogether,
             [band](bool v) { band(QStringLiteral("držení pohromadě"), [v](Band& x) { x.keepTogether = v; }); });
    addCheck(dataCat, QStringLiteral("KeepHeader"), QStringLiteral("Držet se záhlavím"), b.keepHeader,
             [band](bool v) { band(QStringLiteral("držení záhlaví"), [v](Band& x) { x.keepHeader = v; }); });
    addCheck(dataCat, QStringLiteral("KeepFooter"), QStringLiteral("Držet se zápatím"), b.keepFooter,
             [band](bool v) { band(QStringLiteral("držení zápatí"), [v](Band& x) { x.keepFooter = v; }); });
    addCheck(dataCat, QStringLiteral("FooterAfterEach"), QStringLiteral("Zápatí po každém záznamu"), b.footerAfterEach,
             [band](bool v) { band(QStringLiteral("zápatí po záznamu"), [v](Band& x) { x.footerAfterEach = v; }); });
    addInteger(dataCat, QStringLiteral("Columns"), QStringLiteral("Sloupce"), b.columns, 0, 100,
               [band](int n) { band(QStringLiteral("sloupce"), [n](Band& x) { x.columns = n; }); });
    addNumber(dataCat, QStringLiteral("ColumnWidth"), QStringLiteral("Šířka sloupce"), mm(b.columnWidth), 0, 10000, 2,
              QStringLiteral(" mm"), [band](double w) { band(QStringLiteral("šířku sloupce"), [w](Band& x) { x.columnWidth = px(w); }); });
    addNumber(dataCat, QStringLiteral("ColumnGap"), QStringLiteral("Mezera sloupců"), mm(b.columnGap), 0, 10000, 2,
              QStringLiteral(" mm"), [band](double w) { band(QStringLiteral("mezeru sloupců"), [w](Band& x) { x.columnGap = px(w); }); });
  }
  if (b.type == BandType::GroupHeader) {
    auto* group = category(QStringLiteral("Skupina"));
    const std::string condition = b.condition;
    addText(group, QStringLiteral("Condition"), QStringLiteral("Podmínka"), b.condition,
            [band](std::string t) { band(QStringLiteral("podmínku"), [t](Band& x) { x.condition = t; }); },
            [this, band, condition] {
              std::string t = condition;
              if (editExpression(t, false, QStringLiteral("Podmínka skupiny")))
                band(QStringLiteral("podmínku"), [t](Band& x) { x.condition = t; });
            });
    addCheck(group, QStringLiteral("KeepTogether"), QStringLiteral("Držet pohromadě"), b.keepTogether,
             [band](bool v) { band(QStringLiteral("držení pohromadě"), [v](Band& x) { x.keepTogether = v; }); });
    addCheck(group, QStringLiteral("ReprintOnNewPage"), QStringLiteral("Opakovat na nové stránce"), b.reprintOnNewPage,
             [band](bool v) { band(QStringLiteral("opakování"), [v](Band& x) { x.reprintOnNewPage = v; }); });
    addCheck(group, QStringLiteral("ResetPageNumbers"), QStringLiteral("Číslovat stránky znovu"), b.resetPageNumbers,
             [band](bool v) { band(QStringLiteral("číslování"), [v](Band& x) { x.resetPageNumbers = v; }); });
  }
  if (b.type == BandType::Header) {
    auto* header = category(QStringLiteral("Záhlaví"));
    addCheck(header, QStringLiteral("ReprintOnNewPage"), QStringLiteral("Opakovat na nové stránce"), b.reprintOnNewPage,
             [band](bool v) { band(QStringLiteral("opakování"), [v](Band& x) { x.reprintOnNewPage = v; }); });
  }
  if (b.type == BandType::GroupFooter) {
    auto* footer = category(QStringLiteral("Zápatí skupiny"));
    addCheck(footer, QStringLiteral("HideIfSingleDataRecord"), QStringLiteral("Skrýt u jediného záznamu"), b.hideIfSingleDataRecord,
             [band](bool v) { band(QStringLiteral("skrytí"), [v](Band& x) { x.hideIfSingleDataRecord = v; }); });
  }
  if (b.type == BandType::PageHeader || b.type == BandType::PageFooter) {
    auto* pageCat = category(QStringLiteral("Tisk"));
    addCheck(pageCat, QStringLiteral("PrintOnFirstPage"), QStringLiteral("Na první stránce"), b.printOnFirstPage,
             [band](bool v) { band(QStringLiteral("tisk na první stránce"), [v](Band& x) { x.printOnFirstPage = v; }); });
    if (b.type == BandType::PageFooter)
      addCheck(pageCat, QStringLiteral("PrintOnLastPage"), QStringLiteral("Na poslední stránce"), b.printOnLastPage,
               [band](bool v) { band(QStringLiteral("tisk na poslední stránce"), [v](Band& x) { x.printOnLastPage = v; }); });
  }
  if (b.type == BandType::ReportSummary) {
    auto* sum = category(QStringLiteral("Tisk"));
    addCheck(sum, QStringLiteral("PrintAtBottom"), QStringLiteral("Na konec stránky"), b.printAtBottom,
             [band](bool v) { band(QStringLiteral("tisk na konec"), [v](Band& x) { x.printAtBottom = v; }); });
  }
  if (b.type == BandType::Overlay) {
    auto* over = category(QStringLiteral("Tisk"));
    addCheck(over, QStringLiteral("PrintOnTop"), QStringLiteral("Nad obsahem stránky"), b.printOnTop,
             [band](bool v) { band(QStringLiteral("tisk nad obsahem"), [v](Band& x) { x.printOnTop = v; }); });
  }
  auto* colors = category(QStringLiteral("Barvy"));
  addColor(colors, QStringLiteral("Fill.BackColor"), QStringLiteral("Pozadí"), b.fill.backColor, true,
           [band](report::Color c) { band(QStringLiteral("pozadí"), [c](Band& x) { x.fill.backColor = c; }); });
  auto* frame = category(QStringLiteral("Rámeček"));
  addFrame(frame, b.frame,
           [band](const std::function<void(report::Frame&)>& f) { band(QStringLiteral("rámeček"), [f](Band& x) { f(x.frame); }); });
  auto* font = category(QStringLiteral("Písmo"));
  addFont(font, b.font, b.parentFont, true, [band](const std::function<void(report::Font&, bool&)>& f) {
    band(QStringLiteral("písmo"), [f](Band& x) { f(x.font, x.parentFont); });
  });
}

void Inspector::showPage() {
  const report::ReportPage& p = doc_.tmpl().pages[static_cast<size_t>(doc_.selection().page)];
  title_->setText(QStringLiteral("Stránka %1").arg(qs(p.name)));
  if (isLocked(p)) {
    auto* cat = category(QStringLiteral("Obecné"));
    addInfo(cat, QStringLiteral("Jméno"), qs(p.name));
    addInheritedInfo(cat);
    return;
  }
  auto page = [this](const QString& what, std::function<void(report::ReportPage&)> f) { changePage(what, f); };

  auto* general = category(QStringLiteral("Obecné"));
  addText(general, QStringLiteral("Name"), QStringLiteral("Jméno"), p.name, [page](std::string n) {
    if (!n.empty()) page(QStringLiteral("jméno stránky"), [n](report::ReportPage& x) { x.name = n; });
  });
  addCheck(general, QStringLiteral("Visible"), QStringLiteral("Tisknout stránku"), p.visible,
           [page](bool v) { page(QStringLiteral("tisk stránky"), [v](report::ReportPage& x) { x.visible = v; }); });

  auto* paper = category(QStringLiteral("Papír"));
  QStringList papers;
  int current = static_cast<int>(std::size(kPapers));
  for (size_t i = 0; i < std::size(kPapers); ++i) {
    papers << QString::fromLatin1(kPapers[i].name);
    if (kPapers[i].code == p.paperSize) current = static_cast<int>(i);
  }
  papers << QStringLiteral("Vlastní");
  addChoice(paper, QStringLiteral("PaperSize"), QStringLiteral("Formát"), papers, current, [page](int i) {
    if (i < 0 || i >= static_cast<int>(std::size(kPapers))) {
      page(QStringLiteral("formát papíru"), [](report::ReportPage& x) { x.paperSize = 256; });
      return;
    }
    const Paper pp = kPapers[static_cast<size_t>(i)];
    page(QStringLiteral("formát papíru"), [pp](report::ReportPage& x) {
      x.paperSize = pp.code;
      const bool landscape = x.orientation == report::Orientation::Landscape;
      x.paperWidth = landscape ? pp.h : pp.w;
      x.paperHeight = landscape ? pp.w : pp.h;
    });
  });
  addChoice(paper, QStringLiteral("Orientation"), QStringLiteral("Orientace"),
            {QStringLiteral("na výšku"), QStringLiteral("na šířku")}, static_cast<int>(p.orientation), [page](int i) {
              page(QStringLiteral("orientaci"), [i](report::ReportPage& x) {
                const auto o = static_cast<report::Orientation>(i);
                if (o == x.orientation) return;
                x.orientation = o;
                std::swap(x.paperWidth, x.paperHeight);
              });
            });
  addNumber(paper, QStringLiteral("PaperWidth"), QStringLiteral("Šířka"), p.paperWidth, 1, 5000, 1, QStringLiteral(" mm"),
            [page](double w) { page(QStringLiteral("šířku papíru"), [w](report::ReportPage& x) { x.paperWidth = w, x.paperSize = 256; }); });
  addNumber(paper, QStringLiteral("PaperHeight"), QStringLiteral("Výška"), p.paperHeight, 1, 5000, 1, QStringLiteral(" mm"),
            [page](double h) { page(QStringLiteral("výšku papíru"), [h](report::ReportPage& x) { x.paperHeight = h, x.paperSize = 256; }); });
  auto* margins = category(QStringLiteral("Okraje"));
  addNumber(margins, QStringLiteral("LeftMargin"), QStringLiteral("Levý"), p.leftMargin, 0, 1000, 1, QStringLiteral(" mm"),
            [page](double v) { page(QStringLiteral("okraj"), [v](report::ReportPage& x) { x.leftMargin = v; }); });
  addNumber(margins, QStringLiteral("RightMargin"), QStringLiteral("Pravý"), p.rightMargin, 0, 1000, 1, QStringLiteral(" mm"),
            [page](double v) { page(QStringLiteral("okraj"), [v](report::ReportPage& x) { x.rightMargin = v; }); });
  addNumber(margins, QStringLiteral("TopMargin"), QStringLiteral("Horní"), p.topMargin, 0, 1000, 1, QStringLiteral(" mm"),
            [page](double v) { page(QStringLiteral("okraj"), [v](report::ReportPage& x) { x.topMargin = v; }); });
  addNumber(margins, QStringLiteral("BottomMargin"), QStringLiteral("Dolní"), p.bottomMargin, 0, 1000, 1, QStringLiteral(" mm"),
            [page](double v) { page(QStringLiteral("okraj"), [v](report::ReportPage& x) { x.bottomMargin = v; }); });
  auto* columns = category(QStringLiteral("Sloupce"));
  addInteger(columns, QStringLiteral("Columns"), QStringLiteral("Počet sloupců"), p.columns, 0, 50,
             [page](int n) { page(QStringLiteral("sloupce"), [n](report::ReportPage& x) { x.columns = n; }); });
  addNumber(columns, QStringLiteral("ColumnWidth"), QStringLiteral("Šířka sloupce"), p.columnWidth, 0, 5000, 1,
            QStringLiteral(" mm"), [page](double w) { page(QStringLiteral("šířku sloupce"), [w](report::ReportPage& x) { x.columnWidth = w; }); });
  auto* print = category(QStringLiteral("Tisk"));
  addCheck(print, QStringLiteral("TitleBeforeHeader"), QStringLiteral("Titulek nad záhlavím"), p.titleBeforeHeader,
           [page](bool v) { page(QStringLiteral("pořadí titulku"), [v](report::ReportPage& x) { x.titleBeforeHeader = v; }); });
  addCheck(print, QStringLiteral("PrintOnPreviousPage"), QStringLiteral("Pokračovat na předchozí stránce"), p.printOnPreviousPage,
           [page](bool v) { page(QStringLiteral("pokračování"), [v](report::ReportPage& x) { x.printOnPreviousPage = v; }); });
  addCheck(print, QStringLiteral("EndlessHeight"), QStringLiteral("Nekonečná výška"), p.endlessHeight,
           [page](bool v) { page(QStringLiteral("nekonečnou výšku"), [v](report::ReportPage& x) { x.endlessHeight = v; }); });
  auto* font = category(QStringLiteral("Písmo stránky"));
  addFont(font, p.font, false, false, [page](const std::function<void(report::Font&, bool&)>& f) {
    page(QStringLiteral("písmo stránky"), [f](report::ReportPage& x) {
      bool ignored = false;
      f(x.font, ignored);
    });
  });
}

}  // namespace ventor::designer
