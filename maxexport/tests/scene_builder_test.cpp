// The scene builder the exporter tests write their scenes with.
#include "testing/scene_builder.h"

#include <gtest/gtest.h>

namespace velto::testing {
namespace {

// Offset places the child in the parent's frame. The parent's rotation turns its x axis onto world
// y, so an offset of 1 along it puts the child at (10, 1).
TEST(SceneBuilder, OffsetsPlaceChildrenRelativeToTheirParent) {
  SceneBuilder s;
  INode* parent = s.Node("p", nullptr, MakeRotationZ(1.5707964f) * At(10, 0, 0));
  INode* child = s.Node("c", parent, Offset(parent, At(1, 0, 0)));
  const Point3 t = child->GetNodeTM(0).Translation();
  EXPECT_NEAR(t.x, 10.0f, 1e-6);
  EXPECT_NEAR(t.y, 1.0f, 1e-6);
  EXPECT_EQ(child->ParentNode(), parent);
  EXPECT_EQ(s.Export()->theScene, &s.Scene());
}

// A face points outwards when its normal, the cross product of the edges from its first corner,
// has a positive dot product with the vector from the centre to that corner.
TEST(SceneBuilder, CubeFacesPointOutwards) {
  const Mesh cube = CubeMesh(Point3(1, 2, 3), 0.5f);
  ASSERT_EQ(cube.numVerts, 8);
  ASSERT_EQ(cube.numFaces, 12);
  for (int f = 0; f < 12; ++f) {
    const DWORD* c = cube.faces[f].corners;
    const Point3 a = cube.verts[c[0]], b = cube.verts[c[1]], d = cube.verts[c[2]];
    const Point3 u = b - a, v = d - a;
    const Point3 n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
    const Point3 out = a - Point3(1, 2, 3);
    EXPECT_GT(n.x * out.x + n.y * out.y + n.z * out.z, 0.0f) << f;
  }
}

// Two by one cells of size 5 give 3 by 2 vertices and two triangles per cell. The last vertex
// therefore sits at (10, 5), with u of 1.
TEST(SceneBuilder, GridMeshHasTextureFacesParallelToItsFaces) {
  const Mesh grid = GridMesh(2, 1, 5.0f);
  ASSERT_EQ(grid.numVerts, 6);
  ASSERT_EQ(grid.numFaces, 4);
  ASSERT_EQ(grid.numTextureVerts, 6);
  ASSERT_NE(grid.tvFace, nullptr);
  EXPECT_EQ(grid.verts[5].x, 10.0f);
  EXPECT_EQ(grid.verts[5].y, 5.0f);
  for (int f = 0; f < 4; ++f) {
    for (int k = 0; k < 3; ++k) EXPECT_EQ(grid.tvFace[f].corners[k], grid.faces[f].corners[k]);
  }
  EXPECT_EQ(grid.tVerts[5].x, 1.0f);
}

}  // namespace
}  // namespace velto::testing
