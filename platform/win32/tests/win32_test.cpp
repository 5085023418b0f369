/*
 * Tests of the Win32 window-system layer, run headless: classes, creation and destruction,
 * visibility and moves, subclassing, focus and enabling, the edit control, message queues, sends
 * between threads, and system services such as FormatMessageA, the last error, the clocks, message
 * boxes and debug output. RecordingProc appends every message it receives to g_log under g_mutex,
 * together with the receiving thread's id. A test calls TakeLog to discard what came before an
 * action, then calls it again to inspect what the action delivered. The Win32 fixture empties the
 * log before each test and drains the queue after it, because WM_DESTROY posts a quit message. The
 * Edit fixture adds a recording parent, so the edit control's WM_COMMAND notifications also land
 * in the log.
 */
#include "platform/win32/win32.h"
#include "platform/win32/win32_test.h"
#include "platform/win32/tests/test_windows.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <utility>
#include <thread>
#include <vector>

namespace {

// --- a recording window procedure ---------------------------------------------

struct Delivery {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // The id of the thread that ran the procedure; the cross-thread tests use it to show where a
  // send was served.
  DWORD thread;
};

// A lock is needed because procedures also run on threads started by the tests, and those append
// to the log concurrently with the main thread.
std::mutex g_mutex;
std::vector<Delivery> g_log;

std::vector<Delivery> TakeLog() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // std::exchange hands back the whole log and leaves an empty one behind, so each call returns
  // only what arrived since the previous call.
  return std::exchange(g_log, {});
}

// Records every message; WM_CREATE returns -1 for the title "fail", and
// WM_DESTROY posts the quit message, as the system's windows do.
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Logging comes before any handling, so a refused WM_CREATE and the messages passed on to
    // DefWindowProcA are recorded too.
    g_log.push_back({hwnd, message, wParam, lParam, GetCurrentThreadId()});
  }
  if (message == WM_CREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    // lpszName may be null, so it is checked before strcmp; returning -1 here makes CreateWindowA
    // return null.
    if (create->lpszName && std::strcmp(create->lpszName, "fail") == 0) return -1;
  }
  // The quit message ends a thread's GetMessageA loop once its window is destroyed; the tests'
  // WindowThread depends on this.
  if (message == WM_DESTROY) PostQuitMessage(7);
  // Doubles wParam, giving a result that the send tests can check: 21 gives 42, and under the
  // subclass 3 becomes 30 and then 60.
  if (message == WM_USER + 1) return static_cast<LRESULT>(wParam) * 2;
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

const char* RecordingClass() {
  // Registration happens once per process; a second RegisterClassA of the same name would fail
  // with ERROR_CLASS_ALREADY_EXISTS.
  static const bool registered = win32_test::RegisterTestClass("Recording", RecordingProc);
  EXPECT_TRUE(registered);
  return "Recording";
}

// Every window made here sits at 10,20, is 100x50 by default and uses the recording class; the
// result is null when creation fails.
HWND MakeWindow(const char* title = "w", DWORD style = WS_POPUP, HWND parent = nullptr,
                int w = 100, int h = 50) {
  return CreateWindowA(RecordingClass(), title, style, 10, 20, w, h, parent, nullptr, nullptr,
                       nullptr);
}

class Win32 : public ::testing::Test {
protected:
  void SetUp() override {
    TakeLog();
    win32::test::SetMessageBoxEcho(false);
  }
  // Removes quit messages posted by WM_DESTROY; otherwise the next test's GetMessageA would return
  // 0 at once.
  void TearDown() override { win32_test::DrainQueue(); }
};

// --- classes and windows -----------------------------------------------------------

// Headless (VELTO_DISPLAY=none): no display, and the one line a program that
// needs a window prints says why; nothing failed to open.
TEST(Win32Display, HeadlessSaysWhyThereIsNoDisplay) {
  EXPECT_FALSE(win32::OnDisplay());
  EXPECT_EQ("no display: VELTO_DISPLAY is \"none\"", win32::NoDisplayReason());
  EXPECT_EQ("", win32::DisplayOpenError());
}

