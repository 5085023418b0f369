// The non-client area of a window: what the stand-in draws around the
// client area itself. A top-level window's menu bar lies above its client
// area (the window manager draws the frame and the caption outside the
// window).
//
// Mouse messages on the non-client area take their WM_NC form (wParam the
// hit-test code, lParam the screen point); DefWindowProcA runs the menu bar
// from them.
//
// Index: geometry; hit test and routing; painting; DefWindowProcA's share.
#include "platform/win32/internal.h"

#include <algorithm>

namespace win32::detail {

// --- geometry -----------------------------------------------------------------

RECT ClientInWindowLocked(const Window& w) {
  RECT r{0, MenuBarHeightLocked(w), w.width, w.height};
  r.right = std::max(r.right, r.left);
  r.bottom = std::max(r.bottom, r.top);
  return r;
}

LPARAM ClientSizeLocked(const Window& w) {
  const RECT c = ClientInWindowLocked(w);
  return MAKELPARAM(c.right - c.left, c.bottom - c.top);
}

void InvalidateFrameLocked(Window& w) {
  const RECT c = ClientInWindowLocked(w);
  if (c.left == 0 && c.top == 0 && c.right == w.width && c.bottom == w.height) return;
  w.frameInvalid = true;
  if (auto queue = QueueOfThreadLocked(w.thread)) queue->wake.notify_all();
}

// --- hit test and routing ---------------------------------------------------------

int HitTest(HWND hwnd, POINT screen) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(hwnd);
  if (!w) return HTNOWHERE;
  const POINT origin = ScreenOriginLocked(*w);
  const POINT at{screen.x - origin.x, screen.y - origin.y};
  if (!ContainsPoint(*w, at)) return HTNOWHERE;
  const RECT c = ClientInWindowLocked(*w);
  if (at.x >= c.left && at.y >= c.top && at.x < c.right && at.y < c.bottom) return HTCLIENT;
  if (at.y < MenuBarHeightLocked(*w)) return HTMENU;
  return HTBORDER;
}

HWND ScrollBarDragWindow() { return nullptr; }

bool ToNonClient(HWND* target, UINT* message, WPARAM* wParam, LPARAM* lParam, POINT screen) {
  if (GetCapture()) return false;
  const int hit = HitTest(*target, screen);
  if (hit == HTCLIENT || hit == HTNOWHERE) return false;
  switch (*message) {
    case WM_MOUSEMOVE: *message = WM_NCMOUSEMOVE; break;
    case WM_LBUTTONDOWN: *message = WM_NCLBUTTONDOWN; break;
    case WM_LBUTTONUP: *message = WM_NCLBUTTONUP; break;
    case WM_LBUTTONDBLCLK: *message = WM_NCLBUTTONDBLCLK; break;
    case WM_RBUTTONDOWN: *message = WM_NCRBUTTONDOWN; break;
    case WM_RBUTTONUP: *message = WM_NCRBUTTONUP; break;
    default: return false;
  }
  *wParam = static_cast<WPARAM>(hit);
  *lParam = MAKELPARAM(screen.x, screen.y);
  return true;
}

// --- painting ---------------------------------------------------------------------

void PaintNonClient(HWND hwnd) {
  display::Font* font = DisplayFont(nullptr);  // fontconfig may be asked: no lock
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(hwnd);
  if (!w) return;
  Painter painter;
  if (MenuBarHeightLocked(*w) == 0 || !PainterLocked(w, false, &painter)) return;
  PaintMenuBarLocked(painter, *w, font);
}

// --- DefWindowProcA's share ---------------------------------------------------------

bool DefaultNonClient(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  switch (message) {
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      if (wParam == HTMENU) {
        display::Font* font = DisplayFont(nullptr);
        int item;
        {
          std::lock_guard<std::mutex> lock(GetState().mutex);
          auto w = FindLocked(hwnd);
          if (!w) return true;
          const POINT origin = ScreenOriginLocked(*w);
          item = MenuBarItemAtLocked(
              *w, POINT{GET_X_LPARAM(lParam) - origin.x, GET_Y_LPARAM(lParam) - origin.y}, font);
        }
        if (item >= 0) TrackMenuBar(hwnd, item, true, false);
      }
      return true;
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONDOWN:
      return true;
    case WM_NCRBUTTONUP:
      SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), lParam);
      return true;
    case WM_RBUTTONUP: {
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hwnd, &at);
      SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(at.x, at.y));
      return true;
    }
    case WM_CONTEXTMENU:
      // A child leaves it to its parent.
      if (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) {
        SendMessageA(reinterpret_cast<HWND>(GetWindowLongA(hwnd, GWL_HWNDPARENT)), WM_CONTEXTMENU,
                     wParam, lParam);
      }
      return true;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      return MenuKey(hwnd, message, wParam, lParam);
  }
  return false;
}

}  // namespace win32::detail

using namespace win32::detail;

extern "C" int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CYMENU: return kMenuBarHeight;
  }
  return 0;
}
