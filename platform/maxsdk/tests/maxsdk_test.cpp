/*
 * Checks the modeller SDK types in isolation: row-vector matrix order and inverse, the empty
 * interval, two-part class ID comparison, mesh resizing and deep copies, object conversion with
 * live-object counting, multi-materials, the pre-order scene walk with its skip and stop results,
 * time-dependent node transforms, and the host's ticks-per-frame and custom-control hooks. Each
 * test builds its own scene or objects, and the host test puts ticks per frame back to 160 so
 * later tests see that value.
 */
#include "platform/maxsdk/maxsdk.h"
#include "platform/maxsdk/maxsdk_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Each component must match within 1e-6.
void ExpectPoint(const Point3& p, float x, float y, float z) {
  EXPECT_NEAR(p.x, x, 1e-6);
  EXPECT_NEAR(p.y, y, 1e-6);
  EXPECT_NEAR(p.z, z, 1e-6);
}

// Traced: (1,1,1) scaled is (2,3,4), then moved is (12,23,34); moved first it is (11,21,31), then
// scaled (22,63,124), so the left factor of a product acts first.
TEST(Matrix3, RowVectorConventionAppliesTheLeftMatrixFirst) {
  const Matrix3 scale = MakeScale(Point3(2, 3, 4));
  const Matrix3 move = MakeTranslation(Point3(10, 20, 30));
  ExpectPoint(Point3(1, 1, 1) * scale, 2, 3, 4);
  // Scale first, then move.
  ExpectPoint(Point3(1, 1, 1) * (scale * move), 12, 23, 34);
  // Move first, then scale.
  ExpectPoint(Point3(1, 1, 1) * (move * scale), 22, 63, 124);
  // A quarter turn about z takes x to y.
  ExpectPoint(Point3(1, 0, 0) * MakeRotationZ(static_cast<float>(M_PI / 2)), 0, 1, 0);
  // Quarter turns about x and y are checked the same way: y goes to z, and z goes to x.
  ExpectPoint(Point3(0, 1, 0) * MakeRotationX(static_cast<float>(M_PI / 2)), 0, 0, 1);
  ExpectPoint(Point3(0, 0, 1) * MakeRotationY(static_cast<float>(M_PI / 2)), 1, 0, 0);
}

TEST(Matrix3, InverseUndoesAnAffineMatrix) {
  // m mixes scale, rotation and translation so the inverse must undo all three; the round trip is
  // allowed 1e-5 since float error builds up through both products.
  const Matrix3 m = MakeScale(Point3(2, 1, 0.5f)) * MakeRotationZ(0.3f) *
                    MakeTranslation(Point3(5, -7, 9));
  const Matrix3 inv = Inverse(m);
  const Point3 p(1.5f, -2.0f, 4.0f);
  const Point3 back = (p * m) * inv;
  EXPECT_NEAR(back.x, p.x, 1e-5);
  EXPECT_NEAR(back.y, p.y, 1e-5);
  EXPECT_NEAR(back.z, p.z, 1e-5);
  // Inverting a pure translation negates it, and the identity inverts to itself.
  ExpectPoint(Inverse(MakeTranslation(Point3(1, 2, 3))).Translation(), -1, -2, -3);
  EXPECT_TRUE(Matrix3() == Inverse(Matrix3()));
}

TEST(Interval, EmptyIsBothEndsAtNegativeInfinity) {
  Interval empty;
  EXPECT_TRUE(empty.Empty());
  // The empty interval starts at the most negative Ticks value; SetEmpty makes any interval equal
  // to a default-constructed one.
  EXPECT_EQ(empty.Start(), static_cast<Ticks>(0x80000000u));
  Interval r(0, 3200);
  EXPECT_FALSE(r.Empty());
  r.SetEmpty();
  EXPECT_TRUE(r == empty);
}

TEST(ClassId, ComparesBothParts) {
  // Equality needs both parts to match: (0x1011, 1) differs from the omni light ID by its second
  // part alone.
  EXPECT_TRUE(Class_ID(0x1011, 0) == omniLightClassID);
  EXPECT_TRUE(Class_ID(0x200, 0) == multiMaterialClassID);
  EXPECT_TRUE(Class_ID(0x1011, 1) != omniLightClassID);
  EXPECT_FALSE(triObjectClassID == omniLightClassID);
}

