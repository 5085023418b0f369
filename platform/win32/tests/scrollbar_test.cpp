// Scroll bars headless: the room they take from the client area, their
// ranges and positions, the messages each part sends when clicked, the
// thumb's drag, and the edit control scrolled by them.
#include "platform/win32/win32.h"
#include "platform/win32/win32_test.h"
#include "platform/win32/tests/test_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Scrolled {
  UINT message;
  WORD code;
  WORD position;
  int trackPos;  // GetScrollInfo's nTrackPos as it arrived
};
std::vector<Scrolled> g_scrolled;
std::vector<LPARAM> g_sizes;
int g_mouseMoves = 0;

LRESULT CALLBACK BarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_VSCROLL:
    case WM_HSCROLL: {
      SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
      GetScrollInfo(hwnd, message == WM_VSCROLL ? SB_VERT : SB_HORZ, &info);
      g_scrolled.push_back({message, LOWORD(wParam), HIWORD(wParam), info.nTrackPos});
      return 0;
    }
    case WM_SIZE:
      g_sizes.push_back(lParam);
      break;
    case WM_MOUSEMOVE:
      ++g_mouseMoves;
      break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

const char* BarClass() {
  static const bool registered = win32_test::RegisterTestClass("Bars", BarProc);
  EXPECT_TRUE(registered);
  return "Bars";
}

class ScrollBars : public ::testing::Test {
protected:
  void SetUp() override {
    g_scrolled.clear();
    g_sizes.clear();
    g_mouseMoves = 0;
  }
  void TearDown() override {
    for (HWND w : made) DestroyWindow(w);
    win32_test::DrainQueue();
  }
  HWND Make(DWORD style, int x, int y, int w, int h, HWND parent = nullptr) {
    HWND hwnd = CreateWindowA(BarClass(), "", style, x, y, w, h, parent,
                              parent ? reinterpret_cast<HMENU>(7) : nullptr, nullptr, nullptr);
    EXPECT_NE(hwnd, nullptr);
    if (!parent) made.push_back(hwnd);
    return hwnd;
  }
  static RECT Client(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
  }
  static void Click(int x, int y) {
    win32::test::SendMouse(WM_LBUTTONDOWN, x, y);
    win32::test::SendMouse(WM_LBUTTONUP, x, y);
  }
  std::vector<HWND> made;
};

constexpr int kBar = 16;

