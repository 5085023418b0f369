// VOD files: the writer's exact bytes, the reader's changes at each level,
// texture names, the parameter table's mass, and damaged files.
#include "model/objdscr.h"
#include "model/objparam.h"
#include "model/tests/icosphere.h"
#include "model/tests/vod_bytes.h"
#include "testing/recording_channel.h"
#include "testing/recording_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace velto::model_test {
namespace {

using velto::testing::RecordingRasterDevice;
using velto::testing::ScopedRasterDevice;

// Every test runs with a recording device that knows "Wood" (handle 0) and
// "Stone" (handle 1).
class VodFile : public ::testing::Test {
protected:
  VodFile() : guard(&device) {
    device.Preload("Wood");
    device.Preload("Stone");
  }
  RecordingRasterDevice device;
  ScopedRasterDevice guard;
};
class VodWriter : public VodFile {};
class VodReader : public VodFile {};

V_Matrix Translated(double x, double y, double z) {
  V_Matrix m;
  m.SetTranslation(V_Vector(x, y, z));
  return m;
}

// A model of one triangle per part, with one record of every kind; the
// texture handles are those of `texture`.
void FillModel(V_ObjDscr& d, uint32_t parts, uint32_t texture) {
  for (uint32_t p = 0; p < parts; ++p) {
    const double o = 10.0 * p;
    for (const V_Vector& at : {V_Vector(o, 0, 0), V_Vector(o + 1, 0, 0), V_Vector(o, 1, 0)}) {
      V_ObjVertex v;
      v.Position = at;
      v.Normal = V_Vector(0, 0, 1);
      d.Vertices.Add(v);
    }
    V_ObjFace face;
    face.V0 = 3 * p;
    face.V1 = 3 * p + 1;
    face.V2 = 3 * p + 2;
    face.E0 = 9;  // derived: not stored
    face.TexMapping = {texture, 0.0f, 1.0f, 0.5f, 0.25f, 0.5f, 1.0f};
    face.Flags = 7 + p;
    d.Faces.Add(face);
    d.Smoothing.Add(static_cast<unsigned char>(p + 1));
    d.MutilationMasks.Add(0x80000001u + p);

    V_ObjPart* part = new V_ObjPart(p == 0 ? "Root" : "Arm");
    part->Parent = static_cast<int32_t>(p) - 1;
    part->Local = Translated(o, 2, 3);
    part->VertexCount = 3;
    part->FirstVertex = 3 * p;
    V_PartSphere sphere;
    sphere.Sphere = V_Sphere(V_Vector(o, 0.5, 0), 2.0);
    sphere.First = 3 * p;
    sphere.Count = 3;
    part->Spheres.Add(sphere);
    part->Mass = 99.0;  // derived: not stored
    d.Parts.Add(part);
  }
  d.Sphere = V_Sphere(V_Vector(1, 2, 3), 5.0);
  V_ObjPointList* list = new V_ObjPointList;
  list->Bone = 0;
  list->Fire = 0;
  list->Points.Add(new V_ObjPoint(3, V_Vector(1, 2, 0)));
  d.PointLists.Add(list);
  V_ObjFire* fire = new V_ObjFire;
  fire->Intensity = 2.0f;
  fire->Factor = 0.03125f;
  fire->Position = V_Vector(0, 1, 0);
  fire->Bone = 0;
  d.Fires.Add(fire);
  V_ObjAnchor* anchor = new V_ObjAnchor("Inv");
  anchor->Frame = Translated(0, 0, -5);
  anchor->Bone = 0;
  d.Anchors.Add(anchor);
  V_ObjEdge* edge = new V_ObjEdge("Blade");
  edge->Bone = 0;
  edge->Points[0] = V_Vector(1, 0, 0);
  edge->Points[1] = V_Vector(0, 1, 0);
  edge->Points[2] = V_Vector(0, 0, 1);
  d.Edges.Add(edge);
  V_ObjSpike* spike = new V_ObjSpike("Tip");
  spike->Bone = 0;
  spike->Points[0] = V_Vector(0, 0, 0);
  spike->Points[1] = V_Vector(0, 0, 2);
  d.Spikes.Add(spike);
  V_ObjTrail* trail = new V_ObjTrail("Smoke");
  trail->Bone = 0;
  trail->Points[0] = V_Vector(1, 1, 1);
  trail->Points[1] = V_Vector(2, 2, 2);
  d.Trails.Add(trail);
}

// The bytes FillModel's model must be written as; part names only when
// `named`, and `texture` as each face's texture name.
Bytes ExpectedFile(const std::string& name, uint32_t parts, bool named,
                   const std::string& texture) {
  FileBytes f;
  f.Name(name);
  f.U32(3 * parts);                                            // vertices
  for (uint32_t p = 0; p < parts; ++p) {
    const double o = 10.0 * p;
    f.Vec(o, 0, 0).Vec(0, 0, 1).Vec(o + 1, 0, 0).Vec(0, 0, 1).Vec(o, 1, 0).Vec(0, 0, 1);
  }
  f.U32(parts);                                                // faces
  for (uint32_t p = 0; p < parts; ++p) {
    f.U32(3 * p).U32(3 * p + 1).U32(3 * p + 2).Name(texture);  // corners, texture
    f.F32(0.0f).F32(1.0f).F32(0.5f);                           // U0 U1 U2
    f.F32(0.25f).F32(0.5f).F32(1.0f);                          // TV0 TV1 TV2 as held
    f.U32(7 + p);                                              // Flags
  }
  f.U32(parts);                                                // parts
  for (uint32_t p = 0; p < parts; ++p) {
    const double o = 10.0 * p;
    if (named) f.Name(p == 0 ? "Root" : "Arm");
    f.I32(static_cast<int32_t>(p) - 1).Mat(Translated(o, 2, 3));  // Parent, Local
    f.U32(3).U32(3 * p);                                       // VertexCount, FirstVertex
    f.U32(1).Vec(o, 0.5, 0).F64(2.0).U32(3 * p).U32(3);        // one sphere
  }
  f.Vec(1, 2, 3).F64(5.0);                                     // model sphere
  f.U32(1).U32(1).Vec(1, 2, 0).I32(3).I32(0).I32(0);           // point list: point, Bone, Fire
  f.U32(1).F32(2.0f).F32(0.03125f).Vec(0, 1, 0).I32(0);        // fire
  f.U32(1).Name("Inv").Mat(Translated(0, 0, -5)).I32(0);       // anchor
  f.U32(4);                                                    // level
  f.U32(1).Name("Blade").U32(0).Vec(1, 0, 0).Vec(0, 1, 0).Vec(0, 0, 1);
  f.U32(1).Name("Tip").U32(0).Vec(0, 0, 0).Vec(0, 0, 2);
  f.U32(parts);                                                // smoothing
  for (uint32_t p = 0; p < parts; ++p) f.U8(static_cast<uint8_t>(p + 1));
  f.U32(parts);                                                // masks
  for (uint32_t p = 0; p < parts; ++p) f.U32(0x80000001u + p);
  f.U32(1).Name("Smoke").U32(0).Vec(1, 1, 1).Vec(2, 2, 2);     // trail
  return f.bytes;
}

TEST_F(VodWriter, OnePartModelWithoutPartNames) {
  V_ObjDscr d("Box");
  FillModel(d, 1, 1);
  EXPECT_EQ(WrittenBytes(d), ExpectedFile("Box", 1, false, "Stone"));
  EXPECT_EQ(device.Take(), std::vector<std::string>{"GetTextureName(1)"});
  EXPECT_EQ(V_objdscr_version, 1.0f);
}

TEST_F(VodWriter, TwoPartModelWithPartNames) {
  V_ObjDscr d("Robot");
  FillModel(d, 2, 0);
  EXPECT_EQ(WrittenBytes(d), ExpectedFile("Robot", 2, true, "Wood"));
  EXPECT_EQ(V_objdscr_version, 2.0f);
}

TEST_F(VodWriter, AmazonIsWrittenWithoutPartNamesAndReadsBack) {
  V_ObjDscr d("Amazon");
  FillModel(d, 2, 0);
  const Bytes written = WrittenBytes(d);
  EXPECT_EQ(written, ExpectedFile("Amazon", 2, false, "Wood"));

  V_ObjDscr back;
  ReadFromBytes(written, back);
  ASSERT_EQ(back.ReadFailed(), 0u);
  ASSERT_EQ(back.Parts.nelements, 2u);
  EXPECT_STREQ(back.Parts[1]->Id(), "");
  EXPECT_EQ(back.Parts[1]->Parent, 0);
}

// Where LevelFile put the fields that the damaged-file tests change.
struct Marks {
  size_t vertexCount, faceCount, corner2, partCount, parent, partVertexCount, firstVertex,
      sphereCount, smoothingCount;
};

TEST_F(VodWriter, UnknownHandlesAndNoDeviceGiveEmptyNames) {
  V_ObjDscr d("Box");
  FillModel(d, 1, 0xFFFFFFFFu);
  EXPECT_EQ(WrittenBytes(d), ExpectedFile("Box", 1, false, ""));
  EXPECT_TRUE(device.CallsNamed("GetTextureName").empty());
  // A handle the device never issued is its own business: it says "".
  d.Faces[0].TexMapping.Texture = 7;
  EXPECT_EQ(WrittenBytes(d), ExpectedFile("Box", 1, false, ""));

  ScopedRasterDevice none(nullptr);
  d.Faces[0].TexMapping.Texture = 1;
  EXPECT_EQ(WrittenBytes(d), ExpectedFile("Box", 1, false, ""));
}

TEST_F(VodReader, AConvexModelOf20480FacesLoadsWithItsChain) {
  // An icosahedron split five times, which once took too long to sort and
  // cost the whole file. Each face lies behind every other's plane, so each
  // node's back list is its own list without the splitter, in order: the
  // tree is a chain as deep as the faces, its splitters those the running
  // counter picks from those lists (the rule that
  // BuildBsp.ChooseSplitterFollowsTheRunningCounter shows).
  V_ObjDscr d("Icosphere");
  velto::model_testing::MakeIcosphere(d, 5, 100000.0);
  ASSERT_EQ(d.Faces.count, 20480u);
  std::vector<uint32_t> list(d.Faces.count);
  for (uint32_t i = 0; i < d.Faces.count; ++i) list[i] = i;
  std::vector<uint32_t> expected;
  for (uint32_t counter = 0; !list.empty();) {
    const uint32_t n = static_cast<uint32_t>(list.size());
    counter = (counter + n / 3 + 1) % n;
    expected.push_back(list[counter]);
    list.erase(list.begin() + counter);
  }
  V_ObjDscr back;
  velto::testing::CapturedMessages log;
  V_bsp_counter = 0;
  ReadFromBytes(WrittenBytes(d), back);
  EXPECT_EQ(log.Take(), "");
  ASSERT_EQ(back.ReadFailed(), 0u);
  std::vector<uint32_t> splitters;
  for (const V_ObjBspNode* node = &back.Bsp; node; node = node->Back) {
    ASSERT_EQ(node->Front, nullptr);
    ASSERT_EQ(node->Coplanar, nullptr);
    splitters.push_back(node->Splitter);
  }
  EXPECT_EQ(splitters, expected);
}

TEST_F(VodReader, ConvexModelsWithFacesOfNoAreaLoadWithTheirTree) {
  // Faces that name a corner twice, as welding leaves them, have no plane:
  // they once made every face span them (the sphere split too often) and
  // turned the shortcut for convex chains off for the whole model (the
  // icosphere took too long). Now each lands once in the tree, and a convex
  // model's tree stays a chain of back nodes.
  struct Case {
    const char* what;
    void (*make)(V_ObjDscr&);
    uint32_t faces;
  };
  const Case cases[] = {
      {"16 x 8 sphere, pole bands as quads",
       [](V_ObjDscr& d) { velto::model_testing::MakePoleQuadSphere(d, 16, 8, 100.0); }, 256},
      {"icosphere of 20,480 faces and {0, 0, 1}",
       [](V_ObjDscr& d) {
         velto::model_testing::MakeIcosphere(d, 5, 100000.0);
         velto::model_testing::AddFace(d, 0, 0, 1);
       },
       20481},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    V_ObjDscr d("Ball");
    c.make(d);
    ASSERT_EQ(d.Faces.count, c.faces);
    V_ObjDscr back;
    velto::testing::CapturedMessages log;
    V_bsp_counter = 0;
    ReadFromBytes(WrittenBytes(d), back);
    EXPECT_EQ(log.Take(), "");
    ASSERT_EQ(back.ReadFailed(), 0u);
    std::vector<int> seen(c.faces, 0);
    for (const V_ObjBspNode* node = &back.Bsp; node; node = node->Back) {
      ASSERT_EQ(node->Front, nullptr);
      ++seen[node->Splitter];
      for (const V_ObjBspFace* f = node->Coplanar; f; f = f->Next) ++seen[f->FaceIndex];
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(c.faces));
  }
}

TEST_F(VodReader, AWrittenFileReadsBackWithVNegatedAndPointsLifted) {
  V_ObjDscr d("Box");
  FillModel(d, 1, 1);
  V_ObjDscr back;
  ReadFromBytes(WrittenBytes(d), back);
  ASSERT_EQ(back.ReadFailed(), 0u);
  EXPECT_EQ(back.Faces[0].TexMapping.TV0, -0.25f);
  EXPECT_EQ(back.Faces[0].TexMapping.Texture, 1u);
  EXPECT_EQ(back.PointLists[0]->Points[0]->Position.z, 52.0);
  EXPECT_EQ(back.Trails.FindByName("Smoke")->Points[1], V_Vector(2, 2, 2));
  EXPECT_EQ(back.MutilationMasks[0], 0x80000001u);
  EXPECT_EQ(back.Smoothing[0], 1);
}

// A hand-built file of one triangle and one part, ending after `level`'s
// lists. Local and the anchor frame have rows of length 2 and 3.
Bytes LevelFile(const std::string& name, uint32_t level, Marks* marks = nullptr) {
  Marks at{};
  FileBytes f;
  f.Name(name);
  at.vertexCount = f.bytes.size();
  f.U32(3).Vec(0, 0, 0).Vec(9, 9, 9).Vec(2, 0, 0).Vec(9, 9, 9).Vec(0, 2, 0).Vec(9, 9, 9);
  at.faceCount = f.bytes.size();
  f.U32(1).U32(0).U32(1);
  at.corner2 = f.bytes.size();
  f.U32(2).Name("Stone");
  f.F32(0.0f).F32(1.0f).F32(0.0f).F32(0.25f).F32(-0.5f).F32(1.0f).U32(5);
  V_Matrix local(2.0);
  local.SetTranslation(V_Vector(1, 2, 3));
  at.partCount = f.bytes.size();
  f.U32(1);
  at.parent = f.bytes.size();
  f.I32(-1).Mat(local);
  at.partVertexCount = f.bytes.size();
  f.U32(3);
  at.firstVertex = f.bytes.size();
  f.U32(0);
  at.sphereCount = f.bytes.size();
  f.U32(0);
  f.Vec(0, 0, 0).F64(3.0);
  f.U32(1).U32(2).Vec(1, 1, 0).I32(3).Vec(0, 0, -52).I32(3).I32(0).I32(0);
  f.U32(0);
  f.U32(1).Name("Grip").Mat(V_Matrix(3.0)).I32(0);
  f.U32(level);
  if (level >= 1) {
    f.U32(1).Name("Blade").U32(0).Vec(1, 0, 0).Vec(0, 1, 0).Vec(0, 0, 1);
    f.U32(0);
  }
  at.smoothingCount = f.bytes.size();
  if (level >= 2) f.U32(1).U8(4);
  if (level >= 3) f.U32(1).U32(0x80000002u);
  if (level >= 4) f.U32(1).Name("Smoke").U32(0).Vec(1, 1, 1).Vec(2, 2, 2);
  if (marks) *marks = at;
  return f.bytes;
}

TEST_F(VodReader, EachLevelReadsItsListsAndTheReaderChanges) {
  struct Case {
    uint32_t level;
    uint32_t edges, smoothing, masks, trails;
  };
  for (const Case& c : {Case{0, 0, 0, 0, 0}, Case{1, 1, 0, 0, 0}, Case{2, 1, 4, 0, 0},
                        Case{3, 1, 4, 1, 0}, Case{4, 1, 4, 1, 1}}) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    V_ObjDscr d;
    ReadFromBytes(LevelFile("Tri", c.level), d);
    ASSERT_EQ(d.ReadFailed(), 0u);
    EXPECT_STREQ(d.Id(), "Tri");
    EXPECT_EQ(d.Edges.nelements, c.edges);
    ASSERT_EQ(d.Smoothing.count, 1u);  // filled with 0 below level 2
    EXPECT_EQ(d.Smoothing[0], c.smoothing);
    EXPECT_EQ(d.MutilationMasks.count, c.masks);
    EXPECT_EQ(d.Trails.nelements, c.trails);

    // v negated, E0..E2 rebuilt by the edge builder.
    const V_ObjFace& face = d.Faces[0];
    EXPECT_EQ(face.TexMapping.TV0, -0.25f);
    EXPECT_EQ(face.TexMapping.TV1, 0.5f);
    EXPECT_EQ(face.TexMapping.TV2, -1.0f);
    EXPECT_EQ(face.TexMapping.U1, 1.0f);
    EXPECT_EQ(face.Flags, 5u);
    EXPECT_EQ(face.E0, 0u);
    EXPECT_EQ(face.E1, 1u);
    EXPECT_EQ(face.E2, 2u);
    EXPECT_EQ(d.MeshEdges.count, 3u);

    // z + 52 on every point.
    const V_ObjPointList& list = *d.PointLists[0];
    ASSERT_EQ(list.Points.nelements, 2u);
    EXPECT_EQ(list.Points[0]->Position.z, 52.0);
    EXPECT_EQ(list.Points[1]->Position.z, 0.0);
    EXPECT_EQ(list.Points[1]->Id, 3);

    // Rows 0 to 2 of Local and of the anchor's frame normalised.
    const V_ObjPart& part = *d.Parts[0];
    EXPECT_EQ(part.Local.m[0][0], 1.0);
    EXPECT_EQ(part.Local.m[2][2], 1.0);
    EXPECT_EQ(part.Local.m[3][1], 2.0);
    EXPECT_EQ(d.Anchors.FindByName("Grip")->Frame.m[1][1], 1.0);

    // The stored normals (9, 9, 9) are recomputed.
    EXPECT_EQ(d.Vertices[1].Normal, V_Vector(0, 0, 1));
    // One part: a BSP tree of the one face, no crossing-face lists; part 0
    // takes the unlisted mass.
    EXPECT_EQ(d.Bsp.Splitter, 0u);
    EXPECT_EQ(d.Bsp.InvArea2, 0.25);
    EXPECT_EQ(d.CrossingFaces.count, 0u);
    EXPECT_EQ(part.Mass, 10.0);
  }
}

