// Internal to the window-system stand-in: the window table and the thread
// queues, shared by window.cpp and edit.cpp. Not for users of the stand-in.
#pragma once

#include "platform/display/display.h"
#include "platform/win32/win32.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace win32::detail {

// Fields of the "edit" control; unused by other windows.
struct EditState {
  uint32_t selStart = 0;  // selStart <= selEnd <= text length
  uint32_t selEnd = 0;
  uint32_t limit = 30000;  // the platform's default text limit
  HFONT font = nullptr;
  uint32_t anchor = 0;      // where a mouse or shift selection started
  uint32_t firstLine = 0;   // the top line shown
  int scrollX = 0;          // pixels scrolled to the left
  bool scrollToCaret = false;  // bring the caret into view at the next paint
  // Where each line starts (after "\n"); kept for long texts, rebuilt when
  // text other than an append at the end changes.
  std::vector<uint32_t> lineStarts{0};
  size_t indexedLength = 0;  // how much of the text lineStarts covers
};

// What drawing on a window's context uses (reset by GetDC and BeginPaint).
struct DrawState {
  HFONT font = nullptr;
  uint32_t textColor = 0x000000;  // 0xRRGGBB
  uint32_t backColor = 0xffffff;
  bool opaque = true;  // OPAQUE or TRANSPARENT text background
  HBRUSH brush = nullptr;
};

// A top-level window's life on the display (screen mode only).
struct ScreenWindow {
  display::WindowId id = 0;
  display::Canvas canvas;  // the client area, owned by the window's thread
  display::Rect toPresent;  // drawn outside a paint, not yet presented
  DWORD lastPaint = 0;
  bool painted = false;  // the first paint happened
  POINT lastMouse{-1, -1};
  // What the display was last told, so that only changes are passed on.
  display::Rect shownRect;
  bool shownVisible = false;
  std::string shownTitle;
};

struct Window {
  HWND handle = nullptr;
  std::string className;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HMENU menu = nullptr;  // a child's control identifier
  HWND parent = nullptr;  // parent of a child, owner of a popup
  std::vector<HWND> children;  // children and owned windows, in creation order
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, width = 0, height = 0;
  LONG_PTR userData = 0;
  DWORD thread = 0;  // the owner
  bool destroying = false;
  std::string text;  // the window text; an edit control's contents
  EditState edit;
  RECT invalid{0, 0, 0, 0};  // the part to paint, client coordinates; empty when none
  bool erase = false;
  DrawState draw;
  std::unique_ptr<ScreenWindow> screen;  // top-level windows on a display
};

// A cross-thread SendMessageA waiting for the owner's thread.
struct ThreadQueue;
struct SentMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  bool done = false;
  std::shared_ptr<ThreadQueue> sender;
};

// An event of the display for one of the thread's top-level windows, turned
// into window messages on that thread (screen.cpp).
struct Input {
  HWND top;
  display::Event event;
};

struct ThreadQueue {
  std::deque<MSG> posted;
  std::deque<Input> input;  // from the display, not yet turned into messages
  std::deque<SentMessage*> sent;  // owned by the waiting senders
  bool quit = false;
  int quitCode = 0;
  bool alive = true;
  HWND focus = nullptr;
  HWND capture = nullptr;  // the window holding the mouse, per thread
  BYTE keys[256] = {};  // GetKeyState: 0x80 down, 0x01 toggled
  // Waking the thread (WakeLocked): counted, so that a waiter that checked
  // its queue sees whatever came after; the thread sleeps on `wake`, or on
  // the display while `displayWait` (it reads the display's events).
  std::condition_variable wake;
  uint64_t wakeups = 0;
  bool displayWait = false;
  int servingWaits = 0;  // inside WaitServingSends
};

struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

