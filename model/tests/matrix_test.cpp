/*
 * Tests V_Matrix, a 4x4 matrix of doubles used with row vectors: a point is multiplied on the
 * left, rows 0 to 2 hold the linear part and row 3 the translation. The cases cover construction,
 * rotation about an axis, full and rigid inverses, the equality tolerance, product order, point
 * and direction transforms, the translation, scale and rotation accessors, and the streamed byte
 * form.
 */
#include "model/matrix.h"
#include "model/tests/stream_util.h"
#include "model/tests/vector_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace velto::model_test;

namespace {

// With the default tolerance of zero each of the sixteen entries must match exactly.
void ExpectMatrix(const V_Matrix& a, const double (&expected)[4][4], double tolerance = 0.0) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], expected[i][j], tolerance) << i << j;
  }
}

V_Matrix General() {
  // Rotation, uneven scale, shear and translation: an affine matrix with
  // nothing special about it.
  V_Matrix m;
  // Column 3 keeps the identity's (0, 0, 0, 1), so only the linear part and the row-3 translation
  // are set.
  const double values[4][3] = {{2, 0.5, -1}, {0.25, 3, 0.75}, {-0.5, 1, 1.5}, {4, -7, 2.5}};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) m.m[i][j] = values[i][j];
  }
  return m;
}

TEST(Matrix, Constructors) {
  ExpectMatrix(V_Matrix(), {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
  ExpectMatrix(V_Matrix(2.0), {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}});
  ExpectMatrix(V_Matrix(2, 3, 4), {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1}});
  ExpectMatrix(V_Matrix(V_Vector(5, 6, 7)),
               {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}});
}

TEST(Matrix, RotationsTurnAxesRightHanded) {
  const double third = 1 / std::sqrt(3.0);
  // With row vectors, a quarter turn about z takes x to y and y to -x; a turn of 2π/3 about the
  // unit diagonal cycles x to y to z, and a point on the axis stays put.
  const struct {
    V_Vector axis;
    double angle;
    V_Vector from, to;
  } cases[] = {
      {{0, 0, 1}, M_PI / 2, {1, 0, 0}, {0, 1, 0}},
      {{0, 0, 1}, M_PI / 2, {0, 1, 0}, {-1, 0, 0}},
      {{1, 0, 0}, M_PI / 2, {0, 1, 0}, {0, 0, 1}},
      {{0, 1, 0}, M_PI / 2, {0, 0, 1}, {1, 0, 0}},
      {{0, 1, 0}, M_PI / 2, {1, 0, 0}, {0, 0, -1}},
      {{1, 0, 0}, M_PI, {0, 1, 0}, {0, -1, 0}},
      {{0, 0, 1}, -M_PI / 2, {1, 0, 0}, {0, -1, 0}},
      {{third, third, third}, 2 * M_PI / 3, {1, 0, 0}, {0, 1, 0}},
      {{third, third, third}, 2 * M_PI / 3, {0, 1, 0}, {0, 0, 1}},
      {{third, third, third}, 2 * M_PI / 3, {0, 0, 1}, {1, 0, 0}},
      {{third, third, third}, 0.7, {1, 1, 1}, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    const V_Matrix r(c.axis, c.angle);
    ExpectVector(c.from * r, c.to, 1e-15);
    EXPECT_EQ(r.m[0][3], 0.0);
    EXPECT_EQ(r.m[1][3], 0.0);
    EXPECT_EQ(r.m[2][3], 0.0);
    EXPECT_EQ(r.m[3][3], 1.0);
    EXPECT_EQ(r.GetTranslation(), V_Vector());
  }
}

TEST(Matrix, RotationUsesTheAxisAsGiven) {
  // The middle diagonal entry is y² + (x² + z²)·c: for the axis (1, 1, 0)
  // and a half turn it is 1 + 1·(−1) = 0, while m00 = x²(1 − c) + c = 1.
  const V_Matrix r(V_Vector(1, 1, 0), M_PI);
  EXPECT_NEAR(r.m[0][0], 1.0, 1e-15);
  EXPECT_NEAR(r.m[1][1], 0.0, 1e-15);
  EXPECT_NEAR(r.m[0][1], 2.0, 1e-15);
  EXPECT_NEAR(r.m[2][2], -1.0, 1e-15);
}

TEST(Matrix, InverseTimesOriginalIsTheIdentity) {
  const V_Matrix cases[] = {
      General(),
      V_Matrix(V_Vector(0.6, 0, 0.8), 1.1) * V_Matrix(V_Vector(3, -4, 5)),
      V_Matrix(2, 0.5, 8) * V_Matrix(V_Vector(0, 1, 0), -2.5),
      V_Matrix(V_Vector(-1, 2, 3)),
  };
  const double identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  for (const V_Matrix& m : cases) {
    // Both orders are checked, so Inverse must undo the matrix from either side.
    ExpectMatrix(m.Inverse() * m, identity, 1e-12);
    ExpectMatrix(m * m.Inverse(), identity, 1e-12);
  }
}

TEST(Matrix, InverseIgnoresColumnThree) {
  V_Matrix m = General();
  // These column-3 entries leave the result unchanged; it gets column 3 as (0, 0, 0, 1) and still
  // inverts General().
  m.m[0][3] = 5;
  m.m[3][3] = 9;
  const V_Matrix r = m.Inverse();
  ExpectMatrix(r * General(), {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, 1e-12);
  EXPECT_EQ(r.m[0][3], 0.0);
  EXPECT_EQ(r.m[3][3], 1.0);
}

TEST(Matrix, InverseRigidLeavesColumnThreeAlone) {
  V_Matrix m(V_Vector(0, 0.6, 0.8), 0.9);
  m.SetTranslation(V_Vector(3, -4, 5));
  V_Matrix out;
  out.m[0][3] = 7;
  out.m[1][3] = 8;
  out.m[2][3] = 9;
  out.m[3][3] = 10;
  // The 3x3 part of out becomes the transpose of m's and column 3 of out is not written.
  m.InverseRigid(out);
  EXPECT_EQ(out.m[0][3], 7);
  EXPECT_EQ(out.m[1][3], 8);
  EXPECT_EQ(out.m[2][3], 9);
  EXPECT_EQ(out.m[3][3], 10);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_EQ(out.m[i][j], m.m[j][i]);
  }
  // Back to where the point came from.
  const V_Vector p(1, 2, 3);
  ExpectVector((p * m) * out, p, 1e-12);
  // The output may be the matrix itself.
  V_Matrix self = m;
  self.InverseRigid(self);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_EQ(self.m[i][j], out.m[i][j]);
  }
}

