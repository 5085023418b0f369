// Window classes, windows, and the per-thread message queues of the stand-in.
//
// Index: state and threads; classes; creation and destruction; window
// properties; sending and posting; receiving; test views.
#include "platform/win32/internal.h"
#include "platform/win32/win32_test.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <strings.h>

namespace win32::detail {

// Orders names with strcasecmp, so two names that differ only in case compare equal and neither is
// less than the other.
bool CaseLess::operator()(const std::string& a, const std::string& b) const {
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

// Builds the shared state on first call, which C++ makes safe when threads race. It is never
// freed, so thread-exit destructors such as ThreadExitGuard's can still reach it. The built-in
// classes are registered up front: edit with the I-beam cursor, button, static and listbox with
// the arrow (only listbox gets CS_DBLCLKS), and the menu class "#32768".
State& GetState() {
  static State* state = [] {
    State* s = new State;
    WNDCLASSA edit{};
    edit.lpfnWndProc = EditWindowProc;
    edit.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
    s->classes.emplace("edit", edit);
    // One row per built-in control class: its name, its procedure and its class style.
    const struct {
      const char* name;
      WNDPROC proc;
      UINT style;
    } controls[] = {{"button", ButtonWindowProc, 0},
                    {"static", StaticWindowProc, 0},
                    {"listbox", ListBoxWindowProc, CS_DBLCLKS}};
    for (const auto& control : controls) {
      WNDCLASSA c{};
      c.style = control.style;
      c.lpfnWndProc = control.proc;
      c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
      s->classes.emplace(control.name, c);
    }
    WNDCLASSA menu{};
    menu.lpfnWndProc = MenuWindowProc;
    menu.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    s->classes.emplace("#32768", menu);
    return s;
  }();
  return *state;
}

// Caller holds the state mutex. Returns nullptr for an unknown handle, including a null one,
// without setting the last error.
std::shared_ptr<Window> FindLocked(HWND hwnd) {
  auto& windows = GetState().windows;
  auto it = windows.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == windows.end() ? nullptr : it->second;
}

// The same lookup, but a miss sets ERROR_INVALID_WINDOW_HANDLE for callers that report failure as
// the API does.
std::shared_ptr<Window> FindOrFailLocked(HWND hwnd) {
  auto w = FindLocked(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

namespace {

// --- state and threads --------------------------------------------------------

thread_local DWORD t_threadId = 0;
// Set once this thread's queue has been removed at thread exit, so MyQueueLocked does not
// construct the thread_local guard again after it has been destroyed.
thread_local bool t_exited = false;

// Declared ahead because ThreadExitGuard's destructor calls it.
void RemoveThreadQueue();

// Ends the calling thread's queue when the thread ends: senders still waiting
// for it get 0, and later sends to its windows fail at once.
struct ThreadExitGuard {
  // Runs when the thread's thread_local storage is torn down. The guard only exists if
  // MyQueueLocked ran on this thread.
  ~ThreadExitGuard() { RemoveThreadQueue(); }
};

// One queue per thread id. With create false, a thread that never had a queue, or whose queue was
// removed, yields nullptr.
std::shared_ptr<ThreadQueue> QueueOfLocked(DWORD thread, bool create) {
  State& s = GetState();
  auto it = s.threads.find(thread);
  if (it != s.threads.end()) return it->second;
  if (!create) return nullptr;
  auto queue = std::make_shared<ThreadQueue>();
  s.threads.emplace(thread, queue);
  return queue;
}

// Stores the reply and marks the send done, then wakes the sender's queue so its wait loop in
// SendMessageA sees done and returns.
void FinishLocked(SentMessage& sent, LRESULT result) {
  sent.result = result;
  sent.done = true;
  WakeLocked(*sent.sender);
}

// Takes the lock itself. It marks the queue dead, answers every pending send with 0 so no sender
// waits forever, and erases the queue. Later sends find no queue and return 0 at once.
void RemoveThreadQueue() {
  State& s = GetState();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.threads.find(t_threadId);
  if (it != s.threads.end()) {
    ThreadQueue& queue = *it->second;
    queue.alive = false;
    for (SentMessage* sent : queue.sent) FinishLocked(*sent, 0);
    queue.sent.clear();
    s.threads.erase(it);
  }
  t_exited = true;
}

// Calls the window's procedure on the calling thread, without the lock.
LRESULT Invoke(const std::shared_ptr<Window>& w, UINT message, WPARAM wParam, LPARAM lParam) {
  // The procedure is read under the lock because SetWindowLongA(GWL_WNDPROC) may swap it from
  // another thread. It is called without the lock because the procedure calls back into these
  // functions, which take the same non-recursive mutex. A window with no procedure answers 0.
  WNDPROC proc;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    proc = w->proc;
  }
  return proc ? proc(w->handle, message, wParam, lParam) : 0;
}

}  // namespace

// Caller holds the lock and mine.sent must not be empty. The send is answered 0 when its window is
// gone or now belongs to another thread. Otherwise the lock is released for the call and retaken
// before the reply is stored.
void ServeOneLocked(std::unique_lock<std::mutex>& lock, ThreadQueue& mine) {
  SentMessage* sent = mine.sent.front();
  mine.sent.pop_front();
  std::shared_ptr<Window> w = FindLocked(sent->hwnd);
  LRESULT result = 0;
  if (w && w->thread == GetCurrentThreadId()) {
    lock.unlock();
    result = Invoke(w, sent->message, sent->wParam, sent->lParam);
    lock.lock();
  }
  FinishLocked(*sent, result);
}

namespace {

// A null hwnd matches every window, and a 0..0 filter matches every message. Otherwise the range
// is inclusive: with filter 0x100..0x108, 0x102 matches and 0x200 does not.
bool Matches(const MSG& msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (hwnd && msg.hwnd != hwnd) return false;
  if (filterMin == 0 && filterMax == 0) return true;
  return msg.message >= filterMin && msg.message <= filterMax;
}

// Takes (or with PM_NOREMOVE copies) the first posted message that matches,
// then WM_QUIT once nothing else is posted.
bool TakePostedLocked(ThreadQueue& q, MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax,
                      bool remove) {
  // Scans in posting order, so the oldest matching message wins even when it is not at the front.
  auto it = std::find_if(q.posted.begin(), q.posted.end(), [&](const MSG& m) {
    return Matches(m, hwnd, filterMin, filterMax);
  });
  if (it != q.posted.end()) {
    *msg = *it;
    if (remove) q.posted.erase(it);
    return true;
  }
  // Built fresh on each call, stamped with the current tick count and the code from
  // PostQuitMessage.
  MSG quit{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, GetTickCount(), {0, 0}};
  // WM_QUIT comes only when nothing at all is posted (not merely nothing matching), there is no
  // window filter, and the range admits WM_QUIT. Removing it clears the flag, so one
  // PostQuitMessage yields one WM_QUIT.
  if (q.quit && q.posted.empty() && !hwnd && Matches(quit, nullptr, filterMin, filterMax)) {
    *msg = quit;
    if (remove) q.quit = false;
    return true;
  }
  return false;
}

// Depth-first. A window gets WM_DESTROY before its children, but its handle is appended after
// theirs, so gone lists children before parents. Each child is flagged destroying under the lock,
// which lets a DestroyWindow on it from a WM_DESTROY handler return at once. The child list is
// copied first because handlers may change it.
void DestroyTree(const std::shared_ptr<Window>& w, std::vector<HWND>& gone) {
  SendMessageA(w->handle, WM_DESTROY, 0, 0);
  std::vector<std::shared_ptr<Window>> children;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    for (HWND child : w->children) {
      if (auto c = FindLocked(child); c && !c->destroying) {
        c->destroying = true;
        children.push_back(c);
      }
    }
  }
  for (const auto& child : children) DestroyTree(child, gone);
  gone.push_back(w->handle);
}

// Writes at most size-1 characters plus a terminator and returns the count written. For example,
// "hello" with size 4 gives "hel" and returns 3. A null buffer or size 0 writes nothing and
// returns 0.
LRESULT CopyText(const std::string& text, WPARAM size, LPARAM buffer) {
  char* out = reinterpret_cast<char*>(buffer);
  if (!out || size == 0) return 0;
  const size_t n = std::min<size_t>(text.size(), size - 1);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), out);
  out[n] = '\0';
  return static_cast<LRESULT>(n);
}

}  // namespace