TEST_F(Win32, RegisteringAClassTwiceFails) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "Twice";
  EXPECT_NE(RegisterClassA(&wc), 0);
  wc.lpszClassName = "TWICE";  // names do not depend on case
  SetLastError(0);
  EXPECT_EQ(RegisterClassA(&wc), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  // A third spelling removes the same class, after which "TWICE" registers; the last unregister
  // frees the name for later tests in the process.
  EXPECT_TRUE(UnregisterClassA("twice", nullptr));
  EXPECT_NE(RegisterClassA(&wc), 0);
  wc.lpszClassName = "edit";  // built in
  EXPECT_EQ(RegisterClassA(&wc), 0);
  EXPECT_TRUE(UnregisterClassA("Twice", nullptr));
}

TEST_F(Win32, CreationSendsCreateThenSize) {
  int marker = 0;
  // The instance handle is stored unchanged and read back through GWL_HINSTANCE; marker only gives
  // lpParam a non-null value.
  HWND hwnd = CreateWindowExA(0, RecordingClass(), "title", WS_POPUP | WS_VISIBLE, 10, 20, 300,
                              200, nullptr, nullptr, reinterpret_cast<HINSTANCE>(0x400000),
                              &marker);
  ASSERT_NE(hwnd, nullptr);
  const auto log = TakeLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].message, WM_CREATE);
  // A WS_POPUP window has no frame, so WM_SIZE carries the full 300x200 as its client size.
  EXPECT_EQ(log[1].message, WM_SIZE);
  EXPECT_EQ(log[1].wParam, SIZE_RESTORED);
  EXPECT_EQ(LOWORD(log[1].lParam), 300);
  EXPECT_EQ(HIWORD(log[1].lParam), 200);
  EXPECT_EQ(GetWindowLongA(hwnd, GWL_HINSTANCE), 0x400000);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  char title[16];
  // WM_GETTEXT returns the length without the terminator: 5 for "title".
  EXPECT_EQ(SendMessageA(hwnd, WM_GETTEXT, sizeof title, reinterpret_cast<LPARAM>(title)), 5);
  EXPECT_STREQ(title, "title");
  DestroyWindow(hwnd);
}

