/*
 * Checks range spheres and splits: known answers for small sets, agreement of SplitRange with the
 * plain algorithm on random and tied inputs, and equal positions that cannot be divided.
 */
#include "maxexport/spheres.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// The centre is the mean, (1, 1, 0). The farthest vertex, (1, 3, 0), lies 2 away, and that becomes
// the radius.
TEST(RangeSphere, MeanCentreAndFarthestDistance) {
  std::vector<V_Vector> v = {{0, 0, 0}, {2, 0, 0}, {1, 3, 0}};
  const V_Sphere s = RangeSphere(v.data(), 3);
  EXPECT_EQ(s.center.x, 1.0);
  EXPECT_EQ(s.center.y, 1.0);
  EXPECT_EQ(s.center.z, 0.0);
  EXPECT_EQ(s.radius, 2.0);
  const V_Sphere none = RangeSphere(v.data(), 0);
  EXPECT_EQ(none.radius, 0.0);
  EXPECT_EQ(none.center.x, 0.0);
}

// Points run from 0 to 1000 in steps of 100, so A and B are the ends and distance order matches
// index order. Points 0 to 400 lie nearer A, while 500 is equally far and falls to B, so k is 5;
// the halves get radii 200 and 250.
TEST(SplitRange, ElevenPointsOnALine) {
  std::vector<V_Vector> v;
  for (int i = 0; i <= 10; ++i) v.emplace_back(100.0 * i, 0, 0);
  const V_Sphere whole = RangeSphere(v.data(), 11);
  EXPECT_EQ(whole.center.x, 500.0);
  EXPECT_EQ(whole.radius, 500.0);
  const RangeSplit s = SplitRange(v.data(), 11);
  EXPECT_EQ(s.a.x, 0.0);
  EXPECT_EQ(s.b.x, 1000.0);
  EXPECT_EQ(s.k, 5u);
  for (uint32_t i = 0; i < 11; ++i) EXPECT_EQ(s.order[i], i);
  const V_Sphere nearA = RangeSphere(v.data(), 5);
  const V_Sphere nearB = RangeSphere(v.data() + 5, 6);
  EXPECT_EQ(nearA.center.x, 200.0);
  EXPECT_EQ(nearA.radius, 200.0);
  EXPECT_EQ(nearB.center.x, 750.0);
  EXPECT_EQ(nearB.radius, 250.0);
}

TEST(SplitRange, FirstWidestPairAndStableOrder) {
  // Two widest pairs: (1, 5) comes before (3, 4). Vertices 0 and 2 lie equally far
  // from A and keep their order.
  std::vector<V_Vector> v = {{5, 1, 0}, {0, 0, 0}, {5, -1, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}};
  const RangeSplit s = SplitRange(v.data(), 6);
  const RangeSplit plain = SplitRangePlain(v.data(), 6);
  EXPECT_EQ(s.a.x, 0.0);
  EXPECT_EQ(s.a.y, 0.0);
  EXPECT_EQ(s.b.x, 10.0);
  EXPECT_EQ(s.b.y, 10.0);
  // Vertex 1 is A itself, so it comes first. Vertices 0 and 2 both lie sqrt(26) from A, and 3 and
  // 4 both lie 10 away; each pair keeps its index order.
  EXPECT_EQ(s.order, (std::vector<uint32_t>{1, 0, 2, 3, 4, 5}));
  EXPECT_EQ(s.order, plain.order);
  EXPECT_EQ(s.k, plain.k);
}

// Sizes grow from 2 to 119 by threes under a fixed seed. Odd rounds use a seven-value grid in
// steps of 300, so tied distances test the stable order and the choice of pair.
TEST(SplitRange, AgreesWithThePlainAlgorithm) {
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> d(-1000, 1000);
  std::uniform_int_distribution<int> grid(-3, 3);
  for (int round = 0; round < 40; ++round) {
    std::vector<V_Vector> v;
    const int n = 2 + round * 3;
    for (int i = 0; i < n; ++i) {
      // Half the rounds on a coarse grid, so distances tie.
      if (round % 2) v.emplace_back(grid(rng) * 300.0, grid(rng) * 300.0, grid(rng) * 300.0);
      else v.emplace_back(d(rng), d(rng), d(rng));
    }
    const RangeSplit s = SplitRange(v.data(), n);
    const RangeSplit p = SplitRangePlain(v.data(), n);
    ASSERT_TRUE(s.a == p.a) << round;
    ASSERT_TRUE(s.b == p.b) << round;
    ASSERT_EQ(s.order, p.order) << round;
    ASSERT_EQ(s.k, p.k) << round;
  }
}

// No pair is wider than another here, so either end value of k is accepted, but order must stay
// the identity.
TEST(SplitRange, EqualPositionsCannotBeDivided) {
  std::vector<V_Vector> v(4, V_Vector(7, 7, 7));
  const RangeSplit s = SplitRange(v.data(), 4);
  EXPECT_TRUE(s.k == 0 || s.k == 4);
  EXPECT_EQ(s.order, (std::vector<uint32_t>{0, 1, 2, 3}));
}

}  // namespace
