#include "model/quaternion.h"
#include "model/tests/rotation_util.h"
#include "model/tests/stream_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace velto::model_test;

namespace {

void ExpectQuaternion(const V_Quaternion& q, float w, float x, float y, float z,
                      double tolerance = 0.0) {
  EXPECT_NEAR(q.w, w, tolerance);
  EXPECT_NEAR(q.x, x, tolerance);
  EXPECT_NEAR(q.y, y, tolerance);
  EXPECT_NEAR(q.z, z, tolerance);
}

const float kRootHalf = static_cast<float>(std::sqrt(0.5));

TEST(Quaternion, FourFloatConstructorNormalisesWithAGuard) {
  ExpectQuaternion(V_Quaternion(2, 0, 0, 0), 1, 0, 0, 0);
  ExpectQuaternion(V_Quaternion(1, 1, 1, 1), 0.5f, 0.5f, 0.5f, 0.5f);
  ExpectQuaternion(V_Quaternion(0, 0, 0, 0), 0, 0, 0, 0);
  ExpectQuaternion(V_Quaternion(1e-7f, 0, 0, 0), 1e-7f, 0, 0, 0);
  ExpectQuaternion(V_Quaternion(0, 0, -3, 4), 0, 0, -0.6f, 0.8f);
}

TEST(Quaternion, AxisAngleConstructor) {
  ExpectQuaternion(V_Quaternion(V_Vector(0, 0, 1), M_PI / 2), kRootHalf, 0, 0, kRootHalf, 1e-7);
  // The axis is used as given.
  ExpectQuaternion(V_Quaternion(V_Vector(0, 2, 0), M_PI), 0, 0, 2, 0, 1e-7);
}

TEST(Quaternion, MatrixToQuaternion) {
  const float r = kRootHalf;
  const struct {
    V_Vector axis;
    double angle;
    float w, x, y, z;
  } cases[] = {
      {{0, 0, 1}, 0, 1, 0, 0, 0},
      {{0, 0, 1}, M_PI, 0, 0, 0, 1},                  // half turns
      {{1, 0, 0}, M_PI, 0, 1, 0, 0},
      {{0, 1, 0}, M_PI, 0, 0, 1, 0},
      {{r, r, 0}, M_PI, 0, r, r, 0},
      {{r, -r, 0}, M_PI, 0, r, -r, 0},                // b takes its sign from m01 + m10
      {{r, 0, -r}, M_PI, 0, r, 0, -r},                // c from m20 + m02
      {{0, r, -r}, M_PI, 0, 0, r, -r},                // x = 0: c from m12 + m21
      {{0, 0, 1}, M_PI / 2, r, 0, 0, r},
      {{1, 0, 0}, -M_PI / 3, static_cast<float>(std::cos(M_PI / 6)),
       static_cast<float>(-std::sin(M_PI / 6)), 0, 0},
  };
  for (const auto& c : cases) {
    ExpectQuaternion(V_Quaternion(V_Matrix(c.axis, c.angle)), c.w, c.x, c.y, c.z, 1e-6);
  }
  // Exactly the identity and the half turn about z, written by hand.
  ExpectQuaternion(V_Quaternion(V_Matrix()), 1, 0, 0, 0);
  V_Matrix half;
  half.m[0][0] = half.m[1][1] = -1;
  ExpectQuaternion(V_Quaternion(half), 0, 0, 0, 1);
}

TEST(Quaternion, NearIdentityThresholds) {
  // Matrix to quaternion: a cosine above 0.99999 is the identity.
  ExpectQuaternion(V_Quaternion(V_Matrix(V_Vector(0, 0, 1), 0.004)), 1, 0, 0, 0);
  const V_Quaternion turned(V_Matrix(V_Vector(0, 0, 1), 0.005));
  EXPECT_GT(turned.z, 0.0f);
  // Quaternion to matrix: w above 0.999999 is the identity.
  const V_Quaternion nearly = Raw(0.9999995f, 0.001f, 0, 0);
  EXPECT_EQ(std::memcmp(V_Matrix(nearly).m, V_Matrix().m, sizeof(V_Matrix().m)), 0);
  const V_Quaternion below = Raw(0.999998f, 0.002f, 0, 0);
  EXPECT_NE(V_Matrix(below).m[1][2], 0.0);
  // A vector part of length 1e-6 or less turns about the x axis.
  const V_Matrix fallback(Raw(0.5f, 0, 0, 0));
  ExpectMatrixNear(fallback, V_Matrix(0.25) * V_Matrix(4, 1, 1), 0);
}

TEST(Quaternion, ToMatrixMatchesTheAxisAngleMatrix) {
  const double third = 1 / std::sqrt(3.0);
  const struct {
    V_Vector axis;
    double angle;
  } cases[] = {
      {{1, 0, 0}, 0.5},  {{0, 1, 0}, -1.2},           {{0, 0, 1}, 2.0},
      {{0, 0, 1}, M_PI}, {{third, third, third}, 2.5}, {{0.6, 0, -0.8}, -0.3},
  };
  for (const auto& c : cases) {
    const V_Quaternion q(c.axis, c.angle);
    V_Matrix out;
    q.ToMatrix(out);
    ExpectMatrixNear(out, V_Matrix(c.axis, c.angle), 1e-6);
    EXPECT_EQ(std::memcmp(out.m, V_Matrix(q).m, sizeof out.m), 0);
    // And back.
    const V_Quaternion back(out);
    EXPECT_LT(std::min(back.DistanceSquared(q), back.DistanceSquared(-q)), 1e-10);
  }
}

TEST(Quaternion, ProductAgreesWithTheMatrixProduct) {
  const V_Quaternion qs[] = {
      V_Quaternion(V_Vector(1, 0, 0), 0.7),  V_Quaternion(V_Vector(0, 1, 0), -1.9),
      V_Quaternion(V_Vector(0, 0, 1), 2.4),  V_Quaternion(V_Vector(0.6, 0.8, 0), 1.1),
      V_Quaternion(V_Vector(0, 0.8, -0.6), -0.4),
  };
  const V_Vector p(0.3, -1.5, 2);
  for (const V_Quaternion& a : qs) {
    for (const V_Quaternion& b : qs) {
      const V_Matrix product = V_Matrix(a) * V_Matrix(b);
      ExpectMatrixNear(V_Matrix(a * b), product, 1e-5);
      const V_Vector turned = p * V_Matrix(a * b);
      const V_Vector expected = (p * V_Matrix(a)) * V_Matrix(b);
      EXPECT_NEAR(turned.x, expected.x, 1e-5);
      EXPECT_NEAR(turned.y, expected.y, 1e-5);
      EXPECT_NEAR(turned.z, expected.z, 1e-5);
    }
  }
  // The Hamilton product b·a, written out for basis quaternions: i * j is j·i = −k.
  ExpectQuaternion(Raw(0, 1, 0, 0) * Raw(0, 0, 1, 0), 0, 0, 0, -1);
}

TEST(Quaternion, NegationConjugateAndDistance) {
  const V_Quaternion q = Raw(0.5f, -0.5f, 0.25f, 1);
  ExpectQuaternion(-q, -0.5f, 0.5f, -0.25f, -1);
  V_Quaternion c = q;
  c.Conjugate();
  ExpectQuaternion(c, 0.5f, 0.5f, -0.25f, -1);
  EXPECT_EQ(q.DistanceSquared(c), 1.0 + 0.25 + 4);
}

TEST(Quaternion, NlerpTakesTheShorterWay) {
  const V_Quaternion q(V_Vector(0, 0, 1), 1.0);
  V_Quaternion r;
  r.Nlerp(q, -q, 0.5f);
  ExpectQuaternion(r, q.w, q.x, q.y, q.z, 1e-7);
  r.Nlerp(Raw(2, 0, 0, 0), Raw(0, 1, 0, 0), 0.0f);  // t = 0: q1, normalised
  ExpectQuaternion(r, 1, 0, 0, 0);
  // dm = dp = 2: the plain blend, q2 keeping its sign.
  r.Nlerp(Raw(1, 0, 0, 0), Raw(0, 1, 0, 0), 0.5f);
  ExpectQuaternion(r, kRootHalf, kRootHalf, 0, 0, 1e-7);
  // dm > dp: q2 taken with the opposite sign.
  r.Nlerp(Raw(1, 0, 0, 0), Raw(-0.6f, 0.8f, 0, 0), 0.5f);
  ExpectQuaternion(r, 1.6f / std::sqrt(1.6f * 1.6f + 0.8f * 0.8f),
                   -0.8f / std::sqrt(1.6f * 1.6f + 0.8f * 0.8f), 0, 0, 1e-7);
  // A blend of length 1e-6 or less stays as it is.
  r.Nlerp(Raw(0, 0, 0, 0), Raw(0, 0, 0, 0), 0.5f);
  ExpectQuaternion(r, 0, 0, 0, 0);
  // The result may be one of the keys.
  r = q;
  r.Nlerp(r, Raw(1, 0, 0, 0), 1.0f);
  ExpectQuaternion(r, 1, 0, 0, 0);
}

TEST(Quaternion, InterpolateHasNoSignChoiceAndNoGuard) {
  V_Quaternion r;
  r.Interpolate(Raw(1, 0, 0, 0), 0.25f, Raw(0, 1, 0, 0));
  const float length = std::sqrt(0.25f * 0.25f + 0.75f * 0.75f);
  ExpectQuaternion(r, 0.25f / length, 0.75f / length, 0, 0, 1e-7);
  const V_Quaternion q(V_Vector(1, 0, 0), 0.8);
  r.Interpolate(q, 0.25f, -q);  // 0.25q − 0.75q: −q, not q
  ExpectQuaternion(r, -q.w, -q.x, -q.y, -q.z, 1e-7);
  r.Interpolate(q, 0.5f, -q);
  EXPECT_TRUE(std::isnan(r.w));
}

TEST(Quaternion, TwistAbout) {
  const V_Vector z(0, 0, 1);
  V_Quaternion q(z, M_PI / 2);
  q.TwistAbout(z);
  ExpectQuaternion(q, kRootHalf, 0, 0, kRootHalf, 1e-7);
  // A vector part against v still gives a twist along +v with w >= 0.
  q = Raw(0.6f, 0, 0, -0.8f);
  q.TwistAbout(z);
  ExpectQuaternion(q, 0.6f, 0, 0, 0.8f, 1e-7);
  // Only the part along v counts: k = (0.8·0)/0.6 = 0 gives the identity.
  q = Raw(0.6f, 0.8f, 0, 0);
  q.TwistAbout(z);
  ExpectQuaternion(q, 1, 0, 0, 0);
}

TEST(Quaternion, StreamFormIsFourFloatsWFirst) {
  const Bytes expected = Cat({kFHalf, kFmHalf, kFHalf, kFmHalf});
  EXPECT_EQ(WrittenBytes(Raw(0.5f, -0.5f, 0.5f, -0.5f)), expected);
  V_Quaternion read;
  ReadFromBytes(expected, read);
  ExpectQuaternion(read, 0.5f, -0.5f, 0.5f, -0.5f);
  ReadFromBytes(Cat({kF2, kF0, kF0, kF0}), read);  // reading normalises
  ExpectQuaternion(read, 1, 0, 0, 0);
  ReadFromBytes(Cat({kF0, kF1, kF0, kF0}), read);
  ExpectQuaternion(read, 0, 1, 0, 0);
}

TEST(Quaternion, ZeroQuaternionReadFromAFileStaysZero) {
  V_Quaternion read = Raw(1, 1, 1, 1);
  ReadFromBytes(Cat({kF0, kF0, kF0, kF0}), read);
  ExpectQuaternion(read, 0, 0, 0, 0);
}

}  // namespace
