/*
 * Builds axis-aligned boxes from two corners or from a sphere, and tests points against them with
 * the faces counted as inside.
 */
#include "model/box.h"

namespace {

void Order(double a, double b, double& low, double& high) {
  if (a >= b) {
    low = b;
    high = a;
  } else {
    low = a;
    high = b;
  }
}

}  // namespace

V_Box::V_Box(const V_Vector& a, const V_Vector& b) {
  Order(a.x, b.x, min.x, max.x);
  Order(a.y, b.y, min.y, max.y);
  Order(a.z, b.z, min.z, max.z);
}

V_Box::V_Box(const V_Sphere& s) {
  const double half = 0.5 * s.radius;
  min = V_Vector(s.center.x - half, s.center.y - half, s.center.z - half);
  max = V_Vector(s.center.x + half, s.center.y + half, s.center.z + half);
}

int V_Box::Contains(const V_Vector& p) const {
  // On each axis a point is inside when its offsets from min and max differ in sign or one is
  // zero; for example, x = 2 in [1, 3] gives 1 · (−1).
  if ((p.x - min.x) * (p.x - max.x) > 0.0) return 0;
  if ((p.y - min.y) * (p.y - max.y) > 0.0) return 0;
  if ((p.z - min.z) * (p.z - max.z) > 0.0) return 0;
  return 1;
}
