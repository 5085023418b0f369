// The non-client area of a window: what the stand-in draws around the
// client area itself. A top-level window's menu bar lies above its client
// area (the window manager draws the frame and the caption outside the
// window); a child's border (WS_BORDER) around it; the scroll bars
// (WS_VSCROLL, WS_HSCROLL) at its right and bottom, inside the border.
//
// Mouse messages on the non-client area take their WM_NC form (wParam the
// hit-test code, lParam the screen point); DefWindowProcA runs the menu bar
// and the scroll bars from them. A scroll bar is dragged without a modal
// loop: while the left button stays down, the thread's mouse messages go to
// the bar's window as WM_NCMOUSEMOVE and WM_NCLBUTTONUP.
//
// Index: geometry; scroll bar parts; hit test and routing; painting; the
// scroll bar's mouse; DefWindowProcA's share; the API.
#include "platform/win32/internal.h"

#include <algorithm>
#include <utility>

namespace win32::detail {
namespace {

// --- geometry -----------------------------------------------------------------

int BorderLocked(const Window& w) { return (w.style & WS_CHILD) && (w.style & WS_BORDER) ? 1 : 0; }

bool HasBar(const Window& w, int bar) {
  return (w.style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
}

// The bar's rectangle in window coordinates (empty when it is not shown).
RECT BarRectLocked(const Window& w, int bar) {
  if (!HasBar(w, bar)) return RECT{0, 0, 0, 0};
  const int b = BorderLocked(w);
  const int top = b + MenuBarHeightLocked(w);
  const int other = HasBar(w, bar == SB_VERT ? SB_HORZ : SB_VERT) ? kScrollBarSize : 0;
  if (bar == SB_VERT) {
    return RECT{w.width - b - kScrollBarSize, top, w.width - b, w.height - b - other};
  }
  return RECT{b, w.height - b - kScrollBarSize, w.width - b - other, w.height - b};
}

}  // namespace

RECT ClientInWindowLocked(const Window& w) {
  const int b = BorderLocked(w);
  RECT r{b, b + MenuBarHeightLocked(w), w.width - b, w.height - b};
  if (HasBar(w, SB_VERT)) r.right -= kScrollBarSize;
  if (HasBar(w, SB_HORZ)) r.bottom -= kScrollBarSize;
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
  if (auto queue = QueueOfThreadLocked(w.thread)) WakeLocked(*queue);
}

namespace {

// --- scroll bar parts ---------------------------------------------------------------

enum Part { kNone = -1, kLineUp, kPageUp, kThumb, kPageDown, kLineDown };

// The parts along a bar, in pixels from its start.
struct BarLayout {
  int length = 0;    // the whole bar
  int arrow = 0;     // each arrow's length
  int thumbStart = 0, thumbLength = 0;  // no thumb when its length is 0
};

int MaxPos(const ScrollBarState& s) {
  return std::max(s.min, s.max - std::max(static_cast<int>(s.page) - 1, 0));
}

bool Enabled(const ScrollBarState& s) { return MaxPos(s) > s.min; }

BarLayout LayOut(const RECT& r, int bar, const ScrollBarState& s) {
  BarLayout l;
  l.length = bar == SB_VERT ? r.bottom - r.top : r.right - r.left;
  l.arrow = std::min(kScrollBarSize, l.length / 2);
  const int track = l.length - 2 * l.arrow;
  if (!Enabled(s) || track < 8) return l;
  const int64_t range = static_cast<int64_t>(s.max) - s.min + 1;
  const int64_t page = s.page;
  l.thumbLength = page ? static_cast<int>(std::clamp<int64_t>(track * page / range, 8, track))
                       : std::min(kScrollBarSize, track);
  const int64_t pos = s.tracking ? s.trackPos : s.pos;
  l.thumbStart =
      l.arrow + static_cast<int>((track - l.thumbLength) * (pos - s.min) / (MaxPos(s) - s.min));
  return l;
}

Part PartAt(const BarLayout& l, int along) {
  if (along < 0 || along >= l.length) return kNone;
  if (along < l.arrow) return kLineUp;
  if (along >= l.length - l.arrow) return kLineDown;
  if (!l.thumbLength) return kNone;
  if (along < l.thumbStart) return kPageUp;
  if (along < l.thumbStart + l.thumbLength) return kThumb;
  return kPageDown;
}

// The position the thumb takes when its start lies at `start` pixels.
int PosAt(const BarLayout& l, const ScrollBarState& s, int start) {
  const int room = l.length - 2 * l.arrow - l.thumbLength;
  if (room <= 0) return s.min;
  const int64_t offset = std::clamp(start - l.arrow, 0, room);
  return s.min + static_cast<int>((offset * (MaxPos(s) - s.min) + room / 2) / room);
}

// A scroll bar dragged by the calling thread: the bar's window, which bar,
// and for the thumb where it was grabbed.
struct Drag {
  HWND hwnd = nullptr;
  int bar = SB_VERT;
  Part part = kNone;
  int grab = 0;  // from the thumb's start
};
thread_local Drag t_drag;

}  // namespace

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
  for (int bar : {SB_VERT, SB_HORZ}) {
    const RECT r = BarRectLocked(*w, bar);
    if (at.x >= r.left && at.y >= r.top && at.x < r.right && at.y < r.bottom) {
      return bar == SB_VERT ? HTVSCROLL : HTHSCROLL;
    }
  }
  return HTBORDER;
}

HWND ScrollBarDragWindow() { return IsWindow(t_drag.hwnd) ? t_drag.hwnd : nullptr; }

bool ToNonClient(HWND* target, UINT* message, WPARAM* wParam, LPARAM* lParam, POINT screen) {
  int hit;
  if (HWND dragged = ScrollBarDragWindow()) {
    *target = dragged;
    hit = t_drag.bar == SB_VERT ? HTVSCROLL : HTHSCROLL;
  } else if (GetCapture()) {
    return false;
  } else {
    hit = HitTest(*target, screen);
  }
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

namespace {

void DrawRaised(const Painter& p, const RECT& r, bool pushed) {
  const uint32_t light = pushed ? SystemColor(COLOR_BTNSHADOW) : SystemColor(COLOR_BTNHIGHLIGHT);
  const uint32_t dark = pushed ? SystemColor(COLOR_BTNSHADOW) : SystemColor(COLOR_3DDKSHADOW);
  p.Fill(r, SystemColor(COLOR_BTNFACE));
  p.Edge(r, light, dark);
}

// A small triangle pointing along the bar (forward) or back, centred in r.
void DrawTriangle(const Painter& p, const RECT& r, int bar, bool forward, uint32_t color) {
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  for (int i = 0; i < 4; ++i) {
    const int half = forward ? 3 - i : i;  // the row's half width
    if (bar == SB_VERT) {
      const int y = cy - 2 + i;
      p.Fill(RECT{cx - half, y, cx + half + 1, y + 1}, color);
    } else {
      const int x = cx - 2 + i;
      p.Fill(RECT{x, cy - half, x + 1, cy + half + 1}, color);
    }
  }
}

void PaintBarLocked(const Painter& p, const Window& w, int bar) {
  const RECT r = BarRectLocked(w, bar);
  const ScrollBarState& s = w.bars[bar];
  const BarLayout l = LayOut(r, bar, s);
  const bool vertical = bar == SB_VERT;
  // A part as a rectangle from `from` to `to` along the bar.
  auto span = [&](int from, int to) {
    return vertical ? RECT{r.left, r.top + from, r.right, r.top + to}
                    : RECT{r.left + from, r.top, r.left + to, r.bottom};
  };
  const bool dragged = t_drag.hwnd == w.handle && t_drag.bar == bar;
  p.Fill(r, SystemColor(COLOR_SCROLLBAR));
  if (dragged && (t_drag.part == kPageUp || t_drag.part == kPageDown)) {
    const int thumbEnd = l.thumbStart + l.thumbLength;
    const RECT page = t_drag.part == kPageUp ? span(l.arrow, l.thumbStart)
                                              : span(thumbEnd, l.length - l.arrow);
    p.Fill(page, SystemColor(COLOR_BTNSHADOW));
  }
  const uint32_t glyph = Enabled(s) ? 0x000000 : SystemColor(COLOR_GRAYTEXT);
  const RECT up = span(0, l.arrow), down = span(l.length - l.arrow, l.length);
  DrawRaised(p, up, dragged && t_drag.part == kLineUp);
  DrawRaised(p, down, dragged && t_drag.part == kLineDown);
  DrawTriangle(p, up, bar, false, glyph);
  DrawTriangle(p, down, bar, true, glyph);
  if (l.thumbLength) DrawRaised(p, span(l.thumbStart, l.thumbStart + l.thumbLength), false);
}

}  // namespace

void PaintNonClient(HWND hwnd) {
  display::Font* font = DisplayFont(nullptr);  // fontconfig may be asked: no lock
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(hwnd);
  if (!w) return;
  const RECT c = ClientInWindowLocked(*w);
  if (c.left == 0 && c.top == 0 && c.right == w->width && c.bottom == w->height) return;
  Painter p;
  if (!PainterLocked(w, false, &p)) return;
  if (MenuBarHeightLocked(*w)) PaintMenuBarLocked(p, *w, font);
  if (BorderLocked(*w)) {
    // A list box's border is sunken: light at its bottom and right.
    const uint32_t shadow = SystemColor(COLOR_BTNSHADOW);
    const uint32_t light = w->className == "listbox" ? SystemColor(COLOR_BTNHIGHLIGHT) : shadow;
    p.Edge(RECT{0, 0, w->width, w->height}, shadow, light);
  }
  for (int bar : {SB_VERT, SB_HORZ}) {
    if (HasBar(*w, bar)) PaintBarLocked(p, *w, bar);
  }
  if (HasBar(*w, SB_VERT) && HasBar(*w, SB_HORZ)) {  // the corner between them
    const RECT v = BarRectLocked(*w, SB_VERT), h = BarRectLocked(*w, SB_HORZ);
    p.Fill(RECT{v.left, h.top, v.right, h.bottom}, SystemColor(COLOR_BTNFACE));
  }
}

// --- the scroll bar's mouse -----------------------------------------------------------

namespace {

void SendScroll(HWND hwnd, int bar, WORD code, int pos = 0) {
  SendMessageA(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL,
               MAKEWPARAM(code, static_cast<WORD>(pos)), 0);
}

// Where the screen point lies along the bar, with the bar's layout.
bool AlongBar(HWND hwnd, int bar, POINT screen, BarLayout* layout, int* along,
              ScrollBarState* state) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(hwnd);
  if (!w || !HasBar(*w, bar)) return false;
  const POINT origin = ScreenOriginLocked(*w);
  const RECT r = BarRectLocked(*w, bar);
  *state = w->bars[bar];
  *layout = LayOut(r, bar, *state);
  *along = bar == SB_VERT ? screen.y - origin.y - r.top : screen.x - origin.x - r.left;
  return true;
}

void SetTracking(HWND hwnd, int bar, bool tracking, int trackPos) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  if (auto w = FindLocked(hwnd)) {
    w->bars[bar].tracking = tracking;
    w->bars[bar].trackPos = trackPos;
    InvalidateFrameLocked(*w);
  }
}

void BarButtonDown(HWND hwnd, int bar, POINT screen) {
  BarLayout l;
  int along;
  ScrollBarState s;
  if (!AlongBar(hwnd, bar, screen, &l, &along, &s) || !Enabled(s)) return;
  const Part part = PartAt(l, along);
  if (part == kNone) return;
  t_drag = Drag{hwnd, bar, part, along - l.thumbStart};
  if (part == kThumb) {
    SetTracking(hwnd, bar, true, s.pos);
    return;
  }
  static const WORD kCodes[] = {SB_LINEUP, SB_PAGEUP, 0, SB_PAGEDOWN, SB_LINEDOWN};
  SetTracking(hwnd, bar, false, s.pos);  // the pressed part shows
  SendScroll(hwnd, bar, kCodes[part]);
}

void BarMouseMove(HWND hwnd, POINT screen) {
  if (t_drag.hwnd != hwnd || t_drag.part != kThumb) return;
  BarLayout l;
  int along;
  ScrollBarState s;
  if (!AlongBar(hwnd, t_drag.bar, screen, &l, &along, &s)) return;
  const int pos = PosAt(l, s, along - t_drag.grab);
  if (pos == s.trackPos) return;
  SetTracking(hwnd, t_drag.bar, true, pos);
  SendScroll(hwnd, t_drag.bar, SB_THUMBTRACK, pos);
}

void BarButtonUp(HWND hwnd) {
  if (t_drag.hwnd != hwnd) return;
  const Drag drag = std::exchange(t_drag, Drag{});
  int pos = 0;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    if (auto w = FindLocked(hwnd)) pos = w->bars[drag.bar].trackPos;
  }
  if (drag.part == kThumb) SendScroll(hwnd, drag.bar, SB_THUMBPOSITION, pos);
  SetTracking(hwnd, drag.bar, false, pos);
  SendScroll(hwnd, drag.bar, SB_ENDSCROLL);
}

}  // namespace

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
      } else if (wParam == HTVSCROLL || wParam == HTHSCROLL) {
        BarButtonDown(hwnd, wParam == HTVSCROLL ? SB_VERT : SB_HORZ,
                      POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      }
      return true;
    case WM_NCMOUSEMOVE:
      BarMouseMove(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return true;
    case WM_NCLBUTTONUP:
      BarButtonUp(hwnd);
      return true;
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

namespace {

// --- the API -------------------------------------------------------------------------

// Applies the change to the bar under the lock, then tells the window when
// its client area changed. Returns what `change` returned; `fail` for a dead
// window or a bar that is none of the window's own.
template <typename Change>
int ChangeBars(HWND hwnd, int bar, int fail, Change change) {
  LPARAM before, after;
  int result;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = FindLocked(hwnd);
    if (!w || bar < SB_HORZ || bar > SB_BOTH || bar == SB_CTL) {
      SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
      return fail;
    }
    before = ClientSizeLocked(*w);
    const DWORD style = w->style;
    const ScrollBarState old[2] = {w->bars[0], w->bars[1]};
    result = change(*w);
    after = ClientSizeLocked(*w);
    // Only a change is painted again: windows set their bars at every paint.
    bool changed = style != w->style;
    for (int b : {SB_HORZ, SB_VERT}) {
      const ScrollBarState& o = old[b];
      const ScrollBarState& n = w->bars[b];
      changed = changed || o.min != n.min || o.max != n.max || o.page != n.page ||
                o.pos != n.pos || o.trackPos != n.trackPos || o.tracking != n.tracking;
    }
    if (changed) InvalidateFrameLocked(*w);
    if (after != before) InvalidateLocked(*w, nullptr, true);
  }
  if (after != before) SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, after);
  return result;
}

void ShowBarLocked(Window& w, int bar, bool show) {
  const DWORD style = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  w.style = show ? (w.style | style) : (w.style & ~style);
}

void ClampLocked(ScrollBarState& s) {
  s.pos = std::clamp(s.pos, s.min, MaxPos(s));
  if (!s.tracking) s.trackPos = s.pos;
}

}  // namespace
}  // namespace win32::detail

