// The line segment of the model library and its clipping by a plane.
#pragma once

#include "model/plane.h"
#include "model/vector.h"

class V_Segment {
public:
  V_Segment() = default;
  V_Segment(const V_Vector& pa, const V_Vector& pb) : a(pa), b(pb) {}

  // Keeps the part of the segment in front of the plane through the origin
  // with normal n (the distance of p being p·n), or of the plane pl. Returns
  // 1 when the segment lies wholly in front (unchanged), 0 when one end was
  // moved onto the plane, -1 when it lies wholly behind (unchanged). "In
  // front" means a distance of 1e-6 or more, while a moved end lands at
  // distance 0.
  int Clip(const V_Vector& n);
  int Clip(const V_Plane& pl);

  V_Vector a, b;

private:
  int Clip(double da, double db);
};
