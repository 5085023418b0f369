// The object exporter: the scene walk, the rigid path and its frames,
// dispatch by name, the renderer device and the file.
#include "maxexport/tests/export_fixture.h"

#include "platform/maxsdk/maxsdk_test.h"
#include "testing/recording_channel.h"
#include "testing/recording_device.h"
#include "testing/scratch.h"

#include <cmath>
#include <memory>
#include <string>

namespace velto::testing {
namespace {

// This is the box text that the no-object tests compare against.
const char kNoObjectText[] = "El objeto a exportar debe pertenecer al grupo: Velto_Object";

Mesh Tri() { return TriangleMesh(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)); }

// Two object nodes each hold a mesh. Only the second shows up, with its id "Second" and its first
// vertex at x 5.
TEST_F(ExportTest, LastObjectNodeOfTheWalkIsExported) {
  INode* a = scene.Node("Velto_Object_First");
  scene.Mesh("m", a, Tri());
  INode* b = scene.Node("Velto_Object_Second");
  scene.Mesh("m", b, TriangleMesh(Point3(5, 0, 0), Point3(6, 0, 0), Point3(5, 1, 0)));
  EXPECT_TRUE(Export().empty());
  EXPECT_STREQ(d().Id(), "Second");
  EXPECT_EQ(d().Vertices[0].Position.x, 5.0);
  EXPECT_TRUE(FileExists("out.vod"));
}

TEST_F(ExportTest, BarePrefixGivesAnEmptyName) {
  // A node named just the prefix yields an empty id but still exports its mesh.
  scene.Mesh("m", scene.Node("Velto_Object_"), Tri());
  EXPECT_TRUE(Export().empty());
  EXPECT_STREQ(d().Id(), "");
  EXPECT_EQ(d().Vertices.count, 3u);
}

TEST_F(ExportTest, NoObjectNodeShowsTheBoxAndWritesNothing) {
  // Each name fails the prefix match. Two differ in case, and one lacks the underscore after the
  // prefix.
  const char* names[] = {"velto_object_crate", "Velto_Object", "VELTO_OBJECT_X"};
  for (const char* name : names) {
    SceneBuilder s;
    s.Mesh("m", s.Node(name), Tri());
    VodExport e;
    // DoExport returns 1 even when nothing is exported. The only sign of failure is the message
    // box.
    EXPECT_EQ(e.DoExport("none.vod", s.Export(), nullptr, TRUE), 1);
    const auto boxes = win32::test::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << name;
    EXPECT_EQ(boxes[0].text, kNoObjectText);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].type, MB_OK);
    EXPECT_FALSE(FileExists("none.vod"));
  }
  VodExport e;
  // A null interface also produces exactly one box.
  EXPECT_EQ(e.DoExport("none.vod", nullptr, nullptr, FALSE), 1);
  EXPECT_EQ(win32::test::TakeMessageBoxes().size(), 1u);
}

TEST_F(ExportTest, LongNodeNamesAreKeptWhole) {
  // A 3000-character suffix checks that the id comes back untruncated.
  const std::string rest(3000, 'n');
  scene.Mesh("m", scene.Node(("Velto_Object_" + rest).c_str()), Tri());
  EXPECT_TRUE(Export().empty());
  EXPECT_EQ(std::string(d().Id()), rest);
}

