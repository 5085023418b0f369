/*
 * Builds, compares, intersects and transforms planes held as a normal n and term d, and makes the
 * matrix that mirrors points in a plane. Setting a plane from a point normalises the normal, so
 * Distance is then a true signed distance; Set(d, n) stores both values as given.
 */
#include "model/plane.h"

#include <cmath>

void V_Plane::Set(double pd, const V_Vector& pn) {
  n = pn;
  d = pd;
}

void V_Plane::Set(const V_Vector& point, const V_Vector& normal) {
  n = normal / normal.Length();
  d = -point.Dot(n);
}

void V_Plane::Set(const V_Vector& point, const V_Vector& u, const V_Vector& v) {
  Set(point, u.Cross(v));
}

int V_Plane::operator==(const V_Plane& o) const {
  // Opposite normals never compare equal, even when the two planes hold the same points; the
  // normals must agree within about 0.08 degrees.
  return n.Dot(o.n) > 0.999999 && std::fabs(d - o.d) < 0.5;
}

int V_Plane::Intersect(const V_Vector& p, const V_Vector& dir, V_Vector& out) const {
  const double den = n.Dot(dir);
  if (den == 0.0) return 0;
  const double f = 1.0 / den;
  // p − dir·((n·p + d)/den), written out.
  out.x = ((p.x * dir.y - p.y * dir.x) * n.y + (p.x * dir.z - p.z * dir.x) * n.z - d * dir.x) * f;
  out.y = ((p.y * dir.z - p.z * dir.y) * n.z + (p.y * dir.x - p.x * dir.y) * n.x - d * dir.y) * f;
  out.z = ((p.z * dir.x - p.x * dir.z) * n.x + (p.z * dir.y - p.y * dir.z) * n.y - d * dir.z) * f;
  return 1;
}

// A reflection for a unit normal, with the translation in row 3. For the plane z = 1 (n = (0,0,1),
// d = -1), z maps to -z + 2, so z = 1 stays put and z = 0 goes to 2.
V_Matrix::V_Matrix(const V_Plane& plane) {
  const double a = plane.n.x, b = plane.n.y, c = plane.n.z, d = plane.d;
  m[0][0] = 1.0 - 2.0 * a * a;
  m[0][1] = -2.0 * a * b;
  m[0][2] = -2.0 * a * c;
  m[1][0] = -2.0 * a * b;
  m[1][1] = 1.0 - 2.0 * b * b;
  m[1][2] = -2.0 * b * c;
  m[2][0] = -2.0 * a * c;
  m[2][1] = -2.0 * b * c;
  m[2][2] = 1.0 - 2.0 * c * c;
  m[3][0] = -2.0 * a * d;
  m[3][1] = -2.0 * b * d;
  m[3][2] = -2.0 * c * d;
  m[0][3] = m[1][3] = m[2][3] = 0.0;
  m[3][3] = 1.0;
}

void TransformPlane(V_Plane& out, const V_Plane& pl, const V_Matrix& m) {
  const V_Vector normal = Rotate(pl.n, m);
  const double d = pl.d - normal.Dot(m.GetTranslation());
  out.Set(d, normal);
}

V_ODataFile& operator<<(V_ODataFile& f, const V_Plane& p) { return f << p.n << p.d; }

V_IDataFile& operator>>(V_IDataFile& f, V_Plane& p) { return f >> p.n >> p.d; }
