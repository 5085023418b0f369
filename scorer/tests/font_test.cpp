// Bitmap fonts and the font server.
#include "platform/raster/softdevice.h"
#include "scorer/fontserver.h"
#include "scorer/tests/font_fixture.h"
#include "testing/recording_channel.h"
#include "testing/recording_device.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using velto::testing::CapturedMessages;
using velto::testing::FontRow;
using velto::testing::RecordingRasterDevice;
using velto::testing::SaveFontImage;
using velto::testing::ScopedRasterDevice;

// Each test uses font files of its own name: the resource manager is one
// for the whole program and keeps every location it was given.
std::string Unique(const char* stem) {
  return std::string(stem) + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bmp";
}

void ExpectCell(const V_Font::V_CharData& c, float u, float v, float w, float h) {
  EXPECT_EQ(u, c.u);
  EXPECT_EQ(v, c.v);
  EXPECT_EQ(w, c.w);
  EXPECT_EQ(h, c.h);
}

TEST(FontServer, CellsOfAGeneratedImage) {
  RecordingRasterDevice device;
  ScopedRasterDevice guard(&device);
  const std::string file = Unique("font");
  ASSERT_TRUE(SaveFontImage(file, 256, 256, {{12, {8, 8, 4}}, {20, {5, 30}}}));
  V_FontServer server;
  V_Font* font = server.CreateBFont(V_Name(file.c_str()), V_Name("VeltoFile"), 12.0f);
  ASSERT_NE(nullptr, font);
  const V_Font::V_CharData* cells = font->GetChars();
  const float k = 1.0f / 256;
  ExpectCell(cells[0], 1 * k, 1 * k, 8 * k, 12 * k);
  ExpectCell(cells[1], 10 * k, 1 * k, 8 * k, 12 * k);
  ExpectCell(cells[2], 19 * k, 1 * k, 4 * k, 12 * k);
  ExpectCell(cells[3], 1 * k, 14 * k, 5 * k, 20 * k);
  ExpectCell(cells[4], 7 * k, 14 * k, 30 * k, 20 * k);
  ExpectCell(cells[5], 0, 0, 0, 0);
  EXPECT_EQ(16, font->GetTextWidth(V_Name("\x01\x01")));
  EXPECT_EQ(12, font->GetHeight('\x01'));
  EXPECT_EQ(20, font->GetHeight());
  EXPECT_EQ(256, font->GetBitmapWidth());
  EXPECT_EQ(256, font->GetBitmapHeight());
  EXPECT_EQ(0, font->GetFirst());
  EXPECT_EQ(255, font->GetLast());
  // The recording device does not know the image: the handle stays unknown.
  EXPECT_EQ(0xFFFFFFFFu, font->GethBitmap());
  EXPECT_EQ((std::vector<std::string>{"GetTextureHandle(\"" + file + "\")"}), device.Calls());
}

TEST(FontServer, TheDeviceFindsTheLocatedImage) {
  SoftRasterDevice device(4, 4);
  ScopedRasterDevice guard(&device);
  const std::string file = Unique("font");
  ASSERT_TRUE(SaveFontImage(file, 64, 32, {{12, {8}}}));
  V_FontServer server;
  V_Font* font = server.CreateBFont(V_Name(file.c_str()), V_Name("VeltoFile"), 0.0f);
  ASSERT_NE(nullptr, font);
  EXPECT_EQ(0u, font->GethBitmap());
  EXPECT_STREQ(file.c_str(), device.GetTextureName(0));
}