TEST_F(VodReader, TextureNamesBecomeTheDevicesHandles) {
  V_ObjDscr d;
  ReadFromBytes(LevelFile("Tri", 4), d);
  EXPECT_EQ(d.Faces[0].TexMapping.Texture, 1u);  // "Stone"
  EXPECT_EQ(device.CallsNamed("GetTextureHandle"),
            std::vector<std::string>{"GetTextureHandle(\"Stone\")"});

  RecordingRasterDevice other;  // knows no name
  {
    ScopedRasterDevice installed(&other);
    ReadFromBytes(LevelFile("Tri", 4), d);
  }
  EXPECT_EQ(d.Faces[0].TexMapping.Texture, 0xFFFFFFFFu);

  ScopedRasterDevice none(nullptr);
  ReadFromBytes(LevelFile("Tri", 4), d);
  ASSERT_EQ(d.ReadFailed(), 0u);
  EXPECT_EQ(d.Faces[0].TexMapping.Texture, 0u);
}

TEST_F(VodReader, InertiaAndCentreOfPartZeroStayWhenTheMassIsReplaced) {
  V_ObjDscr d;
  ReadFromBytes(LevelFile("Tri", 4), d);
  const V_ObjPart& part = *d.Parts[0];
  // Each corner weighs a third of the area 2; the computed mass 2 divides
  // the sums, which start at 250000.
  const double w = 4.0 / 6.0, mass = 3 * w;
  EXPECT_DOUBLE_EQ(part.Inertia.m[0][0], (250000.0 + (2.0 * 2.0) * w) / mass);
  EXPECT_DOUBLE_EQ(part.Inertia.m[1][1], (250000.0 + (2.0 * 2.0) * w) / mass);
  EXPECT_DOUBLE_EQ(part.Inertia.m[2][2], (250000.0 + (4.0 + 4.0) * w) / mass);
  EXPECT_EQ(part.Inertia.m[0][1], 0.0);
  EXPECT_DOUBLE_EQ(part.InverseInertia.m[0][0], 1.0 / part.Inertia.m[0][0]);
  EXPECT_DOUBLE_EQ(part.Centre.x, 2.0 * w / mass);
  EXPECT_EQ(part.Mass, 10.0);
}

