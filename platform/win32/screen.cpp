// The window system on a display: top-level windows become display windows,
// and the display's events become window messages on the thread that owns
// the window. Events are read by the thread that reads the display's events
// (the one that owns the windows on it: PumpDisplay inside its message calls
// and waits, see display.h), queued to the owner (ThreadQueue::input, which wakes it),
// and turned into messages by the owner inside its own GetMessageA or
// PeekMessageA.
//
// Index: choice of mode; display windows; routing; translation; cursors;
// the test side (a person's keyboard, drops, snapshots).
#include "platform/display/keys.h"
#include "platform/win32/internal.h"
#include "platform/win32/win32_test.h"

#include <bitset>
#include <chrono>
#include <map>
#include <thread>

namespace win32::detail {

// --- choice of mode -------------------------------------------------------------

bool OnScreen() {
  static const bool screen = display::CurrentMode() == display::Mode::Screen;
  return screen;
}

namespace {

constexpr uint32_t kFace = 0xF0F0F0;  // what a window shows before it paints

void Route(const display::Event& event, void* context);

// --- display windows ------------------------------------------------------------

// The display window that shows the window; 0 for none.
display::WindowId DisplayIdLocked(const Window& w) { return w.screen ? w.screen->id : 0; }

// The display window of the window's owner (for a top-level window), or 0.
display::WindowId OwnerDisplayIdLocked(const Window& w) {
  if (w.style & WS_CHILD) return 0;
  auto owner = FindLocked(w.parent);
  return owner ? DisplayIdLocked(*owner) : 0;
}

display::WindowSpec SpecLocked(const Window& w) {
  display::WindowSpec spec;
  spec.title = w.text;
  spec.x = w.x;
  spec.y = w.y;
  spec.width = w.width > 0 ? w.width : 1;
  spec.height = w.height > 0 ? w.height : 1;
  spec.visible = (w.style & WS_VISIBLE) != 0;
  spec.resizable = (w.style & WS_THICKFRAME) != 0;
  spec.decorated = (w.style & (WS_CAPTION | WS_DLGFRAME | WS_THICKFRAME)) != 0;
  spec.popup = !spec.decorated && (w.exStyle & WS_EX_TOPMOST) != 0;
  spec.acceptsDrops = true;
  // An owned window without minimise and maximise boxes is a dialog, made
  // one on the display from the start (its window type, no such buttons).
  if (!(w.style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) spec.owner = OwnerDisplayIdLocked(w);
  return spec;
}

}  // namespace

WPARAM GenericVirtualKey(WPARAM vk) {
  switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
  }
  return vk;
}

void KeyStateChangedLocked(ThreadQueue& queue, WPARAM vk, bool down) {
  for (WPARAM k : {vk, GenericVirtualKey(vk)}) {
    BYTE& state = queue.keys[k & 0xff];
    if (down && !(state & 0x80)) state ^= 0x01;
    state = static_cast<BYTE>(down ? (state | 0x80) : (state & ~0x80));
  }
}

void LockKeysFromDisplayLocked(ThreadQueue& queue, uint16_t modifiers) {
  const auto follow = [&queue](WPARAM vk, bool on) {
    BYTE& state = queue.keys[vk];
    state = static_cast<BYTE>(on ? (state | 0x01) : (state & ~0x01));
  };
  follow(VK_CAPITAL, (modifiers & display::kCapsLock) != 0);
  follow(VK_NUMLOCK, (modifiers & display::kNumLock) != 0);
}

int CharacterOfKey(WPARAM vk, bool control) {
  // Ctrl+Enter types a line feed: a multi-line edit control breaks the line
  // there, where Enter may be taken by its owner.
  if (control) return vk == VK_RETURN ? '\n' : 0;
  switch (vk) {
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_ESCAPE: return 0x1B;
    case VK_TAB: return '\t';
    default: return 0;
  }
}

void AttachScreen(HWND hwnd) {
  display::WindowSpec spec;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = FindLocked(hwnd);
    if (!w || (w->style & WS_CHILD) || w->screen) return;
    spec = SpecLocked(*w);
  }
  const display::WindowId id = display::CreateWindow(spec);
  if (!id) return;
  const bool screen = OnScreen();
  const uint16_t modifiers = screen ? display::ModifierState() : 0;
  display::WindowId owner = 0;
  bool attached = false;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = FindLocked(hwnd);
    if (w) {
      attached = true;
      owner = OwnerDisplayIdLocked(*w);
      // The lock keys start as the display has them, not off.
      if (screen) LockKeysFromDisplayLocked(*MyQueueLocked(), modifiers);
      w->screen = std::make_unique<ScreenWindow>();
      w->screen->id = id;
      w->screen->canvas.Resize(spec.width, spec.height, kFace);
      InvalidateLocked(*w, nullptr, true);
      w->screen->shownRect = display::Rect{spec.x, spec.y, spec.width, spec.height};
      w->screen->shownVisible = spec.visible;
      w->screen->shownTitle = spec.title;
      display::SetWindowHandler(id, &Route, reinterpret_cast<void*>(hwnd));
    }
  }
  if (!attached) {
    display::DestroyWindow(id);  // the window went while its display window was made
    return;
  }
  if (owner && owner != spec.owner) display::SetOwner(id, owner);
}

