// Whole-pixel values that a script can push past the int range (positions
// and sizes are any int or float it passes) are held at the range's edge
// instead of wrapping around to the other side; a float that is not a number
// gives 0. Within the range a value is truncated toward zero, as a plain
// conversion does. Sums of two ints are formed in double (exact) first, and
// sums of an int position and a float size in float, as everywhere else, and
// then handed over here.
#pragma once

#include <climits>

namespace velto::scorer {

// v truncated toward zero, held within the int range; NaN gives 0.
inline int ClampToInt(double v) {
  if (v != v) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace velto::scorer
