// A whole export read back by the VOD reader.
#include "maxexport/tests/export_fixture.h"

#include "base/datafile.h"
#include "testing/recording_device.h"

namespace velto::testing {
namespace {

// Exports one crate with a mesh, an anchor, a trail, a lamp and a point list. It then reads the
// file back with V_IDataFile and compares the result against the exporter's own descriptor d().
TEST_F(ExportTest, ACrateReadsBack) {
  INode* o = scene.Node("Velto_Object_Crate", nullptr, At(0, 0, 1));
  Mtl* wood = scene.Material("Wood");
  Mtl* iron = scene.Material("Iron", kFaceMapRequirement);
  Mesh box = CubeMesh(Point3(0, 0, 1), 1.0f);
  for (int f = 0; f < box.numFaces; ++f) {
    // Faces alternate material id 0 and 1. The multi-material maps these to Wood and Iron.
    box.faces[f].SetMaterialId(static_cast<WORD>(f % 2));
    // Each pair of faces shares one smoothing bit: faces 0 and 1 get 1, faces 2 and 3 get 2, faces
    // 4 and 5 get 4.
    box.faces[f].SetSmoothing(1u << (f / 2));
  }
  scene.Mesh("Box", o, box, Matrix3(), scene.Multi("Crate", {wood, iron}));
  scene.Node("Velto_Anchor_Top", o, At(0, 0, 3));
  scene.Mesh("Velto_Trail_T", o, PointsMesh({Point3(0, 0, 1), Point3(0, 0, 4)}));
  INode* lamp = scene.Light("Lamp", o, 0.5f, At(0, 0, 5));
  scene.Mesh("V_Fire_P", lamp, PointsMesh({Point3(0, 0, 6)}));
  ASSERT_TRUE(Export("crate.vod").empty());

  // The reader names textures through the device installed when it runs.
  RecordingRasterDevice device;
  // The preload order gives the reader's texture handles: Iron first (0), then Wood (1), as the
  // texture check below expects.
  device.Preload("Iron");
  device.Preload("Wood");
  ScopedRasterDevice guard(&device);
  V_ObjDscr back;
  {
    // The inner block closes the file before the assertions run.
    V_IDataFile file("crate.vod", 0x8000);
    ASSERT_TRUE(file.OK());
    file >> back;
  }
  ASSERT_EQ(back.ReadFailed(), 0u);
  EXPECT_STREQ(back.Id(), "Crate");
  ASSERT_EQ(back.Vertices.count, 8u);
  ASSERT_EQ(back.Faces.count, 12u);
  ASSERT_EQ(back.Parts.nelements, 1u);
  EXPECT_EQ(back.Parts[0]->VertexCount, 8u);
  for (uint32_t i = 0; i < 8; ++i) {
    ExpectVector(back.Vertices[i].Position, d().Vertices[i].Position.x,
                 d().Vertices[i].Position.y, d().Vertices[i].Position.z);
  }
  for (uint32_t f = 0; f < 12; ++f) {
    const V_ObjFace& a = d().Faces[f];
    const V_ObjFace& b = back.Faces[f];
    EXPECT_EQ(b.V0, a.V0);
    EXPECT_EQ(b.V1, a.V1);
    EXPECT_EQ(b.V2, a.V2);
    // Wood (handle 0 in the export) is 1 in the reader's device, Iron 0.
    EXPECT_EQ(b.TexMapping.Texture, f % 2 ? 0u : 1u) << f;
    // The reader holds a group number rather than the mask. Face 4's bit 4 reads back as 3, which
    // is f / 2 + 1.
    EXPECT_EQ(back.Smoothing[f], f / 2 + 1) << f;
  }
  // The reader negates v: the face-mapped faces' v (0, 0, 1) comes back negated.
  EXPECT_EQ(back.Faces[1].TexMapping.TV2, -1.0f);
  EXPECT_EQ(back.Faces[1].TexMapping.U1, 1.0f);
  ASSERT_EQ(back.Anchors.nelements, 1u);
  EXPECT_STREQ(back.Anchors[0]->Id(), "Top");
  // The anchor sits at z 3 under an object at z 1, so it reads back at 2.
  EXPECT_EQ(back.Anchors[0]->Frame.m[3][2], 2.0);
  ASSERT_EQ(back.Trails.nelements, 1u);
  // The trail's point (0, 0, 4) minus the object's z 1 gives 3.
  ExpectVector(back.Trails[0]->Points[1], 0, 0, 3);
  ASSERT_EQ(back.Fires.nelements, 1u);
  EXPECT_EQ(back.Fires[0]->Intensity, 0.5f);
  ExpectVector(back.Fires[0]->Position, 0, 0, 4);
  // The reader adds 52 to each point's z.
  ASSERT_EQ(back.PointLists.nelements, 1u);
  // The point (0, 0, 6) is 5 above the object, plus 52.
  ExpectVector(back.PointLists[0]->Points[0]->Position, 0, 0, 5 + 52.0);
  ExpectVector(back.Sphere.center, d().Sphere.center.x, d().Sphere.center.y, d().Sphere.center.z);
  EXPECT_EQ(back.Sphere.radius, d().Sphere.radius);
  // No mutilations node means no masks.
  EXPECT_EQ(back.MutilationMasks.count, 0u);
}

}  // namespace
}  // namespace velto::testing
