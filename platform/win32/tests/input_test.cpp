// The stand-in's input side: typing into edit controls, the mouse with
// capture and the cursor, point conversions, module cursors, dropped files,
// recorded frames, and waiting while serving sends.
#include "platform/win32/win32.h"
#include "platform/win32/win32_test.h"
#include "platform/win32/tests/test_windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <array>
#include <vector>

namespace {

struct Received {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  SHORT keyState = 0;  // key messages: GetKeyState of their key when they came
};

std::vector<Received> g_received;

// Records mouse, cursor, drop and key messages; finishes drops it is given. A
// top-level window declines to choose the cursor; a child leaves it to the
// default procedure (which asks the parent).
LRESULT CALLBACK InputProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETCURSOR || message == WM_DROPFILES ||
      (message >= WM_MOUSEMOVE && message <= WM_LBUTTONDBLCLK)) {
    g_received.push_back({hwnd, message, wParam, lParam});
  }
  if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR) {
    g_received.push_back({hwnd, message, wParam, 0, GetKeyState(static_cast<int>(wParam))});
  }
  if (message == WM_SETCURSOR && !(GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD)) return FALSE;
  if (message == WM_DROPFILES) {
    DragFinish(reinterpret_cast<HDROP>(wParam));
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

const char* InputClass() {
  static const bool registered =
      win32_test::RegisterTestClass("InputTest", InputProc, nullptr, LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_TRUE(registered);
  return "InputTest";
}

std::string TextOf(HWND hwnd) {
  char buffer[256] = {};
  GetWindowTextA(hwnd, buffer, sizeof buffer);
  return buffer;
}

// A visible popup at (100, 50), 200 x 100, with a visible child at (20, 10),
// 50 x 40.
class Input : public ::testing::Test {
protected:
  void SetUp() override {
    g_received.clear();
    top = CreateWindowA(InputClass(), "top", WS_POPUP | WS_VISIBLE, 100, 50, 200, 100, nullptr,
                        nullptr, nullptr, nullptr);
    child = CreateWindowA(InputClass(), "child", WS_CHILD | WS_VISIBLE, 20, 10, 50, 40, top,
                          nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
  }
  void TearDown() override {
    ReleaseCapture();
    DestroyWindow(top);
  }
  HWND top = nullptr;
  HWND child = nullptr;
};

// A test's key press takes the display keys' translation: the key is down
// in GetKeyState while its WM_KEYDOWN is handled, Tab makes its character,
// a left or right Shift arrives as VK_SHIFT.
TEST_F(Input, TestKeysAreTranslatedAsDisplayKeys) {
  SetFocus(child);
  g_received.clear();
  win32::test::PressKey(VK_TAB);
  win32::test::PressKey(VK_LSHIFT);
  std::vector<std::array<int, 3>> got;
  for (const Received& r : g_received) {
    EXPECT_EQ(r.hwnd, child);
    got.push_back({static_cast<int>(r.message), static_cast<int>(r.wParam), r.keyState & 0x8000 ? 1 : 0});
  }
  const std::vector<std::array<int, 3>> expected = {
      {WM_KEYDOWN, VK_TAB, 1}, {WM_CHAR, '\t', 1 /* Tab still held */}, {WM_KEYUP, VK_TAB, 0},
      {WM_KEYDOWN, VK_SHIFT, 1}, {WM_KEYUP, VK_SHIFT, 0}};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(GetKeyState(VK_TAB) & 0x01, 1);  // toggled by the one press
}

// A key a test holds is held as a person holds it: the focus window hears
// it go down and up, the left key is down with the generic one, and the keys
// pressed meanwhile carry it (Ctrl+Enter types a line feed).
TEST_F(Input, HeldKeysAreHeldAsAPersonHoldsThem) {
  SetFocus(child);
  g_received.clear();
  win32::test::HoldKey(VK_CONTROL, true);
  EXPECT_EQ(GetKeyState(VK_LCONTROL) & 0x8000, 0x8000);
  win32::test::PressKey(VK_RETURN);
  win32::test::HoldKey(VK_CONTROL, false);
  EXPECT_EQ(GetKeyState(VK_LCONTROL) & 0x8000, 0);
  EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0);
  std::vector<std::array<int, 3>> got;
  for (const Received& r : g_received) {
    EXPECT_EQ(r.hwnd, child);
    got.push_back({static_cast<int>(r.message), static_cast<int>(r.wParam),
                   r.keyState & 0x8000 ? 1 : 0});
  }
  const std::vector<std::array<int, 3>> expected = {
      {WM_KEYDOWN, VK_CONTROL, 1}, {WM_KEYDOWN, VK_RETURN, 1}, {WM_CHAR, '\n', 0},
      {WM_KEYUP, VK_RETURN, 0},    {WM_KEYUP, VK_CONTROL, 0}};
  EXPECT_EQ(got, expected);
}

TEST_F(Input, PointsConvertBetweenScreenAndClient) {
  POINT p{125, 65};
  ASSERT_TRUE(ScreenToClient(child, &p));
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 5);
  ASSERT_TRUE(ClientToScreen(top, &p));
  EXPECT_EQ(p.x, 105);
  EXPECT_EQ(p.y, 55);
  RECT r{};
  ASSERT_TRUE(GetWindowRect(child, &r));
  EXPECT_EQ(r.left, 120);
  EXPECT_EQ(r.top, 60);
  EXPECT_EQ(r.right, 170);
  EXPECT_EQ(r.bottom, 100);
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{25, 15}), child);
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{5, 5}), top);
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{-1, 5}), nullptr);
  EXPECT_EQ(WindowFromPoint(POINT{125, 65}), child);
  EXPECT_EQ(WindowFromPoint(POINT{105, 55}), top);
  EXPECT_EQ(WindowFromPoint(POINT{99, 55}), nullptr);
  ShowWindow(child, SW_HIDE);  // hidden windows are not found
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{25, 15}), top);
  EXPECT_EQ(WindowFromPoint(POINT{125, 65}), top);
}

