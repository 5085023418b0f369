/*
 * Checks V_Box: the two-corner constructor sorts each axis into min and max, a sphere gives a box
 * reaching the radius out from the centre on every axis, and Contains returns 1 on or within the
 * faces and 0 otherwise.
 */
#include "model/box.h"

#include <gtest/gtest.h>

namespace {

TEST(Box, CornersAreSortedPerAxis) {
  const V_Box box(V_Vector(1, 5, 0), V_Vector(0, 0, 1));
  EXPECT_EQ(box.min, V_Vector(0, 0, 0));
  EXPECT_EQ(box.max, V_Vector(1, 5, 1));
  const V_Box flat(V_Vector(-1, 2, 3), V_Vector(-1, -2, 4));
  EXPECT_EQ(flat.min, V_Vector(-1, -2, 3));
  EXPECT_EQ(flat.max, V_Vector(-1, 2, 4));
}

TEST(Box, FromASphereTheEdgeIsTheRadius) {
  const V_Box box(V_Sphere(V_Vector(1, 2, 3), 4));
  EXPECT_EQ(box.min, V_Vector(-1, 0, 1));
  EXPECT_EQ(box.max, V_Vector(3, 4, 5));
}

TEST(Box, ContainsCountsFacesAsInside) {
  const V_Box box(V_Vector(1, 5, 0), V_Vector(0, 0, 1));
  const struct {
    V_Vector p;
    int inside;
  } cases[] = {
      {{1, 5, 1}, 1},      {{0, 0, 0}, 1},     {{0.5, 2, 0.5}, 1}, {{0, 2.5, 1}, 1},
      {{1.01, 2, 0.5}, 0}, {{-0.01, 2, 0.5}, 0}, {{0.5, 5.5, 0.5}, 0}, {{0.5, -1, 0.5}, 0},
      {{0.5, 2, 1.5}, 0},  {{0.5, 2, -1e-9}, 0}, {{9, 9, 9}, 0},
  };
  // A point 1e-9 below the z = 0 face is already outside, so the faces count as inside with no
  // tolerance.
  for (const auto& c : cases) {
    EXPECT_EQ(box.Contains(c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
  }
}

}  // namespace
