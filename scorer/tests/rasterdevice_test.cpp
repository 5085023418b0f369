// The renderer device's own bodies: defaults, outlines and text drawing,
// observed through the recording device.
#include "scorer/rasterdevice.h"
#include "testing/recording_device.h"
#include "testing/test_font.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using velto::testing::RecordingRasterDevice;
using velto::testing::ScopedRasterDevice;
using velto::testing::TestFont;
using Calls = std::vector<std::string>;

// 'A' is 8 x 12 pixels at (1, 1) of a 256-pixel image, 'B' 4 x 12 at (10, 1).
TestFont* MakeFont() {
  // The second constructor argument comes back as SetTexture(7) in the DrawText sequences. Each
  // cell is x, y, width and height as fractions of the 256-pixel image, so 'A' at pixel 1 is 1/256
  // and its 8-pixel width is 8/256.
  auto* font = new TestFont("fuente.bmp", 7);
  font->Cell('A') = {1.0f / 256, 1.0f / 256, 8.0f / 256, 12.0f / 256};
  font->Cell('B') = {10.0f / 256, 1.0f / 256, 4.0f / 256, 12.0f / 256};
  return font;
}

// These are the cells as the recorder prints them. 'A' is 1/256 = 0.00390625, 8/256 = 0.03125 and
// 12/256 = 0.046875, and 'B' starts at 10/256 = 0.0390625 and is 4/256 = 0.015625 wide.
const std::string kCellA = "0.00390625,0.00390625,0.03125,0.046875";
const std::string kCellB = "0.0390625,0.00390625,0.015625,0.046875";

// Every getter runs before any setter, so each expectation is the new device's starting value. The
// outputs start at values other than the expected ones, so a getter that wrote nothing would fail.
TEST(RasterDevice, NewDeviceDefaults) {
  RecordingRasterDevice device;
  int x = -1, y = -1, dx = 0, dy = 0, a = 0, b = 0, c = 0, d = 0;
  float sx = 0, sy = 0;
  device.GetPosition(&x, &y);
  device.GetTextShadowOffset(&dx, &dy);
  device.GetTextScale(&sx, &sy);
  device.GetFourValues(&a, &b, &c, &d);
  // Starting at -1 makes an untouched output fail the check against 0.
  int cx = -1, cy = -1, cw = -1, ch = -1;
  device.GetClipRect(&cx, &cy, &cw, &ch);
  EXPECT_EQ(0, device.GetClipping());
  EXPECT_EQ(0, x);
  EXPECT_EQ(0, y);
  EXPECT_EQ(2, device.GetTextFlags());
  EXPECT_EQ(0, device.GetTextValue());
  EXPECT_EQ(2, dx);
  EXPECT_EQ(2, dy);
  EXPECT_EQ(1.0f, sx);
  EXPECT_EQ(1.0f, sy);
  EXPECT_EQ((std::vector<int>{3, 3, 3, 3}), (std::vector<int>{a, b, c, d}));
  // Left unset once and read later: now 0.
  EXPECT_EQ(0, device.GetDeviceValue());
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), (std::vector<int>{cx, cy, cw, ch}));
  EXPECT_EQ(nullptr, device.GetFont());
}

// Each value differs from the defaults checked above, including negative values and a non-unit
// scale. A getter that ignored its setter and returned the default would therefore fail.
TEST(RasterDevice, GettersGiveWhatTheSettersStored) {
  RecordingRasterDevice device;
  TestFont* font = MakeFont();
  device.SetFont(font);
  device.SetTextFlags(0x17);
  device.SetTextValue(-5);
  device.SetTextShadowOffset(-1, 4);
  device.SetTextScale(0.5f, 3.0f);
  device.SetFourValues(1, 2, 3, 4);
  device.SetClipRect(10, 20, 30, 40);
  device.SetDeviceValue(9);
  device.MoveTo(7, 8);
  int v[4], x, y, dx, dy;
  float sx, sy;
  EXPECT_EQ(font, device.GetFont());
  EXPECT_EQ(0x17, device.GetTextFlags());
  EXPECT_EQ(-5, device.GetTextValue());
  device.GetTextShadowOffset(&dx, &dy);
  EXPECT_EQ(-1, dx);
  EXPECT_EQ(4, dy);
  device.GetTextScale(&sx, &sy);
  EXPECT_EQ(0.5f, sx);
  EXPECT_EQ(3.0f, sy);
  device.GetFourValues(&v[0], &v[1], &v[2], &v[3]);
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), (std::vector<int>(v, v + 4)));
  device.GetClipRect(&v[0], &v[1], &v[2], &v[3]);
  EXPECT_EQ((std::vector<int>{10, 20, 30, 40}), (std::vector<int>(v, v + 4)));
  EXPECT_EQ(9, device.GetDeviceValue());
  device.GetPosition(&x, &y);
  EXPECT_EQ(7, x);
  EXPECT_EQ(8, y);
  // The float form truncates toward zero.
  device.MoveTo(-2.75f, 3.5f);
  device.GetPosition(&x, &y);
  EXPECT_EQ(-2, x);
  EXPECT_EQ(3, y);
  // The font is unset from the device before it is deleted, so the device holds no pointer to the
  // freed font.
  device.SetFont(nullptr);
  delete font;
}

