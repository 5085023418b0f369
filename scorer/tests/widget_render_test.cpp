// A small widget tree drawn by the software device of the renderer stand-in.
#include "platform/raster/softdevice.h"
#include "scorer/gridwidget.h"
#include "testing/recording_device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using W = V_Widget;

std::vector<std::string> Rows(SoftRasterDevice& device) {
  std::vector<std::string> rows;
  for (int y = 0; y < device.CanvasHeight(); ++y) {
    std::string row;
    for (int x = 0; x < device.CanvasWidth(); ++x) {
      unsigned char rgba[4];
      device.GetPixel(x, y, rgba);
      // One letter per texel: . black, R red, G green, B blue, W white, h half grey over black.
      char c = '?';
      if (!rgba[0] && !rgba[1] && !rgba[2]) c = '.';
      else if (rgba[0] == 255 && !rgba[1] && !rgba[2]) c = 'R';
      else if (!rgba[0] && rgba[1] == 255 && !rgba[2]) c = 'G';
      else if (!rgba[0] && !rgba[1] && rgba[2] == 255) c = 'B';
      else if (rgba[0] == 255 && rgba[1] == 255 && rgba[2] == 255) c = 'W';
      else if (rgba[0] == 128 && rgba[1] == 128 && rgba[2] == 128) c = 'h';
      row += c;
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(WidgetRender, FrameWithChildrenAndBorder) {
  SoftRasterDevice device(8, 6);
  velto::testing::ScopedRasterDevice guard(&device);
  V_FrameWidget frame(nullptr, "F", 6, 4);
  frame.SetBorder(1);  // a white outline on the frame's own 6 x 4 texels
  V_RectWidget red(nullptr, "R", 2, 2), blue(nullptr, "B", 2, 2), grey(nullptr, "H", 3, 1);
  for (V_RectWidget* r : {&red, &blue, &grey}) r->SetSolid(1);
  red.SetColor(255, 0, 0);
  red.SetAlpha(1.0f);
  blue.SetColor(0, 0, 255);
  blue.SetAlpha(1.0f);
  grey.SetColor(255, 255, 255);
  grey.SetAlpha(0.5f);
  frame.AddWidget(&red, 1, 1, W::V_FR_AbsoluteLeft, W::V_FR_Left, W::V_FR_AbsoluteTop, W::V_FR_Top);
  // Added second, drawn first: red covers it where they overlap.
  frame.AddWidget(&blue, 2, 1, W::V_FR_AbsoluteRight, W::V_FR_Right, W::V_FR_AbsoluteBottom,
                  W::V_FR_Bottom);
  frame.AddWidget(&grey, 0.5f, 2, W::V_FR_HRelative, W::V_FR_Left, W::V_FR_AbsoluteBottom,
                  W::V_FR_Top);
  frame.Draw(1, 1, 0.0f);
  EXPECT_EQ((std::vector<std::string>{
                "........",
                ".WWWWWW.",
                ".WRRB.W.",
                ".WRRBhW.",
                ".WWWWWW.",
                "........",
            }),
            Rows(device));
}

}  // namespace