TEST_F(ExportTest, RigidPositionsAreInTheObjectFrame) {
  // The object node turned a quarter about z and moved; a mesh child at a
  // world transform of its own.
  const Matrix3 objectTM = MakeRotationZ(static_cast<float>(M_PI / 2)) * At(10, 20, 30);
  INode* o = scene.Node("Velto_Object_Crate", nullptr, objectTM);
  scene.Mesh("Box", o, TriangleMesh(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 2, 0)),
             At(10, 25, 30));
  EXPECT_TRUE(Export().empty());
  ASSERT_EQ(d().Parts.nelements, 1u);
  const V_ObjPart* part = d().Parts[0];
  EXPECT_STREQ(part->Id(), "");
  EXPECT_EQ(part->Parent, -1);
  EXPECT_EQ(part->FirstVertex, 0u);
  EXPECT_EQ(part->VertexCount, 3u);
  // Rigid vertices are already in the object frame, so the single part's matrix stays identity.
  const V_Matrix identity;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(part->Local.m[r][c], identity.m[r][c]);
  }
  // World (10, 25, 30) is 5 along the object's x axis (world y).
  ASSERT_EQ(d().Vertices.count, 3u);
  ExpectVector(d().Vertices[0].Position, 5, 0, 0, 1e-5);
  ExpectVector(d().Vertices[1].Position, 5, -1, 0, 1e-5);
  ExpectVector(d().Vertices[2].Position, 7, 0, 0, 1e-5);
  // Normals come from the descriptor's own computation.
  ExpectVector(d().Vertices[0].Normal, 0, 0, 1, 1e-6);
  EXPECT_EQ(d().Faces.count, 1u);
  EXPECT_EQ(d().MutilationMasks.count, 0u);
}

TEST_F(ExportTest, EverythingIsReadAtTimeZero) {
  INode* o = scene.Node("Velto_Object_Moving");
  INode* m = scene.Mesh("m", o, Tri());
  // The mesh moves along x with time and the lamp along y. The lamp's intensity is 0.75 only at
  // tick 0.
  scene.Animate(m, Interval(0, 3200),
                [](Ticks t) { return At(static_cast<float>(t), 0, 0); });
  INode* lamp = scene.Node("Lamp", o);
  lamp->SetObject(std::make_unique<OmniLightObject>([](Ticks t) { return t == 0 ? 0.75f : 2.0f; }));
  scene.Animate(lamp, Interval(0, 3200), [](Ticks t) { return At(0, static_cast<float>(t), 0); });
  EXPECT_TRUE(Export().empty());
  ExpectVector(d().Vertices[0].Position, 0, 0, 0);
  ASSERT_EQ(d().Fires.nelements, 1u);
  ExpectVector(d().Fires[0]->Position, 0, 0, 0);
  EXPECT_EQ(d().Fires[0]->Intensity, 0.75f);
  // A zero count shows that no node was evaluated at any tick other than 0.
  EXPECT_EQ(m->NonZeroEvaluations(), 0);
  EXPECT_EQ(lamp->NonZeroEvaluations(), 0);
}

TEST_F(ExportTest, MeshesMarkersAndFiresTakeTheObjectTransformAnchorsTheNodeTransform) {
  // Every child's node sits at the object node; its object sits 10 above,
  // except the floor's, which sits at its node.
  INode* o = scene.Node("Velto_Object_Offsets", nullptr, At(100, 0, 0));
  // The offset of 10 lifts meshes, trails, fires and point lists. Anchors take the node transform
  // and stay at 0.
  const Matrix3 lift = At(0, 0, 10);
  const Matrix3 here = At(100, 0, 0);
  INode* nodes[] = {
      scene.Mesh("Body", o, Tri(), here),
      scene.Mesh("Velto_Trail_T", o, PointsMesh({Point3(0, 0, 0), Point3(0, 0, 1)}), here),
      scene.Node("Velto_Anchor_A", o, here),
      scene.Light("Lamp", o, 1.0f, here),
  };
  // The point list under the lamp carries the same lift, so (1, 0, 0) comes out at (1, 0, 10).
  INode* points = scene.Mesh("V_Fire_P", nodes[3], PointsMesh({Point3(1, 0, 0)}), here);
  for (INode* n : nodes) n->SetObjectOffset(lift);
  points->SetObjectOffset(lift);
  // The floor has no offset, so its corners (vertices 3 to 5) stay at z 0.
  scene.Mesh("Floor", o, Tri(), here);
  EXPECT_TRUE(Export().empty());
  ASSERT_EQ(d().Vertices.count, 6u);
  ExpectVector(d().Vertices[0].Position, 0, 0, 10);
  ExpectVector(d().Vertices[1].Position, 1, 0, 10);
  ExpectVector(d().Vertices[3].Position, 0, 0, 0);
  // The body's face finds the body's corners, not the floor's.
  ASSERT_EQ(d().Faces.count, 2u);
  EXPECT_EQ(d().Faces[0].V0, 0u);
  EXPECT_EQ(d().Faces[0].V1, 1u);
  EXPECT_EQ(d().Faces[0].V2, 2u);
  ASSERT_EQ(d().Trails.nelements, 1u);
  ExpectVector(d().Trails[0]->Points[0], 0, 0, 10);
  ASSERT_EQ(d().Anchors.nelements, 1u);
  EXPECT_EQ(d().Anchors[0]->Frame.m[3][2], 0.0);
  ASSERT_EQ(d().Fires.nelements, 1u);
  ExpectVector(d().Fires[0]->Position, 0, 0, 10);
  ASSERT_EQ(d().PointLists.nelements, 1u);
  ExpectVector(d().PointLists[0]->Points[0]->Position, 1, 0, 10);
}

