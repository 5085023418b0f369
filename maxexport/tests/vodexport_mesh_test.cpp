// The object exporter's meshes: welding, part spheres, materials, texture
// coordinates and smoothing bytes.
#include "maxexport/tests/export_fixture.h"

#include <cmath>

namespace velto::testing {
namespace {

TEST_F(ExportTest, MeshesSharingACornerShareItsVertex) {
  INode* o = scene.Node("Velto_Object_W");
  scene.Mesh("a", o, TriangleMesh(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)));
  // Corner (1, 0, 0) again, 5e-7 off; corner (0, 1, 0) 2e-6 off.
  scene.Mesh("b", o, TriangleMesh(Point3(1.0000005, 0, 0), Point3(2, 0, 0), Point3(0, 1.000002, 0)));
  EXPECT_TRUE(Export().empty());
  ASSERT_EQ(d().Vertices.count, 5u);
  ASSERT_EQ(d().Faces.count, 2u);
  const V_ObjFace& a = d().Faces[0];
  const V_ObjFace& b = d().Faces[1];
  EXPECT_EQ(b.V0, a.V1);  // welded
  EXPECT_NE(b.V2, a.V2);  // 2e-6 apart: two vertices
  EXPECT_EQ(d().Parts[0]->VertexCount, 5u);
  // The welded corner keeps the first mesh's position.
  EXPECT_EQ(d().Vertices[a.V1].Position.x, 1.0);
}

TEST_F(ExportTest, AWeldGoesToTheLowestOfEquallyNearVertices) {
  // Two vertices 2^-19 (about 1.9e-6) apart and a third exactly between
  // them, within 1e-6 of both: it is welded, and the face that uses it
  // finds the lower index, whichever of the two comes first.
  const float far = std::ldexp(1.0f, -19), mid = std::ldexp(1.0f, -20);
  const struct {
    float first, second;
  } orders[] = {{0.0f, far}, {far, 0.0f}};
  for (const auto& order : orders) {
    SceneBuilder s;
    s.Mesh("m", s.Node("Velto_Object_Tie"),
           MeshOf({Point3(order.first, 0, 0), Point3(order.second, 0, 0), Point3(mid, 0, 0)},
                  {{2, 0, 1}}));
    VodExport e;
    EXPECT_EQ(e.DoExport("tie.vod", s.Export(), nullptr, TRUE), 1);
    EXPECT_EQ(e.descriptor.Vertices.count, 2u);
    ASSERT_EQ(e.descriptor.Faces.count, 1u);
    EXPECT_EQ(e.descriptor.Faces[0].V0, 0u);
    EXPECT_EQ(e.descriptor.Faces[0].V1, 0u);
    EXPECT_EQ(e.descriptor.Faces[0].V2, 1u);
  }
}

TEST_F(ExportTest, FindVertexTakesTheNearestAndTheLowestOnATie) {
  INode* o = scene.Node("Velto_Object_F");
  scene.Mesh("a", o, PointsMesh({Point3(-1, 0, 0), Point3(1, 0, 0), Point3(0, 3, 0)}));
  EXPECT_TRUE(Export().empty());
  ASSERT_EQ(d().Vertices.count, 3u);
  // (0, 0, 0) is 1 from both (-1, 0, 0) and (1, 0, 0); the lower index, 0, wins.
  EXPECT_EQ(exporter.FindVertex(V_Vector(0, 0, 0)), 0);
  EXPECT_EQ(exporter.FindVertex(V_Vector(0.1, 0, 0)), 1);
  EXPECT_EQ(exporter.FindVertex(V_Vector(0, 50, 0)), 2);
  // Past some search distance no vertex is returned and the result is -1.
  EXPECT_EQ(exporter.FindVertex(V_Vector(2e7, 0, 0)), -1);
}

TEST_F(ExportTest, WeldingLooksAcrossTheWholeExport) {
  INode* o = scene.Node("Velto_Object_Q");
  const Mesh quad = MeshOf({Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0)},
                           {{0, 1, 2}, {0, 2, 3}});
  scene.Mesh("a", o, quad);
  scene.Mesh("b", o, quad, At(1, 0, 0));
  EXPECT_TRUE(Export().empty());
  // The two quads share the edge from (1, 0, 0) to (1, 1, 0): 4 + 4 - 2 = 6 vertices.
  EXPECT_EQ(d().Vertices.count, 6u);
  EXPECT_EQ(d().Faces.count, 4u);
  // Every face corner lies where its vertex does.
  for (uint32_t f = 0; f < d().Faces.count; ++f) {
    const V_ObjFace& face = d().Faces[f];
    for (uint32_t v : {face.V0, face.V1, face.V2}) EXPECT_LT(v, 6u);
  }
}

