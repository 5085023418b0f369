// The display back end of the stand-ins: the one place that talks to a real
// screen. The window system (platform/win32), the input devices
// (platform/dinput), the frames (platform/mfc) and the canvas
// (platform/raster) map their own interfaces onto this one; nothing outside
// platform/ sees it.
//
// Two drivers serve the same calls (display_driver.h):
//   "screen"    real top-level windows, keyboard, mouse, drops and message
//               boxes on an X (or Wayland) display, through SDL2;
//   "headless"  windows that exist only in memory: what is presented is kept
//               (so screenshots work), no event ever arrives, message boxes
//               answer with their default button.
// The driver is chosen once, at the first call: "screen" when DISPLAY or
// WAYLAND_DISPLAY is set and VELTO_DISPLAY is not "none"; otherwise (or when
// the screen cannot be opened) "headless". Only a real screen counts: SDL
// never falls back on an invisible driver of its own. VELTO_DISPLAY=screen
// insists on the screen: failing to open it is then reported by Start(), as
// is any other value of VELTO_DISPLAY (the headless driver then serves).
//
// Pixels are 32-bit 0x00RRGGBB, rows top to bottom. Text is Latin-1 (one
// character per byte), drawn with a DejaVu font found through fontconfig.
//
// Threads: every call may be made from any thread; the calls are serialised,
// but a message box waits for its button without the lock (it blocks its own
// thread only). The screen's events are read by one thread, the one that owns
// the windows on it (that made the oldest window alive; when it ends, or its
// windows are gone, the maker of the next): Pump() on that thread
// reads them and delivers them, with the posted ones, to the handler
// registered for the event's window (or to the watchers); a handler that
// needs another thread hands the event on itself. Pump() on any other thread
// delivers the posted events only. WaitForEvents() sleeps until there is
// something to pump: no polling while nothing happens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#define VELTO_DISPLAY_API __attribute__((visibility("default")))

namespace display {

// --- start-up -----------------------------------------------------------------

enum class Mode { Headless, Screen };

// Chooses the driver (at the first call) and starts it. False when the screen
// was demanded (VELTO_DISPLAY=screen) but could not be opened; the headless
// driver then serves.
VELTO_DISPLAY_API bool Start();
VELTO_DISPLAY_API Mode CurrentMode();
// "screen" or "headless".
VELTO_DISPLAY_API const char* DriverName();
// Why the screen could not be opened, naming the display (empty when it was,
// or was not tried).
VELTO_DISPLAY_API std::string StartError();
// Why no screen serves, as one line for a program that needs a window: the
// StartError(), or why no screen was tried (no DISPLAY or WAYLAND_DISPLAY,
// VELTO_DISPLAY=none). Empty when the screen serves.
VELTO_DISPLAY_API std::string NoScreenReason();

// --- rectangles and pixels ----------------------------------------------------

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
};
VELTO_DISPLAY_API Rect Intersect(const Rect& a, const Rect& b);
// The smallest rectangle holding both (an empty one adds nothing).
VELTO_DISPLAY_API Rect Union(const Rect& a, const Rect& b);

constexpr uint32_t Rgb(int r, int g, int b) {
  return (static_cast<uint32_t>(r & 0xff) << 16) | (static_cast<uint32_t>(g & 0xff) << 8) |
         static_cast<uint32_t>(b & 0xff);
}

// A picture in memory that windows are painted into. Drawing is clipped to
// the canvas and to the clip rectangle given.
struct VELTO_DISPLAY_API Canvas {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // width * height

  void Resize(int w, int h, uint32_t fill);
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  void Fill(const Rect& r, uint32_t color, const Rect& clip);
  // A one-pixel outline inside r.
  void Frame(const Rect& r, uint32_t color, const Rect& clip);
  // Copies a picture of w x h pixels (rows of `stride` pixels) to x, y.
  void Blit(int x, int y, const uint32_t* source, int w, int h, int stride, const Rect& clip);
  Rect Bounds() const { return Rect{0, 0, width, height}; }
};

// --- text ---------------------------------------------------------------------

struct FontSpec {
  int pixelHeight = 13;  // the height of the characters, in pixels
  bool bold = false;
  bool italic = false;
  bool monospace = false;
};
struct Font;  // owned by the display; alive until the process ends

// The DejaVu font of that description (Sans or Sans Mono), opened once and
// shared; null when no font file could be found or read.
VELTO_DISPLAY_API Font* OpenFont(const FontSpec& spec);
// The path of the font file fontconfig gave for the family ("DejaVu Sans",
// "DejaVu Sans Mono"); empty when there is none.
VELTO_DISPLAY_API std::string FindFontFile(const char* family, bool bold, bool italic);
// Distance between two lines of text, and the part above the base line.
VELTO_DISPLAY_API int LineHeight(Font* font);
VELTO_DISPLAY_API int Ascent(Font* font);
// Width of the text when drawn (each byte one Latin-1 character).
VELTO_DISPLAY_API int TextWidth(Font* font, std::string_view latin1);
// Draws the text with its top-left corner at x, y. Returns the x after it.
VELTO_DISPLAY_API int DrawText(Canvas& canvas, Font* font, int x, int y, std::string_view latin1,
                               uint32_t color, const Rect& clip);
