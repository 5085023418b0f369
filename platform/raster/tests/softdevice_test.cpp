// The software device of the renderer stand-in, checked through the BMP
// files it saves.
#include "platform/raster/raster.h"
#include "platform/raster/softdevice.h"

#include "base/bitmap.h"
#include "testing/bmp_fixture.h"
#include "testing/scratch.h"
#include "testing/test_font.h"

#ifdef VELTO_RASTER_RESOURCES
#include "resources/resourcemanager.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

using velto::testing::ReadFileBytes;
using Rows = std::vector<std::string>;

// The texels of a saved canvas, top row first, each texel "rrggbb" and the
// texels of a row separated by spaces. The file must be the 24-bit BMP with
// the 12-byte core header that the base library writes (texels at 29).
Rows SavedRows(SoftRasterDevice& device) {
  EXPECT_EQ(1, device.SaveBMP("canvas.bmp"));
  const std::vector<unsigned char> f = ReadFileBytes("canvas.bmp");
  const int w = device.CanvasWidth();
  const int h = device.CanvasHeight();
  const size_t rowBytes = (3 * static_cast<size_t>(w) + 3) / 4 * 4;
  EXPECT_EQ(29 + rowBytes * h, f.size());
  if (f.size() != 29 + rowBytes * h) return {};
  Rows rows;
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = &f[29 + rowBytes * (h - 1 - y)];  // stored bottom-up
    std::string text;
    for (int x = 0; x < w; ++x) {
      char texel[8];
      std::snprintf(texel, sizeof texel, "%02x%02x%02x", row[3 * x + 2], row[3 * x + 1],
                    row[3 * x]);
      text += (x ? " " : "") + std::string(texel);
    }
    rows.push_back(text);
  }
  return rows;
}

V_BitMap MakeBitmap(BitMapType type, unsigned w, unsigned h, std::vector<unsigned char> texels,
                    const V_Pal* pal = nullptr) {
  V_BitMap b(type, w, h, pal);
  std::copy(texels.begin(), texels.end(), b.pixels);
  return b;
}

TEST(SoftDevice, SavedCanvasIsA24BitBmp) {
  SoftRasterDevice device(2, 2);
  device.SetFillColor(V_Color(0x11, 0x22, 0x33));
  device.FillRect(0, 0, 1, 1);
  ASSERT_EQ(1, device.SaveBMP("canvas.bmp"));
  const std::vector<unsigned char> expected = {
      'B', 'M', 0, 0, 0, 0,   // magic, file size (the base library writes 0)
      0, 0, 0, 0,             // reserved
      29, 0, 0, 0,            // texel offset
      12, 0, 0, 0,            // core header size
      2, 0, 2, 0,             // width, height
      1, 0, 24, 0,            // planes, bits per texel
      0, 0, 0,                // filler before the texels
      0, 0, 0, 0, 0, 0, 0, 0,               // bottom row, b g r, padding
      0x33, 0x22, 0x11, 0, 0, 0, 0, 0,      // top row
  };
  EXPECT_EQ(expected, ReadFileBytes("canvas.bmp"));
}

TEST(SoftDevice, FillCoversTheHalfOpenRectangleInEitherCornerOrder) {
  SoftRasterDevice device(4, 3);
  device.SetFillColor(V_Color(255, 0, 0));
  device.FillRect(3, 2, 1, 0);
  EXPECT_EQ((Rows{"000000 ff0000 ff0000 000000",
                  "000000 ff0000 ff0000 000000",
                  "000000 000000 000000 000000"}),
            SavedRows(device));
}

struct BlendCase {
  float alpha;
  const char* expected;  // (200, 0, 50) over (100, 100, 100)
};

TEST(SoftDevice, FillBlendsAtTheAlpha) {
  const BlendCase cases[] = {
      {1.0f, "c80032"}, {0.5f, "96324b"}, {0.25f, "7d4b58"},
      {0.0f, "646464"}, {2.0f, "c80032"}, {-1.0f, "646464"},
      // An alpha that is not a number covers nothing.
      {std::numeric_limits<float>::quiet_NaN(), "646464"},
  };
  for (const BlendCase& c : cases) {
    SoftRasterDevice device(1, 1);
    device.Clear(V_Color(100, 100, 100));
    device.SetFillColor(V_Color(200, 0, 50));
    device.SetAlpha(c.alpha);
    device.FillRect(0, 0, 1, 1);
    EXPECT_EQ(Rows{c.expected}, SavedRows(device)) << "alpha " << c.alpha;
  }
}