TEST(Matrix, EqualityToleratesAThousandthInEveryEntry) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      V_Matrix a(0.0), b(0.0);
      // V_Matrix(0.0) keeps a 1 in m33, so it is zeroed here; an entry 0.001 off still compares
      // equal, 0.0011 either way does not.
      a.m[3][3] = b.m[3][3] = 0.0;
      b.m[i][j] = 0.001;
      EXPECT_EQ(a == b, 1) << i << j;
      b.m[i][j] = 0.0011;
      EXPECT_EQ(a == b, 0) << i << j;
      b.m[i][j] = -0.0011;
      EXPECT_EQ(a == b, 0) << i << j;
    }
  }
}

TEST(Matrix, ProductAppliesTheLeftMatrixFirst) {
  const V_Matrix move(V_Vector(1, 2, 3)), scale(2.0);
  // The origin is moved to (1, 2, 3), then scaled to (2, 4, 6); in the other order scaling leaves
  // the origin and the move gives (1, 2, 3).
  ExpectVector(V_Vector() * (move * scale), V_Vector(2, 4, 6), 0);
  ExpectVector(V_Vector() * (scale * move), V_Vector(1, 2, 3), 0);
  const V_Matrix a = General(), b(V_Vector(0.6, 0.8, 0), 0.3);
  const V_Vector p(0.5, -1, 2);
  ExpectVector(p * (a * b), (p * a) * b, 1e-12);
  V_Matrix out;
  Multiply(out, a, b);
  EXPECT_EQ(std::memcmp(out.m, (a * b).m, sizeof out.m), 0);
  // The fourth column takes part in the full product.
  V_Matrix c;
  c.m[0][3] = 1;
  // Row 0 of c is (1, 0, 0, 1), so row 0 of the product is (1, 0, 0, 0) plus the row (5, 6, 7, 1):
  // m00 = 6 and m02 = 7.
  const V_Matrix product = c * V_Matrix(V_Vector(5, 6, 7));
  EXPECT_EQ(product.m[0][0], 6);
  EXPECT_EQ(product.m[0][2], 7);
}

