// Triangles of the model library and their splitting by a plane.
#pragma once

#include "model/plane.h"
#include "model/vector.h"

class V_Triangle {
public:
  void Set(const V_Vector& a, const V_Vector& b, const V_Vector& c);

  // Writes the part of the triangle in front of the plane (distance greater
  // than 0) as one or two triangles whose corners turn like p0, p1, p2, and
  // returns how many were written (0, 1 or 2). Outputs beyond that count are
  // not written; either output may be this triangle.
  int Split(const V_Plane& plane, V_Triangle& front1, V_Triangle& front2) const;

  V_Vector p0, p1, p2;
};