TEST_F(VodReader, PartZeroMassComesFromTheFirstTableEntry) {
  V_obj_param_table.Add(new V_ObjParam("Other", 1.0f, "x"));
  V_obj_param_table.Add(new V_ObjParam("Box", 2.5f, "x"));
  V_obj_param_table.Add(new V_ObjParam("Box", 7.0f, "y"));
  V_ObjDscr d;
  ReadFromBytes(LevelFile("Box", 4), d);
  V_obj_param_table.DeleteAll(1);
  ASSERT_EQ(d.ReadFailed(), 0u);
  EXPECT_EQ(d.Parts[0]->Mass, 2.5);
}

TEST_F(VodReader, PartNamesFollowThePartCountExceptForAmazon) {
  // Two parts with names, read by a model name that is and is not "Amazon".
  V_ObjDscr named("Robot");
  FillModel(named, 2, 0);
  V_ObjDscr back;
  ReadFromBytes(WrittenBytes(named), back);
  ASSERT_EQ(back.ReadFailed(), 0u);
  EXPECT_STREQ(back.Parts[0]->Id(), "Root");
  EXPECT_STREQ(back.Parts[1]->Id(), "Arm");
  EXPECT_EQ(V_objdscr_version, 2.0f);
  // Two parts: crossing faces split, no BSP tree.
  EXPECT_EQ(back.Parts[0]->OwnFaces.count, 1u);
  EXPECT_EQ(back.Parts[1]->OwnFaces.count, 1u);
  EXPECT_EQ(back.Bsp.Front, nullptr);
  EXPECT_EQ(back.Bsp.Back, nullptr);

  // A file named "Amazon" that does hold part names is not read as one.
  Bytes amazon = ExpectedFile("Amazon", 2, true, "Wood");
  V_ObjDscr wrong;
  testing::CapturedMessages log;
  ReadFromBytes(amazon, wrong);
  EXPECT_EQ(wrong.ReadFailed(), 1u);
  EXPECT_EQ(V_objdscr_version, 1.0f);
}

