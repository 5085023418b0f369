/*
 * Tests the channel window, a log channel whose window holds a read-only multiline edit control
 * and shows the text sent to it once it is open. Probe exposes the frame and its single child and
 * reads the edit control's text back. Before each test the fixture turns off message box echo and
 * empties the collected boxes; after each test it drains the thread's queue, because destroying a
 * log window posts a quit message. The thread tests run the window on its own thread and log to it
 * from workers through mout. Posted kStop messages and RunUntilStopped let that thread keep
 * serving the workers' sends until every worker is done.
 */
#include "base/DEBUG/channelwindow.h"
#include "testing/recording_channel.h"
#include "platform/win32/win32.h"
#include "platform/win32/win32_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

using velto::testing::RecordingChannel;
using velto::testing::ScopedChannel;

namespace {

// Message value the thread test's subclass watches for: each time the log window handles it, a
// line goes to the Witness channel.
constexpr UINT kAppendText = WM_USER + 100;
constexpr UINT kStop = WM_USER + 7;  // ends a test thread's message loop

// A window channel that shows its window and edit control to the tests.
class Probe : public V_ChannelWindow {
public:
  // Every probe sits at (10, 20) with size 300 by 200, which the construction test reads back as
  // the rectangle from (10, 20) to (310, 220).
  explicit Probe(const char* name, HWND parent = nullptr)
      : V_ChannelWindow(V_Name(name), parent, 10, 20, 300, 200) {}
  HWND Window() const { return window; }
  // Null unless the window has exactly one child, so a missing or extra child shows up as a null
  // handle in the assertions.
  HWND Edit() const {
    const auto children = win32::test::Children(window);
    return children.size() == 1 ? children[0] : nullptr;
  }
  std::string Shown() const {
    // The buffer is one byte longer than the reported length to hold the null that WM_GETTEXT
    // writes, then it is cut to the returned count; an empty control gives an empty string.
    std::string text(static_cast<size_t>(SendMessageA(Edit(), WM_GETTEXTLENGTH, 0, 0)) + 1, '\0');
    const LRESULT n =
        SendMessageA(Edit(), WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(n));
    return text;
  }
};

// Runs a message loop until kStop has arrived `stops` times.
void RunUntilStopped(int stops) {
  MSG msg;
  // GetMessageA returns 0 on WM_QUIT and -1 on error, and either one ends the loop before all
  // stops arrive; while it waits, it also delivers messages that other threads send to this
  // thread's windows.
  while (stops > 0 && GetMessageA(&msg, nullptr, 0, 0) > 0) {
    // kStop is posted to the window but counted here rather than dispatched, so the window
    // procedure never sees it.
    if (msg.message == kStop) {
      --stops;
    } else {
      DispatchMessageA(&msg);
    }
  }
}

class ChannelWindow : public ::testing::Test {
protected:
  void SetUp() override {
    // Each test's TakeMessageBoxes then sees only the boxes that test raised.
    win32::test::SetMessageBoxEcho(false);
    win32::test::TakeMessageBoxes();
  }
  // A destroyed log window leaves a quit message on this thread.
  void TearDown() override {
    MSG msg;
    // Removes every pending message, the quit message among them, so it cannot end a later test's
    // message loop early.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
};

TEST_F(ChannelWindow, ConstructionShowsTheWindowButTheChannelIsClosed) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "LogParent";
  RegisterClassA(&wc);
  // The instance handle is given only to the parent; the expectation below shows that the log
  // window carries the same one.
  HWND parent = CreateWindowA("LogParent", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              reinterpret_cast<HINSTANCE>(0x1234), nullptr);
  {
    Probe log("Log", parent);
    HWND window = log.Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(win32::test::ClassName(window), "Ventana Mensajes");
    char title[32] = {};
    SendMessageA(window, WM_GETTEXT, sizeof title, reinterpret_cast<LPARAM>(title));
    EXPECT_STREQ(title, "Ventana Mensajes");
    const DWORD frame = WS_POPUP | WS_BORDER | WS_SYSMENU | WS_DLGFRAME | WS_THICKFRAME;
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), frame | WS_VISIBLE);
    EXPECT_EQ(GetWindowLongA(window, GWL_HINSTANCE), 0x1234);
    EXPECT_EQ(GetWindowLongA(window, GWL_HWNDPARENT), reinterpret_cast<LONG_PTR>(parent));
    const RECT rect = win32::test::WindowRect(window);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.right, 310);
    EXPECT_EQ(rect.bottom, 220);
    EXPECT_TRUE(IsWindowVisible(window));
    // Before Open the channel refuses text: Message returns 0 and nothing is shown, although the
    // window is already visible.
    EXPECT_EQ(log.Message("early"), 0u);
    EXPECT_EQ(log.Shown(), "");
  }
  DestroyWindow(parent);
  // Neither construction with a parent nor destroying that parent raised a message box.
  EXPECT_TRUE(win32::test::TakeMessageBoxes().empty());
}

