// The headless driver: windows that exist only in memory.
//
// What it fakes: windows with a place, a size and a title, and what was
// presented in them (kept, so that screenshots of a headless window show the
// same pixels a screen would), the keyboard focus as last asked for, and
// cursors as numbers.
// What it never does: show anything, deliver an event, or wait for a user:
// a message box answers with its default button at once. Nothing is waited
// for here: a waiting thread sleeps until PostEvent or Wake (display.cpp).
#include "platform/display/display_driver.h"

#include <map>

namespace display::detail {
namespace {

struct MemoryWindow {
  Rect rect;
  bool visible = false;
  std::string title;
  Canvas shown;
};

std::map<WindowId, MemoryWindow>& Windows() {
  static auto* windows = new std::map<WindowId, MemoryWindow>;
  return *windows;
}
WindowId g_focus = 0;
bool g_relative = false;

MemoryWindow* Find(WindowId id) {
  auto it = Windows().find(id);
  return it == Windows().end() ? nullptr : &it->second;
}

bool Start(std::string*) { return true; }

bool CreateWindow(WindowId id, const WindowSpec& spec) {
  MemoryWindow& w = Windows()[id];
  w.rect = Rect{spec.x, spec.y, spec.width, spec.height};
  w.visible = spec.visible;
  w.title = Latin1ToUtf8(spec.title);
  w.shown.Resize(spec.width, spec.height, 0);
  return true;
}

void DestroyWindow(WindowId id) {
  Windows().erase(id);
  if (g_focus == id) g_focus = 0;
}

void SetTitle(WindowId id, const std::string& utf8) {
  if (MemoryWindow* w = Find(id)) w->title = utf8;
}

void SetRect(WindowId id, const Rect& r) {
  if (MemoryWindow* w = Find(id)) {
    w->rect = r;
    if (w->shown.width != r.width || w->shown.height != r.height) {
      w->shown.Resize(r.width, r.height, 0);
    }
  }
}

Rect GetRect(WindowId id) {
  MemoryWindow* w = Find(id);
  return w ? w->rect : Rect{};
}

void Show(WindowId id, bool visible) {
  if (MemoryWindow* w = Find(id)) w->visible = visible;
}

void Raise(WindowId) {}
void SetOwner(WindowId, WindowId) {}

void Present(WindowId id, const Canvas& canvas, const Rect& area) {
  MemoryWindow* w = Find(id);
  if (!w) return;
  const Rect r = Intersect(area, w->shown.Bounds());
  if (r.Empty()) return;
  w->shown.Blit(0, 0, canvas.pixels.data(), canvas.width, canvas.height, canvas.width, r);
}

bool Screenshot(WindowId id, Canvas* out) {
  MemoryWindow* w = Find(id);
  if (!w) return false;
  *out = w->shown;
  return true;
}

uint64_t NativeId(WindowId) { return 0; }
void Poll(std::vector<Event>*) {}
WindowId KeyboardFocus() { return g_focus; }
WindowId MouseFocus() { return 0; }
void Focus(WindowId id) {
  if (Find(id)) g_focus = id;
}
uint16_t ModifierState() { return 0; }
bool SetRelativeMouse(bool on) {
  g_relative = on;
  return true;
}
bool RelativeMouse() { return g_relative; }
void WarpMouse(WindowId, int, int) {}
void* SystemCursorHandle(SystemCursor) { return nullptr; }
void* MakeCursor(const char* const*, int, int, int, int) { return nullptr; }
void SetCursorHandle(void*) {}
void* WindowHandle(WindowId) { return nullptr; }
int MessageBox(const MessageBoxSpec& spec, void*) { return spec.defaultButton; }
std::string g_clipboard;  // guarded by the display's lock
void SetClipboard(const std::string& utf8) { g_clipboard = utf8; }
std::string Clipboard() { return g_clipboard; }
void Wake() {}

}  // namespace

const Driver kHeadlessDriver = {
    "headless",  Start,        CreateWindow,  DestroyWindow,    SetTitle,
    SetRect,     GetRect,      Show,          Raise,            SetOwner,     Present,
    Screenshot,  NativeId,     Poll,          KeyboardFocus,    MouseFocus,
    Focus,       ModifierState, SetRelativeMouse, RelativeMouse, WarpMouse,   SystemCursorHandle,
    MakeCursor,  SetCursorHandle, WindowHandle, MessageBox, SetClipboard, Clipboard,
    nullptr,     Wake,         nullptr,
};

}  // namespace display::detail
