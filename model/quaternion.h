// The single-precision rotation quaternion of the model library.
//
// Components w, x, y, z are floats; arithmetic is done in double and each
// component is rounded to float when it is stored. A unit quaternion
// (cos(θ/2), axis·sin(θ/2)) turns points like the V_Matrix rotation by θ
// about the same axis.
#pragma once

#include "base/datafile.h"
#include "model/matrix.h"
#include "model/vector.h"

class V_Quaternion {
public:
  // The components are not set (value-initialisation, as in V_Quaternion{},
  // gives zeros).
  V_Quaternion() = default;
  // Stores the four values and normalises them when their length is greater
  // than 1e-6; a shorter quaternion stays as it is.
  V_Quaternion(float qw, float qx, float qy, float qz);
  // (cos(angle/2), axis·sin(angle/2)); the axis is used as given.
  V_Quaternion(const V_Vector& axis, double angle);
  // The rotation of the matrix's 3 x 3 part.
  explicit V_Quaternion(const V_Matrix& m);

  void ToMatrix(V_Matrix& out) const;
  V_Quaternion operator-() const;
  // In place: the vector part negated.
  void Conjugate();
  double DistanceSquared(const V_Quaternion& b) const;
  // this = the normalised blend from q1 (t = 0) to q2 (t = 1), taking q2 with
  // the opposite sign when that is the shorter way.
  void Nlerp(const V_Quaternion& q1, const V_Quaternion& q2, float t);
  // this = a·t + b·(1 − t), normalised without a guard and without a sign
  // choice: a zero blend gives non-finite components.
  void Interpolate(const V_Quaternion& a, float t, const V_Quaternion& b);
  // Replaces this quaternion by a rotation about the unit vector v derived
  // from it, with w >= 0 and the vector part along +v.
  void TwistAbout(const V_Vector& v);

  float w, x, y, z;
};

// The Hamilton product b·a: a * b turns by a first and then by b, as the
// matrix product of their matrices does.
V_Quaternion operator*(const V_Quaternion& a, const V_Quaternion& b);

// Stream form: w, x, y, z as four floats (16 bytes). Reading normalises like
// the four-float constructor, so a zero quaternion stays zero.
V_ODataFile& operator<<(V_ODataFile& f, const V_Quaternion& q);
V_IDataFile& operator>>(V_IDataFile& f, V_Quaternion& q);