TEST_F(ChannelWindow, TheEditControlFillsTheWindow) {
  Probe log("Log");
  HWND edit = log.Edit();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(win32::test::ClassName(edit), "edit");
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(edit, GWL_STYLE)),
            WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_READONLY |
                ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_MULTILINE);
  // Child id 0 is the id that the WM_COMMAND notifications in the out-of-space test carry in their
  // low word.
  EXPECT_EQ(GetWindowLongA(edit, GWL_ID), 0);
  RECT pane = win32::test::WindowRect(edit);
  EXPECT_EQ(pane.right - pane.left, 300);
  EXPECT_EQ(pane.bottom - pane.top, 200);
  // The edit control follows the frame to its new size of 120 by 80.
  MoveWindow(log.Window(), 0, 0, 120, 80, TRUE);
  pane = win32::test::WindowRect(edit);
  EXPECT_EQ(pane.right - pane.left, 120);
  EXPECT_EQ(pane.bottom - pane.top, 80);

  LOGFONTA font{};
  ASSERT_TRUE(win32::test::FontDescription(
      reinterpret_cast<HFONT>(SendMessageA(edit, WM_GETFONT, 0, 0)), &font));
  LOGFONTA expected{};
  expected.lfHeight = -10;
  expected.lfCharSet = DEFAULT_CHARSET;
  std::strcpy(expected.lfFaceName, "Arial");
  // The whole LOGFONTA is compared byte for byte, so only the height -10, the default character
  // set and the Arial face may be set; every other field must be zero.
  EXPECT_EQ(std::memcmp(&font, &expected, sizeof font), 0);

  // Focus given to the frame is passed on to the edit control.
  SendMessageA(log.Window(), WM_SETFOCUS, 0, 0);
  EXPECT_EQ(GetFocus(), edit);
}

TEST_F(ChannelWindow, OpenAppendsVerbatimAndCloseHides) {
  Probe log("Log");
  EXPECT_EQ(log.Open(), 1u);
  EXPECT_TRUE(IsWindowVisible(log.Window()));
  EXPECT_EQ(log.Message("a\n"), 1u);
  EXPECT_EQ(log.Message("b\r\nc"), 1u);
  // Text is appended verbatim: a lone \n stays as it is and nothing is put between messages.
  EXPECT_EQ(log.Shown(), "a\nb\r\nc");
  EXPECT_EQ(log.Close(), 1u);
  EXPECT_FALSE(IsWindowVisible(log.Window()));
  // A closed channel refuses text; reopening shows the window again with the earlier text
  // unchanged.
  EXPECT_EQ(log.Message("hidden"), 0u);
  EXPECT_EQ(log.Open(), 1u);
  EXPECT_TRUE(IsWindowVisible(log.Window()));
  EXPECT_EQ(log.Shown(), "a\nb\r\nc");
}

TEST_F(ChannelWindow, ASnapshotShowsTheTextAndTheScrollBars) {
  Probe log("Log");
  ASSERT_EQ(log.Open(), 1u);
  // A hundred lines overflow the 200-pixel pane, so the vertical bar gets a thumb.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(log.Message("line\n"), 1u);
  const display::Canvas shot = win32::test::Snapshot(log.Window());
  ASSERT_EQ(shot.width, 300);
  ASSERT_EQ(shot.height, 200);
  // Along the vertical bar (inside the edit control's border, between its
  // arrows): the track and the thumb.
  int track = 0, thumb = 0;
  // The column eight pixels in from the right edge runs through the vertical bar; the rows from 17
  // up to 200 - 33 leave out its arrows.
  for (int y = 17; y < 200 - 1 - 32; ++y) {
    track += shot.At(300 - 1 - 8, y) == 0xE8E8E8;
    thumb += shot.At(300 - 1 - 8, y) == 0xF0F0F0;
  }
  EXPECT_GT(track, 0);
  EXPECT_GT(thumb, 0);
  // The text's ink at the left, the white page to its right.
  int ink = 0;
  for (int y = 2; y < 150; ++y) {
    // Pixels darker than mid grey count as ink, and more than a hundred must lie in the left
    // strip; column 200 stays white on every row because "line" is short.
    for (int x = 2; x < 60; ++x) ink += shot.At(x, y) < 0x808080 ? 1 : 0;
    EXPECT_EQ(shot.At(200, y), 0xFFFFFFu) << y;
  }
  EXPECT_GT(ink, 100);
}

