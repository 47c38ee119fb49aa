#include "controls/Z_Edit.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "focus_window.h"
#include "modal.h"
#include "util/formats.h"

using namespace ventor::controls;
using ventor::test::FocusWindow;

namespace {

// A window with an edit between two others; errors are collected instead of shown.
struct EditWindow {
  EditWindow() {
    before = w.addEdit();
    edit = w.add(new TZLabeledEdit);
    after = w.addEdit();
    edit->setOnError([this](const QString& m) { errors << m; });
    ventor::util::Formats().decimalSeparator = ',';
  }
  void enter() { w.showAndFocus(edit); }
  // Leaves the field for the next one and lets a refused leaving come back.
  void leave() {
    after->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
  }
  // Types the characters as key presses that carry them (QTest's own typing knows Latin-1 only).
  void type(const QString& text) {
    for (QChar c : text) {
      const int key = c.unicode() < 128 && c.isLetterOrNumber() ? int{c.toUpper().unicode()} : int{Qt::Key_unknown};
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
      QApplication::sendEvent(edit, &press);
    }
  }

  FocusWindow w;
  QLineEdit* before;
  TZLabeledEdit* edit;
  QLineEdit* after;
  QStringList errors;
};

TEST(TZLabeledEdit, Defaults) {
  TZLabeledEdit e;
  EXPECT_EQ(TZLabeledEdit::version(), "2.77");
  EXPECT_EQ(e.editType(), TTypeEdit::teString);
  EXPECT_EQ(e.caseMode(), TCaseMode::cmNormal);
  EXPECT_EQ(e.cursorEndField(), TCursorEndField::cfEnd);
  EXPECT_EQ(e.keyLikeTab(), KeyLike::Enter | KeyLike::DownUp);
  EXPECT_EQ(e.colorOnFocus(), QColor(255, 255, 153));
  EXPECT_FALSE(e.buttonVisible());
  EXPECT_EQ(e.buttonCaption(), "··");
  EXPECT_EQ(e.buttonWidth(), 15);
  EXPECT_TRUE(e.requiredMonitoring());
  EXPECT_EQ(e.number().currText, "Kč");
  EXPECT_EQ(e.number().decimal, 2);
  EXPECT_EQ(e.number().numberCount, 3);
  EXPECT_EQ(e.comboBox().dropDownCount, 8);
  EXPECT_EQ(e.comboBox().itemIndex, -1);
  EXPECT_EQ(e.value(), 0);
}

TEST(TZLabeledEdit, EnterDownUpAndPageKeysMoveTheFocus) {
  const struct {
    Qt::Key key;
    bool pageTarget;
    int expected;  // 0 before, 1 the edit, 2 after, 3 the page target
  } cases[] = {
      {Qt::Key_Return, false, 2},   {Qt::Key_Enter, false, 2},  {Qt::Key_Down, false, 2},    {Qt::Key_Up, false, 0},
      {Qt::Key_PageDown, false, 1}, {Qt::Key_PageUp, false, 1}, {Qt::Key_PageDown, true, 3}, {Qt::Key_PageUp, true, 3},
  };
  for (const auto& c : cases) {
    EditWindow t;
    QLineEdit* target = t.w.addEdit();
    if (c.pageTarget) t.edit->focusControl().pgDown = t.edit->focusControl().pgUp = target;
    t.enter();
    QTest::keyClick(t.edit, c.key);
    QWidget* expected[] = {t.before, t.edit, t.after, target};
    EXPECT_EQ(t.w.focused(), expected[c.expected]) << c.key << " " << c.pageTarget;
  }
}

TEST(TZLabeledEdit, NamedTargetsAndTheTextEnds) {
  EditWindow t;
  QLineEdit* far = t.w.addEdit();
  t.edit->focusControl().down = far;
  t.enter();
  QTest::keyClick(t.edit, Qt::Key_Down);
  EXPECT_EQ(t.w.focused(), far);
  // A disabled target counts as none.
  far->setEnabled(false);
  t.enter();
  QTest::keyClick(t.edit, Qt::Key_Down);
  EXPECT_EQ(t.w.focused(), t.after);

  // Left at the start and Right at the end leave the field, elsewhere they move the caret.
  t.edit->stringEdit().exitString = TExitString::esLeftRight;
  t.edit->setText("abc");
  t.enter();
  QTest::keyClick(t.edit, Qt::Key_Left);
  EXPECT_EQ(t.w.focused(), t.edit);
  EXPECT_EQ(t.edit->cursorPosition(), 2);
  QTest::keyClick(t.edit, Qt::Key_Right);
  QTest::keyClick(t.edit, Qt::Key_Right);
  EXPECT_EQ(t.w.focused(), t.after);
  t.enter();
  t.edit->setCursorPosition(0);
  QTest::keyClick(t.edit, Qt::Key_Left);
  EXPECT_EQ(t.w.focused(), t.before);
}

TEST(TZLabeledEdit, FocusColourAndRequiredField) {
  EditWindow t;
  t.edit->setColor(QColor(1, 2, 3));
  t.edit->setRequired(true);
  QSignalSpy entered(t.edit, &TZLabeledEdit::entered), exited(t.edit, &TZLabeledEdit::exited);
  t.enter();
  EXPECT_EQ(t.edit->color(), QColor(255, 255, 153));
  EXPECT_EQ(entered.count(), 1);
  t.leave();
  EXPECT_EQ(t.errors, QStringList{"Zadání položky je povinné !"});
  EXPECT_EQ(t.w.focused(), t.edit);
  EXPECT_EQ(exited.count(), 0);
  t.type("x");
  t.leave();
  EXPECT_EQ(t.w.focused(), t.after);
  EXPECT_EQ(t.edit->color(), QColor(1, 2, 3));
  EXPECT_EQ(exited.count(), 1);
  // Without monitoring an empty required field may be left.
  t.edit->setRequiredMonitoring(false);
  t.edit->clear();
  t.enter();
  t.leave();
  EXPECT_EQ(t.w.focused(), t.after);
  EXPECT_EQ(t.errors.size(), 1);
}

TEST(TZLabeledEdit, IntegerFieldTakesNoSeparatorAndLoadsWholeNumbers) {
  EditWindow t;
  t.edit->setEditType(TTypeEdit::teInteger);
  t.edit->setText("12,7");
  t.edit->ensurePolished();
  EXPECT_EQ(t.edit->text(), "12");
  t.enter();
  t.type(",.3");
  EXPECT_EQ(t.edit->text(), "123");
  // A top-row key gives its digit whatever the layout puts on it (here the Czech "ě" of key 2).
  QKeyEvent czech(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, 11, 0, 0, QStringLiteral("ě"));
  QApplication::sendEvent(t.edit, &czech);
  EXPECT_EQ(t.edit->text(), "1232");
  t.leave();
  EXPECT_EQ(t.edit->value(), 1232 * kCurrencyScale);
}

TEST(TZLabeledEdit, LoadingNumberTexts) {
  const struct {
    TTypeEdit type;
    const char* text;
    const char* loaded;
  } cases[] = {
      {TTypeEdit::teFloat, "1234.5", "1234,50"}, {TTypeEdit::teCurrency, "abc", ""},
      {TTypeEdit::teCurrency, "-0", "0,00"},     {TTypeEdit::teInteger, "7.9", "7"},
      {TTypeEdit::teString, "7.9", "7.9"},
  };
  for (const auto& c : cases) {
    EditWindow t;
    t.edit->setEditType(c.type);
    t.edit->setText(c.text);
    t.edit->ensurePolished();
    EXPECT_EQ(t.edit->text(), c.loaded) << c.text;
  }
}

TEST(TZLabeledEdit, SignAndRangeOfACurrencyField) {
  {
    EditWindow t;  // no limits: a minus is allowed
    t.edit->setEditType(TTypeEdit::teCurrency);
    t.enter();
    t.type("-5.5");
    EXPECT_EQ(t.edit->text(), "-5,5");
    t.leave();
    EXPECT_EQ(t.edit->text(), "-5,50");
    EXPECT_EQ(t.edit->value(), -55000);
  }
  EditWindow t;
  t.edit->setEditType(TTypeEdit::teCurrency);
  t.edit->number().valueMax = 100 * kCurrencyScale;
  t.edit->number().valid = true;
  t.enter();
  t.type("-150");
  EXPECT_EQ(t.edit->text(), "150");
  t.leave();
  EXPECT_EQ(t.errors, QStringList{"Maximální číselná hodnota je \"100\""});
  EXPECT_EQ(t.edit->text(), "15");
  EXPECT_EQ(t.w.focused(), t.edit);
  // A second comma is refused; the point becomes the comma.
  t.edit->setCursorPosition(2);
  t.type(".5,");
  EXPECT_EQ(t.edit->text(), "15,5");
  t.leave();
  EXPECT_EQ(t.w.focused(), t.after);
  EXPECT_EQ(t.edit->text(), "15,50");
  EXPECT_EQ(t.edit->value(), 155000);
}

TEST(TZLabeledEdit, SignAndMinimumMessages) {
  const struct {
    TNumberArea area;
    Currency min;
    const char* typed;
    const char* message;
  } cases[] = {
      {TNumberArea::naOnlyPositive, 0, "0", "Zadání je pouze pro kladná čísla.\n0,00 nevyhovuje."},
      {TNumberArea::naOnlyNegative, 0, "5", "Zadání je pouze pro záporná čísla.\n5,00 nevyhovuje."},
      {TNumberArea::naPositive, 0, "-1234", "Zadání platí pro kladná čísla.\n-1\u00A0234,00 nevyhovuje."},
      {TNumberArea::naNegative, 0, "2", "Zadání platí pro záporná čísla.\n2,00 nevyhovuje."},
      {TNumberArea::naUnspecified, 25000, "2", "Minimální číselná hodnota je \"2,5\""},
      {TNumberArea::naUnspecified, 0, "2", ""},
  };
  for (const auto& c : cases) {
    EditWindow t;
    ventor::util::Formats().thousandSeparator = '\xA0';
    t.edit->setEditType(TTypeEdit::teFloat);
    t.edit->number().numberArea = c.area;
    t.edit->number().valueMin = c.min;
    t.edit->number().valid = true;
    t.enter();
    t.edit->setText(c.typed);  // as pasted: also a minus that the keys would refuse
    t.leave();
    EXPECT_EQ(t.errors.value(0), QString(c.message)) << c.typed;
  }
}

TEST(TZLabeledEdit, ValueKeepsWithinItsLimits) {
  TZLabeledEdit e;
  e.setEditType(TTypeEdit::teCurrency);
  e.number().valueMax = 3 * kCurrencyScale;
  e.setValue(5 * kCurrencyScale);
  EXPECT_EQ(e.value(), 3 * kCurrencyScale);
  EXPECT_EQ(e.text(), "3");
  e.number().valueMin = -kCurrencyScale;
  e.setValue(-7 * kCurrencyScale);
  EXPECT_EQ(e.value(), -kCurrencyScale);
  e.setValue(12345);  // 1,2345: two decimals kept
  EXPECT_EQ(e.text(), "1,23");
  e.setEditType(TTypeEdit::teInteger);
  e.setValue(25000);
  EXPECT_EQ(e.text(), "3");
  e.clear();
  EXPECT_EQ(e.value(), 0);
}

TEST(TZLabeledEdit, UnfocusedNumbersShowGroupedWithTheCurrency) {
  EditWindow t;
  t.edit->setEditType(TTypeEdit::teFloat);
  t.edit->setText("1234567,50");
  EXPECT_EQ(t.edit->numberDisplayText(), "1 234 567,50");
  t.edit->setEditType(TTypeEdit::teInteger);
  t.edit->setText("-123");
  EXPECT_EQ(t.edit->numberDisplayText(), "- 123");
  t.edit->setEditType(TTypeEdit::teCurrency);
  t.edit->setText("12,50");
  EXPECT_EQ(t.edit->numberDisplayText(), "12,50 Kč");
  t.edit->number().currPosition = TCurrencyPos::ncCurrLeft;
  EXPECT_EQ(t.edit->numberDisplayText(), "Kč12,50");
  t.edit->number().currTextShow = false;
  EXPECT_EQ(t.edit->numberDisplayText(), "12,50");
  // Painted by the edit, right-aligned, while it has no focus.
  t.edit->resize(200, t.edit->height());
  t.w.showAndFocus(t.before);
  QImage img(t.edit->size(), QImage::Format_RGB32);
  t.edit->render(&img);
  int leftmostInk = img.width();
  for (int y = 0; y < img.height(); ++y)
    for (int x = 4; x < img.width() - 4; ++x)
      if (img.pixelColor(x, y).lightness() < 100) leftmostInk = std::min(leftmostInk, x);
  EXPECT_GT(leftmostInk, img.width() / 2);
}

TEST(TZLabeledEdit, CaseModesAndFilter) {
  const struct {
    TCaseMode mode;
    const char* typed;
    const char* result;
  } cases[] = {
      {TCaseMode::cmUpperCase, "žluť 1", "ŽLUŤ 1"},
      {TCaseMode::cmLowerCase, "ŽLUŤ", "žluť"},
      {TCaseMode::cmProperCase, "jan novák", "Jan Novák"},
      {TCaseMode::cmNormal, "aB", "aB"},
  };
  for (const auto& c : cases) {
    EditWindow t;
    t.edit->setCaseMode(c.mode);
    t.enter();
    t.type(QString::fromUtf8(c.typed));
    EXPECT_EQ(t.edit->text(), QString::fromUtf8(c.result));
  }
  EditWindow t;
  t.edit->stringEdit().filtr = "0123456789";
  t.edit->stringEdit().filtrUse = true;
  t.enter();
  t.type("a1b2");
  EXPECT_EQ(t.edit->text(), "12");
}

TEST(TZLabeledEdit, LeftPaddingOnLeaving) {
  EditWindow t;
  t.edit->setMaxLength(5);
  t.edit->stringEdit().alignLeftChar = "0";
  t.enter();
  t.type("42");
  t.leave();
  EXPECT_EQ(t.edit->text(), "00042");
}

TEST(TZLabeledEdit, DateMask) {
  EditWindow t;
  t.edit->setEditType(TTypeEdit::teMask);
  t.edit->maskEdit().mask = "!99.99.9999";
  t.edit->maskEdit().maskOnExit = TMaskOn::moRevision;
  t.enter();
  EXPECT_EQ(t.edit->text(), "__.__.____");
  EXPECT_EQ(t.edit->cursorPosition(), 0);
  t.type("05a.03");
  EXPECT_EQ(t.edit->text(), "05.03.____");
  t.type("2012");
  EXPECT_EQ(t.edit->text(), "05.03.2012");
  QTest::keyClick(t.edit, Qt::Key_Backspace);
  EXPECT_EQ(t.edit->text(), "05.03.201_");
  t.leave();  // a year of three digits is this year
  EXPECT_EQ(t.edit->text(), QString("05.03.%1").arg(QDate::currentDate().year()));

  t.edit->setText("5_.3_.12__");
  t.enter();
  EXPECT_EQ(t.edit->cursorPosition(), 1);
  t.leave();
  EXPECT_EQ(t.edit->text(), "05.03.2012");
  t.edit->setText("31.02.2012");
  t.enter();
  t.leave();
  EXPECT_EQ(t.edit->text(), "29.02.2012");
}

TEST(TZLabeledEdit, ChoiceField) {
  EditWindow t;
  t.edit->setEditType(TTypeEdit::teComboBox);
  t.edit->comboBox().items = QString("Praha|Brno\u2021B|Beroun");
  t.edit->comboBox().itemIndex = 1;
  t.edit->ensurePolished();
  EXPECT_EQ(t.edit->text(), "Brno");
  EXPECT_TRUE(t.edit->isReadOnly());
  EXPECT_TRUE(t.edit->buttonVisible());
  t.enter();
  t.type("b");
  EXPECT_EQ(t.edit->text(), "Beroun");
  t.type("B");
  EXPECT_EQ(t.edit->text(), "Brno");
  t.type("p");
  EXPECT_EQ(t.edit->text(), "Praha");

  // The list shows the items, the field's one chosen; Down and Enter take the next one's value.
  QStringList shown;
  int current = -1;
  ventor::test::WhenModal([&](QWidget*) {
    TCombo* list = t.edit->comboList();
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
    current = list->currentRow();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
  });
  QTest::mouseClick(t.edit->sideButton(), Qt::LeftButton);
  EXPECT_EQ(shown, (QStringList{"Praha", "BrnoB", "Beroun"}));
  EXPECT_EQ(current, 0);
  EXPECT_EQ(t.edit->text(), "Brno");
  EXPECT_EQ(t.edit->comboList(), nullptr);
  EXPECT_EQ(t.edit->color(), t.edit->colorOnFocus());

  // Esc keeps the text.
  ventor::test::WhenModal([&](QWidget*) { QTest::keyClick(t.edit->comboList(), Qt::Key_Escape); });
  t.edit->buttonClick();
  EXPECT_EQ(t.edit->text(), "Brno");

  QTest::keyClick(t.edit, Qt::Key_Backspace);
  EXPECT_EQ(t.edit->text(), "");
  t.edit->setText("Brno");
  t.edit->comboBox().offDelKey = true;
  QTest::keyClick(t.edit, Qt::Key_Delete);
  EXPECT_EQ(t.edit->text(), "Brno");
}

TEST(TZLabeledEdit, SideButton) {
  EditWindow t;
  t.edit->setButtonVisible(true);
  t.edit->setColorEditOnButtActive(true);
  t.edit->setColorEditOnButt(QColor(9, 9, 9));
  t.edit->setButtonShortCut(QKeySequence(Qt::Key_F4));
  QColor during;
  int clicks = 0;
  QObject::connect(t.edit, &TZLabeledEdit::clickButton, [&] {
    during = t.edit->color();
    ++clicks;
  });
  t.enter();
  QTest::mouseClick(t.edit->sideButton(), Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(during, QColor(9, 9, 9));
  EXPECT_EQ(t.edit->color(), t.edit->colorOnFocus());
  QTest::keyClick(t.edit, Qt::Key_F4);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(t.edit->sideButton()->text(), "··");
  EXPECT_GE(t.edit->sideButton()->width(), 15);
  t.edit->setButtonVisible(false);
  EXPECT_EQ(t.edit->sideButton(), nullptr);
}

TEST(TZLabeledEdit, TheLabelStandsAboveTheField) {
  QWidget form;
  auto* edit = new TZLabeledEdit(&form);
  edit->editLabel()->setText("Popis sestavy");
  edit->setGeometry(10, 40, 200, 22);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(edit->editLabel()->parentWidget(), &form);
  EXPECT_TRUE(edit->editLabel()->isVisible());
  EXPECT_EQ(edit->editLabel()->x(), 10);
  EXPECT_EQ(edit->editLabel()->geometry().bottom() + 1 + 3, 40);
  edit->setLabelPosition(TLabelPosition::lpLeft);
  EXPECT_EQ(edit->editLabel()->geometry().right() + 1 + 3, 10);
  edit->hide();
  EXPECT_FALSE(edit->editLabel()->isVisible());
  delete edit;  // takes its label along
  EXPECT_TRUE(form.findChildren<QLabel*>().isEmpty());
}

TEST(TZLabeledEdit, DisabledColour) {
  TZLabeledEdit e;
  e.setColor(Qt::white);
  e.setColorOnDisabled(Qt::gray);
  e.setEnabled(false);
  e.ensurePolished();
  EXPECT_EQ(e.color(), QColor(Qt::gray));
  e.setEnabled(true);
  EXPECT_EQ(e.color(), QColor(Qt::white));
}

}  // namespace
