// Earlier build: whole-pixel sums that a script can push past the int range
// (positions and sizes are any int it passes) are held at the range's edge
// instead of wrapping around to the other side.
#pragma once

#include <climits>

namespace velto::scorer {

// v truncated toward zero, held within the int range.
inline int ClampToInt(double v) {
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace velto::scorer