struct ClipCase {
  const char* side;
  int x0, y0, x1, y1;  // the fill
  Rows expected;       // clip rectangle (1, 1, 3, 2)
};

TEST(SoftDevice, ClippingCutsEachSide) {
  const ClipCase cases[] = {
      {"left", 0, 1, 2, 2, {"000 000 000 000 000", "000 fff 000 000 000", "000 000 000 000 000"}},
      {"right", 3, 1, 5, 2, {"000 000 000 000 000", "000 000 000 fff 000", "000 000 000 000 000"}},
      {"top", 2, 0, 3, 2, {"000 000 000 000 000", "000 000 fff 000 000", "000 000 000 000 000"}},
      {"bottom", 2, 2, 3, 3, {"000 000 000 000 000", "000 000 000 000 000", "000 000 fff 000 000"}},
      {"all", 0, 0, 5, 3, {"000 000 000 000 000", "000 fff fff fff 000", "000 fff fff fff 000"}},
  };
  for (const ClipCase& c : cases) {
    SoftRasterDevice device(5, 3);
    device.SetClipRect(1, 1, 3, 2);
    device.SetClipping(1);
    device.SetFillColor(V_Color(255, 255, 255));
    device.FillRect(c.x0, c.y0, c.x1, c.y1);
    Rows expected;
    for (const std::string& row : c.expected) {
      std::string full;
      for (char ch : row) full += ch == ' ' ? std::string(" ") : std::string(2, ch);
      expected.push_back(full);
    }
    EXPECT_EQ(expected, SavedRows(device)) << c.side;
  }
}

TEST(SoftDevice, ClippingOffDrawsEverywhereAndTheRectangleStartsAsTheCanvas) {
  SoftRasterDevice device(3, 2);
  int x, y, w, h;
  device.GetClipRect(&x, &y, &w, &h);
  EXPECT_EQ((std::vector<int>{0, 0, 3, 2}), (std::vector<int>{x, y, w, h}));
  EXPECT_EQ(0, device.GetClipping());
  device.SetClipRect(1, 1, 1, 1);
  device.SetFillColor(V_Color(0, 0, 255));
  device.FillRect(-10, -10, 10, 10);
  EXPECT_EQ((Rows{"0000ff 0000ff 0000ff", "0000ff 0000ff 0000ff"}), SavedRows(device));
}

TEST(SoftDevice, LinesIncludeBothEndsAndOutlinesStopBeforeTheFarCorner) {
  SoftRasterDevice device(5, 4);
  device.SetColor(V_Color(0, 255, 0));
  device.DrawLine(0, 0, 2, 0);
  device.DrawRect(1, 1, 5, 4);
  device.DrawLine(0, 3, 0, 3);
  EXPECT_EQ((Rows{"00ff00 00ff00 00ff00 000000 000000",
                  "000000 00ff00 00ff00 00ff00 00ff00",
                  "000000 00ff00 000000 000000 00ff00",
                  "00ff00 00ff00 00ff00 00ff00 00ff00"}),
            SavedRows(device));
  int px, py;
  device.GetPosition(&px, &py);
  EXPECT_EQ(0, px);
  EXPECT_EQ(0, py);
}

// '#' where a texel is not black, '.' where it is.
Rows Mask(const Rows& rows) {
  Rows mask;
  for (const std::string& row : rows) {
    std::string m;
    for (size_t i = 0; i < row.size(); i += 7) m += row.compare(i, 6, "000000") ? '#' : '.';
    mask.push_back(m);
  }
  return mask;
}

struct OutlineCase {
  const char* what;
  int x0, y0, x1, y1;
  Rows outline;  // on a 5 x 4 canvas
};

