// What the exporter tests share: a scene, an exporter, and the message
// boxes the export showed.
#pragma once

#include "maxexport/vodexport.h"
#include "platform/maxsdk/maxsdk_test.h"
#include "platform/win32/win32_test.h"
#include "testing/scene_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velto::testing {

// Has the exporter export the scene to path (expecting 1) and gives the
// texts of the error boxes it showed.
inline std::vector<std::string> ExportWithBoxes(SceneExport& exporter, SceneBuilder& scene,
                                                const char* path) {
  EXPECT_EQ(exporter.DoExport(path, scene.Export(), nullptr, TRUE), 1);
  std::vector<std::string> texts;
  for (const auto& box : win32::test::TakeMessageBoxes()) {
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.type, MB_OK);
    texts.push_back(box.text);
  }
  return texts;
}

// Boxes are recorded without being echoed; the host's frame step is back at
// 160 after each test.
class QuietExportTest : public ::testing::Test {
protected:
  void SetUp() override {
    win32::test::SetMessageBoxEcho(false);
    win32::test::TakeMessageBoxes();
  }
  void TearDown() override {
    win32::test::SetMessageBoxEcho(true);
    maxsdk::test::SetTicksPerFrame(160);
  }
};

class ExportTest : public ::testing::Test {
protected:
  void SetUp() override {
    win32::test::SetMessageBoxEcho(false);
    win32::test::TakeMessageBoxes();
  }
  void TearDown() override { win32::test::SetMessageBoxEcho(true); }

  // Exports the scene to path and gives the texts of the boxes shown.
  std::vector<std::string> Export(const char* path = "out.vod") {
    return ExportWithBoxes(exporter, scene, path);
  }

  V_ObjDscr& d() { return exporter.descriptor; }

  SceneBuilder scene;
  VodExport exporter;
};

inline void ExpectVector(const V_Vector& v, double x, double y, double z, double tolerance = 0.0) {
  if (tolerance == 0.0) {
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
  } else {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
  }
}

}  // namespace velto::testing