// Lookup only, for callers that must not create a queue for another thread.
std::shared_ptr<ThreadQueue> QueueOfThreadLocked(DWORD thread) {
  return QueueOfLocked(thread, false);
}

// The counter is what sleepers compare against the value they saw before checking for work, so a
// wake that lands before they sleep is not lost. A thread blocked in display::WaitForEvents is not
// on the condition variable, so it is woken through the display; the flag is cleared first so that
// happens once.
void WakeLocked(ThreadQueue& queue) {
  ++queue.wakeups;
  queue.wake.notify_all();
  if (queue.displayWait) {
    queue.displayWait = false;
    display::Wake();
  }
}

// Returns true when woken (the counter moved) and false when the time ran out; a negative timeout
// waits without limit. The display's event thread waits on display events instead, so that input
// keeps flowing, and pumps them before retaking the lock.
bool SleepLocked(std::unique_lock<std::mutex>& lock, ThreadQueue& mine, uint64_t seen,
                 int timeoutMs) {
  if (mine.wakeups != seen) return true;
  if (OnScreen() && display::IsEventThread()) {
    mine.displayWait = true;
    lock.unlock();
    const bool woken = display::WaitForEvents(timeoutMs);
    PumpDisplay();
    lock.lock();
    mine.displayWait = false;
    return woken || mine.wakeups != seen;
  }
  auto woken = [&] { return mine.wakeups != seen; };
  if (timeoutMs < 0) {
    mine.wake.wait(lock, woken);
    return true;
  }
  return mine.wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), woken);
}

