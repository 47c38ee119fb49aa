#include "resources/Form_MemoRead.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/colors.h"
#include "util/U_Win.h"

namespace ventor::resources {

namespace {

// The window's client area as designed, at 96 dpi.
constexpr int kClientWidth = 467, kClientHeight = 478;

}  // namespace

TFormMemoRead::TFormMemoRead(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      memo1_(new QPlainTextEdit(this)),
      panel1_(new QWidget(this)),
      sbCancel_(new QPushButton(QStringLiteral("Zpět"), panel1_)) {
  using util::Scaled;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(memo1_, 1);
  column->addWidget(panel1_);

  memo1_->setReadOnly(true);
  memo1_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  QPalette p = memo1_->palette();
  p.setColor(QPalette::Base, controls::VclColor(controls::vcl::clCream));
  memo1_->setPalette(p);

  auto* row = new QHBoxLayout(panel1_);
  row->setContentsMargins(Scaled(4), Scaled(3), Scaled(4), Scaled(2));
  row->addStretch(1);
  row->addWidget(sbCancel_);
  sbCancel_->setFixedWidth(std::max(Scaled(80), sbCancel_->sizeHint().width()));
  sbCancel_->setAutoDefault(false);
  panel1_->setFixedHeight(std::max(Scaled(27), sbCancel_->sizeHint().height() + Scaled(5)));
  connect(sbCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormMemoRead::prepare(int left, int top, const QString& caption, const QString& text) {
  using util::Scaled;
  const QMargins frame = util::FrameMargins(this);
  util::PlaceForm(left, top, this, Scaled(kClientHeight) + frame.top() + frame.bottom(),
                  Scaled(kClientWidth) + frame.left() + frame.right(), false);
  setWindowTitle(caption);
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
  memo1_->setPlainText(lines);
  memo1_->setFocus();
}

void ShowMemoRead(int left, int top, const QString& caption, const QString& text) {
  TFormMemoRead form;
  form.prepare(left, top, caption, text);
  form.exec();
}

}  // namespace ventor::resources