TEST(RasterDevice, MeasuresPastTheIntRangeStayAtItsEdge) {
  // Cells are measured in units of the image's height, so a wide, low image
  // gives glyphs wider and higher than an int holds in pixels.
  TestFont font("F", 0);
  // By the 'b' numbers the unit is 256 pixels (0.5 gives 128 per glyph and 0.25 gives 64). So 1e7
  // units is about 2.56e9 pixels, above INT_MAX, and both width and height clamp to INT_MAX.
  font.Cell('a') = {0.0f, 0.0f, 1e7f, 1e7f};
  font.Cell('b') = {0.0f, 0.0f, 0.5f, 0.25f};
  EXPECT_EQ(INT_MAX, font.GetTextWidth(V_Name("a")));
  EXPECT_EQ(INT_MAX, font.GetHeight('a'));
  EXPECT_EQ(256, font.GetTextWidth(V_Name("bb")));
  EXPECT_EQ(64, font.GetHeight('b'));
  // The text's position and the shadow's offset stay at the edge.
  RecordingRasterDevice device;
  device.SetFont(&font);
  device.SetTextFlags(1);  // the shadow pass alone
  // From INT_MAX the shadow offset and each glyph's advance would overflow. The two recorded
  // MoveTo calls, to the shadow point and back, must both stay at INT_MAX.
  device.MoveTo(INT_MAX, INT_MAX);
  // Clear drops what was recorded so far, so only the calls made by DrawText are compared.
  device.Clear();
  device.DrawText("ab");
  EXPECT_EQ((Calls{"MoveTo(2147483647,2147483647)", "MoveTo(2147483647,2147483647)"}),
            device.CallsNamed("MoveTo"));
}

TEST(RasterDevice, DrawRectDrawsFourLinesAndKeepsThePosition) {
  RecordingRasterDevice device;
  device.MoveTo(5, 6);
  device.Clear();
  device.DrawRect(1, 2, 30, 40);
  // The sides go from (1,2) across the top, down the right, back along the bottom and up the left.
  // Each LineTo is followed by its DrawLine and a MoveTo to its end point, and the position read
  // at the start, (5,6), is restored last.
  EXPECT_EQ((Calls{"DrawRect(1,2,30,40)", "GetPosition()", "MoveTo(1,2)",
                   "LineTo(30,2)", "DrawLine(1,2,30,2)", "MoveTo(30,2)",
                   "LineTo(30,40)", "DrawLine(30,2,30,40)", "MoveTo(30,40)",
                   "LineTo(1,40)", "DrawLine(30,40,1,40)", "MoveTo(1,40)",
                   "LineTo(1,2)", "DrawLine(1,40,1,2)", "MoveTo(1,2)",
                   "MoveTo(5,6)"}),
            device.Calls());
}

// expected is the complete recorded call list after Clear, starting with the recorder's own
// DrawText entry.
struct TextCase {
  const char* label;
  int flags;
  bool setScale;  // SetTextScale(2, 3) before drawing
  Calls expected;
};

class DrawTextSequence : public ::testing::TestWithParam<TextCase> {};