TEST(FontServer, RowsEndAtTheEdgeAndHighCodesUseTheirCells) {
  RecordingRasterDevice device;
  ScopedRasterDevice guard(&device);
  V_FontServer server;
  // The second cell runs to the right edge without a closing green column.
  const std::string cut = Unique("cut");
  ASSERT_TRUE(SaveFontImage(cut, 20, 16, {{4, {8, 10}}}));
  V_Font* font = server.CreateBFont(V_Name(cut.c_str()), V_Name("VeltoFile"), 0.0f);
  ASSERT_NE(nullptr, font);
  EXPECT_EQ(8.0f / 16, font->GetChars()[0].w);
  EXPECT_EQ(0.0f, font->GetChars()[1].w);
  // 254 cells one pixel wide in two rows: code 200 is the 74th of the second.
  const std::string many = Unique("many");
  ASSERT_TRUE(SaveFontImage(many, 256, 256, {{1, std::vector<int>(127, 1)}, {1, std::vector<int>(127, 1)}}));
  font = server.CreateBFont(V_Name(many.c_str()), V_Name("VeltoFile"), 0.0f);
  ASSERT_NE(nullptr, font);
  ExpectCell(font->GetChars()[200], 147.0f / 256, 3.0f / 256, 1.0f / 256, 1.0f / 256);
  EXPECT_EQ(1, font->GetTextWidth(V_Name("\xC8")));
  EXPECT_EQ(0, font->GetTextWidth(V_Name("\xFF")));
  EXPECT_EQ(1, font->GetHeight('\xC8'));
}

TEST(FontServer, ImagesWithoutRowsGiveFontsWithoutGlyphs) {
  RecordingRasterDevice device;
  ScopedRasterDevice guard(&device);
  V_FontServer server;
  struct Case {
    const char* stem;
    int w, h;
    std::vector<FontRow> rows;
  };
  const Case cases[] = {
      {"green", 8, 8, {}},                // all separators
      {"open", 8, 8, {{10, {3}}}},       // the first cell reaches the bottom edge
      {"tiny", 1, 1, {}},                 // no pixel (1, 1)
  };
  for (const Case& c : cases) {
    const std::string file = Unique(c.stem);
    ASSERT_TRUE(SaveFontImage(file, c.w, c.h, c.rows));
    V_Font* font = server.CreateBFont(V_Name(file.c_str()), V_Name("VeltoFile"), 0.0f);
    ASSERT_NE(nullptr, font) << c.stem;
    for (int i = 0; i < 256; ++i) EXPECT_EQ(0.0f, font->GetChars()[i].w) << c.stem;
    EXPECT_EQ(0, font->GetHeight()) << c.stem;
  }
}

TEST(FontServer, UseCounts) {
  RecordingRasterDevice device;
  ScopedRasterDevice guard(&device);
  CapturedMessages messages;
  const std::string file = Unique("font");
  ASSERT_TRUE(SaveFontImage(file, 32, 32, {{6, {4}}}));
  V_FontServer server;
  const V_Name name(file.c_str());
  EXPECT_EQ(nullptr, server.GetBFont(name));
  V_Font* a = server.GetOrCreateBFont(name, V_Name("VeltoFile"), 0.0f);
  V_Font* b = server.GetOrCreateBFont(name, V_Name("VeltoFile"), 0.0f);
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(1u, server.nelements);
  // Creating it again gives it back without counting.
  EXPECT_EQ(a, server.CreateBFont(name, V_Name("other"), 0.0f));
  EXPECT_EQ(0u, server.DestroyBFont(a));
  EXPECT_EQ(1u, server.DestroyBFont(b));
  EXPECT_EQ(0u, server.nelements);
  EXPECT_EQ(nullptr, server.GetBFont(name));
  EXPECT_EQ(0u, server.DestroyBFont(nullptr));
  EXPECT_EQ("Opening resource " + file + "\n", messages.Take());
  V_FontServer other;
  V_Font* foreign = other.CreateBFont(name, V_Name("VeltoFile"), 0.0f);
  ASSERT_NE(nullptr, foreign);
  EXPECT_EQ(0u, server.DestroyBFont(foreign));
  // (The manager also warns that the image was located before.)
  const std::string text = messages.Take();
  const std::string expected =
      "V_FontServer::DestroyBFont() -> Error: trying to destroy a font not created here.\n";
  ASSERT_GE(text.size(), expected.size());
  EXPECT_EQ(expected, text.substr(text.size() - expected.size()));
}

