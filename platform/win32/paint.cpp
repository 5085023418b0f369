// Painting on the display: invalid regions, the paint pass that sends
// WM_PAINT in z-order, the drawing contexts and the drawing calls, brushes,
// and the display faces of fonts.
//
// A top-level window on the display owns a canvas of its client area; its
// children draw into their part of it. The paint pass walks the window tree
// parent first, children in creation order (the later on top): a window is
// painted when it is invalid or when something below it was painted where it
// lies, so overlapping windows keep their order. What was painted is then
// presented in one piece. Headless the same happens in a display window of
// the headless driver, which keeps what was presented for snapshots.
//
// Index: invalid regions; the paint pass; contexts; brushes and colours;
// drawing calls; fonts.
#include "platform/win32/internal.h"
#include "platform/win32/win32_test.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <utility>

namespace win32::detail {
namespace {

// A rectangle with zero or negative width or height counts as empty, so inverted rectangles are
// treated the same as zero-sized ones everywhere below.
bool EmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Swaps the red and blue bytes, because a COLORREF keeps red in its low byte while canvases hold
// 0xRRGGBB. For example, RGB(0x12, 0x34, 0x56) is 0x563412 and comes out as 0x123456.
uint32_t FromColorRef(COLORREF c) {
  return ((c & 0xff) << 16) | (c & 0xff00) | ((c >> 16) & 0xff);
}

// The inverse of FromColorRef; any bits above the low 24 are dropped.
COLORREF ToColorRef(uint32_t rgb) {
  return RGB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

// Milliseconds of a clock that tests never stop (GetTickCount can be frozen).
DWORD Now() {
  // The start is fixed at the first call, so values count from then on. PaintDueLocked subtracts
  // two of them as unsigned DWORDs, which keeps the difference right even across a wrap.
  static const auto start = std::chrono::steady_clock::now();
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count());
}

constexpr DWORD kFrameMs = 16;  // painting at most about 60 times a second

// Pixels copied between contexts and to the display, for the benchmarks.
std::atomic<uint64_t> blittedPixels{0}, presentedPixels{0};

}  // namespace

// --- invalid regions ----------------------------------------------------------

std::shared_ptr<Window> TopLocked(const std::shared_ptr<Window>& w) {
  // Climbs through parents while the window has WS_CHILD. A window without it is its own top. A
  // parent handle that no longer resolves stops the walk at the last window found, which may then
  // still be a child.
  std::shared_ptr<Window> at = w;
  while (at && (at->style & WS_CHILD)) {
    auto parent = FindLocked(at->parent);
    if (!parent) break;
    at = parent;
  }
  return at;
}

// Works in client coordinates: the rectangle is cut to the client area's size, and a null rect
// means the whole client area.
void InvalidateLocked(Window& w, const RECT* rect, bool erase) {
  const RECT client = ClientInWindowLocked(w);
  const LONG width = client.right - client.left, height = client.bottom - client.top;
  // Example: a client area of 100x50 with rect (-5, 10, 200, 20) becomes (0, 10, 100, 20).
  RECT r = rect ? *rect : RECT{0, 0, width, height};
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, width);
  r.bottom = std::min<LONG>(r.bottom, height);
  // Nothing inside the client area: neither the invalid area nor the erase flag changes, and no
  // queue is woken.
  if (EmptyRect(r)) return;
  // The invalid area is a bounding box, not a region: (0,0,10,10) followed by (20,20,30,30) gives
  // (0,0,30,30).
  if (EmptyRect(w.invalid)) {
    w.invalid = r;
  } else {
    w.invalid.left = std::min(w.invalid.left, r.left);
    w.invalid.top = std::min(w.invalid.top, r.top);
    w.invalid.right = std::max(w.invalid.right, r.right);
    w.invalid.bottom = std::max(w.invalid.bottom, r.bottom);
  }
  // Once set, erase stays set until BeginPaint or ValidateRect clears it.
  w.erase = w.erase || erase;
  // Waking the owner thread's queue lets its loop run PaintDueLocked for this change.
  if (auto queue = QueueOfThreadLocked(w.thread)) WakeLocked(*queue);
}