TEST(Mesh, ResizesKeepingWhatFitsAndCopiesDeeply) {
  Mesh m;
  m.SetVertexCount(2);
  m.verts[0] = Point3(1, 2, 3);
  m.verts[1] = Point3(4, 5, 6);
  m.SetFaceCount(1);
  m.faces[0].SetCorners(0, 1, 1);
  m.faces[0].SetMaterialId(7);
  m.faces[0].SetSmoothing(0x80000000u);
  // No texture faces exist until SetTextureFaces is called.
  EXPECT_EQ(m.tvFace, nullptr);
  m.SetTextureVertexCount(3);
  m.SetTextureFaces(1);
  ASSERT_NE(m.tvFace, nullptr);
  m.tvFace[0] = TextureFace(2, 1, 0);
  // Growing from 2 to 3 vertices keeps the first two and zeroes the new one.
  m.SetVertexCount(3);
  ExpectPoint(m.verts[1], 4, 5, 6);
  ExpectPoint(m.verts[2], 0, 0, 0);

  // The copy must not share storage: changing m afterwards leaves copy as it was, and assignment
  // later takes m's new values.
  Mesh copy(m);
  m.verts[0] = Point3(9, 9, 9);
  ExpectPoint(copy.verts[0], 1, 2, 3);
  EXPECT_EQ(copy.faces[0].getMatID(), 7);
  // The material ID is kept in the upper 16 bits of flags, so ID 7 reads back as 7 << 16.
  EXPECT_EQ(copy.faces[0].flags, 7u << 16);
  EXPECT_EQ(copy.faces[0].smGroup, 0x80000000u);
  EXPECT_EQ(copy.tvFace[0].corners[0], 2u);
  copy = m;
  ExpectPoint(copy.verts[0], 9, 9, 9);
}

TEST(Objects, ConversionMakesNewObjectsOnlyForShapes) {
  // LiveObjects counts Object instances still alive; at the before + 3 check they are tri, shape
  // and the object made by conversion.
  const int before = maxsdk::test::LiveObjects();
  Mesh mesh;
  mesh.SetVertexCount(1);
  {
    TriObject tri(mesh);
    // Converting to its own class returns the object itself, so nothing new is made; an
    // unsupported class gives nullptr.
    EXPECT_EQ(tri.ConvertToType(0, triObjectClassID), &tri);
    EXPECT_EQ(tri.ConvertToType(0, omniLightClassID), nullptr);

    ShapeObject shape(mesh);
    EXPECT_TRUE(shape.CanConvertToType(triObjectClassID));
    Object* made = shape.ConvertToType(0, triObjectClassID);
    ASSERT_NE(made, &shape);
    EXPECT_EQ(static_cast<TriObject*>(made)->mesh.numVerts, 1);
    EXPECT_EQ(maxsdk::test::LiveObjects(), before + 3);
    // Dispose releases the converted object, so once the block's locals are gone the count is back
    // to before.
    made->Dispose();

    DummyObject dummy;
    EXPECT_FALSE(dummy.CanConvertToType(triObjectClassID));
    EXPECT_FALSE(dummy.CanConvertToType(omniLightClassID));

    // The intensity function gives 0.75 at time 0 and 2.0 at any other time; EvalLightState at 0
    // reports 0.75.
    OmniLightObject light([](Ticks t) { return t == 0 ? 0.75f : 2.0f; });
    EXPECT_TRUE(light.CanConvertToType(omniLightClassID));
    EXPECT_FALSE(light.CanConvertToType(triObjectClassID));
    LightState ls;
    Interval valid;
    EXPECT_EQ(light.EvalLightState(0, valid, &ls), 1);
    EXPECT_FLOAT_EQ(ls.intens, 0.75f);
  }
  EXPECT_EQ(maxsdk::test::LiveObjects(), before);
}

