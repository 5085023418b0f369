// The object exporter's skinned path: bones, their frames and hierarchy,
// welding by the zero pose, scale, spheres, and the mutilation masks.
#include "maxexport/tests/export_fixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace velto::testing {
namespace {

constexpr float kHalfPi = 1.5707963267948966f;

Mesh Tri(float x, float y, float z) {
  return TriangleMesh(Point3(x, y, z), Point3(x + 1, y, z), Point3(x, y + 1, z));
}

// A skinned object: the object node with its skeleton and skin nodes.
struct Skinned {
  INode* object;
  INode* skeleton;
  INode* skin;
};

Skinned MakeSkinned(SceneBuilder& s, const Matrix3& skeletonTM = Matrix3()) {
  INode* o = s.Node("Velto_Object_Body");
  return Skinned{o, s.Node("Velto_Skeleton", o, skeletonTM), s.Node("Velto_Skin", o)};
}

// A part's vertex in the skeleton's frame, through the part matrices.
V_Vector InSkeletonFrame(const V_ObjDscr& d, uint32_t part, const V_Vector& p) {
  V_Vector q = p;
  for (int32_t k = static_cast<int32_t>(part); k >= 0; k = d.Parts[k]->Parent) {
    q = q * d.Parts[k]->Local;
  }
  return q;
}

void ExpectInside(const V_Sphere& s, const V_Vector& p, const std::string& what) {
  EXPECT_LE((p - s.center).Length(), s.radius + 1e-9)
      << what << " (" << p.x << ", " << p.y << ", " << p.z << ")";
}

// Every vertex lies in one of its part's spheres and in the model's sphere.
void ExpectSpheresHoldTheVertices(const V_ObjDscr& d) {
  for (uint32_t k = 0; k < d.Parts.nelements; ++k) {
    const V_ObjPart& part = *d.Parts[k];
    for (uint32_t s = 0; s < part.Spheres.count; ++s) {
      const V_PartSphere& ps = part.Spheres[s];
      for (uint32_t v = ps.First; v < ps.First + ps.Count; ++v) {
        ExpectInside(ps.Sphere, d.Vertices[v].Position, std::string("part sphere of ") + static_cast<const char*>(part.Id()));
      }
    }
    for (uint32_t v = part.FirstVertex; v < part.FirstVertex + part.VertexCount; ++v) {
      ExpectInside(d.Sphere, InSkeletonFrame(d, k, d.Vertices[v].Position),
                   std::string("model sphere, ") + static_cast<const char*>(part.Id()));
    }
  }
}

TEST_F(ExportTest, OneBoneWithoutZeroPose) {
  Skinned k = MakeSkinned(scene, At(1, 0, 0));
  scene.Mesh("Bone", k.skeleton, Tri(0, 0, 0), At(3, 0, 0));
  scene.Mesh("SkinMesh", k.skin, Tri(3, 0, 0));
  ASSERT_TRUE(Export().empty());

  ASSERT_EQ(d().Parts.nelements, 1u);
  const V_ObjPart& part = *d().Parts[0];
  EXPECT_STREQ(part.Id(), "Bone");
  EXPECT_EQ(part.Parent, -1);
  EXPECT_EQ(part.FirstVertex, 0u);
  EXPECT_EQ(part.VertexCount, 3u);
  ExpectVector(part.Local.GetTranslation(), 2, 0, 0);  // relative to the skeleton
  ExpectVector(d().Vertices[0].Position, 0, 0, 0);     // in the bone's frame
  ExpectVector(d().Vertices[1].Position, 1, 0, 0);
  ExpectVector(d().Vertices[2].Position, 0, 1, 0);
  // Welded by its own world positions.
  ExpectVector(exporter.weldedPositions[1], 4, 0, 0);
  ASSERT_EQ(d().Faces.count, 1u);
  EXPECT_EQ(d().Faces[0].V0, 0u);
  EXPECT_EQ(d().Faces[0].V1, 1u);
  EXPECT_EQ(d().Faces[0].V2, 2u);
  EXPECT_EQ(d().MutilationMasks.count, 0u);  // no mutilations node

  // The part's sphere over its vertices; the model's sphere from the bone's
  // report: centred on the bone's origin, radius |centre| + radius.
  ASSERT_EQ(part.Spheres.count, 1u);
  const V_Sphere& own = part.Spheres[0].Sphere;
  ExpectVector(own.center, 1.0 / 3, 1.0 / 3, 0, 1e-12);
  EXPECT_NEAR(own.radius, std::sqrt(5.0) / 3, 1e-12);
  const double report = std::sqrt(2.0) / 3 + std::sqrt(5.0) / 3;
  // The report and the start (origin, radius 0) enclosed together.
  EXPECT_NEAR(d().Sphere.radius, (2.0 + report) / 2, 1e-12);
  ExpectVector(d().Sphere.center, (2.0 + report) / 2, 0, 0, 1e-12);
  ExpectSpheresHoldTheVertices(d());
}

TEST_F(ExportTest, BonesInPreOrderWithParentsAndMarkers) {
  Skinned k = MakeSkinned(scene);
  scene.Node("Velto_Anchor_Root", k.skeleton, At(0, 0, 9));
  INode* a = scene.Mesh("A", k.skeleton, Tri(0, 0, 0), At(10, 0, 0));
  INode* b = scene.Mesh("B", a, Tri(0, 0, 0), At(20, 0, 0));
  scene.Mesh("C", b, Tri(0, 0, 0), At(30, 0, 0));
  scene.Node("Velto_Anchor_Hand", b, At(21, 0, 0));
  INode* hidden = scene.Dummy("Helper", a, At(40, 0, 0));
  scene.Mesh("UnderHelper", hidden, Tri(0, 0, 0), At(50, 0, 0));
  scene.Light("Lamp", a, 0.5f, At(12, 0, 0));
  scene.Mesh("F", a, Tri(0, 0, 0), At(60, 0, 0));
  scene.Mesh("G", k.skeleton, Tri(0, 0, 0), At(70, 0, 0));
  ASSERT_TRUE(Export().empty());

  const std::vector<std::pair<std::string, int>> expected = {
      {"A", -1}, {"B", 0}, {"C", 1}, {"F", 0}, {"G", -1}};
  ASSERT_EQ(d().Parts.nelements, expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_STREQ(d().Parts[i]->Id(), expected[i].first.c_str());
    EXPECT_EQ(d().Parts[i]->Parent, expected[i].second) << expected[i].first;
    EXPECT_EQ(d().Parts[i]->FirstVertex, 3 * i);
  }
  // Each matrix relative to the bone above: B is 10 beyond A, C 10 beyond B.
  ExpectVector(d().Parts[0]->Local.GetTranslation(), 10, 0, 0);
  ExpectVector(d().Parts[1]->Local.GetTranslation(), 10, 0, 0);
  ExpectVector(d().Parts[2]->Local.GetTranslation(), 10, 0, 0);
  ExpectVector(d().Parts[3]->Local.GetTranslation(), 50, 0, 0);

  // Markers in the frame of the bone above, with its part index.
  ASSERT_EQ(d().Anchors.nelements, 2u);
  EXPECT_STREQ(d().Anchors[0]->Id(), "Root");
  EXPECT_EQ(d().Anchors[0]->Bone, -1);
  ExpectVector(d().Anchors[0]->Frame.GetTranslation(), 0, 0, 9);
  EXPECT_STREQ(d().Anchors[1]->Id(), "Hand");
  EXPECT_EQ(d().Anchors[1]->Bone, 1);
  ExpectVector(d().Anchors[1]->Frame.GetTranslation(), 1, 0, 0);
  ASSERT_EQ(d().Fires.nelements, 1u);
  EXPECT_EQ(d().Fires[0]->Bone, 0);
  ExpectVector(d().Fires[0]->Position, 2, 0, 0);
  ExpectSpheresHoldTheVertices(d());
}

TEST_F(ExportTest, ABoneUnderATurnedBoneIsPlacedInItsFrame) {
  Skinned k = MakeSkinned(scene);
  // A is turned a quarter about z: its x axis is the world's y axis.
  Matrix3 turned = MakeRotationZ(kHalfPi);
  turned.SetTranslation(Point3(1, 0, 0));
  INode* a = scene.Mesh("A", k.skeleton, Tri(0, 0, 0), turned);
  // B, not turned, 3 along the world's y from A's origin.
  scene.Mesh("B", a, Tri(0, 0, 0), At(1, 3, 0));
  ASSERT_TRUE(Export().empty());

  ASSERT_EQ(d().Parts.nelements, 2u);
  const V_Matrix& b = d().Parts[1]->Local;
  ExpectVector(b.GetTranslation(), 3, 0, 0, 1e-6);  // along A's x axis
  // B's x axis is A's -y axis.
  ExpectVector(V_Vector(b.m[0][0], b.m[0][1], b.m[0][2]), 0, -1, 0, 1e-6);
  // B's vertex (1, 0, 0) lands at its world place (2, 3, 0) through the parts.
  ExpectVector(InSkeletonFrame(d(), 1, d().Vertices[4].Position), 2, 3, 0, 1e-6);
}

TEST_F(ExportTest, BonesWeldByTheirZeroPoseTwins) {
  Skinned k = MakeSkinned(scene);
  INode* zero = scene.Node("Velto_ZeroPos", k.object);
  // Posed: turned a quarter about z. Zero pose: not turned.
  const Mesh arm = TriangleMesh(Point3(1, 0, 0), Point3(2, 0, 0), Point3(1, 1, 0));
  scene.Mesh("Arm", k.skeleton, arm, MakeRotationZ(kHalfPi));
  scene.Mesh("Arm", zero, arm);
  // The skin is modelled on the zero pose, its corners a little off.
  scene.Mesh("SkinMesh", k.skin,
             TriangleMesh(Point3(1.01f, 0, 0), Point3(2, 0.02f, 0), Point3(1, 1, 0.03f)));
  ASSERT_TRUE(Export().empty());

  ASSERT_EQ(d().Vertices.count, 3u);
  ExpectVector(d().Vertices[1].Position, 2, 0, 0, 1e-6);  // the bone's frame
  ExpectVector(exporter.weldedPositions[1], 2, 0, 0);     // zero-pose world
  ASSERT_EQ(d().Faces.count, 1u);
  EXPECT_EQ(d().Faces[0].V0, 0u);
  EXPECT_EQ(d().Faces[0].V1, 1u);
  EXPECT_EQ(d().Faces[0].V2, 2u);
}

TEST_F(ExportTest, BonesWithoutAUsableTwinWeldByThemselves) {
  enum class Twin { Missing, Dummy, Shorter };
  for (Twin twin : {Twin::Missing, Twin::Dummy, Twin::Shorter}) {
    SceneBuilder s;
    Skinned k = MakeSkinned(s);
    INode* zero = s.Node("Velto_ZeroPos", k.object);
    const Mesh arm = TriangleMesh(Point3(1, 0, 0), Point3(2, 0, 0), Point3(1, 1, 0));
    s.Mesh("Arm", k.skeleton, arm, At(0, 5, 0));
    switch (twin) {
      case Twin::Missing: s.Mesh("Leg", zero, arm); break;
      case Twin::Dummy: s.Dummy("Arm", zero); break;
      case Twin::Shorter: s.Mesh("Arm", zero, PointsMesh({Point3(7, 7, 7), Point3(8, 8, 8)})); break;
    }
    s.Mesh("SkinMesh", k.skin, TriangleMesh(Point3(1, 5, 0), Point3(2, 5, 0), Point3(1, 6, 0)));
    VodExport e;
    ASSERT_EQ(e.DoExport("twin.vod", s.Export(), nullptr, TRUE), 1);
    EXPECT_TRUE(win32::test::TakeMessageBoxes().empty());
    const int which = static_cast<int>(twin);
    ASSERT_EQ(e.descriptor.Vertices.count, 3u) << which;
    ExpectVector(e.weldedPositions[0], 1, 5, 0);
    ExpectVector(e.weldedPositions[2], 1, 6, 0);
    ASSERT_EQ(e.descriptor.Faces.count, 1u) << which;
    EXPECT_EQ(e.descriptor.Faces[0].V1, 1u) << which;
    EXPECT_EQ(e.descriptor.Faces[0].V2, 2u) << which;
  }
}

TEST_F(ExportTest, SiblingBonesOfOneNameShareTheFirstTwin) {
  Skinned k = MakeSkinned(scene);
  INode* zero = scene.Node("Velto_ZeroPos", k.object);
  scene.Mesh("Finger", k.skeleton, Tri(0, 0, 0));
  scene.Mesh("Finger", k.skeleton, Tri(0, 0, 5));
  scene.Mesh("Finger", zero, Tri(0, 0, 10));
  scene.Mesh("Finger", zero, Tri(0, 0, 20));
  ASSERT_TRUE(Export().empty());
  // Both are welded by the first twin, so the second welds onto the first.
  ASSERT_EQ(d().Parts.nelements, 2u);
  EXPECT_EQ(d().Parts[0]->VertexCount, 3u);
  EXPECT_EQ(d().Parts[1]->VertexCount, 0u);
  ExpectVector(exporter.weldedPositions[0], 0, 0, 10);
}

TEST_F(ExportTest, ScaleMovesIntoTheVerticesBeforeTheSpheres) {
  Skinned k = MakeSkinned(scene);
  INode* upper = scene.Mesh("Upper", k.skeleton, Tri(0, 0, 0), At(1, 0, 0));
  // Scale 2 along x relative to Upper.
  const Mesh lower = MeshOf({Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1)}, {{0, 1, 2}});
  scene.Mesh("Lower", upper, lower, MakeScale(Point3(2, 1, 1)) * At(5, 0, 0));
  ASSERT_TRUE(Export().empty());

