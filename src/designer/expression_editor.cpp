#include "designer/expression_editor.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "designer/report_check.h"

namespace ventor::designer {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// What an item inserts: in a memo's text an expression in brackets, in an expression itself.
enum Role { kInsertRole = Qt::UserRole + 1, kHelpRole };

}  // namespace

ExpressionEditor::ExpressionEditor(const report::Template& t, const DataCatalog& catalog, bool memoText, QWidget* parent)
    : QDialog(parent), t_(t), data_(catalog), memoText_(memoText) {
  setWindowTitle(memoText ? QStringLiteral("Text a výrazy") : QStringLiteral("Výraz"));
  setObjectName(QStringLiteral("ExpressionEditor"));
  auto* layout = new QVBoxLayout(this);
  auto* split = new QSplitter(Qt::Horizontal, this);
  layout->addWidget(split, 1);

  auto* left = new QWidget(split);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  edit_ = new QPlainTextEdit(left);
  edit_->setObjectName(QStringLiteral("expression"));
  QFont mono = edit_->font();
  mono.setFamily(QStringLiteral("monospace"));
  mono.setStyleHint(QFont::Monospace);
  edit_->setFont(mono);
  leftLayout->addWidget(edit_, 1);
  verdict_ = new QLabel(left);
  verdict_->setObjectName(QStringLiteral("verdict"));
  verdict_->setWordWrap(true);
  verdict_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  leftLayout->addWidget(verdict_);
  help_ = new QLabel(left);
  help_->setWordWrap(true);
  help_->setStyleSheet(QStringLiteral("color: #555"));
  leftLayout->addWidget(help_);

  items_ = new QTreeWidget(split);
  items_->setObjectName(QStringLiteral("items"));
  items_->setHeaderLabels({QStringLiteral("Vložit dvojklikem")});
  items_->header()->setStretchLastSection(true);
  auto add = [&](QTreeWidgetItem* parentItem, const QString& name, const QString& insertText, const QString& help) {
    auto* it = new QTreeWidgetItem(parentItem, {name});
    it->setData(0, kInsertRole, insertText);
    it->setData(0, kHelpRole, help);
    it->setToolTip(0, help);
    return it;
  };
  // A memo's text takes its expressions in brackets; an expression names fields in <>.
  auto wrap = [&](const QString& e) { return memoText_ ? QStringLiteral("[") + e + QStringLiteral("]") : e; };
  auto* dataRoot = new QTreeWidgetItem(items_, {QStringLiteral("Data")});
  for (const DataSetInfo& ds : catalog.datasets) {
    auto* dsItem = new QTreeWidgetItem(dataRoot, {qs(ds.name) + (ds.available ? QString() : QStringLiteral(" (není v datech)"))});
    for (const FieldInfo& f : ds.fields) {
      const QString ref = qs(ds.name) + QStringLiteral(".\"") + qs(f.name) + QStringLiteral("\"");
      add(dsItem, qs(f.name), memoText_ ? wrap(ref) : QStringLiteral("<") + ref + QStringLiteral(">"),
          qs(fieldKindName(f.kind)));
    }
  }
  auto* varRoot = new QTreeWidgetItem(items_, {QStringLiteral("Proměnné sestavy")});
  auto addVariable = [&](QTreeWidgetItem* under, const report::Variable& v) {
    add(under, qs(v.name), memoText_ ? wrap(qs(v.name)) : QStringLiteral("<") + qs(v.name) + QStringLiteral(">"),
        QStringLiteral("hodnota: ") + qs(v.value));
  };
  for (const report::Variable& v : t.variables) addVariable(varRoot, v);
  for (const report::VariableCategory& c : t.variableCategories) {
    auto* cat = new QTreeWidgetItem(varRoot, {qs(c.name)});
    for (const report::Variable& v : c.variables) addVariable(cat, v);
  }
  auto* sysRoot = new QTreeWidgetItem(items_, {QStringLiteral("Systémové proměnné")});
  for (const Entry& e : systemVariables()) add(sysRoot, qs(e.name), wrap(qs(e.name)), qs(e.description));
  auto* fnRoot = new QTreeWidgetItem(items_, {QStringLiteral("Funkce")});
  for (const Entry& e : functions())
    add(fnRoot, qs(e.name), wrap(qs(e.name) + QStringLiteral("()")), qs(e.usage) + QStringLiteral(" – ") + qs(e.description));
  dataRoot->setExpanded(true);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Zrušit"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(edit_, &QPlainTextEdit::textChanged, this, &ExpressionEditor::check);
  connect(items_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* it) { insert(it); });
  connect(items_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* it) { help_->setText(it ? it->data(0, kHelpRole).toString() : QString()); });
  resize(760, 420);
  check();
}

void ExpressionEditor::setText(const QString& text) {
  QString s = text;
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  edit_->setPlainText(s);
}

QString ExpressionEditor::text() const {
  // The template keeps lines with CR LF, as the engine's designer writes them.
  QString s = edit_->toPlainText();
  s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return s;
}

QString ExpressionEditor::verdict() const { return verdict_->text(); }

void ExpressionEditor::check() {
  const std::vector<std::string> faults = checkExpression(t_, data_, edit_->toPlainText().toStdString(), memoText_);
  sound_ = faults.empty();
  QStringList lines;
  for (const std::string& f : faults) lines << qs(f);
  verdict_->setText(sound_ ? QStringLiteral("Výraz je v pořádku.") : lines.join(QLatin1Char('\n')));
  verdict_->setStyleSheet(sound_ ? QStringLiteral("color: #206020") : QStringLiteral("color: #B00000"));
}

void ExpressionEditor::insert(QTreeWidgetItem* item) {
  const QString text = item->data(0, kInsertRole).toString();
  if (text.isEmpty()) return;
  edit_->insertPlainText(text);
  if (text.endsWith(QStringLiteral("()")) || text.endsWith(QStringLiteral("()]"))) {
    // Into the parentheses, for the parameters.
    QTextCursor c = edit_->textCursor();
    c.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, text.endsWith(QLatin1Char(']')) ? 2 : 1);
    edit_->setTextCursor(c);
  }
  edit_->setFocus();
}

}  // namespace ventor::designer
