// The window system on a real display (a display test, run under Xvfb): what
// windows paint shows on the screen in z-order, and the display's keys, text,
// mouse, drops, close button and message boxes reach window procedures as
// their messages, on the thread that owns the window.
#include "platform/display/display.h"
#include "platform/win32/win32.h"
#include "platform/win32/win32_test.h"
#include "platform/win32/tests/colour_child.h"
#include "platform/win32/tests/test_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Received {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  SHORT shift;  // GetKeyState(VK_SHIFT) when it arrived
  std::string dropped;
};
std::vector<Received> g_received;
std::atomic<DWORD> g_procThread{0};

// Children fill themselves with the colour in their window text ("ff0000").
LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      win32_test::PaintColourChild(hwnd);
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_SETCURSOR:
    case WM_CLOSE:
    case WM_COMMAND:
      g_received.push_back({hwnd, message, wParam, lParam, GetKeyState(VK_SHIFT), {}});
      g_procThread = GetCurrentThreadId();
      if (message == WM_LBUTTONDOWN) SetCapture(hwnd);
      if (message == WM_LBUTTONUP) ReleaseCapture();
      if (message == WM_SETCURSOR) return TRUE;
      break;
    case WM_DROPFILES: {
      char path[256] = {};
      auto drop = reinterpret_cast<HDROP>(wParam);
      DragQueryFileA(drop, 0, path, sizeof path);
      g_received.push_back({hwnd, message, DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0), 0, 0, path});
      DragFinish(drop);
      return 0;
    }
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

void Serve(int milliseconds) { win32::test::ServeMessagesFor(milliseconds); }

// Serves until a message of that kind arrived (10 s at most).
const Received* ServeUntil(UINT message, HWND hwnd = nullptr) {
  for (int i = 0; i < 500; ++i) {
    for (const Received& r : g_received) {
      if (r.message == message && (!hwnd || r.hwnd == hwnd)) return &r;
    }
    Serve(20);
  }
  return nullptr;
}

class ScreenTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(display::Start()) << display::StartError();
    ASSERT_EQ(display::CurrentMode(), display::Mode::Screen) << display::StartError();
    static const bool registered = win32_test::RegisterTestClass(
        "ScreenTest", Proc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ASSERT_TRUE(registered);
    g_received.clear();
    top = CreateWindowA("ScreenTest", "Fen\xEAtre", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 60,
                        70, 160, 120, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    below = CreateWindowA("ScreenTest", "ff0000", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top,
                          nullptr, nullptr, nullptr);
    above = CreateWindowA("ScreenTest", "0000ff", WS_CHILD | WS_VISIBLE, 30, 30, 50, 50, top,
                          nullptr, nullptr, nullptr);
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    id = win32::test::DisplayWindowOf(top);
    ASSERT_NE(id, 0u);
    xid = std::to_string(display::NativeId(id));
    Serve(200);
  }
  void TearDown() override {
    if (IsWindow(top)) DestroyWindow(top);
  }
  uint32_t Pixel(int x, int y) {
    display::Canvas shot;
    if (!display::Screenshot(id, &shot) || x >= shot.width || y >= shot.height) return 0xdead;
    return shot.At(x, y);
  }
  void Activate() {
    ASSERT_EQ(Shell("xdotool windowactivate --sync " + xid), 0);
    Serve(100);
  }
  HWND top = nullptr, below = nullptr, above = nullptr;
  display::WindowId id = 0;
  std::string xid;
};

TEST(ScreenDisplay, OnADisplayThereIsNoReasonAndNoError) {
  EXPECT_TRUE(win32::OnDisplay());
  EXPECT_EQ("", win32::NoDisplayReason());
  EXPECT_EQ("", win32::DisplayOpenError());
}