// The first call on a thread constructs the thread_local guard, which ties the queue's removal to
// the thread's end. It then returns the calling thread's queue, creating it if needed.
std::shared_ptr<ThreadQueue> MyQueueLocked() {
  if (!t_exited) {
    thread_local ThreadExitGuard guard;
    (void)guard;
  }
  return QueueOfLocked(GetCurrentThreadId(), true);
}

}  // namespace win32::detail

using namespace win32::detail;

extern "C" {

// Ids are handed out from 1 upward on a thread's first call and never reused. 0 marks a thread
// that has none yet.
DWORD GetCurrentThreadId() {
  static std::atomic<DWORD> next{1};
  if (t_threadId == 0) t_threadId = next++;
  return t_threadId;
}

// --- classes ------------------------------------------------------------------

ATOM RegisterClassA(const WNDCLASSA* wc) {
  // A class needs a non-empty name and a procedure.
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName || !wc->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  State& s = GetState();
  std::lock_guard<std::mutex> lock(s.mutex);
  WNDCLASSA stored = *wc;
  stored.lpszClassName = nullptr;  // the map keeps the name
  stored.lpszMenuName = nullptr;
  // Fails on a name already registered, built-in ones included, with ERROR_CLASS_ALREADY_EXISTS.
  if (!s.classes.emplace(wc->lpszClassName, stored).second) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  // Atoms count up from 0xC000 under the state lock. Lookups here go by name, not atom.
  static ATOM nextAtom = 0xC000;
  return nextAtom++;
}

// Built-in classes cannot be removed. Windows already created keep working because their procedure
// was copied into the window.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  State& s = GetState();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!className || BuiltInClass(className) || s.classes.erase(className) == 0) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
  }
  return TRUE;
}