TEST_F(VodReader, ReadingIntoAUsedDescriptorReplacesEverything) {
  V_ObjDscr d;
  V_ObjDscr two("Robot");
  FillModel(two, 2, 0);
  ReadFromBytes(WrittenBytes(two), d);
  ASSERT_EQ(d.Parts.nelements, 2u);
  ReadFromBytes(LevelFile("Tri", 0), d);
  ASSERT_EQ(d.ReadFailed(), 0u);
  EXPECT_STREQ(d.Id(), "Tri");
  EXPECT_EQ(d.Parts.nelements, 1u);
  EXPECT_EQ(d.MeshEdges.count, 3u);
  EXPECT_EQ(d.Edges.nelements, 0u);   // level 0 stores none
  EXPECT_EQ(d.Trails.nelements, 0u);
  EXPECT_EQ(d.MutilationMasks.count, 0u);
  EXPECT_EQ(d.Parts[0]->OwnFaces.count, 0u);
}

// ---- Damaged files --------------------------------------------------------

// A descriptor that a failed read must leave as it is.
void ExpectUntouched(const V_ObjDscr& d) {
  EXPECT_EQ(d.ReadFailed(), 1u);
  EXPECT_STREQ(d.Id(), "Old");
  EXPECT_EQ(d.Vertices.count, 1u);
  EXPECT_EQ(d.Parts.nelements, 0u);
}