TEST_F(ScreenTest, ChildrenPaintInZOrderAndKeepItWhenOneBelowRepaints) {
  EXPECT_EQ(Shell("xprop -id " + xid + " _NET_WM_NAME | grep -q 'Fen\xC3\xAAtre'"), 0);  // UTF-8
  struct Case {
    int x, y;
    uint32_t color;
  };
  const Case cases[] = {
      {5, 5, 0xffffff},    // the top-level window's class brush
      {20, 20, 0xff0000},  // the lower child
      {40, 40, 0x0000ff},  // where both lie: the later child is on top
      {75, 75, 0x0000ff},
      {100, 100, 0xffffff},
  };
  for (const Case& c : cases) EXPECT_EQ(Pixel(c.x, c.y), c.color) << c.x << "," << c.y;
  // The lower child alone is invalid: the one above it is painted again too.
  InvalidateRect(below, nullptr, TRUE);
  UpdateWindow(top);
  for (const Case& c : cases) EXPECT_EQ(Pixel(c.x, c.y), c.color) << c.x << "," << c.y;
  // A hidden child shows what lies beneath it.
  ShowWindow(above, SW_HIDE);
  UpdateWindow(top);
  EXPECT_EQ(Pixel(40, 40), 0xff0000u);
  EXPECT_EQ(Pixel(75, 75), 0xffffffu);
  // Text in the selected font and colours lands in the window's own part.
  HDC dc = GetDC(below);
  SetTextColor(dc, RGB(0, 255, 0));
  SetBkColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, OPAQUE);
  SIZE extent{};
  ASSERT_TRUE(GetTextExtentPoint32A(dc, "WW", 2, &extent));
  EXPECT_GT(extent.cx, 10);
  EXPECT_GT(extent.cy, 10);
  TextOutA(dc, 0, 0, "WW", 2);
  ReleaseDC(below, dc);
  Serve(50);
  EXPECT_EQ(Pixel(10 + extent.cx - 1, 10 + extent.cy - 1), 0x000000u);  // opaque background
  int green = 0;
  for (int y = 10; y < 10 + extent.cy; ++y) {
    for (int x = 10; x < 10 + extent.cx; ++x) {
      const uint32_t p = Pixel(x, y);
      green += ((p >> 8) & 255) > 0x80 && (p >> 16) < 0x40 && (p & 255) < 0x40 ? 1 : 0;
    }
  }
  EXPECT_GT(green, 10);
}

TEST_F(ScreenTest, BitBltCopiesExactPixelsBetweenAMemoryBitmapAndAWindow) {
  constexpr DWORD kCopy = 0x00CC0020;  // SRCCOPY
  HDC window = GetDC(top);
  HDC memory = CreateCompatibleDC(window);
  HBITMAP bitmap = CreateCompatibleBitmap(window, 8, 6);
  HGDIOBJ stock = SelectObject(memory, bitmap);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
  const RECT all{0, 0, 8, 6}, inner{3, 2, 5, 4};
  FillRect(memory, &all, red);
  FillRect(memory, &inner, blue);
  ASSERT_TRUE(BitBlt(window, 90, 20, 8, 6, memory, 0, 0, kCopy));
  ReleaseDC(top, window);
  Serve(50);
  struct Case {
    int x, y;
    uint32_t color;
  };
  const Case shown[] = {{90, 20, 0xff0000}, {93, 22, 0x0000ff}, {94, 23, 0x0000ff},
                        {95, 23, 0xff0000}, {97, 25, 0xff0000}, {98, 25, 0xffffff},
                        {89, 20, 0xffffff}, {90, 26, 0xffffff}};
  for (const Case& c : shown) EXPECT_EQ(Pixel(c.x, c.y), c.color) << c.x << "," << c.y;
  // And back: the window's corner where its two children meet, into the bitmap.
  ASSERT_TRUE(BitBlt(memory, 0, 0, 8, 6, GetDC(top), 25, 25, kCopy));
  const std::vector<uint32_t> pixels = win32::test::BitmapPixels(bitmap);
  ASSERT_EQ(pixels.size(), 48u);
  const Case copied[] = {{0, 0, 0xff0000}, {4, 5, 0xff0000}, {5, 4, 0xff0000},
                         {5, 5, 0x0000ff}, {7, 5, 0x0000ff}};
  for (const Case& c : copied) EXPECT_EQ(pixels[c.y * 8 + c.x], c.color) << c.x << "," << c.y;
  SelectObject(memory, stock);
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_TRUE(DeleteDC(memory));
  DeleteObject(red);
  DeleteObject(blue);
}