// --- creation and destruction -------------------------------------------------

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param) {
  State& s = GetState();
  auto w = std::make_shared<Window>();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // A null class name fails the same way as an unknown one.
    auto cls = className ? s.classes.find(className) : s.classes.end();
    if (cls == s.classes.end()) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    std::shared_ptr<Window> p = parent ? FindLocked(parent) : nullptr;
    // Fails for a parent handle that is not alive, or for WS_CHILD with no parent.
    if ((parent && !p) || ((style & WS_CHILD) && !p)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    // Handles step by 0x10 from nextHandle and are never reused, so a dead handle stays dead.
    w->handle = reinterpret_cast<HWND>(s.nextHandle);
    s.nextHandle += 0x10;
    w->className = cls->first;
    w->proc = cls->second.lpfnWndProc;
    w->instance = instance;
    w->menu = menu;
    // For a top-level window the menu argument is its menu bar. For a child it is only the id that
    // GWL_ID returns.
    if (!(style & WS_CHILD)) w->menuBar = menu;
    w->parent = parent;
    w->style = style;
    w->exStyle = exStyle;
    w->x = x;
    w->y = y;
    w->width = width;
    w->height = height;
    w->thread = GetCurrentThreadId();
    MyQueueLocked();  // the owner's queue exists as long as the thread does
    w->text = windowName ? windowName : "";
    // The window is registered before WM_CREATE, so its procedure can already use the handle and
    // create children.
    s.windows.emplace(reinterpret_cast<uintptr_t>(w->handle), w);
    if (p) p->children.push_back(w->handle);
  }
  CREATESTRUCTA create{param, instance, menu, parent, height, width, y, x,
                       static_cast<LONG>(style), windowName, className, exStyle};
  // WM_CREATE returning -1 destroys the window, children included, and creation fails.
  if (Invoke(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(w->handle);
    return nullptr;
  }
  LPARAM size;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!FindLocked(w->handle)) return nullptr;  // destroyed while being created
    size = ClientSizeLocked(*w);
  }
  // WM_SIZE with the client size taken just above, as two 16-bit halves packed into lParam.
  Invoke(w, WM_SIZE, SIZE_RESTORED, size);
  // A top-level window gets its screen window. A visible child makes its parent redraw so it
  // appears.
  if (!(style & WS_CHILD)) {
    AttachScreen(w->handle);
  } else if (style & WS_VISIBLE) {
    InvalidateRect(parent, nullptr, TRUE);
  }
  return w->handle;
}

// The same with no extended style.
HWND CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                   int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu,
                         instance, param);
}

// Only the owner thread may destroy a window. It is flagged destroying and hidden before any
// WM_DESTROY is sent.
BOOL DestroyWindow(HWND hwnd) {
  State& s = GetState();
  std::shared_ptr<Window> w;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    w = FindOrFailLocked(hwnd);
    if (!w) return FALSE;
    if (w->thread != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (w->destroying) return TRUE;  // already on its way (a WM_DESTROY handler)
    w->destroying = true;
    w->style &= ~WS_VISIBLE;
  }
  std::vector<HWND> gone;
  DestroyTree(w, gone);
  std::vector<std::unique_ptr<ScreenWindow>> screens;
  std::vector<HMENU> menus;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // The parent forgets the window. A child also invalidates its parent so the area beneath is
    // redrawn.
    if (auto p = FindLocked(w->parent)) {
      std::erase(p->children, hwnd);
      if (w->style & WS_CHILD) InvalidateLocked(*p, nullptr, true);
    }
    // Every destroyed handle is dropped from the registry and cleared as focus or capture on every
    // thread.
    for (HWND h : gone) {
      if (auto dead = FindLocked(h)) {
        if (dead->screen) screens.push_back(std::move(dead->screen));
        if (dead->menuBar) menus.push_back(dead->menuBar);
      }
      s.windows.erase(reinterpret_cast<uintptr_t>(h));
      for (auto& [id, queue] : s.threads) {
        if (queue->focus == h) queue->focus = nullptr;
        if (queue->capture == h) queue->capture = nullptr;
      }
    }
  }
  // Screen windows and menu bars are collected under the lock and freed only after it is released.
  // The unique_ptrs moved out keep each ScreenWindow alive until then.
  for (const auto& screen : screens) display::DestroyWindow(screen->id);
  for (HMENU menu : menus) DestroyMenu(menu);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  return FindLocked(hwnd) ? TRUE : FALSE;
}

// --- window properties --------------------------------------------------------

BOOL ShowWindow(HWND hwnd, int command) {
  // Every command other than SW_HIDE shows the window. Returns the old visibility and invalidates
  // only when it changed.
  BOOL wasVisible;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = FindOrFailLocked(hwnd);
    if (!w) return FALSE;
    wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    if (command == SW_HIDE) {
      w->style &= ~WS_VISIBLE;
    } else {
      w->style |= WS_VISIBLE;
    }
    const bool nowVisible = (w->style & WS_VISIBLE) != 0;
    if (nowVisible != (wasVisible != FALSE)) {
      // What lies beneath a child shows again, or the child itself does.
      auto p = (w->style & WS_CHILD) ? FindLocked(w->parent) : nullptr;
      InvalidateLocked(p ? *p : *w, nullptr, true);
    }
  }
  ScreenWindowChanged(hwnd);
  return wasVisible;
}