TEST_F(Win32, CreateFailsForUnknownClassAndRefusedCreate) {
  SetLastError(0);
  EXPECT_EQ(CreateWindowA("NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                          nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
  // The window count is taken before the refused creation, to show that the refusal leaves no
  // window behind.
  const size_t before = win32::test::LiveWindows().size();
  EXPECT_EQ(MakeWindow("fail"), nullptr);
  EXPECT_EQ(win32::test::LiveWindows().size(), before);
  const auto log = TakeLog();
  ASSERT_EQ(log.size(), 2u);  // WM_CREATE refused, then WM_DESTROY
  EXPECT_EQ(log[1].message, WM_DESTROY);
}

TEST_F(Win32, DestroyReachesTheWindowThenItsChildren) {
  HWND parent = MakeWindow("parent");
  HWND child = MakeWindow("child", WS_CHILD, parent);
  HWND grandchild = MakeWindow("grandchild", WS_CHILD, child);
  TakeLog();
  EXPECT_TRUE(DestroyWindow(parent));
  std::vector<HWND> destroyed;
  for (const auto& d : TakeLog()) {
    // Only WM_DESTROY entries are kept, so other messages sent during destruction do not affect
    // the check on order.
    if (d.message == WM_DESTROY) destroyed.push_back(d.hwnd);
  }
  EXPECT_EQ(destroyed, (std::vector<HWND>{parent, child, grandchild}));
  for (HWND h : {parent, child, grandchild}) EXPECT_FALSE(IsWindow(h));
  SetLastError(0);
  EXPECT_FALSE(DestroyWindow(parent));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  // A send to a destroyed window returns 0, not 8 (4 doubled).
  EXPECT_EQ(SendMessageA(child, WM_USER + 1, 4, 0), 0);
  // Handles are never reused.
  HWND next = MakeWindow();
  EXPECT_NE(next, parent);
  EXPECT_NE(next, child);
  EXPECT_NE(next, grandchild);
  DestroyWindow(next);
}

TEST_F(Win32, VisibilityMoveAndClientRect) {
  HWND parent = MakeWindow("p", WS_POPUP);
  HWND child = MakeWindow("c", WS_CHILD | WS_VISIBLE, parent);
  EXPECT_FALSE(IsWindowVisible(parent));
  EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
  // ShowWindow returns the earlier visibility: FALSE when showing the hidden parent, TRUE when
  // hiding it again.
  EXPECT_FALSE(ShowWindow(parent, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_TRUE(ShowWindow(parent, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(parent));
  EXPECT_TRUE(UpdateWindow(parent));

  TakeLog();
  EXPECT_TRUE(MoveWindow(child, 1, 2, 30, 40, TRUE));
  const auto log = TakeLog();
  // Moving and resizing the child delivers exactly one message, and it is WM_SIZE.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].message, WM_SIZE);
  EXPECT_EQ(log[0].lParam, MAKELPARAM(30, 40));
  RECT client{};
  EXPECT_TRUE(GetClientRect(child, &client));
  EXPECT_EQ(client.right, 30);
  EXPECT_EQ(client.bottom, 40);
  // The window rectangle's left is 1 although the parent lies at x 10, so WindowRect gives a
  // child's position in its parent's coordinates.
  EXPECT_EQ(win32::test::WindowRect(child).left, 1);
  DestroyWindow(parent);
}

LRESULT CALLBACK DoublingSubclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The test stores the previous procedure in GWL_USERDATA; it must be there before the first
  // send, because it is read on every message.
  auto previous = reinterpret_cast<WNDPROC>(GetWindowLongA(hwnd, GWL_USERDATA));
  if (message == WM_USER + 1) wParam *= 10;
  return CallWindowProcA(previous, hwnd, message, wParam, lParam);
}

TEST_F(Win32, SubclassingThroughWindowLongs) {
  HWND hwnd = MakeWindow();
  const LONG_PTR previous =
      SetWindowLongA(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(DoublingSubclass));
  EXPECT_EQ(previous, reinterpret_cast<LONG_PTR>(RecordingProc));
  // The chain runs as follows: DoublingSubclass multiplies 3 by 10, then RecordingProc doubles the
  // result, so the send returns 60.
  SetWindowLongA(hwnd, GWL_USERDATA, previous);
  EXPECT_EQ(SendMessageA(hwnd, WM_USER + 1, 3, 0), 60);
  SetLastError(0);
  // An unknown index returns 0 and sets ERROR_INVALID_INDEX.
  EXPECT_EQ(GetWindowLongA(hwnd, 12345), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
  DestroyWindow(hwnd);
}

TEST_F(Win32, FocusMovesWithMessages) {
  HWND a = MakeWindow("a");
  HWND b = MakeWindow("b");
  TakeLog();
  // Focus that starts from nothing sends only WM_SETFOCUS to a. Moving it to b sends WM_KILLFOCUS
  // to a before WM_SETFOCUS to b, which makes three entries.
  SetFocus(a);
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(GetFocus(), b);
  const auto log = TakeLog();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].message, WM_SETFOCUS);
  EXPECT_EQ(log[0].hwnd, a);
  EXPECT_EQ(log[1].message, WM_KILLFOCUS);
  EXPECT_EQ(log[1].hwnd, a);
  EXPECT_EQ(log[2].message, WM_SETFOCUS);
  EXPECT_EQ(log[2].hwnd, b);
  DestroyWindow(b);
  // Destroying the window that has the focus leaves no window focused.
  EXPECT_EQ(GetFocus(), nullptr);
  DestroyWindow(a);
}

TEST_F(Win32, EnablingSendsWmEnableOnChangeAndActivatingTakesTheFocus) {
  HWND owner = MakeWindow("owner");
  HWND child = MakeWindow("child", WS_CHILD, owner);
  HWND dialog = MakeWindow("dialog", WS_POPUP | WS_CAPTION, owner);
  TakeLog();
  struct Step {
    BOOL enable;
    BOOL wasDisabled;  // what EnableWindow returns
    bool notified;     // WM_ENABLE sent
  };
  // The steps disable, disable again, enable, enable again. WM_ENABLE is sent only when the state
  // changes.
  for (const Step& step : {Step{FALSE, FALSE, true}, Step{FALSE, TRUE, false},
                           Step{TRUE, TRUE, true}, Step{TRUE, FALSE, false}}) {
    EXPECT_EQ(EnableWindow(owner, step.enable), step.wasDisabled);
    EXPECT_EQ(IsWindowEnabled(owner), step.enable);
    EXPECT_EQ((GetWindowLongA(owner, GWL_STYLE) & WS_DISABLED) != 0, !step.enable);
    const auto log = TakeLog();
    ASSERT_EQ(log.size(), step.notified ? 1u : 0u);
    if (step.notified) {
      EXPECT_EQ(log[0].hwnd, owner);
      EXPECT_EQ(log[0].message, WM_ENABLE);
      EXPECT_EQ(log[0].wParam, static_cast<WPARAM>(step.enable));
    }
  }
  // 0x1 names no window, so both calls fail.
  EXPECT_EQ(EnableWindow(reinterpret_cast<HWND>(0x1), FALSE), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(IsWindowEnabled(reinterpret_cast<HWND>(0x1)), FALSE);

  // Activation gives a top-level window the focus, unless the focus lies in it.
  SetFocus(child);
  // In these checks, each expected return equals the window that had the focus before the call.
  EXPECT_EQ(SetActiveWindow(owner), child);
  EXPECT_EQ(GetFocus(), child);
  EXPECT_EQ(SetActiveWindow(dialog), child);
  EXPECT_EQ(GetFocus(), dialog);
  EXPECT_EQ(SetActiveWindow(owner), dialog);
  EXPECT_EQ(GetFocus(), owner);
  EXPECT_EQ(SetActiveWindow(child), nullptr);  // a child is never active itself
  EXPECT_EQ(GetFocus(), owner);
  DestroyWindow(owner);
}

// --- the edit control --------------------------------------------------------------

class Edit : public Win32 {
protected:
  // The edit gets control id 42 through the HMENU argument and no size; TakeLog then drops the
  // messages its creation sent to the parent.
  void SetUp() override {
    Win32::SetUp();
    parent = MakeWindow("parent");
    edit = CreateWindowA("edit", "", WS_CHILD | ES_MULTILINE, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(42), nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    TakeLog();
  }
  void TearDown() override {
    // Destroying the parent also destroys the edit, which is its child.
    DestroyWindow(parent);
    Win32::TearDown();
  }

  std::string Text() const {
    const LRESULT n = SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0);
    // One byte more than the length leaves room for the terminator, which resize then drops.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    SendMessageA(edit, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(n));
    return text;
  }
  std::pair<DWORD, DWORD> Selection() const {
    // The value 99 shows up in the result if EM_GETSEL writes nothing.
    DWORD start = 99, end = 99;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }
  void SetText(const char* text) {
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  }
  void Replace(const char* text) {
    SendMessageA(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text));
  }
  std::vector<WORD> Notifications() {
    std::vector<WORD> codes;
    for (const auto& d : TakeLog()) {
      // Only WM_COMMAND messages reaching the parent are notifications: LOWORD is the id 42,
      // lParam is the edit, and HIWORD is the code.
      if (d.message == WM_COMMAND && d.hwnd == parent) {
        EXPECT_EQ(LOWORD(d.wParam), 42);
        EXPECT_EQ(d.lParam, reinterpret_cast<LPARAM>(edit));
        codes.push_back(HIWORD(d.wParam));
      }
    }
    return codes;
  }

  HWND parent = nullptr;
  HWND edit = nullptr;
};

TEST_F(Edit, SetSelCases) {
  struct Case {
    int start, end;
    DWORD wantStart, wantEnd;
  };
  const Case cases[] = {
      {-2, -2, 10, 10},  // the end of the text
      {0, -1, 0, 10},    // everything
      {3, 1, 1, 3},      // ends in either order
      {4, 400, 4, 10},   // beyond the end: the end
      {2, 2, 2, 2},
  };
  for (const Case& c : cases) {
    // The text is reset for each case, so the selection does not carry over; ten characters put
    // the end at 10.
    SetText("0123456789");
    SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
    EXPECT_EQ(Selection(), std::make_pair(c.wantStart, c.wantEnd)) << c.start << "," << c.end;
  }
  // Start -1 removes the selection and leaves the caret at its end.
  SendMessageA(edit, EM_SETSEL, 2, 6);
  SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(Selection(), std::make_pair(DWORD{6}, DWORD{6}));
}

TEST_F(Edit, ReplaceSelAppendsVerbatim) {
  SetText("ab");
  for (const char* piece : {"x\n", "y\r\nz", ""}) {
    // Each piece is appended at the end. The empty piece changes nothing, so after "abx\ny\r\nz"
    // the caret sits at 8.
    SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(-2), -2);
    Replace(piece);
  }
  EXPECT_EQ(Text(), "abx\ny\r\nz");
  EXPECT_EQ(Selection(), std::make_pair(DWORD{8}, DWORD{8}));
  SendMessageA(edit, EM_SETSEL, 1, 3);
  // Positions 1..3 cover "bx", which "-" replaces; the caret then sits after it, at 2.
  Replace("-");
  EXPECT_EQ(Text(), "a-\ny\r\nz");
  EXPECT_EQ(Selection(), std::make_pair(DWORD{2}, DWORD{2}));
  EXPECT_TRUE(SendMessageA(edit, EM_SCROLLCARET, 0, 0));
  // Each change of the text but the empty append.
  EXPECT_EQ(Notifications(), std::vector<WORD>(4, EN_CHANGE));
}

// Backspace takes a line break ("\r\n") whole, as Delete and the arrows do.
TEST_F(Edit, BackspaceTakesALineBreakWhole) {
  SetText("a\r\nb");
  // Position 3 lies just after "\r\n" (a=0, \r=1, \n=2). One backspace removes both characters and
  // leaves the caret at 1.
  SendMessageA(edit, EM_SETSEL, 3, 3);
  SendMessageA(edit, WM_CHAR, '\b', 0);
  EXPECT_EQ(Text(), "ab");
  EXPECT_EQ(Selection(), std::make_pair(DWORD{1}, DWORD{1}));
  SendMessageA(edit, WM_CHAR, '\b', 0);
  EXPECT_EQ(Text(), "b");
}

TEST_F(Edit, ReadOnlyStopsClearButNotReplace) {
  SetText("hello");
  SendMessageA(edit, EM_SETREADONLY, TRUE, 0);
  EXPECT_TRUE(GetWindowLongA(edit, GWL_STYLE) & ES_READONLY);
  SendMessageA(edit, EM_SETSEL, 0, 2);
  // Under ES_READONLY, WM_CLEAR leaves the text alone, while EM_REPLACESEL still puts "J" in place
  // of "he".
  SendMessageA(edit, WM_CLEAR, 0, 0);
  EXPECT_EQ(Text(), "hello");
  Replace("J");
  EXPECT_EQ(Text(), "Jllo");
  SendMessageA(edit, EM_SETREADONLY, FALSE, 0);
  SendMessageA(edit, EM_SETSEL, 0, 2);
  SendMessageA(edit, WM_CLEAR, 0, 0);
  // With read-only off, clearing 0..2 removes "Jl" and leaves "lo".
  EXPECT_EQ(Text(), "lo");
}

TEST_F(Edit, TextLimitCutsAndNotifiesTheParent) {
  // The default limit is 30000 characters.
  EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 30000);
  SendMessageA(edit, EM_LIMITTEXT, 5, 0);
  SetText("abc");
  SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(-2), -2);
  // "abc" leaves room for two more characters under the limit of 5, so only "de" goes in.
  Replace("defg");
  EXPECT_EQ(Text(), "abcde");
  // The notifications are EN_CHANGE for SetText, then EN_MAXTEXT for the cut, then EN_CHANGE for
  // the partial insert.
  EXPECT_EQ(Notifications(), (std::vector<WORD>{EN_CHANGE, EN_MAXTEXT, EN_CHANGE}));
  Replace("");  // nothing to insert: no notification
  EXPECT_TRUE(Notifications().empty());
  SendMessageA(edit, EM_SETSEL, 0, 1);  // replacing one keeps room for one
  Replace("Z");
  EXPECT_EQ(Text(), "Zbcde");
  EXPECT_EQ(Notifications(), std::vector<WORD>{EN_CHANGE});
  // A limit of 0 removes the limit, which then reads back as 0xffffffff.
  SendMessageA(edit, EM_LIMITTEXT, 0, 0);
  EXPECT_EQ(static_cast<DWORD>(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0)), 0xffffffffu);
}