TEST_F(ScreenTest, KeysBecomeVirtualKeysWithTheirStateAndCharacters) {
  Activate();
  SetFocus(above);
  ASSERT_EQ(Shell("xdotool key shift+a Return"), 0);
  ASSERT_NE(ServeUntil(WM_CHAR), nullptr);
  Serve(200);
  std::vector<std::string> seen;
  for (const Received& r : g_received) {
    if (r.hwnd != above) continue;
    const char* name = r.message == WM_KEYDOWN ? "down" : r.message == WM_KEYUP ? "up" : r.message == WM_CHAR ? "char" : nullptr;
    if (!name) continue;
    seen.push_back(std::string(name) + " " + std::to_string(r.wParam) +
                   (r.shift < 0 ? " shift" : ""));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "down 16 shift",  // VK_SHIFT
                      "down 65 shift",  // 'A'
                      "char 65 shift",  // typed 'A'
                      "up 16",          // xdotool lets go of the modifier first
                      "up 65",
                      "down 13",        // VK_RETURN and its character
                      "char 13",
                      "up 13",
                  }));
  // Text outside Latin-1 is dropped; Latin-1 arrives as single bytes.
  g_received.clear();
  display::Event text;
  text.kind = display::EventKind::Text;
  text.window = id;
  text.text = "\xC3\xA9\xE2\x82\xACx";  // e-acute, euro sign, x
  display::PostEvent(text);
  Serve(100);
  std::vector<WPARAM> chars;
  for (const Received& r : g_received) {
    if (r.message == WM_CHAR) chars.push_back(r.wParam);
  }
  EXPECT_EQ(chars, (std::vector<WPARAM>{0xE9, 'x'}));
}

TEST_F(ScreenTest, MouseMessagesUseClientCoordinatesAndFollowTheCapture) {
  Activate();
  ASSERT_EQ(Shell("xdotool mousemove --window " + xid + " 40 45 mousedown 1"), 0);
  const Received* down = ServeUntil(WM_LBUTTONDOWN);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->hwnd, above);  // the child on top
  EXPECT_EQ(GET_X_LPARAM(down->lParam), 10);
  EXPECT_EQ(GET_Y_LPARAM(down->lParam), 15);
  EXPECT_TRUE(down->wParam & MK_LBUTTON);
  EXPECT_EQ(GetCapture(), above);
  // Captured: a move outside the child still comes to it, left and above.
  g_received.clear();
  ASSERT_EQ(Shell("xdotool mousemove --window " + xid + " 5 8 mouseup 1"), 0);
  const Received* up = ServeUntil(WM_LBUTTONUP);
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->hwnd, above);
  EXPECT_EQ(GET_X_LPARAM(up->lParam), -25);
  EXPECT_EQ(GET_Y_LPARAM(up->lParam), -22);
  EXPECT_EQ(GetCapture(), nullptr);
  // Without a capture, the window under the mouse is asked for its cursor first.
  g_received.clear();
  ASSERT_EQ(Shell("xdotool mousemove --window " + xid + " 15 15"), 0);
  ASSERT_NE(ServeUntil(WM_MOUSEMOVE, below), nullptr);
  ASSERT_GE(g_received.size(), 2u);
  EXPECT_EQ(g_received[g_received.size() - 2].message, static_cast<UINT>(WM_SETCURSOR));
  EXPECT_EQ(g_received[g_received.size() - 2].hwnd, below);
}

TEST_F(ScreenTest, DroppedFilesGoToTheWindowUnderTheMouseThatTakesThem) {
  DragAcceptFiles(below, TRUE);
  win32::test::DropFromDisplay(top, 15, 15, "/tmp/some script.py");
  const Received* dropped = ServeUntil(WM_DROPFILES);
  ASSERT_NE(dropped, nullptr);
  EXPECT_EQ(dropped->hwnd, below);
  EXPECT_EQ(dropped->wParam, 1u);  // one file
  EXPECT_EQ(dropped->dropped, "/tmp/some script.py");
}

TEST_F(ScreenTest, TheCloseButtonSendsWmClose) {
  Activate();
  ASSERT_EQ(Shell("xdotool key alt+F4"), 0);
  const Received* close = ServeUntil(WM_CLOSE);
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->hwnd, top);
  EXPECT_FALSE(IsWindow(top));  // DefWindowProcA destroyed it
}

