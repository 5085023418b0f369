// The console's window: panes and splitter, the mouse and the cursor,
// closing, trimming, text from other threads, and the faults mended in the
// window's life.
#include "console/tests/console_fixture.h"

#include "testing/recording_channel.h"

#include <atomic>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

// Found by argument lookup: RECT lives in the global namespace.
static bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

static std::ostream& operator<<(std::ostream& out, const RECT& r) {
  return out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

using namespace console_test;
using velto::testing::CapturedMessages;

// A top-level console at (10, 20), 300 x 400: its client area is the window.
class Window : public ConsoleTest {
protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    console = Make("Win", nullptr, 10, 20, 300, 400, 0);
    ASSERT_NE(console, nullptr);
    win32::test::TakeFrameDrawings();
  }
  void TearDown() override {
    if (console) DestroyConsole(console);
    ConsoleTest::TearDown();
  }
  V_ConsoleWindow* w() const { return AsWindow(console); }
  // A mouse message at the client point of the console's window.
  LRESULT Mouse(UINT message, int x, int y) {
    return win32::test::SendMouse(message, 10 + x, 20 + y);
  }
  // Drags the bar (from its place with the input pane collapsed) to y.
  void DragBarTo(int y) {
    Mouse(WM_LBUTTONDOWN, 50, 396);
    Mouse(WM_MOUSEMOVE, 50, y);
    Mouse(WM_LBUTTONUP, 50, y);
  }
  void ExpectLayout(int inputHeight) {
    EXPECT_EQ(w()->GetInputHeight(), inputHeight);
    EXPECT_EQ(win32::test::WindowRect(w()->GetOutputPane()),
              (RECT{0, 0, 300, 400 - inputHeight - 8}));
    EXPECT_EQ(win32::test::WindowRect(w()->GetInputPane()),
              (RECT{0, 400 - inputHeight, 300, 400}));
  }

  V_Console* console = nullptr;
};

TEST_F(Window, ConstructionMakesAVisibleTopLevelWindowWithTwoPanes) {
  HWND window = w()->GetWindow();
  EXPECT_EQ(win32::test::ClassName(window), "Console");
  EXPECT_EQ(TextOf(window), "Console");
  const DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
  EXPECT_EQ(style & ~WS_VISIBLE, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                                     WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  EXPECT_TRUE(console->IsVisible());
  EXPECT_EQ(win32::test::WindowRect(window), (RECT{10, 20, 310, 420}));
  EXPECT_EQ(win32::test::Children(window),
            (std::vector<HWND>{w()->GetOutputPane(), w()->GetInputPane()}));
  // The output pane is read-only without a limit worth the name; the input
  // pane takes dropped files; both have the console's font.
  EXPECT_TRUE(GetWindowLongA(w()->GetOutputPane(), GWL_STYLE) & ES_READONLY);
  EXPECT_EQ(SendMessageA(w()->GetOutputPane(), EM_GETLIMITTEXT, 0, 0), 0xffffffff);
  EXPECT_TRUE(GetWindowLongA(w()->GetInputPane(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  LOGFONTA font{};
  HFONT handle = reinterpret_cast<HFONT>(SendMessageA(w()->GetInputPane(), WM_GETFONT, 0, 0));
  ASSERT_TRUE(win32::test::FontDescription(handle, &font));
  EXPECT_EQ(font.lfHeight, -12);
  EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
  EXPECT_STREQ(font.lfFaceName, "Arial");
  EXPECT_EQ(SendMessageA(w()->GetOutputPane(), WM_GETFONT, 0, 0),
            reinterpret_cast<LRESULT>(handle));
  // The input pane starts collapsed.
  ExpectLayout(0);
  // Focus given to the window goes to the input pane.
  SetFocus(w()->GetWindow());
  EXPECT_EQ(GetFocus(), w()->GetInputPane());
}

TEST_F(Window, OnSplitterIsTheStripBelowTheOutputPane) {
  // The output pane is 392 high: the bar covers 393 to 399, both ends open.
  for (auto [y, on] : std::vector<std::pair<int, bool>>{
           {391, false}, {392, false}, {393, true}, {399, true}, {400, false}}) {
    EXPECT_EQ(w()->OnSplitter(-1000, y), on) << y;
  }
}

TEST_F(Window, DraggingTheSplitterSizesThePanesWithinTheWindow) {
  Mouse(WM_LBUTTONDOWN, 50, 395);
  EXPECT_EQ(GetCapture(), w()->GetWindow());
  auto frames = win32::test::TakeFrameDrawings();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].window, w()->GetWindow());
  EXPECT_EQ(frames[0].rect, (RECT{0, 392, 300, 400}));
  EXPECT_EQ(frames[0].type, DFC_BUTTON);
  EXPECT_EQ(frames[0].state, DFCS_BUTTONPUSH | DFCS_PUSHED);

  Mouse(WM_MOUSEMOVE, 50, 200);  // 400 - 200 - 4
  ExpectLayout(196);
  frames = win32::test::TakeFrameDrawings();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].rect, (RECT{0, 196, 300, 204}));
  EXPECT_EQ(frames[0].state, DFCS_BUTTONPUSH | DFCS_PUSHED);

  // Captured, the mouse may leave the window: above the top (a negative y)
  // the input pane takes all but the bar, below the bottom nothing.
  Mouse(WM_MOUSEMOVE, 50, -50);
  ExpectLayout(392);
  Mouse(WM_MOUSEMOVE, 50, 2000);
  ExpectLayout(0);
  Mouse(WM_MOUSEMOVE, 50, 100);
  ExpectLayout(296);
  win32::test::TakeFrameDrawings();

  Mouse(WM_LBUTTONUP, 50, 100);
  EXPECT_EQ(GetCapture(), nullptr);
  frames = win32::test::TakeFrameDrawings();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].state, DFCS_BUTTONPUSH);
  // Moving without the button changes nothing.
  Mouse(WM_MOUSEMOVE, 50, 300);
  ExpectLayout(296);
}

