// Memory contexts headless: drawing into their bitmaps, copying between
// them, and the rules of selecting and freeing bitmaps.
#include "platform/win32/win32.h"
#include "platform/win32/win32_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A memory context with a new bitmap of that size selected; both go with it.
struct MemoryBitmap {
  MemoryBitmap(int width, int height)
      : dc(CreateCompatibleDC(nullptr)), bitmap(CreateCompatibleBitmap(dc, width, height)) {
    stock = SelectObject(dc, bitmap);
  }
  ~MemoryBitmap() {
    SelectObject(dc, stock);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  void Fill(int left, int top, int right, int bottom, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    const RECT r{left, top, right, bottom};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
  // One row of the picture per string, a character per pixel after the key.
  std::vector<std::string> Picture(const std::vector<std::pair<uint32_t, char>>& key) const {
    BITMAP size{};
    GetObjectA(bitmap, sizeof size, &size);
    const std::vector<uint32_t> pixels = win32::test::BitmapPixels(bitmap);
    std::vector<std::string> rows;
    for (int y = 0; y < size.bmHeight; ++y) {
      std::string row;
      for (int x = 0; x < size.bmWidth; ++x) {
        char c = '?';
        for (const auto& [rgb, letter] : key) {
          if (pixels[static_cast<size_t>(y) * size.bmWidth + x] == rgb) c = letter;
        }
        row += c;
      }
      rows.push_back(row);
    }
    return rows;
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ stock = nullptr;
};

constexpr DWORD kCopy = 0x00CC0020;  // SRCCOPY

const std::vector<std::pair<uint32_t, char>> kKey = {
    {0x000000, '.'}, {0xFF0000, 'R'}, {0x00FF00, 'G'}, {0x0000FF, 'B'}};

TEST(MemoryContext, FillRectAndBitBltCopyExactPixelsBetweenBitmaps) {
  MemoryBitmap from(4, 3), to(6, 4);
  ASSERT_NE(from.bitmap, nullptr);
  from.Fill(0, 0, 4, 3, RGB(255, 0, 0));
  from.Fill(1, 1, 3, 2, RGB(0, 0, 255));
  EXPECT_EQ(from.Picture(kKey), (std::vector<std::string>{"RRRR", "RBBR", "RRRR"}));
  to.Fill(0, 0, 6, 4, RGB(0, 255, 0));
  // The source's part beyond its bitmap (the last column asked for) is not copied.
  ASSERT_TRUE(BitBlt(to.dc, 2, 1, 4, 2, from.dc, 1, 0, kCopy));
  EXPECT_EQ(to.Picture(kKey), (std::vector<std::string>{"GGGGGG", "GGRRRG", "GGBBRG", "GGGGGG"}));
  // Within one bitmap the copy reads the pixels as they were before it.
  ASSERT_TRUE(BitBlt(to.dc, 3, 2, 3, 2, to.dc, 2, 1, kCopy));
  const std::vector<std::string> moved{"GGGGGG", "GGRRRG", "GGBRRR", "GGGBBR"};
  EXPECT_EQ(to.Picture(kKey), moved);
  // Only a plain copy is done; far-off places copy nothing.
  EXPECT_FALSE(BitBlt(to.dc, 0, 0, 1, 1, from.dc, 0, 0, 0x00EE0086));
  EXPECT_TRUE(BitBlt(to.dc, 0, 0, 2, 2, from.dc, INT32_MAX - 1, INT32_MIN + 1, kCopy));
  EXPECT_TRUE(BitBlt(to.dc, INT32_MAX - 1, INT32_MIN + 1, 2, 2, from.dc, 0, 0, kCopy));
  EXPECT_EQ(to.Picture(kKey), moved);
}

TEST(MemoryContext, DibitsAndTextDrawIntoTheSelectedBitmap) {
  MemoryBitmap memory(3, 2);
  // Bottom-up rows of blue, green, red bytes.
  const uint8_t bits[] = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0,    // bottom: R G B
                          255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 0};  // top: B B R
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 3;
  info.bmiHeader.biHeight = 2;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  EXPECT_EQ(SetDIBitsToDevice(memory.dc, 0, 0, 3, 2, 0, 0, 0, 2, bits, &info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(memory.Picture(kKey), (std::vector<std::string>{"BBR", "RGB"}));

  MemoryBitmap text(40, 20);
  SIZE extent{};
  ASSERT_TRUE(GetTextExtentPoint32A(text.dc, "W", 1, &extent));
  SetTextColor(text.dc, RGB(0, 255, 0));
  SetBkColor(text.dc, RGB(0, 0, 255));
  ASSERT_TRUE(TextOutA(text.dc, 0, 0, "W", 1));
  int blue = 0, green = 0;
  const std::vector<uint32_t> pixels = win32::test::BitmapPixels(text.bitmap);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 40; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * 40 + x];
      const bool inBox = x < extent.cx && y < extent.cy;
      if (!inBox) {
        EXPECT_EQ(p, 0x000000u) << x << "," << y;
      }
      blue += inBox && p == 0x0000FF;
      green += inBox && ((p >> 8) & 255) > 0x80 && (p >> 16) < 0x40 && (p & 255) < 0x40;
    }
  }
  EXPECT_GT(blue, 10);   // the opaque background
  EXPECT_GT(green, 10);  // the letter
}

TEST(MemoryContext, ABitmapIsSelectedIntoOneContextAndFreedOnlyWhenNotSelected) {
  HDC first = CreateCompatibleDC(nullptr);
  HDC second = CreateCompatibleDC(first);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(CreateCompatibleDC(reinterpret_cast<HDC>(uintptr_t{0x1234})), nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(first, 7, 5);
  BITMAP size{};
  EXPECT_EQ(GetObjectA(bitmap, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(GetObjectA(bitmap, sizeof size - 1, &size), 0);
  ASSERT_EQ(GetObjectA(bitmap, sizeof size, &size), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(size.bmWidth, 7);
  EXPECT_EQ(size.bmHeight, 5);
  EXPECT_EQ(size.bmWidthBytes, 28);
  EXPECT_EQ(size.bmBitsPixel, 32);
  EXPECT_EQ(GetObjectA(GetStockObject(WHITE_BRUSH), sizeof size, &size), 0);

  HGDIOBJ stock = SelectObject(first, bitmap);
  ASSERT_NE(stock, nullptr);
  ASSERT_EQ(GetObjectA(stock, sizeof size, &size), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(size.bmWidth, 1);
  EXPECT_EQ(size.bmHeight, 1);
  EXPECT_EQ(SelectObject(second, bitmap), nullptr);  // it is in the first context
  // A window's context holds no bitmap; a copy to a headless window shows nothing.
  HWND window = CreateWindowA("edit", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(SelectObject(GetDC(window), bitmap), nullptr);
  EXPECT_TRUE(BitBlt(GetDC(window), 0, 0, 2, 2, first, 0, 0, kCopy));
  DestroyWindow(window);
  EXPECT_FALSE(DeleteObject(bitmap));
  EXPECT_EQ(SelectObject(first, stock), bitmap);
  EXPECT_EQ(SelectObject(second, bitmap), stock);
  EXPECT_TRUE(DeleteDC(second));  // lets it go
  EXPECT_FALSE(DeleteDC(second));
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_FALSE(DeleteObject(bitmap));
  EXPECT_TRUE(win32::test::BitmapPixels(bitmap).empty());
  EXPECT_FALSE(DeleteObject(stock));
  EXPECT_TRUE(DeleteDC(first));

  // Sizes: an empty one gives one pixel; negative and enormous ones none.
  HBITMAP one = CreateCompatibleBitmap(nullptr, 0, 9);
  EXPECT_EQ(win32::test::BitmapPixels(one).size(), 1u);
  EXPECT_TRUE(DeleteObject(one));
  EXPECT_EQ(CreateCompatibleBitmap(nullptr, -1, 4), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(CreateCompatibleBitmap(nullptr, 1 << 20, 1 << 20), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
}

// Pixels one at a time and the clip rectangle: drawing stays inside the
// clip (SetPixel outside it or the bitmap gives CLR_INVALID), removing it
// draws everywhere again; GetDIBits reads the rows either way up.
TEST(MemoryContext, PixelsTheClipRectangleAndTheRowsOfABitmap) {
  MemoryBitmap m(4, 3);
  EXPECT_EQ(SetPixel(m.dc, 0, 0, RGB(0, 0, 255)), RGB(0, 0, 255));
  EXPECT_EQ(SetPixel(m.dc, 4, 0, RGB(0, 0, 255)), CLR_INVALID);
  EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(m.dc, 0, -1), CLR_INVALID);
  EXPECT_EQ(IntersectClipRect(m.dc, 1, 0, 4, 2), SIMPLEREGION);
  EXPECT_EQ(IntersectClipRect(m.dc, 0, 1, 3, 3), SIMPLEREGION);  // now 1..3 x 1..2
  m.Fill(0, 0, 4, 3, RGB(255, 0, 0));
  EXPECT_EQ(SetPixel(m.dc, 3, 1, RGB(0, 255, 0)), CLR_INVALID);
  EXPECT_EQ(m.Picture(kKey), (std::vector<std::string>{"B...", ".RR.", "...."}));
  EXPECT_EQ(IntersectClipRect(m.dc, 3, 0, 4, 3), NULLREGION);
  EXPECT_EQ(SelectClipRgn(m.dc, nullptr), SIMPLEREGION);
  EXPECT_EQ(SetPixel(m.dc, 3, 2, RGB(0, 255, 0)), RGB(0, 255, 0));

  BITMAPINFO info{};
  EXPECT_EQ(GetDIBits(m.dc, m.bitmap, 0, 3, nullptr, &info, DIB_RGB_COLORS), 3);
  EXPECT_EQ((std::vector<LONG>{info.bmiHeader.biWidth, info.bmiHeader.biHeight}), (std::vector<LONG>{4, 3}));
  std::vector<uint32_t> rows(8);
  info.bmiHeader.biHeight = -3;  // top-down
  EXPECT_EQ(GetDIBits(m.dc, m.bitmap, 1, 5, rows.data(), &info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(rows, (std::vector<uint32_t>{0, 0xFF0000, 0xFF0000, 0, 0, 0, 0, 0x00FF00}));
  info.bmiHeader.biHeight = 3;  // bottom-up: scan line 0 is the last row
  EXPECT_EQ(GetDIBits(m.dc, m.bitmap, 0, 1, rows.data(), &info, DIB_RGB_COLORS), 1);
  EXPECT_EQ(rows[3], 0x00FF00u);
  info.bmiHeader.biWidth = 5;
  EXPECT_EQ(GetDIBits(m.dc, m.bitmap, 0, 1, rows.data(), &info, DIB_RGB_COLORS), 0);
}

}  // namespace