TEST_F(ScreenTest, ADisabledWindowTakesNoInputFromTheDisplay) {
  Activate();
  SetFocus(above);
  auto post = [this](display::EventKind kind) {
    display::Event e;
    e.kind = kind;
    e.window = id;
    e.x = 40;
    e.y = 45;
    e.button = 1;
    e.clicks = 1;
    e.vk = 'A';
    e.text = "a";
    display::PostEvent(e);
  };
  auto postAll = [&] {
    for (auto kind : {display::EventKind::KeyDown, display::EventKind::Text,
                      display::EventKind::KeyUp, display::EventKind::MouseDown,
                      display::EventKind::MouseUp, display::EventKind::Close}) {
      post(kind);
    }
  };
  auto seen = [] {
    std::vector<UINT> messages;
    for (const Received& r : g_received) {
      if (r.message != WM_SETCURSOR) messages.push_back(r.message);
    }
    return messages;
  };
  // The top-level window disabled: nothing reaches it or its children.
  EXPECT_EQ(EnableWindow(top, FALSE), FALSE);
  g_received.clear();
  postAll();
  Serve(300);
  EXPECT_EQ(seen(), std::vector<UINT>{});
  EXPECT_TRUE(IsWindow(top));
  // Enabled again: keys and text go to the focus, the click to the child under it.
  EXPECT_EQ(EnableWindow(top, TRUE), TRUE);
  g_received.clear();
  postAll();
  ASSERT_NE(ServeUntil(WM_CLOSE), nullptr);
  EXPECT_EQ(seen(), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_LBUTTONDOWN,
                                       WM_LBUTTONUP, WM_CLOSE}));
}

TEST_F(ScreenTest, EventsReachTheThreadThatOwnsTheWindow) {
  std::atomic<HWND> window{nullptr};
  std::atomic<DWORD> owner{0};
  std::atomic<bool> done{false};
  std::thread thread([&] {
    owner = GetCurrentThreadId();
    window = CreateWindowA("ScreenTest", "thread", WS_OVERLAPPED | WS_CAPTION, 300, 70, 100, 80,
                           nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOW);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      DispatchMessageA(&msg);
      if (msg.message == WM_CHAR) break;
    }
    DestroyWindow(window);
    done = true;
  });
  while (!window) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  display::Event text;
  text.kind = display::EventKind::Text;
  text.window = win32::test::DisplayWindowOf(window);
  text.text = "q";
  display::PostEvent(text);
  // This thread pumps the display; the event is handed to the owner.
  for (int i = 0; i < 500 && !done; ++i) {
    display::Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  thread.join();
  EXPECT_TRUE(done);
  EXPECT_EQ(g_procThread.load(), owner.load());
}

// This thread reads the screen's events, so waiting in GetMessageA it sleeps
// on the display (no polling) and wakes for whatever arrives: a message
// posted by another thread, a send from another thread (served inside the
// wait), and a key typed through the X server.
TEST_F(ScreenTest, AWaitingThreadWakesForAPostASendAndAScreenEvent) {
  Activate();
  ASSERT_TRUE(display::IsEventThread());
  constexpr UINT kPosted = WM_USER + 1, kSent = WM_USER + 2;
  std::atomic<int> step{0};
  LRESULT sendAnswer = -1;
  std::thread other([&] {
    auto until = [&](int wanted) {
      // A guard against waiting for ever, not a measure.
      for (int i = 0; i < 1000 && step < wanted; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      // Let the waiter fall asleep again before the next thing arrives.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    };
    until(0);
    PostMessageA(top, kPosted, 7, 0);
    until(1);
    sendAnswer = SendMessageA(top, WM_GETTEXTLENGTH, 0, 0);
    step = 2;
    until(2);
    Shell("xdotool key q");
  });
  std::vector<UINT> taken;
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    DispatchMessageA(&msg);
    if (msg.message == kPosted || msg.message == kSent) taken.push_back(msg.message);
    if (msg.message == kPosted) step = 1;
    if (msg.message == WM_CHAR && msg.wParam == 'q') break;
  }
  other.join();
  EXPECT_EQ(std::vector<UINT>{kPosted}, taken);
  EXPECT_EQ(7, sendAnswer);  // "Fen\xEAtre"
  EXPECT_EQ(2, step.load());
}

TEST_F(ScreenTest, MessageBoxesAnswerWithTheButtonPressed) {
  win32::test::TakeMessageBoxes();
  struct Case {
    UINT type;
    const char* key;
    int answer;
  };
  const Case cases[] = {
      {MB_OKCANCEL, "Return", IDOK},
      {MB_OKCANCEL, "Escape", IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON2, "Return", IDNO},
  };
  for (const Case& c : cases) {
    std::atomic<int> answer{0};
    std::thread box([&] { answer = MessageBoxA(top, "Sure?", "Question", c.type); });
    // The box takes the focus when it appears (the window manager gives it).
    bool shown = false;
    for (int i = 0; i < 200 && !shown; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      shown = Shell("test \"$(xdotool getactivewindow 2>/dev/null)\" != " + xid +
                    " && xdotool getactivewindow getwindowname 2>/dev/null | grep -q .") == 0;
    }
    EXPECT_TRUE(shown);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Shell(std::string("xdotool key ") + c.key), 0);
    box.join();
    EXPECT_EQ(answer.load(), c.answer) << c.type << " " << c.key;
  }
  const auto boxes = win32::test::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].caption, "Question");
  EXPECT_EQ(boxes[0].text, "Sure?");
}

