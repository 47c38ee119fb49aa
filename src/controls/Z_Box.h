// TZListBox: a list box that takes another colour while it has the focus, shows a colour of its
// own when it is disabled as its window is built, and can hand the focus on with the arrow keys.
#pragma once

#include <QColor>
#include <QFlags>
#include <QListWidget>
#include <QString>

namespace ventor::controls {

// Keys that move the focus on like Tab does.
enum class KeyLike {
  InLine = 0x1,  // Down on the last item and Up on the first (or in an empty list) move on
  Enter = 0x2,   // Enter counts as Down
  DownUp = 0x4,  // the arrow-key rules are on at all
};
Q_DECLARE_FLAGS(TKeyLikeTab, KeyLike)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKeyLikeTab)

class TZListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit TZListBox(QWidget* parent = nullptr);

  // The list's own colour (the background of its items).
  QColor color() const;
  void setColor(const QColor& color);
  QColor colorOnDisabled() const { return colorOnDisabled_; }
  void setColorOnDisabled(const QColor& c) { colorOnDisabled_ = c; }
  QColor colorOnFocus() const { return colorOnFocus_; }
  void setColorOnFocus(const QColor& c) { colorOnFocus_ = c; }
  bool colorOnFocusActive() const { return colorOnFocusActive_; }
  void setColorOnFocusActive(bool on) { colorOnFocusActive_ = on; }
  TKeyLikeTab keyLikeTab() const { return keyLikeTab_; }
  void setKeyLikeTab(TKeyLikeTab keys) { keyLikeTab_ = keys; }
  static QString version() { return QStringLiteral("1.18"); }

 signals:
  // After the focus colour is put on or taken off.
  void entered();
  void exited();

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  QColor colorOnDisabled_, colorOnFocus_;
  bool colorOnFocusActive_ = true;
  TKeyLikeTab keyLikeTab_ = KeyLike::Enter | KeyLike::DownUp;
  QColor savedColor_;
  bool inside_ = false;  // between entering and leaving
};

}  // namespace ventor::controls