// Walks up through child windows: any hidden window on the way gives FALSE. The first non-child
// reached decides, and a child whose parent is dead gives FALSE.
BOOL IsWindowVisible(HWND hwnd) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  for (auto w = FindLocked(hwnd); w; w = FindLocked(w->parent)) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
    if (!(w->style & WS_CHILD)) return TRUE;  // owned popups stand on their own
  }
  return FALSE;
}

// Paints only on the owner thread; from another thread it returns TRUE without painting.
BOOL UpdateWindow(HWND hwnd) {
  std::unique_lock<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(hwnd);
  if (!w) return FALSE;
  if (w->thread == GetCurrentThreadId()) PaintDueLocked(lock, true);
  return TRUE;
}

// The repaint flag is ignored: the parent (for a child) or the window itself is always
// invalidated, along with the frame. WM_SIZE is sent after the lock is released, even when the
// size did not change.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  LPARAM size;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = FindOrFailLocked(hwnd);
    if (!w) return FALSE;
    w->x = x;
    w->y = y;
    w->width = width;
    w->height = height;
    auto p = (w->style & WS_CHILD) ? FindLocked(w->parent) : nullptr;
    InvalidateLocked(p ? *p : *w, nullptr, true);
    InvalidateFrameLocked(*w);
    size = ClientSizeLocked(*w);
  }
  ScreenWindowChanged(hwnd);
  SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, size);
  return TRUE;
}

// The RECT holds x, y, width and height, not right and bottom. With SWP_NOMOVE, for example, the
// stored x and y are kept and the new size is used. With both SWP_NOMOVE and SWP_NOSIZE there is
// no MoveWindow and no WM_SIZE. The insert-after handle is ignored, and showing or hiding happens
// after any move.
BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int width, int height, UINT flags) {
  RECT r{};
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = FindOrFailLocked(hwnd);
    if (!w) return FALSE;
    r = RECT{w->x, w->y, w->width, w->height};
  }
  if (!(flags & SWP_NOMOVE)) {
    r.left = x;
    r.top = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    r.right = width;
    r.bottom = height;
  }
  if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE) &&
      !MoveWindow(hwnd, r.left, r.top, r.right, r.bottom, !(flags & SWP_NOREDRAW))) {
    return FALSE;
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  return TRUE;
}

// A dead handle and a null rect fail with different errors. The client area inside the window is
// moved to the origin, so only its size is returned.
BOOL GetClientRect(HWND hwnd, RECT* rect) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(hwnd);
  if (!w || !rect) {
    SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const RECT client = ClientInWindowLocked(*w);
  *rect = RECT{0, 0, client.right - client.left, client.bottom - client.top};
  return TRUE;
}

// Focus is kept per thread. A null hwnd clears it, and a dead one fails with nothing changed. The
// new focus is stored before any message is sent, so a WM_KILLFOCUS handler already sees it.
// Setting the focus it already has sends nothing.
HWND SetFocus(HWND hwnd) {
  HWND old;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    if (hwnd && !FindOrFailLocked(hwnd)) return nullptr;
    auto mine = MyQueueLocked();
    old = mine->focus;
    mine->focus = hwnd;
  }
  if (old == hwnd) return old;
  if (old) SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd) SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  return MyQueueLocked()->focus;
}

// The active window is simply the calling thread's focus.
HWND GetActiveWindow() { return GetFocus(); }

// Refuses child windows and dead handles. Focus moves to the window only when the current focus is
// not already inside it, so a focused child keeps the focus.
HWND SetActiveWindow(HWND hwnd) {
  const HWND before = GetActiveWindow();
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = FindLocked(hwnd);
    if (!w || (w->style & WS_CHILD)) {
      SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  }
  if (!before || !IsInside(before, hwnd)) SetFocus(hwnd);
  RaiseOnScreen(hwnd);
  return before;
}

