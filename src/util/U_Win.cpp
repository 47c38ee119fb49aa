#include "util/U_Win.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QEventLoop>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>

namespace ventor::util {

bool AllowNegativePlacement = false;

namespace {

QScreen* PrimaryScreen() { return QGuiApplication::primaryScreen(); }

// Distance from point to rect, 0 inside.
long long DistanceSquared(const QRect& rect, QPoint point) {
  const long long dx = point.x() < rect.left()    ? rect.left() - point.x()
                       : point.x() > rect.right() ? point.x() - rect.right()
                                                  : 0;
  const long long dy = point.y() < rect.top()      ? rect.top() - point.y()
                       : point.y() > rect.bottom() ? point.y() - rect.bottom()
                                                   : 0;
  return dx * dx + dy * dy;
}

// The screen holding point, or the nearest one; null only without any screen.
QScreen* ScreenNearest(QPoint point) {
  if (QScreen* s = QGuiApplication::screenAt(point)) return s;
  QScreen* best = PrimaryScreen();
  long long bestDistance = std::numeric_limits<long long>::max();
  for (QScreen* s : QGuiApplication::screens()) {
    const long long d = DistanceSquared(s->geometry(), point);
    if (d < bestDistance) {
      bestDistance = d;
      best = s;
    }
  }
  return best;
}

// The frame around a shown window, when it has one.
std::optional<QMargins> MeasuredMargins(const QWidget* w) {
  const QRect outer = w->frameGeometry(), inner = w->geometry();
  if (outer == inner) return std::nullopt;
  return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                  outer.bottom() - inner.bottom());
}

int ScrollBarAllowance() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + Scaled(4); }

// Asks the window manager to activate the window as a pager or task bar does on the user's
// request (source 2 of _NET_ACTIVE_WINDOW), which focus-stealing prevention lets through:
// bringing the window up is what the user asked for by starting the program again.
void RequestActivationFromWindowManager(QWidget* window) {
  if (QGuiApplication::platformName() != QLatin1String("xcb") || !window->windowHandle()) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c || xcb_connection_has_error(c)) return;
  static const char kAtom[] = "_NET_ACTIVE_WINDOW";
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, sizeof kAtom - 1, kAtom);
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                                       &std::free);
  const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (!reply || !root) return;
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = static_cast<xcb_window_t>(window->winId());
  event.type = reply->atom;
  event.data.data32[0] = 2;  // source: the user's request
  event.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(c, 0, root->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(c);
}

}  // namespace

