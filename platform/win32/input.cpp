// The stand-in's input side: window text helpers, mouse capture and the
// cursor position with point conversions, drawing contexts, dropped files,
// and the test hooks that play the user (mouse, drops, and keys served as a
// message loop serves the display's).
#include "platform/win32/internal.h"
#include "platform/win32/win32_test.h"

#include <chrono>
#include <cstring>
#include <set>
#include <utility>

using namespace win32::detail;

namespace win32::detail {

// Starts from the window's own x, y, which for a child lie in its parent's client area, and climbs
// while the window is a child, adding each parent's position plus where that parent's client area
// starts inside it. A top-level window's x, y are used as screen coordinates. A parent handle that
// no longer resolves ends the climb early. Example: a child at (5, 5) in a top-level window at
// (100, 50) whose client area starts at (0, 20) gives (105, 75).
POINT ScreenOriginLocked(const Window& w) {
  POINT origin{w.x, w.y};
  const Window* at = &w;
  while (at->style & WS_CHILD) {
    auto parent = FindLocked(at->parent);
    if (!parent) break;
    const RECT client = ClientInWindowLocked(*parent);
    origin.x += parent->x + client.left;
    origin.y += parent->y + client.top;
    at = parent.get();
  }
  return origin;
}

// Adds the window's own client offset: the child above, with a one-pixel border placing its client
// at (1, 1), gives (106, 76).
POINT ClientOriginLocked(const Window& w) {
  POINT origin = ScreenOriginLocked(w);
  const RECT client = ClientInWindowLocked(w);
  origin.x += client.left;
  origin.y += client.top;
  return origin;
}

// The point is in the window's own coordinates and the bounds are half-open: a width of 10 takes x
// from 0 to 9.
bool ContainsPoint(const Window& w, POINT at) {
  return at.x >= 0 && at.y >= 0 && at.x < w.width && at.y < w.height;
}

// A point outside the client area, on a menu bar, border or scroll bar, belongs to w itself.
// Otherwise children are tried from the last created, since later siblings lie on top, moving the
// point into each child's coordinates before recursing. Owned pop-ups in the children list fail
// the WS_CHILD test, and hidden children are skipped.
HWND DeepestLocked(const Window& w, POINT at) {
  const RECT c = ClientInWindowLocked(w);
  if (at.x < c.left || at.y < c.top || at.x >= c.right || at.y >= c.bottom) return w.handle;
  const POINT client{at.x - c.left, at.y - c.top};
  for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) {
    auto child = FindLocked(*it);
    if (!child || !(child->style & WS_CHILD) || !(child->style & WS_VISIBLE)) continue;
    const POINT inner{client.x - child->x, client.y - child->y};
    if (ContainsPoint(*child, inner)) return DeepestLocked(*child, inner);
  }
  return w.handle;
}

namespace {

// Moves the point by the window's screen origin, times sign.
BOOL Shift(HWND hwnd, POINT* point, int sign) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(hwnd);
  if (!w || !point) return FALSE;
  // The client origin is used, not the window's corner, so ScreenToClient (sign -1) gives
  // coordinates relative to the client area.
  const POINT origin = ClientOriginLocked(*w);
  point->x += sign * origin.x;
  point->y += sign * origin.y;
  return TRUE;
}

// A drop: the paths, alive until DragFinish or the end of the drop.
struct Drop {
  std::vector<std::string> paths;
};
std::mutex g_dropMutex;
// Every live drop's address; handles are looked up here before being used, so an unknown or
// finished HDROP gives 0 from DragQueryFileA and nothing from DragFinish.
std::set<Drop*> g_drops;

}  // namespace

HDROP NewDrop(const std::vector<std::string>& paths) {
  auto* drop = new Drop{paths};
  std::lock_guard<std::mutex> lock(g_dropMutex);
  g_drops.insert(drop);
  return reinterpret_cast<HDROP>(drop);
}

}  // namespace win32::detail