struct State {
  std::mutex mutex;  // guards everything below; never held while a procedure runs
  std::map<std::string, WNDCLASSA, CaseLess> classes;
  std::map<uintptr_t, std::shared_ptr<Window>> windows;  // by handle, creation order
  uintptr_t nextHandle = 0x10010;
  std::map<DWORD, std::shared_ptr<ThreadQueue>> threads;
  WaitHook hook{};
  POINT cursorPos{0, 0};  // on the screen
  HCURSOR cursor = nullptr;
  uint32_t editMaximum = 0xffffffffu;  // what EM_LIMITTEXT 0 gives a multi-line edit
};

// Never destroyed, so windows may still be used while the process ends.
State& GetState();

// With the state's mutex held: the window, or null for a dead handle.
std::shared_ptr<Window> FindLocked(HWND hwnd);

// With the state's mutex held: the calling thread's queue, made on first use.
std::shared_ptr<ThreadQueue> MyQueueLocked();

// With the state's mutex held: something for the thread arrived (a send, a
// post, an event, a paint or present to do, a finished send): it stops
// sleeping.
void WakeLocked(ThreadQueue& queue);
// With the state's mutex held: sleeps until the thread is woken after
// `seen` (the queue's wakeups when it last looked at its queue), or
// timeoutMs have passed (-1: no limit). The thread that reads the display's
// events sleeps on the display and reads them when it wakes (handing each to
// its window's thread); the lock is given up meanwhile. No polling. False
// when the time was up.
bool SleepLocked(std::unique_lock<std::mutex>& lock, ThreadQueue& mine, uint64_t seen,
                 int timeoutMs);

// With the state's mutex held: the window's top-left corner on the screen.
POINT ScreenOriginLocked(const Window& w);
// With the state's mutex held: the queue of a thread, null when it has ended.
std::shared_ptr<ThreadQueue> QueueOfThreadLocked(DWORD thread);
bool ContainsPoint(const Window& w, POINT client);
// With the state's mutex held: the deepest visible descendant of w (or w)
// under the client point of w.
HWND DeepestLocked(const Window& w, POINT client);
// A drop of these files, alive until DragFinish.
HDROP NewDrop(const std::vector<std::string>& paths);

// The "edit" class's procedure (edit.cpp).
LRESULT CALLBACK EditWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// --- the display (screen.cpp, paint.cpp) ---------------------------------------

// Whether windows are shown on a display (decided once).
bool OnScreen();
// Top-level windows: give the window its display window (never with the lock).
void AttachScreen(HWND hwnd);
void DetachScreen(HWND hwnd);
// The window's place, size, title or visibility changed (never with the lock).
void ScreenWindowChanged(HWND hwnd);
// Reads the display's events into the queues of the windows' threads.
void PumpDisplay();
// With the lock held: turns one queued display event into messages; the
// lock is given up meanwhile. False when there was none.
bool TranslateOneInputLocked(std::unique_lock<std::mutex>& lock, ThreadQueue& mine);
// With the lock held: paints the calling thread's windows that need it and
// are due (every window when force). The lock is given up meanwhile. Returns
// the milliseconds until the next paint is due, or -1 when none waits.
int PaintDueLocked(std::unique_lock<std::mutex>& lock, bool force);
// Marks the window to be painted again (the whole window when rect is null).
void InvalidateLocked(Window& w, const RECT* rect, bool erase);
// The top-level window that holds w (w itself for a top-level window).
std::shared_ptr<Window> TopLocked(const std::shared_ptr<Window>& w);
// Shows the cursor on the display (never with the lock).
void ShowCursorOnScreen(HCURSOR cursor);
// The font's display face (the default face for null).
display::Font* DisplayFont(HFONT font);
// DrawFrameControl's push button, and WM_ERASEBKGND's class brush (paint.cpp).
void DrawButtonFrame(HDC dc, const RECT& rect, bool pushed);
bool EraseWithClassBrush(HWND hwnd);
// MessageBoxA on the display (screen.cpp): the answer, as IDOK, IDCANCEL...
int ShowBoxOnScreen(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// Frees a solid brush; false for a handle that is none.
bool DeleteBrush(HGDIOBJ object);

}  // namespace win32::detail
