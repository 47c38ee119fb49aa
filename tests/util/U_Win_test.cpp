#include "util/U_Win.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

using namespace ventor::util;

namespace {

// A work area of 1920 × 1040 at the origin (a 40-pixel panel at the bottom), a caption of 22.
PlacementInput Input(int left, int top, int height, int width, bool framed, bool allowNegative = false) {
  PlacementInput in;
  in.left = left;
  in.top = top;
  in.height = height;
  in.width = width;
  in.framed = framed;
  in.workArea = QRect(0, 0, 1920, 1040);
  in.captionHeight = 22;
  in.scrollBarAllowance = 20;
  in.allowNegative = allowNegative;
  return in;
}

TEST(PlaceForm, PlacementRules) {
  const struct {
    const char* what;
    PlacementInput in;
    QRect frame;
    bool sizeable, centred;
    int left, top;
  } cases[] = {
      {"left and top 0 centre on the owner", Input(0, 0, 300, 200, false), {0, 0, 200, 300}, false, true, 0, 0},
      {"framed adds caption + 11 and 51", Input(0, 0, 300, 200, true), {0, 0, 251, 333}, false, true, 0, 0},
      {"a place inside stays", Input(100, 200, 300, 200, false), {100, 200, 200, 300}, false, false, 100, 200},
      {"taller than the work area", Input(100, 200, 1200, 200, false), {100, 10, 220, 940}, true, false, 100, 90},
      {"near the bottom ends 10 above it",
       Input(100, 1000, 300, 200, false),
       {100, 730, 200, 300},
       false,
       false,
       100,
       730},
      {"framed low moves up by a further height + 50",
       Input(100, 900, 200, 300, true),
       {100, 547, 351, 233},
       false,
       false,
       100,
       797},
      {"framed just above the reserve stays",
       Input(100, 500, 200, 300, true),
       {100, 500, 351, 233},
       false,
       false,
       100,
       500},
      {"negative left becomes 20", Input(-300, 100, 300, 200, false), {20, 100, 200, 300}, false, false, 20, 100},
      {"negative left allowed stays",
       Input(-300, 100, 300, 200, false, true),
       {-300, 100, 200, 300},
       false,
       false,
       -300,
       100},
      {"negative top becomes 20", Input(100, -50, 300, 200, false, true), {100, 20, 200, 300}, false, false, 100, 20},
      {"left 0 centres across the work area",
       Input(0, 100, 300, 200, false),
       {860, 100, 200, 300},
       false,
       false,
       0,
       100},
      {"top 0 centres down the work area", Input(100, 0, 300, 201, false), {100, 370, 201, 300}, false, false, 100, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Placement p = ComputePlacement(c.in);
    EXPECT_EQ(p.centred, c.centred);
    EXPECT_EQ(p.sizeable, c.sizeable);
    if (c.centred) {
      EXPECT_EQ(p.frame.size(), c.frame.size());
    } else {
      EXPECT_EQ(p.frame, c.frame);
    }
    EXPECT_EQ(p.left, c.left);
    EXPECT_EQ(p.top, c.top);
  }
}

TEST(PlaceForm, PlacesARealWindow) {
  const QRect area = WorkArea();
  QWidget form;
  int left = area.left() + 30, top = area.top() + 40;
  const Placement p = PlaceForm(left, top, &form, 200, 300, false);
  EXPECT_FALSE(p.centred);
  EXPECT_EQ(form.pos(), QPoint(area.left() + 30, area.top() + 40));
  EXPECT_EQ(p.frame, QRect(area.left() + 30, area.top() + 40, 300, 200));
  // The client area is the frame without caption and borders.
  EXPECT_LT(form.height(), 200);
  EXPECT_LT(form.width(), 300);
  EXPECT_GT(form.width(), 280);
}

TEST(PlaceForm, CentresOnTheOwner) {
  const QRect area = WorkArea();
  QWidget owner;
  owner.setGeometry(area.left() + 10, area.top() + 10, 400, 300);
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  QWidget form(&owner, Qt::Dialog);
  int left = 0, top = 0;
  const Placement p = PlaceForm(left, top, &form, 100, 120, false);
  EXPECT_TRUE(p.centred);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(p.frame.center(), owner.frameGeometry().center());
  EXPECT_EQ(form.pos(), p.frame.topLeft());
}

TEST(PlaceForm, AWindowTallerThanTheScreenBecomesSizeable) {
  QWidget form;
  form.setFixedSize(50, 50);
  int left = WorkArea().left() + 10, top = WorkArea().top() + 10;
  const Placement p = PlaceForm(left, top, &form, WorkAreaBottom() + 500, 200, false);
  EXPECT_TRUE(p.sizeable);
  EXPECT_EQ(p.frame.height(), WorkAreaBottom() - 100);
  EXPECT_EQ(form.maximumHeight(), QWIDGETSIZE_MAX);
}

TEST(KeepOnScreen, PullsAPlaceOffEveryScreenOntoTheNearest) {
  const QList<QRect> screens = {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 1024)};
  const struct {
    const char* what;
    QRect frame, expected;
  } cases[] = {
      {"on the first screen", {100, 100, 400, 300}, {100, 100, 400, 300}},
      {"on the second screen", {2000, 100, 400, 300}, {2000, 100, 400, 300}},
      {"across both", {1800, 100, 400, 300}, {1800, 100, 400, 300}},
      {"right of the second", {5000, 100, 400, 300}, {2800, 100, 400, 300}},
      {"above and left of the first", {-1000, -900, 400, 300}, {0, 0, 400, 300}},
      {"below the second", {2500, 3000, 400, 300}, {2500, 724, 400, 300}},
      {"only a sliver visible", {-395, 100, 400, 300}, {0, 100, 400, 300}},
      {"partly off but its caption reachable", {-300, 100, 400, 300}, {-300, 100, 400, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(KeepOnAreas(c.frame, screens), c.expected);
  }
  EXPECT_EQ(KeepOnAreas({5, 5, 10, 10}, {}), QRect(5, 5, 10, 10));
}

TEST(BringToForeground, ActivatesAnotherWindowAndRestoresAMinimisedOne) {
  QWidget a, b;
  a.setGeometry(10, 10, 200, 100);
  b.setGeometry(250, 10, 200, 100);
  a.show();
  b.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
  a.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&a));

  EXPECT_TRUE(BringToForeground(&b));
  EXPECT_TRUE(b.isActiveWindow());

  a.showMinimized();
  EXPECT_TRUE(BringToForeground(&a));
  EXPECT_FALSE(a.isMinimized());
  EXPECT_TRUE(a.isActiveWindow());
  EXPECT_FALSE(BringToForeground(nullptr));
}

TEST(WorkArea, EdgesAndScale) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(WorkAreaBottom(), area.y() + area.height());
  EXPECT_EQ(WorkAreaRight(), area.x() + area.width());
  EXPECT_GT(CaptionHeight(), 0);
  EXPECT_EQ(Scaled(100), static_cast<int>(100 * DesignScale() + 0.5));
}

}  // namespace
