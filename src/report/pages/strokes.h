// How pens and shapes are drawn: the rules every output follows (PDF, the painter of the
// printer, images and preview, HTML), so that they show the same lines.
//
// Lengths are px of the page. A pen of width 0 is a hairline, the thinnest line the device
// draws; dash patterns are scaled by the pen's width, but never below that of a 1 px pen.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "report/pages/prepared.h"

namespace ventor::report {

// The dash and gap lengths of a pen, in px; empty for solid and double lines.
struct DashPattern {
  std::array<float, 6> lengths{};
  size_t count = 0;
  std::span<const float> values() const { return {lengths.data(), count}; }
  bool empty() const { return count == 0; }
};
DashPattern dashPattern(const Pen& pen);

// Solid and double lines end square, so that the sides of a frame meet at its corners;
// dashed and dotted lines end flat at their dashes.
bool squareCaps(const Pen& pen);

struct Segment {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
// The strokes of a line: the line itself, or for a double line two lines one pen width to
// either side of it (none when a double line has no length). Returns their number.
size_t lineStrokes(const LineItem& line, std::array<Segment, 2>& out);

// The corner radius of a round rectangle: its own, or a quarter of the shorter side; never
// more than half a side.
float cornerRadius(const ShapeItem& shape);

struct Corner {
  float x = 0, y = 0;
};
// The corners of a triangle (3) or a diamond (4), from the top clockwise; 0 for other shapes.
size_t shapeCorners(const ShapeItem& shape, std::array<Corner, 4>& out);

}  // namespace ventor::report