TEST_F(ScrollBars, TheyTakeTheirRoomFromTheClientArea) {
  ASSERT_EQ(GetSystemMetrics(SM_CXVSCROLL), kBar);
  ASSERT_EQ(GetSystemMetrics(SM_CYHSCROLL), kBar);
  HWND top = Make(WS_POPUP | WS_VISIBLE | WS_VSCROLL, 10, 20, 100, 80);
  EXPECT_EQ(Client(top).right, 100 - kBar);
  EXPECT_EQ(Client(top).bottom, 80);
  EXPECT_EQ(g_sizes.front(), MAKELPARAM(100 - kBar, 80));  // already at creation
  // A child's border lies outside its client area, the bars inside the border.
  HWND child = Make(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL, 5, 6, 60, 50, top);
  EXPECT_EQ(Client(child).right, 60 - 2 - kBar);
  EXPECT_EQ(Client(child).bottom, 50 - 2 - kBar);
  POINT origin{0, 0};
  ClientToScreen(child, &origin);
  EXPECT_EQ(origin.x, 10 + 5 + 1);
  EXPECT_EQ(origin.y, 20 + 6 + 1);
  // The bars, the border and the corner are no part of the client area: the
  // mouse there reaches the window as a non-client message.
  EXPECT_EQ(WindowFromPoint(POINT{10 + 5 + 60 - 1 - 3, 20 + 6 + 10}), child);
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{5 + 3, 6 + 3}), child);
  g_mouseMoves = 0;
  win32::test::SendMouse(WM_MOUSEMOVE, 10 + 5 + 60 - 1 - 3, 20 + 6 + 10);  // on the bar
  win32::test::SendMouse(WM_MOUSEMOVE, 10 + 5 + 10, 20 + 6 + 10);          // in the client
  EXPECT_EQ(g_mouseMoves, 1);

  // Hiding a bar gives its room back, and the window hears of it.
  g_sizes.clear();
  EXPECT_TRUE(ShowScrollBar(child, SB_BOTH, FALSE));
  EXPECT_EQ(Client(child).right, 58);
  EXPECT_EQ(Client(child).bottom, 48);
  EXPECT_EQ(GetWindowLongA(child, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
  EXPECT_EQ(g_sizes, (std::vector<LPARAM>{MAKELPARAM(58, 48)}));
  EXPECT_TRUE(ShowScrollBar(child, SB_HORZ, TRUE));
  EXPECT_EQ(Client(child).bottom, 48 - kBar);
  EXPECT_FALSE(ShowScrollBar(child, 9, TRUE));
}

TEST_F(ScrollBars, RangesPagesAndPositions) {
  HWND w = Make(WS_POPUP | WS_VSCROLL, 0, 0, 100, 100);
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(w, SB_VERT, &info));
  EXPECT_EQ(info.nMin, 0);  // a window's bars start at 0..100
  EXPECT_EQ(info.nMax, 100);
  struct Case {
    UINT mask;
    int min, max;
    UINT page;
    int pos;
    int wantPos;
    UINT wantPage;
  };
  const Case cases[] = {
      {SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 50, 50, 10},
      {SIF_POS, 0, 0, 0, 95, 90, 10},      // the last page's start at most
      {SIF_POS, 0, 0, 0, -4, 0, 10},
      {SIF_PAGE, 0, 0, 500, 0, 0, 100},    // no longer than the range
      {SIF_RANGE | SIF_POS, 10, 20, 0, 30, 10, 100},  // the page now covers it all
      {SIF_RANGE | SIF_PAGE | SIF_POS, -50, 50, 1, 60, 50, 1},
  };
  for (const Case& c : cases) {
    SCROLLINFO set{sizeof set, c.mask, c.min, c.max, c.page, c.pos, 0};
    SetScrollInfo(w, SB_VERT, &set, TRUE);
    SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(w, SB_VERT, &got);
    EXPECT_EQ(got.nPos, c.wantPos) << c.pos;
    EXPECT_EQ(got.nTrackPos, c.wantPos);
    EXPECT_EQ(got.nPage, c.wantPage) << c.page;
  }
  EXPECT_EQ(SetScrollPos(w, SB_VERT, -10, TRUE), 50);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), -10);
  EXPECT_TRUE(SetScrollRange(w, SB_VERT, 5, 7, TRUE));
  int min = 0, max = 0;
  EXPECT_TRUE(GetScrollRange(w, SB_VERT, &min, &max));
  EXPECT_EQ(min, 5);
  EXPECT_EQ(max, 7);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 5);
  EXPECT_FALSE(GetScrollInfo(w, SB_CTL, &info));
}

TEST_F(ScrollBars, ARangeThatFitsHidesTheBarUnlessAskedToKeepIt) {
  HWND w = Make(WS_POPUP, 0, 0, 100, 100);
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE, 0, 49, 100, 0, 0};
  SetScrollInfo(w, SB_HORZ, &info, TRUE);
  EXPECT_EQ(GetWindowLongA(w, GWL_STYLE) & WS_HSCROLL, 0);
  info.nMax = 199;  // now it does not fit: the bar shows
  SetScrollInfo(w, SB_HORZ, &info, TRUE);
  EXPECT_NE(GetWindowLongA(w, GWL_STYLE) & WS_HSCROLL, 0);
  EXPECT_EQ(Client(w).bottom, 100 - kBar);
  EXPECT_EQ(g_sizes.back(), MAKELPARAM(100, 100 - kBar));
  info.nMax = 49;
  SetScrollInfo(w, SB_HORZ, &info, TRUE);
  EXPECT_EQ(Client(w).bottom, 100);
  info.fMask |= SIF_DISABLENOSCROLL;
  SetScrollInfo(w, SB_HORZ, &info, TRUE);
  EXPECT_EQ(Client(w).bottom, 100 - kBar);
  // A disabled bar sends nothing when clicked.
  Click(50, 100 - kBar / 2);
  EXPECT_TRUE(g_scrolled.empty());
}