TEST_F(Input, TheMouseGoesToTheWindowUnderItAfterItsCursorQuestion) {
  win32::test::SendMouse(WM_LBUTTONDOWN, 125, 65);
  ASSERT_EQ(g_received.size(), 3u);
  // The child is asked for its cursor, passes the question to its parent
  // (which answers no), then takes the press at its client point.
  EXPECT_EQ(g_received[0].hwnd, child);
  EXPECT_EQ(g_received[0].message, WM_SETCURSOR);
  EXPECT_EQ(LOWORD(g_received[0].lParam), HTCLIENT);
  EXPECT_EQ(HIWORD(g_received[0].lParam), WM_LBUTTONDOWN);
  EXPECT_EQ(g_received[1].hwnd, top);
  EXPECT_EQ(g_received[1].message, WM_SETCURSOR);
  EXPECT_EQ(g_received[2].hwnd, child);
  EXPECT_EQ(g_received[2].message, WM_LBUTTONDOWN);
  EXPECT_EQ(GET_X_LPARAM(g_received[2].lParam), 5);
  EXPECT_EQ(GET_Y_LPARAM(g_received[2].lParam), 5);
  POINT at{};
  GetCursorPos(&at);
  EXPECT_EQ(at.x, 125);
  EXPECT_EQ(at.y, 65);
  // Nobody answered: the class cursor is set.
  EXPECT_EQ(win32::test::CurrentCursor(), LoadCursorA(nullptr, IDC_ARROW));
  g_received.clear();
  EXPECT_EQ(win32::test::SendMouse(WM_MOUSEMOVE, 10, 10), 0);  // over nothing
  EXPECT_TRUE(g_received.empty());
}

TEST_F(Input, ACaptureTakesTheMouseWithSignedPositions) {
  EXPECT_EQ(SetCapture(top), nullptr);
  EXPECT_EQ(GetCapture(), top);
  win32::test::SendMouse(WM_MOUSEMOVE, 90, 20);  // left of and above the window
  ASSERT_EQ(g_received.size(), 1u);  // no cursor question while captured
  EXPECT_EQ(g_received[0].hwnd, top);
  EXPECT_EQ(GET_X_LPARAM(g_received[0].lParam), -10);
  EXPECT_EQ(GET_Y_LPARAM(g_received[0].lParam), -30);
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), nullptr);
  // The capture is the calling thread's.
  SetCapture(top);
  HWND elsewhere = top;
  std::thread([&] { elsewhere = GetCapture(); }).join();
  EXPECT_EQ(elsewhere, nullptr);
}

