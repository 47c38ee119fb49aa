#include "controls/Z_Group.h"

#include <QGridLayout>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <algorithm>

#include "controls/canvas.h"

namespace ventor::controls {

namespace {

constexpr int kCaptionFlags = Qt::TextSingleLine | Qt::TextShowMnemonic;

}  // namespace

ZFramedBox::ZFramedBox(QWidget* parent) : QGroupBox(parent) {}

void ZFramedBox::setFrameLine(TFrameLine sides) {
  if (sides == frameLine_) return;
  frameLine_ = sides;
  update();
}

void ZFramedBox::setFrameCaptionAlign(Qt::Alignment align) {
  if (align == captionAlign_) return;
  captionAlign_ = align;
  update();
}

void ZFramedBox::setFrameCaptionShift(int shift) {
  shift = std::clamp(shift, 0, 9);
  if (shift == captionShift_) return;
  captionShift_ = shift;
  update();
}

void ZFramedBox::setCtl3D(bool on) {
  if (on == ctl3D_) return;
  ctl3D_ = on;
  update();
}

ZFramedBox::Edges ZFramedBox::frameEdges() const {
  const int h = fontMetrics().height();
  if (ctl3D_) return {0, h / 2 - 1, width() - 2, height() - 2};
  return {0, h / 2 - 1, width(), height()};
}

void ZFramedBox::drawSides(QPainter& p, const Edges& r, bool highlightPass) const {
  const QColor c = p.pen().color();
  if (frameLine_ & FrameSide::Left) Line(p, c, r.left, r.top, r.left, r.bottom);
  if (frameLine_ & FrameSide::Top) Line(p, c, r.left, r.top, r.right, r.top);
  if (frameLine_ & FrameSide::Bottom) Line(p, c, r.left, r.bottom, r.right, r.bottom);
  if (frameLine_ & FrameSide::Right) Line(p, c, r.right, r.bottom, r.right, highlightPass ? r.top - 1 : r.top);
}

QRect ZFramedBox::captionRect() const {
  const QString caption = title();
  if (caption.isEmpty()) return {};
  const Edges r = frameEdges();
  const int textWidth = fontMetrics().size(kCaptionFlags, caption).width();
  const int shift = captionShift_ + (captionShift_ > 0 ? 1 : 0);
  int left = shift;
  if (captionAlign_ & Qt::AlignHCenter)
    left = r.right / 2 - textWidth / 2 + 1;
  else if (captionAlign_ & Qt::AlignRight)
    left = r.right - textWidth + 2 - shift;
  return {left, 0, textWidth, fontMetrics().height()};
}

void ZFramedBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  if (ctl3D_) {
    const Edges shadow = frameEdges();
    p.setPen(palette().color(QPalette::Light));
    drawSides(p, {shadow.left + 1, shadow.top + 1, shadow.right + 1, shadow.bottom + 1}, true);
    p.setPen(palette().color(QPalette::Dark));
  } else {
    p.setPen(palette().color(QPalette::Shadow));
  }
  drawSides(p, frameEdges(), false);

  const QRect caption = captionRect();
  if (caption.isValid()) {
    // The caption's background covers the frame line behind it.
    p.fillRect(caption, palette().color(backgroundRole()));
    style()->drawItemText(&p, caption, Qt::AlignLeft | Qt::AlignVCenter | kCaptionFlags, palette(), isEnabled(),
                          title(), QPalette::WindowText);
  }
  paintContents(p);
}

TZGroupBox::TZGroupBox(QWidget* parent) : ZFramedBox(parent) {}

void TZGroupBox::setImagesMaxCount(int count) {
  count = std::max(0, count);
  if (count == imagesMaxCount_) return;
  imagesMaxCount_ = count;
  parseImagesIndex();
}

void TZGroupBox::setImagesSpaceLeft(int pixels) {
  pixels = std::max(0, pixels);
  if (pixels == imagesSpaceLeft_) return;
  imagesSpaceLeft_ = pixels;
  parseImagesIndex();
}

void TZGroupBox::setImagesSpaceTop(int pixels) {
  pixels = std::max(0, pixels);
  if (pixels == imagesSpaceTop_) return;
  imagesSpaceTop_ = pixels;
  parseImagesIndex();
}

void TZGroupBox::setImagesIndex(const QString& numbers) {
  if (numbers == imagesIndex_) return;
  imagesIndex_ = numbers;
  parseImagesIndex();
}

void TZGroupBox::setImagesWidthAuto(bool on) {
  if (on == imagesWidthAuto_) return;
  imagesWidthAuto_ = on;
  parseImagesIndex();
}

void TZGroupBox::parseImagesIndex() {
  imageIndexes_.clear();
  if (imagesIndex_.isEmpty()) return;
  imageIndexes_ = ParseImageNumbers(imagesIndex_.toStdString(), imagesMaxCount_);
  if (imagesWidthAuto_ && images_)
    setFixedWidth(static_cast<int>(imageIndexes_.size()) * images_->width() + 2 * imagesSpaceLeft_ + 1);
  update();
}

void TZGroupBox::paintContents(QPainter& p) {
  if (!images_ || imageIndexes_.empty()) return;
  int tallest = 0;
  for (int n : imageIndexes_)
    if (images_->valid(n)) tallest = std::max(tallest, images_->image(n).height());
  int x = imagesSpaceLeft_;
  for (int n : imageIndexes_) {
    if (!images_->valid(n)) continue;
    images_->draw(p, this, x, tallest + imagesSpaceTop_, n, isEnabled());
    x += images_->width();
  }
}

TZRadioGroup::TZRadioGroup(QWidget* parent) : ZFramedBox(parent), grid_(new QGridLayout(this)) {
  connect(&group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    if (checked) emit itemIndexChanged(id);
  });
}

void TZRadioGroup::setItems(const QStringList& items) {
  items_ = items;
  rebuild();
}

void TZRadioGroup::setColumns(int columns) {
  columns = std::max(1, columns);
  if (columns == columns_) return;
  columns_ = columns;
  rebuild();
}

int TZRadioGroup::itemIndex() const { return group_.checkedId(); }

void TZRadioGroup::setItemIndex(int index) {
  if (QAbstractButton* b = group_.button(index)) {
    b->setChecked(true);
    return;
  }
  if (QAbstractButton* checked = group_.checkedButton()) {
    group_.setExclusive(false);
    checked->setChecked(false);
    group_.setExclusive(true);
  }
}

void TZRadioGroup::rebuild() {
  const int kept = itemIndex();
  for (QAbstractButton* b : group_.buttons()) {
    group_.removeButton(b);
    delete b;
  }
  const int count = static_cast<int>(items_.size());
  const int rows = (count + columns_ - 1) / columns_;
  for (int i = 0; i < count; ++i) {
    auto* b = new QRadioButton(items_[i], this);
    group_.addButton(b, i);
    grid_->addWidget(b, i % rows, i / rows);
  }
  setItemIndex(kept);
}

}  // namespace ventor::controls