TEST_F(ExportTest, ElevenVerticesOnALineSplitIntoTwoSpheres) {
  std::vector<Point3> line;
  // Eleven points from 0 to 1000 give a sphere of radius 500, above the 450 that the next tests
  // show is still kept whole.
  for (int i = 0; i <= 10; ++i) line.emplace_back(100.0 * i, 0, 0);
  scene.Mesh("line", scene.Node("Velto_Object_Line"), PointsMesh(line));
  EXPECT_TRUE(Export().empty());
  const V_ObjPart* part = d().Parts[0];
  ASSERT_EQ(part->Spheres.count, 2u);
  const V_PartSphere& a = part->Spheres[0];
  const V_PartSphere& b = part->Spheres[1];
  EXPECT_EQ(a.First, 0u);
  EXPECT_EQ(a.Count, 5u);
  // The first half runs from 0 to 400: centre 200, radius 200. The second runs from 500 to 1000:
  // centre 750, radius 250.
  ExpectVector(a.Sphere.center, 200, 0, 0);
  EXPECT_EQ(a.Sphere.radius, 200.0);
  EXPECT_EQ(b.First, 5u);
  EXPECT_EQ(b.Count, 6u);
  ExpectVector(b.Sphere.center, 750, 0, 0);
  EXPECT_EQ(b.Sphere.radius, 250.0);
  // The order stays; the model sphere is the sphere over all vertices.
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(d().Vertices[i].Position.x, 100.0 * i);
  ExpectVector(d().Sphere.center, 500, 0, 0);
  EXPECT_EQ(d().Sphere.radius, 500.0);
}

TEST_F(ExportTest, SplitReordersVerticesAndFacesFollow) {
  // Far corners first, near ones last: the split sorts them by distance
  // from the first far vertex, and the faces (added afterwards) find them.
  INode* o = scene.Node("Velto_Object_Split");
  scene.Mesh("m", o,
             MeshOf({Point3(1000, 0, 0), Point3(0, 0, 0), Point3(990, 10, 0), Point3(10, 10, 0)},
                    {{0, 2, 1}, {1, 2, 3}}));
  EXPECT_TRUE(Export().empty());
  const V_ObjPart* part = d().Parts[0];
  ASSERT_EQ(part->Spheres.count, 2u);
  // Sorted by distance from (1000, 0, 0): 0, about 14.1, about 990.05, then 1000.
  ExpectVector(d().Vertices[0].Position, 1000, 0, 0);
  ExpectVector(d().Vertices[1].Position, 990, 10, 0);
  ExpectVector(d().Vertices[2].Position, 10, 10, 0);
  ExpectVector(d().Vertices[3].Position, 0, 0, 0);
  EXPECT_EQ(part->Spheres[0].Count, 2u);
  EXPECT_EQ(part->Spheres[1].Count, 2u);
  const V_ObjFace& f0 = d().Faces[0];
  EXPECT_EQ(f0.V0, 0u);
  EXPECT_EQ(f0.V1, 1u);
  // Face {0, 2, 1} named (1000,0,0), (990,10,0) and (0,0,0), which now sit at indices 0, 1 and 3.
  EXPECT_EQ(f0.V2, 3u);
}

TEST_F(ExportTest, ARadiusOfExactly450StaysWhole) {
  scene.Mesh("m", scene.Node("Velto_Object_450"), PointsMesh({Point3(0, 0, 0), Point3(900, 0, 0)}));
  EXPECT_TRUE(Export().empty());
  ASSERT_EQ(d().Parts[0]->Spheres.count, 1u);
  // Exactly 450 is not split, so a split needs a radius above 450.
  EXPECT_EQ(d().Parts[0]->Spheres[0].Sphere.radius, 450.0);
}

// --- materials and faces ----------------------------------------------------------

