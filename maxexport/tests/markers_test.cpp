#include "maxexport/markers.h"
#include "maxexport/tests/export_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using velto::testing::ExpectVector;

// Triangles of an edge marker: f0 at z = 0 (shortest side b-c), f1 its copy
// at z = 2, f2 beside f0 in its plane, f3 a copy at z = 4, and a face
// without area.
const std::vector<V_Vector> kEdgePoints = {
    {0, 0, 0}, {10, 0, 0}, {10, 1, 0},   // 0-2: f0
    {0, 0, 2}, {10, 0, 2}, {10, 1, 2},   // 3-5: f1
    {20, 0, 0}, {21, 0, 0}, {20, 1, 0},  // 6-8: f2
    {0, 0, 4}, {10, 0, 4}, {10, 1, 4},   // 9-11: f3
    {0, 0, 0}, {1, 1, 1}, {2, 2, 2},     // 12-14: no area
    {0, 0, 0}, {1, 0, 0}, {0, 10, 0},    // 15-17: shortest side a-b
    {0, 0, 0}, {1, 1, 0}, {2, 0, 0},     // 18-20: a-b and b-c equal, c-a longer
};
const MarkerFace f0{0, 1, 2}, f1{3, 4, 5}, f2{6, 7, 8}, f3{9, 10, 11}, flat{12, 13, 14},
    abShort{15, 16, 17}, tie{18, 19, 20};

TEST(EdgeMarker, PointsFromTheFirstTwoLoneFaces) {
  struct Case {
    const char* what;
    std::vector<MarkerFace> faces;
    int made;
    V_Vector expected[3];
  } cases[] = {
      {"two planes", {f0, f1}, 1, {{10, 0.5, -1}, {0, 0, -1}, {-10, -0.5, 0}}},
      {"a pair is skipped", {f0, f2, f1, f3}, 1, {{10, 0.5, -1}, {0, 0, -3}, {-10, -0.5, 0}}},
      {"a face without area takes no part", {flat, f0, f1}, 1,
       {{10, 0.5, -1}, {0, 0, -1}, {-10, -0.5, 0}}},
      {"shortest side a-b", {abShort, f1}, 1, {{0.5, 0, -1}, {0, 0, -1}, {-0.5, 10, 0}}},
      // Wound the other way (normal down): m changes sign.
      {"a tie falls to the later case", {tie, f1}, 1, {{1.5, 0.5, 1}, {0, 0, 1}, {-1.5, -0.5, 0}}},
      {"one lone face", {f0, f2, f1}, 0, {}},
      {"no faces", {}, 0, {}},
      {"a corner the mesh lacks", {f0, f1, {0, 1, 99}}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    V_Vector out[3] = {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}};
    ASSERT_EQ(EdgeMarkerPoints(kEdgePoints, c.faces, out), c.made);
    const V_Vector* want = c.made ? c.expected : out;
    if (!c.made) {
      ExpectVector(out[0], 7, 7, 7);
      continue;
    }
    for (int i = 0; i < 3; ++i) ExpectVector(out[i], want[i].x, want[i].y, want[i].z);
  }
}

// A pyramid: base square in z = 0 of two triangles (a coplanar pair), tip above.
const std::vector<V_Vector> kPyramid = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 5}};

TEST(SpikeMarker, CentreOfThePairAndTheLastVertexOffItsPlane) {
  const std::vector<MarkerFace> faces = {{0, 1, 4}, {0, 1, 2}, {1, 2, 4}, {0, 2, 3}, {2, 3, 4}};
  V_Vector out[2];
  ASSERT_EQ(SpikeMarkerPoints(kPyramid, faces, out), 1);
  const double sixth = 1.0 / 6.0;
  const V_Vector centre(6.0 * sixth, 6.0 * sixth, 0.0);
  ExpectVector(out[0], centre.x, centre.y, centre.z);
  ExpectVector(out[1], 1.0 - centre.x, 1.0 - centre.y, 5.0);
}

TEST(SpikeMarker, FlatOrUnpairedMeshes) {
  std::vector<V_Vector> flat = kPyramid;
  flat[4].z = 5e-7;  // within 1e-6 of the base plane
  const std::vector<MarkerFace> pair = {{0, 1, 2}, {0, 2, 3}};
  V_Vector out[2];
  ASSERT_EQ(SpikeMarkerPoints(flat, pair, out), 1);
  ExpectVector(out[1], 0, 0, 0);
  V_Vector untouched[2] = {{7, 7, 7}, {7, 7, 7}};
  EXPECT_EQ(SpikeMarkerPoints(kPyramid, {{0, 1, 4}, {1, 2, 4}}, untouched), 0);
  ExpectVector(untouched[0], 7, 7, 7);
}

TEST(SmoothingNumber, HighestBitPlusOne) {
  const struct {
    uint32_t group;
    unsigned char number;
  } cases[] = {{0, 0}, {1, 1}, {6, 3}, {0x80000000u, 32}, {0xFFFFFFFFu, 32}, {0x10, 5}};
  for (const auto& c : cases) EXPECT_EQ(SmoothingNumber(c.group), c.number) << c.group;
}

}  // namespace
