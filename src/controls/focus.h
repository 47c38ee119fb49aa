// Focus moves shared by the custom controls.
#pragma once

#include <QWidget>

namespace ventor::controls {

// Gives target the focus when it is set, enabled and visible; false otherwise.
inline bool FocusTarget(QWidget* target) {
  if (!target || !target->isEnabled() || !target->isVisible()) return false;
  target->setFocus(Qt::OtherFocusReason);
  return true;
}

// Whether a focus-out event of w means the focus went to another control. A window that is
// deactivated, or a popup that opens, takes the keyboard away but leaves w the focused control
// of its window, which is no leaving.
inline bool FocusLeftControl(const QWidget* w) { return w->window()->focusWidget() != w; }

}  // namespace ventor::controls