// The number of leading bytes of the text that fit in `width` pixels, rounding
// to the nearest character edge (for placing a caret at a mouse position).
VELTO_DISPLAY_API size_t CharactersBefore(Font* font, std::string_view latin1, int width);

// --- windows ------------------------------------------------------------------

typedef uint32_t WindowId;  // 0: no window

struct WindowSpec {
  std::string title;  // Latin-1
  int x = 0, y = 0;   // of the client area, on the screen
  int width = 1, height = 1;
  bool visible = false;
  bool resizable = true;
  bool decorated = true;  // title bar and borders from the window manager
  bool acceptsDrops = false;
  WindowId owner = 0;  // an owned window (a dialog) stays above its owner
  // A menu or tool tip: placed exactly, never managed by the window manager
  // nor given the focus (decorated is ignored).
  bool popup = false;
};
VELTO_DISPLAY_API WindowId CreateWindow(const WindowSpec& spec);
VELTO_DISPLAY_API void DestroyWindow(WindowId window);
VELTO_DISPLAY_API void SetTitle(WindowId window, std::string_view latin1);
VELTO_DISPLAY_API void SetWindowRect(WindowId window, const Rect& clientOnScreen);
// The client area on the screen, as the window manager placed it.
VELTO_DISPLAY_API Rect GetWindowRect(WindowId window);
VELTO_DISPLAY_API void ShowWindow(WindowId window, bool visible);
VELTO_DISPLAY_API void RaiseWindow(WindowId window);
// The window stays above its owner (an owned window: a dialog, a tool
// window), as the window manager keeps transient windows.
VELTO_DISPLAY_API void SetOwner(WindowId window, WindowId owner);
// A modal window (an owned dialog whose owner takes no input meanwhile) is
// marked so for the window manager (_NET_WM_STATE_MODAL on X), which then
// keeps it above its owner and gives it the focus in the owner's place.
VELTO_DISPLAY_API void SetModal(WindowId window, bool modal);
// Puts the rectangle `area` of the canvas (the window's whole client area,
// canvas pixel x, y is client pixel x, y) on the screen.
VELTO_DISPLAY_API void Present(WindowId window, const Canvas& canvas, const Rect& area);
// What the window shows now (the last presented pixels in the headless
// driver; the window's surface on a screen). False for a dead window.
VELTO_DISPLAY_API bool Screenshot(WindowId window, Canvas* out);
// The X window id (0 when there is none: headless, Wayland), for tools that
// drive the window from outside (xdotool).
VELTO_DISPLAY_API uint64_t NativeId(WindowId window);

// --- events -------------------------------------------------------------------

enum class EventKind {
  Close,         // the window manager's close button
  Moved,         // x, y: the client area's new place on the screen
  Resized,       // width, height: the new client size
  Exposed,       // the window must be presented again
  FocusGained,   // keyboard focus
  FocusLost,
  KeyDown,       // scancode, vk, dik, modifiers, repeat
  KeyUp,
  Text,          // text: typed text, UTF-8
  MouseMove,     // x, y in the client area; motionX, motionY; buttons held
  MouseDown,     // button (1 left, 2 middle, 3 right), x, y, clicks
  MouseUp,
  Wheel,         // wheelX, wheelY (positive: away from the user), x, y
  MouseEnter,
  MouseLeave,
  Drop,          // text: the path of one dropped file (one event per file)
  Quit,          // the whole program was asked to end (no window)
};

struct Event {
  EventKind kind = EventKind::Close;
  WindowId window = 0;
  int x = 0, y = 0;
  int width = 0, height = 0;
  int scancode = 0;      // the key's place (its USB usage; layout independent)
  int vk = 0;            // its virtual key (letters follow the layout; keys.h)
  int dik = 0;           // its DirectInput key code (keys.h)
  uint16_t modifiers = 0;  // Modifier bits
  bool repeat = false;
  int button = 0;
  int clicks = 0;
  uint32_t buttons = 0;  // bit (button - 1) for each button held
  int wheelX = 0, wheelY = 0;
  int motionX = 0, motionY = 0;  // relative mouse motion, without limits
  std::string text;
};

enum Modifier : uint16_t {
  kShift = 0x0001,
  kControl = 0x0002,
  kAlt = 0x0004,
  kGui = 0x0008,
  kCapsLock = 0x0010,
  kNumLock = 0x0020,
};

