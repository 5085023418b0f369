/*
 * Clips a segment by a plane: the end behind it moves along the segment by the ratio of the signed
 * distances, landing where the linear distance is zero.
 */
#include "model/segment.h"

int V_Segment::Clip(const V_Vector& n) { return Clip(a.Dot(n), b.Dot(n)); }

int V_Segment::Clip(const V_Plane& pl) { return Clip(pl.Distance(a), pl.Distance(b)); }

int V_Segment::Clip(double da, double db) {
  constexpr double kEps = 1e-6;
  if (da >= kEps && db >= kEps) return 1;
  if (da >= kEps) {
    b = a + (b - a) * (da / (da - db));
    return 0;
  }
  if (db >= kEps) {
    a = b + (a - b) * (db / (db - da));
    return 0;
  }
  return -1;
}