TEST_F(ChannelWindow, TwoWindowChannelsKeepTheirOwnOutput) {
  Probe first("First");
  Probe second("Second");  // finds the class registered: no message box
  EXPECT_TRUE(win32::test::TakeMessageBoxes().empty());
  first.Open();
  second.Open();
  first.Message("one");
  second.Message("two");
  EXPECT_EQ(first.Shown(), "one");
  EXPECT_EQ(second.Shown(), "two");
  // Focus goes to the second window's own edit control, so each window keeps its own child.
  SendMessageA(second.Window(), WM_SETFOCUS, 0, 0);
  EXPECT_EQ(GetFocus(), second.Edit());
}

TEST_F(ChannelWindow, AnEditControlOutOfSpaceShowsAMessageBox) {
  Probe log("Log");
  // EN_MAXTEXT raises nothing; only EN_ERRSPACE shows an error box, owned by the log window, and
  // the window procedure returns 0 for it.
  SendMessageA(log.Window(), WM_COMMAND, MAKEWPARAM(0, EN_MAXTEXT),
               reinterpret_cast<LPARAM>(log.Edit()));
  EXPECT_TRUE(win32::test::TakeMessageBoxes().empty());
  EXPECT_EQ(SendMessageA(log.Window(), WM_COMMAND, MAKEWPARAM(0, EN_ERRSPACE),
                         reinterpret_cast<LPARAM>(log.Edit())),
            0);
  const auto boxes = win32::test::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, log.Window());
  EXPECT_EQ(boxes[0].text, "Edit control out of space.");
  EXPECT_EQ(boxes[0].caption, "Ventana Mensajes");
  EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONERROR);
}

TEST_F(ChannelWindow, DestructionDestroysTheWindowAndPostsQuit) {
  MSG msg;
  // The queue is drained first, so the quit message checked at the end can only come from this
  // delete.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  const int fonts = win32::test::LiveFontCount();
  auto* log = new Probe("Log");
  const HWND window = log->Window();
  const HWND edit = log->Edit();
  // Each log window creates one font, and its destruction frees it again.
  EXPECT_EQ(win32::test::LiveFontCount(), fonts + 1);
  delete log;
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ(win32::test::LiveFontCount(), fonts);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 0u);
}

TEST_F(ChannelWindow, ShowsWhatIsStreamedIntoMout) {
  // No explicit Open is needed: text streamed into mout appears in the probe as soon as it is in
  // scope.
  ScopedChannel<Probe> log("MoutLog");
  mout << "x\n" << 'y';
  EXPECT_EQ(log->Shown(), "x\ny");
  // Once mout closes the channel by name, later output no longer reaches the window, and the shown
  // text stays as it was.
  mout.CloseChannel(V_Name("MoutLog"));
  mout << "z";
  EXPECT_EQ(log->Shown(), "x\ny");
}

// --- threads ------------------------------------------------------------------------

// Tells the test when a worker's text is on its way through mout.
class Gate : public RecordingChannel {
public:
  Gate(const char* name, std::promise<void>* workerInside)
      : RecordingChannel(name), workerInside_(workerInside) {}
  unsigned int Message(const char* text) override {
    // Fulfils the promise when the worker's line passes through this channel, so the window's
    // thread learns the worker is inside mout; a second "worker\n" would make set_value throw.
    if (std::strcmp(text, "worker\n") == 0) workerInside_->set_value();
    return RecordingChannel::Message(text);
  }

private:
  std::promise<void>* workerInside_;
};

// The log window's own procedure, saved when the thread test subclasses the window and called
// first by LoggingSubclass.
WNDPROC g_logProc = nullptr;

// The log window logs each time it appends, as a window's code may.
LRESULT CALLBACK LoggingSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The original procedure runs first, so the text is appended before the witness hears of it.
  const LRESULT result = CallWindowProcA(g_logProc, hwnd, message, wParam, lParam);
  // Logging from inside the window procedure re-enters mout while another thread may still be in
  // it.
  if (message == kAppendText) mout.Message("served\n", V_Name("Witness"));
  return result;
}

