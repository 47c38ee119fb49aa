#include "controls/Z_Box.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "focus_window.h"

using namespace ventor::controls;
using ventor::test::FocusWindow;

namespace {

TEST(TZListBox, Defaults) {
  TZListBox list;
  EXPECT_EQ(list.colorOnFocus(), QColor(255, 255, 153));
  EXPECT_EQ(list.colorOnDisabled(), QApplication::palette().color(QPalette::Button));
  EXPECT_TRUE(list.colorOnFocusActive());
  EXPECT_EQ(list.keyLikeTab(), KeyLike::Enter | KeyLike::DownUp);
  EXPECT_EQ(TZListBox::version(), "1.18");
}

TEST(TZListBox, FocusColourWhileFocusedThenOwnColourBack) {
  FocusWindow w;
  QLineEdit* before = w.addEdit();
  auto* list = w.add(new TZListBox);
  QLineEdit* after = w.addEdit();
  list->setColor(QColor(204, 255, 255));
  list->setColorOnFocus(QColor(10, 20, 30));
  QSignalSpy entered(list, &TZListBox::entered), exited(list, &TZListBox::exited);
  // The colour is already changed when the event handlers run.
  QColor seen;
  QObject::connect(list, &TZListBox::entered, [&] { seen = list->color(); });

  w.showAndFocus(before);
  w.showAndFocus(list);
  EXPECT_EQ(list->color(), QColor(10, 20, 30));
  EXPECT_EQ(seen, QColor(10, 20, 30));
  EXPECT_EQ(entered.count(), 1);

  // Deactivating the window is not leaving the list.
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_EQ(exited.count(), 0);
  w.showAndFocus(list);
  QApplication::setActiveWindow(&w.window());
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window()));
  EXPECT_EQ(entered.count(), 1);

  w.showAndFocus(after);
  EXPECT_EQ(list->color(), QColor(204, 255, 255));
  EXPECT_EQ(exited.count(), 1);

  list->setColorOnFocusActive(false);
  w.showAndFocus(list);
  EXPECT_EQ(list->color(), QColor(204, 255, 255));
  EXPECT_EQ(entered.count(), 2);
}

TEST(TZListBox, DisabledWhenLoadedShowsTheDisabledColour) {
  TZListBox disabled, enabled;
  disabled.setColor(Qt::white);
  enabled.setColor(Qt::white);
  disabled.setColorOnDisabled(Qt::gray);
  enabled.setColorOnDisabled(Qt::gray);
  disabled.setEnabled(false);
  disabled.ensurePolished();
  enabled.ensurePolished();
  EXPECT_EQ(disabled.color(), QColor(Qt::gray));
  EXPECT_EQ(enabled.color(), QColor(Qt::white));
  // Later changes of Enabled leave the colour alone.
  disabled.setEnabled(true);
  enabled.setEnabled(false);
  EXPECT_EQ(disabled.color(), QColor(Qt::gray));
  EXPECT_EQ(enabled.color(), QColor(Qt::white));
}

enum class Where { Before, List, After };

TEST(TZListBox, KeysThatMoveTheFocus) {
  const TKeyLikeTab standard = KeyLike::Enter | KeyLike::DownUp;
  const TKeyLikeTab inLine = KeyLike::InLine | KeyLike::DownUp;
  const struct {
    const char* what;
    TKeyLikeTab keys;
    int items, row;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    Where focus;
    int rowAfter;
  } cases[] = {
      {"Down on the last item stays", standard, 3, 2, Qt::Key_Down, Qt::NoModifier, Where::List, 2},
      {"Down moves the selection", standard, 3, 0, Qt::Key_Down, Qt::NoModifier, Where::List, 1},
      {"Enter counts as Down", standard, 3, 0, Qt::Key_Return, Qt::NoModifier, Where::List, 1},
      {"Ctrl+Enter moves on", standard, 3, 0, Qt::Key_Return, Qt::ControlModifier, Where::After, 0},
      {"Ctrl+Down moves on", standard, 3, 1, Qt::Key_Down, Qt::ControlModifier, Where::After, 1},
      {"Ctrl+Up moves back", standard, 3, 1, Qt::Key_Up, Qt::ControlModifier, Where::Before, 1},
      {"Up on the first item stays", standard, 3, 0, Qt::Key_Up, Qt::NoModifier, Where::List, 0},
      {"in line: Down on the last item moves on", inLine, 3, 2, Qt::Key_Down, Qt::NoModifier, Where::After, 2},
      {"in line: Up on the first item moves back", inLine, 3, 0, Qt::Key_Up, Qt::NoModifier, Where::Before, 0},
      {"in line: Down in the middle moves the selection", inLine, 3, 1, Qt::Key_Down, Qt::NoModifier, Where::List, 2},
      {"in line: Down in an empty list moves on", inLine, 0, -1, Qt::Key_Down, Qt::NoModifier, Where::After, -1},
      {"in line: Up in an empty list moves back", inLine, 0, -1, Qt::Key_Up, Qt::NoModifier, Where::Before, -1},
      {"in line: Enter is no Down without keyEnter", inLine, 3, 2, Qt::Key_Return, Qt::NoModifier, Where::List, 2},
      {"without keyDownUp nothing moves", KeyLike::InLine, 3, 2, Qt::Key_Down, Qt::NoModifier, Where::List, 2},
      {"without keyDownUp Ctrl+Up is the list's own key", standard & ~TKeyLikeTab(KeyLike::DownUp), 3, 1, Qt::Key_Up,
       Qt::ControlModifier, Where::List, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FocusWindow w;
    QLineEdit* before = w.addEdit();
    auto* list = w.add(new TZListBox);
    QLineEdit* after = w.addEdit();
    for (int i = 0; i < c.items; ++i) list->addItem(QString("položka %1").arg(i));
    list->setKeyLikeTab(c.keys);
    list->setCurrentRow(c.row);
    w.showAndFocus(list);
    QTest::keyClick(list, c.key, c.mods);
    QWidget* expected = c.focus == Where::Before  ? static_cast<QWidget*>(before)
                        : c.focus == Where::After ? static_cast<QWidget*>(after)
                                                  : list;
    EXPECT_EQ(w.focused(), expected);
    EXPECT_EQ(list->currentRow(), c.rowAfter);
  }
}

}  // namespace
