/*
 * Checks V_Vector: arithmetic, the yaw constructor, Normalize, IsNull, the length-based
 * comparisons, Interpolate, Yaw and Pitch on each branch, and the stream form. Yaw and Pitch
 * results are compared exactly against sums of the rounded constants below, so those functions
 * must use the same constants.
 */
#include "model/vector.h"
#include "model/tests/stream_util.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velto::model_test;

namespace {

// The engine's own values of pi and its multiples.
constexpr double kPi = 3.14159265359;
// These are rounded and differ from M_PI by about 2e-13, which is why the round trip below needs a
// tolerance.
constexpr double kHalfPi = 1.570796326795;
constexpr double kThreeHalfPi = 4.712388980385;

// The default tolerance of 0 makes each check exact.
void ExpectVector(const V_Vector& v, double x, double y, double z, double tolerance = 0.0) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

TEST(Vector, ConstructorsAndArithmetic) {
  ExpectVector(V_Vector(), 0, 0, 0);
  ExpectVector(V_Vector(1, 2, 3), 1, 2, 3);
  const V_Vector a(1, -2, 4), b(0.5, 3, -1);
  ExpectVector(a * 2.0, 2, -4, 8);
  ExpectVector(2.0 * a, 2, -4, 8);
  ExpectVector(a / 4.0, 0.25, -0.5, 1);
  ExpectVector(-a, -1, 2, -4);
  ExpectVector(a + b, 1.5, 1, 3);
  ExpectVector(a - b, 0.5, -5, 5);
  V_Vector c = a;
  c *= 3.0;
  ExpectVector(c, 3, -6, 12);
  c /= 3.0;
  ExpectVector(c, 1, -2, 4);
  c += b;
  ExpectVector(c, 1.5, 1, 3);
  c -= b;
  ExpectVector(c, 1, -2, 4);
  EXPECT_EQ(a.Dot(b), 0.5 - 6 - 4);
  ExpectVector(V_Vector(1, 0, 0).Cross(V_Vector(0, 1, 0)), 0, 0, 1);
  // Cross product by components: (y·bz − z·by, z·bx − x·bz, x·by − y·bx).
  ExpectVector(a.Cross(b), -2 * -1 - 4 * 3, 4 * 0.5 - 1 * -1, 1 * 3 - -2 * 0.5);
  EXPECT_EQ(V_Vector(2, 3, 6).Length(), 7.0);
}

// Angle 0 points along +z, and a quarter turn points along −x.
TEST(Vector, YawConstructorPointsAlongTheAngle) {
  ExpectVector(V_Vector(0.0), 0, 0, 1);
  ExpectVector(V_Vector(M_PI / 2), -1, 0, 0, 1e-15);
  ExpectVector(V_Vector(M_PI), 0, 0, -1, 1e-15);
}

TEST(Vector, Normalize) {
  V_Vector zero;
  zero.Normalize();
  ExpectVector(zero, 0, 0, 0);
  V_Vector v(3, 0, 4);
  v.Normalize();
  ExpectVector(v, 0.6, 0, 0.8);
  // Even a length of 1e-100 gives a unit vector, so only an exact zero is left unchanged.
  V_Vector tiny(1e-100, 0, 0);  // a length that is not exactly 0 is divided by
  tiny.Normalize();
  ExpectVector(tiny, 1, 0, 0);
}

// A vector is null only when every component's magnitude is below 1e-6, so 1e-6 itself is not
// null.
TEST(Vector, IsNullBoundsAreExclusive) {
  const struct {
    V_Vector v;
    int expected;
  } cases[] = {
      {{0, 0, 0}, 1},        {{0, 5e-7, -5e-7}, 1}, {{1e-6, 0, 0}, 0},
      {{0, -1e-6, 0}, 0},    {{0, 0, 1e-6}, 0},     {{0, 0, 9.99e-7}, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.v.IsNull(), c.expected) << c.v.x << " " << c.v.y << " " << c.v.z;
  }
}

// <, >, <= and >= compare squared lengths, but == compares components. So x1 and ym1, of equal
// length, satisfy both <= and >= yet are not equal.
TEST(Vector, ComparisonsUseSquaredLengths) {
  const V_Vector x1(1, 0, 0), y2(0, 2, 0), ym1(0, -1, 0);
  EXPECT_EQ(x1 < y2, 1);
  EXPECT_EQ(y2 < x1, 0);
  EXPECT_EQ(y2 > x1, 1);
  EXPECT_EQ(x1 == V_Vector(1, 0, 0), 1);
  EXPECT_EQ(x1 == ym1, 0);
  EXPECT_EQ(x1 >= ym1, 1);
  EXPECT_EQ(x1 <= ym1, 1);
  EXPECT_EQ(x1 < ym1, 0);
  EXPECT_EQ(x1 > ym1, 0);
}

// The result is t·a + (1 − t)·b. At t = 0.25, x is 0.25·1 + 0.75·(−3) = −2.
TEST(Vector, InterpolateWeightsTheFirstVector) {
  const V_Vector a(1, 2, 3), b(-3, 0, 5);
  V_Vector r;
  r.Interpolate(a, 1.0, b);
  ExpectVector(r, 1, 2, 3);
  r.Interpolate(a, 0.0, b);
  ExpectVector(r, -3, 0, 5);
  r.Interpolate(a, 0.25, b);
  ExpectVector(r, 0.25 - 2.25, 0.5, 0.75 + 3.75);
  // The result may alias an argument, here (−2, 0.5, 4.5) blended with b.
  r.Interpolate(r, 0.5, b);  // the result may be an argument
  ExpectVector(r, (-2 - 3) / 2.0, 0.25, (4.5 + 5) / 2.0);
}

// Each case covers one sign combination of x and z. The expected values sum exact constants, so
// EXPECT_EQ needs bit-identical results.
TEST(Vector, YawOnEveryBranch) {
  const double quarter = std::atan(1.0);
  const struct {
    V_Vector v;
    double expected;
  } cases[] = {
      {{0, 0, 0}, kPi},                          // x = 0, z <= 0
      {{0, 0, -3}, kPi},
      {{0, 0, 5}, 0.0},                          // x = 0, z > 0
      {{-1, 0, 0}, kHalfPi},                     // x < 0, z >= 0
      {{-1, 0, 1}, kHalfPi - quarter},
      {{-1, 0, -1}, quarter + kHalfPi},          // x < 0, z < 0
      {{1, 0, 0}, kThreeHalfPi},                 // x > 0, z >= 0
      {{1, 0, 1}, quarter + kThreeHalfPi},
      {{1, 0, -1}, quarter + kPi},               // x > 0, z < 0
      {{2, 7, -1}, std::atan(2.0) + kPi},        // y plays no part
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.v.Yaw(), c.expected) << c.v.x << " " << c.v.z;
  }
}

