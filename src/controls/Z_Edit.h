// TZLabeledEdit: the one-line edit with a caption label that serves six kinds of field (an
// amount, a decimal number, an integer, a free text, a text over a digit mask, a choice from a
// drop-down list), with a colour while focused, focus moves with Enter, the arrow and page keys,
// a required-field check, range and sign checks for numbers with Czech messages, a side button,
// and numbers shown grouped and right-aligned with a currency text while not being edited.
//
// The rules that need no window (number texts, masks and their revision, items) are in
// edit_rules.h. The label is a sibling of the edit in the same parent, kept beside it wherever
// the edit moves, as the maker's labelled edit keeps it.
#pragma once

#include <QColor>
#include <QFont>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <functional>

#include "controls/Z_Box.h"
#include "controls/edit_rules.h"

class QToolButton;

namespace ventor::controls {

enum class TCaseMode { cmNormal, cmProperCase, cmLowerCase, cmUpperCase };
enum class TTypeEdit { teCurrency, teFloat, teInteger, teString, teMask, teComboBox };
enum class TCursorEndField { cfNormal, cfPosition, cfBegin, cfEnd, cfZeroElsePosition, cfZeroElseBegin, cfZeroElseEnd };
enum class TExitString { esNormal, esLeft, esRight, esLeftRight };
enum class TNumberArea { naUnspecified, naOnlyPositive, naOnlyNegative, naPositive, naNegative };
enum class TLabelPosition { lpAbove, lpBelow, lpLeft, lpRight };

// Focus targets of the arrow and page keys; unset ones leave Down and Up to the window's order.
struct TFocusControl {
  QPointer<QWidget> down, pgDown, pgUp, up;
};

struct TMaskSpecEdit {
  QString mask;
  TMaskOn maskOnEnter = TMaskOn::moNone;
  TMaskOn maskOnExit = TMaskOn::moNone;
  bool maskDelShift = false;
};

struct TStringEdit {
  TExitString exitString = TExitString::esNormal;
  QString filtr;          // the characters allowed when filtrUse
  QString alignLeftChar;  // one character put in front up to maxLength on leaving; empty: none
  bool filtrUse = false;
};

struct TComboBoxEdit {
  QColor colorEditOnFocus;  // the field's colour while the list is open
  bool closeIfMouseLeave = false;
  int dropDownCount = 8;  // rows shown; outside 1 to 20, 6
  bool itemActionKey = true;
  int itemIndex = -1;  // the item shown after loading
  QString items;       // separated by "|"; "‡" parts a value from the rest of its shown text
  bool offDelKey = false;
  bool sorted = false;
};

struct TNumberEdit {
  bool cursorZeroOver = false;
  TCurrencyPos currPosition = TCurrencyPos::ncCurr_Right;
  QString currText = QStringLiteral("Kč");
  bool currTextShow = true;
  int decimal = 2;      // decimals kept
  int decimalShow = 2;  // decimals shown, at least decimal
  TNumberArea numberArea = TNumberArea::naUnspecified;
  int numberCount = 3;  // digits per group in the display
  bool rightAlignment = true;
  bool numberNoneDoZero = false;
  bool numberTextToValue = true;
  bool valid = false;  // check sign and range on leaving
  Currency valueMin = 0, valueMax = 0;
};

// The drop-down list of a choice field.
class TCombo : public TZListBox {
  Q_OBJECT
 public:
  explicit TCombo(QWidget* parent = nullptr);
 signals:
  void mouseEntered();
  void mouseLeft();
  void accepted();
  void cancelled();

 protected:
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
};

class TZLabeledEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TZLabeledEdit(QWidget* parent = nullptr);
  ~TZLabeledEdit() override;

  // The caption label and where it stands.
  QLabel* editLabel() const { return label_; }
  TLabelPosition labelPosition() const { return labelPosition_; }
  void setLabelPosition(TLabelPosition position);
  int labelSpacing() const { return labelSpacing_; }
  void setLabelSpacing(int pixels);

  TCaseMode caseMode() const { return caseMode_; }
  void setCaseMode(TCaseMode mode) { caseMode_ = mode; }
  TTypeEdit editType() const { return editType_; }
  void setEditType(TTypeEdit type) { editType_ = type; }
  bool autoSelect() const { return autoSelect_; }
  void setAutoSelect(bool on) { autoSelect_ = on; }
  TCursorEndField cursorEndField() const { return cursorEndField_; }
  void setCursorEndField(TCursorEndField where) { cursorEndField_ = where; }

  // The field's own colour (its background).
  QColor color() const;
  void setColor(const QColor& color);
  QColor colorOnDisabled() const { return colorOnDisabled_; }
  void setColorOnDisabled(const QColor& c) { colorOnDisabled_ = c; }
  QColor colorOnFocus() const { return colorOnFocus_; }
  void setColorOnFocus(const QColor& c) { colorOnFocus_ = c; }
  bool colorOnFocusActive() const { return colorOnFocusActive_; }
  void setColorOnFocusActive(bool on) { colorOnFocusActive_ = on; }
  QColor colorEditOnButt() const { return colorEditOnButt_; }
  void setColorEditOnButt(const QColor& c) { colorEditOnButt_ = c; }
  bool colorEditOnButtActive() const { return colorEditOnButtActive_; }
  void setColorEditOnButtActive(bool on) { colorEditOnButtActive_ = on; }

