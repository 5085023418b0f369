// The modeller host with the built export plug-in: its class list, and the
// demo scenes exported end to end and read back with the model library.
#include "platform/maxsdk/host/demo_scenes.h"
#include "platform/maxsdk/host/host.h"

#include "base/datafile.h"
#include "model/animation.h"
#include "model/objdscr.h"
#include "platform/win32/win32_test.h"
#include "testing/recording_device.h"
#include "testing/scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace {

using maxsdk::host::Plugin;
using velto::testing::RecordingRasterDevice;
using velto::testing::SceneBuilder;
using velto::testing::ScopedRasterDevice;

constexpr double kDegree = 0.017453292519943295;

void ExpectNear(const V_Vector& v, double x, double y, double z, const std::string& what) {
  EXPECT_NEAR(v.x, x, 1e-5) << what;
  EXPECT_NEAR(v.y, y, 1e-5) << what;
  EXPECT_NEAR(v.z, z, 1e-5) << what;
}

class HostTest : public ::testing::Test {
protected:
  void SetUp() override {
    win32::test::SetMessageBoxEcho(false);
    win32::test::TakeMessageBoxes();
    ASSERT_TRUE(plugin.Load(VELTO_VMAXPLUG_FILE)) << plugin.Error();
  }
  void TearDown() override { win32::test::SetMessageBoxEcho(true); }

  // Exports the scene with the exporter for ext; no box may be shown.
  void Export(const char* ext, SceneBuilder& scene, const char* path) {
    ClassDesc* exporter = plugin.ExporterFor(ext);
    ASSERT_NE(exporter, nullptr) << ext;
    EXPECT_EQ(maxsdk::host::ExportScene(exporter, &scene.Scene(), path), 1);
    EXPECT_TRUE(win32::test::TakeMessageBoxes().empty()) << path;
  }

  // Reads a VOD file with the texture names Blood (0), Cloth (1), Wood (2).
  void ReadModel(const char* path, V_ObjDscr& d) {
    RecordingRasterDevice device;
    device.Preload("Blood");
    device.Preload("Cloth");
    device.Preload("Wood");
    ScopedRasterDevice guard(&device);
    V_IDataFile file(path, 0x8000);
    ASSERT_TRUE(file.OK()) << path;
    file >> d;
    ASSERT_EQ(d.ReadFailed(), 0u) << path;
  }

  Plugin plugin;
};

TEST_F(HostTest, ListsThePluginClasses) {
  EXPECT_STREQ(plugin.Description(), "3DSMAX to Velto export lib. - Alpha 3.6");
  EXPECT_EQ(plugin.Version(), 0x07D00500ul);
  const std::vector<std::string> expected = {
      "0: Export2Velto, class (0x1C043DE0, 0x0658723A), super class 0xA20, Scene Export: "
      ".VOD \"Velto Object Descriptor File.\" (\"Velto File.\"), version 200",
      "1: Export2Velto, class (0x1C043DE0, 0x0658724A), super class 0xA20, Scene Export: "
      ".VMV \"Velto Animation Descriptor File.\" (\"Velto Animation File.\"), version 100",
  };
  EXPECT_EQ(maxsdk::host::DescribeClasses(plugin), expected);
  EXPECT_EQ(plugin.ExporterFor("vod"), plugin.Class(0));
  EXPECT_EQ(plugin.ExporterFor("VMV"), plugin.Class(1));
  EXPECT_EQ(plugin.ExporterFor("3ds"), nullptr);

  Plugin missing;
  EXPECT_FALSE(missing.Load("no-such-plugin.so"));
  EXPECT_FALSE(missing.Error().empty());
}

// A plug-in that failed to load (or was never loaded) offers nothing: no
// classes, no exporter, no description, rather than calls through exports it
// does not have.
TEST_F(HostTest, APluginThatFailedToLoadOffersNothing) {
  const std::string file = VELTO_VMAXPLUG_FILE;
  // A library of the same folder without the four exports.
  const std::string other = file.substr(0, file.rfind('/')) + "/libVkitc.so";
  Plugin lacking;
  EXPECT_FALSE(lacking.Load(other));
  EXPECT_EQ(lacking.Error(), "no export LibDescription");
  Plugin never;
  for (Plugin* p : {&lacking, &never}) {
    EXPECT_EQ(p->NumberClasses(), 0);
    EXPECT_EQ(p->Class(0), nullptr);
    EXPECT_STREQ(p->Description(), "");
    EXPECT_EQ(p->Version(), 0ul);
    EXPECT_EQ(p->ExporterFor("vod"), nullptr);
    EXPECT_TRUE(maxsdk::host::DescribeClasses(*p).empty());
  }
  // A failed load after a good one leaves nothing of the good one.
  Plugin reloaded;
  ASSERT_TRUE(reloaded.Load(file));
  EXPECT_FALSE(reloaded.Load(other));
  EXPECT_EQ(reloaded.NumberClasses(), 0);
  // And a good load after a failed one keeps no old reason.
  ASSERT_TRUE(reloaded.Load(file));
  EXPECT_EQ(reloaded.Error(), "");
  EXPECT_EQ(reloaded.NumberClasses(), 2);
}