TEST(Vector, YawOfTheYawDirectionIsTheAngle) {
  // 720 steps cover a full turn, from 0 up to 719/720 of 2π.
  for (int i = 0; i < 720; ++i) {
    const double angle = i * (2 * M_PI / 720);
    EXPECT_NEAR(V_Vector(angle).Yaw(), angle, 1e-9) << angle;
  }
}

// A negative y gives a positive pitch: (1, −1, 0) gives halfPi − quarter, a quarter turn of 45°.
// The zero vector gives 0.
TEST(Vector, PitchOnEveryBranch) {
  const double quarter = std::atan(1.0);
  const struct {
    V_Vector v;
    double expected;
  } cases[] = {
      {{1, 0, 0}, 0.0},  {{0, 0, 0}, 0.0},
      {{0, -1, 0}, kHalfPi},          {{1, -1, 0}, kHalfPi - quarter},
      {{0, 1, 0}, -kHalfPi},          {{0, 1, 1}, quarter - kHalfPi},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.v.Pitch(), c.expected) << c.v.x << " " << c.v.y << " " << c.v.z;
  }
}

TEST(Vector, StreamFormIsThreeDoubles) {
  const Bytes expected = Cat({kD1, kDm2, kDHalf});
  EXPECT_EQ(WrittenBytes(V_Vector(1.0, -2.0, 0.5)), expected);
  // The initial (9, 9, 9) shows that reading overwrites every component.
  V_Vector read(9, 9, 9);
  ReadFromBytes(expected, read);
  ExpectVector(read, 1.0, -2.0, 0.5);
}

}  // namespace
