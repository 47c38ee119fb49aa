#include "preview/find_bar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "preview/icons.h"

namespace ventor::preview {

FindBar::FindBar(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 3, 6, 3);
  auto* label = new QLabel(QStringLiteral("&Hledat:"), this);
  edit_ = new QLineEdit(this);
  edit_->setClearButtonEnabled(true);
  edit_->setMinimumWidth(220);
  label->setBuddy(edit_);
  previous_ = new QToolButton(this);
  previous_->setIcon(themedIcon("go-up", "previous"));
  previous_->setToolTip(QStringLiteral("Předchozí výskyt (Shift+F3)"));
  next_ = new QToolButton(this);
  next_->setIcon(themedIcon("go-down", "next"));
  next_->setToolTip(QStringLiteral("Další výskyt (F3, Enter)"));
  case_ = new QCheckBox(QStringLiteral("&Rozlišovat velká a malá písmena"), this);
  stop_ = new QToolButton(this);
  stop_->setText(QStringLiteral("Zastavit"));
  stop_->setToolTip(QStringLiteral("Zastavit hledání (Esc)"));
  stop_->hide();
  status_ = new QLabel(this);
  close_ = new QToolButton(this);
  close_->setIcon(themedIcon("window-close", "close"));
  close_->setAutoRaise(true);
  close_->setToolTip(QStringLiteral("Zavřít hledání (Esc)"));
  layout->addWidget(label);
  layout->addWidget(edit_);
  layout->addWidget(previous_);
  layout->addWidget(next_);
  layout->addWidget(case_);
  layout->addWidget(stop_);
  layout->addWidget(status_, 1);
  layout->addWidget(close_);
  connect(edit_, &QLineEdit::returnPressed, this, &FindBar::findNext);
  connect(edit_, &QLineEdit::textChanged, this, &FindBar::termChanged);
  connect(case_, &QCheckBox::toggled, this, &FindBar::termChanged);
  connect(next_, &QToolButton::clicked, this, &FindBar::findNext);
  connect(previous_, &QToolButton::clicked, this, &FindBar::findPrevious);
  connect(stop_, &QToolButton::clicked, this, &FindBar::stopSearch);
  connect(close_, &QToolButton::clicked, this, [this] {
    hide();
    emit closed();
  });
}

QString FindBar::term() const { return edit_->text(); }

Qt::CaseSensitivity FindBar::caseSensitivity() const {
  return case_->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

void FindBar::open() {
  show();
  edit_->setFocus();
  edit_->selectAll();
}

void FindBar::setSearching(bool searching) {
  stop_->setVisible(searching);
  if (searching) setStatus(QStringLiteral("Hledám…"));
}

void FindBar::setStatus(const QString& text, bool problem) {
  status_->setStyleSheet(problem ? QStringLiteral("color: #b00000") : QString());
  status_->setText(text);
}

void FindBar::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (stop_->isVisible()) {
      emit stopSearch();
    } else {
      hide();
      emit closed();
    }
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace ventor::preview