TEST_F(Window, APressOffTheBarDoesNotDrag) {
  Mouse(WM_LBUTTONDOWN, 50, 392);  // the window's own strip, but not the bar
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_TRUE(win32::test::TakeFrameDrawings().empty());
  Mouse(WM_MOUSEMOVE, 50, 100);
  ExpectLayout(0);
}

TEST_F(Window, DoubleClickOnTheBarCollapsesTheInputPane) {
  DragBarTo(150);
  ExpectLayout(246);
  Mouse(WM_LBUTTONDBLCLK, 50, 20);  // on the output pane: nothing
  ExpectLayout(246);
  Mouse(WM_LBUTTONDBLCLK, 50, 150);  // the bar: 146 to 154
  ExpectLayout(0);
}

TEST_F(Window, ResizingKeepsTheInputPaneInsideTheWindow) {
  DragBarTo(100);
  ExpectLayout(296);
  MoveWindow(w()->GetWindow(), 10, 20, 300, 100, TRUE);
  EXPECT_EQ(w()->GetInputHeight(), 92);
  EXPECT_EQ(win32::test::WindowRect(w()->GetOutputPane()), (RECT{0, 0, 300, 0}));
  MoveWindow(w()->GetWindow(), 10, 20, 300, 4, TRUE);
  EXPECT_EQ(w()->GetInputHeight(), 0);
}