TEST_F(HostTest, TheCrateReadsBack) {
  SceneBuilder scene;
  maxsdk::host::BuildCrateScene(scene);
  Export("vod", scene, "crate.vod");
  V_ObjDscr d;
  ReadModel("crate.vod", d);

  EXPECT_STREQ(d.Id(), "Crate");
  ASSERT_EQ(d.Parts.nelements, 1u);
  EXPECT_EQ(d.Vertices.count, 8u);
  ASSERT_EQ(d.Faces.count, 12u);
  for (uint32_t f = 0; f < 12; ++f) EXPECT_EQ(d.Faces[f].TexMapping.Texture, 2u) << f;
  ASSERT_EQ(d.Anchors.nelements, 1u);
  EXPECT_STREQ(d.Anchors[0]->Id(), "Lid");
  EXPECT_EQ(d.Anchors[0]->Bone, 0);
  ExpectNear(d.Anchors[0]->Frame.GetTranslation(), 0, 0, 2, "anchor");
  ASSERT_EQ(d.Trails.nelements, 1u);
  ExpectNear(d.Trails[0]->Points[0], 0, 0, 2, "trail start");
  ExpectNear(d.Trails[0]->Points[1], 0, 0, 3, "trail direction");
  ASSERT_EQ(d.Fires.nelements, 1u);
  EXPECT_EQ(d.Fires[0]->Intensity, 0.75f);
  EXPECT_EQ(d.Fires[0]->Factor, 0.03125f);
  EXPECT_EQ(d.Fires[0]->Bone, -1);
  ExpectNear(d.Fires[0]->Position, 1.5, 0, 1, "fire");
  ASSERT_EQ(d.PointLists.nelements, 1u);
  EXPECT_EQ(d.PointLists[0]->Fire, 0);
  ASSERT_EQ(d.PointLists[0]->Points.nelements, 2u);
  EXPECT_EQ(d.PointLists[0]->Points[1]->Id, 3);
  // The reader lifts fire points by 52.
  ExpectNear(d.PointLists[0]->Points[1]->Position, 1.5, 0, 1.4 + 52.0, "flame");
  EXPECT_EQ(d.MutilationMasks.count, 0u);
}

TEST_F(HostTest, TheArmReadsBack) {
  SceneBuilder scene;
  maxsdk::host::BuildArmScene(scene);
  Export("vod", scene, "arm.vod");
  V_ObjDscr d;
  ReadModel("arm.vod", d);

  EXPECT_STREQ(d.Id(), "Arm");
  ASSERT_EQ(d.Parts.nelements, 2u);
  EXPECT_STREQ(d.Parts[0]->Id(), "Upper");
  EXPECT_EQ(d.Parts[0]->Parent, -1);
  EXPECT_EQ(d.Parts[0]->VertexCount, 8u);
  EXPECT_STREQ(d.Parts[1]->Id(), "Lower");
  EXPECT_EQ(d.Parts[1]->Parent, 0);
  EXPECT_EQ(d.Parts[1]->FirstVertex, 8u);
  EXPECT_EQ(d.Parts[1]->VertexCount, 4u);
  // Lower is bent 30 degrees at the elbow, 4 along Upper.
  const V_Matrix& elbow = d.Parts[1]->Local;
  EXPECT_NEAR(elbow.m[0][0], std::cos(30 * kDegree), 1e-6);
  EXPECT_NEAR(elbow.m[0][1], std::sin(30 * kDegree), 1e-6);
  ExpectNear(elbow.GetTranslation(), 4, 0, 0, "elbow");
  // The wrist ring in Lower's own frame.
  ExpectNear(d.Vertices[8].Position, 4, -0.8, -0.8, "wrist");

  // The sleeve's 16 faces and the wound's new one, its own material.
  ASSERT_EQ(d.Faces.count, 17u);
  for (uint32_t f = 0; f < 16; ++f) {
    EXPECT_EQ(d.Faces[f].TexMapping.Texture, 1u) << f;
    EXPECT_EQ(d.Smoothing[f], 1) << f;
  }
  EXPECT_EQ(d.Faces[16].TexMapping.Texture, 0u);
  EXPECT_EQ(d.Smoothing[16], 0);
  // The first sleeve face joins the shoulder ring to the elbow ring.
  EXPECT_EQ(d.Faces[0].V0, 0u);
  EXPECT_EQ(d.Faces[0].V1, 4u);
  EXPECT_EQ(d.Faces[0].V2, 5u);
  // The elbow-to-wrist faces reach Lower's vertices.
  EXPECT_EQ(d.Faces[8].V1, 8u);

  ASSERT_EQ(d.MutilationMasks.count, 17u);
  for (uint32_t f = 0; f < 17; ++f) {
    const uint32_t expected = f == 2 ? 0x4u : f == 16 ? 0x80000008u : 0u;
    EXPECT_EQ(d.MutilationMasks[f], expected) << f;
  }

  ASSERT_EQ(d.Anchors.nelements, 1u);
  EXPECT_STREQ(d.Anchors[0]->Id(), "Hand");
  EXPECT_EQ(d.Anchors[0]->Bone, 1);
  ExpectNear(d.Anchors[0]->Frame.GetTranslation(), 5, 0, 0, "hand");
}

