// The screen driver: real windows through SDL2, each backed by its SDL window
// surface (software pixels, no GL: works under Xvfb), events read with
// SDL_PollEvent and turned into display events (and waited for with
// SDL_WaitEventTimeout), message boxes by SDL.
// Every call comes with the display's lock held (display.cpp), but the
// message box's.
#include "platform/display/display_driver.h"
#include "platform/display/keys.h"
#include "platform/text/latin1.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>

#include <cstdlib>
#include <map>
#include <vector>
#include <string>

namespace display::detail {
namespace {

std::map<WindowId, SDL_Window*>& Windows() {
  static auto* windows = new std::map<WindowId, SDL_Window*>;
  return *windows;
}

SDL_Window* Find(WindowId id) {
  auto it = Windows().find(id);
  return it == Windows().end() ? nullptr : it->second;
}

WindowId IdOf(SDL_Window* window) {
  if (!window) return 0;
  for (const auto& [id, w] : Windows()) {
    if (w == window) return id;
  }
  return 0;
}

WindowId IdOfSdl(Uint32 sdlId) { return IdOf(SDL_GetWindowFromID(sdlId)); }

uint16_t Modifiers(Uint16 mod) {
  uint16_t m = 0;
  if (mod & KMOD_SHIFT) m |= kShift;
  if (mod & KMOD_CTRL) m |= kControl;
  if (mod & KMOD_ALT) m |= kAlt;
  if (mod & KMOD_GUI) m |= kGui;
  if (mod & KMOD_CAPS) m |= kCapsLock;
  if (mod & KMOD_NUM) m |= kNumLock;
  return m;
}

// The value of an environment variable, empty when it is not set.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The SDL video drivers that can show a real screen here, in the order tried:
// wayland where WAYLAND_DISPLAY names a compositor it can reach, x11 where
// DISPLAY is set. Empty (with the reason) when there is none.
std::string RealDrivers(std::string* reason) {
  const std::string wayland = Environment("WAYLAND_DISPLAY");
  const std::string x = Environment("DISPLAY");
  std::string drivers;
  // A relative socket name lies in XDG_RUNTIME_DIR: without it the
  // connection cannot succeed, and the Wayland library would only print
  // its complaint on the way.
  if (!wayland.empty() && (wayland.front() == '/' || !Environment("XDG_RUNTIME_DIR").empty())) {
    drivers = "wayland";
  } else if (!wayland.empty()) {
    *reason = "cannot open the Wayland display \"" + wayland + "\": XDG_RUNTIME_DIR is not set";
  }
  if (!x.empty()) drivers += drivers.empty() ? "x11" : ",x11";
  return drivers;
}

// Why the drivers could not open a screen, naming the display. SDL says only
// "x11 not available" when no X server answers: that is said in a person's
// words.
std::string OpenFailure(const char* sdlError) {
  const std::string x = Environment("DISPLAY");
  const std::string wayland = Environment("WAYLAND_DISPLAY");
  const std::string name = !x.empty() ? x : wayland;
  const std::string said = sdlError;
  if (said == "x11 not available" || said == "wayland not available") {
    return "no display server answers at \"" + name + "\"";
  }
  return "cannot open display \"" + name + "\" (" + said + ")";
}

// The event that ends a wait from another thread (Wake); read and ignored.
Uint32 g_wakeEvent = static_cast<Uint32>(-1);

// X reports errors after the fact, and Xlib's own handler ends the program.
// A window of ours that is destroyed while SDL still answers an event about
// it (the window of a dialog that just closed) gives BadWindow or
// BadDrawable for a request that no longer matters: those are dropped. Every
// other error goes to the handler that was there before.
XErrorHandler g_earlierXErrorHandler = nullptr;

int DropErrorsOfGoneWindows(::Display* x, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
  return g_earlierXErrorHandler ? g_earlierXErrorHandler(x, error) : 0;
}

bool Start(std::string* error) {
  // Only a real screen counts: SDL may try only the drivers that show one, so
  // that it never falls back on its invisible "offscreen" or "dummy" driver
  // (whatever SDL_VIDEODRIVER says) and a program that needs a window learns
  // that it cannot have one.
  std::string reason;
  const std::string drivers = RealDrivers(&reason);
  if (drivers.empty()) {
    if (error) *error = reason.empty() ? "no display" : reason;
    return false;
  }
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
  // The program keeps its own signal handling; a click that focuses a window
  // is also a click in it; focus loss never minimises.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Window surfaces are plain X images: no GL context behind them.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    if (error) *error = OpenFailure(SDL_GetError());
    return false;
  }
  if (std::string(SDL_GetCurrentVideoDriver()) == "x11") {
    g_earlierXErrorHandler = XSetErrorHandler(DropErrorsOfGoneWindows);
  }
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  SDL_StartTextInput();
  g_wakeEvent = SDL_RegisterEvents(1);
  return true;
}

// On X, the Motif hints of an owned window: moved and closed (and resized
// when it may be), with no button to minimise or maximise it.
void DropMinimiseAndMaximise(SDL_Window* w, bool resizable) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return;
  constexpr long kFunctions = 1, kDecorations = 2;
  constexpr long kFuncResize = 2, kFuncMove = 4, kFuncClose = 32;
  constexpr long kDecorBorder = 2, kDecorResize = 4, kDecorTitle = 8, kDecorMenu = 16;
  const long hints[5] = {kFunctions | kDecorations,
                         kFuncMove | kFuncClose | (resizable ? kFuncResize : 0),
                         kDecorBorder | kDecorTitle | kDecorMenu | (resizable ? kDecorResize : 0), 0,
                         0};
  ::Display* x = info.info.x11.display;
  const Atom motif = XInternAtom(x, "_MOTIF_WM_HINTS", False);
  XChangeProperty(x, info.info.x11.window, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(hints), 5);
}