TEST_F(Edit, GetTextIntoSmallBuffersAndFont) {
  SetText("abcdef");
  char buffer[4] = {'x', 'x', 'x', 'x'};
  // A buffer of 4 takes 3 characters plus the terminator; the call returns 3.
  EXPECT_EQ(SendMessageA(edit, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 3);
  EXPECT_STREQ(buffer, "abc");
  // A zero-sized buffer gets nothing written to it, and the call returns 0.
  EXPECT_EQ(SendMessageA(edit, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 0);
  EXPECT_EQ(SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0), 6);
  // Null text empties the control.
  SetText(nullptr);
  EXPECT_EQ(Text(), "");

  LOGFONTA description{};
  description.lfHeight = -10;
  std::strcpy(description.lfFaceName, "Arial");
  HFONT font = CreateFontIndirectA(&description);
  SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  // WM_GETFONT returns the same handle that was set; FontDescription reads back the description it
  // was made from.
  EXPECT_EQ(SendMessageA(edit, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
  LOGFONTA got{};
  ASSERT_TRUE(win32::test::FontDescription(font, &got));
  EXPECT_EQ(got.lfHeight, -10);
  EXPECT_STREQ(got.lfFaceName, "Arial");
  EXPECT_TRUE(DeleteObject(font));
  // Once the font is deleted, its handle no longer yields a description.
  EXPECT_FALSE(win32::test::FontDescription(font, &got));
}

// --- queues ------------------------------------------------------------------------

TEST_F(Win32, PostedMessagesThenQuit) {
  HWND hwnd = MakeWindow();
  TakeLog();
  PostQuitMessage(3);
  EXPECT_TRUE(PostMessageA(hwnd, WM_USER + 1, 1, 0));
  EXPECT_TRUE(PostMessageA(nullptr, WM_USER + 2, 2, 0));
  MSG msg{};
  // PM_NOREMOVE shows the first message posted after the quit message and leaves it on the queue.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1);
  std::vector<UINT> got;
  // The loop ends when GetMessageA returns 0 for WM_QUIT, and msg still holds the quit message
  // with exit code 3.
  while (GetMessageA(&msg, nullptr, 0, 0)) {
    got.push_back(msg.message);
    DispatchMessageA(&msg);
  }
  EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));  // quit comes last
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
  const auto log = TakeLog();
  // The message posted with a null hwnd went to the thread's queue; GetMessageA returns it, but no
  // window procedure sees it.
  ASSERT_EQ(log.size(), 1u);  // only the window's message is dispatched to it
  EXPECT_EQ(log[0].wParam, 1u);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  DestroyWindow(hwnd);
}

TEST_F(Win32, GetMessageWithADeadFilterWindowFails) {
  HWND hwnd = MakeWindow();
  DestroyWindow(hwnd);
  MSG msg;
  // A filter window that no longer exists makes GetMessageA return -1 instead of waiting.
  EXPECT_EQ(GetMessageA(&msg, hwnd, 0, 0), -1);
}

// A thread that owns one recording window and runs its message loop until
// the window is destroyed.
class WindowThread {
public:
  WindowThread() {
    // made lives on the constructor's stack. ready.get() blocks until the thread has set it, so
    // hwnd() and id() are valid as soon as construction ends.
    std::promise<std::pair<HWND, DWORD>> made;
    auto ready = made.get_future();
    thread_ = std::thread([&made] {
      HWND hwnd = MakeWindow("thread window");
      made.set_value({hwnd, GetCurrentThreadId()});
      MSG msg;
      while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    });
    std::tie(hwnd_, id_) = ready.get();
  }
  ~WindowThread() {
    // WM_CLOSE reaches DefWindowProcA on the owner's thread, which destroys the window.
    // RecordingProc then posts quit, the loop ends and join returns. DestroyWindow from this
    // thread would be refused.
    PostMessageA(hwnd_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  HWND hwnd() const { return hwnd_; }
  DWORD id() const { return id_; }

private:
  std::thread thread_;
  HWND hwnd_ = nullptr;
  DWORD id_ = 0;
};

TEST_F(Win32, CrossThreadSendRunsOnTheOwnersThread) {
  WindowThread owner;
  EXPECT_NE(owner.id(), GetCurrentThreadId());
  TakeLog();
  // The owner's loop serves the send and doubles 21 to 42.
  EXPECT_EQ(SendMessageA(owner.hwnd(), WM_USER + 1, 21, 0), 42);
  const auto log = TakeLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].thread, owner.id());
  // Destroying from a foreign thread is refused.
  SetLastError(0);
  EXPECT_FALSE(DestroyWindow(owner.hwnd()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// The window's procedure sends back to a window of the thread that is
// waiting for it: the waiting thread serves that send.
HWND g_back = nullptr;
LRESULT CALLBACK SendBackProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // This procedure sends back to g_back and adds 1 to the answer, so its result is (wParam + 1) *
  // 2 + 1.
  if (message == WM_USER + 5) return SendMessageA(g_back, WM_USER + 1, wParam + 1, 0) + 1;
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(Win32, AWaitingSenderServesSendsMadeToIt) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = SendBackProc;
  wc.lpszClassName = "SendBack";
  RegisterClassA(&wc);
  g_back = MakeWindow("back");
  std::promise<HWND> made;
  std::thread other([&made] {
    made.set_value(CreateWindowA("SendBack", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 nullptr, nullptr));
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  });
  HWND remote = made.get_future().get();
  TakeLog();
  EXPECT_EQ(SendMessageA(remote, WM_USER + 5, 4, 0), 11);  // (4 + 1) * 2 + 1
  const auto log = TakeLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].hwnd, g_back);
  // The send back ran on this test's thread while it waited for the remote answer.
  EXPECT_EQ(log[0].thread, GetCurrentThreadId());
  // Closing the window lets SendBackProc post quit, which ends the other thread's loop before
  // join.
  PostMessageA(remote, WM_CLOSE, 0, 0);
  other.join();
  DestroyWindow(g_back);
}

std::vector<std::string> g_hookCalls;
// The value returned by release is handed to reacquire, which records it as "reacquire 17".
intptr_t HookRelease() {
  g_hookCalls.push_back("release");
  return 17;
}
void HookReacquire(intptr_t state) { g_hookCalls.push_back("reacquire " + std::to_string(state)); }

TEST_F(Win32, WaitHookSurroundsOnlyCrossThreadSends) {
  WindowThread owner;
  HWND mine = MakeWindow();
  win32::SetCrossThreadWaitHook({HookRelease, HookReacquire});
  g_hookCalls.clear();
  SendMessageA(mine, WM_USER + 1, 1, 0);
  // A send to a window of the same thread calls neither hook.
  EXPECT_TRUE(g_hookCalls.empty());
  SendMessageA(owner.hwnd(), WM_USER + 1, 1, 0);
  EXPECT_EQ(g_hookCalls, (std::vector<std::string>{"release", "reacquire 17"}));
  // An empty hook removes the pair, so later tests' cross-thread sends call nothing.
  win32::SetCrossThreadWaitHook({});
  DestroyWindow(mine);
}

TEST_F(Win32, SendsToAnEndedThreadFail) {
  HWND orphan = nullptr;
  // The thread ends right after creating the window, so no loop ever serves it.
  std::thread([&orphan] { orphan = MakeWindow("orphan"); }).join();
  EXPECT_TRUE(IsWindow(orphan));  // the stand-in keeps it, but nobody serves it
  // The send returns 0 instead of 10, and the post is refused.
  EXPECT_EQ(SendMessageA(orphan, WM_USER + 1, 5, 0), 0);
  EXPECT_FALSE(PostMessageA(orphan, WM_USER + 1, 5, 0));
}

// --- system services --------------------------------------------------------------

TEST_F(Win32, FormatMessageUsesTheCLibraryTexts) {
  struct Case {
    DWORD code;
    const char* text;
  };
  // The texts end in a newline, and the count returned excludes the terminator.
  for (const Case& c : {Case{ENOENT, "No such file or directory\n"},
                        Case{EACCES, "Permission denied\n"},
                        Case{ERROR_CLASS_ALREADY_EXISTS, "Class already exists.\n"}}) {
    char* text = nullptr;
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM,
                                   nullptr, c.code, 0x400, reinterpret_cast<LPSTR>(&text), 0,
                                   nullptr);
    ASSERT_NE(text, nullptr) << c.code;
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(n, std::strlen(c.text));
    // LocalFree returns null on success.
    EXPECT_EQ(LocalFree(text), nullptr);
  }
  char* text = nullptr;
  // For a code with no text, FormatMessageA returns 0, allocates nothing and sets
  // ERROR_MR_MID_NOT_FOUND.
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr,
                           0x7fff0000, 0x400, reinterpret_cast<LPSTR>(&text), 0, nullptr),
            0u);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
}