TEST(SoftDevice, OutlineIsTheBorderOfWhatTheFillCovers) {
  const OutlineCase cases[] = {
      {"the whole canvas", 0, 0, 5, 4, {"#####", "#...#", "#...#", "#####"}},
      {"corners in reverse order", 4, 3, 1, 0, {".###.", ".#.#.", ".###.", "....."}},
      {"one column", 2, 1, 3, 4, {".....", "..#..", "..#..", "..#.."}},
      {"one row", 0, 2, 3, 3, {".....", ".....", "###..", "....."}},
      {"one pixel", 4, 3, 5, 4, {".....", ".....", ".....", "....#"}},
      {"off the top left", -2, -1, 2, 2, {".#...", "##...", ".....", "....."}},
      {"past the bottom right", 3, 2, 9, 9, {".....", ".....", "...##", "...#."}},
      {"no width", 1, 1, 1, 3, {".....", ".....", ".....", "....."}},
      {"no height", 1, 2, 4, 2, {".....", ".....", ".....", "....."}},
  };
  for (const OutlineCase& c : cases) {
    SoftRasterDevice outline(5, 4);
    outline.SetColor(V_Color(255, 255, 0));
    outline.DrawRect(c.x0, c.y0, c.x1, c.y1);
    const Rows drawn = Mask(SavedRows(outline));
    SoftRasterDevice fill(5, 4);
    fill.SetFillColor(V_Color(255, 255, 0));
    fill.FillRect(c.x0, c.y0, c.x1, c.y1);
    const Rows filled = Mask(SavedRows(fill));
    EXPECT_EQ(c.outline, drawn) << c.what;
    // Every outline texel lies in the fill, and the fill's first and last
    // texel of each row belong to the outline.
    for (size_t y = 0; y < filled.size() && y < drawn.size(); ++y) {
      for (size_t x = 0; x < filled[y].size(); ++x) {
        if (drawn[y][x] == '#') {
          EXPECT_EQ('#', filled[y][x]) << c.what << " at " << x << "," << y;
        }
      }
      const size_t first = filled[y].find('#');
      if (first != std::string::npos && std::min(c.x0, c.x1) >= 0) {
        EXPECT_EQ('#', drawn[y][first]) << c.what << " row " << y;
      }
    }
  }
}

TEST(SoftDevice, OutlineAtAHalfAlphaBlendsEachTexelOnce) {
  SoftRasterDevice device(2, 2);
  device.Clear(V_Color(100, 100, 100));
  device.SetColor(V_Color(200, 0, 50));
  device.SetAlpha(0.5f);
  device.DrawRect(0, 0, 2, 2);
  EXPECT_EQ((Rows{"96324b 96324b", "96324b 96324b"}), SavedRows(device));
}

TEST(SoftDevice, ClippedLineStopsAtTheRectangle) {
  SoftRasterDevice device(4, 1);
  device.SetClipRect(1, 0, 2, 1);
  device.SetClipping(1);
  device.SetColor(V_Color(255, 255, 0));
  device.DrawLine(-100000, 0, 100000, 0);
  EXPECT_EQ((Rows{"000000 ffff00 ffff00 000000"}), SavedRows(device));
}

TEST(SoftDevice, OutlinesFromTheEdgesOfTheIntRange) {
  // Corners as far out as an int goes: only the parts on the canvas show.
  SoftRasterDevice device(4, 3);
  device.SetColor(V_Color(0, 255, 0));
  device.DrawRect(std::numeric_limits<int>::min(), std::numeric_limits<int>::min(), 3, 2);
  device.DrawLine(std::numeric_limits<int>::max(), 2, std::numeric_limits<int>::min(), 2);
  EXPECT_EQ((Rows{"000000 000000 00ff00 000000",
                  "00ff00 00ff00 00ff00 000000",
                  "00ff00 00ff00 00ff00 00ff00"}),
            SavedRows(device));
}