// A message box blocks its own thread only: while one is up, another thread
// posts and sends to this thread's window, and this thread serves them in
// its message loop, as it would without the box.
TEST_F(ScreenTest, AMessageBoxBlocksItsOwnThreadOnly) {
  win32::test::TakeMessageBoxes();
  const std::string boxActive =
      "xdotool getactivewindow getwindowname 2>/dev/null | grep -q '^Blocking$'";
  const auto closeBox = [&] {
    for (int i = 0; i < 200 && Shell(boxActive) != 0; ++i) {
      Shell("xdotool search --name '^Blocking$' windowactivate 2>/dev/null");
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return Shell("xdotool key Return") == 0;
  };
  std::thread box([] { MessageBoxA(nullptr, "Waits for a click", "Blocking", MB_OK); });
  bool shown = false;
  for (int i = 0; i < 200 && !shown; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    shown = Shell(boxActive) == 0;
  }
  EXPECT_TRUE(shown);
  std::atomic<bool> done{false}, rescued{false};
  LRESULT answer = -1;
  std::thread other([&] {
    PostMessageA(top, WM_COMMAND, 11, 0);
    answer = SendMessageA(top, WM_COMMAND, 12, 0);
    done = true;
  });
  // A guard against waiting for ever, not a measure: should this thread be
  // held until the box closes, the box is closed after 10 s.
  std::thread guard([&] {
    for (int i = 0; i < 1000 && !done; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!done) {
      rescued = true;
      closeBox();
    }
  });
  while (!done) Serve(20);
  other.join();
  guard.join();
  EXPECT_FALSE(rescued) << "the window's thread waited for the box";
  std::vector<WPARAM> commands;
  for (const Received& r : g_received) {
    if (r.message == WM_COMMAND) commands.push_back(r.wParam);
  }
  std::sort(commands.begin(), commands.end());  // sends are served before posts
  EXPECT_EQ(commands, (std::vector<WPARAM>{11, 12}));
  EXPECT_EQ(answer, 0);
  if (!rescued) {
    EXPECT_TRUE(closeBox());
  }
  box.join();
  EXPECT_EQ(win32::test::TakeMessageBoxes().size(), 1u);
}

// Caps Lock and Num Lock: GetKeyState's toggled bit follows the lock state
// that each of the display's key events carries, not a count of presses
// since the program started (the lock may have been on before).
TEST_F(ScreenTest, TheLockKeysFollowTheStateTheDisplayGives) {
  struct Case {
    int vk;
    uint16_t modifiers;  // after the press
    SHORT caps, num;     // GetKeyState's toggled bits then
  };
  const Case cases[] = {
      {'A', display::kCapsLock, 1, 0},                         // on before we started
      {int(VK_NUMLOCK), display::kCapsLock | display::kNumLock, 1, 1},  // pressed: on
      {int(VK_CAPITAL), display::kNumLock, 0, 1},              // pressed: off
      {'B', 0, 0, 0},                                          // both off elsewhere
  };
  SetFocus(top);
  for (const Case& c : cases) {
    g_received.clear();
    for (auto kind : {display::EventKind::KeyDown, display::EventKind::KeyUp}) {
      display::Event e;
      e.kind = kind;
      e.window = id;
      e.vk = c.vk;
      e.modifiers = c.modifiers;
      display::PostEvent(e);
    }
    ASSERT_NE(ServeUntil(WM_KEYUP), nullptr) << c.vk;
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, c.caps) << c.vk;
    EXPECT_EQ(GetKeyState(VK_NUMLOCK) & 1, c.num) << c.vk;
  }
}