TEST_F(Window, TheBarAndTheWindowShowTheLibrarysRowResizeCursor) {
  win32::test::SendMouse(WM_MOUSEMOVE, 10 + 50, 20 + 395);
  CursorResource cursor{};
  std::string module;
  ASSERT_TRUE(win32::test::CursorDescription(win32::test::CurrentCursor(), &cursor, &module));
  EXPECT_EQ(cursor.id, 101);
  EXPECT_EQ(cursor.width, 32);
  EXPECT_EQ(cursor.height, 32);
  EXPECT_EQ(cursor.hotX, 15);
  EXPECT_EQ(cursor.hotY, 15);
  EXPECT_NE(module.find("libConsole"), std::string::npos) << module;
  // Two lines around the hot spot, an arrow tip above and below.
  EXPECT_EQ(cursor.rows[14][15], '#');
  EXPECT_EQ(cursor.rows[16][15], '#');
  EXPECT_EQ(cursor.rows[4][15], '#');
  EXPECT_EQ(cursor.rows[26][15], '#');
  // Over a pane the pane's own (the class's arrow) cursor is shown.
  win32::test::SendMouse(WM_MOUSEMOVE, 10 + 50, 20 + 100);
  EXPECT_EQ(win32::test::CurrentCursor(), LoadCursorA(nullptr, IDC_ARROW));
  // A hit-test code off the client area over the bar still finds the bar.
  SetCursor(nullptr);
  win32::test::SetCursorPosition(10 + 50, 20 + 395);
  EXPECT_EQ(SendMessageA(w()->GetWindow(), WM_SETCURSOR,
                         reinterpret_cast<WPARAM>(w()->GetWindow()), MAKELPARAM(HTNOWHERE, 0)),
            0);
  EXPECT_TRUE(win32::test::CursorDescription(win32::test::CurrentCursor(), nullptr, nullptr));
}

TEST_F(Window, PaintingRedrawsTheBarRaised) {
  SendMessageA(w()->GetWindow(), WM_PAINT, 0, 0);
  const auto frames = win32::test::TakeFrameDrawings();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].rect, (RECT{0, 392, 300, 400}));
  EXPECT_EQ(frames[0].state, DFCS_BUTTONPUSH);
}

TEST_F(Window, ASnapshotShowsTheOutputPanesEndItsScrollBarsAndTheRaisedBar) {
  ASSERT_EQ(console->Open(), 1u);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(console->Message(vararg("line %d\n", i)), 1u);
  const display::Canvas shot = win32::test::Snapshot(w()->GetWindow());
  ASSERT_EQ(shot.width, 300);
  ASSERT_EQ(shot.height, 400);
  // The output pane (392 rows) ends in its horizontal bar (rows 375 to 390
  // inside the border) with the vertical bar's lower arrow above it; the
  // vertical thumb sits at the bottom of the track, which shows at the top.
  const int barX = 300 - 1 - 8;
  EXPECT_EQ(shot.At(barX, 392 - 37), 0xF0F0F0u);
  EXPECT_EQ(shot.At(barX, 25), 0xE8E8E8u);
  // The last lines are drawn just above the horizontal bar: ink there, none
  // to their right.
  int ink = 0;
  for (int y = 392 - 50; y < 392 - 17; ++y) {
    for (int x = 2; x < 100; ++x) ink += shot.At(x, y) < 0x808080 ? 1 : 0;
    EXPECT_EQ(shot.At(200, y), 0xFFFFFFu) << y;
  }
  EXPECT_GT(ink, 20);
  // The splitter bar below it, raised: light above, shadow below.
  EXPECT_EQ(shot.At(150, 392), 0xFFFFFFu);
  EXPECT_EQ(shot.At(150, 395), 0xF0F0F0u);
  EXPECT_EQ(shot.At(150, 399), 0x696969u);
}