namespace {

// --- the paint pass -------------------------------------------------------------

// The window's rectangle in its top-level window's client area, cut by its
// parents.
struct Placed {
  std::shared_ptr<Window> window;
  display::Rect rect;  // where it lies
  display::Rect clip;  // what of it shows
};

// A pre-order walk: a window is pushed before its children, and children follow w->children order,
// so later entries lie on top. PaintTreeLocked paints in exactly this order. Each child is clipped
// by what shows of its parent's client area.
void CollectLocked(const std::shared_ptr<Window>& w, int x, int y, const display::Rect& clip,
                   std::vector<Placed>& out) {
  // The whole window rectangle, non-client part included, in the top-level canvas's coordinates.
  const display::Rect rect{x, y, w->width, w->height};
  const display::Rect shown = display::Intersect(rect, clip);
  out.push_back(Placed{w, rect, shown});
  // Children lie in the client area.
  const RECT c = ClientInWindowLocked(*w);
  const display::Rect inner = display::Intersect(
      shown, display::Rect{x + c.left, y + c.top, c.right - c.left, c.bottom - c.top});
  for (HWND h : w->children) {
    auto child = FindLocked(h);
    // Hidden children and handles that no longer resolve are skipped together with their whole
    // subtrees.
    if (!child || !(child->style & WS_CHILD) || !(child->style & WS_VISIBLE)) continue;
    // A child's x and y are relative to its parent's client origin, so that origin is added in.
    CollectLocked(child, x + c.left + child->x, y + c.top + child->y, inner, out);
  }
}

// Walks the visible tree the same way CollectLocked does, but stops at the first window whose
// client or frame is waiting to be painted.
bool TreeInvalidLocked(const Window& w) {
  if (!EmptyRect(w.invalid) || w.frameInvalid) return true;
  for (HWND h : w.children) {
    auto child = FindLocked(h);
    if (child && (child->style & WS_CHILD) && (child->style & WS_VISIBLE) &&
        TreeInvalidLocked(*child)) {
      return true;
    }
  }
  return false;
}

// The lock is held on entry and on return. It is dropped around each window's painting so that
// window procedures can call back into these functions. Entries hold shared_ptrs, so their Window
// objects outlive a destroy during that gap.
void PaintTreeLocked(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Window>& top) {
  std::vector<Placed> order;
  CollectLocked(top, 0, 0, display::Rect{0, 0, top->width, top->height}, order);
  std::vector<display::Rect> painted;
  for (const Placed& p : order) {
    Window& w = *p.window;
    // A window destroyed while the lock was down, or one whose handle now names another window, is
    // dropped rather than painted.
    if (p.clip.Empty() || FindLocked(w.handle) != p.window) {
      // Nothing of it shows: nothing of it waits to be painted.
      w.invalid = RECT{0, 0, 0, 0};
      w.frameInvalid = false;
      continue;
    }
    // A window counts as covered when anything painted earlier in this pass overlaps what shows of
    // it. For example, a repainted parent at (0,0,100,100) covers a valid child shown at
    // (10,10,20,20), so the child is painted again to stay on top.
    bool covered = false;
    for (const display::Rect& r : painted) {
      if (!display::Intersect(r, p.clip).Empty()) covered = true;
    }
    if (EmptyRect(w.invalid) && !w.frameInvalid && !covered) continue;
    // Being covered invalidates the whole client area with erase, since the paint below may have
    // overwritten any part of it.
    if (covered) InvalidateLocked(w, nullptr, true);
    w.frameInvalid = false;
    // Read before unlocking. The frame is painted every time this point is reached, but WM_PAINT
    // is sent only if the client area is still invalid.
    const bool client = !EmptyRect(w.invalid);
    lock.unlock();
    PaintNonClient(w.handle);
    if (client) SendMessageA(w.handle, WM_PAINT, 0, 0);
    lock.lock();
    w.invalid = RECT{0, 0, 0, 0};  // a procedure that did not validate is not asked again
    // What shows of the window, frame included, is recorded so that later windows in the order can
    // test for overlap with it.
    painted.push_back(p.clip);
    // Adds what was painted to the area PaintDueLocked presents after this pass.
    if (top->screen) top->screen->toPresent = display::Union(top->screen->toPresent, p.clip);
  }
}

}  // namespace

// Handles only the top-level display windows owned by the calling thread. It returns -1 when
// nothing waits, or else the milliseconds until the soonest throttled window is due. force paints
// without regard to the frame interval.
int PaintDueLocked(std::unique_lock<std::mutex>& lock, bool force) {
  const DWORD me = GetCurrentThreadId();
  std::vector<std::shared_ptr<Window>> tops;
  // The tops are gathered first because painting drops the lock, and the window map may change
  // meanwhile.
  for (const auto& [handle, w] : GetState().windows) {
    if (w->screen && w->thread == me) tops.push_back(w);
  }
  int wait = -1;
  for (const auto& top : tops) {
    // Checked again because the paint of an earlier top dropped the lock, and this one may have
    // lost its display window in the gap.
    if (!top->screen) continue;
    if ((top->style & WS_VISIBLE) && TreeInvalidLocked(*top)) {
      const DWORD now = Now();
      const DWORD since = now - top->screen->lastPaint;
      // The first paint is never held back, because painted starts false. Example: the last paint
      // was at 100 and now is 110, so since is 10 and under 16; left is 6, and wait becomes 6
      // unless another top is due sooner.
      if (!force && top->screen->painted && since < kFrameMs) {
        const int left = static_cast<int>(kFrameMs - since);
        wait = wait < 0 ? left : std::min(wait, left);
      } else {
        top->screen->lastPaint = now;
        top->screen->painted = true;
        PaintTreeLocked(lock, top);
      }
    }
    // Presents even when nothing was painted in this call, since drawing through GetDC also adds
    // to toPresent through PresentLaterLocked.
    if (top->screen && !top->screen->toPresent.Empty() && (top->style & WS_VISIBLE)) {
      const display::Rect area = top->screen->toPresent;
      // Cleared before the lock is dropped, so drawing done during the present builds up for the
      // next round instead of being lost.
      top->screen->toPresent = display::Rect{};
      ScreenWindow& screen = *top->screen;
      // Other threads draw on the canvas (GetDC) and resize it (MoveWindow)
      // with the lock held: the area is copied under the lock and presented
      // from the copy, which only this thread (the owner's) touches.
      if (screen.presenting.width != screen.canvas.width ||
          screen.presenting.height != screen.canvas.height) {
        screen.presenting.Resize(screen.canvas.width, screen.canvas.height, 0);
      }
      screen.presenting.Blit(0, 0, screen.canvas.pixels.data(), screen.canvas.width,
                             screen.canvas.height, screen.canvas.width, area);
      // Counts the whole presented area, whether or not its pixels changed.
      presentedPixels += static_cast<uint64_t>(area.width) * static_cast<uint64_t>(area.height);
      lock.unlock();
      display::Present(screen.id, screen.presenting, area);
      lock.lock();
    }
  }
  return wait;
}

