#include "resources/Form_Menu.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/Z_ColBtn.h"
#include "controls/colors.h"
#include "util/U_Win.h"
#include "util/cp1250.h"

namespace ventor::resources {

namespace {

QString Text(const std::string& cp1250) { return QString::fromStdString(util::Cp1250ToUtf8(cp1250)); }

void SetBold(QWidget* w, bool bold) {
  QFont f = w->font();
  if (f.bold() == bold) return;
  f.setBold(bold);
  w->setFont(f);
}

// The characters that can be hot keys.
bool HotKeyCharacter(QChar c) {
  const char16_t u = c.unicode();
  return u == ' ' || (u >= '*' && u <= '9') || u == '=' || u == '\\' || (u >= 'A' && u <= 'Z') ||
         (u >= 'a' && u <= 'z');
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

TFormMenu::TFormMenu(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      scroll_(new QScrollArea(this)) {
  setWindowTitle(QStringLiteral("Menu"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll_);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidgetResizable(false);
}

bool TFormMenu::build(int left, int top, const std::string& options, const std::string& caption,
                      const std::string& items) {
  items_ = ParseMenuItems(items);
  if (items_.empty()) return false;
  options_ = ParseMenuOptions(options);
  caption_ = Text(caption);
  QFont boldFont = font();
  boldFont.setBold(true);
  const QFontMetrics normal(font()), bold(boldFont);
  const MenuLayout layout = LayoutMenu(
      items_, options_, caption,
      [&](const std::string& text, bool b) { return (b ? bold : normal).horizontalAdvance(Text(text)); },
      normal.height(), util::DesignScale());

  auto* content = new QWidget;
  // Each focusable control with the row it stands in, for the arrow keys of half rows.
  struct Placed {
    QWidget* control;
    int row;
  };
  std::vector<Placed> placed;
  int rowNumber = 0;
  bool leftWaiting = false;
  int firstPlus = -1;
  for (size_t i = 0; i < items_.size(); ++i) {
    const MenuItem& item = items_[i];
    const MenuBox& box = layout.boxes[i];
    switch (item.kind) {
      case MenuItem::Kind::Gap: break;
      case MenuItem::Kind::Heading: {
        auto* label = new QLabel(Text(item.text), content);
        if (options_.boldHeadings) label->setFont(boldFont);
        if (const auto color = controls::VclColorFromText(item.color)) {
          QPalette p = label->palette();
          p.setColor(QPalette::WindowText, controls::VclColor(*color));
          label->setPalette(p);
        }
        label->setGeometry(box.left, box.top, std::max(box.width, label->sizeHint().width()), box.height);
        leftWaiting = false;
        break;
      }
      case MenuItem::Kind::Separator: {
        auto* line = new QFrame(content);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(box.left, box.top, box.width, box.height);
        leftWaiting = false;
        break;
      }
      case MenuItem::Kind::CheckBox: {
        auto* check = new QCheckBox(Text(item.text), content);
        check->setChecked(item.checked);
        check->setEnabled(!item.disabled);
        check->setGeometry(box.left, box.top, box.width, std::max(box.height, check->sizeHint().height()));
        check->installEventFilter(this);
        checkBoxes_.push_back(check);
        placed.push_back({check, ++rowNumber});
        leftWaiting = false;
        break;
      }
      case MenuItem::Kind::Button: {
        const int index = static_cast<int>(buttons_.size());
        auto* button = new controls::TZColButton(Text(item.text), content);
        button->setOptions(controls::ColOption::DottedBox | controls::ColOption::LikeButtonDown);
        button->setAlignment(options_.leftAligned ? Qt::AlignLeft : Qt::AlignHCenter);
        button->setColor(controls::VclColor(0x99CCFF));
        button->setEnabled(!item.disabled);
        button->setAutoDefault(false);
        if (!item.hint.empty()) button->setToolTip(Text(item.hint));
        button->setGeometry(box.left, box.top, box.width, box.height);
        button->installEventFilter(this);
        connect(button, &QPushButton::clicked, this, [this, index] { choose(index); });
        if (item.focusFirst && firstPlus < 0) firstPlus = index;
        buttons_.push_back(button);
        if (item.row != MenuItem::Row::RightHalf || !leftWaiting) ++rowNumber;
        leftWaiting = item.row == MenuItem::Row::LeftHalf;
        placed.push_back({button, rowNumber});
        break;
      }
    }
  }
  // Up and Down from a half-row button go to the row above and the row below.
  int buttonIndex = 0;
  for (const MenuItem& item : items_) {
    if (item.kind != MenuItem::Kind::Button) continue;
    controls::TZColButton* button = buttons_[static_cast<size_t>(buttonIndex++)];
    if (item.row == MenuItem::Row::Full) continue;
    const auto self = std::find_if(placed.begin(), placed.end(), [&](const Placed& p) { return p.control == button; });
    const int myRow = self->row;
    const auto above = std::find_if(placed.rbegin(), placed.rend(), [&](const Placed& p) { return p.row < myRow; });
    if (above != placed.rend()) {
      const int aboveRow = above->row;
      button->focusControl().up =
          std::find_if(placed.begin(), placed.end(), [&](const Placed& p) { return p.row == aboveRow; })->control;
    }
    const auto below = std::find_if(placed.begin(), placed.end(), [&](const Placed& p) { return p.row > myRow; });
    if (below != placed.end()) button->focusControl().down = below->control;
  }
  for (const Placed& p : placed) focusables_.push_back(p.control);
  focusFirst_ = firstPlus >= 0 ? firstPlus : options_.focusIndex;

  const util::Placement place =
      util::PlaceForm(left, top, this, layout.contentHeight, layout.width - util::Scaled(34), true);
  scrolls_ = place.sizeable;
  if (scrolls_) {
    setFixedWidth(width());
    setMinimumHeight(util::Scaled(100));
  } else {
    setFixedSize(size());
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  const int viewportWidth = width() - (scrolls_ ? scroll_->verticalScrollBar()->sizeHint().width() : 0);
  content->resize(viewportWidth, layout.contentHeight + util::Scaled(4));
  scroll_->setWidget(content);
  setWindowTitle(QStringLiteral("  ") + caption_);
  return true;
}

MenuChoice TFormMenu::choice() const {
  if (result() != QDialog::Accepted) return {};
  std::vector<bool> checked;
  for (const QCheckBox* c : checkBoxes_) checked.push_back(c->isChecked());
  return ChooseMenuButton(items_, chosen_, checked);
}

void TFormMenu::choose(int index) {
  chosen_ = index;
  decided_ = true;
  accept();
}

void TFormMenu::focusButton(bool first) {
  auto take = [](QWidget* w) {
    if (!w->isEnabled()) return false;
    w->setFocus(Qt::OtherFocusReason);
    return true;
  };
  if (first)
    std::find_if(buttons_.begin(), buttons_.end(), take);
  else
    std::find_if(buttons_.rbegin(), buttons_.rend(), take);
}

bool TFormMenu::pressHotKey(QChar key) {
  if (!HotKeyCharacter(key)) return false;
  const char wanted = UpperAscii(static_cast<char>(key.unicode()));
  int index = 0;
  for (const MenuItem& item : items_) {
    if (item.kind != MenuItem::Kind::Button) continue;
    if (item.hotKey != 0 && UpperAscii(item.hotKey) == wanted && buttons_[static_cast<size_t>(index)]->isEnabled()) {
      choose(index);
      return true;
    }
    ++index;
  }
  return false;
}

bool TFormMenu::eventFilter(QObject* watched, QEvent* e) {
  auto* button = qobject_cast<controls::TZColButton*>(watched);
  auto* check = qobject_cast<QCheckBox*>(watched);
  switch (e->type()) {
    case QEvent::KeyPress: {
      // The window sees the keys before its controls do.
      auto* k = static_cast<QKeyEvent*>(e);
      switch (k->key()) {
        case Qt::Key_Home:
        case Qt::Key_PageUp: focusButton(true); return true;
        case Qt::Key_End:
        case Qt::Key_PageDown: focusButton(false); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
          if (check) {
            check->toggle();
            return true;
          }
          break;
        default: break;
      }
      if (k->text().size() == 1 && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
          pressHotKey(k->text().front()))
        return true;
      break;
    }
    case QEvent::FocusIn:
      if (decided_) break;  // focus that moves while the window closes chooses nothing
      if (button) {
        chosen_ = static_cast<int>(std::find(buttons_.begin(), buttons_.end(), button) - buttons_.begin());
        if (options_.boldFocused || options_.onlyFocusedBold) SetBold(button, true);
      } else if (check && options_.boldFocused) {
        SetBold(check, true);
      }
      break;
    case QEvent::FocusOut:
      if (button || check) SetBold(static_cast<QWidget*>(watched), false);
      break;
    default: break;
  }
  return QDialog::eventFilter(watched, e);
}

void TFormMenu::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (focusFirst_ >= 0 && focusFirst_ < static_cast<int>(buttons_.size()) &&
      buttons_[static_cast<size_t>(focusFirst_)]->isEnabled()) {
    buttons_[static_cast<size_t>(focusFirst_)]->setFocus(Qt::ActiveWindowFocusReason);
    return;
  }
  // Otherwise the first control that takes the focus, in the order of the items.
  for (QWidget* w : focusables_) {
    if (w->isEnabled()) {
      w->setFocus(Qt::ActiveWindowFocusReason);
      return;
    }
  }
}

void TFormMenu::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  setWindowTitle(QStringLiteral("  ") + caption_);
}

int ShowMenu(int left, int top, const std::string& options, const std::string& caption, const std::string& items,
             int& value, std::string& returnText) {
  if (items.empty()) return -2;
  TFormMenu form(QApplication::activeWindow());
  if (!form.build(left, top, options, caption, items) || form.exec() != QDialog::Accepted) {
    returnText.clear();
    return -1;
  }
  const MenuChoice choice = form.choice();
  value = choice.value;
  returnText = choice.returnText;
  return choice.index;
}

}  // namespace ventor::resources