TEST_F(Window, CloseHidesTheWindowWhileTextStillArrives) {
  mout.Add(console);
  ASSERT_EQ(mout.OpenChannel(V_Name("Win")), 1u);
  EXPECT_EQ(SendMessageA(w()->GetWindow(), WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(IsWindow(w()->GetWindow()));
  EXPECT_FALSE(console->IsVisible());
  mout << "while hidden\n";
  EXPECT_EQ(Output(console), "while hidden\n");
  EXPECT_EQ(console->Show(), 1);
  EXPECT_TRUE(console->IsVisible());
}

TEST_F(Window, TheEmptyMessageIsLeftToTheDefaultProcedure) {
  CapturedMessages log;
  mout.Add(console);
  mout.OpenChannel(V_Name("Win"));
  // Message 0 with a null long parameter, and with a word parameter of 1.
  EXPECT_EQ(SendMessageA(w()->GetWindow(), 0, 0, 0), 0);
  EXPECT_EQ(SendMessageA(w()->GetWindow(), 0, 1, 'x'), 0);
  EXPECT_EQ(log.Take(), "");
  EXPECT_EQ(Output(console), "");
}

TEST_F(Window, OverflowingTheOutputPaneDropsItsFirst10000Characters) {
  DestroyConsole(console);
  win32::test::SetEditTextMaximum(20000);
  console = Make("Win", nullptr, 10, 20, 300, 400, 0);
  win32::test::SetEditTextMaximum(0xffffffffu);
  mout.Add(console);
  mout.OpenChannel(V_Name("Win"));
  const std::string before = TextOf(w()->GetOutputPane()) + std::string(19000, 'a');
  mout << std::string(19000, 'a').c_str();
  ASSERT_EQ(TextOf(w()->GetOutputPane()), before);
  mout << std::string(2000, 'b').c_str();
  // The first 10000 characters went, and the whole message follows what is
  // left: the part that did not fit before the trim is not lost.
  const std::string kept = before.substr(10000) + std::string(2000, 'b');
  EXPECT_EQ(TextOf(w()->GetOutputPane()), kept);
  EXPECT_TRUE(GetWindowLongA(w()->GetOutputPane(), GWL_STYLE) & ES_READONLY);
  mout << "next";
  EXPECT_EQ(TextOf(w()->GetOutputPane()), kept + "next");
  // A message of more than 10000 characters into a full pane: the pane trims
  // twice before the message goes in, and it goes in whole.
  mout << std::string(20000 - TextOf(w()->GetOutputPane()).size() - 5, 'c').c_str();
  ASSERT_EQ(TextOf(w()->GetOutputPane()).size(), 19995u);
  mout << std::string(12000, 'd').c_str();
  EXPECT_EQ(TextOf(w()->GetOutputPane()), std::string(12000, 'd'));
}

TEST_F(Window, TrimmingActsOnThePaneOfTheWindowThatOverflowed) {
  DestroyConsole(console);
  win32::test::SetEditTextMaximum(12000);
  console = Make("Win", nullptr, 10, 20, 300, 400, 0);
  win32::test::SetEditTextMaximum(0xffffffffu);
  V_Console* newer = Make("Newer");  // the console made last
  const std::string newerText = TextOf(AsWindow(newer)->GetOutputPane());
  mout.Add(console);
  mout.OpenChannel(V_Name("Win"));
  const std::string before = TextOf(w()->GetOutputPane());
  // A message longer than the limit itself: the pane keeps its end, the
  // 12000 characters it holds less the 10000 trimmed, and the last 1000.
  mout << std::string(13000, 'z').c_str();
  EXPECT_EQ(TextOf(w()->GetOutputPane()), std::string(3000, 'z'));
  EXPECT_EQ(TextOf(AsWindow(newer)->GetOutputPane()), newerText);
  DestroyConsole(newer);
}

TEST_F(Window, AWorkersTextIsAppendedOnTheWindowsThread) {
  mout.Add(console);
  mout.OpenChannel(V_Name("Win"));
  std::atomic<bool> done{false};
  std::thread worker([&] {
    mout << "from the worker\n";
    done = true;
    win32::WakeServingWaits();  // the waiter sleeps until told
  });
  win32::WaitServingSends([](void* flag) { return static_cast<std::atomic<bool>*>(flag)->load(); },
                          &done);
  worker.join();
  EXPECT_EQ(Output(console), "from the worker\n");
  EXPECT_EQ(win32::test::TakeDebugOutput(), "from the worker\n");
}

// --- faults mended ------------------------------------------------------------

TEST_F(Window, DestroyingTakesTheWindowTheEntryAndTheChannelAway) {
  HWND window = w()->GetWindow();
  HWND output = w()->GetOutputPane();
  mout.Add(console);
  mout.OpenChannel(V_Name("Win"));
  EXPECT_EQ(DestroyConsole(console), 1);  // without disconnecting first
  console = nullptr;
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(IsWindow(output));
  EXPECT_EQ(FindConsole(window), nullptr);
  EXPECT_EQ(mout.DisconnectChannel(V_Name("Win")), nullptr);
  mout << "after\n";  // reaches no deleted channel
  // Messages for the dead handle reach nothing.
  EXPECT_EQ(SendMessageA(window, WM_PAINT, 0, 0), 0);
}

TEST_F(Window, DestroyDisconnectsOnlyItsOwnChannel) {
  // A recording channel of the same name stands before the console in mout.
  auto* other = new velto::testing::RecordingChannel("Win");
  mout.Add(other);
  mout.Add(console);
  mout.OpenChannel(V_Name("Win"));  // the first of the name: the recorder
  DestroyConsole(console);
  console = nullptr;
  EXPECT_EQ(mout.DisconnectChannel(V_Name("Win")), other);
  EXPECT_EQ(mout.DisconnectChannel(V_Name("Win")), nullptr);
  delete other;
}

TEST_F(Window, OnlyTheFirstRegistrationCouldFailAndNoneShowsABox) {
  V_Console* second = Make("Second");
  V_Console* third = Make("Third");
  EXPECT_TRUE(win32::test::TakeMessageBoxes().empty());
  EXPECT_NE(AsWindow(third)->GetWindow(), nullptr);
  DestroyConsole(third);
  DestroyConsole(second);
}

// A console that touches itself after its text was delivered: a delivery that
// outlived the console would write freed memory.
class ProbeConsole : public V_ConsoleWindow {
public:
  ProbeConsole() : V_ConsoleWindow(V_Name("Probe"), nullptr, 0, 0, 200, 200, 0) {}
  unsigned int Message(const char* text) override {
    const unsigned int accepted = V_ConsoleWindow::Message(text);
    delivered = true;
    return accepted;
  }
  std::atomic<bool> delivered{false};
};

TEST_F(Window, DisconnectingWaitsForADeliveryInFlightWhileServingIt) {
  auto* probe = new ProbeConsole;
  mout.Add(probe);
  mout.OpenChannel(V_Name("Probe"));
  std::atomic<bool> done{false};
  std::thread worker([&] {
    mout.Message("in flight\n", V_Name("Probe"));
    done = true;
    win32::WakeServingWaits();  // the waiter sleeps until told
  });
  // The worker is inside the console's Message, waiting for this thread to
  // append its text; mout is free meanwhile.
  win32::test::WaitForPendingSend();
  V_MessageChannel* back = mout.DisconnectChannel(V_Name("Probe"));
  const bool deliveredBeforeHandedBack = probe->delivered;
  const std::string shown = Output(probe);
  // Whatever happened, nothing is deleted before the worker is through.
  win32::WaitServingSends([](void* flag) { return static_cast<std::atomic<bool>*>(flag)->load(); },
                          &done);
  worker.join();
  EXPECT_EQ(back, probe);
  EXPECT_TRUE(deliveredBeforeHandedBack);
  EXPECT_EQ(shown, "in flight\n");
  DestroyConsole(probe);
}

TEST_F(Window, AChannelMayDisconnectItselfWhileBeingDelivered) {
  // The delivery on the calling thread's own stack is not waited for.
  struct SelfRemoving : velto::testing::RecordingChannel {
    SelfRemoving() : RecordingChannel("Self") {}
    unsigned int Message(const char* text) override {
      RecordingChannel::Message(text);
      gone = mout.DisconnectChannel(V_Name("Self"));
      return 1;
    }
    V_MessageChannel* gone = nullptr;
  };
  auto* self = new SelfRemoving;
  mout.Add(self);
  mout << "once";
  EXPECT_EQ(self->gone, self);
  mout << "twice";
  EXPECT_EQ(self->Joined(), "once");
  delete self;
}

}  // namespace