TEST_F(Input, AModulesCursorsAreFoundByNumber) {
  static const char* const rows[2] = {"#.", " #"};
  const CursorResource table[] = {{7, 2, 2, 1, 0, rows}};
  HINSTANCE module = RegisterModuleResources("/lib/libCursors.so", table, 1);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(RegisterModuleResources("/lib/libCursors.so", nullptr, 0), module);
  EXPECT_NE(RegisterModuleResources("/lib/libOther.so", nullptr, 0), module);
  HCURSOR cursor = LoadCursorA(module, MAKEINTRESOURCEA(7));
  ASSERT_NE(cursor, nullptr);
  CursorResource found{};
  std::string name;
  ASSERT_TRUE(win32::test::CursorDescription(cursor, &found, &name));
  EXPECT_EQ(name, "/lib/libCursors.so");
  EXPECT_EQ(found.id, 7);
  EXPECT_EQ(found.hotX, 1);
  EXPECT_STREQ(found.rows[1], " #");
  EXPECT_EQ(LoadCursorA(module, MAKEINTRESOURCEA(8)), nullptr);
  EXPECT_EQ(LoadCursorA(reinterpret_cast<HINSTANCE>(0x1234), MAKEINTRESOURCEA(7)), nullptr);
  EXPECT_FALSE(win32::test::CursorDescription(LoadCursorA(nullptr, IDC_ARROW), nullptr, nullptr));
  SetCursor(nullptr);
  EXPECT_EQ(SetCursor(cursor), nullptr);
  EXPECT_EQ(win32::test::CurrentCursor(), cursor);
}

TEST_F(Input, DroppedFilesReachOnlyWindowsThatAcceptThem) {
  EXPECT_FALSE(win32::test::DropFiles(child, {"/a.txt"}));
  EXPECT_TRUE(g_received.empty());
  DragAcceptFiles(child, TRUE);
  EXPECT_TRUE(GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  // The procedure finishes the drop itself; the stand-in must not free it again.
  std::vector<std::string> seen;
  struct Look {
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
      if (message == WM_DROPFILES) {
        auto drop = reinterpret_cast<HDROP>(wParam);
        char cut[4];
        char whole[64];
        std::string* out = reinterpret_cast<std::string*>(GetWindowLongA(hwnd, GWL_USERDATA));
        *out = std::to_string(DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0)) + " " +
               std::to_string(DragQueryFileA(drop, 1, nullptr, 0)) + " " +
               std::to_string(DragQueryFileA(drop, 1, cut, sizeof cut)) + ":" + cut + " " +
               std::to_string(DragQueryFileA(drop, 0, whole, sizeof whole)) + ":" + whole + " " +
               std::to_string(DragQueryFileA(drop, 2, whole, sizeof whole));
      }
      return InputProc(hwnd, message, wParam, lParam);
    }
  };
  std::string result;
  SetWindowLongA(child, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&result));
  SetWindowLongA(child, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&Look::Proc));
  EXPECT_TRUE(win32::test::DropFiles(child, {"/data/one.py", "/data/second.txt"}));
  EXPECT_EQ(result, "2 16 3:/da 12:/data/one.py 0");
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0].message, WM_DROPFILES);
  // A finished drop is gone.
  EXPECT_EQ(DragQueryFileA(reinterpret_cast<HDROP>(g_received[0].wParam), 0xFFFFFFFF, nullptr, 0),
            0u);
  DragAcceptFiles(child, FALSE);
  EXPECT_FALSE(win32::test::DropFiles(child, {"/a.txt"}));
}

TEST_F(Input, FramesAreRecordedWithTheirWindow) {
  win32::test::TakeFrameDrawings();
  HDC dc = GetDC(child);
  ASSERT_NE(dc, nullptr);
  RECT r{1, 2, 3, 4};
  EXPECT_TRUE(DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED));
  EXPECT_EQ(ReleaseDC(child, dc), 1);
  const auto frames = win32::test::TakeFrameDrawings();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].window, child);
  EXPECT_EQ(frames[0].rect.right, 3);
  EXPECT_EQ(frames[0].state, DFCS_BUTTONPUSH | DFCS_PUSHED);
  EXPECT_TRUE(win32::test::TakeFrameDrawings().empty());
  EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x7)), nullptr);
}

// --- typing -------------------------------------------------------------------

class Typing : public Input {
protected:
  HWND MakeEdit(DWORD style) {
    HWND edit = CreateWindowA("edit", "", WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, top,
                              nullptr, nullptr, nullptr);
    SetFocus(edit);
    return edit;
  }
};