TEST(Matrix, MultiplyRotationsKeepsTheFirstMatricesRowAndColumnThree) {
  V_Matrix a(V_Vector(0, 0, 1), 0.5);
  a.SetTranslation(V_Vector(1, 2, 3));
  a.m[1][3] = 4;
  V_Matrix b(V_Vector(1, 0, 0), 0.25);
  b.SetTranslation(V_Vector(9, 9, 9));
  b.m[2][3] = 5;
  const V_Matrix r = MultiplyRotations(a, b);
  const V_Matrix full = a * b;
  for (int i = 0; i < 3; ++i) {
    // Each 3x3 entry sums over indices 0 to 2 only, dropping the term through column 3 of a and
    // row 3 of b; column 3 and row 3 come from a.
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(r.m[i][j], full.m[i][j] - a.m[i][3] * b.m[3][j], 1e-14);
    EXPECT_EQ(r.m[i][3], a.m[i][3]);
  }
  for (int j = 0; j < 4; ++j) EXPECT_EQ(r.m[3][j], a.m[3][j]);
}

TEST(Matrix, PointAndDirectionTransforms) {
  const V_Matrix m = General();
  const V_Vector v(1, 2, 3);
  // x = 1·2 + 2·0.25 + 3·(−0.5) + 4, and y and z likewise from the second and third columns plus
  // the translation.
  const V_Vector point(2 + 0.5 - 1.5 + 4, 0.5 + 6 + 3 - 7, -1 + 1.5 + 4.5 + 2.5);
  ExpectVector(v * m, point, 0);
  V_Vector out;
  Transform(out, v, m);
  ExpectVector(out, point, 0);
  // Rotate uses only the 3x3 part, so it gives the point less the translation.
  const V_Vector direction = point - m.GetTranslation();
  ExpectVector(Rotate(v, m), direction, 0);
  Rotate(out, v, m);
  ExpectVector(out, direction, 0);
  out = v;
  Transform(out, out, m);  // the output may be the input
  ExpectVector(out, point, 0);
}

TEST(Matrix, TranslationScaleAndRotationParts) {
  V_Matrix m = General();
  // m33 = 2 shows that GetTranslation reads only row 3's first three entries and SetTranslation
  // leaves m33 alone.
  m.m[3][3] = 2;
  EXPECT_EQ(m.GetTranslation(), V_Vector(4, -7, 2.5));
  m.SetTranslation(V_Vector(1, 1, 1));
  EXPECT_EQ(m.GetTranslation(), V_Vector(1, 1, 1));
  EXPECT_EQ(m.m[3][3], 2);

  V_Matrix s(V_Vector(0, 0, 1), 0.4);
  // The scale on the left scales the rows, so each axis scale is one row's length: 3, 4 and 12.
  s = V_Matrix(3, 4, 12) * s;
  EXPECT_NEAR(s.GetXScale(), 3, 1e-15);
  EXPECT_NEAR(s.GetYScale(), 4, 1e-15);
  EXPECT_NEAR(s.GetZScale(), 12, 1e-15);
  s.SetScale(2);
  EXPECT_NEAR(s.GetXScale(), 2, 1e-15);
  EXPECT_NEAR(s.GetYScale(), 2, 1e-15);
  EXPECT_NEAR(s.GetZScale(), 2, 1e-15);
  s.NormalizeRows();
  EXPECT_NEAR(s.GetXScale(), 1, 1e-15);
  EXPECT_NEAR(s.GetZScale(), 1, 1e-15);
  ExpectMatrix(s, V_Matrix(V_Vector(0, 0, 1), 0.4).m, 1e-15);

  V_Matrix target(V_Vector(5, 6, 7));
  target.m[0][3] = 8;
  // Only the 3x3 part is copied; m03 = 8 and the translation (5, 6, 7) stay.
  target.SetRotation(General());
  ExpectMatrix(target, {{2, 0.5, -1, 8}, {0.25, 3, 0.75, 0}, {-0.5, 1, 1.5, 0}, {5, 6, 7, 1}});
}

TEST(Matrix, StreamFormIsSixteenDoublesRowByRow) {
  V_Matrix m(2, 0.5, 3);
  m.SetTranslation(V_Vector(1, -2, 0.5));
  const Bytes rows = Cat({
      Cat({kD2, kD0, kD0, kD0}),                               // row 0: 2, 0, 0, 0
      Cat({kD0, kDHalf, kD0, kD0}),                            // row 1: 0, 0.5, 0, 0
      Cat({kD0, kD0, kD3, kD0}),                               // row 2: 0, 0, 3, 0
      Cat({kD1, kDm2, kDHalf, kD1}),                           // row 3: 1, -2, 0.5, 1
  });
  // Sixteen doubles of eight bytes; reading them back must give the same bits.
  ASSERT_EQ(rows.size(), 128u);
  EXPECT_EQ(WrittenBytes(m), rows);
  V_Matrix read;
  ReadFromBytes(rows, read);
  EXPECT_EQ(std::memcmp(read.m, m.m, sizeof m.m), 0);
}

}  // namespace