// Returns the old disabled state, not the old enabled state: enabling a disabled window returns
// TRUE. WM_ENABLE is sent only on a change, after the lock is released.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  bool wasDisabled;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = FindOrFailLocked(hwnd);
    if (!w) return FALSE;
    wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable) {
      w->style &= ~WS_DISABLED;
    } else {
      w->style |= WS_DISABLED;
    }
  }
  if (wasDisabled != !enable) SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled ? TRUE : FALSE;
}

// FALSE for a dead handle as well as for a disabled window.
BOOL IsWindowEnabled(HWND hwnd) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// GWL_ID reads the menu field, where a child's id is kept. An unknown index sets
// ERROR_INVALID_INDEX and returns 0, which is also a legal value for the other indexes.
LONG_PTR GetWindowLongA(HWND hwnd, int index) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindOrFailLocked(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent);
    case GWL_ID: return reinterpret_cast<LONG_PTR>(w->menu);
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWL_USERDATA: return w->userData;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

// Each case returns the old value. GWL_HWNDPARENT cannot be set and falls through to
// ERROR_INVALID_INDEX. A new style neither repaints nor notifies anyone.
LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindOrFailLocked(hwnd);
  if (!w) return 0;
  LONG_PTR old = 0;
  switch (index) {
    case GWL_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWL_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(w->instance);
      w->instance = reinterpret_cast<HINSTANCE>(value);
      return old;
    case GWL_ID:
      old = reinterpret_cast<LONG_PTR>(w->menu);
      w->menu = reinterpret_cast<HMENU>(value);
      return old;
    case GWL_STYLE:
      old = static_cast<LONG_PTR>(w->style);
      w->style = static_cast<DWORD>(value);
      return old;
    case GWL_EXSTYLE:
      old = static_cast<LONG_PTR>(w->exStyle);
      w->exStyle = static_cast<DWORD>(value);
      return old;
    case GWL_USERDATA:
      old = w->userData;
      w->userData = value;
      return old;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

// --- sending and posting ------------------------------------------------------

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A window owned by the calling thread is called directly. Otherwise a SentMessage on this stack
  // is queued for the owner thread, and the loop ends only once done is set, either by the owner
  // or by RemoveThreadQueue. A window whose owner thread has ended answers 0.
  State& s = GetState();
  std::unique_lock<std::mutex> lock(s.mutex);
  std::shared_ptr<Window> w = FindOrFailLocked(hwnd);
  if (!w) return 0;
  if (w->thread == GetCurrentThreadId()) {
    lock.unlock();
    return Invoke(w, message, wParam, lParam);
  }
  std::shared_ptr<ThreadQueue> target = QueueOfLocked(w->thread, false);
  if (!target) return 0;  // the owner has ended
  const win32::WaitHook hook = s.hook;
  lock.unlock();
  // The hook's release runs without the lock, and its return value is handed back to reacquire
  // once the reply is in.
  const intptr_t held = hook.release ? hook.release() : 0;
  lock.lock();
  SentMessage sent{hwnd, message, wParam, lParam, 0, false, MyQueueLocked()};
  // A queue found but already marked dead is not waited on, and the send returns 0.
  if (target->alive) {
    target->sent.push_back(&sent);
    WakeLocked(*target);
    // Serve sends made to this thread while waiting: its owner may be the
    // one we wait for. The thread that reads the display's events goes on
    // reading them, so that the owner (and every other window thread) keeps
    // getting its input.
    ThreadQueue& mine = *sent.sender;
    while (!sent.done) {
      // Read before checking for work, so a wake that arrives in between makes SleepLocked return
      // at once.
      const uint64_t seen = mine.wakeups;
      if (!mine.sent.empty()) {
        ServeOneLocked(lock, mine);
      } else {
        SleepLocked(lock, mine, seen, -1);
      }
    }
  }
  lock.unlock();
  if (hook.reacquire) hook.reacquire(held);
  return sent.result;
}

