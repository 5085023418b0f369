// The display's driver-free parts and its headless driver (these tests run
// with VELTO_DISPLAY=none).
#include "platform/display/display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <array>

namespace {

using display::Canvas;
using display::Rect;

// Each case is checked both ways: Intersect must give the overlap and Union the smallest rectangle
// holding both.
TEST(DisplayRect, IntersectAndUnion) {
  struct Case {
    Rect a, b, intersection, both;
  };
  // In the touching case a covers x 0 to 9 and b starts at 10, so nothing overlaps while the union
  // runs from 0 to 14, 15 wide. An empty rectangle yields an empty intersection and leaves the
  // union equal to the other one.
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, {0, 0, 15, 15}},
      {{0, 0, 10, 10}, {10, 0, 5, 5}, {0, 0, 0, 0}, {0, 0, 15, 10}},      // touching: no overlap
      {{2, 3, 4, 5}, {0, 0, 100, 100}, {2, 3, 4, 5}, {0, 0, 100, 100}},   // inside
      {{-5, -5, 10, 10}, {0, 0, 0, 0}, {0, 0, 0, 0}, {-5, -5, 10, 10}},   // empty adds nothing
  };
  for (const Case& c : cases) {
    const Rect i = display::Intersect(c.a, c.b);
    const Rect u = display::Union(c.a, c.b);
    // The fields are compared as arrays, so a failure prints all four values at once.
    EXPECT_EQ((std::array{i.x, i.y, i.width, i.height}),
              (std::array{c.intersection.x, c.intersection.y, c.intersection.width,
                          c.intersection.height}));
    EXPECT_EQ((std::array{u.x, u.y, u.width, u.height}),
              (std::array{c.both.x, c.both.y, c.both.width, c.both.height}));
  }
}

// A 6 x 4 canvas drawn on, compared row by row ('.' background, letters colours).
std::vector<std::string> Picture(const Canvas& c) {
  std::vector<std::string> rows;
  for (int y = 0; y < c.height; ++y) {
    std::string row;
    for (int x = 0; x < c.width; ++x) {
      const uint32_t p = c.At(x, y);
      // Any colour other than black and the three primaries shows as '?', so a stray pixel fails
      // the comparison visibly.
      row += p == 0 ? '.' : p == 0xff0000 ? 'R' : p == 0x00ff00 ? 'G' : p == 0x0000ff ? 'B' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(DisplayCanvas, FillFrameAndBlitStayInsideTheClipAndTheCanvas) {
  Canvas c;
  c.Resize(6, 4, 0);
  // The rectangle spans -2 to 1 on both axes; only columns 0 and 1 of rows 0 and 1 lie on the
  // canvas, which gives the RR block.
  c.Fill(Rect{-2, -2, 4, 4}, 0xff0000, c.Bounds());                 // cut by the canvas
  // The outline would cover columns 2 to 5 and rows 0 to 3; the clip ends before row 3, so the
  // bottom edge is dropped and only the top edge and the sides at rows 1 and 2 remain.
  c.Frame(Rect{2, 0, 4, 4}, 0x00ff00, Rect{0, 0, 6, 3});            // cut by the clip
  const uint32_t blue[4] = {0x0000ff, 0x0000ff, 0x0000ff, 0x0000ff};
  // The picture expects the blue block at columns 4 and 5 of rows 2 and 3, drawn over the frame's
  // right side at row 2.
  c.Blit(4, 2, blue, 2, 2, 2, c.Bounds());
  EXPECT_EQ(Picture(c), (std::vector<std::string>{
                            "RRGGGG",
                            "RRG..G",
                            "..G.BB",
                            "....BB",
                        }));
}

TEST(DisplayText, Latin1AndUtf8BothWays) {
  // Each byte of 0x80 or above becomes two UTF-8 bytes: 0xE9 gives C3 A9 and 0xFF gives C3 BF.
  EXPECT_EQ(display::Latin1ToUtf8("a\xE9z\xFF"), "a\xC3\xA9z\xC3\xBF");
  struct Case {
    const char* utf8;
    const char* latin1;
  };
  // Code points above 0xFF, truncated sequences and bytes that cannot start a sequence are dropped
  // one by one, and the text around them is kept.
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xE9"},
      {"\xE2\x82\xAC" "5", "5"},          // the euro sign is not Latin-1: dropped
      {"a\xF0\x9F\x98\x80" "b", "ab"},    // nor is an emoji
      {"x\xC3" "y", "xy"},                // a cut sequence is dropped, the rest kept
      {"\xFF\xFE" "ok", "ok"},            // bytes that start nothing
  };
  for (const Case& c : cases) EXPECT_EQ(display::Utf8ToLatin1(c.utf8), c.latin1) << c.utf8;
}

TEST(DisplayText, TheDejaVuFontComesFromFontconfigAndDrawsInk) {
  // Needs fontconfig and the DejaVu fonts installed on the test machine.
  const std::string file = display::FindFontFile("DejaVu Sans", false, false);
  EXPECT_NE(file.find("DejaVuSans.ttf"), std::string::npos) << file;
  display::Font* font = display::OpenFont(display::FontSpec{14, false, false, false});
  ASSERT_NE(font, nullptr);
  // An identical spec returns the cached pointer, not a new font.
  EXPECT_EQ(display::OpenFont(display::FontSpec{14, false, false, false}), font);  // shared
  display::Font* mono = display::OpenFont(display::FontSpec{14, false, false, true});
  ASSERT_NE(mono, nullptr);
  // Monospace: every printable character as wide as the next.
  EXPECT_EQ(display::TextWidth(mono, "iiii"), display::TextWidth(mono, "WWWW"));
  EXPECT_EQ(display::TextWidth(mono, "iiii"), 4 * display::TextWidth(mono, "i"));
  EXPECT_LT(display::TextWidth(font, "iiii"), display::TextWidth(font, "WWWW"));
  // The font's line skip must be at least the requested pixel height.
  EXPECT_GE(display::LineHeight(font), 14);

  Canvas c;
  c.Resize(60, 30, 0xffffff);
  // DrawText returns the pen position after the last advance, which is the start plus TextWidth.
  const int end = display::DrawText(c, font, 5, 5, "H\xE9", 0x000000, c.Bounds());
  EXPECT_EQ(end, 5 + display::TextWidth(font, "H\xE9"));
  int inkLeft = 60, inkRight = -1, inkTop = 30, inkBottom = -1;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      if (c.At(x, y) != 0xffffff) {
        inkLeft = std::min(inkLeft, x);
        inkRight = std::max(inkRight, x);
        inkTop = std::min(inkTop, y);
        inkBottom = std::max(inkBottom, y);
      }
    }
  }
  // The ink must stay within the pen's span and within one line height below the top.
  EXPECT_GE(inkLeft, 5);
  EXPECT_LT(inkRight, end);
  EXPECT_GE(inkTop, 5);
  EXPECT_LT(inkBottom, 5 + display::LineHeight(font));
  EXPECT_EQ(display::CharactersBefore(font, "H\xE9", 0), 0u);
  // At exactly the width of "H" the position is still in the left half of the second character, so
  // one character precedes it; at 500, past the end, the count is the full length.
  EXPECT_EQ(display::CharactersBefore(font, "H\xE9", display::TextWidth(font, "H")), 1u);
  EXPECT_EQ(display::CharactersBefore(font, "H\xE9", 500), 2u);

  // Clipped: nothing outside the clip changes.
  Canvas clipped;
  clipped.Resize(60, 30, 0xffffff);
  // The clip is only 8 pixels wide, so at most part of the first H is drawn; every pixel to its
  // right must stay white.
  display::DrawText(clipped, font, 5, 5, "HHHH", 0x000000, Rect{0, 0, 8, 30});
  for (int y = 0; y < 30; ++y) {
    for (int x = 8; x < 60; ++x) ASSERT_EQ(clipped.At(x, y), 0xffffffu) << x << "," << y;
  }
}