namespace {

// --- contexts -------------------------------------------------------------------

// Where drawing on a context lands: a window's part of its top-level window's
// canvas (none for a window without a display window), or a memory context's
// bitmap.
struct Target {
  std::shared_ptr<Window> window;  // null for a memory context
  std::shared_ptr<Window> top;
  // The window's DrawState or the memory context's; it is set whenever ResolveLocked returns true.
  DrawState* draw = nullptr;
  // Null when the window has no top-level display window; drawing then has nowhere to land.
  display::Canvas* canvas = nullptr;
  int x = 0, y = 0;      // the window's client origin on the canvas
  display::Rect clip;    // what of it shows
};

// The window's top-left corner on its top-level window's canvas, and what of
// the window shows there (cut by the client areas of its parents).
void PlaceOnCanvasLocked(const std::shared_ptr<Window>& w, const std::shared_ptr<Window>& top,
                         int* x, int* y, display::Rect* clip) {
  *x = *y = 0;
  *clip = display::Rect{0, 0, w->width, w->height};
  // Each step adds the parent's client offset plus the window's position in it, which moves the
  // clip into the parent's window coordinates, then cuts it by the parent's client area there.
  // Example: a child at (5,5) in a parent whose client area starts at (2,20) gets x=7, y=25. At
  // the end the clip is in the top's canvas coordinates.
  for (auto at = w; at && at != top;) {
    auto parent = FindLocked(at->parent);
    if (!parent) break;
    const RECT c = ClientInWindowLocked(*parent);
    const int dx = c.left + at->x, dy = c.top + at->y;
    *x += dx;
    *y += dy;
    clip->x += dx;
    clip->y += dy;
    *clip = display::Intersect(
        *clip, display::Rect{c.left, c.top, c.right - c.left, c.bottom - c.top});
    at = parent;
  }
}

// The context's clip rectangle narrows what shows.
void ClipLocked(Target* t) {
  // The context clip is kept in client coordinates, so the client origin on the canvas is added
  // before cutting.
  if (!t->draw->clipped) return;
  const RECT& c = t->draw->clip;
  t->clip = display::Intersect(
      t->clip, display::Rect{t->x + c.left, t->y + c.top, c.right - c.left, c.bottom - c.top});
}

// A context is either a window handle (BeginPaint returns the window's handle as its HDC) or a
// memory context. It returns false only when the handle is neither. A window without a display top
// returns true with a null canvas, so callers check canvas before drawing.
bool ResolveLocked(HDC dc, Target* t) {
  t->window = FindLocked(reinterpret_cast<HWND>(dc));
  if (!t->window) {
    if (!MemoryContextLocked(dc, &t->draw, &t->canvas)) return false;
    // A memory context draws at origin 0,0 on its own bitmap, and the whole bitmap shows.
    t->clip = t->canvas->Bounds();
    ClipLocked(t);
    return true;
  }
  t->draw = &t->window->draw;
  t->top = TopLocked(t->window);
  if (!t->top || !t->top->screen) return true;  // no display window: no canvas
  int x, y;
  display::Rect clip;
  PlaceOnCanvasLocked(t->window, t->top, &x, &y, &clip);
  const RECT c = ClientInWindowLocked(*t->window);
  t->canvas = &t->top->screen->canvas;
  t->x = x + c.left;
  t->y = y + c.top;
  // What shows is the client area, cut by what shows of the whole window.
  t->clip = display::Intersect(
      clip, display::Rect{t->x, t->y, c.right - c.left, c.bottom - c.top});
  ClipLocked(t);
  return true;
}

// Only the part that shows is queued. Memory contexts have no top and queue nothing. The top's
// owner thread is woken, which may be a different thread from the caller.
void PresentLaterLocked(const Target& t, const display::Rect& r) {
  if (t.top && t.top->screen) {
    t.top->screen->toPresent =
        display::Union(t.top->screen->toPresent, display::Intersect(r, t.clip));
    if (auto queue = QueueOfThreadLocked(t.top->thread)) WakeLocked(*queue);
  }
}

// What drawing on the context uses; null for what is no context.
DrawState* DrawStateLocked(HDC dc) {
  // A window handle is checked first; only then is the handle tried as a memory context.
  if (auto w = FindLocked(reinterpret_cast<HWND>(dc))) return &w->draw;
  DrawState* draw;
  display::Canvas* canvas;
  return MemoryContextLocked(dc, &draw, &canvas) ? draw : nullptr;
}

// Turns a client-coordinate RECT into a canvas Rect, with width and height taken from right-left
// and bottom-top.
display::Rect OnCanvas(const Target& t, const RECT& r) {
  return display::Rect{t.x + r.left, t.y + r.top, r.right - r.left, r.bottom - r.top};
}

// --- brushes and colours --------------------------------------------------------

constexpr uintptr_t kStockBrushBase = win32::detail::kStockObjectBase;  // GetStockObject's brushes
constexpr uintptr_t kSolidBrushBase = 0x60000;

// Maps each handle from CreateSolidBrush to its 0xRRGGBB colour; next is the handle that will be
// given out next.
struct Brushes {
  std::map<uintptr_t, uint32_t> solid;  // 0xRRGGBB
  uintptr_t next = kSolidBrushBase;
};
// Allocated and never freed, so the map is still usable during static destruction.
Brushes& GetBrushes() {  // guarded by the state's mutex
  static auto* brushes = new Brushes;
  return *brushes;
}

}  // namespace

