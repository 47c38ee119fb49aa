#include "controls/Z_ColBtn.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include "focus_window.h"

using namespace ventor::controls;
using ventor::test::FocusWindow;

namespace {

TEST(TZColButton, Defaults) {
  TZColButton b("OK");
  EXPECT_EQ(b.color(), QApplication::palette().color(QPalette::Base));
  EXPECT_EQ(b.colorOnFocus(), QColor(0, 255, 0));
  EXPECT_EQ(b.colorOnFocusDown(), QColor(204, 255, 204));
  EXPECT_EQ(b.colorTextOnFocusDown(), QColor(128, 0, 0));
  EXPECT_EQ(b.options(), TOptions(ColOption::DottedBox));
  EXPECT_EQ(b.alignment(), Qt::AlignHCenter);
  EXPECT_FALSE(b.keyTabOnKeyPress());
  EXPECT_EQ(TZColButton::version(), "1.36");
}

TEST(TZColButton, TabMovesToTheNextControlAlsoWithShift) {
  for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
    for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
      FocusWindow w;
      QLineEdit* before = w.addEdit();
      auto* b = w.add(new TZColButton("Zpět"));
      QLineEdit* after = w.addEdit();
      w.showAndFocus(b);
      QTest::keyClick(b, key, mods);
      EXPECT_EQ(w.focused(), after) << key << " " << mods;
      (void)before;
    }
  }
  FocusWindow w;
  w.addEdit();
  auto* b = w.add(new TZColButton("Zpět"));
  w.addEdit();
  b->setKeyTabOnKeyPress(true);
  w.showAndFocus(b);
  QTest::keyClick(b, Qt::Key_Tab);
  EXPECT_EQ(w.focused(), b);
}

TEST(TZColButton, ArrowAndPageKeysGoToTheirTargets) {
  FocusWindow w;
  QLineEdit* first = w.addEdit();
  auto* ok = w.add(new TZColButton("OK"));
  auto* cancel = w.add(new TZColButton("Zpět"));
  QLineEdit* last = w.addEdit();
  cancel->focusControl().left = ok;
  cancel->focusControl().right = ok;
  cancel->focusControl().pgDown = first;

  w.showAndFocus(cancel);
  QTest::keyClick(cancel, Qt::Key_Left);
  EXPECT_EQ(w.focused(), ok);
  // Without targets the arrows move to the previous or next control.
  QTest::keyClick(ok, Qt::Key_Left);
  EXPECT_EQ(w.focused(), first);
  w.showAndFocus(ok);
  QTest::keyClick(ok, Qt::Key_Right);
  EXPECT_EQ(w.focused(), cancel);
  QTest::keyClick(cancel, Qt::Key_Right);
  EXPECT_EQ(w.focused(), ok);
  w.showAndFocus(cancel);
  QTest::keyClick(cancel, Qt::Key_PageDown);
  EXPECT_EQ(w.focused(), first);
  // PgUp without a target does nothing.
  w.showAndFocus(cancel);
  QTest::keyClick(cancel, Qt::Key_PageUp);
  EXPECT_EQ(w.focused(), cancel);
  // A disabled or hidden target counts as none.
  ok->setEnabled(false);
  QTest::keyClick(cancel, Qt::Key_Right);
  EXPECT_EQ(w.focused(), last);
}

TEST(TZColButton, EnterAndSpacePressTheButton) {
  FocusWindow w;
  auto* b = w.add(new TZColButton("OK"));
  w.addEdit();
  QSignalSpy clicked(b, &QPushButton::clicked);
  b->setOptions(ColOption::DottedBox | ColOption::LikeButtonDown);
  // While the button's action runs after Enter, the pressed colours show.
  QColor face, caption;
  QObject::connect(b, &QPushButton::clicked, [&] {
    face = b->faceColor();
    caption = b->captionColor();
  });
  w.showAndFocus(b);
  QTest::keyClick(b, Qt::Key_Return);
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_EQ(face, b->colorOnFocusDown());
  EXPECT_EQ(caption, b->colorTextOnFocusDown());
  EXPECT_EQ(b->faceColor(), b->colorOnFocus());
  QTest::keyClick(b, Qt::Key_Space);
  EXPECT_EQ(clicked.count(), 2);
}