// --- menus ------------------------------------------------------------------------

// Pixels darker than the limit in every channel.
int CountDark(const display::Canvas& c, int x, int y, int w, int h, uint32_t limit = 0x80) {
  int n = 0;
  for (int py = y; py < y + h && py < c.height; ++py) {
    for (int px = x; px < x + w && px < c.width; ++px) {
      const uint32_t p = c.At(px, py);
      n += ((p >> 16) & 255) < limit && ((p >> 8) & 255) < limit && (p & 255) < limit ? 1 : 0;
    }
  }
  return n;
}

HWND MenuWindow() {
  for (HWND w : win32::test::LiveWindows()) {
    if (win32::test::ClassName(w) == "#32768") return w;
  }
  return nullptr;
}

TEST_F(ScreenTest, TheMenuBarShowsAboveTheClientAreaAndAltLetterOpensItsPopup) {
  HMENU file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 101, "&Abrir\tCtrl+O");
  AppendMenuA(file, MF_STRING | MF_GRAYED, 102, "&Guardar");
  AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(file, MF_STRING | MF_CHECKED, 103, "&Salir");
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&Archivo");
  AppendMenuA(bar, MF_STRING, 200, "A&yuda");
  ASSERT_TRUE(SetMenu(top, bar));
  UpdateWindow(top);
  Serve(100);
  const int barHeight = GetSystemMetrics(SM_CYMENU);
  display::Canvas shot;
  ASSERT_TRUE(display::Screenshot(id, &shot));
  EXPECT_EQ(shot.At(150, 3), 0xF0F0F0u);                 // the bar's face
  EXPECT_GT(CountDark(shot, 0, 0, 100, barHeight), 20);   // its texts
  EXPECT_EQ(shot.At(20, barHeight + 20), 0xff0000u);      // the children moved down
  EXPECT_EQ(shot.At(40, barHeight + 40), 0x0000ffu);      // with the client area

  // Alt+A opens Archivo with Abrir selected; a thread of the test looks at
  // the pop-up while the menu loop runs, then presses Down, Down (past the
  // greyed item and the separator) and Enter.
  display::Canvas popup, window;
  bool seen = false;
  std::thread look([&] {
    HWND menu = nullptr;
    for (int i = 0; i < 250 && !menu; ++i) {
      menu = MenuWindow();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    seen = menu && display::Screenshot(win32::test::DisplayWindowOf(menu), &popup) &&
           display::Screenshot(id, &window);
    Shell("xdotool key Down Down Return");
  });
  Activate();
  ASSERT_EQ(Shell("xdotool key alt+a"), 0);
  const Received* command = ServeUntil(WM_COMMAND);
  look.join();
  ASSERT_TRUE(seen);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->wParam, MAKEWPARAM(103, 0));
  EXPECT_EQ(MenuWindow(), nullptr);
  // The open item is highlighted on the bar; the pop-up shows its items on
  // the menu face, the first one highlighted.
  EXPECT_EQ(window.At(3, 3), 0x3399FFu);
  ASSERT_GT(popup.height, 60);
  EXPECT_EQ(popup.At(popup.width - 6, 2 + 3), 0x3399FFu);
  EXPECT_EQ(popup.At(popup.width - 6, 2 + 20 + 3), 0xF0F0F0u);
  EXPECT_GT(CountDark(popup, 0, 22, popup.width, 20), 20);        // Guardar, greyed:
  EXPECT_EQ(CountDark(popup, 0, 22, popup.width, 20, 0x40), 0);  // no black
  EXPECT_GT(CountDark(popup, 0, 50, popup.width, 20, 0x40), 20);  // Salir, with its check
  if (HasFailure()) {
    display::SaveBmp(shot, "menu_bar.bmp");
    display::SaveBmp(popup, "menu_popup.bmp");
    display::SaveBmp(window, "menu_open.bmp");
  }

  // A click on a bar item without a pop-up chooses it.
  g_received.clear();
  RECT help{};
  ASSERT_TRUE(GetMenuItemRect(top, bar, 1, &help));
  RECT frame{};
  GetWindowRect(top, &frame);
  const display::Rect client = display::GetWindowRect(id);
  const std::string at = std::to_string(client.x + help.left - frame.left + 5) + " " +
                         std::to_string(client.y + help.top - frame.top + 5);
  ASSERT_EQ(Shell("xdotool mousemove " + at + " click 1"), 0);
  command = ServeUntil(WM_COMMAND);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->wParam, MAKEWPARAM(200, 0));
}