TEST_F(Typing, CharactersEnterBackspaceAndEscInEditControls) {
  struct Case {
    DWORD style;
    std::string typed;
    std::string text;
  };
  const Case cases[] = {
      {ES_MULTILINE, "ab\ncd", "ab\r\ncd"},
      {0, "ab\ncd", "abcd"},                  // Enter does nothing on one line
      {ES_MULTILINE, "abc\b\bd", "ad"},
      {ES_MULTILINE, "\b\ba", "a"},          // nothing to take back
      {ES_MULTILINE, "a\x1b\x01\tb", "a\tb"},  // control characters but the tab
      {ES_MULTILINE | ES_READONLY, "abc", ""},
  };
  for (const Case& c : cases) {
    HWND edit = MakeEdit(c.style);
    win32::test::TypeText(c.typed);
    EXPECT_EQ(TextOf(edit), c.text) << c.typed;
    DestroyWindow(edit);
  }
}

TEST_F(Typing, TypingReplacesTheSelectionAndKeysReachTheFocus) {
  HWND edit = MakeEdit(ES_MULTILINE);
  EXPECT_TRUE(SetWindowTextA(edit, "hello world"));
  EXPECT_EQ(GetWindowTextLengthA(edit), 11);
  SendMessageA(edit, EM_SETSEL, 0, 5);
  win32::test::TypeText("bye");
  EXPECT_EQ(TextOf(edit), "bye world");
  SendMessageA(edit, EM_SETSEL, 0, 3);
  win32::test::PressKey(VK_BACK);
  EXPECT_EQ(TextOf(edit), " world");
  // Alt keys make no character.
  win32::test::PressKey(VK_RETURN, true);
  EXPECT_EQ(TextOf(edit), " world");
  // A small buffer gets what fits.
  char small[4];
  EXPECT_EQ(GetWindowTextA(edit, small, sizeof small), 3);
  EXPECT_STREQ(small, " wo");
}

TEST_F(Typing, TheEditMaximumCanBeSetForTests) {
  win32::test::SetEditTextMaximum(5);
  HWND edit = MakeEdit(ES_MULTILINE);
  SendMessageA(edit, EM_LIMITTEXT, 0, 0);
  win32::test::SetEditTextMaximum(0xffffffffu);
  EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 5);
  win32::test::TypeText("abcdefg");
  EXPECT_EQ(TextOf(edit), "abcde");
  HWND other = MakeEdit(ES_MULTILINE);
  SendMessageA(other, EM_LIMITTEXT, 0, 0);
  EXPECT_EQ(SendMessageA(other, EM_GETLIMITTEXT, 0, 0), 0xffffffff);
}

// --- waiting ------------------------------------------------------------------

TEST_F(Input, WaitingServesTheSendsOfTheThreadWaitedFor) {
  std::atomic<bool> done{false};
  LRESULT answer = 0;
  HWND mine = top;
  std::thread sender([&] {
    answer = SendMessageA(mine, WM_GETTEXTLENGTH, 0, 0);
    done = true;
    win32::WakeServingWaits();  // the waiter sleeps until told
  });
  win32::test::WaitForPendingSend();  // it is there, not yet served
  EXPECT_FALSE(done);
  win32::WaitServingSends([](void* flag) { return static_cast<std::atomic<bool>*>(flag)->load(); },
                          &done);
  sender.join();
  EXPECT_EQ(answer, 3);  // "top"
}

// Headless, a thread waiting in GetMessageA sleeps on its queue and wakes
// for a message posted by another thread and for a send from another thread
// (served inside the wait).
TEST_F(Input, AWaitingThreadWakesForAPostAndASend) {
  std::atomic<HWND> window{nullptr};
  std::atomic<bool> posted{false};
  std::vector<UINT> taken;
  std::thread waiter([&] {
    window = CreateWindowA("edit", "waiting", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                           nullptr, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      taken.push_back(msg.message);
      if (msg.message == WM_USER) posted = true;
    }
    DestroyWindow(window);
  });
  while (!window) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  PostMessageA(window, WM_USER, 0, 0);
  while (!posted) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(7, SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));  // "waiting"
  PostMessageA(window, WM_QUIT, 0, 0);
  waiter.join();
  EXPECT_EQ(std::vector<UINT>{WM_USER}, taken);
}

}  // namespace