TEST(TZColButton, TheMouseShowsThePressedColours) {
  FocusWindow w;
  auto* b = w.add(new TZColButton("OK"));
  b->setOptions(ColOption::LikeButtonDown);
  w.showAndFocus(b);
  QTest::mousePress(b, Qt::LeftButton);
  EXPECT_EQ(b->faceColor(), b->colorOnFocusDown());
  EXPECT_EQ(b->captionColor(), b->colorTextOnFocusDown());
  QTest::mouseRelease(b, Qt::LeftButton);
  EXPECT_EQ(b->faceColor(), b->colorOnFocus());
  EXPECT_EQ(b->captionColor(), b->palette().color(QPalette::WindowText));
  // With a fixed look the colours never change.
  b->setOptions(ColOption::LikeButtonDown | ColOption::ViewLikePressUp);
  QTest::mousePress(b, Qt::LeftButton);
  EXPECT_EQ(b->faceColor(), b->colorOnFocus());
  QTest::mouseRelease(b, Qt::LeftButton);
}

TEST(TZColButton, FaceColours) {
  FocusWindow w;
  auto* b = w.add(new TZColButton("OK"));
  QLineEdit* other = w.addEdit();
  b->setColor(QColor(1, 2, 3));
  w.showAndFocus(other);
  EXPECT_EQ(b->faceColor(), QColor(1, 2, 3));
  w.showAndFocus(b);
  EXPECT_EQ(b->faceColor(), QColor(0, 255, 0));
  w.showAndFocus(other);
  b->setDefault(true);
  EXPECT_EQ(b->faceColor(), QColor(0, 255, 0));
}

QImage Render(QWidget& w) {
  QImage image(w.size(), QImage::Format_RGB32);
  w.render(&image);
  return image;
}

TEST(TZColButton, DisabledWhenLoadedShowsTheDisabledColourAndAnEmbossedCaption) {
  TZColButton b("MMMM");
  QFont f = b.font();
  f.setStyleStrategy(QFont::NoAntialias);
  b.setFont(f);
  QPalette p = b.palette();
  p.setColor(QPalette::Light, QColor(250, 250, 250));
  p.setColor(QPalette::Dark, QColor(90, 90, 90));
  b.setPalette(p);
  b.resize(100, 30);
  b.setColorOnDisabled(QColor(200, 200, 200));
  b.setEnabled(false);
  b.ensurePolished();
  EXPECT_EQ(b.color(), QColor(200, 200, 200));
  const QImage img = Render(b);
  int light = 0, dark = 0;
  for (int y = 3; y < 27; ++y)
    for (int x = 3; x < 97; ++x) {
      light += img.pixelColor(x, y) == QColor(250, 250, 250);
      dark += img.pixelColor(x, y) == QColor(90, 90, 90);
    }
  EXPECT_GT(light, 10);
  EXPECT_GT(dark, 10);
}

TEST(TZColButton, AlwaysPressedLook) {
  TZColButton pressed("OK"), down("OK");
  pressed.resize(80, 25);
  down.resize(80, 25);
  pressed.setOptions(ColOption::ViewLikePressDown);
  down.setDown(true);
  EXPECT_EQ(Render(pressed), Render(down));
  TZColButton up("OK");
  up.resize(80, 25);
  EXPECT_NE(Render(pressed), Render(up));
}

TEST(TZColButton, AtMostFourImages) {
  TZColButton b("Obrázky");
  b.setImagesIndex("1,2,3,4,5");
  EXPECT_EQ(b.imageNumbers(), (std::vector<int>{1, 2, 3, 4}));
  ImageList images({8, 8});
  for (int i = 0; i < 6; ++i) {
    QPixmap px(8, 8);
    px.fill(QColor(0, 0, 40 * i));
    images.add(px);
  }
  b.setImages(&images);
  b.resize(160, 30);
  b.setAlignment(Qt::AlignLeft);
  const QImage img = Render(b);
  // Four images from x 5, in list order; the fifth number is not drawn.
  const int y = (30 - 1) / 2 - 8 / 2 + 1;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(img.pixelColor(5 + 8 * i + 3, y), QColor(0, 0, 40 * (i + 1))) << i;
  EXPECT_NE(img.pixelColor(5 + 8 * 4 + 3, y), QColor(0, 0, 200));
}

}  // namespace
