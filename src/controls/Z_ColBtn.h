// TZColButton: a push button that draws itself in its own colours: a face colour, another one
// while it has the focus or is the default button, a pressed look in a third, an optional flat
// frame, an optional row of up to four images, and focus moves to named neighbours with the
// arrow and page keys.
#pragma once

#include <QColor>
#include <QFlags>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <vector>

#include "controls/image_list.h"

namespace ventor::controls {

enum class ColOption {
  DottedBox = 0x01,          // a dotted focus rectangle on the focused default button
  LikeButtonDown = 0x02,     // Enter, Space and the mouse show the pressed colours
  LiteButton = 0x04,         // a flat frame
  MultiLine = 0x08,          // the caption wraps
  ViewLikePressDown = 0x10,  // always looks pressed
  ViewLikePressUp = 0x20,    // never looks pressed
};
Q_DECLARE_FLAGS(TOptions, ColOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TOptions)

enum class TImagesLayout { ImageLeft, ImageRight, ImageTop, ImageBottom };

// Where the arrow and page keys send the focus; unset targets leave the keys to the button.
struct TColFocusControl {
  QPointer<QWidget> left, pgDown, pgUp, right, up, down;
};

class TZColButton : public QPushButton {
  Q_OBJECT
 public:
  explicit TZColButton(QWidget* parent = nullptr);
  explicit TZColButton(const QString& caption, QWidget* parent = nullptr);

  QColor color() const { return color_; }
  void setColor(const QColor& c);
  QColor colorOnFocus() const { return colorOnFocus_; }
  void setColorOnFocus(const QColor& c);
  QColor colorOnDisabled() const { return colorOnDisabled_; }
  void setColorOnDisabled(const QColor& c) { colorOnDisabled_ = c; }
  QColor colorOnFocusDown() const { return colorOnFocusDown_; }
  void setColorOnFocusDown(const QColor& c) { colorOnFocusDown_ = c; }
  QColor colorTextOnFocusDown() const { return colorTextOnFocusDown_; }
  void setColorTextOnFocusDown(const QColor& c) { colorTextOnFocusDown_ = c; }
  bool keyTabOnKeyPress() const { return keyTabOnKeyPress_; }
  void setKeyTabOnKeyPress(bool on) { keyTabOnKeyPress_ = on; }
  static QString version() { return QStringLiteral("1.36"); }
  TColFocusControl& focusControl() { return focusControl_; }
  TOptions options() const { return options_; }
  void setOptions(TOptions options) { options_ = options; }
  // Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter.
  Qt::Alignment alignment() const { return alignment_; }
  void setAlignment(Qt::Alignment align);
  // Not owned; a list that is destroyed is forgotten.
  ImageList* images() const { return images_; }
  void setImages(ImageList* images);
  QString imagesIndex() const { return imagesIndex_; }
  void setImagesIndex(const QString& numbers);
  int imagesSpace() const { return imagesSpace_; }
  void setImagesSpace(int pixels);
  TImagesLayout imagesLayout() const { return imagesLayout_; }
  void setImagesLayout(TImagesLayout layout);
  // The image numbers in use: the first four of imagesIndex.
  const std::vector<int>& imageNumbers() const { return imageNumbers_; }

  // The colours the next paint uses.
  QColor faceColor() const;
  QColor captionColor() const;

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  bool showsPressedColours() const;
  void setPressedLook(bool on);
  struct ImageRow {
    int width = 0, tallest = 0;
  };
  ImageRow imageRow() const;
  void drawCaption(QPainter& p, QRect r) const;
  void drawImages(QPainter& p, const ImageRow& row, bool pressed) const;

  QColor color_, colorOnFocus_, colorOnDisabled_, colorOnFocusDown_, colorTextOnFocusDown_;
  bool keyTabOnKeyPress_ = false;
  TColFocusControl focusControl_;
  TOptions options_ = ColOption::DottedBox;
  Qt::Alignment alignment_ = Qt::AlignHCenter;
  QPointer<ImageList> images_;
  QString imagesIndex_;
  int imagesSpace_ = 0;
  TImagesLayout imagesLayout_ = TImagesLayout::ImageLeft;
  std::vector<int> imageNumbers_;
  bool pressedLook_ = false;  // the pressed colours are on (Enter, Space or the mouse held)
};

}  // namespace ventor::controls