// Reads bytes into a used descriptor and expects the read refused with the
// fault named, the descriptor left as it was.
void ExpectRefused(const Bytes& bytes, const std::string& fault) {
  testing::CapturedMessages log;
  V_ObjDscr d("Old");
  d.Vertices.Add(V_ObjVertex());
  ReadFromBytes(bytes, d);
  ExpectUntouched(d);
  EXPECT_EQ(log.Take(),
            "operator>>(V_IDataFile&, V_ObjDscr&) -> Damaged VOD file stored.bin: " + fault + ".\n");
}

TEST_F(VodReader, EveryTruncationIsReportedAndLeavesTheDescriptor) {
  const Bytes whole = LevelFile("Tri", 4);
  testing::CapturedMessages log;
  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE("length " + std::to_string(length));
    V_ObjDscr d("Old");
    d.Vertices.Add(V_ObjVertex());
    ReadFromBytes(Bytes(whole.begin(), whole.begin() + length), d);
    ExpectUntouched(d);
    const std::string text = log.Take();
    EXPECT_EQ(text.rfind("operator>>(V_IDataFile&, V_ObjDscr&) -> Damaged VOD file stored.bin: ", 0),
              0u)
        << text;
  }
}

TEST_F(VodReader, BadCountsAndIndicesAreReported) {
  Marks m{};
  const Bytes whole = LevelFile("Tri", 4, &m);
  struct Case {
    size_t at;
    uint32_t value;
    const char* fault;
  };
  const Case cases[] = {
      {m.vertexCount, 0xFFFFFFFFu, "the count of vertices (4294967295) is beyond the bytes left"},
      {m.faceCount, 0x10000000u, "the count of faces (268435456) is beyond the bytes left"},
      {m.corner2, 3, "face 0 uses vertex 3 of 3"},
      {m.partCount, 0x7FFFFFFFu, "the count of parts (2147483647) is beyond the bytes left"},
      {m.parent, 0, "part 0 has the parent 0"},
      {m.parent, 0xFFFFFFFEu, "part 0 has the parent -2"},
      {m.partVertexCount, 4, "part 0 holds vertices up to 4 of 3"},
      {m.firstVertex, 0xFFFFFFFFu, "part 0 holds vertices up to 4294967298 of 3"},
      {m.sphereCount, 0x01000000u,
       "the count of a part's spheres (16777216) is beyond the bytes left"},
      {m.smoothingCount, 0x7FFFFFFFu,
       "the count of smoothing bytes (2147483647) is beyond the bytes left"},
  };
  testing::CapturedMessages log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    V_ObjDscr d("Old");
    d.Vertices.Add(V_ObjVertex());
    Bytes bytes = whole;
    std::memcpy(bytes.data() + c.at, &c.value, 4);
    ReadFromBytes(bytes, d);
    ExpectUntouched(d);
    EXPECT_EQ(log.Take(), std::string("operator>>(V_IDataFile&, V_ObjDscr&) -> Damaged VOD "
                                      "file stored.bin: ") +
                              c.fault + ".\n");
  }
}