TEST(SoftDevice, EachTextureTypeIsSampledAtTheNearestTexel) {
  V_Pal pal;
  pal.SetRed(1, 63);
  pal.SetGreen(2, 10);
  pal.SetBlue(3, 1);
  struct Case {
    const char* type;
    V_BitMap bitmap;
    Rows expected;  // the 2 x 1 texture drawn 4 x 1 over grey (100, 100, 100)
  };
  const Case cases[] = {
      {"palette", MakeBitmap(V_BMT_Palette, 2, 1, {1, 2}, &pal),
       {"fc0000 fc0000 002800 002800"}},
      {"alpha", MakeBitmap(V_BMT_Alpha, 2, 1, {255, 0}), {"ffffff ffffff 646464 646464"}},
      {"palette alpha", MakeBitmap(V_BMT_PaletteAlpha, 2, 1, {3, 255, 1, 128}, &pal),
       {"000004 000004 b03232 b03232"}},
      {"true colour", MakeBitmap(V_BMT_TrueColour, 2, 1, {1, 2, 3, 4, 5, 6}),
       {"010203 010203 040506 040506"}},
      {"true colour alpha", MakeBitmap(V_BMT_TrueColourAlpha, 2, 1, {200, 0, 0, 128, 0, 0, 0, 0}),
       {"963232 963232 646464 646464"}},
  };
  for (const Case& c : cases) {
    SoftRasterDevice device(4, 1);
    device.Clear(V_Color(100, 100, 100));
    const uint32_t handle = device.AddTexture(&c.bitmap, V_Name(c.type));
    ASSERT_EQ(0u, handle) << c.type;
    EXPECT_STREQ(c.type, device.GetTextureName(handle));
    device.MoveTo(0, 0);
    device.DrawBitmap(handle, 4, 1);
    EXPECT_EQ(c.expected, SavedRows(device)) << c.type;
  }
}