// A vertical bar at x 10..110 (the bar from 94), y 20..220; range 0..99, page 10.
TEST_F(ScrollBars, EachPartSendsItsMessageThenEndScroll) {
  HWND w = Make(WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 10, 20, 100, 200);
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 45, 0};
  SetScrollInfo(w, SB_VERT, &info, TRUE);
  SetScrollInfo(w, SB_HORZ, &info, TRUE);
  const int barX = 10 + 100 - kBar / 2;  // the middle of the vertical bar
  const int barY = 20 + 200 - kBar / 2;  // of the horizontal one
  struct Case {
    int x, y;
    UINT message;
    WORD code;
  };
  const Case cases[] = {
      {barX, 20 + 3, WM_VSCROLL, SB_LINEUP},
      {barX, 20 + 200 - kBar - 3, WM_VSCROLL, SB_LINEDOWN},
      {barX, 20 + kBar + 5, WM_VSCROLL, SB_PAGEUP},
      {barX, 20 + 200 - 2 * kBar - 5, WM_VSCROLL, SB_PAGEDOWN},
      {10 + 3, barY, WM_HSCROLL, SB_LINELEFT},
      {10 + 100 - kBar - 3, barY, WM_HSCROLL, SB_LINERIGHT},
      {10 + kBar + 3, barY, WM_HSCROLL, SB_PAGELEFT},
      {10 + 100 - 2 * kBar - 3, barY, WM_HSCROLL, SB_PAGERIGHT},
  };
  for (const Case& c : cases) {
    g_scrolled.clear();
    win32::test::SendMouse(WM_LBUTTONDOWN, c.x, c.y);
    ASSERT_EQ(g_scrolled.size(), 1u) << c.x << "," << c.y;
    EXPECT_EQ(g_scrolled[0].message, c.message);
    EXPECT_EQ(g_scrolled[0].code, c.code) << c.x << "," << c.y;
    win32::test::SendMouse(WM_LBUTTONUP, c.x, c.y);
    ASSERT_EQ(g_scrolled.size(), 2u);
    EXPECT_EQ(g_scrolled[1].code, SB_ENDSCROLL);
  }
  // The corner between the bars sends nothing.
  g_scrolled.clear();
  Click(barX, barY);
  EXPECT_TRUE(g_scrolled.empty());
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 45);  // the window moves the bar itself
}

TEST_F(ScrollBars, DraggingTheThumbTracksAndEndsWithItsPosition) {
  HWND w = Make(WS_POPUP | WS_VISIBLE | WS_VSCROLL, 10, 20, 100, 232);
  // Track 200 pixels, page 50 of 200: the thumb is 50 long, moving over 150
  // pixels for positions 0..150.
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 199, 50, 0, 0};
  SetScrollInfo(w, SB_VERT, &info, TRUE);
  const int x = 10 + 100 - kBar / 2;
  const int thumbY = 20 + kBar + 10;  // 10 pixels into the thumb
  win32::test::SendMouse(WM_LBUTTONDOWN, x, thumbY);
  EXPECT_TRUE(g_scrolled.empty());  // a grab alone scrolls nothing
  win32::test::SendMouse(WM_MOUSEMOVE, x, thumbY + 30);       // 30 pixels: position 30
  win32::test::SendMouse(WM_MOUSEMOVE, x + 200, thumbY + 30); // off the bar sideways: the same
  win32::test::SendMouse(WM_MOUSEMOVE, x, thumbY + 500);      // far below: the last position
  EXPECT_EQ(g_mouseMoves, 0);  // the drag takes the mouse
  SCROLLINFO during{sizeof during, SIF_POS | SIF_TRACKPOS, 0, 0, 0, 0, 0};
  GetScrollInfo(w, SB_VERT, &during);
  EXPECT_EQ(during.nPos, 0);
  EXPECT_EQ(during.nTrackPos, 150);
  win32::test::SendMouse(WM_LBUTTONUP, x, thumbY + 500);
  std::vector<std::vector<int>> seen;
  for (const Scrolled& s : g_scrolled) seen.push_back({s.code, s.position, s.trackPos});
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{{SB_THUMBTRACK, 30, 30},
                                                 {SB_THUMBTRACK, 150, 150},
                                                 {SB_THUMBPOSITION, 150, 150},
                                                 {SB_ENDSCROLL, 0, 0}}));
  // Afterwards the mouse is the window's again.
  win32::test::SendMouse(WM_MOUSEMOVE, 10 + 20, 20 + 20);
  EXPECT_EQ(g_mouseMoves, 1);
}