void DetachScreen(HWND hwnd) {
  std::unique_ptr<ScreenWindow> screen;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = FindLocked(hwnd);
    if (w) screen = std::move(w->screen);
  }
  if (!screen) return;
  const bool reading = display::IsEventThread();
  display::DestroyWindow(screen->id);
  if (reading && !display::IsEventThread()) {
    // The display's events are now another thread's to read: wake every
    // thread, so that the new reader starts (it may sleep on its queue).
    std::lock_guard<std::mutex> lock(GetState().mutex);
    for (auto& [thread, queue] : GetState().threads) WakeLocked(*queue);
  }
}

void ScreenWindowChanged(HWND hwnd) {
  display::WindowId id = 0;
  display::Rect rect;
  bool visible = false, moved = false, shown = false;
  std::string title;
  bool retitled = false, modal = false;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = FindLocked(hwnd);
    if (!w || !w->screen) return;
    ScreenWindow& s = *w->screen;
    id = s.id;
    // An owned pop-up shown while its owner is disabled is a modal dialog.
    auto owner = FindLocked(w->parent);
    modal = owner && (owner->style & WS_DISABLED) && !(w->style & WS_CHILD);
    rect = display::Rect{w->x, w->y, w->width > 0 ? w->width : 1, w->height > 0 ? w->height : 1};
    visible = (w->style & WS_VISIBLE) != 0;
    moved = rect.x != s.shownRect.x || rect.y != s.shownRect.y ||
            rect.width != s.shownRect.width || rect.height != s.shownRect.height;
    shown = visible != s.shownVisible;
    retitled = w->text != s.shownTitle;
    title = w->text;
    s.shownRect = rect;
    s.shownVisible = visible;
    s.shownTitle = title;
    if (s.canvas.width != rect.width || s.canvas.height != rect.height) {
      s.canvas.Resize(rect.width, rect.height, kFace);
      InvalidateLocked(*w, nullptr, true);
    }
  }
  if (moved) display::SetWindowRect(id, rect);
  if (retitled) display::SetTitle(id, title);
  if (shown && visible) display::SetModal(id, modal);
  if (shown) display::ShowWindow(id, visible);
}

HWND EnabledOwnedPopup(HWND top) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  // The owner's newest visible pop-up (the dialog, not an older tool window
  // such as a console); a dialog raised by that dialog in its turn.
  HWND owner = top;
  for (int depth = 0; owner && depth < 16; ++depth) {
    std::shared_ptr<Window> newest;
    for (const auto& [handle, w] : GetState().windows) {
      if (w->parent == owner && !(w->style & WS_CHILD) && (w->style & WS_VISIBLE) && w->screen &&
          w->className != "#32768") {
        newest = w;
      }
    }
    if (!newest) return nullptr;
    if (!(newest->style & WS_DISABLED)) return newest->handle;
    owner = newest->handle;
  }
  return nullptr;
}

// --- routing --------------------------------------------------------------------

namespace {

// On the pumping thread: the event goes to the queue of the window's owner.
void Route(const display::Event& event, void* context) {
  const HWND top = reinterpret_cast<HWND>(context);
  State& s = GetState();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto w = FindLocked(top);
  if (!w || !w->screen) return;
  auto queue = QueueOfThreadLocked(w->thread);
  if (!queue) return;
  queue->input.push_back(Input{top, event});
  WakeLocked(*queue);
}

}  // namespace