// The time is read before taking the lock. A null hwnd posts a thread message to the caller's own
// queue. A window whose owner thread has ended makes the post fail without setting an error.
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const DWORD now = GetTickCount();
  std::lock_guard<std::mutex> lock(GetState().mutex);
  std::shared_ptr<ThreadQueue> queue;
  if (!hwnd) {
    queue = MyQueueLocked();
  } else if (auto w = FindLocked(hwnd)) {
    queue = QueueOfLocked(w->thread, false);
    if (!queue) return FALSE;
  } else {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  queue->posted.push_back(MSG{hwnd, message, wParam, lParam, now, {0, 0}});
  WakeLocked(*queue);
  return TRUE;
}

// A flag, not a queued message: calling again only replaces the code, and TakePostedLocked turns
// it into WM_QUIT once the queue is empty.
void PostQuitMessage(int exitCode) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto mine = MyQueueLocked();
  mine->quit = true;
  mine->quitCode = exitCode;
  WakeLocked(*mine);
}

// --- receiving ----------------------------------------------------------------

namespace {

// WaitMessage, at most limitMs (-1: no limit); false when the time was up.
bool WaitForWork(int limitMs) {
  // Returns true at once when sends, posts, input events or a quit are waiting.
  std::unique_lock<std::mutex> lock(GetState().mutex);
  auto mine = MyQueueLocked();
  const uint64_t seen = mine->wakeups;
  if (!mine->sent.empty() || !mine->posted.empty() || !mine->input.empty() || mine->quit) {
    return true;
  }
  const int due = PaintDueLocked(lock, false);
  // Sleeps until the sooner of the next paint and the limit. With due 16 and limit 100 it sleeps
  // 16 ms, and timing out still returns true because a paint is due. With limit 5 it sleeps 5 ms
  // and returns false.
  const int timeout = due < 0 ? limitMs : limitMs < 0 ? due : std::min(due, limitMs);
  return SleepLocked(lock, *mine, seen, timeout) || (due >= 0 && timeout == due);
}

}  // namespace

// Order of work in both: sends made to the thread, the display's events for
// its windows (which become posted messages), posted messages, and when none
// is left, painting. GetMessageA then sleeps until something arrives or the
// next paint is due.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  // Returns -1 once the filtered window is gone, FALSE for WM_QUIT, and otherwise TRUE with the
  // message removed.
  std::unique_lock<std::mutex> lock(GetState().mutex);
  auto mine = MyQueueLocked();
  for (;;) {
    // Read before checking for work, so a wake that arrives in between makes the sleep return at
    // once.
    const uint64_t seen = mine->wakeups;
    if (!mine->sent.empty()) {
      ServeOneLocked(lock, *mine);
      continue;
    }
    if (hwnd && !FindOrFailLocked(hwnd)) return -1;
    if (TakePostedLocked(*mine, msg, hwnd, filterMin, filterMax, true)) {
      return msg->message == WM_QUIT ? FALSE : TRUE;
    }
    // One event at a time, once the messages of the one before are taken:
    // where a mouse message goes depends on what they did (a capture).
    if (TranslateOneInputLocked(lock, *mine)) continue;
    const int due = PaintDueLocked(lock, false);
    // What arrived while painting (the lock was given up) ends the sleep at once.
    SleepLocked(lock, *mine, seen, due);
  }
}

// Waits without a time limit, and always returns TRUE.
BOOL WaitMessage() {
  WaitForWork(-1);
  return TRUE;
}

// The display is pumped first so its events are queued before the search. Input events are
// translated one at a time, with a retry after each, until a match or none are left.
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (OnScreen()) PumpDisplay();
  std::unique_lock<std::mutex> lock(GetState().mutex);
  auto mine = MyQueueLocked();
  for (;;) {
    while (!mine->sent.empty()) ServeOneLocked(lock, *mine);
    if (TakePostedLocked(*mine, msg, hwnd, filterMin, filterMax, removeFlags & PM_REMOVE)) {
      return TRUE;
    }
    if (!TranslateOneInputLocked(lock, *mine)) break;
  }
  // Headless with no paint due, there is nothing more to find. Otherwise sends that arrived
  // meanwhile are served and the posted queue is searched once more.
  if (PaintDueLocked(lock, false) < 0 && !OnScreen()) return FALSE;
  while (!mine->sent.empty()) ServeOneLocked(lock, *mine);
  return TakePostedLocked(*mine, msg, hwnd, filterMin, filterMax, removeFlags & PM_REMOVE)
             ? TRUE
             : FALSE;
}