  ASSERT_EQ(d().Parts.nelements, 2u);
  const V_ObjPart& part = *d().Parts[1];
  for (int row = 0; row < 3; ++row) {
    const V_Vector r(part.Local.m[row][0], part.Local.m[row][1], part.Local.m[row][2]);
    EXPECT_NEAR(r.Length(), 1.0, 1e-12) << row;
  }
  ExpectVector(part.Local.GetTranslation(), 4, 0, 0);
  // x doubled in the bone's frame.
  ExpectVector(d().Vertices[3].Position, 2, 0, 0, 1e-6);
  ExpectVector(d().Vertices[4].Position, 0, 1, 0, 1e-6);
  ExpectVector(d().Vertices[5].Position, 0, 0, 1, 1e-6);
  // The part's sphere bounds the scaled vertices.
  ASSERT_EQ(part.Spheres.count, 1u);
  ExpectVector(part.Spheres[0].Sphere.center, 2.0 / 3, 1.0 / 3, 1.0 / 3, 1e-6);
  EXPECT_NEAR(part.Spheres[0].Sphere.radius, std::sqrt(2.0), 1e-6);
  ExpectSpheresHoldTheVertices(d());
}

TEST_F(ExportTest, WideBonesSplitTheirSpheres) {
  Skinned k = MakeSkinned(scene);
  std::vector<Point3> line;
  for (int i = 0; i <= 10; ++i) line.emplace_back(100.0f * i, 0, 0);
  scene.Mesh("Spine", k.skeleton, PointsMesh(line), At(0, 0, 50));
  ASSERT_TRUE(Export().empty());
  const V_ObjPart& part = *d().Parts[0];
  ASSERT_EQ(part.Spheres.count, 2u);
  ExpectVector(part.Spheres[0].Sphere.center, 200, 0, 0);
  EXPECT_EQ(part.Spheres[0].Sphere.radius, 200.0);
  EXPECT_EQ(part.Spheres[1].Count, 6u);
  // The model sphere: the report (centre (0, 0, 50), radius 500 + 500).
  ExpectVector(d().Sphere.center, 0, 0, 50);
  EXPECT_EQ(d().Sphere.radius, 1000.0);
  ExpectSpheresHoldTheVertices(d());
}

