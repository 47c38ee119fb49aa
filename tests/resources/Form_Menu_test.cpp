#include "resources/Form_Menu.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include "controls/Z_ColBtn.h"
#include "modal.h"
#include "util/U_Win.h"
#include "util/cp1250.h"

using namespace ventor::resources;
using ventor::controls::TZColButton;
using ventor::test::WhenModal;
using ventor::util::Utf8ToCp1250;

namespace {

struct Shown {
  int index = -2;
  int value = 0;
  std::string returnText;
};

// Shows the menu (texts in UTF-8) and acts on its window once it is up.
Shown Show(const std::string& items, const std::string& options, std::function<void(TFormMenu&)> act,
           int valueBefore = -7) {
  WhenModal([act = std::move(act)](QWidget* w) {
    auto* form = qobject_cast<TFormMenu*>(w);
    ASSERT_NE(form, nullptr);
    act(*form);
    if (form->isVisible()) form->reject();
  });
  Shown s;
  s.value = valueBefore;
  s.returnText = "stale";
  s.index = ShowMenu(0, 0, options, Utf8ToCp1250("Výběr"), Utf8ToCp1250(items), s.value, s.returnText);
  s.returnText = ventor::util::Cp1250ToUtf8(s.returnText);
  return s;
}

TEST(ShowMenu, AHeadingAndTwoButtons) {
  const Shown s = Show("~Nadpis|Jedna‡1|Dva‡2", "", [](TFormMenu& f) {
    ASSERT_EQ(f.buttons().size(), 2u);
    EXPECT_EQ(f.windowTitle(), "  Výběr");
    EXPECT_EQ(f.buttons()[1]->text(), "Dva");
    QTest::mouseClick(f.buttons()[1], Qt::LeftButton);
  });
  EXPECT_EQ(s.index, 1);
  EXPECT_EQ(s.value, 2);
  EXPECT_EQ(s.returnText, "");
}

TEST(ShowMenu, ClosingWithoutAChoice) {
  const Shown s = Show("Jedna‡1", "", [](TFormMenu& f) { QTest::keyClick(f.buttons()[0], Qt::Key_Escape); });
  EXPECT_EQ(s.index, -1);
  EXPECT_EQ(s.value, -7);  // left as it was
  EXPECT_EQ(s.returnText, "");
  int value = 3;
  std::string ret = "x";
  EXPECT_EQ(ShowMenu(0, 0, "", "Menu", "", value, ret), -2);
  EXPECT_EQ(ShowMenu(0, 0, "", "Menu", "~~~", value, ret), -1);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(ShowMenu, HotKeysInEitherCase) {
  for (char key : {'d', 'D'}) {
    const Shown s = Show("^Jedna‡1|^Dva‡2<druhá>", "", [key](TFormMenu& f) {
      EXPECT_EQ(f.buttons()[1]->text(), "Dva");
      QTest::keyClick(f.focusWidget(), key);
    });
    EXPECT_EQ(s.index, 1) << key;
    EXPECT_EQ(s.returnText, "druhá");
  }
  // A key that no button has does nothing; "6" is a hot key too.
  const Shown s = Show("Staré ^6 dní‡3|^Nic‡0", "", [](TFormMenu& f) {
    QTest::keyClick(f.focusWidget(), Qt::Key_X);
    EXPECT_TRUE(f.isVisible());
    QTest::keyClick(f.focusWidget(), Qt::Key_6);
  });
  EXPECT_EQ(s.index, 0);
  EXPECT_EQ(s.value, 3);
}

TEST(ShowMenu, TickedCheckBoxesJoinTheReturnText) {
  const Shown s = Show("°Volba‡x|°Jiná‡z<1>|Ano‡1<y>", "\x01\x02", [](TFormMenu& f) {
    ASSERT_EQ(f.checkBoxes().size(), 2u);
    EXPECT_TRUE(f.checkBoxes()[1]->isChecked());
    // Enter toggles a check box; a click does too.
    f.checkBoxes()[0]->setFocus();
    QTest::keyClick(f.checkBoxes()[0], Qt::Key_Return);
    EXPECT_TRUE(f.checkBoxes()[0]->isChecked());
    EXPECT_TRUE(f.checkBoxes()[0]->font().bold());
    QTest::mouseClick(f.checkBoxes()[1], Qt::LeftButton, {}, QPoint(5, f.checkBoxes()[1]->height() / 2));
    EXPECT_FALSE(f.checkBoxes()[1]->isChecked());
    QTest::keyClick(f.checkBoxes()[1], Qt::Key_End);
    EXPECT_EQ(f.focusWidget(), f.buttons()[0]);
    QTest::keyClick(f.buttons()[0], Qt::Key_Return);
  });
  EXPECT_EQ(s.index, 0);
  EXPECT_EQ(s.returnText, "y‡x");
}

TEST(ShowMenu, WhichButtonHasTheFocusFirst) {
  const struct {
    const char* items;
    const char* options;
    int focused;  // a button's index, or -1 for the first check box
  } cases[] = {
      {"A‡1|B‡2|C‡3", "0", 0},
      {"A‡1|B‡2|C‡3",
       "\x01\x02\x0E"
       "2",
       2},
      {"A‡1|B‡+2|C‡+3", "0", 1},
      {"°Volba‡x|A‡1|B‡-2", "1", -1},  // the number names a disabled button: the first control
      {"A‡-1|B‡2", "0", 1},            // the first button cannot take it: the first that can
  };
  for (const auto& c : cases) {
    Show(c.items, c.options, [&](TFormMenu& f) {
      QWidget* expected = c.focused >= 0 ? static_cast<QWidget*>(f.buttons()[static_cast<size_t>(c.focused)])
                                         : static_cast<QWidget*>(f.checkBoxes()[0]);
      EXPECT_EQ(f.focusWidget(), expected) << c.items << " " << c.options;
    });
  }
}

TEST(ShowMenu, KeysThatMoveBetweenButtons) {
  Show("›Levá‡1|»Pravá‡2|Celý‡3|›Dole‡4|»Vpravo‡5", "\x01\x02\x0E", [](TFormMenu& f) {
    const auto& b = f.buttons();
    ASSERT_EQ(b.size(), 5u);
    EXPECT_EQ(b[0]->y(), b[1]->y());
    EXPECT_GT(b[2]->y(), b[0]->y());
    EXPECT_EQ(f.focusWidget(), b[0]);
    EXPECT_TRUE(b[0]->font().bold());
    // Right goes along the row, Down to the row below, Up back.
    QTest::keyClick(b[0], Qt::Key_Right);
    EXPECT_EQ(f.focusWidget(), b[1]);
    EXPECT_FALSE(b[0]->font().bold());
    EXPECT_EQ(f.chosen(), 1);
    QTest::keyClick(b[1], Qt::Key_Down);
    EXPECT_EQ(f.focusWidget(), b[2]);
    QTest::keyClick(b[2], Qt::Key_Down);
    EXPECT_EQ(f.focusWidget(), b[3]);
    QTest::keyClick(b[3], Qt::Key_Up);
    EXPECT_EQ(f.focusWidget(), b[2]);
    QTest::keyClick(b[4], Qt::Key_Up);
    EXPECT_EQ(f.focusWidget(), b[2]);
    QTest::keyClick(b[2], Qt::Key_End);
    EXPECT_EQ(f.focusWidget(), b[4]);
    QTest::keyClick(b[4], Qt::Key_PageUp);
    EXPECT_EQ(f.focusWidget(), b[0]);
    QTest::keyClick(b[0], Qt::Key_PageDown);
    EXPECT_EQ(f.focusWidget(), b[4]);
    QTest::keyClick(b[4], Qt::Key_Home);
    EXPECT_EQ(f.focusWidget(), b[0]);
  });
}

TEST(TFormMenu, BuildsAWindowOfTheMeasuredSize) {
  TFormMenu f;
  ASSERT_TRUE(f.build(0, 0, "\x0C", "Menu", Utf8ToCp1250("~Nadpis ×clRed×|Jedna‡1|¬|Velmi dlouhé tlačítko‡2")));
  EXPECT_FALSE(f.scrolls());
  ASSERT_EQ(f.buttons().size(), 2u);
  const int w = f.buttons()[0]->width();
  EXPECT_EQ(f.buttons()[1]->width(), w);
  EXPECT_EQ(f.buttons()[0]->x(), ventor::util::Scaled(5));
  EXPECT_EQ(f.buttons()[0]->alignment(), Qt::AlignLeft);
  // Framed: the window is W + 17 wide with its frame, and holds every button.
  const QMargins frame = ventor::util::FrameMargins(&f);
  EXPECT_EQ(f.width() + frame.left() + frame.right(), w + ventor::util::Scaled(51) - ventor::util::Scaled(34));
  EXPECT_GE(f.height(), f.buttons()[1]->geometry().bottom());
  const auto labels = f.findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0]->text(), "Nadpis ");
  EXPECT_EQ(labels[0]->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST(TFormMenu, ATallMenuScrolls) {
  std::string items;
  for (int i = 0; i < 200; ++i) items += "|Položka " + std::to_string(i) + "‡" + std::to_string(i);
  TFormMenu f;
  ASSERT_TRUE(f.build(0, 0, "", "Menu", Utf8ToCp1250(items)));
  EXPECT_TRUE(f.scrolls());
  EXPECT_EQ(f.minimumWidth(), f.maximumWidth());
  EXPECT_LE(f.height(), ventor::util::WorkAreaBottom());
}

TEST(TFormMenu, ItemsBeyondTheGrammarBuildWithoutHarm) {
  const std::string odd[] = {
      "\x87\x87\x87",
      "~\xD7",
      "\xB0",
      "\x9B",
      "\xBB\xBB|\x9B|\x9B",
      "^",
      "<<>>\x87<",
      "\xA4\x85\x86\xAE",
      std::string("A\x87") + std::string(1, '\0') + "x",
      std::string(500, '|'),
      "#|#|~",
  };
  for (const std::string& items : odd) {
    TFormMenu f;
    f.build(0, 0,
            "\x01\x02\x0C\x0E"
            "999",
            "\x87", items);
    EXPECT_LE(f.chosen(), 0);
  }
}

}  // namespace
