// The window system under several threads (headless): what one thread does
// to another's window reaches it without waiting for an event, a thread
// that waits for another serves sends and nothing else, and what threads
// share is read under the lock (this program also runs under the thread
// sanitizer).
#include "platform/display/display.h"
#include "platform/win32/win32.h"
#include "platform/win32/win32_test.h"
#include "platform/win32/tests/test_windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

std::atomic<int> g_paints{0};
std::atomic<int> g_sent{0};

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      ++g_paints;
      PAINTSTRUCT paint;
      BeginPaint(hwnd, &paint);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_USER:
      ++g_sent;
      return 7;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// "ThreadsTest" erases with white; "ThreadsTestBare" paints nothing at all.
bool Registered() {
  static const bool registered =
      win32_test::RegisterTestClass("ThreadsTest", Proc,
                                    static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))) &&
      win32_test::RegisterTestClass("ThreadsTestBare", Proc);
  return registered;
}

// Waits until the condition holds, at most 10 s: a guard against waiting for
// ever, not a measure. Whether it came to hold.
bool Eventually(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A top-level window made, shown and painted on a thread of its own, which
// then runs a message loop until the window is closed.
class WindowThread {
public:
  WindowThread(const char* className, DWORD style,
               const std::function<void(HWND)>& setUp = [](HWND) {}) {
    thread_ = std::thread([this, className, style, setUp] {
      HWND w = CreateWindowA(className, "", style | WS_VISIBLE, 0, 0, 120, 90, nullptr,
                             nullptr, nullptr, nullptr);
      setUp(w);
      UpdateWindow(w);
      hwnd_ = w;
      MSG msg;
      while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    });
    Eventually([this] { return hwnd_.load() != nullptr; });
  }
  ~WindowThread() {
    PostMessageA(hwnd_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  HWND hwnd() const { return hwnd_; }

private:
  std::atomic<HWND> hwnd_{nullptr};
  std::thread thread_;
};

// What the window's display window shows at the point.
uint32_t Shown(HWND hwnd, int x, int y) {
  display::Canvas shot;
  if (!display::Screenshot(win32::test::DisplayWindowOf(hwnd), &shot)) return 0xdead;
  if (x >= shot.width || y >= shot.height) return 0xdead;
  return shot.At(x, y);
}

// A scroll bar moved by another thread is drawn again by the window's own
// thread, which sleeps in GetMessageA: the change wakes it.
TEST(Threads, AFrameChangedByAnotherThreadIsRepaintedWithoutAnEvent) {
  ASSERT_TRUE(Registered());
  WindowThread owner("ThreadsTest", WS_POPUP | WS_VSCROLL, [](HWND w) {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 0, 0};
    SetScrollInfo(w, SB_VERT, &info, TRUE);
  });
  HWND hwnd = owner.hwnd();
  ASSERT_NE(hwnd, nullptr);
  // The bar runs down the right edge, 16 pixels wide, between its arrows:
  // the thumb starts at the top of the track; y lies at the track's bottom.
  const int x = 120 - 8;
  const int y = 90 - 16 - 3;
  ASSERT_TRUE(Eventually([&] { return Shown(hwnd, x, 20) != 0xdead; }));
  ASSERT_TRUE(Eventually([&] { return Shown(hwnd, x, 20) != Shown(hwnd, x, y); }))
      << "the thumb is drawn at the top";
  const uint32_t track = Shown(hwnd, x, y);
  SetScrollPos(hwnd, SB_VERT, 90, TRUE);
  EXPECT_TRUE(Eventually([&] { return Shown(hwnd, x, y) != track; }))
      << "the thumb never moved on the screen";
}

// A thread that waits for another (mout's disconnect) serves the sends made
// to it meanwhile, and does nothing else: no paint, no input.
TEST(Threads, WaitServingSendsServesSendsOnly) {
  ASSERT_TRUE(Registered());
  g_paints = 0;
  g_sent = 0;
  // Made and shown, never painted: a paint is due at once.
  HWND hwnd = CreateWindowA("ThreadsTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 40, nullptr,
                            nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  std::atomic<bool> done{false};
  LRESULT answer = 0;
  std::thread sender([&] {
    answer = SendMessageA(hwnd, WM_USER, 0, 0);
    done = true;
    win32::WakeServingWaits();
  });
  win32::WaitServingSends([](void* flag) { return static_cast<std::atomic<bool>*>(flag)->load(); },
                          &done);
  sender.join();
  EXPECT_EQ(answer, 7);
  EXPECT_EQ(g_sent.load(), 1);
  EXPECT_EQ(g_paints.load(), 0);
  UpdateWindow(hwnd);  // painting is for the message loop
  EXPECT_EQ(g_paints.load(), 1);
  DestroyWindow(hwnd);
  win32_test::DrainQueue();
}

// Other threads draw on a window (GetDC) and resize it while its own thread
// presents what was drawn: the canvas is shared under the lock. What was
// drawn last is what the screen shows (the window's own paint draws nothing).
TEST(Threads, DrawingAndResizingFromAnotherThreadMeetThePresenting) {
  ASSERT_TRUE(Registered());
  WindowThread owner("ThreadsTestBare", WS_POPUP);
  HWND hwnd = owner.hwnd();
  ASSERT_NE(hwnd, nullptr);
  uint32_t last = 0;
  for (int i = 0; i < 100; ++i) {
    MoveWindow(hwnd, 0, 0, 100 + i % 7, 80 + i % 5, FALSE);
    last = display::Rgb(i, 255 - i, 40);
    HBRUSH brush = CreateSolidBrush(RGB(i, 255 - i, 40));
    HDC dc = GetDC(hwnd);
    RECT all{0, 0, 100, 80};
    FillRect(dc, &all, brush);
    ReleaseDC(hwnd, dc);
    DeleteObject(brush);
  }
  EXPECT_TRUE(Eventually([&] { return Shown(hwnd, 50, 40) == last; }));
}

}  // namespace