TEST_F(ExportTest, OneChildIsRigidWhateverItsName) {
  INode* o = scene.Node("Velto_Object_One");
  // A lone child takes the rigid path even under the skeleton name.
  scene.Mesh("Velto_Skeleton", o, Tri());
  EXPECT_TRUE(Export().empty());
  EXPECT_EQ(d().Parts.nelements, 1u);
  EXPECT_EQ(d().Vertices.count, 3u);
}

TEST_F(ExportTest, GroupNodesWithoutASkinAreOrdinaryChildren) {
  INode* o = scene.Node("Velto_Object_Groups");
  // Without a Velto_Skin child, these group names are plain meshes. Both go into one part of 6
  // vertices.
  scene.Mesh("Velto_Skeleton", o, Tri());
  scene.Mesh("Velto_ZeroPos", o, TriangleMesh(Point3(5, 0, 0), Point3(6, 0, 0), Point3(5, 1, 0)));
  EXPECT_TRUE(Export().empty());
  EXPECT_EQ(d().Parts.nelements, 1u);
  EXPECT_EQ(d().Vertices.count, 6u);
  EXPECT_EQ(d().Faces.count, 2u);
}

TEST_F(ExportTest, TheObjectNodesOwnMeshIsNotExported) {
  // Only the child's triangle at x 5 is exported, not the object node's own mesh.
  INode* o = scene.Mesh("Velto_Object_Own", nullptr, Tri());
  scene.Mesh("child", o, TriangleMesh(Point3(5, 0, 0), Point3(6, 0, 0), Point3(5, 1, 0)));
  EXPECT_TRUE(Export().empty());
  ASSERT_EQ(d().Vertices.count, 3u);
  EXPECT_EQ(d().Vertices[0].Position.x, 5.0);
}

TEST_F(ExportTest, ChildrenAreDispatchedByNameThenClass) {
  INode* o = scene.Node("Velto_Object_All");
  const Mesh line = PointsMesh({Point3(1, 2, 3), Point3(1, 2, 8)});
  scene.Mesh("Velto_Trail_1", o, line);
  scene.Mesh("Velto_Anchor_Hand", o, line);
  // A light whose name carries the edge prefix gives neither an edge nor a fire. Only "Lamp"
  // becomes a fire.
  scene.Light("Velto_Edge_Lamp", o, 2.0f);  // the prefix decides: no fire, no edge
  scene.Light("Lamp", o, 0.5f);
  scene.Dummy("Helper", o);
  scene.Node("Empty", o);
  scene.Mesh("Body", o, Tri());
  EXPECT_TRUE(Export().empty());
  EXPECT_EQ(d().Trails.nelements, 1u);
  EXPECT_EQ(d().Anchors.nelements, 1u);
  EXPECT_EQ(d().Edges.nelements, 0u);
  EXPECT_EQ(d().Spikes.nelements, 0u);
  ASSERT_EQ(d().Fires.nelements, 1u);
  EXPECT_EQ(d().Fires[0]->Intensity, 0.5f);
  // Only the body is geometry: markers, lights and helpers add no vertices.
  EXPECT_EQ(d().Vertices.count, 3u);
  EXPECT_EQ(d().Faces.count, 1u);
  // Rigid markers carry bone 0, fires -1.
  EXPECT_EQ(d().Trails[0]->Bone, 0u);
  EXPECT_EQ(d().Anchors[0]->Bone, 0);
  EXPECT_EQ(d().Fires[0]->Bone, -1);
}