TEST_F(ExportTest, FindFaceMatchesRotationsOnly) {
  auto face = [](uint32_t a, uint32_t b, uint32_t c) {
    V_ObjFace f;
    f.V0 = a, f.V1 = b, f.V2 = c;
    return f;
  };
  d().Faces.Add(face(4, 5, 6));
  d().Faces.Add(face(0, 1, 2));
  d().Faces.Add(face(2, 0, 1));
  const struct {
    unsigned int corners[3];
    int expected;
  } cases[] = {
      {{0, 1, 2}, 1}, {{2, 0, 1}, 1}, {{1, 2, 0}, 1},  // the first of two matches
      {{0, 2, 1}, -1}, {{2, 1, 0}, -1}, {{1, 0, 2}, -1},
      {{6, 4, 5}, 0}, {{4, 5, 7}, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(exporter.FindFace(c.corners), c.expected)
        << c.corners[0] << " " << c.corners[1] << " " << c.corners[2];
  }
}

// A skin of two triangles over one bone: faces (0, 1, 2) and (1, 3, 2).
Skinned QuadSkin(SceneBuilder& s) {
  Skinned k = MakeSkinned(s);
  const std::vector<Point3> corners = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0),
                                       Point3(1, 1, 0)};
  s.Mesh("Bone", k.skeleton, PointsMesh(corners));
  Mesh skin = MeshOf(corners, {{0, 1, 2}, {1, 3, 2}});
  skin.faces[0].SetSmoothing(0x1);
  skin.faces[1].SetSmoothing(0x1);
  s.Mesh("SkinMesh", k.skin, skin);
  return k;
}