// The colour (200,100,50) is what the shadow pass saves and puts back. A scale of (2,3), when set,
// appears as the fifth and sixth DrawChar arguments.
TEST_P(DrawTextSequence, CallsInOrder) {
  const TextCase& tc = GetParam();
  RecordingRasterDevice device;
  TestFont* font = MakeFont();
  device.SetFont(font);
  device.SetTextFlags(tc.flags);
  if (tc.setScale) device.SetTextScale(2.0f, 3.0f);
  device.SetTextColor(V_Color(200, 100, 50));
  device.MoveTo(10, 20);
  device.Clear();
  // The return is 1 for every flag value here, even 0 where no glyph is drawn. Only a missing font
  // gives 0.
  EXPECT_EQ(1, device.DrawText("AB"));
  EXPECT_EQ(tc.expected, device.Calls()) << tc.label;
  device.SetFont(nullptr);
  delete font;
}

// These are DrawChar prefixes: the glyph's cell, the scale 1,1, and then the last argument that
// each case closes.
const std::string kA1 = "DrawChar(" + kCellA + ",1,1,";
const std::string kB1 = "DrawChar(" + kCellB + ",1,1,";

// The cases show how the flag bits act. Bit 1 adds the shadow pass at the default (2,2) offset, so
// (10,20) becomes (12,22), and bit 2 adds the plain pass. Bit 4 applies a scale, and 0x10 adds a
// pass that hands the whole flags value (0x12 = 18) to each DrawChar. With 0 nothing is drawn
// between BeginDraw and EndDraw.
INSTANTIATE_TEST_SUITE_P(
    Flags, DrawTextSequence,
    ::testing::Values(
        // Shadow in black at the offset, colour and position put back, then
        // the plain pass from the same point, ending after the text.
        TextCase{"3", 3, false,
                 {"DrawText(\"AB\")", "SetTexture(7)", "BeginDraw()", "GetTextColor()",
                  "GetPosition()", "MoveTo(12,22)", "SetTextColor(0,0,0)",
                  "SetRenderMode(512)", kA1 + "0)", kB1 + "0)", "MoveTo(10,20)",
                  "SetTextColor(200,100,50)", "SetRenderMode(512)", kA1 + "0)", kB1 + "0)",
                  "EndDraw()"}},
        TextCase{"0", 0, false,
                 {"DrawText(\"AB\")", "SetTexture(7)", "BeginDraw()", "EndDraw()"}},
        // The flag pass hands the whole flags over and puts the position back.
        TextCase{"0x12", 0x12, false,
                 {"DrawText(\"AB\")", "SetTexture(7)", "BeginDraw()", "GetPosition()",
                  "SetRenderMode(512)", kA1 + "18)", kB1 + "18)", "MoveTo(10,20)",
                  "SetRenderMode(512)", kA1 + "0)", kB1 + "0)", "EndDraw()"}},
        TextCase{"6 scaled", 6, true,
                 {"DrawText(\"AB\")", "SetTexture(7)", "BeginDraw()", "SetRenderMode(512)",
                  "DrawChar(" + kCellA + ",2,3,0)", "DrawChar(" + kCellB + ",2,3,0)",
                  "EndDraw()"}},
        // Without flag 4 a scale that was set is not used.
        TextCase{"2 scale ignored", 2, true,
                 {"DrawText(\"AB\")", "SetTexture(7)", "BeginDraw()", "SetRenderMode(512)",
                  kA1 + "0)", kB1 + "0)", "EndDraw()"}},
        // Flag 4 without a scale set: 1.0, 1.0.
        TextCase{"6 default scale", 6, false,
                 {"DrawText(\"AB\")", "SetTexture(7)", "BeginDraw()", "SetRenderMode(512)",
                  kA1 + "0)", kB1 + "0)", "EndDraw()"}}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return "Case" + std::to_string(info.index); });

// Flags 3 run the shadow pass first, but that pass ends by moving back to (10,20). Only the plain
// pass's advances count toward the final position.
TEST(RasterDevice, DrawTextLeavesThePositionAfterTheText) {
  RecordingRasterDevice device;
  TestFont* font = MakeFont();
  device.SetFont(font);
  device.SetTextFlags(3);
  device.MoveTo(10, 20);
  device.DrawText("AB");
  EXPECT_EQ(22, device.PositionX());  // 10 + 8 + 4
  EXPECT_EQ(20, device.PositionY());
  device.SetFont(nullptr);
  delete font;
}

// Without a font nothing follows the recorder's own entry: no SetTexture, no BeginDraw and no
// EndDraw.
TEST(RasterDevice, DrawTextWithoutAFontGivesZeroAndCallsNothing) {
  RecordingRasterDevice device;
  device.Clear();
  EXPECT_EQ(0, device.DrawText("AB"));
  EXPECT_EQ((Calls{"DrawText(\"AB\")"}), device.Calls());
}