TEST(FontServer, AFontOfTheSameNameFromAnotherServerIsNotDestroyedHere) {
  RecordingRasterDevice device;
  ScopedRasterDevice guard(&device);
  CapturedMessages messages;
  const std::string file = Unique("font");
  ASSERT_TRUE(SaveFontImage(file, 32, 32, {{6, {4}}}));
  const V_Name name(file.c_str());
  V_FontServer server;
  V_FontServer other;
  V_Font* mine = server.CreateBFont(name, V_Name("VeltoFile"), 0.0f);
  V_Font* foreign = other.CreateBFont(name, V_Name("VeltoFile"), 0.0f);
  ASSERT_NE(nullptr, mine);
  ASSERT_NE(nullptr, foreign);
  ASSERT_NE(mine, foreign);
  messages.Take();
  // The name matches, but this server's own font (still drawn with by its
  // holder) must not be the one that goes.
  EXPECT_EQ(0u, server.DestroyBFont(foreign));
  EXPECT_EQ(
      "V_FontServer::DestroyBFont() -> Error: trying to destroy a font not created here.\n",
      messages.Take());
  EXPECT_EQ(1u, server.nelements);
  EXPECT_EQ(mine, server.GetBFont(name));
  EXPECT_EQ(1u, other.DestroyBFont(foreign));
  EXPECT_EQ(0u, other.nelements);
}

TEST(FontServer, RefusedFormatsAndFiles) {
  RecordingRasterDevice device;
  ScopedRasterDevice guard(&device);
  CapturedMessages messages;
  const std::string file = Unique("font");
  ASSERT_TRUE(SaveFontImage(file, 32, 32, {{6, {4}}}));
  V_FontServer server;
  for (const char* format : {"veltofile", "VELTOFILE", "VeltoFile ", ""}) {
    EXPECT_EQ(nullptr, server.CreateBFont(V_Name(file.c_str()), V_Name(format), 0.0f));
    EXPECT_EQ("V_FontServer::CreateFont(), Error unknown format.\n", messages.Take()) << format;
  }
  EXPECT_EQ(nullptr, server.CreateBFont(V_Name("no_such_font.bmp"), V_Name("VeltoFile"), 0.0f));
  EXPECT_EQ("V_FontServer::CreateFont(), Can\xB4t open file no_such_font.bmp.\n", messages.Take());
  EXPECT_EQ(0u, server.nelements);
}

TEST(FontServer, CopiesHaveCellsOfTheirOwn) {
  RecordingRasterDevice device;
  ScopedRasterDevice guard(&device);
  const std::string file = Unique("font");
  ASSERT_TRUE(SaveFontImage(file, 32, 32, {{6, {4, 5}}}));
  V_FontServer server;
  V_Font* font = server.CreateBFont(V_Name(file.c_str()), V_Name("VeltoFile"), 0.0f);
  ASSERT_NE(nullptr, font);
  // Fonts are destroyed by their server only, so the copies live in a class
  // of the test.
  struct FontCopy : V_Font {
    explicit FontCopy(const V_Font& f) : V_Font(f) {}
    ~FontCopy() override = default;
  };
  FontCopy copy(*font);
  FontCopy assigned(*font);
  static_cast<V_Font&>(assigned) = copy;
  EXPECT_NE(font->GetChars(), copy.GetChars());
  EXPECT_EQ(1u, server.DestroyBFont(font));
  // The original is gone; the copies still read their cells.
  // Measures are in units of 256 / image height: 5 pixels of 32 are 40.
  EXPECT_EQ(40, copy.GetTextWidth(V_Name("\x01")));
  EXPECT_EQ(40, assigned.GetTextWidth(V_Name("\x01")));
  EXPECT_EQ(48, copy.GetHeight());
}

}  // namespace