TEST_F(VodReader, PartsWhoseVertexRangesOverlapAreRefused) {
  // Three parts of a triangle each, with vertices 0-2, 3-5 and 6-8; a case
  // moves part ranges, and a range of no vertices overlaps nothing.
  struct Range {
    uint32_t part, first, count;
  };
  struct Case {
    std::vector<Range> ranges;
    const char* fault;  // "" when the file reads
  };
  const Case cases[] = {
      {{{1, 2, 3}}, "parts 0 and 1 share vertices"},
      {{{2, 0, 9}}, "parts 0 and 2 share vertices"},
      {{{0, 6, 3}, {2, 0, 3}}, ""},                       // the same ranges, reordered
      {{{0, 4, 1}}, "parts 0 and 1 share vertices"},      // inside another
      {{{1, 0, 0}, {2, 1, 0}}, ""},                      // empty ranges
      {{{0, 0, 4}, {1, 4, 2}}, ""},                      // touching, not sharing
      {{{0, 0, 4}, {1, 3, 3}}, "parts 0 and 1 share vertices"},
      {{{1, 8, 1}, {2, 6, 3}}, "parts 1 and 2 share vertices"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    V_ObjDscr model("Robot");
    FillModel(model, 3, 0);
    for (const Range& r : c.ranges) {
      model.Parts[r.part]->FirstVertex = r.first;
      model.Parts[r.part]->VertexCount = r.count;
    }
    const Bytes bytes = WrittenBytes(model);
    if (*c.fault) {
      ExpectRefused(bytes, c.fault);
    } else {
      V_ObjDscr d;
      ReadFromBytes(bytes, d);
      EXPECT_EQ(d.ReadFailed(), 0u);
    }
  }
}

TEST_F(VodReader, SmoothingBytesMustMatchTheFaces) {
  Bytes bytes = LevelFile("Tri", 2);
  bytes.resize(bytes.size() - 5);
  const Bytes noBytes = FileBytes().U32(0).bytes;
  bytes.insert(bytes.end(), noBytes.begin(), noBytes.end());
  ExpectRefused(bytes, "0 smoothing bytes for 1 faces");
}

TEST_F(VodReader, MutilationMasksAreNoneOrCutToOnePerFace) {
  // Level 3 ends with the mask count and the masks. A table longer than the
  // face count (the exporter's 4096 entries of a mutilations node without
  // meshes) is read and cut to one mask per face; a shorter one is damage.
  Bytes bytes = LevelFile("Tri", 3);
  bytes.resize(bytes.size() - 8);
  struct Case {
    uint32_t masks;
    const char* fault;  // "" when the file reads
    uint32_t kept;
  };
  const Case cases[] = {{0, "", 0}, {1, "", 1}, {2, "", 1}, {4096, "", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.masks);
    FileBytes tail;
    tail.U32(c.masks);
    for (uint32_t i = 0; i < c.masks; ++i) tail.U32(0x80000000u + 5 * i + 3);
    Bytes file = bytes;
    file.insert(file.end(), tail.bytes.begin(), tail.bytes.end());
    testing::CapturedMessages log;
    V_ObjDscr d;
    ReadFromBytes(file, d);
    EXPECT_EQ(d.ReadFailed(), 0u);
    ASSERT_EQ(d.MutilationMasks.count, c.kept);
    if (c.kept) {
      EXPECT_EQ(d.MutilationMasks[0], 0x80000003u);
    }
    EXPECT_EQ(log.Take(), "");
  }

  // Two faces: 4096 masks keep the first two, one mask is refused.
  V_ObjDscr two("Robot");
  FillModel(two, 2, 0);
  two.MutilationMasks.SetSize(4096, 1);
  for (uint32_t i = 2; i < 4096; ++i) two.MutilationMasks[i] = 0xDEADu;
  V_ObjDscr back;
  ReadFromBytes(WrittenBytes(two), back);
  ASSERT_EQ(back.ReadFailed(), 0u);
  ASSERT_EQ(back.MutilationMasks.count, 2u);
  EXPECT_EQ(back.MutilationMasks[0], 0x80000001u);
  EXPECT_EQ(back.MutilationMasks[1], 0x80000002u);
  // Written again, the cut table is what goes out.
  V_ObjDscr again;
  ReadFromBytes(WrittenBytes(back), again);
  ASSERT_EQ(again.ReadFailed(), 0u);
  EXPECT_EQ(again.MutilationMasks.count, 2u);

  two.MutilationMasks.SetSize(1, 1);
  ExpectRefused(WrittenBytes(two), "1 mutilation masks for 2 faces");
}

TEST_F(VodReader, AFileOfNoPartsReadsWithoutAPartMass) {
  FileBytes f;
  f.Name("Empty").U32(0).U32(0).U32(0).Vec(0, 0, 0).F64(0).U32(0).U32(0).U32(0).U32(0);
  V_ObjDscr d;
  ReadFromBytes(f.bytes, d);
  EXPECT_EQ(d.ReadFailed(), 0u);
  EXPECT_EQ(d.Parts.nelements, 0u);
  EXPECT_EQ(d.Smoothing.count, 0u);
}

}  // namespace
}  // namespace velto::model_test
