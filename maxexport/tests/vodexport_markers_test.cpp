// The object exporter's markers and fires.
#include "maxexport/tests/export_fixture.h"

#include <cmath>

namespace velto::testing {
namespace {

TEST_F(ExportTest, AnchorsTakeTheirNameAndFrame) {
  INode* o = scene.Node("Velto_Object_A", nullptr, At(100, 0, 0));
  // Relative to the object at (100, 0, 0), the anchor's origin is (1, 2, 3).
  scene.Node("Velto_Anchor_Hand", o, MakeRotationZ(static_cast<float>(M_PI / 2)) * At(101, 2, 3));
  // An anchor whose name is the bare prefix is still taken, with an empty id.
  scene.Node("Velto_Anchor_", o, At(100, 0, 7));
  EXPECT_TRUE(Export().empty());
  ASSERT_EQ(d().Anchors.nelements, 2u);
  const V_ObjAnchor* hand = d().Anchors[0];
  EXPECT_STREQ(hand->Id(), "Hand");
  EXPECT_EQ(hand->Bone, 0);
  // The frame in object coordinates: the quarter turn, then (1, 2, 3).
  EXPECT_NEAR(hand->Frame.m[0][0], 0.0, 1e-7);
  // Frame rows are the turned axes: the quarter turn maps x to (0, 1, 0), and the translation sits
  // in row 3.
  EXPECT_NEAR(hand->Frame.m[0][1], 1.0, 1e-7);
  EXPECT_NEAR(hand->Frame.m[1][0], -1.0, 1e-7);
  EXPECT_EQ(hand->Frame.m[0][3], 0.0);
  EXPECT_EQ(hand->Frame.m[3][0], 1.0);
  EXPECT_EQ(hand->Frame.m[3][1], 2.0);
  EXPECT_EQ(hand->Frame.m[3][2], 3.0);
  EXPECT_EQ(hand->Frame.m[3][3], 1.0);
  EXPECT_STREQ(d().Anchors[1]->Id(), "");
  EXPECT_EQ(d().Anchors[1]->Frame.m[3][2], 7.0);
  // The lookup by name gives back the same anchor pointer.
  EXPECT_EQ(d().Anchors.FindByName("Hand"), hand);
}

TEST_F(ExportTest, TrailsFromTheFirstTwoVertices) {
  INode* o = scene.Node("Velto_Object_T", nullptr, At(0, 0, -10));
  // The third vertex is ignored. Relative to the object at z = -10, the first vertex is (1, 2, 3),
  // and the second point is the second vertex minus the first, (0, 0, 5).
  scene.Mesh("Velto_Trail_Sword", o, PointsMesh({Point3(1, 2, -7), Point3(1, 2, -2), Point3(9, 9, 9)}));
  scene.Mesh("Velto_Trail_One", o, PointsMesh({Point3(1, 1, 1)}));
  // Neither a one-vertex mesh nor a light gives a trail.
  scene.Light("Velto_Trail_Lamp", o, 1.0f);
  EXPECT_TRUE(Export().empty());
  ASSERT_EQ(d().Trails.nelements, 1u);
  const V_ObjTrail* t = d().Trails[0];
  ExpectVector(t->Points[0], 1, 2, 3);
  ExpectVector(t->Points[1], 0, 0, 5);
  // The trail keeps no name: its id is empty even though the node's name has a suffix.
  EXPECT_STREQ(t->Id(), "");
  EXPECT_EQ(t->Bone, 0u);
  // The lamp named with the trail prefix gives no fire either.
  EXPECT_TRUE(d().Fires.nelements == 0);
}

TEST_F(ExportTest, EdgesFromTheFirstTwoLoneFaces) {
  INode* o = scene.Node("Velto_Object_E");
  // Shortest side of the first lone face between its second and third corners.
  scene.Mesh("Velto_Edge_Blade", o,
             MeshOf({Point3(0, 0, 0), Point3(10, 0, 0), Point3(10, 1, 0), Point3(0, 0, 2),
                     Point3(10, 0, 2), Point3(10, 1, 2)},
                    {{0, 1, 2}, {3, 4, 5}}));
  // Only one face: no edge.
  scene.Mesh("Velto_Edge_Short", o, TriangleMesh(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)));
  EXPECT_TRUE(Export().empty());
  ASSERT_EQ(d().Edges.nelements, 1u);
  const V_ObjEdge* e = d().Edges[0];
  ExpectVector(e->Points[0], 10, 0.5, -1);
  ExpectVector(e->Points[1], 0, 0, -1);
  // Points[2] is (0, 0, 0) minus (10, 0.5, 0), the middle of the face's side from (10, 0, 0) to
  // (10, 1, 0).
  ExpectVector(e->Points[2], -10, -0.5, 0);  // the first corner minus P
  EXPECT_EQ(e->Bone, 0u);
}

TEST_F(ExportTest, SpikesFromThePairedFaces) {
  INode* o = scene.Node("Velto_Object_S");
  const std::vector<Point3> pyramid = {Point3(0, 0, 0), Point3(2, 0, 0), Point3(2, 2, 0),
                                       Point3(0, 2, 0), Point3(1, 1, 5)};
  scene.Mesh("Velto_Spike_Horn", o,
             MeshOf(pyramid, {{0, 1, 4}, {0, 1, 2}, {1, 2, 4}, {0, 2, 3}, {2, 3, 4}}));
  std::vector<Point3> flat = pyramid;
  flat[4] = Point3(1, 1, 0);
  scene.Mesh("Velto_Spike_Flat", o, MeshOf(flat, {{0, 1, 2}, {0, 2, 3}}));
  // This mesh gives no spike, so only Horn and Flat are counted.
  scene.Mesh("Velto_Spike_None", o, MeshOf(pyramid, {{0, 1, 4}, {1, 2, 4}}));
  EXPECT_TRUE(Export().empty());
  ASSERT_EQ(d().Spikes.nelements, 2u);
  const double sixth = 1.0 / 6.0;
  // Points[0] is the base centre (1, 1, 0).
  ExpectVector(d().Spikes[0]->Points[0], 6.0 * sixth, 6.0 * sixth, 0);
  // Points[1] is the apex (1, 1, 5) minus the base centre, (0, 0, 5).
  ExpectVector(d().Spikes[0]->Points[1], 1.0 - 6.0 * sixth, 1.0 - 6.0 * sixth, 5);
  // With the apex pressed down to (1, 1, 0), the difference is zero and the spike is still kept.
  ExpectVector(d().Spikes[1]->Points[1], 0, 0, 0);
}

TEST_F(ExportTest, FiresFromOmniLightsWithTheirPointLists) {
  INode* o = scene.Node("Velto_Object_Torch", nullptr, At(0, 10, 0));
  INode* lamp = scene.Light("Flame", o, 0.75f, At(1, 12, 3));
  scene.Mesh("V_Fire_A", lamp, PointsMesh({Point3(1, 10, 0), Point3(2, 10, 0)}));
  scene.Mesh("V_Fire_B", lamp, PointsMesh({Point3(0, 11, 0)}));
  // Only the exact prefix V_Fire_ makes a point list.
  scene.Mesh("V_FireC", lamp, PointsMesh({Point3(0, 0, 0)}));  // not the prefix
  scene.Light("Other", o, 2.0f);
  EXPECT_TRUE(Export().empty());
  ASSERT_EQ(d().Fires.nelements, 2u);
  const V_ObjFire* f = d().Fires[0];
  EXPECT_EQ(f->Intensity, 0.75f);
  EXPECT_EQ(f->Factor, 0.03125f);
  // The position is relative to the object: (1, 12, 3) minus (0, 10, 0).
  ExpectVector(f->Position, 1, 2, 3);
  EXPECT_EQ(f->Bone, -1);
  // A light with no point lists still becomes a fire.
  EXPECT_EQ(d().Fires[1]->Intensity, 2.0f);
  ASSERT_EQ(d().PointLists.nelements, 2u);
  const V_ObjPointList* a = d().PointLists[0];
  const V_ObjPointList* b = d().PointLists[1];
  EXPECT_EQ(a->Fire, 0);
  // Both lists point to fire 0, the lamp they hang under.
  EXPECT_EQ(b->Fire, 0);
  EXPECT_EQ(a->Bone, -1);
  ASSERT_EQ(a->Points.nelements, 2u);
  ASSERT_EQ(b->Points.nelements, 1u);
  EXPECT_EQ(a->Points[0]->Id, 3);
  EXPECT_EQ(a->Points[1]->Id, 3);
  EXPECT_EQ(b->Points[0]->Id, 3);
  // Point positions are relative to the object, not the lamp: (2, 10, 0) minus (0, 10, 0).
  ExpectVector(a->Points[1]->Position, 2, 0, 0);
  ExpectVector(b->Points[0]->Position, 0, 1, 0);
  // Lights are no geometry.
  EXPECT_EQ(d().Vertices.count, 0u);
}

}  // namespace
}  // namespace velto::testing
