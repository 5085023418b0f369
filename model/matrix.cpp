/*
 * Builds, rescales, inverts, multiplies and streams the 4 x 4 row-vector matrix. The constructors
 * here start from the identity or from SetRotationTable, which is how column 3 stays (0, 0, 0, 1).
 * Both inverses solve the 3 x 3 part first, then derive row 3 by rotating the old translation
 * through it.
 */
#include "model/matrix.h"

#include "model/matrix_internal.h"

#include <cassert>
#include <cmath>

namespace {

void SetIdentity(V_Matrix& r) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) r.m[i][j] = i == j ? 1.0 : 0.0;
  }
}

}  // namespace

void velto::model::SetRotationTable(V_Matrix& out, const V_Vector& axis, double c, double s) {
  const double x = axis.x, y = axis.y, z = axis.z;
  // The axis-angle rotation is written for row vectors, so the sine terms sit transposed from the
  // column-vector form; axis (0, 0, 1) at 90 degrees gives c = 0, s = 1 and row 0 = (0, 1, 0),
  // taking +x to +y.
  const double t = 1.0 - c;
  auto& m = out.m;
  m[0][0] = x * x * t + c;
  m[0][1] = x * y * t + z * s;
  m[0][2] = x * z * t - y * s;
  m[1][0] = x * y * t - z * s;
  m[1][1] = y * y + (x * x + z * z) * c;
  m[1][2] = y * z * t + x * s;
  m[2][0] = x * z * t + y * s;
  m[2][1] = y * z * t - x * s;
  m[2][2] = z * z * t + c;
  // Row 3 and column 3 are written too, so out needs no earlier identity.
  m[0][3] = m[1][3] = m[2][3] = 0.0;
  m[3][0] = m[3][1] = m[3][2] = 0.0;
  m[3][3] = 1.0;
}

V_Matrix::V_Matrix() { SetIdentity(*this); }

V_Matrix::V_Matrix(double s) : V_Matrix(s, s, s) {}

V_Matrix::V_Matrix(double sx, double sy, double sz) {
  SetIdentity(*this);
  m[0][0] = sx;
  m[1][1] = sy;
  m[2][2] = sz;
}

V_Matrix::V_Matrix(const V_Vector& translation) {
  SetIdentity(*this);
  // SetTranslation writes row 3 only, so m33 = 1 comes from the identity.
  SetTranslation(translation);
}

V_Matrix::V_Matrix(const V_Vector& axis, double angle) {
  velto::model::SetRotationTable(*this, axis, std::cos(angle), std::sin(angle));
}

void V_Matrix::SetTranslation(const V_Vector& t) {
  m[3][0] = t.x;
  m[3][1] = t.y;
  m[3][2] = t.z;
}

double V_Matrix::RowLength(int row) const {
  const double* r = m[row];
  return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
}

void V_Matrix::SetScale(double s) {
  // All lengths are taken before any row changes; a row (3, 4, 0) with s = 10 gets the factor 2
  // and becomes (6, 8, 0).
  const double lengths[3] = {RowLength(0), RowLength(1), RowLength(2)};
  for (int i = 0; i < 3; ++i) {
    const double factor = s / lengths[i];
    for (int j = 0; j < 3; ++j) m[i][j] *= factor;
  }
}

void V_Matrix::NormalizeRows() {
  const double lengths[3] = {RowLength(0), RowLength(1), RowLength(2)};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m[i][j] /= lengths[i];
  }
}

void V_Matrix::SetRotation(const V_Matrix& r) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m[i][j] = r.m[i][j];
  }
}

void V_Matrix::InverseRigid(V_Matrix& out) const {
  // Read everything before writing: out may be this matrix.
  V_Matrix transposed;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) transposed.m[i][j] = m[j][i];
  }
  // For a rigid matrix the transpose is the inverse rotation: from y = p·R + t follows p = y·Rᵀ −
  // t·Rᵀ, hence row 3 = −t·Rᵀ.
  const V_Vector t = Rotate(GetTranslation(), transposed);
  out.SetRotation(transposed);
  out.SetTranslation(-t);
}

V_Matrix V_Matrix::Inverse() const {
  // r starts as the identity, so only its 3 x 3 part and row 3 need writing.
  V_Matrix r;
  const double det = m[0][0] * m[1][1] * m[2][2] + m[0][1] * m[1][2] * m[2][0] +
                     m[1][0] * m[2][1] * m[0][2] - m[0][2] * m[1][1] * m[2][0] -
                     m[0][1] * m[1][0] * m[2][2] - m[1][2] * m[2][1] * m[0][0];
  // Each entry is a cofactor over det, placed transposed, so r is the adjugate over det.
  r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
  r.m[0][1] = -(m[0][1] * m[2][2] - m[0][2] * m[2][1]) / det;
  r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
  r.m[1][0] = -(m[1][0] * m[2][2] - m[1][2] * m[2][0]) / det;
  r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
  r.m[1][2] = -(m[0][0] * m[1][2] - m[0][2] * m[1][0]) / det;
  r.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
  r.m[2][1] = -(m[0][0] * m[2][1] - m[0][1] * m[2][0]) / det;
  r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
  r.SetTranslation(-Rotate(GetTranslation(), r));
  return r;
}

int operator==(const V_Matrix& a, const V_Matrix& b) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      // The tolerance is absolute and per entry: 1.0 and 1.0009 compare equal, while 1.0 and 1.002
      // do not.
      if (std::fabs(a.m[i][j] - b.m[i][j]) > 0.001) return 0;
    }
  }
  return 1;
}

void Multiply(V_Matrix& out, const V_Matrix& a, const V_Matrix& b) {
  // Entries are written while a and b are still being read, so out must not alias either; the
  // assert checks this only in builds without NDEBUG.
  assert(&out != &a && &out != &b && "Multiply needs a third matrix for its result");
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      out.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                    a.m[i][3] * b.m[3][j];
    }
  }
}

V_Matrix operator*(const V_Matrix& a, const V_Matrix& b) {
  V_Matrix c;
  Multiply(c, a, b);
  return c;
}

V_Matrix MultiplyRotations(const V_Matrix& a, const V_Matrix& b) {
  V_Matrix c = a;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      c.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    }
  }
  return c;
}

V_Vector operator*(const V_Vector& v, const V_Matrix& m) {
  // A point through a translation by (5, 0, 0) moves from (1, 0, 0) to (6, 0, 0).
  return V_Vector(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0],
                  v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1],
                  v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2]);
}

void Transform(V_Vector& out, const V_Vector& v, const V_Matrix& m) { out = v * m; }

V_Vector Rotate(const V_Vector& v, const V_Matrix& m) {
  return V_Vector(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
                  v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
                  v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]);
}

void Rotate(V_Vector& out, const V_Vector& v, const V_Matrix& m) { out = Rotate(v, m); }

V_ODataFile& operator<<(V_ODataFile& f, const V_Matrix& m) {
  for (const auto& row : m.m) {
    for (double v : row) f << v;
  }
  return f;
}

V_IDataFile& operator>>(V_IDataFile& f, V_Matrix& m) {
  for (auto& row : m.m) {
    for (double& v : row) f >> v;
  }
  return f;
}