QRect WorkArea() {
  QScreen* s = PrimaryScreen();
  return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect WorkAreaAt(QPoint point) {
  QScreen* s = ScreenNearest(point);
  return s ? s->availableGeometry() : WorkArea();
}

int WorkAreaBottom() {
  const QRect r = WorkArea();
  return r.y() + r.height();
}

int WorkAreaRight() {
  const QRect r = WorkArea();
  return r.x() + r.width();
}

QMargins FrameMargins(const QWidget* form) {
  if (form && form->isVisible()) {
    if (auto m = MeasuredMargins(form)) return *m;
  }
  // Before the window is shown: as the window manager decorates the windows it shows already.
  for (const QWidget* w : QApplication::topLevelWidgets()) {
    if (w == form || !w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) continue;
    if (auto m = MeasuredMargins(w)) return *m;
  }
  const int border = Scaled(3);
  return {border, QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border};
}

int CaptionHeight() {
  const QMargins m = FrameMargins(nullptr);
  // A window manager that draws no caption (or none at all) leaves the style's height, so that
  // sizes that add a caption never come out too small.
  const int caption = m.top() - m.bottom();
  return caption > 0 ? caption : QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

double DesignScale() {
  const QScreen* s = PrimaryScreen();
  const double dpi = s ? s->logicalDotsPerInchY() : 96.0;
  return dpi > 0 ? dpi / 96.0 : 1.0;
}

int Scaled(int designPixels) {
  return static_cast<int>(designPixels * DesignScale() + (designPixels < 0 ? -0.5 : 0.5));
}

Placement ComputePlacement(const PlacementInput& in) {
  auto scaled = [&](int px) { return static_cast<int>(px * in.scale + 0.5); };
  Placement p;
  int height = in.height, width = in.width, reserve = 0;
  if (in.framed) {
    height = in.height + in.captionHeight + scaled(11);
    width = in.width + scaled(51);
    reserve = scaled(50);
  }
  const int rBottom = in.workArea.y() + in.workArea.height();
  const int rRight = in.workArea.x() + in.workArea.width();
  if (rBottom < height) {
    p.sizeable = true;
    height = std::max(1, rBottom - 100);
    width += in.scrollBarAllowance;
  }
  int left = in.left, top = in.top;
  p.frame.setSize({width, height});
  if (left == 0 && top == 0) {
    p.centred = true;
    return p;
  }
  if (!in.allowNegative && left < 0) left = 20;
  int formLeft = left != 0 ? left : rRight / 2 - width / 2;
  if (!in.allowNegative && formLeft < 0) formLeft = 10;
  if (top + height > rBottom) top = rBottom - height - 10;
  if (top < 0) top = 20;
  int formTop = top != 0 ? top : rBottom / 2 - height / 2;
  // The asked height, not the window's: a framed window low on the screen moves up by it.
  if (top > rBottom - in.height - reserve) formTop = top - in.height - reserve;
  if (formTop < 0) formTop = 10;
  p.frame.moveTo(formLeft, formTop);
  p.left = left;
  p.top = top;
  return p;
}

Placement PlaceForm(int& left, int& top, QWidget* form, int height, int width, bool framed) {
  const bool centred = left == 0 && top == 0;
  QWidget* owner = form->parentWidget() ? form->parentWidget()->window() : QApplication::activeWindow();
  if (owner == form) owner = nullptr;
  QScreen* screen = centred ? (owner ? owner->screen() : PrimaryScreen()) : ScreenNearest({left, top});
  const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();

  PlacementInput in;
  in.left = left == 0 ? 0 : left - origin.x();
  in.top = top == 0 ? 0 : top - origin.y();
  in.height = height;
  in.width = width;
  in.framed = framed;
  in.workArea = (screen ? screen->availableGeometry() : WorkArea()).translated(-origin);
  in.captionHeight = CaptionHeight();
  in.scrollBarAllowance = ScrollBarAllowance();
  in.allowNegative = AllowNegativePlacement;
  in.scale = DesignScale();
  Placement p = ComputePlacement(in);

  QRect frame = p.frame;
  if (p.centred) {
    const QRect area = in.workArea.translated(origin);
    frame.moveCenter(owner ? owner->frameGeometry().center() : area.center());
    // Centred on an owner near an edge, the window still stays inside the work area.
    frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
    frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
  } else {
    frame.translate(origin);
    frame = KeepOnScreen(frame);
    left = p.left == 0 ? 0 : p.left + origin.x();
    top = p.top == 0 ? 0 : p.top + origin.y();
  }
  p.frame = frame;

  if (p.sizeable) {
    form->setMinimumSize(0, 0);
    form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  const QMargins m = FrameMargins(form);
  form->resize(std::max(1, frame.width() - m.left() - m.right()), std::max(1, frame.height() - m.top() - m.bottom()));
  form->move(frame.topLeft());
  return p;
}

QRect KeepOnAreas(const QRect& frame, const QList<QRect>& areas) {
  if (areas.isEmpty()) return frame;
  // Enough of the window to grab its caption and drag it back.
  const int needW = std::min(frame.width(), Scaled(40)), needH = std::min(frame.height(), Scaled(20));
  for (const QRect& a : areas) {
    const QRect part = a.intersected(frame);
    if (part.width() >= needW && part.height() >= needH) return frame;
  }
  const QRect* nearest = &areas.front();
  long long best = std::numeric_limits<long long>::max();
  for (const QRect& a : areas) {
    const long long d = DistanceSquared(a, frame.center());
    if (d < best) {
      best = d;
      nearest = &a;
    }
  }
  QRect moved = frame;
  moved.moveLeft(std::max(nearest->left(), std::min(frame.left(), nearest->right() + 1 - frame.width())));
  moved.moveTop(std::max(nearest->top(), std::min(frame.top(), nearest->bottom() + 1 - frame.height())));
  return moved;
}

QRect KeepOnScreen(const QRect& frame) {
  QList<QRect> areas;
  for (const QScreen* s : QGuiApplication::screens()) areas.append(s->availableGeometry());
  return KeepOnAreas(frame, areas);
}

bool BringToForeground(QWidget* window) {
  if (!window) return false;
  QWidget* w = window->window();
  const bool wasShown = w->isVisible() && !w->isMinimized();
  if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
  w->show();
  w->raise();
  w->activateWindow();
  if (wasShown) RequestActivationFromWindowManager(w);
  if (!w->isActiveWindow()) {
    // The window manager answers asynchronously; a refusal leaves the window inactive.
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &loop, [&] {
      if (w->isActiveWindow()) loop.quit();
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  if (w->isActiveWindow()) return true;
  QApplication::alert(w);
  return false;
}

}  // namespace ventor::util
