#include "controls/Z_Group.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace ventor::controls;

namespace {

// Fixed colours so that the pixels of the frame can be told apart.
const QColor kFace(200, 200, 200), kLight(255, 255, 255), kDark(100, 100, 100), kBlack(0, 0, 0);

template <class Box>
void Prepare(Box& box, const QString& caption, QSize size = {120, 60}) {
  QPalette p = box.palette();
  p.setColor(QPalette::Window, kFace);
  p.setColor(QPalette::Light, kLight);
  p.setColor(QPalette::Dark, kDark);
  p.setColor(QPalette::Shadow, kBlack);
  box.setPalette(p);
  box.setAutoFillBackground(true);
  box.setTitle(caption);
  box.resize(size);
}

QImage Render(QWidget& w) {
  QImage image(w.size(), QImage::Format_RGB32);
  image.fill(Qt::magenta);
  w.render(&image);
  return image;
}

TEST(TZGroupBox, DefaultsAndClampedShift) {
  TZGroupBox box;
  EXPECT_EQ(box.frameLine(), FrameSide::Top | FrameSide::Bottom);
  EXPECT_EQ(box.frameCaptionAlign(), Qt::AlignLeft);
  EXPECT_EQ(box.frameCaptionShift(), 0);
  EXPECT_EQ(box.imagesMaxCount(), 50);
  EXPECT_EQ(box.imagesSpaceLeft(), 5);
  EXPECT_EQ(box.imagesSpaceTop(), 3);
  EXPECT_FALSE(box.imagesWidthAuto());
  EXPECT_EQ(TZGroupBox::version(), "1.10");
  EXPECT_EQ(TZRadioGroup::version(), "1.10");
  box.setFrameCaptionShift(12);
  EXPECT_EQ(box.frameCaptionShift(), 9);
  box.setFrameCaptionShift(-3);
  EXPECT_EQ(box.frameCaptionShift(), 0);
  box.setImagesMaxCount(-1);
  box.setImagesSpaceLeft(-2);
  box.setImagesSpaceTop(-3);
  EXPECT_EQ(box.imagesMaxCount(), 0);
  EXPECT_EQ(box.imagesSpaceLeft(), 0);
  EXPECT_EQ(box.imagesSpaceTop(), 0);
}

TEST(TZGroupBox, CaptionPlacement) {
  TZGroupBox box;
  Prepare(box, "Obecné");
  const int w = box.fontMetrics().horizontalAdvance("Obecné");
  const int right = box.width() - 2;  // the frame's right edge after the raised look's shift
  const struct {
    Qt::Alignment align;
    int shift, left;
  } cases[] = {
      {Qt::AlignLeft, 0, 0},
      {Qt::AlignLeft, 1, 2},
      {Qt::AlignLeft, 9, 10},
      {Qt::AlignHCenter, 0, right / 2 - w / 2 + 1},
      {Qt::AlignRight, 0, right - w + 2},
      {Qt::AlignRight, 3, right - w + 2 - 4},
  };
  for (const auto& c : cases) {
    box.setFrameCaptionAlign(c.align);
    box.setFrameCaptionShift(c.shift);
    EXPECT_EQ(box.captionRect().left(), c.left) << c.align << " " << c.shift;
    EXPECT_EQ(box.captionRect().width(), w);
  }
  box.setTitle("");
  EXPECT_FALSE(box.captionRect().isValid());
}

TEST(TZGroupBox, DrawsOnlyTheChosenSidesAndTheCaptionCoversTheLine) {
  TZGroupBox box;
  Prepare(box, "Ab", {120, 60});
  box.setFrameCaptionShift(4);
  const int h = box.fontMetrics().height();
  const int top = h / 2 - 1, bottom = box.height() - 2, right = box.width() - 2;
  const QRect caption = box.captionRect();
  ASSERT_EQ(caption.left(), 5);

  QImage img = Render(box);
  // Top: the dark line with the light one below it, left of the caption and right of it.
  EXPECT_EQ(img.pixelColor(2, top), kDark);
  EXPECT_EQ(img.pixelColor(2, top + 1), kLight);
  EXPECT_EQ(img.pixelColor(caption.right() + 3, top), kDark);
  // Under the caption the line is covered by the caption's background (or its letters).
  EXPECT_NE(img.pixelColor(caption.left() + 1, top), kDark);
  // Bottom line; no left or right side by default.
  EXPECT_EQ(img.pixelColor(50, bottom), kDark);
  EXPECT_EQ(img.pixelColor(50, bottom + 1), kLight);
  EXPECT_EQ(img.pixelColor(0, 30), kFace);
  EXPECT_EQ(img.pixelColor(right, 30), kFace);

  box.setFrameLine(FrameSide::Left | FrameSide::Right);
  img = Render(box);
  EXPECT_EQ(img.pixelColor(0, 30), kDark);
  EXPECT_EQ(img.pixelColor(1, 30), kLight);
  EXPECT_EQ(img.pixelColor(right, 30), kDark);
  EXPECT_EQ(img.pixelColor(right + 1, 30), kLight);
  EXPECT_EQ(img.pixelColor(50, bottom), kFace);
  EXPECT_EQ(img.pixelColor(caption.right() + 3, top), kFace);
  // The end point of a line is not drawn: the left side stops above the bottom edge.
  EXPECT_EQ(img.pixelColor(0, bottom), kFace);

  box.setCtl3D(false);
  box.setFrameLine(FrameSide::Top);
  img = Render(box);
  EXPECT_EQ(img.pixelColor(caption.right() + 3, top), kBlack);
  EXPECT_EQ(img.pixelColor(caption.right() + 3, top + 1), kFace);
}

ImageList* TenImages(QObject* owner, int size = 16) {
  auto* list = new ImageList({size, size}, owner);
  for (int i = 0; i < 10; ++i) {
    QPixmap p(size, size);
    p.fill(QColor(i * 20, 0, 255 - i * 20));
    list->add(p);
  }
  return list;
}

TEST(TZGroupBox, ImageRow) {
  TZGroupBox box;
  Prepare(box, "", {200, 60});
  ImageList* images = TenImages(&box);
  box.setImages(images);
  box.setImagesIndex("3;x;12");
  EXPECT_EQ(box.imageIndexes(), (std::vector<int>{3, 12}));
  QImage img = Render(box);
  // Image 3 at x 5, at the row's top: the tallest image's height + 3.
  EXPECT_EQ(img.pixelColor(5, 16 + 3), images->image(3).toImage().pixelColor(0, 0));
  EXPECT_EQ(img.pixelColor(20, 16 + 3 + 15), images->image(3).toImage().pixelColor(0, 0));
  // 12 is not in the list: skipped, nothing drawn beside image 3.
  EXPECT_EQ(img.pixelColor(5 + 16 + 2, 16 + 3 + 2), kFace);

  box.setImagesMaxCount(0);
  box.setImagesIndex("7");
  EXPECT_TRUE(box.imageIndexes().empty());
  img = Render(box);
  EXPECT_EQ(img.pixelColor(8, 16 + 3 + 2), kFace);

  // A list that goes away is forgotten.
  box.setImagesMaxCount(5);
  delete images;
  EXPECT_EQ(box.images(), nullptr);
  (void)Render(box);
}

TEST(TZGroupBox, ImagesWidthAuto) {
  TZGroupBox box;
  box.setImages(TenImages(&box));
  box.setImagesIndex("1 2 3");
  box.setImagesWidthAuto(true);
  EXPECT_EQ(box.width(), 3 * 16 + 2 * 5 + 1);
}

TEST(ParseImageNumbers, RunsOfDigits) {
  const struct {
    const char* text;
    int max;
    std::vector<int> numbers;
  } cases[] = {
      {"0,1,5", 50, {0, 1, 5}},
      {"0 1 5", 50, {0, 1, 5}},
      {"", 50, {}},
      {"abc", 50, {}},
      {"-4", 50, {4}},
      {"1,2,3,4,5", 4, {1, 2, 3, 4}},
      {"7", 0, {}},
      {"99999999999999999999;2", 50, {2147483647, 2}},
      {"007", 50, {7}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseImageNumbers(c.text, c.max), c.numbers) << c.text;
}

TEST(TZRadioGroup, ItemsAndItemIndex) {
  TZRadioGroup group;
  Prepare(group, "Seznam třídit dle ", {220, 140});
  QSignalSpy changed(&group, &TZRadioGroup::itemIndexChanged);
  group.setItems({"Abecedy", "Data + abecedy", "Zdroje + abecedy", "Zdroje + data + abecedy"});
  EXPECT_EQ(group.itemIndex(), -1);
  group.setItemIndex(1);
  EXPECT_EQ(group.itemIndex(), 1);
  EXPECT_EQ(changed.count(), 1);
  group.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&group));
  QTest::mouseClick(group.button(3), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(group.itemIndex(), 3);
  EXPECT_EQ(changed.count(), 2);
  group.setItemIndex(-1);
  EXPECT_EQ(group.itemIndex(), -1);
  // The items laid out again keep the chosen one.
  group.setItemIndex(2);
  group.setColumns(2);
  EXPECT_EQ(group.itemIndex(), 2);
  EXPECT_EQ(group.button(2)->text(), "Zdroje + abecedy");
  EXPECT_EQ(group.frameLine(), FrameSide::Top | FrameSide::Bottom);
}

}  // namespace
