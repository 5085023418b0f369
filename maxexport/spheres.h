// Bounding spheres over ranges of a part's vertices, and the split of a
// range that is too wide into the vertices nearer each end of its widest
// pair.
#pragma once

#include "model/sphere.h"
#include "model/vector.h"

#include <cstdint>
#include <vector>

// Centre: the sum of the positions, in order, divided by count; radius: the
// largest distance of a position from the centre. No positions give the
// zero sphere.
V_Sphere RangeSphere(const V_Vector* positions, uint32_t count);

// The split of positions[0 .. count):
//   A, B  the first pair (i, then j, both over the whole range in order)
//         whose distance is the greatest;
//   order the positions sorted by distance from A, equal distances keeping
//         their order: order[n] is the old index of the position that goes
//         to place n;
//   k     the first place whose position is at least as near to B as to A.
// The range divides into order[0 .. k) and order[k .. count); k is 0 or
// count when it cannot be divided (every position equal, or non-finite
// positions), and then order is the identity.
struct RangeSplit {
  V_Vector a, b;
  std::vector<uint32_t> order;
  uint32_t k;
};
RangeSplit SplitRange(const V_Vector* positions, uint32_t count);

// The same result by the plain algorithm (every pair; a bubble sort), kept
// for tests and the benchmark.
RangeSplit SplitRangePlain(const V_Vector* positions, uint32_t count);