extern "C" {

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
  // A size of 0 or less answers 0 without sending, so the procedure never sees an empty buffer.
  if (size <= 0) return 0;
  return static_cast<int>(
      SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd) {
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  return static_cast<BOOL>(SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

HWND SetCapture(HWND hwnd) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  if (!FindOrFailLocked(hwnd)) return nullptr;
  auto mine = MyQueueLocked();
  // Capture is kept per thread in its queue. The calling thread's previous capture is returned,
  // and a dead handle fails without changing it.
  return std::exchange(mine->capture, hwnd);
}

BOOL ReleaseCapture() {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  MyQueueLocked()->capture = nullptr;
  return TRUE;
}

HWND GetCapture() {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  HWND capture = MyQueueLocked()->capture;
  // The stored capture may name a window destroyed since; it is reported as none but left in
  // place.
  return FindLocked(capture) ? capture : nullptr;
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  std::lock_guard<std::mutex> lock(GetState().mutex);
  *point = GetState().cursorPos;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) { return Shift(hwnd, point, -1); }

BOOL ClientToScreen(HWND hwnd, POINT* point) { return Shift(hwnd, point, 1); }

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(hwnd);
  if (!w || !rect) return FALSE;
  const POINT origin = ScreenOriginLocked(*w);
  *rect = RECT{origin.x, origin.y, origin.x + w->width, origin.y + w->height};
  return TRUE;
}

// The point is in the parent's client coordinates. Only direct, visible children are tested, the
// first created first, with no deeper search. A point on none of them gives the parent, and a
// point outside the client area gives null.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(parent);
  if (!w) return nullptr;
  const RECT client = ClientInWindowLocked(*w);
  if (point.x < 0 || point.y < 0 || point.x >= client.right - client.left ||
      point.y >= client.bottom - client.top) {
    return nullptr;
  }
  for (HWND handle : w->children) {
    auto child = FindLocked(handle);
    if (!child || !(child->style & WS_CHILD) || !(child->style & WS_VISIBLE)) continue;
    if (ContainsPoint(*child, POINT{point.x - child->x, point.y - child->y})) return handle;
  }
  return parent;
}

HWND WindowFromPoint(POINT point) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  // Top-level windows, the latest created first (they lie on top).
  auto& windows = GetState().windows;
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    const Window& w = *it->second;
    // Only top-level visible windows are tested here, their x, y being screen coordinates;
    // DeepestLocked then descends through the children.
    if ((w.style & WS_CHILD) || !(w.style & WS_VISIBLE)) continue;
    const POINT client{point.x - w.x, point.y - w.y};
    if (ContainsPoint(w, client)) return DeepestLocked(w, client);
  }
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    old = std::exchange(GetState().cursor, cursor);
  }
  // The display is told outside the lock, since ShowCursorOnScreen must not run with it, and only
  // when the cursor really changed.
  if (OnScreen() && old != cursor) ShowCursorOnScreen(cursor);
  return old;
}

// The context handle is the window handle itself and nothing is allocated, so ReleaseDC only
// reports whether it was given one.
HDC GetDC(HWND hwnd) { return IsWindow(hwnd) ? reinterpret_cast<HDC>(hwnd) : nullptr; }

int ReleaseDC(HWND, HDC dc) { return dc ? 1 : 0; }

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  if (auto w = FindLocked(hwnd)) {
    if (accept) {
      w->exStyle |= WS_EX_ACCEPTFILES;
    } else {
      w->exStyle &= ~WS_EX_ACCEPTFILES;
    }
  }
}

UINT DragQueryFileA(HDROP handle, UINT index, LPSTR buffer, UINT size) {
  std::lock_guard<std::mutex> lock(g_dropMutex);
  auto* drop = reinterpret_cast<Drop*>(handle);
  if (!g_drops.count(drop)) return 0;
  // An index of 0xFFFFFFFF asks for the number of paths.
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(drop->paths.size());
  if (index >= drop->paths.size()) return 0;
  const std::string& path = drop->paths[index];
  // A null buffer asks for the path's length without the terminator.
  if (!buffer) return static_cast<UINT>(path.size());
  if (size == 0) return 0;
  // size is at least 1 here, so size - 1 cannot wrap. A 5-character path with size 4 copies 3
  // characters, ends them with '\0' and returns 3.
  const size_t n = std::min<size_t>(path.size(), size - 1);
  std::memcpy(buffer, path.data(), n);
  buffer[n] = '\0';
  return static_cast<UINT>(n);
}

void DragFinish(HDROP handle) {
  std::lock_guard<std::mutex> lock(g_dropMutex);
  auto* drop = reinterpret_cast<Drop*>(handle);
  // Only a registered drop is deleted, so finishing a handle twice frees it once.
  if (g_drops.erase(drop)) delete drop;
}

}  // extern "C"