void PumpDisplay() {
  if (OnScreen()) display::Pump();
}

// --- translation ----------------------------------------------------------------

bool IsInside(HWND inner, HWND top) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  for (auto w = FindLocked(inner); w; w = FindLocked(w->parent)) {
    if (w->handle == top) return true;
    if (!(w->style & WS_CHILD)) return false;
  }
  return false;
}

void RaiseOnScreen(HWND top) {
  if (!OnScreen()) return;
  display::WindowId id = 0;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = FindLocked(top);
    if (!w || (w->style & WS_CHILD)) return;
    id = DisplayIdLocked(*w);
  }
  if (!id) return;
  display::RaiseWindow(id);
  display::FocusWindow(id);
}

namespace {

// Whether the window and the parents it is a child of are enabled: a
// disabled window's input from the display is dropped.
bool TakesInput(HWND hwnd) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  for (auto w = FindLocked(hwnd); w; w = FindLocked(w->parent)) {
    if (w->style & WS_DISABLED) return false;
    if (!(w->style & WS_CHILD)) return true;
  }
  return false;
}

// The window keyboard messages go to: the focus window when it lies in the
// top-level window, else the top-level window.
HWND KeyTarget(HWND top) {
  const HWND focus = GetFocus();
  return focus && IsInside(focus, top) ? focus : top;
}

WPARAM MouseKeys(const display::Event& e) {
  WPARAM keys = 0;
  if (e.buttons & 1) keys |= MK_LBUTTON;
  if (e.buttons & 2) keys |= MK_MBUTTON;
  if (e.buttons & 4) keys |= MK_RBUTTON;
  if (e.modifiers & display::kShift) keys |= MK_SHIFT;
  if (e.modifiers & display::kControl) keys |= MK_CONTROL;
  return keys;
}

void Key(HWND top, const display::Event& e, ThreadQueue& mine) {
  const WPARAM vk = static_cast<WPARAM>(e.vk);
  if (!vk) return;
  const WPARAM generic = GenericVirtualKey(vk);
  const bool down = e.kind == display::EventKind::KeyDown;
  NoteKeyForMenu(generic, down);
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    KeyStateChangedLocked(mine, vk, down);
    // The lock keys' state comes with the event: a press flips it only
    // where the display says so (the state it had before we started).
    LockKeysFromDisplayLocked(mine, e.modifiers);
  }
  const bool alt = (e.modifiers & display::kAlt) != 0;
  const bool control = (e.modifiers & display::kControl) != 0;
  const HWND target = KeyTarget(top);
  if (!TakesInput(target)) return;
  // The key's hardware code in bits 16 to 23, bit 24 for an extended key.
  LPARAM lParam = 1 | (static_cast<LPARAM>(e.dik & 0x7f) << 16);
  if (e.dik & 0x80) lParam |= 1 << 24;
  if (alt) lParam |= 1 << 29;
  if (down) {
    if (e.repeat) lParam |= 1 << 30;
  } else {
    lParam |= (1 << 30) | (static_cast<LPARAM>(1) << 31);
  }
  const UINT message = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  PostMessageA(target, message, generic, lParam);
  // The characters of keys that type no text.
  if (down && !alt) {
    if (const int c = CharacterOfKey(vk, control)) {
      PostMessageA(target, WM_CHAR, static_cast<WPARAM>(c), lParam);
    }
  }
}

bool HasDoubleClicks(HWND hwnd) {
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(hwnd);
  if (!w) return false;
  auto cls = GetState().classes.find(w->className);
  return cls != GetState().classes.end() && (cls->second.style & CS_DBLCLKS);
}

