// The exporters when memory runs out; the program refuses chosen blocks as a
// host short of memory would (testing/short_of_memory.h), so a range of
// billions of frames costs the test nothing.
#include "maxexport/exportfile.h"
#include "maxexport/tests/export_fixture.h"
#include "maxexport/vmvexport.h"
#include "maxexport/vodexport.h"

#include "platform/maxsdk/host/demo_scenes.h"
#include "platform/maxsdk/maxsdk_test.h"
#include "platform/win32/win32_test.h"
#include "testing/scene_builder.h"
#include "testing/scratch.h"
#include "testing/short_of_memory.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velto::testing {
namespace {

std::string OutOfMemoryText(const char* path) {
  return std::string("No hay memoria suficiente para exportar el fichero: ") + path;
}

class AllocExportTest : public QuietExportTest {
protected:
  SceneBuilder scene;
};

// The widest range a track can count, at one tick a frame: 4294967295
// samples, some 550 GB of matrices for one node. The export ends with a box,
// writes nothing, keeps no samples and leaves the exporter fit for the next.
TEST_F(AllocExportTest, AnimationOfMoreFramesThanMemoryHolds) {
  INode* first = scene.Node("Bone", scene.Node("Velto_AnimRoot_Walk"));
  scene.Node("Tip", first);
  scene.Animate(first, Interval(INT_MIN + 1, INT_MAX), [](Ticks) { return Matrix3(); });
  maxsdk::test::SetTicksPerFrame(1);
  VmvExport exporter;
  {
    ShortOfMemory memory(1 << 20);
    EXPECT_EQ(ExportWithBoxes(exporter, scene, "walk.vmv"),
              std::vector<std::string>{OutOfMemoryText("walk.vmv")});
    EXPECT_EQ(ShortOfMemory::Refused(), 1);
  }
  EXPECT_FALSE(FileExists("walk.vmv"));
  EXPECT_EQ(exporter.nodeSamples.nelements, 0u);
  EXPECT_EQ(exporter.animation.nelements, 0u);
  EXPECT_EQ(exporter.animation.Frames.count, 0u);

  maxsdk::test::SetTicksPerFrame(160);
  scene.Animate(first, Interval(0, 3200), [](Ticks) { return Matrix3(); });
  EXPECT_TRUE(ExportWithBoxes(exporter, scene, "walk.vmv").empty());
  EXPECT_TRUE(FileExists("walk.vmv"));
  ASSERT_EQ(exporter.animation.nelements, 2u);
  EXPECT_EQ(exporter.animation[1]->count, 21u);
}

// Every block of an animation export refused in turn, among them the large
// ones: the samples of both nodes, the positions and both tracks (10001
// frames: 1.28 MB of matrices, 240 kB of positions and 160 kB of keys per
// node). Each refusal ends the export with one box and no file.
TEST_F(AllocExportTest, AnimationBlocksRefusedInTurn) {
  INode* first = scene.Node("Bone", scene.Node("Velto_AnimRoot_Walk"));
  scene.Node("Tip", first);
  scene.Animate(first, Interval(0, 160 * 10000), [](Ticks t) { return At(0, 0, t / 160.0f); });
  VmvExport exporter;
  int skip = 0;
  for (;; ++skip) {
    SCOPED_TRACE("blocks let through: " + std::to_string(skip));
    std::vector<std::string> boxes;
    {
      ShortOfMemory memory(1, SIZE_MAX, skip);
      boxes = ExportWithBoxes(exporter, scene, "walk.vmv");
    }
    if (ShortOfMemory::Refused() == 0) break;
    EXPECT_EQ(boxes, std::vector<std::string>{OutOfMemoryText("walk.vmv")});
    EXPECT_FALSE(FileExists("walk.vmv"));
    ASSERT_LT(skip, 100000);
  }
  EXPECT_GE(skip, 5);
  EXPECT_TRUE(FileExists("walk.vmv"));
  EXPECT_EQ(exporter.animation.Frames.count, 10001u);
}

// Every block of an object export refused in turn, from the scene walk and
// the welding to the writing of the file, for a rigid object with every kind
// of marker and fire and for a skinned one with mutilations: one box each, no
// file left behind, the renderer device put back; the export that is let
// through is whole.
TEST_F(AllocExportTest, ObjectBlocksRefusedInTurn) {
  struct Case {
    const char* name;
    void (*build)(SceneBuilder&);
  };
  const Case cases[] = {
      {"floor",
       [](SceneBuilder& s) {
         INode* o = s.Node("Velto_Object_Floor");
         s.Mesh("Grid", o, GridMesh(8, 8, 1.0f), Matrix3(), s.Material("Stone"));
         s.Mesh("Velto_Edge_Blade", o,
                MeshOf({Point3(0, 0, 0), Point3(10, 0, 0), Point3(10, 1, 0), Point3(0, 0, 2),
                        Point3(10, 0, 2), Point3(10, 1, 2)},
                       {{0, 1, 2}, {3, 4, 5}}));
         s.Mesh("Velto_Spike_Horn", o,
                MeshOf({Point3(0, 0, 0), Point3(2, 0, 0), Point3(2, 2, 0), Point3(0, 2, 0),
                        Point3(1, 1, 5)},
                       {{0, 1, 4}, {0, 1, 2}, {1, 2, 4}, {0, 2, 3}, {2, 3, 4}}));
       }},
      {"crate", maxsdk::host::BuildCrateScene},
      {"arm", maxsdk::host::BuildArmScene},
  };
  for (const Case& c : cases) {
    SceneBuilder scene;
    c.build(scene);
    const std::string path = std::string(c.name) + ".vod";
    const std::string whole = std::string(c.name) + "-whole.vod";
    {
      VodExport reference;
      ASSERT_TRUE(ExportWithBoxes(reference, scene, whole.c_str()).empty());
    }
    VodExport exporter;
    // A device the host installed after the exporter's: the writing borrows
    // the global and must hand this one back.
    NullRasterDevice hostDevice;
    V_3D_raster_device = &hostDevice;
    int skip = 0;
    for (;; ++skip) {
      SCOPED_TRACE(path + ", blocks let through: " + std::to_string(skip));
      std::vector<std::string> boxes;
      {
        ShortOfMemory memory(1, SIZE_MAX, skip);
        boxes = ExportWithBoxes(exporter, scene, path.c_str());
      }
      EXPECT_EQ(V_3D_raster_device, &hostDevice);
      if (ShortOfMemory::Refused() == 0) break;
      EXPECT_EQ(boxes, std::vector<std::string>{OutOfMemoryText(path.c_str())});
      EXPECT_FALSE(FileExists(path));
      ASSERT_LT(skip, 100000);
    }
    V_3D_raster_device = &exporter.nullDevice;
    SCOPED_TRACE(path);
    EXPECT_GT(skip, 0);
    EXPECT_EQ(ReadFileText(path), ReadFileText(whole));
    EXPECT_GT(exporter.descriptor.Vertices.count, 0u);
  }
}

// A block refused while the file is being written: what reached the disk is
// taken away again, so that no part of a model passes for the whole.
TEST(ExportFile, AFileCutShortByMemoryIsRemoved) {
  std::vector<unsigned char> bytes(100000, 0x5A);
  bool thrown = false;
  try {
    WriteExportFile("part.vod", [&bytes](V_ODataFile& file) {
      file.Write(bytes.data(), static_cast<unsigned int>(bytes.size()));
      throw std::bad_alloc();
    });
  } catch (const std::bad_alloc&) {
    thrown = true;
  }
  EXPECT_TRUE(thrown);
  EXPECT_FALSE(FileExists("part.vod"));
}

}  // namespace
}  // namespace velto::testing