// A 2 x 2 true-colour texture (red, green / blue, white), added as "quad"
// and selected.
uint32_t AddQuad(SoftRasterDevice& device) {
  const V_BitMap b = MakeBitmap(V_BMT_TrueColour, 2, 2,
                                {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
  const uint32_t handle = device.AddTexture(&b, V_Name("quad"));
  device.SetTexture(handle);
  return handle;
}

TEST(SoftDevice, TexturedRectAndBitmapPosition) {
  SoftRasterDevice device(4, 3);
  const uint32_t handle = AddQuad(device);
  // The right half of the texture, upside down, over 2 x 2 texels.
  device.DrawTexturedRect(0, 0, 2, 2, 0.5f, 1.0f, 1.0f, 0.0f);
  device.MoveTo(2, 2);
  device.DrawBitmap(handle, 2, 1);  // one row: the texel rows tie, the lower wins
  EXPECT_EQ((Rows{"ffffff ffffff 000000 000000",
                  "00ff00 00ff00 000000 000000",
                  "000000 000000 0000ff ffffff"}),
            SavedRows(device));
}

TEST(SoftDevice, TexturesByName) {
  SoftRasterDevice device(1, 1);
  const V_BitMap a = MakeBitmap(V_BMT_Alpha, 1, 1, {1});
  EXPECT_EQ(V_3DRasterDevice::kNoTexture, device.GetTextureHandle("a"));
  EXPECT_EQ(0u, device.AddTexture(&a, V_Name("a")));
  EXPECT_EQ(1u, device.AddTexture(&a, V_Name("b")));
  EXPECT_EQ(0u, device.AddTexture(&a, V_Name("a")));  // the same name keeps its handle
  EXPECT_EQ(1u, device.GetTextureHandle("b"));
  EXPECT_STREQ("", device.GetTextureName(2));
  EXPECT_EQ(V_3DRasterDevice::kNoTexture, device.AddTexture(nullptr, V_Name("c")));
  const V_BitMap empty;
  EXPECT_EQ(V_3DRasterDevice::kNoTexture, device.AddTexture(&empty, V_Name("c")));
  device.ReleaseTextures();
  EXPECT_EQ(V_3DRasterDevice::kNoTexture, device.GetTextureHandle("a"));
}

TEST(SoftDevice, GlyphInTheTextColourMovesThePosition) {
  SoftRasterDevice device(6, 2);
  // A 4 x 2 alpha image with a 2 x 2 glyph at (1, 0): in units of the image
  // height the cell is 1.0 wide, 256 pixels at scale 1, 2 at scale 1/128.
  const V_BitMap image = MakeBitmap(V_BMT_Alpha, 4, 2, {0, 255, 128, 0,  //
                                                        0, 0, 255, 0});
  const uint32_t handle = device.AddTexture(&image, V_Name("font.bmp"));
  velto::testing::TestFont font("font.bmp", handle, 4, 2);
  font.Cell('g') = {0.5f, 0.0f, 1.0f, 1.0f};
  device.SetFont(&font);
  device.SetTextFlags(V_TEXT_Plain | V_TEXT_Scaled);
  device.SetTextScale(1.0f / 128, 1.0f / 128);
  device.SetTextColor(V_Color(0, 0, 200));
  device.MoveTo(1, 0);
  EXPECT_EQ(1, device.DrawText("gg"));
  EXPECT_EQ((Rows{"000000 0000c8 000064 0000c8 000064 000000",
                  "000000 000000 0000c8 000000 0000c8 000000"}),
            SavedRows(device));
  int x, y;
  device.GetPosition(&x, &y);
  EXPECT_EQ(5, x);
  EXPECT_EQ(0, y);
  device.SetFont(nullptr);
}

struct FarGlyphCase {
  const char* what;
  int x, y;     // where the glyph starts
  int w, h;     // its size in pixels
  Rows shown;   // on a 3 x 2 canvas
  int endX;     // the position after it
};

TEST(SoftDevice, GlyphsReachingFarPastTheCanvasShowTheirPartOnIt) {
  // One opaque texel stretched over the glyph, so every pixel it covers on
  // the canvas shows. Glyphs that start further out than twice the largest
  // canvas used to be given up before they reached it.
  const FarGlyphCase cases[] = {
      {"from far left", -40000, 0, 40002, 2, {"0000c8 0000c8 000000", "0000c8 0000c8 000000"}, 2},
      {"from far above", 1, -40000, 1, 40001, {"000000 0000c8 000000", "000000 000000 000000"}, 2},
      {"to far right", 1, 1, 1000000000, 1, {"000000 000000 000000", "000000 0000c8 0000c8"},
       1000000001},
      {"wholly right of the canvas", 3, 0, 1000000, 2,
       {"000000 000000 000000", "000000 000000 000000"}, 1000003},
  };
  for (const FarGlyphCase& c : cases) {
    SoftRasterDevice device(3, 2);
    const V_BitMap image = MakeBitmap(V_BMT_Alpha, 1, 1, {255});
    const uint32_t handle = device.AddTexture(&image, V_Name("font.bmp"));
    velto::testing::TestFont font("font.bmp", handle, 1, 1);
    font.Cell('g') = {0.0f, 0.0f, 1.0f, 1.0f};
    device.SetFont(&font);
    device.SetTextFlags(V_TEXT_Plain | V_TEXT_Scaled);
    // Exact in float: the sizes are whole multiples of 1/256.
    device.SetTextScale(static_cast<float>(c.w) / 256.0f, static_cast<float>(c.h) / 256.0f);
    device.SetTextColor(V_Color(0, 0, 200));
    device.MoveTo(c.x, c.y);
    EXPECT_EQ(1, device.DrawText("g")) << c.what;
    EXPECT_EQ(c.shown, SavedRows(device)) << c.what;
    int x, y;
    device.GetPosition(&x, &y);
    EXPECT_EQ(c.endX, x) << c.what;
    device.SetFont(nullptr);
  }
}

TEST(SoftDevice, FlatTriangle) {
  SoftRasterDevice device(4, 4);
  device.DrawTriangle(0, 0, 0, 4, 0, 0, 0, 4, 0, 1.0f, 0.5f, 0.0f, nullptr);
  EXPECT_EQ((Rows{"ff8000 ff8000 ff8000 ff8000",
                  "ff8000 ff8000 ff8000 000000",
                  "ff8000 ff8000 000000 000000",
                  "ff8000 000000 000000 000000"}),
            SavedRows(device));
}

TEST(SoftDevice, TheCHooksDriveTheInstalledDevice) {
  EXPECT_EQ(&SoftwareDevice(), V_3D_raster_device);
  EXPECT_EQ(0, VRaster_SetCanvasSize(0, 5));
  EXPECT_EQ(0, VRaster_SetCanvasSize(5, 16385));
  ASSERT_EQ(1, VRaster_SetCanvasSize(3, 2));
  EXPECT_EQ(3, VRaster_GetCanvasWidth());
  EXPECT_EQ(2, VRaster_GetCanvasHeight());
  VRaster_Clear(1, 2, 3);
  unsigned char rgb[3] = {};
  EXPECT_EQ(1, VRaster_GetPixel(2, 1, rgb));
  EXPECT_EQ(1, rgb[0]);
  EXPECT_EQ(2, rgb[1]);
  EXPECT_EQ(3, rgb[2]);
  EXPECT_EQ(0, VRaster_GetPixel(3, 0, rgb));
  EXPECT_EQ(1, VRaster_SaveBMP("hook.bmp"));
  EXPECT_EQ(29u + 2 * 12, ReadFileBytes("hook.bmp").size());
  EXPECT_EQ(0, VRaster_SaveBMP("no/such/folder/hook.bmp"));
  V_3D_raster_device = nullptr;
  VRaster_InstallSoftwareDevice();
  EXPECT_EQ(&SoftwareDevice(), V_3D_raster_device);
  VRaster_SetCanvasSize(640, 480);
}

TEST(SoftDevice, UnknownNamesFromTheResourceManager) {
  velto::testing::BmpFixture fixture;
  fixture.width = 2;
  fixture.height = 1;
  fixture.texels = {0x102030, 0x405060};
  velto::testing::WriteFileBytes("ladrillo.bmp", velto::testing::MakeBmp(fixture));
  SoftRasterDevice device(2, 1);
#ifdef VELTO_RASTER_RESOURCES
  // Located by the bitmap widget or the font server, loaded by the device.
  const V_Name name("ladrillo");
  ASSERT_EQ(1u, V_resource_manager.LocateResourceIn(V_Name("ladrillo.bmp"), &name, 3));
  const uint32_t handle = device.GetTextureHandle("ladrillo");
  ASSERT_EQ(0u, handle);
  EXPECT_EQ(0u, device.GetTextureHandle("ladrillo"));
  device.DrawBitmap(handle, 2, 1);
  EXPECT_EQ((Rows{"102030 405060"}), SavedRows(device));
  EXPECT_EQ(nullptr, V_resource_manager.GetLocation(3, 0)->GetLoaded());
#else
  // The earlier family has no resource manager: the widget library adds its
  // images itself.
  EXPECT_EQ(V_3DRasterDevice::kNoTexture, device.GetTextureHandle("ladrillo.bmp"));
#endif
  EXPECT_EQ(V_3DRasterDevice::kNoTexture, device.GetTextureHandle("nothing"));
}

}  // namespace

namespace {

// A texture mapping as the model library lays it out: the texture handle,
// then u at the three corners, then v.
struct MappingFields {
  uint32_t texture;
  float u[3];
  float v[3];
};

TEST(SoftDevice, TextureCoordinatesThatAreNotANumberTakeTheFirstTexel) {
  SoftRasterDevice device(2, 2);
  const uint32_t handle = AddQuad(device);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Coordinates come from scripts and model files as they are.
  device.DrawTexturedRect(0, 0, 2, 1, nan, nan, 1.0f, 1.0f);
  const MappingFields m{handle, {nan, nan, nan}, {nan, nan, nan}};
  device.DrawTriangle(0, 1, 0, 2, 1, 0, 0, 3, 0, 1.0f, 1.0f, 1.0f,
                      reinterpret_cast<const V_TexMapping*>(&m));
  EXPECT_EQ((Rows{"ff0000 ff0000", "ff0000 ff0000"}), SavedRows(device));
}

}  // namespace

namespace {

// A corner far outside the canvas (a projection close to the eye) still
// fills the part of the triangle that lies on it.
TEST(SoftDevice, TriangleReachingFarOutsideIsCutToTheCanvas) {
  struct Case {
    const char* label;
    float corners[6];
  };
  const Case cases[] = {
      {"far right", {0, 0, 1e30f, 0, 0, 4}},
      {"far down", {0, 0, 4, 0, 0, 1e30f}},
      {"far left and up", {4, 4, -1e30f, 4, 4, -1e30f}},
  };
  for (const Case& c : cases) {
    SoftRasterDevice device(4, 4);
    const float* p = c.corners;
    device.DrawTriangle(p[0], p[1], 0, p[2], p[3], 0, p[4], p[5], 0, 0.0f, 1.0f, 0.0f, nullptr);
    unsigned char rgba[4] = {};
    ASSERT_TRUE(device.GetPixel(1, 1, rgba)) << c.label;
    EXPECT_EQ(255, rgba[1]) << c.label;
  }
}

}  // namespace
