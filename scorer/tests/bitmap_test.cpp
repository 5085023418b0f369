// Bitmap widgets.
#include "platform/raster/softdevice.h"
#include "resources/resourcemanager.h"
#include "resources/tests/resource_test_support.h"
#include "scorer/bitmapwidget.h"
#include "scorer/rectwidget.h"
#include "testing/bmp_fixture.h"
#include "testing/recording_channel.h"
#include "testing/recording_device.h"
#include "testing/scratch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using velto::testing::CapturedMessages;
using velto::testing::RecordingRasterDevice;
using velto::testing::ScopedRasterDevice;
using Calls = std::vector<std::string>;

// Builds a file or resource name from the stem, the running test's name and the extension, so that
// each test gets names of its own: Unique("pack", ".mmp") in LocatedFilesReachTheSoftwareDevice
// gives "pack_LocatedFilesReachTheSoftwareDevice.mmp".
std::string Unique(const char* stem, const char* ext) {
  return std::string(stem) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
         ext;
}

TEST(BitmapWidget, KnownNameDrawsAndNeverLocates) {
  RecordingRasterDevice device;
  ScopedRasterDevice guard(&device);
  device.Preload("other");
  device.Preload("logo");
  // The count of type 3 resources is taken before construction so that the check after it shows
  // the widget registered nothing new.
  const unsigned before = V_resource_manager.GetResourceCount(3);
  V_BitmapWidget w(nullptr, "W", 40, 20, V_Name("logo"), V_Name("logo.bmp"));
  // "logo" was the second name preloaded, so the device returns handle 1 for it.
  EXPECT_EQ(1u, w.GetBitmap());
  EXPECT_EQ(before, V_resource_manager.GetResourceCount(3));
  V_RectWidget label(nullptr, "L", 4, 4);
  label.SetSolid(1);
  w.AddLabel(&label, 0, 0, V_Widget::V_LAB_HCenter, V_Widget::V_LAB_VCenter,
             V_Widget::V_FR_AbsoluteLeft, V_Widget::V_FR_Left, V_Widget::V_FR_AbsoluteTop,
             V_Widget::V_FR_Top);
  w.SetColor(1, 2, 3);
  // Clearing here leaves only the calls that Draw makes.
  device.Clear();
  w.Draw(7, 8, 0.0f);
  // Drawn at the alpha 0.0 until an alpha operation runs; labels over the image.
  EXPECT_EQ((Calls{"MoveTo(7f,8f)", "SetColor(1,2,3)", "SetAlpha(0)", "SetRenderMode(512)",
                   "DrawBitmap(1,40,20)", "SetAlpha(0)", "SetFillColor(0,0,0)",
                   "FillRect(7,8,11,12)"}),
            device.Calls());
  // A widget built from a handle takes it as given and starts at alpha 1.0, not at the 0.0 the
  // named constructor draws with.
  V_BitmapWidget byHandle(nullptr, "H", 5, 6, 9);
  EXPECT_EQ(1.0f, byHandle.GetAlpha());
  EXPECT_EQ(9u, byHandle.GetBitmap());
  EXPECT_EQ(1u, byHandle.SetSize(10.5f, 11));
  float fw, fh;
  byHandle.GetSize(fw, fh);
  EXPECT_EQ(10.5f, fw);
}