  // Receives every error message instead of the warning box.
  void setOnError(std::function<void(const QString&)> onError) { onError_ = std::move(onError); }
  bool required() const { return required_; }
  void setRequired(bool on) { required_ = on; }
  bool requiredMonitoring() const { return requiredMonitoring_; }
  void setRequiredMonitoring(bool on) { requiredMonitoring_ = on; }
  // KeyLike::Enter and KeyLike::DownUp are the ones the edit knows.
  TKeyLikeTab keyLikeTab() const { return keyLikeTab_; }
  void setKeyLikeTab(TKeyLikeTab keys) { keyLikeTab_ = keys; }

  bool buttonVisible() const { return button_ != nullptr; }
  void setButtonVisible(bool on);
  QString buttonCaption() const { return buttonCaption_; }
  void setButtonCaption(const QString& caption);
  int buttonWidth() const { return buttonWidth_; }
  void setButtonWidth(int pixels);
  QKeySequence buttonShortCut() const { return buttonShortCut_; }
  void setButtonShortCut(const QKeySequence& keys) { buttonShortCut_ = keys; }
  // The button's font, or the field's while there is no button.
  QFont buttonFont() const;
  void setButtonFont(const QFont& font);
  QToolButton* sideButton() const { return button_; }
  // What pressing the side button does: the drop-down list of a choice field, else the
  // clickButton signal (with the button colour shown meanwhile when asked for).
  void buttonClick();

  TNumberEdit& number() { return number_; }
  TMaskSpecEdit& maskEdit() { return mask_; }
  TStringEdit& stringEdit() { return string_; }
  TComboBoxEdit& comboBox() { return combo_; }
  TFocusControl& focusControl() { return focusControl_; }

  // The number of a number field. Setting it keeps it within the limits that are not 0 and
  // shows it.
  Currency value() const { return value_; }
  void setValue(Currency value);
  static QString version() { return QStringLiteral("2.77"); }

  // The text an unfocused number field shows: grouped digits and the currency text.
  QString numberDisplayText() const;
  // The open drop-down list, null when none is open.
  TCombo* comboList() const { return comboList_; }

 signals:
  void changed();      // after every change of the text
  void entered();      // after entering, with the focus colour on
  void exited();       // after leaving, when nothing kept the focus
  void clickButton();  // the side button's action

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  enum class Move { None, Next, Previous, PageDown, PageUp };

  bool isNumber() const;
  QChar separator() const;
  bool allowed(QChar c) const;
  void loaded();
  void prepareEditType();
  void placeCaretOnEntering();
  bool moveFocus(Move move);
  void handleCharacter(QKeyEvent* e, QChar ch);
  // Checks a number field on leaving; false with the message when it fails.
  bool validateNumber(QString& message);
  void reportError(const QString& message);
  // Reports the message after the focus change settles and takes the focus back.
  void refuseLeaving(const QString& message);
  void updateButtonLayout();
  void placeLabel();
  void showComboList();

  QPointer<QLabel> label_;
  TLabelPosition labelPosition_ = TLabelPosition::lpAbove;
  int labelSpacing_ = 3;
  TCaseMode caseMode_ = TCaseMode::cmNormal;
  TTypeEdit editType_ = TTypeEdit::teString;
  bool autoSelect_ = false;
  TCursorEndField cursorEndField_ = TCursorEndField::cfEnd;
  QColor colorOnDisabled_, colorOnFocus_, colorEditOnButt_;
  bool colorOnFocusActive_ = true;
  bool colorEditOnButtActive_ = false;
  std::function<void(const QString&)> onError_;
  bool required_ = false;
  bool requiredMonitoring_ = true;
  TKeyLikeTab keyLikeTab_ = KeyLike::Enter | KeyLike::DownUp;
  QToolButton* button_ = nullptr;
  QString buttonCaption_ = QStringLiteral("··");
  int buttonWidth_ = 15;
  QKeySequence buttonShortCut_;
  QFont buttonFont_;
  bool buttonFontSet_ = false;
  TNumberEdit number_;
  TMaskSpecEdit mask_;
  TStringEdit string_;
  TComboBoxEdit combo_;
  TFocusControl focusControl_;
  Currency value_ = 0;

  QColor savedColor_;
  bool inside_ = false;  // between entering and leaving
  QChar lastDigit_;      // the digit of a top-row key, whatever the keyboard layout gives
  QString undoText_;     // the text before the last typed character
  Currency undoValue_ = 0;
  int savedCaret_ = 0;
  TCombo* comboList_ = nullptr;
};

}  // namespace ventor::controls
