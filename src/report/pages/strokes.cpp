#include "report/pages/strokes.h"

#include <algorithm>
#include <cmath>

namespace ventor::report {

DashPattern dashPattern(const Pen& pen) {
  DashPattern d;
  auto set = [&](std::initializer_list<float> units) {
    const float u = std::max(1.0f, pen.width);
    for (float v : units) d.lengths[d.count++] = v * u;
  };
  switch (pen.style) {
    case PenStyle::Dash: set({6, 2}); break;
    case PenStyle::Dot: set({1, 2}); break;
    case PenStyle::DashDot: set({6, 2, 1, 2}); break;
    case PenStyle::DashDotDot: set({6, 2, 1, 2, 1, 2}); break;
    case PenStyle::Solid:
    case PenStyle::Double: break;
  }
  return d;
}

bool squareCaps(const Pen& pen) { return pen.style == PenStyle::Solid || pen.style == PenStyle::Double; }

size_t lineStrokes(const LineItem& l, std::array<Segment, 2>& out) {
  if (l.pen.style != PenStyle::Double || l.pen.width <= 0) {
    out[0] = {l.x1, l.y1, l.x2, l.y2};
    return 1;
  }
  const float dx = l.x2 - l.x1, dy = l.y2 - l.y1;
  const float len = std::hypot(dx, dy);
  if (len <= 0) return 0;
  const float nx = -dy / len * l.pen.width, ny = dx / len * l.pen.width;
  out[0] = {l.x1 - nx, l.y1 - ny, l.x2 - nx, l.y2 - ny};
  out[1] = {l.x1 + nx, l.y1 + ny, l.x2 + nx, l.y2 + ny};
  return 2;
}

float cornerRadius(const ShapeItem& s) {
  const RectF& r = s.rect;
  return std::min({s.radius > 0 ? s.radius : std::min(r.w, r.h) / 4, r.w / 2, r.h / 2});
}

size_t shapeCorners(const ShapeItem& s, std::array<Corner, 4>& out) {
  const RectF& r = s.rect;
  switch (s.kind) {
    case ShapeType::Triangle:
      out[0] = {r.x + r.w / 2, r.y};
      out[1] = {r.x + r.w, r.y + r.h};
      out[2] = {r.x, r.y + r.h};
      return 3;
    case ShapeType::Diamond:
      out[0] = {r.x + r.w / 2, r.y};
      out[1] = {r.x + r.w, r.y + r.h / 2};
      out[2] = {r.x + r.w / 2, r.y + r.h};
      out[3] = {r.x, r.y + r.h / 2};
      return 4;
    default: return 0;
  }
}

}  // namespace ventor::report
