// The common part of the display: choice of driver, window and cursor
// numbers, the lock, and the delivery of events to their handlers.
#include "platform/display/display.h"
#include "platform/display/display_driver.h"
#include "platform/display/keys.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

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

  // Waiting (WaitForEvents). The thread that reads the screen's events (the
  // one that made the oldest window alive; see PassEventThreadLocked) waits
  // on the screen holding the lock: `screenWait` is set meanwhile, and a
  // thread that wants the lock counts itself in `contenders` and wakes it
  // first. Written with the lock held, read without it.
  std::atomic<std::thread::id> eventThread;
  std::map<WindowId, std::thread::id> creators;  // the thread that made each window
  // Message boxes wait for a person without the lock. The windows a box in
  // progress may touch (its parent, the keyboard focus it gives back) are
  // counted here and outlive it: DestroyWindow hides them and the box's end
  // destroys them.
  std::map<WindowId, int> heldByBoxes;
  std::vector<WindowId> destroyAfterBoxes;
  std::mutex boxMutex;  // one box at a time: the driver's box is not reentrant
  std::atomic<bool> screenWait{false};
  std::atomic<int> contenders{0};
  // Wake() since the last wait ended; other waits sleep on `wakeup`.
  std::atomic<bool> woken{false};
  std::mutex wakeMutex;
  std::condition_variable wakeup;
};

// Never destroyed: windows may be used while the process ends.
State& S() {
  static State* state = new State;
  return *state;
}

constexpr char kNoDisplayVariables[] = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";

// VELTO_DISPLAY=none: never the screen.
bool RefusesScreen() {
  const char* choice = std::getenv("VELTO_DISPLAY");
  return choice && std::strcmp(choice, "none") == 0;
}