// Returns 0xRRGGBB. Any index not listed gets the same value as COLOR_BTNFACE.
uint32_t SystemColor(int index) {
  switch (index) {
    case COLOR_SCROLLBAR: return 0xE8E8E8;
    case COLOR_MENU: return 0xF0F0F0;
    case COLOR_MENUTEXT: return 0x000000;
    case COLOR_GRAYTEXT: return 0x6D6D6D;
    case COLOR_WINDOW: return 0xFFFFFF;
    case COLOR_WINDOWTEXT: return 0x000000;
    case COLOR_HIGHLIGHT: return 0x3399FF;
    case COLOR_HIGHLIGHTTEXT: return 0xFFFFFF;
    case COLOR_BTNFACE: return 0xF0F0F0;
    case COLOR_BTNSHADOW: return 0xA0A0A0;
    case COLOR_BTNTEXT: return 0x000000;
    case COLOR_BTNHIGHLIGHT: return 0xFFFFFF;
    case COLOR_3DDKSHADOW: return 0x696969;
    case COLOR_INFOBK: return 0xFFFFE1;
  }
  return 0xF0F0F0;
}

namespace {

// False for the null brush and for what is no brush. The context's state
// gives the DC brush its colour.
bool BrushColorLocked(HBRUSH brush, uint32_t* color, const DrawState* draw = nullptr) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(brush);
  // GetSysColorBrush produces these values, index + 1, so 1 through 31 cover indices 0 through 30.
  if (value >= 1 && value <= 31) {  // (HBRUSH)(COLOR_x + 1)
    *color = SystemColor(static_cast<int>(value - 1));
    return true;
  }
  // WHITE_BRUSH through BLACK_BRUSH are stock indices 0 to 4, which index the table directly.
  // NULL_BRUSH lies just past this range and is not matched here.
  if (value >= kStockBrushBase && value <= kStockBrushBase + BLACK_BRUSH) {
    static const uint32_t kStock[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
    *color = kStock[value - kStockBrushBase];
    return true;
  }
  if (value == kStockBrushBase + DC_BRUSH) {  // filled in the context's colour
    *color = draw ? draw->dcBrush : 0xFFFFFF;
    return true;
  }
  // Only handles still present in the map are solid brushes; once DeleteBrush removes one, it is
  // no longer a brush.
  auto it = GetBrushes().solid.find(value);
  if (it == GetBrushes().solid.end()) return false;
  *color = it->second;
  return true;
}

}  // namespace

// --- the stand-in's own drawing ----------------------------------------------------

void Painter::Fill(const RECT& r, uint32_t rgb) const {
  // A painter with no canvas draws nothing.
  if (!canvas) return;
  canvas->Fill(display::Rect{x + r.left, y + r.top, r.right - r.left, r.bottom - r.top}, rgb, clip);
}

namespace {

// The one drawing of a one-pixel edge, for painters and contexts alike.
void FillEdge(display::Canvas& canvas, const display::Rect& r, uint32_t topLeft,
              uint32_t bottomRight, const display::Rect& clip) {
  // Top and left are drawn first and bottom and right last, so the bottom-left and top-right
  // corner pixels end up in the bottomRight colour.
  canvas.Fill(display::Rect{r.x, r.y, r.width, 1}, topLeft, clip);
  canvas.Fill(display::Rect{r.x, r.y, 1, r.height}, topLeft, clip);
  canvas.Fill(display::Rect{r.x, r.y + r.height - 1, r.width, 1}, bottomRight, clip);
  canvas.Fill(display::Rect{r.x + r.width - 1, r.y, 1, r.height}, bottomRight, clip);
}

}  // namespace

void Painter::Edge(const RECT& r, uint32_t topLeft, uint32_t bottomRight) const {
  if (!canvas) return;
  FillEdge(*canvas, display::Rect{x + r.left, y + r.top, r.right - r.left, r.bottom - r.top}, topLeft,
           bottomRight, clip);
}

void Painter::Text(int tx, int ty, std::string_view latin1, uint32_t rgb,
                   display::Font* font) const {
  if (canvas && font) display::DrawText(*canvas, font, x + tx, y + ty, latin1, rgb, clip);
}

// Returns false when the window has no canvas. A client painter keeps the client origin and clip,
// including the context's clip rectangle. A non-client painter is placed at the window's corner
// and shows the whole window, cut only by its parents. What the painter may touch is queued for
// presenting at once.
bool PainterLocked(const std::shared_ptr<Window>& w, bool client, Painter* painter) {
  Target t;
  if (!ResolveLocked(reinterpret_cast<HDC>(w->handle), &t) || !t.canvas) return false;
  painter->canvas = t.canvas;
  painter->x = t.x;
  painter->y = t.y;
  painter->clip = t.clip;
  if (!client) {
    PlaceOnCanvasLocked(t.window, t.top, &painter->x, &painter->y, &painter->clip);
  }
  t.top->screen->toPresent = display::Union(t.top->screen->toPresent, painter->clip);
  return true;
}

