#include "controls/Z_Edit.h"

#include <QApplication>
#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "controls/colors.h"
#include "controls/focus.h"
#include "util/U_Win.h"
#include "util/cp1250.h"
#include "util/formats.h"

namespace ventor::controls {

namespace {

// QLineEdit's maximum length when none is set: no padding up to it.
constexpr int kNoMaxLength = 32767;

// The digit of a top-row key (evdev key codes 10 to 19 under X11 and Wayland), so that these
// keys give digits in a number field whatever the layout puts on them (the Czech one has
// letters with accents there).
QChar TopRowDigit(const QKeyEvent* e) {
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  if (mods == Qt::AltModifier || mods == Qt::ControlModifier) return {};
  const quint32 code = e->nativeScanCode();
  if (code < 10 || code > 19) return {};
  return QChar("1234567890"[code - 10]);
}

QChar FromCp1250(char c) { return QString::fromStdString(util::Cp1250ToUtf8(std::string(1, c))).front(); }

// The window of the drop-down list; tells when it goes, also when a click outside closes it.
class ComboPopup : public QFrame {
 public:
  explicit ComboPopup(QWidget* parent) : QFrame(parent, Qt::Popup) {}
  std::function<void()> onHide;

 protected:
  void hideEvent(QHideEvent* e) override {
    QFrame::hideEvent(e);
    if (onHide) onHide();
  }
};

}  // namespace

TCombo::TCombo(QWidget* parent) : TZListBox(parent) { setKeyLikeTab({}); }

void TCombo::enterEvent(QEnterEvent* e) {
  TZListBox::enterEvent(e);
  emit mouseEntered();
}

void TCombo::leaveEvent(QEvent* e) {
  TZListBox::leaveEvent(e);
  emit mouseLeft();
}

void TCombo::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    emit accepted();
  } else if (e->key() == Qt::Key_Escape) {
    emit cancelled();
  } else {
    TZListBox::keyPressEvent(e);
    return;
  }
  e->accept();
}

void TCombo::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) {
    emit cancelled();
    return;
  }
  TZListBox::mousePressEvent(e);
}

void TCombo::mouseDoubleClickEvent(QMouseEvent* e) {
  TZListBox::mouseDoubleClickEvent(e);
  if (e->button() == Qt::LeftButton) emit accepted();
}

TZLabeledEdit::TZLabeledEdit(QWidget* parent)
    : QLineEdit(parent),
      label_(new QLabel(parent)),
      colorOnDisabled_(VclColor(vcl::clBtnFace)),
      colorOnFocus_(VclColor(0x99FFFF)),
      colorEditOnButt_(VclColor(vcl::clInfoBk)) {
  combo_.colorEditOnFocus = VclColor(vcl::clInfoBk);
  label_->setBuddy(this);
  savedColor_ = color();
  connect(this, &QLineEdit::textChanged, this, [this] {
    if (text().isEmpty()) value_ = 0;
    emit changed();
  });
}

TZLabeledEdit::~TZLabeledEdit() { delete label_.data(); }

void TZLabeledEdit::setLabelPosition(TLabelPosition position) {
  labelPosition_ = position;
  placeLabel();
}

void TZLabeledEdit::setLabelSpacing(int pixels) {
  labelSpacing_ = pixels;
  placeLabel();
}

void TZLabeledEdit::placeLabel() {
  if (!label_) return;
  label_->adjustSize();
  const QRect g = geometry();
  const QSize s = label_->size();
  switch (labelPosition_) {
    case TLabelPosition::lpAbove: label_->move(g.left(), g.top() - s.height() - labelSpacing_); break;
    case TLabelPosition::lpBelow: label_->move(g.left(), g.bottom() + 1 + labelSpacing_); break;
    case TLabelPosition::lpLeft:
      label_->move(g.left() - s.width() - labelSpacing_, g.top() + (g.height() - s.height()) / 2);
      break;
    case TLabelPosition::lpRight:
      label_->move(g.right() + 1 + labelSpacing_, g.top() + (g.height() - s.height()) / 2);
      break;
  }
}