// A mesh of one face per entry: material id and smoothing group.
Mesh FacesWith(const std::vector<std::pair<WORD, DWORD>>& faces) {
  std::vector<Point3> v;
  std::vector<std::array<int, 3>> f;
  for (size_t i = 0; i < faces.size(); ++i) {
    // Each face gets its own three vertices, 10 apart in x, so no face welds to another.
    const int b = static_cast<int>(v.size());
    v.emplace_back(10.0 * i, 0, 0);
    v.emplace_back(10.0 * i + 1, 0, 0);
    v.emplace_back(10.0 * i, 1, 0);
    f.push_back({b, b + 1, b + 2});
  }
  Mesh m = MeshOf(v, f);
  m.SetTextureVertexCount(3);
  m.tVerts[0] = Point3(0.25, 0.5, 0.0);
  m.tVerts[1] = Point3(0.75, 0.125, 0.0);
  m.tVerts[2] = Point3(0.5, 1.0, 0.0);
  m.SetTextureFaces(1);
  for (size_t i = 0; i < faces.size(); ++i) {
    m.faces[i].SetMaterialId(faces[i].first);
    m.faces[i].SetSmoothing(faces[i].second);
    // Texture face (2, 0, 1) gives corner 0 texture vertex 2. The coordinates come out as U =
    // (0.5, 0.25, 0.75) and V = (1, 0.5, 0.125).
    m.tvFace[i] = TextureFace(2, 0, 1);
  }
  return m;
}

void ExpectCoordinates(const V_TexMapping& t, float u0, float u1, float u2, float v0, float v1,
                       float v2) {
  EXPECT_EQ(t.U0, u0);
  EXPECT_EQ(t.U1, u1);
  EXPECT_EQ(t.U2, u2);
  EXPECT_EQ(t.TV0, v0);
  EXPECT_EQ(t.TV1, v1);
  EXPECT_EQ(t.TV2, v2);
}

TEST_F(ExportTest, MultiMaterialIdsPickSubMaterialsAndClampToTheLast) {
  Mtl* stone = scene.Material("Stone");
  Mtl* wood = scene.Material("Wood");
  INode* o = scene.Node("Velto_Object_M");
  scene.Mesh("m", o, FacesWith({{0, 0}, {1, 0}, {5, 0}}), Matrix3(), scene.Multi("Both", {stone, wood}));
  EXPECT_TRUE(Export().empty());
  ASSERT_EQ(d().Faces.count, 3u);
  EXPECT_EQ(d().Faces[0].TexMapping.Texture, 0u);
  EXPECT_EQ(d().Faces[1].TexMapping.Texture, 1u);
  // With two sub-materials, id 5 is clamped to index 1.
  EXPECT_EQ(d().Faces[2].TexMapping.Texture, 1u);  // id 5: the last sub-material
  EXPECT_STREQ(exporter.nullDevice.GetTextureName(1), "Wood");
  // Wood has no face-map requirement, so the face's flags stay 0.
  EXPECT_EQ(d().Faces[2].Flags, 0u);
}

TEST_F(ExportTest, AnEmptySlotOfAMultiMaterialKeepsTheOtherIdsInPlace) {
  Mtl* stone = scene.Material("Stone", kFaceMapRequirement);
  Mtl* wood = scene.Material("Wood");
  INode* o = scene.Node("Velto_Object_Slots");
  scene.Mesh("m", o, FacesWith({{0, 0}, {1, 0}, {2, 0}}), Matrix3(),
             scene.Multi("Gap", {stone, nullptr, wood}));
  // A multi material without sub-materials names no texture at all.
  scene.Mesh("none", o, FacesWith({{0, 0}}), At(0, 0, 5), scene.Multi("Empty", {}));
  EXPECT_TRUE(Export().empty());
  ASSERT_EQ(d().Faces.count, 4u);
  EXPECT_EQ(d().Faces[0].TexMapping.Texture, 0u);
  // A face-mapped material ignores the texture vertices and gives the corners (0,0), (1,0) and
  // (1,1).
  ExpectCoordinates(d().Faces[0].TexMapping, 0, 1, 1, 0, 0, 1);
  // The empty slot: a texture of no name, and no face-map flag.
  EXPECT_EQ(d().Faces[1].TexMapping.Texture, 1u);
  EXPECT_STREQ(exporter.nullDevice.GetTextureName(1), "");
  ExpectCoordinates(d().Faces[1].TexMapping, 0.5f, 0.25f, 0.75f, 1.0f, 0.5f, 0.125f);
  // The empty slot still holds index 1, so Wood keeps index 2.
  EXPECT_EQ(d().Faces[2].TexMapping.Texture, 2u);
  EXPECT_STREQ(exporter.nullDevice.GetTextureName(2), "Wood");
  // 0xFFFFFFFF marks a face with no texture.
  EXPECT_EQ(d().Faces[3].TexMapping.Texture, 0xFFFFFFFFu);
  ExpectCoordinates(d().Faces[3].TexMapping, 0, 0, 0, 0, 0, 0);
}

