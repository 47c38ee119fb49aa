// Lengths of the fill: px at 96 dpi, as the template states geometry.
#pragma once

namespace ventor::report::fill {

inline constexpr double kPxPerMm = 96.0 / 25.4;
// Positions closer than this are the same: sums of template lengths are not exact.
inline constexpr double kEps = 0.01;
// The free space of a page that grows with its content.
inline constexpr double kEndless = 1e7;

}  // namespace ventor::report::fill
