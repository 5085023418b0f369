// Triangles of the model library and their splitting by a plane.
#pragma once

#include "base/color.h"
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

// A triangle with a colour per corner.
class V_ColorTriangle : public V_Triangle {
public:
  void SetColors(const V_Color& a, const V_Color& b, const V_Color& c);

  // The split of V_Triangle::Split with the corner distances rounded to
  // single precision; copied corners keep their colour and a new corner on
  // an edge gets the colour interpolated along that edge.
  int Split(const V_Plane& plane, V_ColorTriangle& front1, V_ColorTriangle& front2) const;

  V_Color c0, c1, c2;
};
