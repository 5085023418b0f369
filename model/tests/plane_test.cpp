/*
 * Checks V_Plane, which keeps a normal n and an offset d with Distance(p) = n·p + d. For example,
 * the point (0,0,5) with normal (0,0,2) gives n = (0,0,1) and d = −5, so (0,0,7) lies 2 away. The
 * tests cover the constructors and Set forms, moving the plane, the tolerance of ==, line
 * intersection, the reflection matrix, transforming by a matrix and the stream layout.
 */
#include "model/plane.h"
#include "model/tests/stream_util.h"
#include "model/tests/vector_util.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velto::model_test;

namespace {

TEST(Plane, ConstructionForms) {
  const V_Plane a(V_Vector(0, 0, 5), V_Vector(0, 0, 2));
  ExpectVector(a.n, V_Vector(0, 0, 1));
  EXPECT_EQ(a.d, -5);
  EXPECT_EQ(a.Distance(V_Vector(0, 0, 7)), 2);
  EXPECT_EQ(a.Distance(V_Vector(3, -4, 5)), 0);

  // After the point come two edge directions, not points; their cross product, normalised, is the
  // normal. Here (2,0,0)×(0,3,0) = (0,0,6) gives (0,0,1) and d = −n·(1,2,3) = −3, and swapping the
  // two edges flips the normal.
  const V_Plane b(V_Vector(1, 2, 3), V_Vector(2, 0, 0), V_Vector(0, 3, 0));
  ExpectVector(b.n, V_Vector(0, 0, 1));
  EXPECT_EQ(b.d, -3);
  const V_Plane flipped(V_Vector(1, 2, 3), V_Vector(0, 3, 0), V_Vector(2, 0, 0));
  ExpectVector(flipped.n, V_Vector(0, 0, -1));

  const V_Plane c(7.0, V_Vector(0, 2, 0));  // stored as given
  ExpectVector(c.n, V_Vector(0, 2, 0));
  EXPECT_EQ(c.d, 7);

  const V_Plane empty;
  ExpectVector(empty.n, V_Vector());

  V_Plane p;
  // The point comes first and the normal is normalised: (3,0,4) becomes (0.6,0,0.8), and d =
  // −n·(0,1,0) = 0.
  p.Set(V_Vector(0, 1, 0), V_Vector(3, 0, 4));
  ExpectVector(p.n, V_Vector(0.6, 0, 0.8));
  EXPECT_EQ(p.d, 0);
  p.Set(-1.0, V_Vector(1, 0, 0));
  EXPECT_EQ(p.Distance(V_Vector(4, 9, 9)), 3);
  p.Set(V_Vector(0, 0, 1), V_Vector(1, 0, 0), V_Vector(0, 1, 0));
  EXPECT_EQ(p.Distance(V_Vector(5, 5, 3)), 2);
}

// SetPoint keeps n and passes the plane through the point: d = −(0,1,0)·(9,4,−2) = −4. Translate
// lowers d by n·t, so moving by (1,2,3) gives −4 − 2 = −6.
TEST(Plane, SetPointAndTranslate) {
  V_Plane p(V_Vector(0, 0, 0), V_Vector(0, 1, 0));
  p.SetPoint(V_Vector(9, 4, -2));
  ExpectVector(p.n, V_Vector(0, 1, 0));
  EXPECT_EQ(p.d, -4);
  p.Translate(V_Vector(1, 2, 3));
  EXPECT_EQ(p.d, -6);
  EXPECT_EQ(p.Distance(V_Vector(0, 6, 0)), 0);
}

// b's normal is stored unnormalised, so c.dot is the dot product of the two normals. Planes count
// as equal only when that dot lies above a bound between 0.999999 and 0.9999995 and |dd| < 0.5.
// Opposite normals never match.
TEST(Plane, EqualityBoundaries) {
  const struct {
    double dot;  // of the two normals
    double dd;   // difference of the two d
    int expected;
  } cases[] = {
      {1.0, 0.0, 1},   {0.9999995, 0.4, 1}, {0.9999995, 0.5, 0}, {0.9999995, -0.5, 0},
      {0.9999995, -0.49, 1}, {0.999999, 0.0, 0}, {-1.0, 0.0, 0},
  };
  for (const auto& c : cases) {
    const V_Plane a(2.0, V_Vector(1, 0, 0));
    const V_Plane b(2.0 + c.dd, V_Vector(c.dot, 0, 0));
    EXPECT_EQ(a == b, c.expected) << c.dot << " " << c.dd;
  }
}

TEST(Plane, IntersectWithALine) {
  const V_Plane p(V_Vector(0, 0, 5), V_Vector(0, 0, 1));
  V_Vector out(9, 9, 9);
  // The returned point is origin + t·direction with n·point + d = 0. From (1,2,8) along (1,1,−1),
  // t = 3 reaches (4,5,5).
  EXPECT_EQ(p.Intersect(V_Vector(1, 2, 0), V_Vector(0, 0, 1), out), 1);
  ExpectVector(out, V_Vector(1, 2, 5));
  EXPECT_EQ(p.Intersect(V_Vector(1, 2, 8), V_Vector(1, 1, -1), out), 1);
  ExpectVector(out, V_Vector(4, 5, 5));
  const V_Plane oblique(V_Vector(1, 1, 1), V_Vector(1, 2, 2));
  EXPECT_EQ(oblique.Intersect(V_Vector(-3, 0.5, 2), V_Vector(0.2, -1, 0.7), out), 1);
  EXPECT_NEAR(oblique.Distance(out), 0, 1e-14);
  // A zero cross product with the direction shows the point found lies on the line.
  EXPECT_NEAR((out - V_Vector(-3, 0.5, 2)).Cross(V_Vector(0.2, -1, 0.7)).Length(), 0, 1e-14);

  out = V_Vector(9, 9, 9);
  // A direction parallel to the plane returns 0 and leaves out untouched.
  EXPECT_EQ(p.Intersect(V_Vector(1, 2, 0), V_Vector(1, 1, 0), out), 0);
  ExpectVector(out, V_Vector(9, 9, 9));
}

TEST(Plane, ReflectionMatrix) {
  // The matrix built from a plane mirrors points across it: (1,2,3) lands at (1,2,7) about z = 5.
  // Rotate applies only the linear part, which just negates z.
  const V_Matrix mirror(V_Plane(V_Vector(0, 0, 5), V_Vector(0, 0, 1)));
  ExpectVector(V_Vector(1, 2, 3) * mirror, V_Vector(1, 2, 7));
  ExpectVector(Rotate(V_Vector(1, 2, 3), mirror), V_Vector(1, 2, -3));
  const V_Plane oblique(V_Vector(1, -1, 2), V_Vector(1, 2, 2));
  const V_Matrix reflect(oblique);
  const V_Vector p(4, 0.5, -3);
  const V_Vector q = p * reflect;
  EXPECT_NEAR(oblique.Distance(q), -oblique.Distance(p), 1e-14);
  // Reflecting twice gives the point back, and the matrix's last column stays (0,0,0,1).
  ExpectVector(q * reflect, p, 1e-14);
  EXPECT_EQ(reflect.m[0][3], 0);
  EXPECT_EQ(reflect.m[3][3], 1);
}

TEST(Plane, TransformPlaneCarriesPointsAlong) {
  const V_Plane plane(V_Vector(0, 0, 2), V_Vector(0, 0, 1));
  V_Matrix m(V_Vector(1, 0, 0), M_PI / 2);  // +z turns to -y
  m.SetTranslation(V_Vector(3, 4, 5));
  V_Plane out;
  TransformPlane(out, plane, m);
  // The point (0,0,2) turns to (0,−2,0) and then moves to (3,2,5). With n = (0,−1,0) that point
  // needs d = 2, that is −2 + 4.
  ExpectVector(out.n, V_Vector(0, -1, 0), 1e-15);
  EXPECT_NEAR(out.d, -2 + 4, 1e-15);
  for (const V_Vector& p : {V_Vector(0, 0, 2), V_Vector(7, -1, 2), V_Vector(1, 1, 5)}) {
    EXPECT_NEAR(out.Distance(p * m), plane.Distance(p), 1e-14);
  }
  // For a pure translation t, d becomes d − n·t = 2 + 10.
  TransformPlane(out, out, V_Matrix(V_Vector(0, 10, 0)));  // the output may be the input
  EXPECT_NEAR(out.d, 2 + 10, 1e-15);
}

TEST(Plane, StreamFormIsTheNormalThenD) {
  // Four doubles in order: the normal's x, y and z, then d.
  const Bytes expected = Cat({kD0, kD0, kD1, kDm5});
  EXPECT_EQ(WrittenBytes(V_Plane(-5.0, V_Vector(0, 0, 1))), expected);
  V_Plane read;
  ReadFromBytes(expected, read);
  ExpectVector(read.n, V_Vector(0, 0, 1));
  EXPECT_EQ(read.d, -5);
}

}  // namespace
