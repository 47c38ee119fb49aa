// A shown, active window with a row of controls, for tests of focus moves.
#pragma once

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <vector>

namespace ventor::test {

class FocusWindow {
 public:
  FocusWindow() : layout_(new QHBoxLayout(&window_)) {}

  // Adds a control (owned by the window) in tab order; returns it.
  template <class W>
  W* add(W* w) {
    layout_->addWidget(w);
    return w;
  }
  QLineEdit* addEdit() { return add(new QLineEdit); }

  // Shows the window, waits until it is active and gives w the focus.
  void showAndFocus(QWidget* w) {
    if (!window_.isVisible()) {
      window_.show();
      QApplication::setActiveWindow(&window_);
      (void)QTest::qWaitForWindowActive(&window_);
    }
    w->setFocus(Qt::TabFocusReason);
  }
  QWidget* focused() const { return QApplication::focusWidget(); }
  QWidget& window() { return window_; }

 private:
  QWidget window_;
  QHBoxLayout* layout_;
};

}  // namespace ventor::test