TEST_F(ExportTest, ObjectsMadeByConversionAreFreed) {
  // LiveObjects counts the SDK objects alive. The four come from three shapes and one light.
  const int before = maxsdk::test::LiveObjects();
  {
    SceneBuilder s;
    INode* o = s.Node("Velto_Object_Shapes");
    s.Shape("a", o, Tri());
    s.Shape("Velto_Trail_t", o, PointsMesh({Point3(0, 0, 0), Point3(0, 0, 1)}));
    INode* lamp = s.Light("Lamp", o, 1.0f);
    s.Shape("V_Fire_1", lamp, PointsMesh({Point3(0, 0, 0)}));
    EXPECT_EQ(maxsdk::test::LiveObjects(), before + 4);
    VodExport e;
    EXPECT_EQ(e.DoExport("shapes.vod", s.Export(), nullptr, TRUE), 1);
    // Objects converted from shapes during the export are freed before DoExport returns.
    EXPECT_EQ(maxsdk::test::LiveObjects(), before + 4);
    EXPECT_EQ(e.descriptor.Vertices.count, 3u);
    EXPECT_EQ(e.descriptor.Trails.nelements, 1u);
    EXPECT_EQ(e.descriptor.PointLists.nelements, 1u);
  }
  // Leaving the scope frees the scene's own objects and brings the count back to the start.
  EXPECT_EQ(maxsdk::test::LiveObjects(), before);
}

TEST_F(ExportTest, AnObjectWithoutMeshesGetsAZeroSphere) {
  INode* o = scene.Node("Velto_Object_Empty");
  // Dummies add no vertices. The one part still gets a single sphere of radius 0, and the model
  // sphere sits at the origin.
  scene.Dummy("a", o);
  scene.Dummy("b", o);
  EXPECT_TRUE(Export().empty());
  ASSERT_EQ(d().Parts.nelements, 1u);
  EXPECT_EQ(d().Parts[0]->VertexCount, 0u);
  ASSERT_EQ(d().Parts[0]->Spheres.count, 1u);
  EXPECT_EQ(d().Parts[0]->Spheres[0].Sphere.radius, 0.0);
  ExpectVector(d().Sphere.center, 0, 0, 0);
  EXPECT_EQ(d().Sphere.radius, 0.0);
}

TEST_F(ExportTest, ASecondExportStartsAfresh) {
  scene.Mesh("m", scene.Node("Velto_Object_Twice"), Tri(), Matrix3(), scene.Material("Stone"));
  // The same exporter runs twice. Matching bytes and counts show the second run keeps nothing from
  // the first.
  EXPECT_TRUE(Export("one.vod").empty());
  EXPECT_TRUE(Export("two.vod").empty());
  EXPECT_EQ(d().Vertices.count, 3u);
  EXPECT_EQ(d().Faces.count, 1u);
  EXPECT_EQ(d().Faces[0].TexMapping.Texture, 0u);
  EXPECT_EQ(ReadFileBytes("one.vod"), ReadFileBytes("two.vod"));
}

