// The common part of the display: choice of driver, window and cursor
// numbers, the lock, and the delivery of events to their handlers.
#include "platform/display/display.h"
#include "platform/display/display_driver.h"
#include "platform/display/keys.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace display {
namespace {

using detail::Driver;

struct Handler {
  EventHandler handler = nullptr;
  void* context = nullptr;
};

struct State {
  std::recursive_mutex mutex;  // serialises the driver's calls
  std::once_flag started;
  const Driver* driver = &detail::kHeadlessDriver;
  bool ok = true;
  std::string error;
  WindowId nextWindow = 1;
  std::map<WindowId, Handler> handlers;
  std::map<int, Handler> watchers;
  int nextWatcher = 1;
  std::map<CursorId, void*> cursors;  // the driver's handles
  std::map<int, CursorId> systemCursors;
  CursorId nextCursor = 1;
  CursorId cursor = 0;
  std::vector<Event> posted;  // PostEvent, delivered by the next Pump
};

// Never destroyed: windows may be used while the process ends.
State& S() {
  static State* state = new State;
  return *state;
}

bool WantsScreen() {
  const char* choice = std::getenv("VELTO_DISPLAY");
  if (choice && std::strcmp(choice, "none") == 0) return false;
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

bool DemandsScreen() {
  const char* choice = std::getenv("VELTO_DISPLAY");
  return choice && std::strcmp(choice, "screen") == 0;
}

// With the lock held (Start() was called).
const Driver& D() { return *S().driver; }

// Start() runs before the lock is taken: a thread inside Start()'s one-time
// body takes the lock itself, and must not wait for a thread that holds the
// lock while it waits for that body.
struct Locked {
  Locked() : started(Start()), lock(S().mutex) {}
  bool started;
  std::lock_guard<std::recursive_mutex> lock;
};

}  // namespace

bool Start() {
  State& s = S();
  std::call_once(s.started, [&s] {
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (WantsScreen()) {
      std::string error;
      if (detail::kScreenDriver.start(&error)) {
        s.driver = &detail::kScreenDriver;
        return;
      }
      s.error = error.empty() ? "the display could not be opened" : error;
      s.ok = !DemandsScreen();
    } else if (DemandsScreen()) {
      s.error = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
      s.ok = false;
    }
    detail::kHeadlessDriver.start(nullptr);
    s.driver = &detail::kHeadlessDriver;
  });
  return s.ok;
}

Mode CurrentMode() {
  Start();
  return S().driver == &detail::kScreenDriver ? Mode::Screen : Mode::Headless;
}

const char* DriverName() {
  Start();
  return S().driver->name;
}

std::string StartError() {
  Start();
  std::lock_guard<std::recursive_mutex> lock(S().mutex);
  return S().error;
}

std::string NoScreenReason() {
  if (CurrentMode() == Mode::Screen) return "";
  if (std::string error = StartError(); !error.empty()) return error;
  const char* choice = std::getenv("VELTO_DISPLAY");
  if (choice && std::strcmp(choice, "none") == 0) return "no display: VELTO_DISPLAY is \"none\"";
  return "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
}

// --- windows ------------------------------------------------------------------

WindowId CreateWindow(const WindowSpec& spec) {
  Locked locked;
  const WindowId id = S().nextWindow++;
  return D().createWindow(id, spec) ? id : 0;
}

void DestroyWindow(WindowId window) {
  Locked locked;
  S().handlers.erase(window);
  D().destroyWindow(window);
}

void SetTitle(WindowId window, std::string_view latin1) {
  Locked locked;
  D().setTitle(window, Latin1ToUtf8(latin1));
}

void SetWindowRect(WindowId window, const Rect& clientOnScreen) {
  Locked locked;
  D().setRect(window, clientOnScreen);
}

Rect GetWindowRect(WindowId window) {
  Locked locked;
  return D().getRect(window);
}

void ShowWindow(WindowId window, bool visible) {
  Locked locked;
  D().show(window, visible);
}

void RaiseWindow(WindowId window) {
  Locked locked;
  D().raise(window);
}

void SetOwner(WindowId window, WindowId owner) {
  Locked locked;
  D().setOwner(window, owner);
}

void Present(WindowId window, const Canvas& canvas, const Rect& area) {
  Locked locked;
  const Rect clipped = Intersect(area, canvas.Bounds());
  if (!clipped.Empty()) D().present(window, canvas, clipped);
}

bool Screenshot(WindowId window, Canvas* out) {
  Locked locked;
  return out && D().screenshot(window, out);
}

uint64_t NativeId(WindowId window) {
  Locked locked;
  return D().nativeId(window);
}

// --- events -------------------------------------------------------------------

void SetWindowHandler(WindowId window, EventHandler handler, void* context) {
  Locked locked;
  if (handler) {
    S().handlers[window] = Handler{handler, context};
  } else {
    S().handlers.erase(window);
  }
}

int AddWatcher(EventHandler handler, void* context) {
  Locked locked;
  const int id = S().nextWatcher++;
  S().watchers[id] = Handler{handler, context};
  return id;
}

void RemoveWatcher(int watcher) {
  Locked locked;
  S().watchers.erase(watcher);
}

int Pump() {
  std::vector<Event> events;
  {
    Locked locked;
    D().poll(&events);
    events.insert(events.end(), S().posted.begin(), S().posted.end());
    S().posted.clear();
  }
  for (const Event& event : events) {
    std::vector<Handler> targets;
    {
      std::lock_guard<std::recursive_mutex> lock(S().mutex);
      for (const auto& [id, watcher] : S().watchers) targets.push_back(watcher);
      if (auto it = S().handlers.find(event.window); it != S().handlers.end()) {
        targets.push_back(it->second);
      }
    }
    for (const Handler& h : targets) h.handler(event, h.context);
  }
  return static_cast<int>(events.size());
}

void PostEvent(const Event& event) {
  Locked locked;
  S().posted.push_back(event);
  Event& posted = S().posted.back();
  if (posted.kind == EventKind::KeyDown || posted.kind == EventKind::KeyUp) {
    if (!posted.vk) posted.vk = VirtualKeyFromScancode(posted.scancode);
    if (!posted.dik) posted.dik = DikFromScancode(posted.scancode);
  }
}

// --- mouse, keyboard, cursors -----------------------------------------------

WindowId KeyboardFocus() {
  Locked locked;
  return D().keyboardFocus();
}

WindowId MouseFocus() {
  Locked locked;
  return D().mouseFocus();
}

void FocusWindow(WindowId window) {
  Locked locked;
  D().focus(window);
}

bool SetRelativeMouse(bool on) {
  Locked locked;
  return D().setRelativeMouse(on);
}

bool RelativeMouse() {
  Locked locked;
  return D().relativeMouse();
}

void WarpMouse(WindowId window, int x, int y) {
  Locked locked;
  D().warpMouse(window, x, y);
}

CursorId GetSystemCursor(SystemCursor which) {
  Locked locked;
  State& s = S();
  if (which == SystemCursor::Arrow) return 0;
  const int key = static_cast<int>(which);
  if (auto it = s.systemCursors.find(key); it != s.systemCursors.end()) return it->second;
  void* handle = D().systemCursor(which);
  const CursorId id = s.nextCursor++;
  s.cursors[id] = handle;
  s.systemCursors[key] = id;
  return id;
}

CursorId CreateCursor(const char* const* rows, int width, int height, int hotX, int hotY) {
  Locked locked;
  if (!rows || width <= 0 || height <= 0) return 0;
  const CursorId id = S().nextCursor++;
  S().cursors[id] = D().makeCursor(rows, width, height, hotX, hotY);
  return id;
}

void SetCursor(CursorId cursor) {
  Locked locked;
  State& s = S();
  if (cursor == s.cursor) return;
  auto it = s.cursors.find(cursor);
  s.cursor = it == s.cursors.end() ? 0 : cursor;
  D().setCursor(it == s.cursors.end() ? nullptr : it->second);
}

CursorId CurrentCursor() {
  Locked locked;
  return S().cursor;
}

// --- message boxes ----------------------------------------------------------

int ShowMessageBox(const MessageBoxSpec& spec) {
  // The box waits for the user: the lock is held throughout, so that no other
  // thread talks to the screen meanwhile.
  Locked locked;
  return D().messageBox(spec);
}

// --- the clipboard ------------------------------------------------------------

void SetClipboardText(std::string_view latin1) {
  Locked locked;
  D().setClipboard(Latin1ToUtf8(latin1));
}

std::string ClipboardText() {
  Locked locked;
  return Utf8ToLatin1(D().clipboard());
}

bool HasClipboardText() { return !ClipboardText().empty(); }

}  // namespace display