// The worker is inside mout on its way to the window when the window's thread
// logs too, and the window logs while it serves the worker. Neither may wait
// for the other: mout is not held while a channel waits for another thread.
TEST_F(ChannelWindow, AWorkerAndTheWindowsThreadLogAtOnce) {
  ScopedChannel<RecordingChannel> witness("Witness");
  std::promise<void> workerInside;
  ScopedChannel<Gate> gate("Gate", &workerInside);
  std::promise<HWND> made;
  std::string shown;
  std::thread ui([&] {
    auto* log = new Probe("UiLog");
    mout.Add(log);
    mout.OpenChannel(V_Name("UiLog"));
    // SetWindowLongA returns the previous procedure; it is stored before made is fulfilled, so no
    // message from the worker can reach LoggingSubclass earlier.
    g_logProc = reinterpret_cast<WNDPROC>(SetWindowLongA(
        log->Window(), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(LoggingSubclass)));
    made.set_value(log->Window());
    // Blocks without pumping messages until the worker's line has reached the Gate channel, so the
    // worker is inside mout when this thread logs as well.
    workerInside.get_future().wait();  // without serving the window
    mout << "ui\n";
    // Serves the worker's pending send, then waits for the worker's single kStop.
    RunUntilStopped(1);
    shown = log->Shown();
    // DisconnectChannel hands the probe back, so it is deleted on the thread that created its
    // window.
    delete mout.DisconnectChannel(V_Name("UiLog"));
  });
  const HWND window = made.get_future().get();
  std::thread worker([window] {
    mout << "worker\n";
    PostMessageA(window, kStop, 0, 0);
  });
  worker.join();
  ui.join();
  // The window thread's line comes first: the worker's line cannot be appended until this thread
  // pumps messages.
  EXPECT_EQ(shown, "ui\nworker\n");
  const auto texts = witness->Texts();
  // One "served" line for each appended line, the window thread's own and the worker's.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "served\n"), 2);
}

// Several workers and the window's own thread log at once; the window shows
// every line whole, each thread's lines in order.
TEST_F(ChannelWindow, LinesFromManyThreadsStayWhole) {
  constexpr int kWorkers = 4;
  constexpr int kLines = 60;
  std::promise<HWND> made;
  std::string shown;
  std::thread ui([&] {
    auto* log = new Probe("ManyLog");
    mout.Add(log);
    mout.OpenChannel(V_Name("ManyLog"));
    made.set_value(log->Window());
    for (int i = 0; i < kLines; ++i) {
      // The window's thread tags its lines with the number kWorkers, which no worker uses, so its
      // lines are checked in order like theirs.
      mout << vararg("thread %d line %03d\n", kWorkers, i);
      MSG msg;
      // PM_NOREMOVE takes nothing from the queue but still delivers pending sent messages, so
      // workers waiting on the window make progress between this thread's lines.
      PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // serves the workers' sends
    }
    // Waits until every worker has posted its kStop.
    RunUntilStopped(kWorkers);
    shown = log->Shown();
    delete mout.DisconnectChannel(V_Name("ManyLog"));
  });
  const HWND window = made.get_future().get();
  std::vector<std::thread> workers;
  for (int t = 0; t < kWorkers; ++t) {
    workers.emplace_back([t, window] {
      for (int i = 0; i < kLines; ++i) mout << vararg("thread %d line %03d\n", t, i);
      PostMessageA(window, kStop, 0, 0);
    });
  }
  for (auto& w : workers) w.join();
  ui.join();

  // For each thread number, the line index expected next; a lost or reordered line fails the check
  // below.
  std::map<int, int> nextLine;
  int lines = 0;
  size_t at = 0;
  while (at < shown.size()) {
    const size_t end = shown.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    const std::string line = shown.substr(at, end - at);
    int t = -1, i = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &t, &i), 2) << line;
    // Formatting the parsed numbers again must give back exactly the same line, so a torn or
    // merged line fails even when sscanf can read it.
    EXPECT_EQ(line, std::string(vararg("thread %d line %03d", t, i)));
    EXPECT_EQ(i, nextLine[t]++) << line;
    at = end + 1;
    ++lines;
  }
  // Four workers plus the window's thread at 60 lines each: 300 lines.
  EXPECT_EQ(lines, (kWorkers + 1) * kLines);
}

}  // namespace