void Mouse(HWND top, const display::Event& e) {
  POINT screen{};
  HWND target = nullptr;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = FindLocked(top);
    if (!w || !w->screen) return;
    w->screen->lastMouse = POINT{e.x, e.y};
    screen = POINT{w->x + e.x, w->y + e.y};
    GetState().cursorPos = screen;
    HWND capture = MyQueueLocked()->capture;
    if (capture && FindLocked(capture)) {
      target = capture;
    } else if (ContainsPoint(*w, POINT{e.x, e.y})) {
      target = DeepestLocked(*w, POINT{e.x, e.y});
    }
  }
  if (!target) target = ScrollBarDragWindow();  // a drag goes on outside the window
  if (!target || !TakesInput(target)) return;
  UINT message = WM_MOUSEMOVE;
  WPARAM wParam = MouseKeys(e);
  using display::EventKind;
  if (e.kind == EventKind::MouseDown || e.kind == EventKind::MouseUp) {
    const bool down = e.kind == EventKind::MouseDown;
    switch (e.button) {
      case 1:
        message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        if (down && e.clicks >= 2 && HasDoubleClicks(target)) message = WM_LBUTTONDBLCLK;
        break;
      case 2: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
      case 3: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
      default: return;
    }
  } else if (e.kind == EventKind::Wheel) {
    if (e.wheelY == 0) return;
    message = WM_MOUSEWHEEL;
    wParam = MAKEWPARAM(wParam, static_cast<int16_t>(e.wheelY * WHEEL_DELTA));
    PostMessageA(target, message, wParam, MAKELPARAM(screen.x, screen.y));
    return;
  }
  if (GetCapture() != target) {
    SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                 MAKELPARAM(HitTest(target, screen), message));
  }
  WPARAM hit = 0;
  LPARAM point = 0;
  if (ToNonClient(&target, &message, &hit, &point, screen)) {
    PostMessageA(target, message, hit, point);
    return;
  }
  POINT client = screen;
  ScreenToClient(target, &client);
  PostMessageA(target, message, wParam, MAKELPARAM(client.x, client.y));
}

bool AcceptsFiles(HWND hwnd) {
  return (GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0;
}

// The file goes to the window under the mouse that takes files (or its
// nearest parent that does), else to the focus window, else the top-level
// window, when they take files.
void Drop(HWND top, const display::Event& e) {
  HWND under = nullptr;
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    auto w = FindLocked(top);
    if (!w || !w->screen) return;
    const POINT at = w->screen->lastMouse;
    if (ContainsPoint(*w, at)) under = DeepestLocked(*w, at);
  }
  HWND target = nullptr;
  for (HWND h = under; h && !target; h = reinterpret_cast<HWND>(GetWindowLongA(h, GWL_HWNDPARENT))) {
    if (AcceptsFiles(h)) target = h;
    if (h == top) break;
  }
  if (!target) {
    const HWND focus = KeyTarget(top);
    if (AcceptsFiles(focus)) target = focus;
  }
  if (!target && AcceptsFiles(top)) target = top;
  if (!target || !TakesInput(target)) return;
  PostMessageA(target, WM_DROPFILES, reinterpret_cast<WPARAM>(NewDrop({e.text})), 0);
}

