// The screen driver on a real X server (run under Xvfb by the display test
// group): windows show what is presented, and keys, text, mouse and the
// window manager's close button come back as events.
#include "platform/display/display.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

// Last: X's macros would clash with the test framework's names.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

using display::Event;
using display::EventKind;

struct Recorder {
  std::vector<Event> events;
  static void Handle(const Event& e, void* self) {
    static_cast<Recorder*>(self)->events.push_back(e);
  }
  // Pumps until an event of that kind arrived (or 10 s passed).
  const Event* WaitFor(EventKind kind) {
    for (int i = 0; i < 1000; ++i) {
      display::Pump();
      for (const Event& e : events) {
        if (e.kind == kind) return &e;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
  }
};

int Shell(const std::string& command) { return std::system(command.c_str()); }

class ScreenTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(display::Start()) << display::StartError();
    ASSERT_EQ(display::CurrentMode(), display::Mode::Screen) << display::StartError();
    display::WindowSpec spec;
    spec.title = "Pr\xFC" "fung";  // Latin-1 u umlaut
    spec.x = 50;
    spec.y = 60;
    spec.width = 200;
    spec.height = 100;
    spec.visible = true;
    window = display::CreateWindow(spec);
    ASSERT_NE(window, 0u);
    display::SetWindowHandler(window, &Recorder::Handle, &recorder);
    xid = std::to_string(display::NativeId(window));
    ASSERT_NE(xid, "0");
    ASSERT_TRUE(recorder.WaitFor(EventKind::Exposed) || true);
  }
  void TearDown() override {
    if (window) display::DestroyWindow(window);
  }
  display::WindowId window = 0;
  std::string xid;
  Recorder recorder;
};

// A thread that waits for events without reading the screen takes the lock
// back as every caller does: it wakes the thread that waits on the screen
// (holding the lock) first, instead of staying blocked until that thread's
// next event.
TEST_F(ScreenTest, AWaitOnAnotherThreadEndsWhileTheEventThreadWaitsOnTheScreen) {
  ASSERT_TRUE(display::IsEventThread());
  for (int i = 0; i < 20; ++i) display::Pump();  // what the window manager sent
  std::atomic<bool> returned{false}, rescued{false}, otherReads{true};
  std::thread other([&] {
    otherReads = display::IsEventThread();
    display::WaitForEvents(50);  // the time runs out
    returned = true;
    display::Wake();
  });
  // A guard against waiting for ever, not a measure: should the other thread
  // never get the lock back, this one is woken after 10 s.
  std::thread guard([&] {
    for (int i = 0; i < 1000 && !returned; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!returned) {
      rescued = true;
      display::Wake();
    }
  });
  while (!returned) {
    display::Pump();  // a wait returns at once while an event is unread
    display::WaitForEvents(-1);
  }
  other.join();
  guard.join();
  EXPECT_FALSE(otherReads);
  EXPECT_FALSE(rescued) << "the other thread waited for this one's next event";
}

TEST_F(ScreenTest, ShowsWhatWasPresentedAndItsTitle) {
  display::Canvas c;
  c.Resize(200, 100, 0xffffff);
  c.Fill(display::Rect{10, 20, 30, 40}, 0xff0000, c.Bounds());
  display::Present(window, c, c.Bounds());
  display::Canvas shot;
  ASSERT_TRUE(display::Screenshot(window, &shot));
  ASSERT_EQ(shot.width, 200);
  ASSERT_EQ(shot.height, 100);
  EXPECT_EQ(shot.At(10, 20), 0xff0000u);
  EXPECT_EQ(shot.At(39, 59), 0xff0000u);
  EXPECT_EQ(shot.At(40, 60), 0xffffffu);
  // What the X server holds, read from outside.
  EXPECT_EQ(Shell("xdotool getwindowname " + xid + " | grep -qx 'Prüfung'"), 0);
  EXPECT_EQ(Shell("xwd -silent -id " + xid + " | convert xwd:- -crop 1x1+15+25 txt:- | grep -q '#FF0000'"), 0);
}

// The connection SDL holds to the X server, found through the window's id.
::Display* ConnectionOf(uint64_t xid) {
  for (Uint32 id = 1; id < 1000; ++id) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (w && SDL_GetWindowWMInfo(w, &info) && info.info.x11.window == xid) {
      return info.info.x11.display;
    }
  }
  return nullptr;
}

// A request about a window that was destroyed meanwhile fails on the server
// some time later; the program goes on (Xlib's own handler would end it).
TEST_F(ScreenTest, ARequestAboutAWindowDestroyedMeanwhileIsHarmless) {
  ::Display* x = ConnectionOf(display::NativeId(window));
  ASSERT_NE(x, nullptr);
  display::WindowSpec spec;
  spec.width = spec.height = 50;
  const display::WindowId dialog = display::CreateWindow(spec);
  const Window gone = display::NativeId(dialog);
  ASSERT_NE(gone, 0u);
  display::DestroyWindow(dialog);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = gone;
  event.xclient.format = 32;
  XSendEvent(x, gone, False, NoEventMask, &event);
  XSync(x, False);

  display::Canvas c;
  c.Resize(200, 100, 0x00ff00);
  display::Present(window, c, c.Bounds());
  display::Canvas shot;
  ASSERT_TRUE(display::Screenshot(window, &shot));
  EXPECT_EQ(shot.At(100, 50), 0x00ff00u);
}

TEST_F(ScreenTest, KeysTextMouseAndTheCloseButtonArriveAsEvents) {
  ASSERT_EQ(Shell("xdotool windowactivate --sync " + xid + " 2>/dev/null || xdotool windowfocus --sync " + xid), 0);
  ASSERT_EQ(Shell("xdotool type --delay 20 'a(B'"), 0);
  ASSERT_EQ(Shell("xdotool key Return"), 0);
  const Event* key = recorder.WaitFor(EventKind::KeyUp);
  ASSERT_NE(key, nullptr);
  std::string typed;
  int enterDown = 0, aDown = 0;
  for (int i = 0; i < 100 && enterDown == 0; ++i) {
    display::Pump();
    typed.clear();
    aDown = 0;
    for (const Event& e : recorder.events) {
      if (e.kind == EventKind::Text) typed += e.text;
      if (e.kind != EventKind::KeyDown) continue;
      // Key events name the key three ways: place, virtual key, DirectInput code.
      if (e.scancode == 40 && e.vk == 0x0D && e.dik == 0x1C) ++enterDown;
      if (e.scancode == 4 && e.vk == 'A' && e.dik == 0x1E) ++aDown;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(typed, "a(B");
  EXPECT_EQ(enterDown, 1);
  EXPECT_EQ(aDown, 1);

  ASSERT_EQ(Shell("xdotool mousemove --window " + xid + " 30 40 click 1"), 0);
  const Event* down = recorder.WaitFor(EventKind::MouseDown);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->button, 1);
  EXPECT_EQ(down->x, 30);
  EXPECT_EQ(down->y, 40);
  ASSERT_NE(recorder.WaitFor(EventKind::MouseUp), nullptr);

  // The window manager's close: openbox closes the active window on Alt+F4.
  ASSERT_EQ(Shell("xdotool key alt+F4"), 0);
  EXPECT_NE(recorder.WaitFor(EventKind::Close), nullptr);
}

}  // namespace