// Checks done without the lock, and while it is false runs sends made to this thread one at a
// time, or sleeps. wakeups is read before done is checked, so a wake that arrives between the
// check and SleepLocked makes the sleep return at once instead of being lost. servingWaits lets
// WakeServingWaits find the waiting threads.
void win32::WaitServingSends(bool (*done)(void* context), void* context) {
  State& s = GetState();
  std::unique_lock<std::mutex> lock(s.mutex);
  auto mine = MyQueueLocked();
  ++mine->servingWaits;
  for (;;) {
    const uint64_t seen = mine->wakeups;
    lock.unlock();
    if (done(context)) break;
    lock.lock();
    if (!mine->sent.empty()) {
      // Sends only: no input is translated and nothing painted meanwhile.
      ServeOneLocked(lock, *mine);
      // done is checked again because the send just served may have changed it.
      continue;
    }
    SleepLocked(lock, *mine, seen, -1);
  }
  // The loop leaves with the lock given up, so it is taken again to undo the count.
  lock.lock();
  --mine->servingWaits;
}

void win32::WakeServingWaits() {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  for (auto& [thread, queue] : GetState().threads) {
    // Called after whatever a done callback reads has changed; only threads inside
    // WaitServingSends are woken.
    if (queue->servingWaits > 0) WakeLocked(*queue);
  }
}

namespace win32::test {

void SetCursorPosition(int screenX, int screenY) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  GetState().cursorPos = POINT{screenX, screenY};
}

LRESULT SendMouse(UINT message, int screenX, int screenY) {
  SetCursorPosition(screenX, screenY);
  const POINT screen{screenX, screenY};
  // A captured mouse, then a scroll bar being dragged, takes the message wherever the point lies.
  // Only when neither holds the mouse is the window under the point looked up and sent
  // WM_SETCURSOR, with the hit-test code in the low word and the mouse message in the high word.
  HWND target = GetCapture();
  if (!target) target = ScrollBarDragWindow();  // a drag goes on outside the window
  if (!target) {
    target = WindowFromPoint(screen);
    if (!target) return 0;
    SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                 MAKELPARAM(HitTest(target, screen), message));
  }
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  // May change both target and message to the non-client form, with the screen point in lParam.
  if (ToNonClient(&target, &message, &wParam, &lParam, screen)) {
    return SendMessageA(target, message, wParam, lParam);
  }
  POINT client = screen;
  ScreenToClient(target, &client);
  // Client coordinates go in lParam; wParam carries no key or button flags.
  return SendMessageA(target, message, 0, MAKELPARAM(client.x, client.y));
}

HCURSOR CurrentCursor() {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  return GetState().cursor;
}

namespace {

// What a message loop does with the thread's messages, until none is left:
// the keys brought from the display are translated and handed on.
void ServeQueue() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // PeekMessageA removed the WM_QUIT, so it is posted again and the thread's own loop still
      // ends.
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the thread's own loop
      break;
    }
    DispatchMessageA(&msg);
  }
}

}  // namespace

void PressKey(WPARAM virtualKey, bool alt) {
  const HWND focus = GetFocus();
  // Without a focus window the key is dropped.
  if (!focus) return;
  // The Alt key itself is held by its own press.
  PostKeyPress(focus, virtualKey, alt && GenericVirtualKey(virtualKey) != VK_MENU ? FALT : 0);
  ServeQueue();
}

void HoldKey(WPARAM virtualKey, bool down) {
  if (const HWND focus = GetFocus()) {
    PostKey(focus, virtualKey, down);
    ServeQueue();
  }
}

void TypeText(const std::string& text) {
  const HWND focus = GetFocus();
  if (!focus) return;
  const auto type = [focus](std::string_view latin1) {
    if (!latin1.empty()) PostText(focus, display::Latin1ToUtf8(latin1));
  };
  size_t start = 0;
  // Each '\n' ends a run of text, and an Enter press goes between runs: "ab\ncd" posts "ab",
  // Return, "cd". Empty runs post nothing, so "\n\n" gives two Returns only. Everything is served
  // once at the end.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    type(std::string_view(text).substr(start, end - start));
    PostKeyPress(focus, VK_RETURN, 0);
  }
  type(std::string_view(text).substr(start));
  ServeQueue();
}

bool DropFiles(HWND hwnd, const std::vector<std::string>& paths) {
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = FindLocked(hwnd);
    // A window without WS_EX_ACCEPTFILES refuses, and no drop is made. The lock is released before
    // sending, as procedures never run with it held.
    if (!w || !(w->exStyle & WS_EX_ACCEPTFILES)) return false;
  }
  HDROP drop = NewDrop(paths);
  SendMessageA(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  DragFinish(drop);  // nothing when the window finished it
  return true;
}

void SetEditTextMaximum(uint32_t maximum) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  GetState().editMaximum = maximum;
}

void WaitForPendingSend() {
  std::unique_lock<std::mutex> lock(GetState().mutex);
  auto mine = MyQueueLocked();
  while (mine->sent.empty()) mine->wake.wait(lock);
}

}  // namespace win32::test