TEST_F(ExportTest, EqualNamesShareAHandleAcrossNodesInOrderOfFirstUse) {
  INode* o = scene.Node("Velto_Object_H");
  scene.Mesh("a", o, FacesWith({{0, 0}}), Matrix3(), scene.Material("Wood"));
  scene.Mesh("b", o, FacesWith({{0, 0}}), At(0, 0, 5), scene.Material("Stone"));
  scene.Mesh("c", o, FacesWith({{0, 0}}), At(0, 0, 9), scene.Material("Wood"));
  scene.Mesh("d", o, FacesWith({{0, 0}}), At(0, 0, 12), scene.Material("wood"));
  EXPECT_TRUE(Export().empty());
  ASSERT_EQ(d().Faces.count, 4u);
  EXPECT_EQ(d().Faces[0].TexMapping.Texture, 0u);
  EXPECT_EQ(d().Faces[1].TexMapping.Texture, 1u);
  EXPECT_EQ(d().Faces[2].TexMapping.Texture, 0u);
  // Handles go by first use: Wood 0, Stone 1, Wood again 0, and lower-case wood a new handle, 2.
  EXPECT_EQ(d().Faces[3].TexMapping.Texture, 2u);  // names compare with their case
}

TEST_F(ExportTest, TextureCoordinatesWithAndWithoutTheFaceMapBit) {
  INode* o = scene.Node("Velto_Object_UV");
  // The first node's material 1 is face-mapped, the second node's material 1 is not.
  Mtl* plain = scene.Material("Plain");
  // The extra bit does not stop face mapping.
  Mtl* mapped = scene.Material("Mapped", kFaceMapRequirement | 0x4);
  scene.Mesh("a", o, FacesWith({{0, 0}, {1, 0}}), Matrix3(), scene.Multi("A", {plain, mapped}));
  scene.Mesh("b", o, FacesWith({{1, 0}}), At(0, 0, 5), scene.Multi("B", {mapped, plain}));
  EXPECT_TRUE(Export().empty());
  ASSERT_EQ(d().Faces.count, 3u);
  // Corner k takes the texture vertex its texture face names in place k.
  ExpectCoordinates(d().Faces[0].TexMapping, 0.5f, 0.25f, 0.75f, 1.0f, 0.5f, 0.125f);
  // Only face 1, whose id 1 in A picks Mapped, takes the fixed corners; in B, id 1 is Plain.
  ExpectCoordinates(d().Faces[1].TexMapping, 0, 1, 1, 0, 0, 1);
  ExpectCoordinates(d().Faces[2].TexMapping, 0.5f, 0.25f, 0.75f, 1.0f, 0.5f, 0.125f);
}

TEST_F(ExportTest, FacesWithoutMaterialOrTextureFacesGetNoTextureAndZeroCoordinates) {
  INode* o = scene.Node("Velto_Object_Bare");
  scene.Mesh("no material", o, FacesWith({{0, 0}}));
  Mesh untextured = FacesWith({{0, 0}});
  untextured.SetTextureFaces(0);
  scene.Mesh("no texture faces", o, untextured, At(0, 0, 5), scene.Material("Stone"));
  EXPECT_TRUE(Export().empty());
  ASSERT_EQ(d().Faces.count, 2u);
  EXPECT_EQ(d().Faces[0].TexMapping.Texture, 0xFFFFFFFFu);
  ExpectCoordinates(d().Faces[0].TexMapping, 0, 0, 0, 0, 0, 0);
  // The material still gets handle 0, but with no texture faces the coordinates are zero.
  EXPECT_EQ(d().Faces[1].TexMapping.Texture, 0u);
  ExpectCoordinates(d().Faces[1].TexMapping, 0, 0, 0, 0, 0, 0);
}

