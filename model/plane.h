// The plane of the model library: a normal n and a distance term d; the
// plane is the set of points p with n·p + d = 0, and Distance is positive on
// the side the normal points to. Nothing reports an error: a plane built
// from a zero normal or from two parallel directions has a non-finite normal.
#pragma once

#include "base/datafile.h"
#include "model/matrix.h"
#include "model/vector.h"

class V_Plane {
public:
  // Normal (0, 0, 0) and d 0; one of the Set forms gives the plane its place.
  V_Plane() : d(0.0) {}
  V_Plane(double pd, const V_Vector& pn) : n(pn), d(pd) {}
  // The plane through point with the direction of normal, normalised.
  V_Plane(const V_Vector& point, const V_Vector& normal) { Set(point, normal); }
  // The plane through point spanned by u and v; the normal is u × v,
  // normalised.
  V_Plane(const V_Vector& point, const V_Vector& u, const V_Vector& v) { Set(point, u, v); }
  virtual ~V_Plane() = default;
  V_Plane(const V_Plane&) = default;
  V_Plane& operator=(const V_Plane&) = default;

  void Set(double pd, const V_Vector& pn);
  void Set(const V_Vector& point, const V_Vector& normal);
  void Set(const V_Vector& point, const V_Vector& u, const V_Vector& v);
  // Keeps the normal and moves the plane through p.
  void SetPoint(const V_Vector& p) { d = -n.Dot(p); }
  // Moves the plane by t.
  void Translate(const V_Vector& t) { d = d - n.Dot(t); }
  double Distance(const V_Vector& p) const { return n.Dot(p) + d; }
  // Tolerant comparison: normals with a dot product above 0.999999 and d
  // closer than 0.5.
  int operator==(const V_Plane& o) const;
  // The point where the line through p with direction dir meets the plane:
  // 1 and the point in out, or 0 (out untouched) when the line is parallel.
  int Intersect(const V_Vector& p, const V_Vector& dir, V_Vector& out) const;

  V_Vector n;
  double d;
};

// The plane pl carried by the rotation-plus-translation matrix m.
void TransformPlane(V_Plane& out, const V_Plane& pl, const V_Matrix& m);

// Stream form: the normal as a vector, then d (32 bytes).
V_ODataFile& operator<<(V_ODataFile& f, const V_Plane& p);
V_IDataFile& operator>>(V_IDataFile& f, V_Plane& p);
