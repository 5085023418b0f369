/*
 * Checks WeldGrid::Nearest against a plain linear scan. Nearest must give the lowest index among
 * the table's nearest entries, provided that entry lies within the radius, and -1 otherwise. The
 * tests cover ties, a tolerance that is inclusive and tight, random clustered and far queries
 * against a table that grows and is sometimes reordered (a reorder needs Invalidate), non-finite
 * and huge coordinates, and how many cells a weld query visits.
 */
#include "maxexport/weldgrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// The plain scan the grid must agree with.
int PlainNearest(const V_Vector& p, const std::vector<V_Vector>& table, double radius) {
  int best = -1;
  // The strict < keeps the first of equal distances, so ties go to the lowest index; a NaN
  // distance never compares less, so a NaN entry is never picked.
  double bestDistance = 1e300;
  for (size_t i = 0; i < table.size(); ++i) {
    const double d = (table[i] - p).Length();
    if (d < bestDistance) {
      best = static_cast<int>(i);
      bestDistance = d;
    }
  }
  // The radius is inclusive, and an empty table gives -1.
  return best >= 0 && bestDistance <= radius ? best : -1;
}

TEST(WeldGrid, TiesGoToTheLowestIndex) {
  // Two copies of one point, and two points equally far from the query.
  std::vector<V_Vector> t = {{5, 5, 5}, {1, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {5, 5, 5}};
  WeldGrid g;
  // Indices 1 and 2 are both at distance 1 from the origin, so 1 wins; HUGE_VAL removes the
  // cutoff.
  EXPECT_EQ(g.Nearest(V_Vector(0, 0, 0), t.data(), 5, HUGE_VAL), 1);
  EXPECT_EQ(g.Nearest(V_Vector(5, 5, 5), t.data(), 5, 1e-6), 0);
  // A radius of 0 still matches an exact copy, because the bound is inclusive.
  EXPECT_EQ(g.Nearest(V_Vector(1, 0, 0), t.data(), 5, 0.0), 1);
}

TEST(WeldGrid, WeldToleranceIsInclusiveAndTight) {
  std::vector<V_Vector> t = {{10, 20, 30}};
  WeldGrid g;
  struct Case {
    V_Vector query;
    int expected;
  } cases[] = {
      {{10, 20, 30}, 0},
      {{10 + 0.9e-6, 20, 30}, 0},
      {{10 + 2e-6, 20, 30}, -1},
      {{10, 20 - 2e-6, 30}, -1},
      {{10, 20, 30 + 1.0}, -1},
  };
  // 0.9e-6 off one axis is inside the 1e-6 tolerance; 2e-6 off, in either direction, is outside.
  for (const Case& c : cases) {
    EXPECT_EQ(g.Nearest(c.query, t.data(), 1, 1e-6), c.expected) << c.query.x << " " << c.query.y;
    EXPECT_EQ(g.Nearest(c.query, t.data(), 1, 1e-6), PlainNearest(c.query, t, 1e-6));
  }
}

TEST(WeldGrid, AgreesWithThePlainScanOnClustersAndFarQueries) {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<double> wide(-500.0, 500.0);
  std::uniform_real_distribution<double> tiny(-3e-6, 3e-6);
  std::vector<V_Vector> t;
  WeldGrid g;
  // Each round queries the table before q is added, so the grid must follow a table that grows by
  // one entry between calls.
  for (int round = 0; round < 2000; ++round) {
    const V_Vector base = t.empty() || round % 3 == 0
                              ? V_Vector(wide(rng), wide(rng), wide(rng))
                              : t[rng() % t.size()];
    // The jitter of up to 3e-6 per axis puts the queries on both sides of the 1e-6 tolerance
    // around existing entries.
    const V_Vector q(base.x + tiny(rng), base.y + tiny(rng), base.z + tiny(rng));
    const uint32_t n = static_cast<uint32_t>(t.size());
    ASSERT_EQ(g.Nearest(q, t.data(), n, 1e-6), PlainNearest(q, t, 1e-6)) << round;
    if (round % 7 == 0) {
      const V_Vector far(wide(rng) * 50, wide(rng) * 50, wide(rng) * 50);
      ASSERT_EQ(g.Nearest(far, t.data(), n, HUGE_VAL), PlainNearest(far, t, HUGE_VAL)) << round;
      ASSERT_EQ(g.Nearest(q, t.data(), n, HUGE_VAL), PlainNearest(q, t, HUGE_VAL)) << round;
    }
    t.push_back(q);
    // Now and then the table is reordered, as a sphere split does.
    if (round % 500 == 499) {
      std::shuffle(t.begin(), t.end(), rng);
      // Entries have moved, so the grid must be told before the next query.
      g.Invalidate();
    }
  }
}

TEST(WeldGrid, NonFiniteAndHugePositions) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<V_Vector> t = {{nan, 0, 0}, {1e30, 1e30, 1e30}, {0, 0, 0}, {-1e30, 0, 0}};
  WeldGrid g;
  // The NaN entry at index 0 must never win.
  EXPECT_EQ(g.Nearest(V_Vector(0, 0, 0), t.data(), 4, 1e-6), 2);
  EXPECT_EQ(g.Nearest(V_Vector(1e30, 1e30, 1e30), t.data(), 4, 1e-6), 1);
  EXPECT_EQ(g.Nearest(V_Vector(-1e30, 1, 0), t.data(), 4, HUGE_VAL), 3);
  EXPECT_EQ(g.Nearest(V_Vector(nan, 0, 0), t.data(), 4, HUGE_VAL), -1);
  EXPECT_EQ(g.Nearest(V_Vector(0, 0, 0), t.data(), 0, HUGE_VAL), -1);
}

TEST(WeldGrid, AWeldQueryLooksAtAFewCellsOnly) {
  std::vector<V_Vector> t;
  // Lattice index i = x + 10y + 100z, so (3,4,5) is 3 + 40 + 500 = 543.
  for (int i = 0; i < 1000; ++i) t.emplace_back(i % 10, (i / 10) % 10, i / 100);
  WeldGrid g;
  EXPECT_EQ(g.Nearest(V_Vector(3, 4, 5), t.data(), 1000, 1e-6), 543);
  EXPECT_GT(g.LastCellsVisited(), 0);
  EXPECT_LE(g.LastCellsVisited(), 8);
}

}  // namespace
