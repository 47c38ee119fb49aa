#include "controls/Z_ColBtn.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "controls/canvas.h"
#include "controls/colors.h"
#include "controls/focus.h"

namespace ventor::controls {

namespace {

// A polyline of two segments: a to b to c.
void Line2(QPainter& p, const QColor& c, QPoint a, QPoint b, QPoint d) {
  Line(p, c, a.x(), a.y(), b.x(), b.y());
  Line(p, c, b.x(), b.y(), d.x(), d.y());
}

// The outline of the rectangle (left, top) to (right, bottom), right and bottom exclusive.
void Frame(QPainter& p, const QColor& c, int left, int top, int right, int bottom) {
  if (right - left < 1 || bottom - top < 1) return;
  p.fillRect(left, top, right - left, 1, c);
  p.fillRect(left, bottom - 1, right - left, 1, c);
  p.fillRect(left, top, 1, bottom - top, c);
  p.fillRect(right - 1, top, 1, bottom - top, c);
}

}  // namespace

TZColButton::TZColButton(QWidget* parent) : TZColButton(QString(), parent) {}

TZColButton::TZColButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent),
      color_(VclColor(vcl::clWindow)),
      colorOnFocus_(VclColor(vcl::clLime)),
      colorOnDisabled_(VclColor(vcl::clBtnFace)),
      colorOnFocusDown_(VclColor(0xCCFFCC)),
      colorTextOnFocusDown_(VclColor(vcl::clMaroon)) {}

void TZColButton::setColor(const QColor& c) {
  color_ = c;
  update();
}

void TZColButton::setColorOnFocus(const QColor& c) {
  colorOnFocus_ = c;
  update();
}

void TZColButton::setAlignment(Qt::Alignment align) {
  if (align == alignment_) return;
  alignment_ = align;
  update();
}

void TZColButton::setImages(ImageList* images) {
  images_ = images;
  update();
}

void TZColButton::setImagesIndex(const QString& numbers) {
  if (numbers == imagesIndex_) return;
  imagesIndex_ = numbers;
  imageNumbers_ = ParseImageNumbers(numbers.toStdString(), 4);
  update();
}

void TZColButton::setImagesSpace(int pixels) {
  if (pixels == imagesSpace_) return;
  imagesSpace_ = pixels;
  update();
}

void TZColButton::setImagesLayout(TImagesLayout layout) {
  if (layout == imagesLayout_) return;
  imagesLayout_ = layout;
  update();
}

QColor TZColButton::faceColor() const {
  if (!isDefault() && !hasFocus()) return color_;
  return pressedLook_ ? colorOnFocusDown_ : colorOnFocus_;
}

QColor TZColButton::captionColor() const {
  return pressedLook_ ? colorTextOnFocusDown_ : palette().color(QPalette::WindowText);
}

bool TZColButton::showsPressedColours() const {
  return (options_ & ColOption::LikeButtonDown) && !(options_ & ColOption::ViewLikePressDown) &&
         !(options_ & ColOption::ViewLikePressUp);
}

void TZColButton::setPressedLook(bool on) {
  if (on == pressedLook_) return;
  pressedLook_ = on;
  update();
}

bool TZColButton::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
        !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      // Either the Tab is the button's own key, or it moves on, with Shift as without; never
      // does it reach the window's navigation.
      if (keyTabOnKeyPress_)
        keyPressEvent(k);
      else
        QWidget::focusNextPrevChild(true);
      k->accept();
      return true;
    }
  }
  // Polishing comes once, when the window has been built: a button disabled then shows its
  // disabled colour.
  if (e->type() == QEvent::Polish && !isEnabled()) color_ = colorOnDisabled_;
  return QPushButton::event(e);
}

void TZColButton::keyPressEvent(QKeyEvent* e) {
  const int key = e->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if ((enter || key == Qt::Key_Space) && showsPressedColours() && !e->isAutoRepeat()) {
    setPressedLook(true);
    repaint();
  }
  QWidget* target = nullptr;
  switch (key) {
    case Qt::Key_Left: target = focusControl_.left; break;
    case Qt::Key_Right: target = focusControl_.right; break;
    case Qt::Key_Up: target = focusControl_.up; break;
    case Qt::Key_Down: target = focusControl_.down; break;
    case Qt::Key_PageUp: target = focusControl_.pgUp; break;
    case Qt::Key_PageDown: target = focusControl_.pgDown; break;
    default: break;
  }
  if (FocusTarget(target)) {
    e->accept();
  } else if (enter && e->modifiers() == Qt::NoModifier) {
    // Enter presses the focused button, in a dialog or not.
    e->accept();
    click();
  } else {
    QPushButton::keyPressEvent(e);
  }
  // The caption's colour comes back after the key's handling; the face follows it.
  setPressedLook(false);
}