bool WantsScreen() {
  if (RefusesScreen()) return false;
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

bool DemandsScreen() {
  const char* choice = std::getenv("VELTO_DISPLAY");
  return choice && std::strcmp(choice, "screen") == 0;
}

// Why VELTO_DISPLAY is refused: a value other than "none" and "screen" (set
// but empty counts as not set). Empty when it is accepted.
std::string RefusedChoice() {
  const char* choice = std::getenv("VELTO_DISPLAY");
  if (!choice || !*choice || std::strcmp(choice, "none") == 0 ||
      std::strcmp(choice, "screen") == 0) {
    return "";
  }
  return std::string("unknown VELTO_DISPLAY \"") + choice +
         "\": the accepted values are \"none\" and \"screen\"";
}

// With the lock held (Start() was called).
const Driver& D() { return *S().driver; }

// Takes the lock. A thread that waits on the screen holds it (see
// WaitForEvents): it is woken first, so the lock is free soon.
void Lock(State& s) {
  s.contenders.fetch_add(1);
  if (s.screenWait.load()) s.driver->wake();
  s.mutex.lock();
  s.contenders.fetch_sub(1);
}

// The lock, taken after Start().
class Locked {
public:
  Locked() {
    Start();
    Lock(S());
  }
  ~Locked() { S().mutex.unlock(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

// With the lock held: the role of reading the screen's events belongs to the
// thread that owns the windows on it, the one that made the oldest window
// alive (none without a window). A thread that only passes through the
// display (a worker waiting in a send) never takes it.
void PassEventThreadLocked(State& s) {
  s.eventThread = s.creators.empty() ? std::thread::id() : s.creators.begin()->second;
}

// Hands the role on when its thread ends (its windows are gone by then,
// unless it left them behind: then they no longer count).
struct EventThreadGuard {
  ~EventThreadGuard() {
    Locked locked;
    State& s = S();
    const std::thread::id me = std::this_thread::get_id();
    std::erase_if(s.creators, [me](const auto& entry) { return entry.second == me; });
    if (s.eventThread.load() == me) PassEventThreadLocked(s);
  }
};

bool IsEventThreadNow() { return S().eventThread.load() == std::this_thread::get_id(); }

}  // namespace

bool Start() {
  State& s = S();
  std::call_once(s.started, [&s] {
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (std::string refused = RefusedChoice(); !refused.empty()) {
      s.error = refused;
      s.ok = false;
    } else if (WantsScreen()) {
      std::string error;
      if (detail::kScreenDriver.start(&error)) {
        s.driver = &detail::kScreenDriver;
        return;
      }
      s.error = error.empty() ? "the display could not be opened" : error;
      s.ok = !DemandsScreen();
    } else if (DemandsScreen()) {
      s.error = kNoDisplayVariables;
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
  Locked locked;
  return S().error;
}

std::string NoScreenReason() {
  if (CurrentMode() == Mode::Screen) return "";
  if (std::string error = StartError(); !error.empty()) return error;
  if (RefusesScreen()) return "no display: VELTO_DISPLAY is \"none\"";
  return kNoDisplayVariables;
}

// --- windows ------------------------------------------------------------------

WindowId CreateWindow(const WindowSpec& spec) {
  WindowId id;
  {
    Locked locked;
    State& s = S();
    id = s.nextWindow++;
    if (!D().createWindow(id, spec)) return 0;
    thread_local EventThreadGuard guard;
    (void)guard;
    s.creators[id] = std::this_thread::get_id();
    if (s.eventThread.load() == std::thread::id()) PassEventThreadLocked(s);
  }
  // A thread that waits for events without a window to wait on now has one.
  Wake();
  return id;
}

void DestroyWindow(WindowId window) {
  Locked locked;
  State& s = S();
  s.handlers.erase(window);
  if (s.creators.erase(window) &&
      std::none_of(s.creators.begin(), s.creators.end(),
                   [&s](const auto& entry) { return entry.second == s.eventThread.load(); })) {
    PassEventThreadLocked(s);  // its last window went
  }
  if (s.heldByBoxes.count(window)) {
    D().show(window, false);
    s.destroyAfterBoxes.push_back(window);
    return;
  }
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

void SetModal(WindowId window, bool modal) {
  Locked locked;
  if (D().setModal) D().setModal(window, modal);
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
    if (IsEventThreadNow()) D().poll(&events);
    events.insert(events.end(), S().posted.begin(), S().posted.end());
    S().posted.clear();
  }
  for (const Event& event : events) {
    std::vector<Handler> targets;
    {
      Locked locked;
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
  {
    Locked locked;
    S().posted.push_back(event);
    Event& posted = S().posted.back();
    if (posted.kind == EventKind::KeyDown || posted.kind == EventKind::KeyUp) {
      if (!posted.vk) posted.vk = VirtualKeyFromScancode(posted.scancode);
      if (!posted.dik) posted.dik = DikFromScancode(posted.scancode);
    }
  }
  Wake();
}

bool IsEventThread() {
  Start();
  return IsEventThreadNow();
}

bool WaitForEvents(int timeoutMs) {
  State& s = S();
  Locked locked;
  // A Wake() before the wait, or events posted and not yet pumped.
  if (s.woken.exchange(false) || !s.posted.empty()) return true;
  if (timeoutMs == 0) return false;
  if (s.driver->wait && IsEventThreadNow()) {
    // Waits on the screen with the lock held: a thread that wants the lock,
    // or calls Wake(), wakes this one first (through the driver's wake).
    s.screenWait.store(true);
    int waited = -1;  // the driver could not wait here
    if (s.contenders.load() == 0 && !s.woken.load()) waited = D().wait(timeoutMs);
    s.screenWait.store(false);
    if (waited >= 0 || s.contenders.load() > 0) {
      s.woken.store(false);
      return waited != 0;
    }
  }
  // Nothing on the screen to wait for (headless, another thread, no window):
  // only PostEvent and Wake() end the wait. The lock is given up meanwhile.
  std::unique_lock<std::mutex> wakeLock(s.wakeMutex);
  s.mutex.unlock();
  auto woken = [&s] { return s.woken.load(); };
  bool result = true;
  if (timeoutMs < 0) {
    s.wakeup.wait(wakeLock, woken);
  } else {
    result = s.wakeup.wait_for(wakeLock, std::chrono::milliseconds(timeoutMs), woken);
  }
  s.woken.store(false);
  wakeLock.unlock();
  Lock(s);  // for `locked`, which gives it up
  return result;
}

void Wake() {
  State& s = S();
  {
    std::lock_guard<std::mutex> lock(s.wakeMutex);
    s.woken.store(true);
  }
  s.wakeup.notify_all();
  if (s.screenWait.load()) s.driver->wake();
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

uint16_t ModifierState() {
  Locked locked;
  return D().modifiers();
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
  // The box waits for a person: it blocks its own thread only. The lock is
  // not held meanwhile; the windows it may touch stay alive until it ends.
  State& s = S();
  std::lock_guard<std::mutex> oneBox(s.boxMutex);
  std::vector<WindowId> held;
  void* parent;
  {
    Locked locked;
    held = {spec.parent, D().keyboardFocus()};
    for (WindowId window : held) ++s.heldByBoxes[window];
    parent = D().windowHandle(spec.parent);
  }
  const int pressed = s.driver->messageBox(spec, parent);
  Locked locked;
  for (WindowId window : held) {
    if (--s.heldByBoxes[window] == 0) s.heldByBoxes.erase(window);
  }
  std::erase_if(s.destroyAfterBoxes, [&s](WindowId window) {
    if (s.heldByBoxes.count(window)) return false;
    D().destroyWindow(window);
    return true;
  });
  return pressed;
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