// Only solid brushes can be deleted; stock and system-colour handles are not in the map and return
// false.
bool DeleteBrush(HGDIOBJ object) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  return GetBrushes().solid.erase(reinterpret_cast<uintptr_t>(object)) > 0;
}

// --- fonts ------------------------------------------------------------------------

display::Font* DisplayFont(HFONT font) {
  // A null or unknown font opens the default spec.
  display::FontSpec spec;
  LOGFONTA description{};
  if (font && win32::detail::FontDescriptionOf(font, &description)) {
    // A negative height is the characters' height, a positive one the cell's.
    if (description.lfHeight < 0) spec.pixelHeight = -description.lfHeight;
    // Example: a cell height of 20 gives 20 * 85 / 100 = 17 pixels. A height of 0 leaves the
    // default size.
    if (description.lfHeight > 0) spec.pixelHeight = description.lfHeight * 85 / 100;
    // Weights of 600 (FW_SEMIBOLD) and above count as bold.
    spec.bold = description.lfWeight >= 600;
    spec.italic = description.lfItalic != 0;
    // lfFaceName need not be terminated when it is full; the extra zero byte keeps strcasestr
    // within the buffer.
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, description.lfFaceName, LF_FACESIZE);
    // Fixed pitch is 1 in the low two bits of lfPitchAndFamily. Failing that, case-insensitive
    // substrings of the face name decide.
    spec.monospace = (description.lfPitchAndFamily & 3) == 1 || strcasestr(face, "courier") ||
                     strcasestr(face, "mono") || strcasestr(face, "console") ||
                     strcasestr(face, "fixed") || strcasestr(face, "terminal");
  }
  return display::OpenFont(spec);
}

namespace {

// The display face of the font selected into the context, found without the
// lock (it may ask fontconfig); false for what is no context.
bool SelectedFont(HDC dc, display::Font** font) {
  HFONT handle;
  {
    // Only the handle is read under the lock, and DisplayFont runs after the lock is released.
    std::lock_guard<std::mutex> lock(GetState().mutex);
    DrawState* draw = DrawStateLocked(dc);
    if (!draw) return false;
    handle = draw->font;
  }
  *font = DisplayFont(handle);
  return true;
}

// FillRect, or FrameRect's one-pixel outline.
int DrawRect(HDC dc, const RECT* rect, HBRUSH brush, bool outline) {
  // A null rectangle returns 0 before the lock is taken.
  if (!rect) return 0;
  std::lock_guard<std::mutex> lock(GetState().mutex);
  Target t;
  uint32_t color;
  // A null brush or one that is unknown draws nothing and returns 0. A window without a canvas
  // still returns 1.
  if (!ResolveLocked(dc, &t) || !BrushColorLocked(brush, &color, t.draw)) return 0;
  if (t.canvas) {
    const display::Rect r = OnCanvas(t, *rect);
    if (outline) {
      t.canvas->Frame(r, color, t.clip);
    } else {
      t.canvas->Fill(r, color, t.clip);
    }
    // The whole rectangle is queued for presenting; PresentLaterLocked cuts it to what shows.
    PresentLaterLocked(t, r);
  }
  return 1;
}

}  // namespace
}  // namespace win32::detail

using namespace win32::detail;

extern "C" {

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindOrFailLocked(hwnd);
  if (!w) return FALSE;
  InvalidateLocked(*w, rect, erase != FALSE);
  return TRUE;
}

// The rectangle argument is not read; the whole invalid area and the erase flag are cleared.
BOOL ValidateRect(HWND hwnd, const RECT*) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(hwnd);
  if (!w) return FALSE;
  w->invalid = RECT{0, 0, 0, 0};
  w->erase = false;
  return TRUE;
}

// rect receives the invalid area even when it is empty; the erase argument is not read.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(hwnd);
  if (!w) return FALSE;
  if (rect) *rect = w->invalid;
  return EmptyRect(w->invalid) ? FALSE : TRUE;
}

// The invalid area is cleared before WM_ERASEBKGND and WM_PAINT handlers draw, so any invalidation
// made during the paint is kept for a later pass. The draw state is reset, so each paint starts
// with the default font, colours and no clip.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  if (!paint) return nullptr;
  bool erase;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = FindOrFailLocked(hwnd);
    if (!w) return nullptr;
    *paint = PAINTSTRUCT{};
    paint->hdc = reinterpret_cast<HDC>(hwnd);
    paint->rcPaint = w->invalid;
    erase = w->erase;
    paint->fErase = erase ? TRUE : FALSE;
    w->invalid = RECT{0, 0, 0, 0};
    w->erase = false;
    w->draw = DrawState{};
  }
  // Sent after the lock is released; the wParam is the context, which is the window handle itself.
  if (erase) SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hwnd), 0);
  return reinterpret_cast<HDC>(hwnd);
}

// Queues the whole visible client area for presenting, not just rcPaint.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT*) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  Target t;
  if (!ResolveLocked(reinterpret_cast<HDC>(hwnd), &t)) return FALSE;
  if (t.canvas) PresentLaterLocked(t, t.clip);
  return TRUE;
}