// The extension is read from the last four characters without regard to case: ".BMP" and ".Bmp"
// give type 3 and ".MMP" gives type 2, while ".tga" and the three-character "bmp" are refused.
TEST(BitmapWidget, FileTypesByTheirLastFourCharacters) {
  RecordingRasterDevice device;
  ScopedRasterDevice guard(&device);
  CapturedMessages messages;
  struct Case {
    const char* file;
    int type;  // 0: refused
  };
  const Case cases[] = {{"a.BMP", 3}, {"b.Bmp", 3}, {"c.MMP", 2}, {"d.tga", 0}, {"bmp", 0}};
  for (const Case& c : cases) {
    V_BitmapWidget w(nullptr, "W", 1, 1, V_Name("nothing"), V_Name(c.file));
    // Nothing is preloaded and no file exists, so every case ends with the unknown handle
    // 0xFFFFFFFF.
    EXPECT_EQ(0xFFFFFFFFu, w.GetBitmap()) << c.file;
    const std::string text = messages.Take();
    if (c.type == 0) {
      EXPECT_EQ("V_BitmapWidget::V_BitmapWidget() -> Error recognising filetype.\n", text) << c.file;
    } else {
      // The manager was asked for the right type: it reports the missing file.
      EXPECT_NE(std::string::npos, text.find(c.file)) << text;
    }
  }
  // An empty file name asks nothing but the device, silently.
  V_BitmapWidget w(nullptr, "W", 1, 1, V_Name("nothing"), V_Name(""));
  EXPECT_EQ(0xFFFFFFFFu, w.GetBitmap());
  EXPECT_EQ("", messages.Take());
  EXPECT_EQ(0u, w.SetBitmap("nothing"));
  EXPECT_EQ("V_BitmapWidget::SetBitmap() -> Error locating bitmap nothing.\n", messages.Take());
  device.Preload("nothing");
  // On this device "nothing" is the first preload, so SetBitmap reports success and the handle
  // becomes 0.
  EXPECT_EQ(1u, w.SetBitmap("nothing"));
  EXPECT_EQ(0u, w.GetBitmap());
}

TEST(BitmapWidget, LocatedFilesReachTheSoftwareDevice) {
  SoftRasterDevice device(4, 2);
  ScopedRasterDevice guard(&device);
  velto::testing::BmpFixture fixture;
  fixture.width = 2;
  fixture.height = 1;
  // The texels are red then green, and each texel is read back as its hex bytes.
  fixture.texels = {0xFF0000, 0x00FF00};
  const std::string bmp = Unique("image", ".BMP");
  velto::testing::WriteFileBytes(bmp, velto::testing::MakeBmp(fixture));
  // The bytes are copied three per texel, giving blue then white in the pack entry.
  V_BitMap texels(V_BMT_TrueColour, 2, 1, nullptr);
  const unsigned char blue_white[] = {0, 0, 255, 255, 255, 255};
  std::copy(blue_white, blue_white + 6, texels.pixels);
  const std::string packName = Unique("pack", ".mmp");
  const std::string entry = Unique("entry", "");
  V_BitmapResource resource(texels, V_Name(entry.c_str()));
  velto::testing::WritePack(packName, {&resource});

  const std::string fromBmp = Unique("frombmp", "");
  V_BitmapWidget a(nullptr, "A", 2, 1, V_Name(fromBmp.c_str()), V_Name(bmp.c_str()));
  V_BitmapWidget b(nullptr, "B", 2, 1, V_Name(entry.c_str()), V_Name(packName.c_str()));
  V_BitmapWidget none(nullptr, "N", 2, 1, V_Name("none"), V_Name("none.bmp"));
  ASSERT_NE(0xFFFFFFFFu, a.GetBitmap());
  ASSERT_NE(0xFFFFFFFFu, b.GetBitmap());
  EXPECT_EQ(0xFFFFFFFFu, none.GetBitmap());
  // Alpha is set to 1 because each widget would otherwise draw at 0.0.
  for (V_BitmapWidget* w : {&a, &b, &none}) w->SetAlpha(1.0f);
  // Widget a covers row 0, columns 0 and 1; b is drawn at (2,0) and at (0,1); the widget with no
  // bitmap leaves (2,1) and (3,1) black.
  a.Draw(0, 0, 0.0f);
  b.Draw(2, 0, 0.0f);
  b.Draw(0, 1, 0.0f);
  none.Draw(2, 1, 0.0f);  // draws nothing
  std::vector<std::string> rows;
  for (int y = 0; y < 2; ++y) {
    std::string row;
    for (int x = 0; x < 4; ++x) {
      unsigned char px[4];
      device.GetPixel(x, y, px);
      char hex[8];
      // Only the first three bytes of each pixel are printed.
      std::snprintf(hex, sizeof hex, "%02x%02x%02x ", px[0], px[1], px[2]);
      row += hex;
    }
    rows.push_back(row);
  }
  EXPECT_EQ((std::vector<std::string>{"ff0000 00ff00 0000ff ffffff ",
                                      "0000ff ffffff 000000 000000 "}),
            rows);
}

}  // namespace
