#include "maxexport/spheres.h"

#include <algorithm>
#include <cmath>
#include <numeric>

V_Sphere RangeSphere(const V_Vector* v, uint32_t count) {
  if (count == 0) return V_Sphere();
  V_Vector sum;
  for (uint32_t i = 0; i < count; ++i) sum += v[i];
  const V_Vector centre = sum / static_cast<double>(count);
  double radius = 0.0;
  for (uint32_t i = 0; i < count; ++i) {
    const double d = (v[i] - centre).Length();
    if (d > radius) radius = d;
  }
  return V_Sphere(centre, radius);
}

namespace {

// k for a range already in its new order.
uint32_t FirstNearerB(const V_Vector* v, const std::vector<uint32_t>& order, const V_Vector& a,
                      const V_Vector& b) {
  uint32_t k = 0;
  const uint32_t count = static_cast<uint32_t>(order.size());
  while (k < count && (v[order[k]] - b).Length() > (v[order[k]] - a).Length()) ++k;
  return k;
}

// Row i of the widest-pair scan: every j of the range in order; a pair
// replaces the one held only when strictly farther apart.
void ScanRow(const V_Vector* v, uint32_t count, uint32_t i, double* best, RangeSplit* s) {
  for (uint32_t j = 0; j < count; ++j) {
    const double d = (v[i] - v[j]).Length();
    if (d > *best) {
      s->a = v[i];
      s->b = v[j];
      *best = d;
    }
  }
}

// The identity order, nothing divided yet.
RangeSplit Unsplit(uint32_t count) {
  RangeSplit s;
  s.order.resize(count);
  std::iota(s.order.begin(), s.order.end(), 0u);
  s.k = 0;
  return s;
}

// The index of the position farthest from v[from] (the first of equally
// far ones) and its distance.
uint32_t Farthest(const V_Vector* v, uint32_t count, uint32_t from, double* distance) {
  uint32_t far = from;
  *distance = 0.0;
  for (uint32_t j = 0; j < count; ++j) {
    const double d = (v[from] - v[j]).Length();
    if (d > *distance) *distance = d, far = j;
  }
  return far;
}

void Finish(RangeSplit* s, const V_Vector* v, uint32_t count) {
  s->k = FirstNearerB(v, s->order, s->a, s->b);
  if (s->k == 0 || s->k >= count) std::iota(s->order.begin(), s->order.end(), 0u);
}

}  // namespace

RangeSplit SplitRange(const V_Vector* v, uint32_t count) {
  RangeSplit s = Unsplit(count);
  if (count == 0) return s;

  // The widest pair, scanning only the rows that can hold it: no pair of
  // row i is farther apart than |V_i - c| + R (c the mean, R the largest
  // distance from it), and a row whose bound stays below a distance already
  // seen cannot hold the greatest. The margin covers rounding.
  const V_Sphere bound = RangeSphere(v, count);
  double seen = 0.0;
  Farthest(v, count, Farthest(v, count, 0, &seen), &seen);
  double best = 0.0;
  for (uint32_t i = 0; i < count; ++i) {
    const double reach = (v[i] - bound.center).Length() + bound.radius;
    if (reach * (1.0 + 1e-9) < seen) continue;
    ScanRow(v, count, i, &best, &s);
  }

  // Equal distances keep their order, as the bubble sort keeps them; a
  // distance that does not compare goes last.
  std::vector<double> key(count);
  for (uint32_t i = 0; i < count; ++i) key[i] = (v[i] - s.a).Length();
  std::stable_sort(s.order.begin(), s.order.end(), [&key](uint32_t x, uint32_t y) {
    return !std::isnan(key[x]) && (std::isnan(key[y]) || key[x] < key[y]);
  });
  Finish(&s, v, count);
  return s;
}

RangeSplit SplitRangePlain(const V_Vector* v, uint32_t count) {
  RangeSplit s = Unsplit(count);
  if (count == 0) return s;
  double best = 0.0;
  for (uint32_t i = 0; i < count; ++i) ScanRow(v, count, i, &best, &s);
  for (uint32_t pass = 0; pass + 1 < count; ++pass) {
    for (uint32_t j = 0; j + 1 < count; ++j) {
      if ((v[s.order[j + 1]] - s.a).Length() < (v[s.order[j]] - s.a).Length()) {
        std::swap(s.order[j], s.order[j + 1]);
      }
    }
  }
  Finish(&s, v, count);
  return s;
}