QColor TZLabeledEdit::color() const { return BaseColor(this); }

void TZLabeledEdit::setColor(const QColor& c) { SetBaseColor(this, c); }

bool TZLabeledEdit::isNumber() const {
  return editType_ == TTypeEdit::teCurrency || editType_ == TTypeEdit::teFloat || editType_ == TTypeEdit::teInteger;
}

QChar TZLabeledEdit::separator() const { return FromCp1250(util::Formats().decimalSeparator); }

bool TZLabeledEdit::allowed(QChar c) const {
  if (c >= QChar('0') && c <= QChar('9')) return true;
  if (c == QChar(',') || c == QChar('.'))
    return (editType_ == TTypeEdit::teCurrency || editType_ == TTypeEdit::teFloat) && number_.decimal > 0;
  if (c != QChar('-')) return false;
  switch (number_.numberArea) {
    case TNumberArea::naOnlyPositive:
    case TNumberArea::naPositive: return false;
    case TNumberArea::naOnlyNegative:
    case TNumberArea::naNegative: return true;
    default: break;
  }
  return number_.valueMax < 0 || number_.valueMin < 0 || (number_.valueMax == 0 && number_.valueMin == 0);
}

bool TZLabeledEdit::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::Polish:
      // Polishing comes once, when the window that holds the field has been built.
      loaded();
      break;
    case QEvent::ParentChange:
      if (label_) label_->setParent(parentWidget());
      placeLabel();
      if (label_ && parentWidget() && isVisibleTo(parentWidget())) label_->show();
      break;
    case QEvent::Show:
      if (label_ && label_->parentWidget()) label_->show();
      placeLabel();
      break;
    case QEvent::Hide:
      if (label_) label_->hide();
      break;
    default: break;
  }
  return QLineEdit::event(e);
}

void TZLabeledEdit::loaded() {
  savedColor_ = color();
  if (!isEnabled()) setColor(colorOnDisabled_);
  if (editType_ == TTypeEdit::teComboBox) {
    setButtonVisible(true);
    setReadOnly(true);
    setText(combo_.itemIndex >= 0 ? ComboItem(combo_.items, combo_.itemIndex) : QString());
  }
  if (!isNumber()) return;
  const QChar sep = separator();
  QString t = text();
  t.replace(sep == QChar(',') ? QChar('.') : QChar(','), sep);
  number_.decimalShow = std::max(number_.decimalShow, number_.decimal);
  QString kept;
  for (QChar c : t) {
    if (editType_ == TTypeEdit::teInteger && (c == QChar(',') || c == QChar('.'))) break;
    if (allowed(c)) kept += c;
  }
  if (editType_ != TTypeEdit::teInteger) {
    const NormalizedNumber n = NormalizeNumberText(kept, sep, number_.decimalShow, number_.decimal);
    kept = n.error ? QString() : n.text;
  }
  if (!kept.isEmpty() && !TextToCurrency(kept, sep)) kept.clear();
  setText(kept);
}

void TZLabeledEdit::setValue(Currency v) {
  if (number_.valueMax != 0 && v > number_.valueMax) v = number_.valueMax;
  if (number_.valueMin != 0 && v < number_.valueMin) v = number_.valueMin;
  value_ = v;
  if (!isNumber()) return;
  const QChar sep = separator();
  QString t;
  if (editType_ == TTypeEdit::teInteger) {
    const Currency half = v < 0 ? -kCurrencyScale / 2 : kCurrencyScale / 2;
    t = QString::number((v + half) / kCurrencyScale);
  } else {
    t = CurrencyToText(v, sep);
  }
  const qsizetype at = t.indexOf(sep);
  if (at >= 0) t = number_.decimal > 0 ? t.left(at + 1 + number_.decimal) : t.left(at);
  setText(t);
  value_ = v;
}

void TZLabeledEdit::prepareEditType() {
  if (editType_ == TTypeEdit::teString && string_.filtr.isEmpty()) string_.filtrUse = false;
  if (!isNumber()) return;
  const qsizetype at = text().indexOf(separator());
  if (at >= 0) setText(number_.decimal > 0 ? text().left(at + 1 + number_.decimal) : text().left(at));
}