void Translate(const Input& input, ThreadQueue& mine) {
  const HWND top = input.top;
  const display::Event& e = input.event;
  using display::EventKind;
  switch (e.kind) {
    case EventKind::Close:
      CloseRequestedForMenu();
      if (TakesInput(top)) SendMessageA(top, WM_CLOSE, 0, 0);
      break;
    case EventKind::Moved: {
      {
        std::lock_guard<std::mutex> lock(GetState().mutex);
        auto w = FindLocked(top);
        if (!w || !w->screen) return;
        w->x = e.x;
        w->y = e.y;
        w->screen->shownRect.x = e.x;
        w->screen->shownRect.y = e.y;
      }
      SendMessageA(top, WM_MOVE, 0, MAKELPARAM(e.x, e.y));
      break;
    }
    case EventKind::Resized: {
      LPARAM size;
      {
        std::lock_guard<std::mutex> lock(GetState().mutex);
        auto w = FindLocked(top);
        if (!w || !w->screen) return;
        if (w->width == e.width && w->height == e.height) return;
        w->width = e.width;
        w->height = e.height;
        w->screen->shownRect.width = e.width;
        w->screen->shownRect.height = e.height;
        w->screen->canvas.Resize(e.width, e.height, kFace);
        InvalidateLocked(*w, nullptr, true);
        InvalidateFrameLocked(*w);
        size = ClientSizeLocked(*w);
      }
      SendMessageA(top, WM_SIZE, SIZE_RESTORED, size);
      break;
    }
    case EventKind::Exposed: {
      std::unique_lock<std::mutex> lock(GetState().mutex);
      auto w = FindLocked(top);
      if (!w || !w->screen) return;
      w->screen->toPresent = w->screen->canvas.Bounds();
      break;
    }
    case EventKind::FocusGained:
      // A disabled window hands its activation to its enabled owned pop-up
      // (the modal dialog up), so that keys reach the dialog.
      if (!IsWindowEnabled(top)) {
        if (const HWND popup = EnabledOwnedPopup(top)) {
          SetActiveWindow(popup);
          RaiseOnScreen(popup);
        }
        break;
      }
      // A menu's pop-up never takes the focus from the window it serves.
      if (!IsInside(GetFocus(), top) && !(GetWindowLongA(top, GWL_EXSTYLE) & WS_EX_TOPMOST)) {
        SetFocus(top);
      }
      break;
    case EventKind::KeyDown:
    case EventKind::KeyUp:
      Key(top, e, mine);
      break;
    case EventKind::Text: {
      // The left Alt with a key is a mnemonic or a menu key, not typing (the
      // right one is AltGr, which types): the display's text for it is dropped.
      if ((GetKeyState(static_cast<int>(VK_LMENU)) & 0x8000) &&
          !(GetKeyState(static_cast<int>(VK_CONTROL)) & 0x8000)) {
        break;
      }
      const HWND target = KeyTarget(top);
      if (!TakesInput(target)) break;
      for (unsigned char c : display::Utf8ToLatin1(e.text)) {
        PostMessageA(target, WM_CHAR, c, 1);
      }
      break;
    }
    case EventKind::MouseMove:
    case EventKind::MouseDown:
    case EventKind::MouseUp:
    case EventKind::Wheel:
      Mouse(top, e);
      break;
    case EventKind::Drop:
      Drop(top, e);
      break;
    default:
      break;
  }
}

}  // namespace

bool TranslateOneInputLocked(std::unique_lock<std::mutex>& lock, ThreadQueue& mine) {
  if (mine.input.empty()) return false;
  const Input input = std::move(mine.input.front());
  mine.input.pop_front();
  lock.unlock();
  Translate(input, mine);
  lock.lock();
  return true;
}

// --- message boxes --------------------------------------------------------------

int ShowBoxOnScreen(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  struct Buttons {
    std::vector<std::string> labels;
    std::vector<int> answers;
    int escape;  // index, -1 none
  };
  Buttons buttons;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {{"OK", "Cancel"}, {IDOK, IDCANCEL}, 1}; break;
    case MB_ABORTRETRYIGNORE: buttons = {{"Abort", "Retry", "Ignore"}, {IDABORT, IDRETRY, IDIGNORE}, -1}; break;
    case MB_YESNOCANCEL: buttons = {{"Yes", "No", "Cancel"}, {IDYES, IDNO, IDCANCEL}, 2}; break;
    case MB_YESNO: buttons = {{"Yes", "No"}, {IDYES, IDNO}, -1}; break;
    case MB_RETRYCANCEL: buttons = {{"Retry", "Cancel"}, {IDRETRY, IDCANCEL}, 1}; break;
    default: buttons = {{"OK"}, {IDOK}, 0}; break;
  }
  display::MessageBoxSpec spec;
  spec.caption = caption ? caption : "";
  spec.text = text ? text : "";
  spec.buttons = buttons.labels;
  spec.escapeButton = buttons.escape;
  const int defaultIndex = static_cast<int>((type & MB_DEFMASK) >> 8);
  spec.defaultButton = defaultIndex < static_cast<int>(buttons.labels.size()) ? defaultIndex : 0;
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR: spec.kind = display::MessageBoxSpec::Error; break;
    case MB_ICONWARNING: spec.kind = display::MessageBoxSpec::Warning; break;
    case MB_ICONINFORMATION:
    case MB_ICONQUESTION: spec.kind = display::MessageBoxSpec::Information; break;
  }
  {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    for (auto w = FindLocked(owner); w; w = FindLocked(w->parent)) {
      if (const display::WindowId id = DisplayIdLocked(*w)) {
        spec.parent = id;
        break;
      }
    }
  }
  const int pressed = display::ShowMessageBox(spec);
  if (pressed >= 0 && pressed < static_cast<int>(buttons.answers.size())) {
    return buttons.answers[static_cast<size_t>(pressed)];
  }
  // Closed without a button: Cancel where the box has one.
  for (int answer : buttons.answers) {
    if (answer == IDCANCEL) return IDCANCEL;
  }
  return buttons.answers.front();
}

