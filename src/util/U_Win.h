// Window placement and focus helpers: sizes and places windows inside the work area of the
// desktop (the screen without its panels), gives the caption height, brings a window to the
// front.
//
// Sizes and places are those of the whole window, frame and caption included, in the
// device-independent pixels of Qt. The arithmetic of PlaceForm runs relative to the screen the
// place lies on, so that with one screen at the origin it is exactly the classic single-screen
// rule, and with several screens a place on a screen left of or above the primary one works
// alike. Needs a QApplication.
#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

namespace ventor::util {

// While false, PlaceForm replaces places left of or above the work area. Set once by the
// callers that show windows at computed places; never set back.
extern bool AllowNegativePlacement;

// The work area of the primary screen, read afresh on every call.
QRect WorkArea();
// The work area of the screen holding point, or of the screen nearest to it.
QRect WorkAreaAt(QPoint point);
// Edges of the primary work area, as a rectangle's exclusive edges: left + width, top + height.
int WorkAreaBottom();
int WorkAreaRight();
// The height of a window's caption: what the window manager draws over a shown window, or the
// style's title bar height when no window shows a caption.
int CaptionHeight();

// The frame the window manager puts around the window's client area: measured on a shown
// window that has one, else as on the windows it decorates already, else the style's caption
// and a dialog border.
QMargins FrameMargins(const QWidget* form);

// Design pixels (laid out for 96 dpi) to pixels of the screen's logical density; 1.0 at 96 dpi.
double DesignScale();
int Scaled(int designPixels);

// What PlaceForm computes, in the coordinates of the screen the place lies on.
struct PlacementInput {
  int left = 0, top = 0;      // the asked place
  int height = 0, width = 0;  // the asked size
  bool framed = false;
  QRect workArea;  // relative to the screen's origin
  int captionHeight = 0;
  int scrollBarAllowance = 20;  // added to the width when the window must scroll
  bool allowNegative = false;
  double scale = 1.0;  // DesignScale() for the frame's fixed margins
};
struct Placement {
  QRect frame;            // the window's outer rectangle (when not centred on its owner)
  bool sizeable = false;  // taller than the work area: the window becomes resizable
  bool centred = false;   // left and top were 0: centre on the owner, frame.size() only
  int left = 0, top = 0;  // left and top as they come back to the caller
};
Placement ComputePlacement(const PlacementInput& in);

// Sizes the window from height and width (with a dialog frame and margins added when framed)
// and places it at left, top, kept inside the work area; left and top come back adjusted.
// Left and top both 0 centre the window on its owner (the parent's window, else the active
// window, else the screen). Returns what was done, e.g. whether the window became sizeable.
Placement PlaceForm(int& left, int& top, QWidget* form, int height, int width, bool framed);

// A window's outer rectangle moved onto the nearest of the areas when too little of it lies on
// any (less than what is needed to grab its caption); unchanged otherwise.
QRect KeepOnAreas(const QRect& frame, const QList<QRect>& areas);
// The same against the work areas of the screens there are now.
QRect KeepOnScreen(const QRect& frame);

// Raises the window (restored when minimised), asks the window manager to activate it (as a
// task bar would on the user's request) and waits a moment for the answer. True when the
// window became the active one; when the window manager refuses, the window asks for the
// user's attention instead and the result is false.
bool BringToForeground(QWidget* window);

}  // namespace ventor::util