void TZColButton::keyReleaseEvent(QKeyEvent* e) {
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && showsPressedColours())
    setPressedLook(false);
  QPushButton::keyReleaseEvent(e);
}

void TZColButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && showsPressedColours()) setPressedLook(true);
  QPushButton::mousePressEvent(e);
}

void TZColButton::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && showsPressedColours()) setPressedLook(false);
  QPushButton::mouseReleaseEvent(e);
}

void TZColButton::focusOutEvent(QFocusEvent* e) {
  if (FocusLeftControl(this)) setPressedLook(false);
  QPushButton::focusOutEvent(e);
}

TZColButton::ImageRow TZColButton::imageRow() const {
  ImageRow row;
  if (!images_) return row;
  for (size_t i = 0; i < imageNumbers_.size(); ++i) {
    const int n = imageNumbers_[i];
    if (!images_->valid(n)) continue;
    row.width += images_->width() + (i + 1 < imageNumbers_.size() ? imagesSpace_ : 0);
    row.tallest = std::max(row.tallest, images_->image(n).height());
  }
  return row;
}

void TZColButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  const QColor highlight = pal.color(QPalette::Light), shadow = pal.color(QPalette::Dark),
               frame = pal.color(QPalette::Shadow);
  bool pressed = isDown();
  if (options_ & ColOption::ViewLikePressUp) pressed = false;
  if (options_ & ColOption::ViewLikePressDown) pressed = true;
  const bool focused = hasFocus();
  const bool defaultLook = isDefault();
  const bool lite = options_ & ColOption::LiteButton;
  const QColor face = faceColor();

  int l = 0, t = 0, r = width(), b = height();
  p.fillRect(rect(), face);
  if (defaultLook || focused) {
    if (lite) {
      Line2(p, highlight, {l, b}, {l, t}, {r, t});
      Line2(p, frame, {l, b - 1}, {r - 1, b - 1}, {r - 1, t});
    } else {
      Frame(p, frame, l, t, r, b);
    }
    ++l, ++t, --r, --b;
  }
  if (pressed) {
    if (lite) {
      Line2(p, frame, {l - 1, b - 1}, {l - 1, t - 1}, {r, t - 1});
      Line2(p, highlight, {l - 1, b}, {r, b}, {r, t - 1});
    } else {
      p.fillRect(l, t, r - l, b - t, face);
      Frame(p, shadow, l, t, r, b);
    }
    ++l, ++t, --r, --b;
  } else if (lite) {
    if (!defaultLook && !focused) {
      Line2(p, highlight, {l, b - 1}, {l, t}, {r - 1, t});
      Line2(p, shadow, {l, b - 1}, {r - 1, b - 1}, {r - 1, t});
    }
  } else {
    Line2(p, highlight, {l, b - 1}, {l, t}, {r - 1, t});
    Line2(p, frame, {l, b - 1}, {r - 1, b - 1}, {r - 1, t});
    Line2(p, shadow, {l + 1, b - 2}, {r - 2, b - 2}, {r - 2, t + 1});
  }
  QRect caption = defaultLook ? rect() : QRect(QPoint(l, t), QPoint(r - 1, b - 1));

  const ImageRow row = imageRow();
  const bool multiLine = options_ & ColOption::MultiLine;
  const bool right = alignment_ & Qt::AlignRight, leftAligned = !(alignment_ & (Qt::AlignRight | Qt::AlignHCenter));
  if (row.width > 0) {
    const int h = images_->height();
    const int clientRight = width() - 1;
    if (!multiLine) {
      switch (imagesLayout_) {
        case TImagesLayout::ImageLeft: caption.setLeft(row.width); break;
        case TImagesLayout::ImageTop: caption.translate(0, h + h / 3); break;
        case TImagesLayout::ImageBottom: caption.translate(0, -(h + h / 3)); break;
        case TImagesLayout::ImageRight: break;
      }
    } else {
      switch (imagesLayout_) {
        case TImagesLayout::ImageLeft: caption.setLeft(right ? clientRight - 2 * row.width : 2 * row.width - 5); break;
        case TImagesLayout::ImageRight:
          caption.setLeft(right ? clientRight - 2 * row.width - 5 : 2 * row.width - 5);
          break;
        case TImagesLayout::ImageTop:
          caption.setLeft(leftAligned ? 0 : 5);
          caption.translate(0, h);
          break;
        case TImagesLayout::ImageBottom:
          if (leftAligned)
            caption.setLeft(5);
          else if (right)
            caption.setRight(caption.right() - row.width / 2);
          else
            caption.setLeft(1);
          caption.moveTop(std::max(0, caption.top() - (h + h / 3)));
          break;
      }
    }
  } else if (multiLine) {
    if (leftAligned)
      caption.setLeft(8);
    else if (right)
      caption.setRight(width() - 1 - 8);
  }

  p.setFont(font());
  if (pressed) caption.translate(1, 1);
  drawCaption(p, caption);
  drawImages(p, row, pressed);
  if ((options_ & ColOption::DottedBox) && defaultLook && focused) {
    p.setPen(QPen(pal.color(QPalette::WindowText), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(3, 3, width() - 7, height() - 7);
  }
}

void TZColButton::drawCaption(QPainter& p, QRect r) const {
  QString caption = text();
  int flags = Qt::TextShowMnemonic;
  const bool multiLine = options_ & ColOption::MultiLine;
  if (multiLine) {
    flags |= Qt::TextWordWrap | Qt::TextExpandTabs | Qt::AlignTop;
    flags |= alignment_ & Qt::AlignRight     ? Qt::AlignRight
             : alignment_ & Qt::AlignHCenter ? Qt::AlignHCenter
                                             : Qt::AlignLeft;
    if (isEnabled()) r.setTop(r.top() + 6);
  } else {
    flags |= Qt::TextSingleLine | Qt::AlignVCenter;
    if (alignment_ & Qt::AlignRight) {
      caption += QStringLiteral("  ");
      flags |= Qt::AlignRight;
    } else if (alignment_ & Qt::AlignHCenter) {
      flags |= Qt::AlignHCenter;
    } else {
      caption.prepend(QStringLiteral("  "));
      flags |= Qt::AlignLeft;
    }
  }
  if (!isEnabled()) {
    // Embossed: a light copy one pixel down and right, the shadow colour in place.
    p.setPen(palette().color(QPalette::Light));
    p.drawText(r.translated(1, 1), flags, caption);
    p.setPen(palette().color(QPalette::Dark));
  } else {
    p.setPen(captionColor());
  }
  p.drawText(r, flags, caption);
}

void TZColButton::drawImages(QPainter& p, const ImageRow& row, bool pressed) const {
  if (row.width <= 0) return;
  const int clientRight = width() - 1, clientBottom = height() - 1;
  const bool multiLine = options_ & ColOption::MultiLine;
  const bool right = alignment_ & Qt::AlignRight, centred = alignment_ & Qt::AlignHCenter;
  const int captionWidth = fontMetrics().horizontalAdvance(text() + QStringLiteral("  "));
  const int w = row.width, m = row.tallest, h = images_->height();
  int x = 5, y = 0;
  switch (imagesLayout_) {
    case TImagesLayout::ImageLeft:
      y = multiLine ? m / 4 : clientBottom / 2 - m / 2;
      if (centred) x = multiLine ? 6 : (clientRight - w - captionWidth) / 2;
      break;
    case TImagesLayout::ImageRight:
      y = multiLine ? m / 4 : clientBottom / 2 - m / 2;
      x = centred ? (multiLine ? 6 : (captionWidth + clientRight - w + 5) / 2) : clientRight - w - 5;
      break;
    case TImagesLayout::ImageTop:
      y = multiLine ? m / 4 : clientBottom / 2 - m;
      x = right ? clientRight - w - 5 : centred ? clientRight / 2 - w / 2 : 5;
      break;
    case TImagesLayout::ImageBottom:
      // Below the caption, mirroring the row above it of ImageTop.
      y = multiLine ? clientBottom - m - 6 : clientBottom / 2 + h / 3;
      x = right ? clientRight - w - 5 : centred ? clientRight / 2 - w / 2 : 5;
      break;
  }
  if (pressed) x += 1, y += 1;
  for (size_t i = 0; i < imageNumbers_.size(); ++i) {
    const int n = imageNumbers_[i];
    if (!images_->valid(n)) continue;
    images_->draw(p, this, x, y, n, isEnabled());
    x += images_->width() + imagesSpace_;
  }
}

}  // namespace ventor::controls