// An owned window is a dialog to the window manager, and is told its owner
// before it is first shown, when the window manager decides what it may do.
// A pop-up is no business of the window manager's: it stands above all.
bool CreateWindow(WindowId id, const WindowSpec& spec) {
  SDL_Window* owner = spec.popup ? nullptr : Find(spec.owner);
  Uint32 flags = spec.visible && !owner ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  if (spec.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (!spec.decorated) flags |= SDL_WINDOW_BORDERLESS;
  if (owner) SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
  if (spec.popup) flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
  SDL_Window* w = SDL_CreateWindow(Latin1ToUtf8(spec.title).c_str(), spec.x, spec.y,
                                   spec.width > 0 ? spec.width : 1,
                                   spec.height > 0 ? spec.height : 1, flags);
  if (owner) SDL_ResetHint(SDL_HINT_X11_WINDOW_TYPE);
  if (!w) return false;
  Windows()[id] = w;
  if (owner) {
    SDL_SetWindowModalFor(w, owner);
    if (spec.decorated) DropMinimiseAndMaximise(w, spec.resizable);
    if (spec.visible) SDL_ShowWindow(w);
  }
  return true;
}

void DestroyWindow(WindowId id) {
  if (SDL_Window* w = Find(id)) {
    SDL_DestroyWindow(w);
    Windows().erase(id);
  }
}

void SetTitle(WindowId id, const std::string& utf8) {
  SDL_Window* w = Find(id);
  if (!w) return;
  SDL_SetWindowTitle(w, utf8.c_str());
  // SDL gives X the UTF-8 bytes as WM_NAME of type STRING, which ICCCM
  // defines as Latin-1: the title is written again there in Latin-1 (the
  // system's titles are Latin-1); _NET_WM_NAME keeps the UTF-8.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return;
  const std::string latin1 = velto::text::Utf8ToLatin1(utf8);
  for (const Atom property : {XA_WM_NAME, XA_WM_ICON_NAME}) {
    XChangeProperty(info.info.x11.display, info.info.x11.window, property, XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(latin1.data()),
                    static_cast<int>(latin1.size()));
  }
}

void SetRect(WindowId id, const Rect& r) {
  if (SDL_Window* w = Find(id)) {
    SDL_SetWindowPosition(w, r.x, r.y);
    SDL_SetWindowSize(w, r.width > 0 ? r.width : 1, r.height > 0 ? r.height : 1);
  }
}

Rect GetRect(WindowId id) {
  SDL_Window* w = Find(id);
  if (!w) return Rect{};
  Rect r;
  SDL_GetWindowPosition(w, &r.x, &r.y);
  SDL_GetWindowSize(w, &r.width, &r.height);
  return r;
}

void Show(WindowId id, bool visible) {
  if (SDL_Window* w = Find(id)) {
    if (visible) {
      SDL_ShowWindow(w);
    } else {
      SDL_HideWindow(w);
    }
  }
}

void Raise(WindowId id) {
  if (SDL_Window* w = Find(id)) SDL_RaiseWindow(w);
}

// On X the window manager's transient hint: the window stays above its
// owner.
void SetOwner(WindowId id, WindowId owner) {
  SDL_Window* w = Find(id);
  SDL_Window* above = Find(owner);
  if (w && above) SDL_SetWindowModalFor(w, above);
}

// _NET_WM_STATE_MODAL: written into the window's state before it is mapped
// (the window manager reads it then), asked of the window manager after.
void SetModal(WindowId id, bool modal) {
  SDL_Window* w = Find(id);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!w || !SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return;
  ::Display* x = info.info.x11.display;
  const ::Window window = info.info.x11.window;
  const Atom state = XInternAtom(x, "_NET_WM_STATE", False);
  const Atom modalAtom = XInternAtom(x, "_NET_WM_STATE_MODAL", False);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(x, window, &attributes) && attributes.map_state != IsUnmapped) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = state;
    e.xclient.format = 32;
    e.xclient.data.l[0] = modal ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
    e.xclient.data.l[1] = static_cast<long>(modalAtom);
    e.xclient.data.l[3] = 1;  // a normal application
    XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &e);
    XFlush(x);
    return;
  }
  // The states already set, without the modal one, and it again when asked.
  std::vector<Atom> states;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success && data) {
    if (type == XA_ATOM && format == 32) {
      const auto* atoms = reinterpret_cast<const Atom*>(data);
      for (unsigned long i = 0; i < count; ++i) {
        if (atoms[i] != modalAtom) states.push_back(atoms[i]);
      }
    }
    XFree(data);
  }
  if (modal) states.push_back(modalAtom);
  XChangeProperty(x, window, state, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(states.data()),
                  static_cast<int>(states.size()));
}