TEST_F(HostTest, TheWaveReadsBack) {
  SceneBuilder scene;
  maxsdk::host::BuildArmScene(scene);
  Export("vmv", scene, "wave.vmv");
  V_Animation wave;
  V_IDataFile file("wave.vmv", 0x8000);
  ASSERT_TRUE(file.OK());
  ASSERT_EQ(wave.Read(file), 1);

  EXPECT_STREQ(wave.Id(), "Wave");
  ASSERT_EQ(wave.nelements, 2u);
  ASSERT_EQ(wave.Frames.count, 21u);
  for (uint32_t j = 0; j <= 20; ++j) {
    const std::string at = "frame " + std::to_string(j);
    ExpectNear(wave.Frames[j], 0, 0, 0.1f * j, at);
    ASSERT_EQ(wave[0]->count, 21u);
    ASSERT_EQ(wave[1]->count, 21u);
    EXPECT_NEAR((*wave[0])[j].w, 1.0, 1e-6) << at;
    const double half = 45 * kDegree * j / 20;
    EXPECT_NEAR((*wave[1])[j].w, std::cos(half), 1e-6) << at;
    EXPECT_NEAR((*wave[1])[j].z, std::sin(half), 1e-6) << at;
  }
}

// Runs the program with its plug-in on the folder out after the shell
// command before (a limit, say); returns its exit status, -1 when it did not
// exit by itself. Standard error comes with standard output.
int RunHostProgram(const std::string& before, std::string* output) {
  const std::string command = "(" + before + std::string(VELTO_MAX_HOST_FILE) + " " +
                              VELTO_VMAXPLUG_FILE + " out) 2>&1";
  FILE* program = ::popen(command.c_str(), "r");
  if (!program) return -1;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, program)) *output += buffer;
  const int status = ::pclose(program);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program, run with an output folder in which crate.vod is a folder of
// the user's: the exporter's report is the one report, the folder is kept,
// the other files are still written, and the exit status says that not every
// file was.
TEST(HostProgram, AnOutputNameThatIsAFolderIsReported) {
  ASSERT_EQ(::mkdir("out", 0700), 0);
  ASSERT_EQ(::mkdir("out/crate.vod", 0700), 0);
  velto::testing::WriteFileText("out/crate.vod/keep", "mine");
  std::string output;
  EXPECT_EQ(RunHostProgram("", &output), 1) << output;
  EXPECT_NE(output.find("[message box] Error: No se puede crear el fichero: out/crate.vod\n"),
            std::string::npos)
      << output;
  EXPECT_EQ(output.find("max_host:"), std::string::npos) << output;
  EXPECT_EQ(output.find("crate.vod  "), std::string::npos) << output;
  EXPECT_NE(output.find("  arm.vod "), std::string::npos) << output;
  EXPECT_NE(output.find("  wave.vmv "), std::string::npos) << output;
  EXPECT_EQ(velto::testing::ReadFileText("out/crate.vod/keep"), "mine");
}

// Old outputs and an export that cannot be written whole (a file size limit
// of one block): every old file is kept byte for byte with its mode, each
// failure is reported once, in the exporter's words, and nothing else is
// left in the folder.
TEST(HostProgram, AFailedExportKeepsTheOldFiles) {
  ASSERT_EQ(::mkdir("out", 0700), 0);
  const char* const names[] = {"crate.vod", "arm.vod", "wave.vmv"};
  for (const char* name : names) {
    const std::string path = std::string("out/") + name;
    velto::testing::WriteFileText(path, std::string("old ") + name + "\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  }
  std::string output;
  EXPECT_EQ(RunHostProgram("ulimit -f 1; ", &output), 1) << output;
  for (const char* name : names) {
    const std::string path = std::string("out/") + name;
    const std::string report = "[message box] Error: Error al escribir el fichero: " + path + "\n";
    const size_t at = output.find(report);
    EXPECT_NE(at, std::string::npos) << output;
    EXPECT_EQ(output.find(report, at + 1), std::string::npos) << output;
    EXPECT_EQ(velto::testing::ReadFileText(path), std::string("old ") + name + "\n");
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u) << path;
  }
  EXPECT_EQ(output.find("max_host:"), std::string::npos) << output;
  EXPECT_EQ(output.find(" bytes\n"), std::string::npos) << output;
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator("out")) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"arm.vod", "crate.vod", "wave.vmv"}));
}

}  // namespace