TEST_F(ExportTest, MutilationsMarkFacesAndAddTheMissingOnes) {
  Skinned k = QuadSkin(scene);
  INode* mutilations = scene.Node("Velto_Mutilations", k.object);
  const std::vector<Point3> corners = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0),
                                       Point3(1, 1, 0)};
  // Face 0 with its corners rotated; face 1 with its corners reversed.
  Mesh cut = MeshOf(corners, {{2, 0, 1}, {1, 2, 3}});
  cut.faces[0].SetSmoothing(0x5);
  cut.faces[1].SetSmoothing(0x2);
  scene.Mesh("Cut", mutilations, cut, Matrix3(), scene.Material("Flesh"));
  ASSERT_TRUE(Export().empty());

  ASSERT_EQ(d().Faces.count, 3u);
  EXPECT_EQ(d().Faces[2].V0, 1u);
  EXPECT_EQ(d().Faces[2].V1, 2u);
  EXPECT_EQ(d().Faces[2].V2, 3u);
  EXPECT_EQ(d().Faces[2].TexMapping.Texture, 0u);  // the mutilation's material
  ASSERT_EQ(d().Smoothing.count, 3u);
  EXPECT_EQ(d().Smoothing[0], 1);
  EXPECT_EQ(d().Smoothing[2], 0);  // not computed from the group
  ASSERT_EQ(d().MutilationMasks.count, 3u);
  EXPECT_EQ(d().MutilationMasks[0], 0x5u);
  EXPECT_EQ(d().MutilationMasks[1], 0u);  // no mutilation face marks it
  EXPECT_EQ(d().MutilationMasks[2], 0x80000002u);
}