void TZLabeledEdit::placeCaretOnEntering() {
  if (cursorEndField_ == TCursorEndField::cfNormal && autoSelect_) {
    selectAll();
    return;
  }
  if (autoSelect_) return;
  const int end = static_cast<int>(text().size());
  auto place = [&](TCursorEndField where) {
    switch (where) {
      case TCursorEndField::cfPosition:
      case TCursorEndField::cfZeroElsePosition: setCursorPosition(std::min(savedCaret_, end)); break;
      case TCursorEndField::cfBegin:
      case TCursorEndField::cfZeroElseBegin: setCursorPosition(0); break;
      case TCursorEndField::cfEnd:
      case TCursorEndField::cfZeroElseEnd: setCursorPosition(end); break;
      case TCursorEndField::cfNormal: break;
    }
  };
  if (cursorEndField_ == TCursorEndField::cfPosition || cursorEndField_ == TCursorEndField::cfBegin ||
      cursorEndField_ == TCursorEndField::cfEnd)
    place(cursorEndField_);
  if (editType_ == TTypeEdit::teMask) setCursorPosition(FirstEmptyPlace(text()));
  if (isNumber()) {
    const std::optional<Currency> v = TextToCurrency(text(), separator());
    if (!text().isEmpty() && v && *v != 0)
      place(cursorEndField_);
    else if (v && *v == 0 && number_.cursorZeroOver)
      selectAll();
  }
}

void TZLabeledEdit::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  if (inside_) return;
  inside_ = true;
  if (editType_ == TTypeEdit::teMask)
    setText(ReviseMaskText(ApplyMask(text(), mask_.mask), mask_.mask, mask_.maskOnEnter, true, Clock::Now()));
  if (editType_ == TTypeEdit::teComboBox) cursorEndField_ = TCursorEndField::cfBegin;
  if (colorOnFocusActive_) setColor(colorOnFocus_);
  prepareEditType();
  placeCaretOnEntering();
  update();
  emit entered();
}

void TZLabeledEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  if (!inside_ || !FocusLeftControl(this) || comboList_) return;
  inside_ = false;
  if (string_.exitString != TExitString::esNormal && cursorEndField_ == TCursorEndField::cfPosition)
    savedCaret_ = cursorPosition();
  if (isNumber()) {
    if (text() == QLatin1String("-")) setText(QString());
    if (number_.numberNoneDoZero && text().isEmpty()) setText(QStringLiteral("0"));
  } else if (editType_ == TTypeEdit::teString) {
    const int max = maxLength() >= kNoMaxLength ? 0 : maxLength();
    if (!string_.alignLeftChar.isEmpty() && !text().isEmpty() && text().size() < max)
      setText(QString(max - text().size(), string_.alignLeftChar.front()) + text());
  } else if (editType_ == TTypeEdit::teMask) {
    setText(ReviseMaskText(ApplyMask(text(), mask_.mask), mask_.mask, mask_.maskOnExit, false, Clock::Now()));
  }
  if (colorOnFocusActive_) setColor(savedColor_);
  if (requiredMonitoring_ && required_ && text().isEmpty()) {
    refuseLeaving(QStringLiteral("Zadání položky je povinné !"));
    return;
  }
  QString message;
  if (!validateNumber(message)) {
    setText(undoText_);
    value_ = undoValue_;
    setCursorPosition(std::min(savedCaret_, static_cast<int>(text().size())));
    deselect();
    refuseLeaving(message);
    return;
  }
  update();
  emit exited();
}

void TZLabeledEdit::refuseLeaving(const QString& message) {
  QTimer::singleShot(0, this, [this, message] {
    reportError(message);
    setFocus(Qt::OtherFocusReason);
  });
}

void TZLabeledEdit::reportError(const QString& message) {
  if (onError_) {
    onError_(message);
    return;
  }
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Upozornění"), message, QMessageBox::NoButton, window());
  box.setTextFormat(Qt::PlainText);
  box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box.exec();
}