// Handles start at kSolidBrushBase and are spaced 0x10 apart; a handle is never given out twice.
HBRUSH CreateSolidBrush(COLORREF color) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  Brushes& b = GetBrushes();
  const uintptr_t handle = b.next;
  b.next += 0x10;
  b.solid.emplace(handle, FromColorRef(color));
  return reinterpret_cast<HBRUSH>(handle);
}

DWORD GetSysColor(int index) { return ToColorRef(SystemColor(index)); }

// Yields the COLOR_x + 1 values that BrushColorLocked accepts. An index outside 0 to 30 gives a
// handle that it rejects.
HBRUSH GetSysColorBrush(int index) {
  return reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(index + 1));
}

// Bitmaps are tried first, for memory contexts, then brushes. Any other handle, even an unknown
// one, is stored as the font. NULL_BRUSH is tested on its own because BrushColorLocked returns
// false for it.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  if (!object) return nullptr;
  HGDIOBJ previous;
  if (SelectBitmapLocked(dc, object, &previous)) return previous;
  DrawState* draw = DrawStateLocked(dc);
  if (!draw) return nullptr;
  uint32_t ignored;
  if (BrushColorLocked(reinterpret_cast<HBRUSH>(object), &ignored) ||
      reinterpret_cast<uintptr_t>(object) == kStockBrushBase + NULL_BRUSH) {
    return std::exchange(draw->brush, reinterpret_cast<HBRUSH>(object));
  }
  return std::exchange(draw->font, reinterpret_cast<HFONT>(object));
}

// Returns the previous colour as a COLORREF, or 0xFFFFFFFF (CLR_INVALID) when dc is no context.
COLORREF SetTextColor(HDC dc, COLORREF color) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  DrawState* draw = DrawStateLocked(dc);
  if (!draw) return 0xFFFFFFFF;
  return ToColorRef(std::exchange(draw->textColor, FromColorRef(color)));
}

COLORREF SetDCBrushColor(HDC dc, COLORREF color) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  DrawState* draw = DrawStateLocked(dc);
  if (!draw) return CLR_INVALID;
  return ToColorRef(std::exchange(draw->dcBrush, FromColorRef(color)));
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  DrawState* draw = DrawStateLocked(dc);
  if (!draw) return 0xFFFFFFFF;
  return ToColorRef(std::exchange(draw->backColor, FromColorRef(color)));
}

// Returns the previous mode. An unknown mode or a bad context returns 0 and changes nothing.
int SetBkMode(HDC dc, int mode) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  DrawState* draw = DrawStateLocked(dc);
  if (!draw || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  const int old = draw->opaque ? OPAQUE : TRANSPARENT;
  draw->opaque = mode == OPAQUE;
  return old;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) { return DrawRect(dc, rect, brush, false); }

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) { return DrawRect(dc, rect, brush, true); }

// The font is found before the lock is taken, because DisplayFont runs unlocked. The context is
// then resolved again under the lock. The text box is TextWidth wide and one line high, and an
// opaque background fills it before the glyphs are drawn.
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
  if (!text || length < 0) return FALSE;
  display::Font* font;
  if (!SelectedFont(dc, &font)) return FALSE;
  std::lock_guard<std::mutex> lock(GetState().mutex);
  Target t;
  if (!ResolveLocked(dc, &t)) return FALSE;
  if (t.canvas && font) {
    const std::string_view s(text, static_cast<size_t>(length));
    const display::Rect box{t.x + x, t.y + y, display::TextWidth(font, s),
                            display::LineHeight(font)};
    if (t.draw->opaque) t.canvas->Fill(box, t.draw->backColor, t.clip);
    display::DrawText(*t.canvas, font, box.x, box.y, s, t.draw->textColor, t.clip);
    PresentLaterLocked(t, box);
  }
  return TRUE;
}

// Needs no canvas: it measures with the selected font even for a window without a display window.
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size) {
  if (!text || length < 0 || !size) return FALSE;
  display::Font* font;
  if (!SelectedFont(dc, &font)) return FALSE;
  size->cx = display::TextWidth(font, std::string_view(text, static_cast<size_t>(length)));
  size->cy = display::LineHeight(font);
  return TRUE;
}

// Only height, ascent and descent are filled in; every other field stays zero.
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
  if (!metrics) return FALSE;
  display::Font* font;
  if (!SelectedFont(dc, &font)) return FALSE;
  *metrics = TEXTMETRICA{};
  metrics->tmHeight = display::LineHeight(font);
  metrics->tmAscent = display::Ascent(font);
  metrics->tmDescent = metrics->tmHeight - metrics->tmAscent;
  return TRUE;
}

// Returns the colour set, with its top byte cleared. It returns CLR_INVALID when there is no
// canvas or the point lies outside what shows.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  Target t;
  if (!ResolveLocked(dc, &t) || !t.canvas) return CLR_INVALID;
  const display::Rect at{t.x + x, t.y + y, 1, 1};
  if (display::Intersect(at, t.clip).Empty()) return CLR_INVALID;
  t.canvas->pixels[static_cast<size_t>(at.y) * t.canvas->width + at.x] = FromColorRef(color);
  PresentLaterLocked(t, at);
  return color & 0xFFFFFF;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  Target t;
  if (!ResolveLocked(dc, &t) || !t.canvas) return CLR_INVALID;
  const display::Rect at{t.x + x, t.y + y, 1, 1};
  if (display::Intersect(at, t.clip).Empty()) return CLR_INVALID;
  return ToColorRef(t.canvas->At(at.x, at.y));
}