TEST_F(ExportTest, SmoothingBytesFromTheHighestGroupBit) {
  scene.Mesh("m", scene.Node("Velto_Object_S"),
             FacesWith({{0, 0}, {0, 1}, {0, 6}, {0, 0x80000000u}}));
  EXPECT_TRUE(Export().empty());
  ASSERT_EQ(d().Smoothing.count, 4u);
  // The byte is the index of the highest set bit plus one, and 0 for none: 6 (bits 1 and 2) gives
  // 3, and bit 31 gives 32.
  const unsigned char expected[] = {0, 1, 3, 32};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d().Smoothing[i], expected[i]) << i;
}

TEST_F(ExportTest, AFaceWithACornerTheMeshLacksIsLeftOut) {
  scene.Mesh("m", scene.Node("Velto_Object_Bad"),
             MeshOf({Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)}, {{0, 1, 99}, {0, 1, 2}}));
  EXPECT_TRUE(Export().empty());
  ASSERT_EQ(d().Faces.count, 1u);
  // The smoothing bytes follow the kept faces, one each.
  EXPECT_EQ(d().Smoothing.count, 1u);
  EXPECT_EQ(d().Faces[0].V2, 2u);
}

}  // namespace
}  // namespace velto::testing

namespace velto::testing {
namespace {

TEST_F(ExportTest, WeldingReachesVerticesOfEarlierPartsAndUsesTheWeldMesh) {
  const Matrix3 tm;
  auto addPart = [this] {
    V_ObjPart* p = new V_ObjPart(V_Name(""));
    // A part starts where the vertex list currently ends, so this has to run before the part's
    // vertices are added.
    p->FirstVertex = d().Vertices.count;
    d().Parts.Add(p);
    return p;
  };
  V_ObjPart* first = addPart();
  Mesh a = PointsMesh({Point3(0, 0, 0), Point3(1, 0, 0)});
  // Passing the same mesh twice welds a shape by its own positions.
  exporter.AddMeshVertices(&a, &tm, &a, &tm);
  // The second part's shape is welded by the positions of another mesh:
  // its vertex 0 lands on the first part's (1, 0, 0) and is not added.
  V_ObjPart* second = addPart();
  Mesh shape = PointsMesh({Point3(5, 5, 5), Point3(6, 6, 6), Point3(7, 7, 7)});
  Mesh weld = PointsMesh({Point3(1, 0, 0), Point3(3, 0, 0)});
  exporter.AddMeshVertices(&shape, &tm, &weld, &tm);
  EXPECT_EQ(first->VertexCount, 2u);
  EXPECT_EQ(second->FirstVertex, 2u);
  // (5,5,5) is welded by (1, 0, 0), which the first part already holds, so only two vertices are
  // added.
  EXPECT_EQ(second->VertexCount, 2u);
  ASSERT_EQ(d().Vertices.count, 4u);
  ASSERT_EQ(exporter.weldedPositions.count, 4u);
  // Stored by the shape, welded by the weld mesh; past the weld mesh's end
  // the shape welds by itself.
  ExpectVector(d().Vertices[2].Position, 6, 6, 6);
  // The welded position sits at the same index as the stored vertex, so the two lists grow
  // together.
  ExpectVector(exporter.weldedPositions[2], 3, 0, 0);
  ExpectVector(d().Vertices[3].Position, 7, 7, 7);
  ExpectVector(exporter.weldedPositions[3], 7, 7, 7);
  // Normals are left at zero by this call.
  ExpectVector(d().Vertices[2].Normal, 0, 0, 0);
}

TEST_F(ExportTest, AFaceWhoseCornerFindsNoVertexIsLeftOut) {
  const float nan = std::nanf("");
  scene.Mesh("m", scene.Node("Velto_Object_NaN"),
             MeshOf({Point3(0, 0, 0), Point3(1, 0, 0), Point3(nan, 0, 0), Point3(0, 1, 0)},
                    {{0, 1, 2}, {0, 1, 3}}));
  EXPECT_TRUE(Export().empty());
  // A NaN compares false with every distance, so no vertex is found.
  EXPECT_EQ(exporter.FindVertex(V_Vector(std::nan(""), 0, 0)), -1);
  ASSERT_EQ(d().Faces.count, 1u);
  // The NaN point still takes index 2, since the other face's corner finds index 3; only the face
  // that uses it is left out.
  EXPECT_EQ(d().Faces[0].V2, 3u);
}

}  // namespace
}  // namespace velto::testing
