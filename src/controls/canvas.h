// One-pixel lines as the classic canvas draws them (MoveTo, LineTo): from the start point up to,
// but not including, the end point. The controls' frames are measured in such lines.
#pragma once

#include <QColor>
#include <QPainter>

namespace ventor::controls {

// An axis-parallel line from (x1, y1) towards (x2, y2), the end point left out.
inline void Line(QPainter& p, const QColor& c, int x1, int y1, int x2, int y2) {
  if (y1 == y2) {
    if (x2 > x1) p.fillRect(x1, y1, x2 - x1, 1, c);
    else if (x1 > x2) p.fillRect(x2 + 1, y1, x1 - x2, 1, c);
  } else if (x1 == x2) {
    if (y2 > y1) p.fillRect(x1, y1, 1, y2 - y1, c);
    else if (y1 > y2) p.fillRect(x1, y2 + 1, 1, y1 - y2, c);
  }
}

}  // namespace ventor::controls