void Present(WindowId id, const Canvas& canvas, const Rect& area) {
  SDL_Window* w = Find(id);
  if (!w) return;
  SDL_Surface* target = SDL_GetWindowSurface(w);
  if (!target) return;
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(canvas.pixels.data()), canvas.width, canvas.height, 32,
      canvas.width * 4, SDL_PIXELFORMAT_RGB888);
  if (!source) return;
  SDL_Rect from{area.x, area.y, area.width, area.height};
  SDL_Rect to = from;
  SDL_BlitSurface(source, &from, target, &to);
  SDL_FreeSurface(source);
  SDL_UpdateWindowSurfaceRects(w, &to, 1);
}

bool Screenshot(WindowId id, Canvas* out) {
  SDL_Window* w = Find(id);
  if (!w) return false;
  SDL_Surface* surface = SDL_GetWindowSurface(w);
  if (!surface) return false;
  SDL_Surface* copy = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB888, 0);
  if (!copy) return false;
  out->Resize(copy->w, copy->h, 0);
  SDL_LockSurface(copy);
  for (int y = 0; y < copy->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(copy->pixels) +
                                                        static_cast<size_t>(y) * copy->pitch);
    for (int x = 0; x < copy->w; ++x) {
      out->pixels[static_cast<size_t>(y) * copy->w + x] = row[x] & 0xffffff;
    }
  }
  SDL_UnlockSurface(copy);
  SDL_FreeSurface(copy);
  return true;
}

uint64_t NativeId(WindowId id) {
  SDL_Window* w = Find(id);
  if (!w) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return static_cast<uint64_t>(info.info.x11.window);
}

void MouseEvent(EventKind kind, Uint32 windowId, int x, int y, std::vector<Event>* out,
                Event base = {}) {
  base.kind = kind;
  base.window = IdOfSdl(windowId);
  base.x = x;
  base.y = y;
  if (base.window) out->push_back(base);
}