// --- cursors --------------------------------------------------------------------

void ShowCursorOnScreen(HCURSOR cursor) {
  static std::mutex mutex;
  static auto* made = new std::map<HCURSOR, display::CursorId>;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = made->find(cursor);
  if (it == made->end()) {
    display::CursorId id = 0;
    CursorResource description{};
    std::string module;
    if (win32::detail::CursorDescriptionOf(cursor, &description, &module)) {
      id = display::CreateCursor(description.rows, description.width, description.height,
                                 description.hotX, description.hotY);
    } else {
      // The system's cursors: their numbers follow LoadCursorA's stock base.
      const uintptr_t number = reinterpret_cast<uintptr_t>(cursor) & 0xffff;
      static const std::map<uintptr_t, display::SystemCursor> kSystem = {
          {32513, display::SystemCursor::IBeam},    {32514, display::SystemCursor::Wait},
          {32515, display::SystemCursor::Crosshair}, {32646, display::SystemCursor::SizeAll},
          {32645, display::SystemCursor::SizeNS},   {32644, display::SystemCursor::SizeWE},
          {32648, display::SystemCursor::No},       {32649, display::SystemCursor::Hand},
      };
      if (cursor) {
        auto system = kSystem.find((number - 0x200 + 0x10000) & 0xffff);
        if (system != kSystem.end()) id = display::GetSystemCursor(system->second);
      }
    }
    it = made->emplace(cursor, id).first;
  }
  display::SetCursor(it->second);
}

}  // namespace win32::detail

void win32::test::ServeMessagesFor(int milliseconds) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
  MSG msg;
  for (auto now = Clock::now(); now < end; now = Clock::now()) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    // Sleeps until something arrives for the thread (or a paint is due).
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
    win32::WaitMessageFor(static_cast<DWORD>(left));
  }
}

// --- a person's keyboard ------------------------------------------------------------

namespace {

// The keyboard tests type on, kept as the display keeps a real one: the keys
// held and the lock keys' state, which every key event carries.
struct Keyboard {
  std::mutex mutex;
  std::bitset<256> held;
  uint16_t locks = 0;  // display::kCapsLock, display::kNumLock
  bool started = false;
};

Keyboard& TheKeyboard() {
  static auto* keyboard = new Keyboard;  // alive until the process ends
  return *keyboard;
}

uint16_t ModifiersHeld(const Keyboard& k) {
  uint16_t modifiers = k.locks;
  if (k.held[VK_LSHIFT] || k.held[VK_RSHIFT]) modifiers |= display::kShift;
  if (k.held[VK_LCONTROL] || k.held[VK_RCONTROL]) modifiers |= display::kControl;
  if (k.held[VK_LMENU] || k.held[VK_RMENU]) modifiers |= display::kAlt;
  if (k.held[VK_LWIN] || k.held[VK_RWIN]) modifiers |= display::kGui;
  return modifiers;
}

// The key a person presses for a virtual key: the left one of a modifier
// named by its generic key.
WPARAM KeyOnKeyboard(WPARAM vk) {
  switch (vk) {
    case VK_SHIFT: return VK_LSHIFT;
    case VK_CONTROL: return VK_LCONTROL;
    case VK_MENU: return VK_LMENU;
  }
  return vk & 0xff;
}

// The display window of the window's top-level window; 0 for none.
display::WindowId TopDisplayWindow(HWND window) {
  using namespace win32::detail;
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(window);
  auto top = w ? TopLocked(w) : nullptr;
  return top ? DisplayIdLocked(*top) : 0;
}

// Posts the event and hands it at once to the queue of its window's thread.
void Bring(const display::Event& event) {
  if (!event.window) return;
  display::PostEvent(event);
  display::Pump();
}

}  // namespace

