// The bounding sphere of the model library: a centre and a radius.
#pragma once

#include "base/datafile.h"
#include "model/vector.h"

class V_Sphere {
public:
  V_Sphere() : radius(0.0) {}
  V_Sphere(const V_Vector& c, double r) : center(c), radius(r) {}
  // The smallest sphere that encloses both a and b.
  V_Sphere(const V_Sphere& a, const V_Sphere& b);
  V_Sphere(const V_Sphere&) = default;
  V_Sphere& operator=(const V_Sphere&) = default;

  V_Vector center;
  double radius;
};

// Stream form: the centre as a vector, then the radius (32 bytes).
V_ODataFile& operator<<(V_ODataFile& f, const V_Sphere& s);
V_IDataFile& operator>>(V_IDataFile& f, V_Sphere& s);