void Poll(std::vector<Event>* out) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    Event ev;
    switch (e.type) {
      case SDL_QUIT:
        ev.kind = EventKind::Quit;
        out->push_back(ev);
        break;
      case SDL_WINDOWEVENT:
        ev.window = IdOfSdl(e.window.windowID);
        if (!ev.window) break;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: ev.kind = EventKind::Close; break;
          case SDL_WINDOWEVENT_MOVED:
            ev.kind = EventKind::Moved;
            ev.x = e.window.data1;
            ev.y = e.window.data2;
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            ev.kind = EventKind::Resized;
            ev.width = e.window.data1;
            ev.height = e.window.data2;
            break;
          case SDL_WINDOWEVENT_EXPOSED: ev.kind = EventKind::Exposed; break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: ev.kind = EventKind::FocusGained; break;
          case SDL_WINDOWEVENT_FOCUS_LOST: ev.kind = EventKind::FocusLost; break;
          case SDL_WINDOWEVENT_ENTER: ev.kind = EventKind::MouseEnter; break;
          case SDL_WINDOWEVENT_LEAVE: ev.kind = EventKind::MouseLeave; break;
          default: ev.window = 0; break;
        }
        if (ev.window) out->push_back(ev);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        ev.kind = e.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp;
        ev.window = IdOfSdl(e.key.windowID);
        ev.scancode = e.key.keysym.scancode;
        ev.dik = DikFromScancode(ev.scancode);
        // Letters follow the layout, as virtual keys do; every other key is
        // named by its place.
        if (e.key.keysym.sym >= 'a' && e.key.keysym.sym <= 'z') {
          ev.vk = e.key.keysym.sym - 'a' + 'A';
        } else {
          ev.vk = VirtualKeyFromScancode(ev.scancode);
        }
        ev.modifiers = Modifiers(e.key.keysym.mod);
        ev.repeat = e.key.repeat != 0;
        if (ev.window) out->push_back(ev);
        break;
      case SDL_TEXTINPUT:
        ev.kind = EventKind::Text;
        ev.window = IdOfSdl(e.text.windowID);
        ev.text = e.text.text;
        if (ev.window) out->push_back(ev);
        break;
      case SDL_MOUSEMOTION:
        ev.buttons = e.motion.state;
        ev.motionX = e.motion.xrel;
        ev.motionY = e.motion.yrel;
        MouseEvent(EventKind::MouseMove, e.motion.windowID, e.motion.x, e.motion.y, out, ev);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        ev.button = e.button.button;
        ev.clicks = e.button.clicks;
        ev.buttons = SDL_GetMouseState(nullptr, nullptr);
        MouseEvent(e.type == SDL_MOUSEBUTTONDOWN ? EventKind::MouseDown : EventKind::MouseUp,
                   e.button.windowID, e.button.x, e.button.y, out, ev);
        break;
      case SDL_MOUSEWHEEL: {
        int x = 0, y = 0;
        ev.buttons = SDL_GetMouseState(&x, &y);
        ev.wheelX = e.wheel.x;
        ev.wheelY = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
          ev.wheelX = -ev.wheelX;
          ev.wheelY = -ev.wheelY;
        }
        MouseEvent(EventKind::Wheel, e.wheel.windowID, x, y, out, ev);
        break;
      }
      case SDL_DROPFILE:
        ev.kind = EventKind::Drop;
        ev.window = IdOfSdl(e.drop.windowID);
        if (e.drop.file) {
          ev.text = e.drop.file;
          SDL_free(e.drop.file);
        }
        if (ev.window) out->push_back(ev);
        break;
      case SDL_DROPTEXT:
        if (e.drop.file) SDL_free(e.drop.file);
        break;
    }
  }
}

WindowId KeyboardFocus() { return IdOf(SDL_GetKeyboardFocus()); }
WindowId MouseFocus() { return IdOf(SDL_GetMouseFocus()); }

void Focus(WindowId id) {
  if (SDL_Window* w = Find(id)) {
    SDL_RaiseWindow(w);
    SDL_SetWindowInputFocus(w);
  }
}

bool SetRelativeMouse(bool on) { return SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) == 0; }
bool RelativeMouse() { return SDL_GetRelativeMouseMode() == SDL_TRUE; }

void WarpMouse(WindowId id, int x, int y) {
  if (SDL_Window* w = Find(id)) SDL_WarpMouseInWindow(w, x, y);
}

void* SystemCursorHandle(SystemCursor which) {
  SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
  switch (which) {
    case SystemCursor::Arrow: id = SDL_SYSTEM_CURSOR_ARROW; break;
    case SystemCursor::IBeam: id = SDL_SYSTEM_CURSOR_IBEAM; break;
    case SystemCursor::Wait: id = SDL_SYSTEM_CURSOR_WAIT; break;
    case SystemCursor::Crosshair: id = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
    case SystemCursor::SizeNS: id = SDL_SYSTEM_CURSOR_SIZENS; break;
    case SystemCursor::SizeWE: id = SDL_SYSTEM_CURSOR_SIZEWE; break;
    case SystemCursor::SizeAll: id = SDL_SYSTEM_CURSOR_SIZEALL; break;
    case SystemCursor::Hand: id = SDL_SYSTEM_CURSOR_HAND; break;
    case SystemCursor::No: id = SDL_SYSTEM_CURSOR_NO; break;
  }
  return SDL_CreateSystemCursor(id);
}