bool TZLabeledEdit::validateNumber(QString& message) {
  if (!isNumber()) return true;
  const QChar sep = separator();
  QString t = text();
  t.replace(QChar(','), QChar('.')).replace(QChar('.'), sep);
  const bool integer = editType_ == TTypeEdit::teInteger;
  const NormalizedNumber n =
      NormalizeNumberText(t, sep, integer ? 0 : number_.decimalShow, integer ? 0 : number_.decimal);
  const QString notNumber = QStringLiteral("Zadaná číselná hodnota \"%1\" není číslo !");
  setText(n.text);
  if (n.error) {
    message = notNumber.arg(t);
    return false;
  }
  if (number_.numberTextToValue) {
    const std::optional<Currency> v = TextToCurrency(text(), sep);
    value_ = text().isEmpty() ? 0 : v ? *v : number_.valueMin;
  }
  if (!number_.valid) return true;
  // The value with its sign, also where the field's keys allow no minus: a pasted or assigned
  // negative number must meet the sign rule like a typed one.
  const std::optional<Currency> v = TextToCurrency(text(), sep);
  if (!v) {
    message = notNumber.arg(text());
    return false;
  }
  const QString shown = CurrencyToGrouped(*v, sep, FromCp1250(util::Formats().thousandSeparator));
  switch (number_.numberArea) {
    case TNumberArea::naOnlyPositive:
      if (*v <= 0) message = QStringLiteral("Zadání je pouze pro kladná čísla.\n%1 nevyhovuje.").arg(shown);
      break;
    case TNumberArea::naOnlyNegative:
      if (*v >= 0) message = QStringLiteral("Zadání je pouze pro záporná čísla.\n%1 nevyhovuje.").arg(shown);
      break;
    case TNumberArea::naPositive:
      if (*v < 0) message = QStringLiteral("Zadání platí pro kladná čísla.\n%1 nevyhovuje.").arg(shown);
      break;
    case TNumberArea::naNegative:
      if (*v > 0) message = QStringLiteral("Zadání platí pro záporná čísla.\n%1 nevyhovuje.").arg(shown);
      break;
    case TNumberArea::naUnspecified: break;
  }
  if (!message.isEmpty()) return false;
  const bool noMaximum = number_.valueMax == 0 && number_.valueMin >= 0;
  if (!noMaximum && *v > number_.valueMax) {
    message = QStringLiteral("Maximální číselná hodnota je \"%1\"").arg(CurrencyToText(number_.valueMax, sep));
    return false;
  }
  if ((number_.valueMin != 0 || number_.valueMax > 0) && *v < number_.valueMin) {
    message = QStringLiteral("Minimální číselná hodnota je \"%1\"").arg(CurrencyToText(number_.valueMin, sep));
    return false;
  }
  return true;
}

bool TZLabeledEdit::moveFocus(Move move) {
  switch (move) {
    case Move::Next:
      if (!FocusTarget(focusControl_.down)) QWidget::focusNextPrevChild(true);
      return true;
    case Move::Previous:
      if (!FocusTarget(focusControl_.up)) QWidget::focusNextPrevChild(false);
      return true;
    case Move::PageDown: FocusTarget(focusControl_.pgDown); return true;
    case Move::PageUp: FocusTarget(focusControl_.pgUp); return true;
    case Move::None: break;
  }
  return false;
}

