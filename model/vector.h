// The double-precision vector of the model library.
//
// A plain value type: positions, normals and directions of models, parts,
// markers and animation frames. Every operation is done in double precision
// and none reports an error (dividing by 0 gives infinities, as the processor
// does). Truth values are returned as int 1 / 0.
#pragma once

#include "base/datafile.h"

class V_Vector {
public:
  V_Vector() : x(0.0), y(0.0), z(0.0) {}
  V_Vector(double vx, double vy, double vz) : x(vx), y(vy), z(vz) {}
  // The unit direction (-sin yaw, 0, cos yaw) in the x-z plane; Yaw() turns
  // it back into the angle.
  explicit V_Vector(double yaw);

  V_Vector operator*(double s) const { return V_Vector(x * s, y * s, z * s); }
  V_Vector operator/(double s) const { return V_Vector(x / s, y / s, z / s); }
  V_Vector& operator*=(double s);
  V_Vector& operator/=(double s);
  V_Vector operator-() const { return V_Vector(-x, -y, -z); }
  V_Vector operator+(const V_Vector& b) const { return V_Vector(x + b.x, y + b.y, z + b.z); }
  V_Vector operator-(const V_Vector& b) const { return V_Vector(x - b.x, y - b.y, z - b.z); }
  V_Vector& operator+=(const V_Vector& b);
  V_Vector& operator-=(const V_Vector& b);

  double Dot(const V_Vector& b) const { return x * b.x + y * b.y + z * b.z; }
  V_Vector Cross(const V_Vector& b) const;
  double Length() const;
  // Divides each component by the length; a vector of length exactly 0.0
  // stays as it is.
  void Normalize();

  // Exact comparison of the three components.
  int operator==(const V_Vector& b) const { return x == b.x && y == b.y && z == b.z; }
  // These order vectors by their squared lengths, not by their components.
  int operator<(const V_Vector& b) const { return SquaredLength() < b.SquaredLength(); }
  int operator<=(const V_Vector& b) const { return SquaredLength() <= b.SquaredLength(); }
  int operator>(const V_Vector& b) const { return SquaredLength() > b.SquaredLength(); }
  int operator>=(const V_Vector& b) const { return SquaredLength() >= b.SquaredLength(); }

  // 1 when every component lies strictly between -1e-6 and 1e-6.
  int IsNull() const;
  // this = a * t + b * (1 - t): the weight t belongs to a.
  void Interpolate(const V_Vector& a, double t, const V_Vector& b);
  // Direction of the x-z projection in [0, 2 pi); see the constructor.
  double Yaw() const;
  // Elevation in [-pi/2, pi/2], positive for a vector pointing down.
  double Pitch() const;

  double x, y, z;

private:
  double SquaredLength() const { return x * x + y * y + z * z; }
};

inline V_Vector operator*(double s, const V_Vector& v) {
  return V_Vector(s * v.x, s * v.y, s * v.z);
}

// Stream form: x, y, z as three doubles (24 bytes).
V_ODataFile& operator<<(V_ODataFile& f, const V_Vector& v);
V_IDataFile& operator>>(V_IDataFile& f, V_Vector& v);