TEST(Materials, MultiMaterialGivesItsSubMaterialsAndTheirRequirements) {
  IScene scene;
  Mtl* stone = scene.AddMaterial<StdMaterial>("Stone", 0);
  Mtl* wood = scene.AddMaterial<StdMaterial>("Wood", kFaceMapRequirement);
  // Sub-materials keep the order given; index 2 of two is out of range and gives nullptr, and
  // Requirements(1) reports sub-material 1's requirement.
  Mtl* multi = scene.AddMaterial<MultiMaterial>("Both", std::vector<Mtl*>{stone, wood});
  EXPECT_TRUE(multi->ClassID() == multiMaterialClassID);
  EXPECT_TRUE(stone->ClassID() == standardMaterialClassID);
  EXPECT_EQ(multi->NumSubMtls(), 2);
  EXPECT_STREQ(multi->GetSubMtl(1)->GetName(), "Wood");
  EXPECT_EQ(multi->GetSubMtl(2), nullptr);
  EXPECT_EQ(multi->Requirements(1), kFaceMapRequirement);
  EXPECT_EQ(stone->NumSubMtls(), 0);
}

// Appends each visited name and a space; the skip name is checked before the stop name, so a node
// named in both is only skipped.
struct Recorder : ITreeEnumProc {
  std::string seen;
  std::string ignore, abortAt;
  int Visit(INode* node) override {
    seen += node->GetName();
    seen += ' ';
    if (ignore == node->GetName()) return kWalkSkipChildren;
    if (abortAt == node->GetName()) return kWalkStop;
    return kWalkContinue;
  }
};

TEST(Scene, WalkVisitsEveryNodeBelowTheRootInPreOrder) {
  IScene scene;
  INode* a = scene.AddNode("a");
  scene.AddNode("a1", a);
  INode* a2 = scene.AddNode("a2", a);
  scene.AddNode("a2x", a2);
  scene.AddNode("b");
  EXPECT_EQ(a2->ParentNode(), a);
  EXPECT_EQ(a->ParentNode(), scene.RootNode());

  // With a2 skipped, a2x is never seen but b still is; stopping at a1 leaves a2 and b unseen and
  // makes EnumTree return 1.
  struct Case {
    const char* ignore;
    const char* abortAt;
    const char* seen;
    int result;
  } cases[] = {
      {"", "", "a a1 a2 a2x b ", 0},
      {"a2", "", "a a1 a2 b ", 0},
      {"", "a1", "a a1 ", 1},
  };
  for (const Case& c : cases) {
    Recorder r;
    r.ignore = c.ignore;
    r.abortAt = c.abortAt;
    EXPECT_EQ(scene.EnumTree(&r), c.result);
    EXPECT_EQ(r.seen, c.seen) << c.ignore << c.abortAt;
  }
}

TEST(Scene, NodeTransformsFollowTimeAndObjectOffset) {
  IScene scene;
  INode* n = scene.AddNode("n");
  // The node's translation is t / 160 along x, so at 320 ticks it is 2; at 160 the offset scales
  // (1,0,0) to (2,0,0) and the translation of 1 brings it to 3.
  n->SetNodeTMFunction([](Ticks t) { return MakeTranslation(Point3(t / 160.0f, 0.0f, 0.0f)); },
                       Interval(0, 3200));
  n->SetObjectOffset(MakeScale(Point3(2, 2, 2)));
  ExpectPoint(n->GetNodeTM(320).Translation(), 2, 0, 0);
  // The offset applies before the node transform.
  ExpectPoint(Point3(1, 0, 0) * n->GetObjTMAfterWSM(160), 3, 0, 0);
  // Both nonzero times count, 320 and 160; the later evaluation at time 0 does not.
  EXPECT_EQ(n->NonZeroEvaluations(), 2);
  EXPECT_TRUE(n->GetTimeRange(0xA) == Interval(0, 3200));
  // A node with no object gives a world state whose object is null.
  EXPECT_EQ(n->EvalWorldState(0).object, nullptr);
  EXPECT_EQ(n->GetChildNode(0), nullptr);
}

TEST(Host, TicksPerFrameAndCustomControls) {
  EXPECT_EQ(GetTicksPerFrame(), 160);
  maxsdk::test::SetTicksPerFrame(80);
  EXPECT_EQ(GetTicksPerFrame(), 80);
  // Restored so tests that run later see 160 ticks per frame.
  maxsdk::test::SetTicksPerFrame(160);
  const int calls = maxsdk::test::InitCustomControlsCalls();
  // The handle value is only passed on and compared with the recorded one.
  HINSTANCE module = reinterpret_cast<HINSTANCE>(0x1234);
  InitCustomControls(module);
  EXPECT_EQ(maxsdk::test::InitCustomControlsCalls(), calls + 1);
  EXPECT_EQ(maxsdk::test::LastCustomControlsModule(), module);
}

}  // namespace