// Thread messages (no hwnd) and windows of other threads are not dispatched, and answer 0.
LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  std::shared_ptr<Window> w;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    w = FindLocked(msg->hwnd);
    if (!w || w->thread != GetCurrentThreadId()) return 0;
  }
  const LRESULT result = Invoke(w, msg->message, msg->wParam, msg->lParam);
  // A drop from the display is freed once handled, as the test hook's are
  // (DragFinish does nothing for a drop the window finished itself).
  if (msg->message == WM_DROPFILES) DragFinish(reinterpret_cast<HDROP>(msg->wParam));
  return result;
}

// Non-client messages are handled first. WM_SETTEXT with null text stores an empty string.
// WM_GETTEXT returns the count copied. WM_CLOSE destroys the window. Every message not listed
// answers 0.
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (LRESULT result; DefaultNonClient(hwnd, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      {
        std::lock_guard<std::mutex> lock(GetState().mutex);
        auto w = FindLocked(hwnd);
        if (!w) return 0;
        if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(w->text.size());
        if (message == WM_GETTEXT) return CopyText(w->text, wParam, lParam);
        const char* text = reinterpret_cast<const char*>(lParam);
        w->text = text ? text : "";
      }
      ScreenWindowChanged(hwnd);  // the title
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(hwnd, &paint);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return EraseWithClassBrush(hwnd) ? 1 : 0;
    case WM_CTLCOLORSTATIC: {
      const HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETCURSOR: {
      // A child asks its parent first; then the class cursor for the client area.
      HWND parent = nullptr;
      HCURSOR cursor = nullptr;
      {
        std::lock_guard<std::mutex> lock(GetState().mutex);
        auto w = FindLocked(hwnd);
        if (!w) return FALSE;
        if (w->style & WS_CHILD) parent = w->parent;
        auto cls = GetState().classes.find(w->className);
        if (cls != GetState().classes.end()) cursor = cls->second.hCursor;
      }
      if (parent && SendMessageA(parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      if (LOWORD(lParam) == HTCLIENT && cursor) {
        SetCursor(cursor);
        return TRUE;
      }
      // Any other hit code except HTNOWHERE gets the arrow.
      if (LOWORD(lParam) != HTCLIENT && LOWORD(lParam) != HTNOWHERE) {
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));  // menu bar, scroll bars
        return TRUE;
      }
      return FALSE;
    }
  }
  return 0;
}

// A null procedure answers 0.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

}  // extern "C"

// The wait is clamped to 0x7FFFFFFF because a larger value cast to int would turn negative;
// 0xFFFFFFFF would become -1, which means no limit.
bool win32::WaitMessageFor(DWORD milliseconds) {
  return WaitForWork(static_cast<int>(std::min<DWORD>(milliseconds, 0x7FFFFFFF)));
}

// SendMessageA copies the hook when it starts, so a change applies to sends begun afterwards.
void win32::SetCrossThreadWaitHook(WaitHook hook) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  GetState().hook = hook;
}

win32::WaitHook win32::GetCrossThreadWaitHook() {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  return GetState().hook;
}

// --- test views ---------------------------------------------------------------

namespace win32::test {

std::string ClassName(HWND hwnd) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(hwnd);
  return w ? w->className : std::string();
}

std::vector<HWND> Children(HWND hwnd) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(hwnd);
  return w ? w->children : std::vector<HWND>();
}

// Turns the stored size into right and bottom: x 10 with width 100 gives a right edge of 110. A
// dead handle gives an all-zero rect.
RECT WindowRect(HWND hwnd) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(hwnd);
  if (!w) return RECT{0, 0, 0, 0};
  return RECT{w->x, w->y, w->x + w->width, w->y + w->height};
}

// Lists every registered window in the registry's own order.
std::vector<HWND> LiveWindows() {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  std::vector<HWND> live;
  for (const auto& [handle, w] : GetState().windows) live.push_back(w->handle);
  return live;
}

}  // namespace win32::test
