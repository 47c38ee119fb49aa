#include "controls/Z_Box.h"

#include <QKeyEvent>

#include "controls/colors.h"
#include "controls/focus.h"

namespace ventor::controls {

TZListBox::TZListBox(QWidget* parent)
    : QListWidget(parent),
      colorOnDisabled_(VclColor(vcl::clBtnFace)),
      colorOnFocus_(VclColor(0x99FFFF)),
      savedColor_(color()) {}

QColor TZListBox::color() const { return BaseColor(this); }

void TZListBox::setColor(const QColor& c) { SetBaseColor(this, c); }

bool TZListBox::event(QEvent* e) {
  // Polishing comes once, when the window that holds the list has been built: a list that is
  // disabled then shows its disabled colour; later changes of Enabled leave the colour alone.
  if (e->type() == QEvent::Polish && !isEnabled()) setColor(colorOnDisabled_);
  return QListWidget::event(e);
}

void TZListBox::keyPressEvent(QKeyEvent* e) {
  if (!(keyLikeTab_ & KeyLike::DownUp)) {
    QListWidget::keyPressEvent(e);
    return;
  }
  int key = e->key();
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (keyLikeTab_ & KeyLike::Enter)) key = Qt::Key_Down;
  // Ctrl as the key event says, not as a flag of earlier presses: a Ctrl released while
  // another control had the focus would leave such a flag set.
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  const bool inLine = keyLikeTab_ & KeyLike::InLine;
  const bool atEnd = count() == 0 || currentRow() == count() - 1;
  const bool atStart = count() == 0 || currentRow() == 0;
  if ((key == Qt::Key_Down && (ctrl || (inLine && atEnd))) || (key == Qt::Key_Up && (ctrl || (inLine && atStart)))) {
    QWidget::focusNextPrevChild(key == Qt::Key_Down);
    e->accept();
    return;
  }
  if (key == e->key()) {
    QListWidget::keyPressEvent(e);
    return;
  }
  QKeyEvent down(QEvent::KeyPress, key, e->modifiers(), QString(), e->isAutoRepeat());
  QListWidget::keyPressEvent(&down);
  e->setAccepted(down.isAccepted());
}

// Key releases end here: none reaches the list's handlers or its window.
void TZListBox::keyReleaseEvent(QKeyEvent* e) { e->accept(); }

void TZListBox::focusInEvent(QFocusEvent* e) {
  QListWidget::focusInEvent(e);
  if (inside_) return;
  inside_ = true;
  if (colorOnFocusActive_) {
    savedColor_ = color();
    setColor(colorOnFocus_);
  }
  emit entered();
}

void TZListBox::focusOutEvent(QFocusEvent* e) {
  QListWidget::focusOutEvent(e);
  if (!inside_ || !FocusLeftControl(this)) return;
  inside_ = false;
  if (colorOnFocusActive_) setColor(savedColor_);
  emit exited();
}

}  // namespace ventor::controls
