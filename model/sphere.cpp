#include "model/sphere.h"

V_Sphere::V_Sphere(const V_Sphere& a, const V_Sphere& b) {
  const V_Vector dir = b.center - a.center;
  const double length = dir.Length();
  const double r = (a.radius + b.radius + length) / 2.0;
  if (r < a.radius) {
    *this = a;
  } else if (r < b.radius) {
    *this = b;
  } else if (length == 0.0) {
    // Identical spheres would divide by a zero distance below: the sphere
    // enclosing a sphere and itself is that sphere.
    *this = a;
  } else {
    radius = r;
    center = a.center - (dir / length) * a.radius + (dir / length) * r;
  }
}

V_ODataFile& operator<<(V_ODataFile& f, const V_Sphere& s) { return f << s.center << s.radius; }

V_IDataFile& operator>>(V_IDataFile& f, V_Sphere& s) { return f >> s.center >> s.radius; }
