/*
 * Checks V_Sphere's constructors, the sphere enclosing two spheres, and its stream form.
 */
#include "model/sphere.h"
#include "model/tests/stream_util.h"

#include <gtest/gtest.h>

using namespace velto::model_test;

namespace {

TEST(Sphere, Constructors) {
  const V_Sphere empty;
  EXPECT_EQ(empty.center, V_Vector());
  EXPECT_EQ(empty.radius, 0);
  const V_Sphere s(V_Vector(1, 2, 3), 4);
  EXPECT_EQ(s.center, V_Vector(1, 2, 3));
  EXPECT_EQ(s.radius, 4);
}

// The enclosing sphere spans the two far extents along the line of centres. In "uneven" these are
// y = -1 and y = 7, giving centre (0, 3, 0) and radius 4. When one sphere lies inside the other,
// or the centres coincide, the larger sphere is the result.
TEST(Sphere, EnclosingSphere) {
  const struct {
    const char* what;
    V_Sphere a, b;
    V_Vector center;
    double radius;
  } cases[] = {
      {"side by side", {{0, 0, 0}, 1}, {{2, 0, 0}, 1}, {1, 0, 0}, 2},
      {"uneven", {{0, 0, 0}, 1}, {{0, 4, 0}, 3}, {0, 3, 0}, 4},
      {"second inside the first", {{0, 0, 0}, 5}, {{1, 1, 0}, 1}, {0, 0, 0}, 5},
      {"first inside the second", {{1, 1, 0}, 1}, {{0, 0, 0}, 5}, {0, 0, 0}, 5},
      {"touching inside", {{0, 0, 0}, 3}, {{1, 0, 0}, 2}, {0, 0, 0}, 3},
      {"same centre, smaller first", {{1, 2, 3}, 1}, {{1, 2, 3}, 2}, {1, 2, 3}, 2},
      {"same centre, larger first", {{1, 2, 3}, 2}, {{1, 2, 3}, 1}, {1, 2, 3}, 2},
      // Two identical spheres would divide by a zero distance.
      {"identical", {{1, 2, 3}, 2}, {{1, 2, 3}, 2}, {1, 2, 3}, 2},
      {"identical points", {{-1, 0, 4}, 0}, {{-1, 0, 4}, 0}, {-1, 0, 4}, 0},
  };
  for (const auto& c : cases) {
    const V_Sphere s(c.a, c.b);
    EXPECT_NEAR(s.center.x, c.center.x, 1e-15) << c.what;
    EXPECT_NEAR(s.center.y, c.center.y, 1e-15) << c.what;
    EXPECT_NEAR(s.center.z, c.center.z, 1e-15) << c.what;
    // The radius is compared exactly, while the centre may differ by rounding.
    EXPECT_EQ(s.radius, c.radius) << c.what;
  }
}

// The centre's three doubles come first, then the radius as a fourth double.
TEST(Sphere, StreamFormIsTheCentreThenTheRadius) {
  const Bytes expected = Cat({kD1, kDm2, kDHalf, kD3});
  EXPECT_EQ(WrittenBytes(V_Sphere(V_Vector(1, -2, 0.5), 3)), expected);
  V_Sphere read;
  // Reading the same bytes must give back the same centre and radius.
  ReadFromBytes(expected, read);
  EXPECT_EQ(read.center, V_Vector(1, -2, 0.5));
  EXPECT_EQ(read.radius, 3);
}

}  // namespace