TEST_F(ExportTest, MutilationsWithoutMeshesGiveAZeroMaskPerFace) {
  Skinned k = QuadSkin(scene);
  INode* mutilations = scene.Node("Velto_Mutilations", k.object);
  scene.Dummy("NotAMesh", mutilations);
  ASSERT_TRUE(Export().empty());
  ASSERT_EQ(d().MutilationMasks.count, 2u);
  EXPECT_EQ(d().MutilationMasks[0], 0u);
  EXPECT_EQ(d().MutilationMasks[1], 0u);
}

TEST_F(ExportTest, MutilationMasksCoverMoreThan4096Faces) {
  Skinned k = MakeSkinned(scene);
  const Mesh grid = GridMesh(50, 50, 1.0f);  // 5,000 faces
  scene.Mesh("Bone", k.skeleton, grid);
  scene.Mesh("SkinMesh", k.skin, grid);
  INode* mutilations = scene.Node("Velto_Mutilations", k.object);
  // The last face of the grid, marked.
  Mesh cut = grid;
  cut.SetFaceCount(1);
  cut.faces[0] = grid.faces[grid.numFaces - 1];
  cut.faces[0].SetSmoothing(0x40);
  scene.Mesh("Cut", mutilations, cut);
  ASSERT_TRUE(Export().empty());
  ASSERT_EQ(d().Faces.count, 5000u);
  ASSERT_EQ(d().MutilationMasks.count, 5000u);
  EXPECT_EQ(d().MutilationMasks[4999], 0x40u);
  uint32_t marked = 0;
  for (uint32_t i = 0; i < 5000; ++i) marked += d().MutilationMasks[i] != 0;
  EXPECT_EQ(marked, 1u);
}

}  // namespace
}  // namespace velto::testing