void win32::test::PostKey(HWND window, WPARAM virtualKey, bool down) {
  const WPARAM key = KeyOnKeyboard(virtualKey);
  display::Event event;
  event.kind = down ? display::EventKind::KeyDown : display::EventKind::KeyUp;
  {
    Keyboard& k = TheKeyboard();
    std::lock_guard<std::mutex> lock(k.mutex);
    if (!k.started) {
      // The lock keys start as the display has them (off headless).
      k.started = true;
      k.locks = display::ModifierState() & (display::kCapsLock | display::kNumLock);
    }
    // A key held down again repeats; a press toggles its lock first, and a
    // modifier's own event carries it, as the display's do.
    event.repeat = down && k.held[key];
    if (down && !event.repeat && key == VK_CAPITAL) k.locks ^= display::kCapsLock;
    if (down && !event.repeat && key == VK_NUMLOCK) k.locks ^= display::kNumLock;
    k.held[key] = down;
    event.modifiers = ModifiersHeld(k);
  }
  event.window = TopDisplayWindow(window);
  event.scancode = display::ScancodeFromVirtualKey(static_cast<int>(key));
  event.vk = static_cast<int>(key);
  Bring(event);
}

void win32::test::PostKeyPress(HWND window, WPARAM virtualKey, BYTE modifiers) {
  static constexpr struct {
    BYTE flag;
    WPARAM key;
  } kModifiers[] = {{FSHIFT, VK_SHIFT}, {FCONTROL, VK_CONTROL}, {FALT, VK_MENU}};
  for (const auto& m : kModifiers) {
    if (modifiers & m.flag) PostKey(window, m.key, true);
  }
  PostKey(window, virtualKey, true);
  PostKey(window, virtualKey, false);
  for (auto m = std::rbegin(kModifiers); m != std::rend(kModifiers); ++m) {
    if (modifiers & m->flag) PostKey(window, m->key, false);
  }
}

void win32::test::PostText(HWND window, const std::string& utf8) {
  display::Event event;
  event.kind = display::EventKind::Text;
  event.window = TopDisplayWindow(window);
  event.text = utf8;
  Bring(event);
}

void win32::test::DropFromDisplay(HWND top, int x, int y, const std::string& path) {
  display::Event move;
  move.kind = display::EventKind::MouseMove;
  move.window = DisplayWindowOf(top);
  move.x = x;
  move.y = y;
  display::PostEvent(move);
  display::Event drop = move;
  drop.kind = display::EventKind::Drop;
  drop.text = path;
  display::PostEvent(drop);
}

uint32_t win32::test::DisplayWindowOf(HWND hwnd) {
  using namespace win32::detail;
  std::lock_guard<std::mutex> lock(GetState().mutex);
  auto w = FindLocked(hwnd);
  return w ? DisplayIdLocked(*w) : 0;
}

display::Canvas win32::test::Snapshot(HWND hwnd) {
  using namespace win32::detail;
  display::WindowId id = 0;
  display::Rect part;
  {
    std::unique_lock<std::mutex> lock(GetState().mutex);
    auto w = FindLocked(hwnd);
    auto top = w ? TopLocked(w) : nullptr;
    if (!top || !top->screen) return display::Canvas{};
    if (top->thread == GetCurrentThreadId()) PaintDueLocked(lock, true);
    if (!top->screen || !FindLocked(hwnd)) return display::Canvas{};
    id = top->screen->id;
    // The window's place in its top-level window.
    part = display::Rect{0, 0, w->width, w->height};
    for (auto at = w; at != top;) {
      auto parent = FindLocked(at->parent);
      if (!parent) return display::Canvas{};
      const RECT c = ClientInWindowLocked(*parent);
      part.x += c.left + at->x;
      part.y += c.top + at->y;
      at = parent;
    }
  }
  display::Canvas shot, out;
  if (!display::Screenshot(id, &shot)) return out;
  part = display::Intersect(part, shot.Bounds());
  if (part.Empty()) return out;
  out.Resize(part.width, part.height, 0);
  out.Blit(-part.x, -part.y, shot.pixels.data(), shot.width, shot.height, shot.width,
           out.Bounds());
  return out;
}

bool win32::OnDisplay() { return win32::detail::OnScreen(); }

std::string win32::DisplayOpenError() {
  display::Start();
  return display::StartError();
}

std::string win32::NoDisplayReason() { return display::NoScreenReason(); }
