// TZGroupBox and TZRadioGroup: a group box and a radio group that draw only the chosen sides of
// their frame (the top and bottom lines unless told otherwise) and place the caption left,
// right or centred with a shift; the group box can also draw a row of images.
#pragma once

#include <QButtonGroup>
#include <QFlags>
#include <QGroupBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <vector>

#include "controls/image_list.h"

class QGridLayout;

namespace ventor::controls {

enum class FrameSide { Top = 0x1, Bottom = 0x2, Left = 0x4, Right = 0x8 };
Q_DECLARE_FLAGS(TFrameLine, FrameSide)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFrameLine)

// What the group box and the radio group share: the frame and the caption.
class ZFramedBox : public QGroupBox {
  Q_OBJECT
 public:
  explicit ZFramedBox(QWidget* parent = nullptr);

  TFrameLine frameLine() const { return frameLine_; }
  void setFrameLine(TFrameLine sides);
  // Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter.
  Qt::Alignment frameCaptionAlign() const { return captionAlign_; }
  void setFrameCaptionAlign(Qt::Alignment align);
  // 0 to 9; values outside are brought to the nearer end.
  int frameCaptionShift() const { return captionShift_; }
  void setFrameCaptionShift(int shift);
  // The raised look: a light line beside every dark one.
  bool ctl3D() const { return ctl3D_; }
  void setCtl3D(bool on);
  static QString version() { return QStringLiteral("1.10"); }

  // Where the caption stands: its rectangle, as painted.
  QRect captionRect() const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  // Drawn after the frame and the caption.
  virtual void paintContents(QPainter&) {}

 private:
  // The frame's rectangle as (left, top, right, bottom), the one the caption is placed in.
  struct Edges {
    int left, top, right, bottom;
  };
  Edges frameEdges() const;
  void drawSides(QPainter& p, const Edges& r, bool highlightPass) const;

  TFrameLine frameLine_ = FrameSide::Top | FrameSide::Bottom;
  Qt::Alignment captionAlign_ = Qt::AlignLeft;
  int captionShift_ = 0;
  bool ctl3D_ = true;
};

class TZGroupBox : public ZFramedBox {
  Q_OBJECT
 public:
  explicit TZGroupBox(QWidget* parent = nullptr);

  // Not owned; a list that is destroyed is forgotten.
  ImageList* images() const { return images_; }
  void setImages(ImageList* images) { images_ = images; }
  int imagesMaxCount() const { return imagesMaxCount_; }
  void setImagesMaxCount(int count);
  int imagesSpaceLeft() const { return imagesSpaceLeft_; }
  void setImagesSpaceLeft(int pixels);
  int imagesSpaceTop() const { return imagesSpaceTop_; }
  void setImagesSpaceTop(int pixels);
  QString imagesIndex() const { return imagesIndex_; }
  void setImagesIndex(const QString& numbers);
  bool imagesWidthAuto() const { return imagesWidthAuto_; }
  void setImagesWidthAuto(bool on);
  // The numbers read from imagesIndex.
  const std::vector<int>& imageIndexes() const { return imageIndexes_; }

 protected:
  void paintContents(QPainter& p) override;

 private:
  void parseImagesIndex();

  QPointer<ImageList> images_;
  int imagesMaxCount_ = 50;
  int imagesSpaceLeft_ = 5;
  int imagesSpaceTop_ = 3;
  QString imagesIndex_;
  bool imagesWidthAuto_ = false;
  std::vector<int> imageIndexes_;
};

// A framed group of radio buttons, one per item, laid out in columns.
class TZRadioGroup : public ZFramedBox {
  Q_OBJECT
 public:
  explicit TZRadioGroup(QWidget* parent = nullptr);

  QStringList items() const { return items_; }
  void setItems(const QStringList& items);
  int columns() const { return columns_; }
  void setColumns(int columns);
  // The checked item, -1 for none.
  int itemIndex() const;
  void setItemIndex(int index);
  QAbstractButton* button(int index) const { return group_.button(index); }

 signals:
  void itemIndexChanged(int index);

 private:
  void rebuild();

  QStringList items_;
  int columns_ = 1;
  QButtonGroup group_;
  QGridLayout* grid_;
};

}  // namespace ventor::controls