TEST(RasterDevice, EmptyTextStillBracketsTheBatch) {
  RecordingRasterDevice device;
  TestFont* font = MakeFont();
  device.SetFont(font);
  device.SetTextFlags(3);
  device.SetTextColor(V_Color(1, 2, 3));
  device.MoveTo(4, 5);
  device.Clear();
  // Both passes still run on empty text, moving from (4,5) to the shadow point (6,7) and back and
  // restoring the colour (1,2,3). No DrawChar is recorded.
  EXPECT_EQ(1, device.DrawText(""));
  EXPECT_EQ((Calls{"DrawText(\"\")", "SetTexture(7)", "BeginDraw()", "GetTextColor()",
                   "GetPosition()", "MoveTo(6,7)", "SetTextColor(0,0,0)", "SetRenderMode(512)",
                   "MoveTo(4,5)", "SetTextColor(1,2,3)", "SetRenderMode(512)", "EndDraw()"}),
            device.Calls());
  device.SetFont(nullptr);
  delete font;
}

TEST(RasterDevice, HighBytesUseTheirOwnGlyphCells) {
  RecordingRasterDevice device;
  TestFont* font = MakeFont();
  // 0xE1 gets a cell that no other code shares, so the recorded DrawChar shows exactly which cell
  // was read.
  font->Cell(0xE1) = {0.5f, 0.25f, 0.125f, 0.0625f};
  // A signed char would index below the array; 0xE1 - 0x80 must not be taken either.
  font->Cell(0x61) = {9.0f, 9.0f, 9.0f, 9.0f};
  device.SetFont(font);
  device.Clear();
  device.DrawText("\xE1");
  EXPECT_EQ((Calls{"DrawChar(0.5,0.25,0.125,0.0625,1,1,0)"}), device.CallsNamed("DrawChar"));
  device.SetFont(nullptr);
  delete font;
}

TEST(RasterDevice, GuardPutsThePreviousDeviceBack) {
  // The global is saved first so the test can confirm that nested guards, including one that
  // installs nullptr, leave it as it was.
  V_3DRasterDevice* before = V_3D_raster_device;
  RecordingRasterDevice a;
  RecordingRasterDevice b;
  {
    ScopedRasterDevice outer(&a);
    EXPECT_EQ(&a, V_3D_raster_device);
    {
      ScopedRasterDevice inner(&b);
      EXPECT_EQ(&b, V_3D_raster_device);
      EXPECT_EQ(&a, inner.Previous());
    }
    EXPECT_EQ(&a, V_3D_raster_device);
    // A guard may install nullptr. Leaving the scope undoes this guard and then the outer one, in
    // reverse order of construction.
    ScopedRasterDevice none(nullptr);
    EXPECT_EQ(nullptr, V_3D_raster_device);
  }
  EXPECT_EQ(before, V_3D_raster_device);
}

// Handles follow first appearance: Preload gives 'grass' 0, 'rock' then gets 1, and adding 'grass'
// again returns its existing 0. An unknown name gives kNoTexture, and an unknown handle gives the
// empty name.
TEST(RecordingDevice, TextureTableNumbersNamesFromZero) {
  RecordingRasterDevice device;
  EXPECT_EQ(0u, device.Preload("grass"));
  EXPECT_EQ(1u, device.AddTexture(nullptr, V_Name("rock")));
  EXPECT_EQ(0u, device.AddTexture(nullptr, V_Name("grass")));
  EXPECT_EQ(1u, device.GetTextureHandle("rock"));
  EXPECT_EQ(V_3DRasterDevice::kNoTexture, device.GetTextureHandle("sand"));
  EXPECT_STREQ("rock", device.GetTextureName(1));
  EXPECT_STREQ("", device.GetTextureName(2));
  // No Clear ran, yet Preload is absent from the list while the other texture calls are present,
  // so Preload leaves no record.
  EXPECT_EQ((Calls{"AddTexture(NULL,\"rock\")", "AddTexture(NULL,\"grass\")",
                   "GetTextureHandle(\"rock\")", "GetTextureHandle(\"sand\")",
                   "GetTextureName(1)", "GetTextureName(2)"}),
            device.Calls());
}

}  // namespace