// Coordinates are client coordinates. An existing clip is narrowed: (0,0,50,50) followed by
// (20,20,100,100) gives (20,20,50,50). An empty result still turns clipping on, and then nothing
// draws.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  DrawState* draw = DrawStateLocked(dc);
  if (!draw) return 0;
  RECT clip{left, top, right, bottom};
  if (draw->clipped) {
    clip = RECT{std::max(clip.left, draw->clip.left), std::max(clip.top, draw->clip.top),
                std::min(clip.right, draw->clip.right), std::min(clip.bottom, draw->clip.bottom)};
  }
  draw->clipped = true;
  draw->clip = clip;
  return EmptyRect(clip) ? NULLREGION : SIMPLEREGION;
}

// Only a null region is accepted, and it removes the clip. Any region handle fails with
// ERROR_INVALID_PARAMETER.
int SelectClipRgn(HDC dc, HRGN region) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  DrawState* draw = DrawStateLocked(dc);
  if (!draw || region) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  draw->clipped = false;
  return SIMPLEREGION;
}

BOOL PrintWindow(HWND hwnd, HDC dc, UINT) {
  std::unique_lock<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(hwnd);
  auto top = w ? TopLocked(w) : nullptr;
  if (!top || !top->screen) return FALSE;
  // When the caller owns the top, due windows are painted first, forced past the frame interval,
  // so the copy is current. A top owned by another thread is copied as it was last drawn.
  if (top->thread == GetCurrentThreadId()) PaintDueLocked(lock, true);
  // Looked up again because PaintDueLocked drops the lock, and the window may have been destroyed
  // or moved in the gap.
  w = FindLocked(hwnd);
  top = w ? TopLocked(w) : nullptr;
  if (!top || !top->screen) return FALSE;
  int x, y;
  display::Rect shown;
  PlaceOnCanvasLocked(w, top, &x, &y, &shown);
  Target t;
  if (!ResolveLocked(dc, &t)) return FALSE;
  const display::Canvas& from = top->screen->canvas;
  const display::Rect part = display::Intersect(display::Rect{x, y, w->width, w->height}, from.Bounds());
  if (!t.canvas || part.Empty()) return TRUE;
  // Keeps each pixel's offset from the window's corner. Example: a window at x=-10 has part.x=0,
  // so the copy lands 10 pixels right of the context's origin.
  const display::Rect to{t.x + part.x - x, t.y + part.y - y, part.width, part.height};
  t.canvas->Blit(to.x, to.y, from.pixels.data() + static_cast<size_t>(part.y) * from.width + part.x,
                 part.width, part.height, from.width, t.clip);
  PresentLaterLocked(t, to);
  return TRUE;
}

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sourceX, int sourceY,
                      UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
                      UINT) {
  if (!bits || !info) return 0;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // Only 24- and 32-bit BI_RGB data is read. INT32_MIN is rejected because negating it overflows.
  const int bytes = h.biBitCount / 8;
  if ((h.biBitCount != 24 && h.biBitCount != 32) || h.biCompression != BI_RGB || h.biWidth <= 0 ||
      h.biHeight == 0 || h.biHeight == INT32_MIN) {
    return 0;
  }
  const bool bottomUp = h.biHeight > 0;
  const int64_t rows = bottomUp ? h.biHeight : -static_cast<int64_t>(h.biHeight);
  // Rows are padded to 4 bytes: a width of 3 at 24 bits is 9 bytes, and 12 with padding.
  const int64_t stride = (static_cast<int64_t>(h.biWidth) * bytes + 3) & ~int64_t{3};
  // The bits hold scanLines rows from startScan on, counted from the bottom.
  const int64_t firstRow = startScan;
  // Example: 100 rows, startScan 10 and scanLines 20 hold rows 10 through 29; scanLines 200 would
  // stop at row 100.
  const int64_t lastRow = std::min<int64_t>(rows, firstRow + scanLines);  // exclusive
  std::lock_guard<std::mutex> lock(GetState().mutex);
  Target t;
  if (!ResolveLocked(dc, &t)) return 0;
  // Without a canvas it still reports the number of scan lines held.
  if (!t.canvas) return static_cast<int>(lastRow > firstRow ? lastRow - firstRow : 0);
  const auto* data = static_cast<const uint8_t*>(bits);
  for (int64_t dy = 0; dy < static_cast<int64_t>(height); ++dy) {
    // Destination rows run top to bottom while source rows count from the bottom. With height 4
    // and sourceY 0, dy 0 reads row 3 and dy 3 reads row 0.
    const int64_t fromBottom = sourceY + static_cast<int64_t>(height) - 1 - dy;  // source row
    if (fromBottom < firstRow || fromBottom >= lastRow) continue;
    // Bottom-up data stores its rows from firstRow on; top-down data is indexed from its top row.
    const int64_t stored = bottomUp ? fromBottom - firstRow : (rows - 1 - fromBottom) - 0;
    if (stored < 0 || stored >= (bottomUp ? lastRow - firstRow : rows)) continue;
    const int cy = t.y + y + static_cast<int>(dy);
    for (int64_t dx = 0; dx < static_cast<int64_t>(width); ++dx) {
      const int64_t sx = sourceX + dx;
      if (sx < 0 || sx >= h.biWidth) continue;
      const int cx = t.x + x + static_cast<int>(dx);
      if (cx < t.clip.x || cy < t.clip.y || cx >= t.clip.x + t.clip.width ||
          cy >= t.clip.y + t.clip.height || cx >= t.canvas->width || cy >= t.canvas->height) {
        continue;
      }
      // Pixels are stored blue, green, red; a fourth byte in 32-bit data is not read.
      const uint8_t* p = data + stored * stride + sx * bytes;
      t.canvas->pixels[static_cast<size_t>(cy) * t.canvas->width + cx] =
          (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
    }
  }
  // The whole destination rectangle is queued; PresentLaterLocked cuts it to what shows.
  PresentLaterLocked(t, display::Rect{t.x + x, t.y + y, static_cast<int>(width),
                                      static_cast<int>(height)});
  return static_cast<int>(lastRow > firstRow ? lastRow - firstRow : 0);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop) {
  // Only SRCCOPY and non-negative sizes are accepted.
  if (rop != SRCCOPY || width < 0 || height < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(GetState().mutex);
  Target to, from;
  if (!ResolveLocked(dest, &to) || !ResolveLocked(source, &from)) return FALSE;
  if (!to.canvas || !from.canvas) return TRUE;  // a window without a canvas shows nothing
  // Far-off coordinates are kept where the sums below cannot overflow.
  const auto near = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -(1 << 29), 1 << 29)); };
  // The source rectangle is cut by what shows of the source and by its bitmap's bounds. dx and dy
  // keep each pixel's place: with a source clip starting at x=5, sourceX=0 and width 10, shown.x
  // is 5, and the copy lands 5 pixels right of x.
  const display::Rect shown = display::Intersect(
      display::Intersect(display::Rect{near(int64_t{from.x} + sourceX),
                                       near(int64_t{from.y} + sourceY), near(width), near(height)},
                         from.clip),
      from.canvas->Bounds());
  if (shown.Empty()) return TRUE;
  const int dx = near(int64_t{to.x} + x - (int64_t{from.x} + sourceX));
  const int dy = near(int64_t{to.y} + y - (int64_t{from.y} + sourceY));
  // Copied out first: source and destination may be one bitmap.
  std::vector<uint32_t> pixels(static_cast<size_t>(shown.width) * shown.height);
  for (int row = 0; row < shown.height; ++row) {
    const uint32_t* line = &from.canvas->pixels[static_cast<size_t>(shown.y + row) *
                                                    from.canvas->width + shown.x];
    std::copy(line, line + shown.width, &pixels[static_cast<size_t>(row) * shown.width]);
  }
  const display::Rect landed{shown.x + dx, shown.y + dy, shown.width, shown.height};
  // Blit applies the destination's clip.
  to.canvas->Blit(landed.x, landed.y, pixels.data(), shown.width, shown.height, shown.width,
                  to.clip);
  // Counts every pixel copied out of the source, including any that the destination clip cut off.
  blittedPixels += pixels.size();
  PresentLaterLocked(to, landed);
  return TRUE;
}