void TZLabeledEdit::keyPressEvent(QKeyEvent* e) {
  const int key = e->key();
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  lastDigit_ = QChar();
  if (isNumber()) lastDigit_ = TopRowDigit(e);
  if (lastDigit_.isNull()) {
    Move move = Move::None;
    if (keyLikeTab_ & KeyLike::DownUp) {
      if (key == Qt::Key_Down)
        move = Move::Next;
      else if (key == Qt::Key_Up)
        move = Move::Previous;
      else if (key == Qt::Key_PageDown)
        move = Move::PageDown;
      else if (key == Qt::Key_PageUp)
        move = Move::PageUp;
    }
    if (editType_ == TTypeEdit::teString && !hasSelectedText()) {
      const TExitString x = string_.exitString;
      if (key == Qt::Key_Left && cursorPosition() == 0 && (x == TExitString::esLeft || x == TExitString::esLeftRight))
        move = Move::Previous;
      if (key == Qt::Key_Right && cursorPosition() == text().size() &&
          (x == TExitString::esRight || x == TExitString::esLeftRight))
        move = Move::Next;
    }
    const bool paste = e->matches(QKeySequence::Paste) || (key == Qt::Key_Insert && mods == Qt::ShiftModifier);
    const bool erase = key == Qt::Key_Backspace || key == Qt::Key_Delete;
    if (editType_ == TTypeEdit::teMask && (paste || erase)) {
      // Pasted text would not keep to the mask's places; the mask's engine does the erasing.
      if (erase) {
        const MaskState before{text(), cursorPosition()};
        const int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
        const int selLength = static_cast<int>(selectedText().size());
        const MaskState after = key == Qt::Key_Backspace
                                    ? MaskBackspace(before, selStart, selLength, mask_.mask, mask_.maskDelShift)
                                    : MaskDelete(before, selStart, selLength, mask_.mask, mask_.maskDelShift);
        setText(after.text);
        setCursorPosition(after.caret);
      }
      e->accept();
      return;
    }
    if (editType_ == TTypeEdit::teComboBox && (paste || erase)) {
      if (erase && !combo_.offDelKey) setText(QString());
      e->accept();
      return;
    }
    if (moveFocus(move)) {
      e->accept();
      return;
    }
    if (button_ && !buttonShortCut_.isEmpty() && QKeySequence(e->keyCombination()) == buttonShortCut_) buttonClick();
  }
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (keyLikeTab_ & KeyLike::Enter)) {
    moveFocus(Move::Next);
    e->accept();
    return;
  }
  const QString typed = e->text();
  const QChar ch = typed.size() == 1 ? typed.front() : QChar();
  if (ch.unicode() >= 32 && ch.unicode() != 127 && !(mods & (Qt::ControlModifier | Qt::MetaModifier))) {
    handleCharacter(e, ch);
    return;
  }
  if (editType_ == TTypeEdit::teMask && (e->matches(QKeySequence::Cut))) {
    e->accept();
    return;
  }
  QLineEdit::keyPressEvent(e);
}

void TZLabeledEdit::handleCharacter(QKeyEvent* e, QChar ch) {
  e->accept();
  const QChar sep = separator();
  if (editType_ == TTypeEdit::teMask) {
    undoText_ = text();
    savedCaret_ = cursorPosition();
    if (ch == QChar('.')) return;
  }
  bool allowedNumberChar = false;
  if (isNumber()) {
    undoText_ = text();
    undoValue_ = value_;
    savedCaret_ = cursorPosition();
    if (!lastDigit_.isNull() && allowed(lastDigit_)) ch = lastDigit_;
    allowedNumberChar = allowed(ch);
    if ((ch == QChar(',') || ch == QChar('.')) && allowedNumberChar) ch = sep;
  }
  if ((editType_ == TTypeEdit::teString || editType_ == TTypeEdit::teMask) && string_.filtrUse &&
      !string_.filtr.contains(ch))
    return;
  if (editType_ == TTypeEdit::teMask) {
    if (!QStringLiteral(" 0123456789").contains(ch) ||
        !(MaskBody(mask_.mask).contains(QChar('9')) || MaskBody(mask_.mask).contains(QChar('0'))))
      return;
    const int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
    const MaskState after =
        MaskType({text(), cursorPosition()}, selStart, static_cast<int>(selectedText().size()), ch, mask_.mask);
    setText(after.text);
    setCursorPosition(after.caret);
    return;
  }
  if (editType_ == TTypeEdit::teComboBox) {
    if (combo_.itemActionKey) setText(ComboItemByKey(combo_.items, text(), ch));
    return;
  }
  if (isNumber()) {
    if (!allowedNumberChar) return;
    const bool wholeSelected = !text().isEmpty() && selectedText() == text();
    if (ch == sep && !wholeSelected &&
        (text().contains(QChar(',')) || text().contains(QChar('.')) || text().contains(sep) ||
         (cursorPosition() == 0 && text().contains(QChar('-')))))
      return;
    if (ch == QChar('-') && !wholeSelected && (text().contains(QChar('-')) || cursorPosition() != 0)) return;
  }
  switch (caseMode_) {
    case TCaseMode::cmProperCase:
      if (cursorPosition() == 0 || text().at(cursorPosition() - 1) == QChar(' ')) ch = ch.toUpper();
      break;
    case TCaseMode::cmLowerCase: ch = ch.toLower(); break;
    case TCaseMode::cmUpperCase: ch = ch.toUpper(); break;
    case TCaseMode::cmNormal: break;
  }
  QKeyEvent typed(QEvent::KeyPress, e->key(), e->modifiers(), QString(ch), e->isAutoRepeat());
  QLineEdit::keyPressEvent(&typed);
}

