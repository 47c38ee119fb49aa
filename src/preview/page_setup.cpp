#include "preview/page_setup.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ventor::preview {

namespace {

// Papers with their Windows DMPAPER_* codes and portrait sizes in mm.
struct Paper {
  const char* name;
  int code;
  double width, height;
};
constexpr Paper kPapers[] = {
    {"A4", 9, 210, 297},      {"A3", 8, 297, 420},         {"A5", 11, 148, 210},
    {"B5", 13, 182, 257},     {"Letter", 1, 215.9, 279.4}, {"Legal", 5, 215.9, 355.6},
};
constexpr int kCustom = 256;

QDoubleSpinBox* millimetres(QWidget* parent, double max) {
  auto* s = new QDoubleSpinBox(parent);
  s->setRange(0, max);
  s->setDecimals(1);
  s->setSuffix(QStringLiteral(" mm"));
  return s;
}

}  // namespace

PageSetupDialog::PageSetupDialog(const package::TdmFR::PageSetup& setup, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Vzhled stránky"));
  auto* layout = new QVBoxLayout(this);

  auto* paperBox = new QGroupBox(QStringLiteral("Papír"), this);
  auto* paperLayout = new QFormLayout(paperBox);
  paper_ = new QComboBox(paperBox);
  for (const Paper& p : kPapers) paper_->addItem(QString::fromLatin1(p.name), p.code);
  paper_->addItem(QStringLiteral("Vlastní velikost"), kCustom);
  width_ = millimetres(paperBox, 5000);
  height_ = millimetres(paperBox, 5000);
  width_->setMinimum(10);
  height_->setMinimum(10);
  paperLayout->addRow(QStringLiteral("&Formát:"), paper_);
  paperLayout->addRow(QStringLiteral("Šíř&ka:"), width_);
  paperLayout->addRow(QStringLiteral("&Výška:"), height_);
  layout->addWidget(paperBox);

  auto* orientationBox = new QGroupBox(QStringLiteral("Orientace"), this);
  auto* orientationLayout = new QHBoxLayout(orientationBox);
  portrait_ = new QRadioButton(QStringLiteral("Na &výšku"), orientationBox);
  landscape_ = new QRadioButton(QStringLiteral("Na &šířku"), orientationBox);
  orientationLayout->addWidget(portrait_);
  orientationLayout->addWidget(landscape_);
  layout->addWidget(orientationBox);

  auto* marginsBox = new QGroupBox(QStringLiteral("Okraje"), this);
  auto* margins = new QGridLayout(marginsBox);
  left_ = millimetres(marginsBox, 500);
  right_ = millimetres(marginsBox, 500);
  top_ = millimetres(marginsBox, 500);
  bottom_ = millimetres(marginsBox, 500);
  auto addMargin = [&](int row, int column, const QString& text, QDoubleSpinBox* spin) {
    auto* label = new QLabel(text, marginsBox);
    label->setBuddy(spin);
    margins->addWidget(label, row, column);
    margins->addWidget(spin, row, column + 1);
  };
  addMargin(0, 0, QStringLiteral("&Levý:"), left_);
  addMargin(0, 2, QStringLiteral("&Pravý:"), right_);
  addMargin(1, 0, QStringLiteral("&Horní:"), top_);
  addMargin(1, 2, QStringLiteral("&Dolní:"), bottom_);
  layout->addWidget(marginsBox);

  auto* note = new QLabel(QStringLiteral("Sestava se na zvolený papír připraví znovu."), this);
  note->setWordWrap(true);
  layout->addWidget(note);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(QStringLiteral("Zpět"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  updating_ = true;
  const int index = paper_->findData(setup.paperSize);
  paper_->setCurrentIndex(index >= 0 ? index : paper_->count() - 1);
  width_->setValue(setup.widthMm);
  height_->setValue(setup.heightMm);
  (setup.orientation == report::Orientation::Landscape ? landscape_ : portrait_)->setChecked(true);
  left_->setValue(setup.leftMm);
  right_->setValue(setup.rightMm);
  top_->setValue(setup.topMm);
  bottom_->setValue(setup.bottomMm);
  updating_ = false;
  const bool custom = paper_->currentData().toInt() == kCustom;
  width_->setEnabled(custom);
  height_->setEnabled(custom);

  connect(paper_, &QComboBox::currentIndexChanged, this, &PageSetupDialog::paperChosen);
  connect(portrait_, &QRadioButton::toggled, this, &PageSetupDialog::orientationChosen);
}

void PageSetupDialog::paperChosen() {
  const int code = paper_->currentData().toInt();
  width_->setEnabled(code == kCustom);
  height_->setEnabled(code == kCustom);
  for (const Paper& p : kPapers) {
    if (p.code != code) continue;
    const bool landscape = landscape_->isChecked();
    updating_ = true;
    width_->setValue(landscape ? p.height : p.width);
    height_->setValue(landscape ? p.width : p.height);
    updating_ = false;
  }
}

void PageSetupDialog::orientationChosen() {
  if (updating_) return;
  // The sizes follow the orientation: the longer side across for landscape.
  const double a = width_->value(), b = height_->value();
  const bool landscape = landscape_->isChecked();
  updating_ = true;
  width_->setValue(landscape ? std::max(a, b) : std::min(a, b));
  height_->setValue(landscape ? std::min(a, b) : std::max(a, b));
  updating_ = false;
}

package::TdmFR::PageSetup PageSetupDialog::setup() const {
  package::TdmFR::PageSetup s;
  s.paperSize = paper_->currentData().toInt();
  s.widthMm = width_->value();
  s.heightMm = height_->value();
  s.orientation = landscape_->isChecked() ? report::Orientation::Landscape : report::Orientation::Portrait;
  s.leftMm = left_->value();
  s.rightMm = right_->value();
  s.topMm = top_->value();
  s.bottomMm = bottom_->value();
  return s;
}

}  // namespace ventor::preview