TEST(DisplayHeadless, WindowsKeepWhatWasPresented) {
  ASSERT_TRUE(display::Start());
  EXPECT_EQ(display::CurrentMode(), display::Mode::Headless);
  EXPECT_STREQ(display::DriverName(), "headless");
  display::WindowSpec spec;
  spec.title = "t";
  spec.width = 4;
  spec.height = 2;
  const display::WindowId w = display::CreateWindow(spec);
  ASSERT_NE(w, 0u);
  Canvas c;
  c.Resize(4, 2, 0x123456);
  // Only columns 1 and 2 are copied; columns 0 and 3 stay at 0 in the window.
  display::Present(w, c, Rect{1, 0, 2, 2});  // only the middle columns
  Canvas shot;
  ASSERT_TRUE(display::Screenshot(w, &shot));
  // Pixels are row by row: row 0 first, then row 1.
  EXPECT_EQ(shot.pixels,
            (std::vector<uint32_t>{0, 0x123456, 0x123456, 0, 0, 0x123456, 0x123456, 0}));
  display::SetWindowRect(w, Rect{7, 8, 4, 2});
  const Rect r = display::GetWindowRect(w);
  EXPECT_EQ((std::array{r.x, r.y, r.width, r.height}), (std::array{7, 8, 4, 2}));
  // Nothing was posted, so a pump delivers no events.
  EXPECT_EQ(display::Pump(), 0);
  display::DestroyWindow(w);
  // The id of a destroyed window no longer gives a screenshot.
  EXPECT_FALSE(display::Screenshot(w, &shot));

  display::MessageBoxSpec box;
  box.buttons = {"Yes", "No", "Cancel"};
  box.defaultButton = 1;
  // Headless, the box is not shown and answers with its default button.
  EXPECT_EQ(display::ShowMessageBox(box), 1);
}

// A posted key event is delivered as the screen would send it: the virtual
// key and DirectInput code of its scan code filled in, given ones kept.
TEST(DisplayHeadless, PostedKeysGetTheirVirtualKeyAndDirectInputCode) {
  display::WindowSpec spec;
  const display::WindowId w = display::CreateWindow(spec);
  ASSERT_NE(w, 0u);
  std::vector<display::Event> got;
  display::SetWindowHandler(
      w, [](const display::Event& e, void* out) {
        static_cast<std::vector<display::Event>*>(out)->push_back(e);
      },
      &got);
  display::Event key;
  key.kind = display::EventKind::KeyDown;
  key.window = w;
  key.scancode = 80;  // left arrow
  // Only the scan code is given: the virtual key and DirectInput code are derived from it.
  display::PostEvent(key);
  key.kind = display::EventKind::KeyUp;
  key.scancode = 20;  // Q's place, typed as A on an AZERTY layout
  key.vk = 'A';
  // The given virtual key 'A' is kept, while the DirectInput code still follows scan code 20.
  display::PostEvent(key);
  // Pump reports the two events delivered, in the order they were posted.
  EXPECT_EQ(display::Pump(), 2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ((std::array{got[0].vk, got[0].dik}), (std::array{0x25, 0xCB}));
  EXPECT_EQ((std::array{got[1].vk, got[1].dik}), (std::array{static_cast<int>('A'), 0x10}));
  display::DestroyWindow(w);
}

}  // namespace