void* MakeCursor(const char* const* rows, int width, int height, int hotX, int hotY) {
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32,
                                                        SDL_PIXELFORMAT_ARGB8888);
  if (!picture) return nullptr;
  SDL_LockSurface(picture);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(picture->pixels) +
                                            static_cast<size_t>(y) * picture->pitch);
    for (int x = 0; x < width; ++x) {
      const char c = rows[y] ? rows[y][x] : ' ';
      row[x] = c == '#' ? 0xff000000u : c == '.' ? 0xffffffffu : 0u;
    }
  }
  SDL_UnlockSurface(picture);
  SDL_Cursor* cursor = SDL_CreateColorCursor(picture, hotX, hotY);
  SDL_FreeSurface(picture);
  return cursor;
}

void SetCursorHandle(void* cursor) {
  SDL_SetCursor(cursor ? static_cast<SDL_Cursor*>(cursor) : SDL_GetDefaultCursor());
}

void* WindowHandle(WindowId id) { return Find(id); }

uint16_t ModifierState() { return Modifiers(static_cast<Uint16>(SDL_GetModState())); }

// Without the display's lock (display_driver.h): reads nothing of ours but
// the box's description it is given.
int MessageBox(const MessageBoxSpec& spec, void* parent) {
  std::vector<SDL_MessageBoxButtonData> buttons;
  std::vector<std::string> labels;
  labels.reserve(spec.buttons.size());
  for (size_t i = 0; i < spec.buttons.size(); ++i) {
    labels.push_back(Latin1ToUtf8(spec.buttons[i]));
    Uint32 flags = 0;
    if (static_cast<int>(i) == spec.defaultButton) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (static_cast<int>(i) == spec.escapeButton) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    buttons.push_back(SDL_MessageBoxButtonData{flags, static_cast<int>(i), labels.back().c_str()});
  }
  Uint32 flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  switch (spec.kind) {
    case MessageBoxSpec::Error: flags |= SDL_MESSAGEBOX_ERROR; break;
    case MessageBoxSpec::Warning: flags |= SDL_MESSAGEBOX_WARNING; break;
    case MessageBoxSpec::Information: flags |= SDL_MESSAGEBOX_INFORMATION; break;
    case MessageBoxSpec::Plain: break;
  }
  const std::string caption = Latin1ToUtf8(spec.caption);
  const std::string text = Latin1ToUtf8(spec.text);
  SDL_MessageBoxData data{flags, static_cast<SDL_Window*>(parent), caption.c_str(), text.c_str(),
                          static_cast<int>(buttons.size()), buttons.data(), nullptr};
  int pressed = -1;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) return -1;
  return pressed;
}

void SetClipboard(const std::string& utf8) { SDL_SetClipboardText(utf8.c_str()); }

std::string Clipboard() {
  char* text = SDL_GetClipboardText();  // "" when there is none
  std::string copy = text ? text : "";
  SDL_free(text);
  return copy;
}

// SDL sleeps on the X connection and is woken from another thread through
// one of its windows (SDL_PushEvent sends it a message); without a window it
// would poll every millisecond instead, so then it does not wait here.
int Wait(int timeoutMs) {
  if (Windows().empty()) return -1;
  return SDL_WaitEventTimeout(nullptr, timeoutMs < 0 ? -1 : timeoutMs) == 1 ? 1 : 0;
}

void Wake() {
  if (g_wakeEvent == static_cast<Uint32>(-1)) return;
  SDL_Event event{};
  event.type = g_wakeEvent;
  SDL_PushEvent(&event);
}

}  // namespace

const Driver kScreenDriver = {
    "screen",    Start,        CreateWindow,  DestroyWindow,    SetTitle,
    SetRect,     GetRect,      Show,          Raise,            SetOwner,     Present,
    Screenshot,  NativeId,     Poll,          KeyboardFocus,    MouseFocus,
    Focus,       ModifierState, SetRelativeMouse, RelativeMouse, WarpMouse,   SystemCursorHandle,
    MakeCursor,  SetCursorHandle, WindowHandle, MessageBox, SetClipboard, Clipboard,
    Wait,        Wake,         SetModal,
};

}  // namespace display::detail