using namespace win32::detail;

extern "C" {

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL) {
  if (!info || bar == SB_BOTH) return 0;
  return ChangeBars(hwnd, bar, 0, [&](Window& w) {
    ScrollBarState& s = w.bars[bar];
    if (info->fMask & SIF_RANGE) {
      s.min = info->nMin;
      s.max = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE) {
      const int64_t range = static_cast<int64_t>(s.max) - s.min + 1;
      s.page = static_cast<UINT>(std::min<int64_t>(info->nPage, range));
    }
    if (info->fMask & SIF_POS) s.pos = info->nPos;
    ClampLocked(s);
    if (info->fMask & SIF_DISABLENOSCROLL) {
      ShowBarLocked(w, bar, true);
    } else if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
      ShowBarLocked(w, bar, Enabled(s));
    }
    return s.pos;
  });
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(hwnd);
  if (!w || !info || (bar != SB_HORZ && bar != SB_VERT)) return FALSE;
  const ScrollBarState& s = w->bars[bar];
  if (info->fMask & SIF_RANGE) {
    info->nMin = s.min;
    info->nMax = s.max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = s.page;
  if (info->fMask & SIF_POS) info->nPos = s.pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s.tracking ? s.trackPos : s.pos;
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL) {
  if (bar == SB_BOTH) return 0;
  return ChangeBars(hwnd, bar, 0, [&](Window& w) {
    ScrollBarState& s = w.bars[bar];
    const int old = s.pos;
    s.pos = pos;
    ClampLocked(s);
    return old;
  });
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(hwnd, bar, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
  if (bar == SB_BOTH) return FALSE;
  SCROLLINFO info{sizeof info, SIF_RANGE, min, max, 0, 0, 0};
  SetLastError(ERROR_SUCCESS);
  SetScrollInfo(hwnd, bar, &info, redraw);
  return GetLastError() == ERROR_SUCCESS ? TRUE : FALSE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
  SCROLLINFO info{sizeof info, SIF_RANGE, 0, 0, 0, 0, 0};
  if (!min || !max || !GetScrollInfo(hwnd, bar, &info)) return FALSE;
  *min = info.nMin;
  *max = info.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  return ChangeBars(hwnd, bar, FALSE, [&](Window& w) {
    if (bar != SB_HORZ) ShowBarLocked(w, SB_VERT, show != FALSE);
    if (bar != SB_VERT) ShowBarLocked(w, SB_HORZ, show != FALSE);
    return TRUE;
  });
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CYMENU: return kMenuBarHeight;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return kScrollBarSize;
  }
  return 0;
}

}  // extern "C"
