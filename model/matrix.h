// The 4 x 4 double-precision matrix of the model library.
//
// Row-vector convention: a point p becomes the row (p.x, p.y, p.z, 1) times
// the matrix, so rows 0 to 2 are the images of the three axes and row 3 is
// the translation. Every constructor leaves column 3 as (0, 0, 0, 1); the
// point transforms ignore it and never divide by a fourth coordinate. No
// operation tests its input or reports an error.
#pragma once

#include "base/datafile.h"
#include "model/vector.h"

class V_Quaternion;
class V_Plane;

class V_Matrix {
public:
  // Identity.
  V_Matrix();
  // Diagonal (s, s, s, 1). Explicit: a matrix times 2.0 must not silently
  // become a product with a scale matrix.
  explicit V_Matrix(double s);
  V_Matrix(double sx, double sy, double sz);
  // Identity with row 3 = (t.x, t.y, t.z, 1).
  explicit V_Matrix(const V_Vector& translation);
  // Rotation by angle radians about axis; a positive angle about +z turns
  // +x towards +y. The axis is used as given and should be of unit length.
  V_Matrix(const V_Vector& axis, double angle);
  // The rotation of a quaternion (defined with the quaternion).
  explicit V_Matrix(const V_Quaternion& q);
  // The reflection in a plane with a unit normal (defined with the plane).
  explicit V_Matrix(const V_Plane& plane);

  V_Vector GetTranslation() const { return V_Vector(m[3][0], m[3][1], m[3][2]); }
  // Sets m30, m31, m32; m33 is left as it is.
  void SetTranslation(const V_Vector& t);
  double GetXScale() const { return RowLength(0); }
  double GetYScale() const { return RowLength(1); }
  double GetZScale() const { return RowLength(2); }
  // Gives rows 0 to 2 the length s (the 3 x 3 entries only).
  void SetScale(double s);
  // Gives rows 0 to 2 unit length (the 3 x 3 entries only).
  void NormalizeRows();
  // Copies the 3 x 3 part of r; row 3 and column 3 stay.
  void SetRotation(const V_Matrix& r);

  // The inverse of a rotation-plus-translation matrix, written into out's
  // 3 x 3 part and row 3. Column 3 of out is not written: callers pass a
  // matrix whose column 3 is already (0, 0, 0, 1). out may be this matrix.
  void InverseRigid(V_Matrix& out) const;
  // The inverse of an affine matrix; column 3 of this matrix is ignored and
  // that of the result is (0, 0, 0, 1).
  V_Matrix Inverse() const;

  double m[4][4];

private:
  double RowLength(int row) const;
};

// Tolerant comparison: 0 as soon as one entry differs by more than 0.001.
int operator==(const V_Matrix& a, const V_Matrix& b);

// The full product: a applied first, then b.
V_Matrix operator*(const V_Matrix& a, const V_Matrix& b);
// The same product into out, which must be a third matrix (neither a nor b).
void Multiply(V_Matrix& out, const V_Matrix& a, const V_Matrix& b);
// The product of the 3 x 3 parts; m03, m13, m23 and row 3 are a's.
V_Matrix MultiplyRotations(const V_Matrix& a, const V_Matrix& b);

// Point transform (row 3 added).
V_Vector operator*(const V_Vector& v, const V_Matrix& m);
void Transform(V_Vector& out, const V_Vector& v, const V_Matrix& m);
// Direction transform (the point transform without row 3).
void Rotate(V_Vector& out, const V_Vector& v, const V_Matrix& m);
V_Vector Rotate(const V_Vector& v, const V_Matrix& m);

// Stream form: the sixteen doubles row by row (128 bytes).
V_ODataFile& operator<<(V_ODataFile& f, const V_Matrix& m);
V_IDataFile& operator>>(V_IDataFile& f, V_Matrix& m);