SHORT GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  std::lock_guard<std::mutex> lock(GetState().mutex);
  // Reads the key table of the calling thread's queue.
  const BYTE state = MyQueueLocked()->keys[virtualKey];
  // The down bit 0x80 becomes 0x8000, which makes the SHORT negative, and the toggle bit 0x01 is
  // kept.
  return static_cast<SHORT>(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
}

}  // extern "C"

namespace win32::detail {

// The push button frame of DrawFrameControl: face, light and shadow edges
// (swapped when pushed).
void DrawButtonFrame(HDC dc, const RECT& rect, bool pushed) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  Target t;
  // No canvas or an empty rectangle draws nothing.
  if (!ResolveLocked(dc, &t) || !t.canvas) return;
  const display::Rect r = OnCanvas(t, rect);
  if (r.Empty()) return;
  // Unpushed: highlight top and left, dark shadow bottom and right. Pushed: shadow top and left,
  // highlight bottom and right.
  const uint32_t light = SystemColor(pushed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
  const uint32_t dark = SystemColor(pushed ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW);
  t.canvas->Fill(r, SystemColor(COLOR_BTNFACE), t.clip);
  FillEdge(*t.canvas, r, light, dark, t.clip);
  PresentLaterLocked(t, r);
}

// Fills the window's client area with its class brush (WM_ERASEBKGND).
bool EraseWithClassBrush(HWND hwnd) {
  HBRUSH brush = nullptr;
  {
    // The class brush is read under the lock. The lock is released before FillRect, which takes
    // the same non-recursive mutex itself.
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = FindLocked(hwnd);
    if (!w) return false;
    auto cls = GetState().classes.find(w->className);
    if (cls != GetState().classes.end()) brush = cls->second.hbrBackground;
  }
  // Returns false when the window is gone, has no class brush, or FillRect fails.
  if (!brush) return false;
  RECT client{};
  // The client rectangle starts at 0,0, matching the client coordinates that FillRect expects.
  GetClientRect(hwnd, &client);
  return FillRect(reinterpret_cast<HDC>(hwnd), &client, brush) != 0;
}

}  // namespace win32::detail

win32::test::PixelCopies win32::test::TakePixelCopies() {
  PixelCopies copies;
  // Reading resets each counter, so every call reports the pixels copied since the previous call.
  copies.blitted = blittedPixels.exchange(0);
  copies.presented = presentedPixels.exchange(0);
  return copies;
}