typedef void (*EventHandler)(const Event& event, void* context);

// The handler of one window's events (replaces an earlier one; null removes).
VELTO_DISPLAY_API void SetWindowHandler(WindowId window, EventHandler handler, void* context);
// A watcher sees every event, before the window's handler. Returns a number
// for RemoveWatcher.
VELTO_DISPLAY_API int AddWatcher(EventHandler handler, void* context);
VELTO_DISPLAY_API void RemoveWatcher(int watcher);
// Reads the events that arrived and delivers them; returns how many. Never
// waits. The lock is not held while handlers run.
VELTO_DISPLAY_API int Pump();
// Queues an event as if the screen had sent it; the next Pump delivers it
// after the screen's own. A key event's missing vk and dik are filled in
// from its scan code. For tests, and for what the screen cannot send
// under a test server (files dropped from a file manager).
VELTO_DISPLAY_API void PostEvent(const Event& event);
// Sleeps until Pump() has something to deliver (on the thread that reads the
// screen's events: an event of the screen; on any thread: a PostEvent), until
// Wake() is called, or until timeoutMs have passed (-1: no limit; 0: only
// looks). True unless the time was up. It may return early: callers check
// what they wait for and wait again.
VELTO_DISPLAY_API bool WaitForEvents(int timeoutMs);
// Ends the WaitForEvents() in progress, or else the next one, from any thread.
VELTO_DISPLAY_API void Wake();
// Whether the calling thread reads the screen's events (see Threads above).
// Takes no lock: callers may hold locks of their own.
VELTO_DISPLAY_API bool IsEventThread();

// --- mouse, keyboard, cursors -----------------------------------------------

// The window with the keyboard focus, and the one under the mouse (0: none of
// ours).
VELTO_DISPLAY_API WindowId KeyboardFocus();
VELTO_DISPLAY_API WindowId MouseFocus();
// The modifier keys held and the lock keys on (Modifier bits), as the
// display knows them now; 0 headless.
VELTO_DISPLAY_API uint16_t ModifierState();
// The focus goes to the window (its window manager permitting).
VELTO_DISPLAY_API void FocusWindow(WindowId window);
// Relative mouse mode: the cursor is hidden and held, motion is reported
// without limits. False when the driver cannot.
VELTO_DISPLAY_API bool SetRelativeMouse(bool on);
VELTO_DISPLAY_API bool RelativeMouse();
// Moves the mouse to the client point of the window.
VELTO_DISPLAY_API void WarpMouse(WindowId window, int x, int y);

typedef uint32_t CursorId;  // 0: the system arrow
enum class SystemCursor { Arrow, IBeam, Wait, Crosshair, SizeNS, SizeWE, SizeAll, Hand, No };
VELTO_DISPLAY_API CursorId GetSystemCursor(SystemCursor which);
// A cursor from rows of width characters: '#' black, '.' white, ' ' clear.
VELTO_DISPLAY_API CursorId CreateCursor(const char* const* rows, int width, int height, int hotX,
                                        int hotY);
VELTO_DISPLAY_API void SetCursor(CursorId cursor);
VELTO_DISPLAY_API CursorId CurrentCursor();

// --- message boxes ----------------------------------------------------------

struct MessageBoxSpec {
  std::string caption, text;  // Latin-1
  std::vector<std::string> buttons;  // left to right; their index is the answer
  int defaultButton = 0;   // Enter
  int escapeButton = -1;   // Esc; -1: none
  enum Kind { Plain, Information, Warning, Error } kind = Plain;
  WindowId parent = 0;
};
// Shows a modal box and waits for a button; returns its index (the default
// button in the headless driver; -1 when the box could not be shown). Only
// the calling thread waits: other threads go on using the display (a second
// box waits for the first to close).
VELTO_DISPLAY_API int ShowMessageBox(const MessageBoxSpec& spec);

// --- the clipboard ------------------------------------------------------------

// The clipboard's text, Latin-1 (characters outside Latin-1 are dropped): on
// a screen the display's clipboard, shared with other programs; headless a
// text in memory.
VELTO_DISPLAY_API void SetClipboardText(std::string_view latin1);
VELTO_DISPLAY_API std::string ClipboardText();
VELTO_DISPLAY_API bool HasClipboardText();

// --- text conversion ----------------------------------------------------------

// The system's text and the display's (platform/text/latin1.h).
VELTO_DISPLAY_API std::string Latin1ToUtf8(std::string_view latin1);
// Characters outside Latin-1 (and malformed bytes) are dropped.
VELTO_DISPLAY_API std::string Utf8ToLatin1(std::string_view utf8);

// --- pictures -----------------------------------------------------------------

// Writes the canvas as a 24-bit BMP file; false when it cannot be written.
VELTO_DISPLAY_API bool SaveBmp(const Canvas& canvas, const char* path);

}  // namespace display
