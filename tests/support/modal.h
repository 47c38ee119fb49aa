// Acts on the next modal window once its event loop runs: the way a test answers a modal box.
#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace ventor::test {

// Calls act with the active modal window (null when none came up) as soon as the event loop of
// the modal call that follows runs and the window is active.
inline void WhenModal(std::function<void(QWidget*)> act) {
  QTimer::singleShot(0, qApp, [act = std::move(act)] {
    QWidget* w = QApplication::activeModalWidget();
    if (w) (void)QTest::qWaitForWindowActive(w);
    act(w);
  });
}

}  // namespace ventor::test
