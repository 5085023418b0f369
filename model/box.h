// The axis-aligned box of the model library.
#pragma once

#include "model/sphere.h"
#include "model/vector.h"

class V_Box {
public:
  // The box spanned by the corners a and b, in any order per axis.
  V_Box(const V_Vector& a, const V_Vector& b);
  // The cube centred on s whose edge length is s's radius (half the radius
  // on each side of the centre): it does not enclose the sphere.
  explicit V_Box(const V_Sphere& s);

  // 1 when p lies inside or on a face.
  int Contains(const V_Vector& p) const;

  V_Vector min, max;
};