TEST_F(Win32, LastErrorIsPerThread) {
  SetLastError(123);
  std::thread([] {
    // A new thread starts with last error 0, and its own SetLastError does not reach the main
    // thread.
    EXPECT_EQ(GetLastError(), 0u);
    SetLastError(9);
  }).join();
  EXPECT_EQ(GetLastError(), 123u);
}

TEST_F(Win32, ClocksCanBeSet) {
  using win32::test::Clock;
  win32::test::SetClock(Clock::TickCount, 0xfffffff0u);
  win32::test::SetClock(Clock::TimeGetTime, 1234);
  EXPECT_EQ(GetTickCount(), 0xfffffff0u);
  EXPECT_EQ(timeGetTime(), 1234u);
  // RunClock releases a clock fixed by SetClock; afterwards GetTickCount no longer reads the fixed
  // value.
  win32::test::RunClock(Clock::TickCount);
  win32::test::RunClock(Clock::TimeGetTime);
  EXPECT_NE(GetTickCount(), 0xfffffff0u);
}

TEST_F(Win32, MessageBoxesAndDebugOutputAreRecorded) {
  win32::test::TakeMessageBoxes();
  EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_OK | MB_ICONERROR), IDOK);
  const auto boxes = win32::test::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "text");
  EXPECT_EQ(boxes[0].caption, "caption");
  // MB_OK is 0, so the recorded type is just MB_ICONERROR.
  EXPECT_EQ(boxes[0].type, MB_ICONERROR);

  // Output written before capture starts is lost; captured pieces are joined exactly as written.
  OutputDebugStringA("lost ");
  win32::test::CaptureDebugOutput(true);
  OutputDebugStringA("a\n");
  OutputDebugStringA("b");
  EXPECT_EQ(win32::test::TakeDebugOutput(), "a\nb");
  win32::test::CaptureDebugOutput(false);
}

}  // namespace
