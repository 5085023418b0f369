/*
 * Checks V_Segment::Clip, which keeps the part of a segment in front of a plane and returns 1 when
 * both ends are in front, -1 when neither is, and 0 when an end was moved onto the plane. An end
 * counts as in front only at a distance of at least 1e-6, so ends on the plane or just above it
 * are behind.
 */
#include "model/segment.h"

#include <gtest/gtest.h>

namespace {

TEST(Segment, ClipAgainstAPlane) {
  const V_Plane z0(0.0, V_Vector(0, 0, 1));
  // With d = -1 the plane is z = 1: in "offset plane" the distances are 2 and -2, so the crossing
  // lies halfway, at (2, 0, 1).
  const V_Plane z1(-1.0, V_Vector(0, 0, 1));
  const struct {
    const char* what;
    V_Plane plane;
    V_Vector a, b;
    int result;
    V_Vector a2, b2;
  } cases[] = {
      {"crossing, a behind", z0, {0, 0, -1}, {0, 0, 1}, 0, {0, 0, 0}, {0, 0, 1}},
      {"crossing, b behind", z0, {2, 0, 3}, {2, 4, -1}, 0, {2, 0, 3}, {2, 3, 0}},
      {"end on the plane counts as behind", z0, {0, 0, 0}, {0, 0, 1}, 0, {0, 0, 0}, {0, 0, 1}},
      {"end just below eps", z0, {0, 0, 5e-7}, {0, 0, 1}, 0, {0, 0, 0}, {0, 0, 1}},
      {"ends at eps are in front", z0, {0, 0, 1e-6}, {1, 0, 1e-6}, 1, {0, 0, 1e-6}, {1, 0, 1e-6}},
      {"wholly in front", z0, {0, 0, 2}, {0, 0, 3}, 1, {0, 0, 2}, {0, 0, 3}},
      {"wholly behind", z0, {0, 0, -2}, {5, 0, 0}, -1, {0, 0, -2}, {5, 0, 0}},
      {"offset plane", z1, {0, 0, 3}, {4, 0, -1}, 0, {0, 0, 3}, {2, 0, 1}},
  };
  for (const auto& c : cases) {
    V_Segment s(c.a, c.b);
    EXPECT_EQ(s.Clip(c.plane), c.result) << c.what;
    EXPECT_TRUE((s.a - c.a2).IsNull()) << c.what;
    EXPECT_TRUE((s.b - c.b2).IsNull()) << c.what;
    // A summed error under 1e-15 is far stricter than IsNull, so the crossing must be computed
    // almost exactly.
    EXPECT_LT((s.a - c.a2).Length() + (s.b - c.b2).Length(), 1e-15) << c.what;
  }
}

TEST(Segment, ClipAgainstANormalThroughTheOrigin) {
  V_Segment s(V_Vector(0, -1, 0), V_Vector(0, 3, 0));
  EXPECT_EQ(s.Clip(V_Vector(0, 1, 0)), 0);
  EXPECT_EQ(s.a, V_Vector(0, 0, 0));
  EXPECT_EQ(s.b, V_Vector(0, 3, 0));
  // The normal need not be of unit length: it scales the distances.
  V_Segment t(V_Vector(0, 0, 0), V_Vector(0, 3, 0));
  // Distances 0 and -6: both ends are behind.
  EXPECT_EQ(t.Clip(V_Vector(0, -2, 0)), -1);
  V_Segment u;
  EXPECT_EQ(u.a, V_Vector());
  // A default segment has both ends at the origin, on the plane, so it is wholly behind.
  EXPECT_EQ(u.Clip(V_Vector(1, 0, 0)), -1);
}

}  // namespace