QString TZLabeledEdit::numberDisplayText() const {
  QString shown =
      GroupDigits(text(), separator(), number_.numberCount, number_.decimalShow, editType_ != TTypeEdit::teInteger);
  if (editType_ == TTypeEdit::teCurrency && number_.currTextShow && !number_.currText.isEmpty() && !text().isEmpty())
    shown = JoinCurrency(shown, number_.currText, number_.currPosition);
  return shown;
}

void TZLabeledEdit::paintEvent(QPaintEvent* e) {
  if (!isNumber() || inside_) {
    QLineEdit::paintEvent(e);
    return;
  }
  QPainter p(this);
  QStyleOptionFrame option;
  initStyleOption(&option);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &p, this);
  QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  const QMargins m = textMargins();
  r.adjust(m.left() + 2, m.top(), -m.right() - 3, -m.bottom());
  QString shown = numberDisplayText();
  if (echoMode() == QLineEdit::Password) shown.fill(QChar(0x25CF));
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  const Qt::Alignment horizontal = number_.rightAlignment ? Qt::AlignRight : (alignment() & Qt::AlignHorizontal_Mask);
  p.drawText(r, static_cast<int>(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

void TZLabeledEdit::changeEvent(QEvent* e) {
  // Before the window is built the loading takes the colours; afterwards a field that is
  // disabled shows its disabled colour and its own one again when enabled.
  if (e->type() == QEvent::EnabledChange && testAttribute(Qt::WA_WState_Polished))
    setColor(isEnabled() ? savedColor_ : colorOnDisabled_);
  if (e->type() == QEvent::EnabledChange && label_) label_->setEnabled(isEnabled());
  QLineEdit::changeEvent(e);
}

void TZLabeledEdit::resizeEvent(QResizeEvent* e) {
  QLineEdit::resizeEvent(e);
  updateButtonLayout();
  placeLabel();
}

void TZLabeledEdit::moveEvent(QMoveEvent* e) {
  QLineEdit::moveEvent(e);
  placeLabel();
}

void TZLabeledEdit::setButtonVisible(bool on) {
  delete button_;
  button_ = nullptr;
  if (on) {
    button_ = new QToolButton(this);
    button_->setAutoRaise(true);
    button_->setCursor(Qt::PointingHandCursor);
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setText(buttonCaption_);
    if (buttonFontSet_) button_->setFont(buttonFont_);
    connect(button_, &QToolButton::clicked, this, &TZLabeledEdit::buttonClick);
    button_->show();
  }
  updateButtonLayout();
}

void TZLabeledEdit::setButtonCaption(const QString& caption) {
  buttonCaption_ = caption;
  if (button_) button_->setText(caption);
}

void TZLabeledEdit::setButtonWidth(int pixels) {
  buttonWidth_ = std::max(15, std::min(pixels, std::max(15, width())));
  updateButtonLayout();
}

QFont TZLabeledEdit::buttonFont() const { return button_ ? button_->font() : font(); }

void TZLabeledEdit::setButtonFont(const QFont& f) {
  if (!button_) return;
  buttonFont_ = f;
  buttonFontSet_ = true;
  button_->setFont(f);
}

void TZLabeledEdit::updateButtonLayout() {
  const int w = button_ ? util::Scaled(buttonWidth_) : 0;
  QStyleOptionFrame option;
  initStyleOption(&option);
  const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
  if (button_) button_->setGeometry(width() - w - frame, frame, w, height() - 2 * frame);
  setTextMargins(0, 0, w > 0 ? w + 2 : 0, 0);
}

void TZLabeledEdit::buttonClick() {
  if (editType_ == TTypeEdit::teComboBox && !combo_.items.isEmpty()) {
    showComboList();
    return;
  }
  setFocus(Qt::OtherFocusReason);
  if (colorEditOnButtActive_) setColor(colorEditOnButt_);
  emit clickButton();
  if (colorEditOnButtActive_) setColor(colorOnFocus_);
  update();
}

void TZLabeledEdit::showComboList() {
  setFocus(Qt::OtherFocusReason);
  setColor(combo_.colorEditOnFocus);
  ComboPopup popup(this);
  popup.setFrameShape(QFrame::NoFrame);
  auto* layout = new QVBoxLayout(&popup);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* list = new TCombo(&popup);
  list->setFrameShape(QFrame::Box);
  list->setColorOnFocusActive(false);
  layout->addWidget(list);
  for (const ComboEntry& entry : ComboEntries(combo_.items)) {
    auto* item = new QListWidgetItem(entry.shown, list);
    item->setData(Qt::UserRole, entry.value);
  }
  if (combo_.sorted) list->sortItems();
  int current = 0;
  for (int i = 0; i < list->count(); ++i) {
    const QListWidgetItem* item = list->item(i);
    if (item->text() == text() || item->data(Qt::UserRole).toString() == text()) {
      current = i;
      break;
    }
  }
  list->setCurrentRow(current);

  // As wide as the field, or as the widest item with its right edge kept; high enough for
  // dropDownCount rows; under the field, or above it when the work area ends first.
  const int widest = list->sizeHintForColumn(0);
  int w = width(), left = mapToGlobal(QPoint(0, 0)).x();
  if (widest + 2 * list->frameWidth() > w) {
    const int right = left + w;
    w = widest + 2 * list->frameWidth() + util::Scaled(16);
    left = right - w;
  }
  const QRect area = util::WorkAreaAt(mapToGlobal(QPoint(0, 0)));
  if (left < area.left()) left = area.left() + 2;
  const int rows = std::min(combo_.dropDownCount >= 1 && combo_.dropDownCount <= 20 ? combo_.dropDownCount : 6,
                            static_cast<int>(list->count()));
  const int h = std::max(1, rows) * std::max(1, list->sizeHintForRow(0)) + 2 * list->frameWidth();
  int top = mapToGlobal(QPoint(0, height())).y();
  if (top + h > area.bottom()) top = mapToGlobal(QPoint(0, 0)).y() - h;
  popup.setGeometry(left, top, w, h);

  bool accepted = false, entered = false;
  QEventLoop loop;
  connect(list, &TCombo::accepted, &loop, [&] {
    accepted = true;
    loop.quit();
  });
  connect(list, &TCombo::cancelled, &loop, &QEventLoop::quit);
  connect(list, &TCombo::mouseEntered, &loop, [&] { entered = true; });
  connect(list, &TCombo::mouseLeft, &loop, [&] {
    if (combo_.closeIfMouseLeave && entered) loop.quit();
  });
  // A click outside hides the popup: that cancels too.
  popup.onHide = [&] { loop.quit(); };
  comboList_ = list;
  popup.show();
  list->setFocus();
  loop.exec();
  popup.onHide = nullptr;
  comboList_ = nullptr;
  if (accepted && list->currentItem()) setText(list->currentItem()->data(Qt::UserRole).toString());
  popup.hide();
  setColor(colorOnFocus_);
  setFocus(Qt::OtherFocusReason);
}

}  // namespace ventor::controls