// A person's keys and clicks on a dialog made of the standard controls, its
// loop giving every message to IsDialogMessageA first.
TEST_F(ScreenTest, TheKeysAndClicksOfAPersonReachTheDialogsButtons) {
  HWND name = CreateWindowA("edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 5, 5, 80,
                            20, top, reinterpret_cast<HMENU>(10), nullptr, nullptr);
  HWND ok = CreateWindowA("button", "&Aceptar", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                          5, 40, 70, 24, top, reinterpret_cast<HMENU>(IDOK), nullptr, nullptr);
  HWND cancel = CreateWindowA("button", "&Cancelar", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 80, 40, 70,
                              24, top, reinterpret_cast<HMENU>(IDCANCEL), nullptr, nullptr);
  ASSERT_TRUE(name && ok && cancel);
  DestroyWindow(below);
  DestroyWindow(above);
  Activate();
  // Runs the dialog's loop until a button was clicked (10 s at most) and a
  // little after (whatever else the keys bring); the buttons it heard of.
  const auto clicked = [this]() {
    const auto heard = [] {
      std::vector<WPARAM> ids;
      for (const Received& r : g_received) {
        if (r.message == WM_COMMAND && HIWORD(r.wParam) == BN_CLICKED) ids.push_back(r.wParam);
      }
      return ids;
    };
    const auto serve = [this] {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!IsDialogMessageA(top, &msg)) DispatchMessageA(&msg);
      }
      win32::WaitMessageFor(20);
    };
    for (int i = 0; i < 500 && heard().empty(); ++i) serve();
    for (int i = 0; i < 10; ++i) serve();
    const std::vector<WPARAM> ids = heard();
    g_received.clear();
    return ids;
  };
  struct Case {
    const char* what;
    HWND focus;
    const char* keys;  // for xdotool
    HWND focusAfter;
    WORD id;
  };
  const Case cases[] = {
      {"Tab, Tab, Enter: the focused button", name, "key Tab Tab Return", cancel, IDCANCEL},
      {"Enter in the edit: the default button", name, "key Return", name, IDOK},
      {"Esc", ok, "key Escape", ok, IDCANCEL},
      {"a button's letter", ok, "key c", ok, IDCANCEL},
      {"Alt and the letter in the edit", name, "key alt+a", name, IDOK},
  };
  for (const Case& c : cases) {
    SetFocus(c.focus);
    g_received.clear();
    ASSERT_EQ(Shell(std::string("xdotool ") + c.keys), 0) << c.what;
    EXPECT_EQ(clicked(), std::vector<WPARAM>{MAKEWPARAM(c.id, BN_CLICKED)}) << c.what;
    EXPECT_EQ(GetFocus(), c.focusAfter) << c.what;
  }
  char typed[16] = {};
  GetWindowTextA(name, typed, sizeof typed);
  EXPECT_EQ(std::string(typed), "");  // no key typed into the edit
  // A click on Cancelar.
  ASSERT_EQ(Shell("xdotool mousemove --window " + xid + " 110 50 click 1"), 0);
  EXPECT_EQ(clicked(), std::vector<WPARAM>{MAKEWPARAM(IDCANCEL, BN_CLICKED)});
}

}  // namespace