// --- the edit control -------------------------------------------------------------

TEST_F(ScrollBars, TheEditControlScrollsWithItsBarsAndKeepsThemUpToDate) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
  HWND edit = CreateWindowA("edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL |
                                            WS_HSCROLL | ES_MULTILINE | ES_READONLY,
                            0, 0, 200, 120, top, reinterpret_cast<HMENU>(3), nullptr, nullptr);
  std::string text;
  for (int i = 0; i < 50; ++i) text += "line " + std::to_string(i) + "\r\n";
  text += std::string(300, 'w');  // wider than the pane
  SetWindowTextA(edit, text.c_str());
  SCROLLINFO v{sizeof v, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(edit, SB_VERT, &v);
  EXPECT_EQ(v.nMin, 0);
  EXPECT_EQ(v.nMax, 50);  // 51 lines
  ASSERT_GT(v.nPage, 2u);
  ASSERT_LT(v.nPage, 51u);
  EXPECT_EQ(v.nPos, 0);
  const int visible = static_cast<int>(v.nPage);
  SCROLLINFO h{sizeof h, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(edit, SB_HORZ, &h);
  EXPECT_GT(h.nMax, 1000);  // 300 w's
  EXPECT_EQ(h.nPage, static_cast<UINT>(200 - 2 - kBar - 2));

  struct Case {
    UINT message;
    WORD code;
    int wantPos;
  };
  const Case cases[] = {
      {WM_VSCROLL, SB_LINEDOWN, 1},
      {WM_VSCROLL, SB_PAGEDOWN, 1 + visible},
      {WM_VSCROLL, SB_LINEUP, visible},
      {WM_VSCROLL, SB_BOTTOM, 51 - visible},
      {WM_VSCROLL, SB_LINEDOWN, 51 - visible},  // no further
      {WM_VSCROLL, SB_TOP, 0},
      {WM_VSCROLL, SB_PAGEUP, 0},
      {WM_HSCROLL, SB_PAGERIGHT, static_cast<int>(h.nPage)},
      {WM_HSCROLL, SB_PAGELEFT, 0},
      {WM_HSCROLL, SB_RIGHT, h.nMax + 1 - static_cast<int>(h.nPage)},
  };
  for (const Case& c : cases) {
    SendMessageA(edit, c.message, MAKEWPARAM(c.code, 0), 0);
    EXPECT_EQ(GetScrollPos(edit, c.message == WM_VSCROLL ? SB_VERT : SB_HORZ), c.wantPos)
        << c.code;
  }
  SendMessageA(edit, WM_HSCROLL, MAKEWPARAM(SB_LEFT, 0), 0);

  // The thumb dragged with the mouse moves the view as it goes.
  RECT pane{};
  GetWindowRect(edit, &pane);
  const int x = pane.right - 1 - kBar / 2;
  const int y = pane.top + 1 + kBar + 2;
  win32::test::SendMouse(WM_LBUTTONDOWN, x, y);
  win32::test::SendMouse(WM_MOUSEMOVE, x, y + 40);
  const int dragged = GetScrollPos(edit, SB_VERT);
  EXPECT_GT(dragged, 0);
  win32::test::SendMouse(WM_LBUTTONUP, x, y + 40);
  EXPECT_EQ(GetScrollPos(edit, SB_VERT), dragged);
  // A click on the track below the thumb pages down.
  Click(x, pane.bottom - 1 - kBar - kBar - 2);
  EXPECT_EQ(GetScrollPos(edit, SB_VERT), std::min(dragged + visible, 51 - visible));

  // Text added at the end brings the end into view, and the bar with it.
  SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(-2), -2);
  SendMessageA(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("\r\nmore\r\nand more"));
  SendMessageA(edit, EM_SCROLLCARET, 0, 0);
  GetScrollInfo(edit, SB_VERT, &v);
  EXPECT_EQ(v.nMax, 52);
  EXPECT_EQ(v.nPos, 53 - visible);
  EXPECT_EQ(GetScrollPos(edit, SB_HORZ), 0);  // "and more" is short
  DestroyWindow(top);
  made.clear();
}

}  // namespace
