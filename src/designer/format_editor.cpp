#include "designer/format_editor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "report/expr/format.h"
#include "report/fr3/properties.h"
#include "util/datetime.h"
#include "util/formats.h"

namespace ventor::designer {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Patterns offered for each kind; any other can be typed.
QStringList patternsOf(report::FormatKind kind) {
  switch (kind) {
    case report::FormatKind::Numeric:
      return {QStringLiteral("%2.2n"), QStringLiteral("%2.2m"), QStringLiteral("%2.2f"), QStringLiteral("%2.0n"),
              QStringLiteral("%g"), QStringLiteral("#,##0.00"), QStringLiteral("0.000")};
    case report::FormatKind::DateTime:
      return {QStringLiteral("dd.mm.yyyy"), QStringLiteral("d.m.yyyy"), QStringLiteral("dd.mm.yyyy hh:nn"),
              QStringLiteral("hh:nn"), QStringLiteral("mmmm yyyy")};
    case report::FormatKind::Boolean: return {QStringLiteral("Ne,Ano"), QStringLiteral("0,1")};
    case report::FormatKind::Text: return {};
  }
  return {};
}

QString defaultSample(report::FormatKind kind) {
  switch (kind) {
    case report::FormatKind::Numeric: return QStringLiteral("1234,5");
    case report::FormatKind::DateTime: return QStringLiteral("31.12.2024 14:30");
    case report::FormatKind::Boolean: return QStringLiteral("ano");
    case report::FormatKind::Text: return QStringLiteral("Text");
  }
  return {};
}

}  // namespace

util::Value sampleValue(report::FormatKind kind, const std::string& text) {
  switch (kind) {
    case report::FormatKind::Numeric:
      if (auto v = report::fr3::parseNumber(text)) return *v;
      return text;
    case report::FormatKind::DateTime:
      if (auto v = util::StrToDateTime(text, util::Formats())) return util::DateTime{*v};
      return text;
    case report::FormatKind::Boolean: {
      const QString t = qs(text).trimmed().toLower();
      return t == QStringLiteral("ano") || t == QStringLiteral("true") || t == QStringLiteral("1");
    }
    case report::FormatKind::Text: return text;
  }
  return text;
}

std::string describeFormat(const report::DisplayFormat& f) {
  switch (f.kind) {
    case report::FormatKind::Text: return "text";
    case report::FormatKind::Numeric: return "číslo " + f.formatStr;
    case report::FormatKind::DateTime: return "datum " + f.formatStr;
    case report::FormatKind::Boolean: return "ano/ne " + f.formatStr;
  }
  return {};
}

FormatEditor::FormatEditor(const report::DisplayFormat& format, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Formát zobrazení"));
  setObjectName(QStringLiteral("FormatEditor"));
  auto* form = new QFormLayout(this);
  kind_ = new QComboBox(this);
  kind_->setObjectName(QStringLiteral("kind"));
  kind_->addItems({QStringLiteral("Text (bez formátu)"), QStringLiteral("Číslo"), QStringLiteral("Datum a čas"),
                   QStringLiteral("Logická hodnota")});
  kind_->setCurrentIndex(static_cast<int>(format.kind));
  form->addRow(QStringLiteral("Druh:"), kind_);
  pattern_ = new QComboBox(this);
  pattern_->setObjectName(QStringLiteral("pattern"));
  pattern_->setEditable(true);
  form->addRow(QStringLiteral("Vzor:"), pattern_);
  decimal_ = new QLineEdit(qs(format.decimalSeparator), this);
  decimal_->setObjectName(QStringLiteral("decimal"));
  decimal_->setPlaceholderText(QStringLiteral("podle nastavení počítače"));
  form->addRow(QStringLiteral("Desetinný oddělovač:"), decimal_);
  thousand_ = new QLineEdit(qs(format.thousandSeparator), this);
  thousand_->setObjectName(QStringLiteral("thousand"));
  thousand_->setPlaceholderText(QStringLiteral("podle nastavení počítače"));
  form->addRow(QStringLiteral("Oddělovač tisíců:"), thousand_);
  value_ = new QLineEdit(this);
  value_->setObjectName(QStringLiteral("value"));
  form->addRow(QStringLiteral("Vzorová hodnota:"), value_);
  sample_ = new QLabel(this);
  sample_->setObjectName(QStringLiteral("sample"));
  QFont bold = sample_->font();
  bold.setBold(true);
  sample_->setFont(bold);
  form->addRow(QStringLiteral("Vytiskne se:"), sample_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Zrušit"));
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  kindChanged();
  pattern_->setEditText(qs(format.formatStr));
  connect(kind_, &QComboBox::currentIndexChanged, this, &FormatEditor::kindChanged);
  connect(pattern_, &QComboBox::editTextChanged, this, &FormatEditor::update);
  connect(decimal_, &QLineEdit::textChanged, this, &FormatEditor::update);
  connect(thousand_, &QLineEdit::textChanged, this, &FormatEditor::update);
  connect(value_, &QLineEdit::textChanged, this, &FormatEditor::update);
  update();
}

void FormatEditor::kindChanged() {
  const auto kind = static_cast<report::FormatKind>(kind_->currentIndex());
  const QString text = pattern_->currentText();
  pattern_->blockSignals(true);
  pattern_->clear();
  pattern_->addItems(patternsOf(kind));
  pattern_->setEditText(patternsOf(kind).contains(text) || kind == report::FormatKind::Text
                            ? (kind == report::FormatKind::Text ? QString() : text)
                            : patternsOf(kind).value(0));
  pattern_->setEnabled(kind != report::FormatKind::Text);
  pattern_->blockSignals(false);
  value_->blockSignals(true);
  value_->setText(defaultSample(kind));
  value_->blockSignals(false);
  update();
}

report::DisplayFormat FormatEditor::format() const {
  report::DisplayFormat f;
  f.kind = static_cast<report::FormatKind>(kind_->currentIndex());
  f.formatStr = f.kind == report::FormatKind::Text ? std::string() : pattern_->currentText().toStdString();
  f.decimalSeparator = decimal_->text().toStdString();
  f.thousandSeparator = thousand_->text().toStdString();
  return f;
}

QString FormatEditor::sample() const { return sample_->text(); }

void FormatEditor::setSampleValue(const QString& value) { value_->setText(value); }

void FormatEditor::update() {
  const report::DisplayFormat f = format();
  const report::Locale locale = report::Locale::fromSettings(util::Formats());
  sample_->setText(qs(report::formatDisplay(sampleValue(f.kind, value_->text().toStdString()), f, false, locale)));
}

}  // namespace ventor::designer