TEST_F(ExportTest, TheExportWritesNothingToTheLog) {
  CapturedMessages log;
  INode* o = scene.Node("Velto_Object_Quiet");
  scene.Mesh("m", o, Tri(), Matrix3(), scene.Material("Stone"));
  scene.Light("Lamp", o, 1.0f);
  // A one-face edge mesh is skipped without any log line.
  scene.Mesh("Velto_Edge_Short", o, Tri());  // one face: skipped
  EXPECT_TRUE(Export().empty());
  // A failed file creation is returned to the caller, not logged.
  EXPECT_EQ(Export("no/such/dir/out.vod").size(), 1u);
  SceneBuilder empty;
  VodExport e;
  // The empty scene's failure goes to a message box, so the log stays empty.
  EXPECT_EQ(e.DoExport("none.vod", empty.Export(), nullptr, TRUE), 1);
  EXPECT_EQ(win32::test::TakeMessageBoxes().size(), 1u);
  EXPECT_EQ(log.Take(), "");
}

// --- the renderer device --------------------------------------------------------

TEST(ExporterDevice, InstalledWhileTheExporterLivesAndRestoredAfter) {
  // Each exporter installs its nullDevice when made. It puts the previous device back when
  // destroyed, so nesting unwinds to the host.
  RecordingRasterDevice host;
  ScopedRasterDevice guard(&host);
  {
    VodExport first;
    EXPECT_EQ(V_3D_raster_device, &first.nullDevice);
    {
      VodExport second;
      EXPECT_EQ(V_3D_raster_device, &second.nullDevice);
    }
    EXPECT_EQ(V_3D_raster_device, &first.nullDevice);
  }
  EXPECT_EQ(V_3D_raster_device, &host);
}

TEST(ExporterDevice, AnExporterGoingFirstHandsOnTheDeviceItReplaced) {
  RecordingRasterDevice host;
  ScopedRasterDevice guard(&host);
  auto* first = new VodExport;
  auto* second = new VodExport;
  // Deleting the first exporter while the second's device is current leaves the current device
  // alone.
  delete first;  // the current device stays the second's
  EXPECT_EQ(V_3D_raster_device, &second->nullDevice);
  // The second exporter restores the host, the device it replaced, and never the first exporter's.
  delete second;  // and never goes back to the destroyed first one
  EXPECT_EQ(V_3D_raster_device, &host);
}

TEST_F(ExportTest, TheFileNamesTexturesThroughTheExportersOwnDevice) {
  scene.Mesh("m", scene.Node("Velto_Object_T"), Tri(), Matrix3(), scene.Material("Granite"));
  // The host installed another device after the exporter was made.
  RecordingRasterDevice other;
  other.Preload("Wrong");
  ScopedRasterDevice guard(&other);
  EXPECT_TRUE(Export().empty());
  // After the export, the host's device is current again.
  EXPECT_EQ(V_3D_raster_device, &other);
  // The device receives no calls, and only "Granite" shows up in the file, so textures are named
  // through the exporter's nullDevice.
  EXPECT_TRUE(other.Calls().empty());
  const std::vector<unsigned char> bytes = ReadFileBytes("out.vod");
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("Granite"), std::string::npos);
  EXPECT_EQ(text.find("Wrong"), std::string::npos);
}

// --- the file -------------------------------------------------------------------

TEST_F(ExportTest, AFileThatCannotBeWrittenIsReported) {
  scene.Mesh("m", scene.Node("Velto_Object_F"), Tri());
  const std::vector<std::string> created = Export("no/such/dir/out.vod");
  ASSERT_EQ(created.size(), 1u);
  // The creation failure message carries the path as given.
  EXPECT_EQ(created[0], "No se puede crear el fichero: no/such/dir/out.vod");
  // A device that takes no bytes: the failure shows once the bytes go out.
  const std::vector<std::string> written = Export("/dev/full");
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0], "Error al escribir el fichero: /dev/full");
}

}  // namespace
}  // namespace velto::testing
