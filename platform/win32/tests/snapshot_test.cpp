// Painting headless: windows are painted through WM_PAINT into display
// windows of the headless driver, so a snapshot shows what a person would
// see on a screen: the class brush, the children, the menu bar and the
// scroll bars.
#include "platform/display/display.h"
#include "platform/win32/win32.h"
#include "platform/win32/win32_test.h"
#include "platform/win32/tests/colour_child.h"
#include "platform/win32/tests/test_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<UINT> g_messages;  // WM_ERASEBKGND and WM_PAINT as they arrived

// Children fill their client area with the colour in their window text.
LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) g_messages.push_back(message);
  if (message == WM_PAINT) {
    g_messages.push_back(message);
    win32_test::PaintColourChild(hwnd);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

class Snapshot : public ::testing::Test {
protected:
  void SetUp() override {
    static const bool registered = win32_test::RegisterTestClass(
        "SnapshotTest", Proc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ASSERT_TRUE(registered);
    g_messages.clear();
  }
};

TEST_F(Snapshot, AHeadlessWindowIsPaintedThroughWmPaintWithItsMenuBarAndScrollBars) {
  ASSERT_EQ(display::CurrentMode(), display::Mode::Headless);
  HWND top = CreateWindowA("SnapshotTest", "", WS_OVERLAPPED | WS_CAPTION | WS_VSCROLL, 0, 0,
                           120, 90, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(top, nullptr);
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_STRING, 1, "&Archivo");
  SetMenu(top, bar);
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 99, 10, 0, 0};
  SetScrollInfo(top, SB_VERT, &info, FALSE);
  HWND red = CreateWindowA("SnapshotTest", "ff0000", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, top,
                           nullptr, nullptr, nullptr);
  ASSERT_NE(red, nullptr);
  ShowWindow(top, SW_SHOW);
  ASSERT_NE(win32::test::DisplayWindowOf(top), 0u);
  const display::Canvas shot = win32::test::Snapshot(top);
  ASSERT_EQ(shot.width, 120);
  ASSERT_EQ(shot.height, 90);
  // The top-level window paints (BeginPaint erases), then its child.
  EXPECT_EQ(g_messages, (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND, WM_PAINT, WM_ERASEBKGND}));
  struct Case {
    int x, y;
    uint32_t color;
  };
  const Case cases[] = {
      {1, 1, 0xF0F0F0},     // the menu bar, above the client area
      {5, 25, 0xFFFFFF},    // the class brush
      {10, 30, 0xFF0000},   // the child, in client coordinates (10, 10)
      {29, 49, 0xFF0000},
      {30, 50, 0xFFFFFF},
      {110, 60, 0xE8E8E8},  // the vertical scroll bar's track, below its thumb
  };
  for (const Case& c : cases) EXPECT_EQ(shot.At(c.x, c.y), c.color) << c.x << "," << c.y;
  int ink = 0;  // the menu bar's item
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 60; ++x) ink += shot.At(x, y) < 0x808080 ? 1 : 0;
  }
  EXPECT_GT(ink, 20);
  // A child's snapshot is its part of the window.
  const display::Canvas child = win32::test::Snapshot(red);
  ASSERT_EQ(child.width, 20);
  ASSERT_EQ(child.height, 20);
  EXPECT_EQ(child.pixels, std::vector<uint32_t>(400, 0xFF0000));
  // Painted once, nothing is painted again until something is invalid.
  g_messages.clear();
  win32::test::Snapshot(top);
  EXPECT_TRUE(g_messages.empty());
  InvalidateRect(red, nullptr, FALSE);
  win32::test::Snapshot(top);
  EXPECT_EQ(g_messages, (std::vector<UINT>{WM_PAINT}));
  DestroyWindow(top);
  EXPECT_TRUE(win32::test::Snapshot(top).pixels.empty());
}

// A child moved where nothing of it shows (a pane closed to no height)
// leaves nothing to paint: the thread does not wake for it again and again.
TEST_F(Snapshot, AChildThatDoesNotShowLeavesNothingToPaint) {
  HWND top = CreateWindowA("SnapshotTest", "", WS_OVERLAPPED, 0, 0, 120, 90, nullptr, nullptr,
                           nullptr, nullptr);
  ASSERT_NE(top, nullptr);
  HWND pane = CreateWindowA("edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 40, 120, 20, top,
                            nullptr, nullptr, nullptr);
  ASSERT_NE(pane, nullptr);
  ShowWindow(top, SW_SHOW);
  UpdateWindow(top);
  ASSERT_FALSE(win32::WaitMessageFor(30));  // all painted
  MoveWindow(pane, 0, 90, 120, 0, TRUE);
  UpdateWindow(top);
  EXPECT_FALSE(win32::WaitMessageFor(30));
  DestroyWindow(top);
}

}  // namespace
