// Internal to the window-system stand-in: the window table, the thread
// queues, the painting state and the calls its source files share with each
// other. Not for users of the stand-in.
#pragma once

#include "platform/display/display.h"
#include "platform/win32/win32.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace win32::detail {

// A control's own state: one pointer in every window, typed by the
// control's class (null for other windows).
struct ControlState {
  virtual ~ControlState() = default;
};

// The state of an "edit" control.
struct EditState : ControlState {
  uint32_t selStart = 0;  // selStart <= selEnd <= text length
  uint32_t selEnd = 0;
  uint32_t limit = 30000;  // the platform's default text limit
  HFONT font = nullptr;
  uint32_t anchor = 0;      // where a mouse or shift selection started
  uint32_t firstLine = 0;   // the top line shown
  int scrollX = 0;          // pixels scrolled to the left
  bool scrollToCaret = false;  // bring the caret into view at the next paint
  // Where each line starts (after "\n"); kept for long texts, rebuilt when
  // text other than an append at the end changes.
  std::vector<uint32_t> lineStarts{0};
  size_t indexedLength = 0;  // how much of the text lineStarts covers
  // One level of undo: the text and selection before the last change made
  // through the control (typing, Delete, cut, paste, clear); undoing swaps
  // them with the present ones, so that a second undo redoes.
  std::string undoText;
  uint32_t undoStart = 0, undoEnd = 0;
  bool canUndo = false;
  bool typing = false;       // the last change was typing: more typing joins it
  int widest = 0;            // the widest line's width in pixels, for the horizontal bar
  size_t measuredLines = 0;  // lines measured for widest (the last one may grow)
  bool textChanged = false;  // the text changed: the parent hears EN_CHANGE
};

// What drawing on a window's context uses (reset by GetDC and BeginPaint).
struct DrawState {
  HFONT font = nullptr;
  uint32_t textColor = 0x000000;  // 0xRRGGBB
  uint32_t backColor = 0xffffff;
  bool opaque = true;  // OPAQUE or TRANSPARENT text background
  HBRUSH brush = nullptr;
  bool clipped = false;  // drawing only inside clip (client coordinates)
  RECT clip{0, 0, 0, 0};
  uint32_t dcBrush = 0xffffff;  // what the DC_BRUSH stock brush fills with
};

// A top-level window's display window and canvas (a headless driver's window
// when there is no display).
struct ScreenWindow {
  display::WindowId id = 0;
  display::Canvas canvas;  // the client area; drawn on by any thread, with the lock
  // What is presented, copied from the canvas under the lock: only the
  // owner's thread touches it, without the lock.
  display::Canvas presenting;
  display::Rect toPresent;  // drawn outside a paint, not yet presented
  DWORD lastPaint = 0;
  bool painted = false;  // the first paint happened
  POINT lastMouse{-1, -1};
  // What the display was last told, so that only changes are passed on.
  display::Rect shownRect;
  bool shownVisible = false;
  std::string shownTitle;
};

// A window's own scroll bar (WS_HSCROLL, WS_VSCROLL), as SCROLLINFO gives it.
struct ScrollBarState {
  int min = 0, max = 100;
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;  // the thumb's place while it is dragged
  bool tracking = false;
};

struct Window {
  HWND handle = nullptr;
  std::string className;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HMENU menu = nullptr;  // a child's control identifier
  HWND parent = nullptr;  // parent of a child, owner of a popup
  std::vector<HWND> children;  // children and owned windows, in creation order
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, width = 0, height = 0;
  LONG_PTR userData = 0;
  DWORD thread = 0;  // the owner
  bool destroying = false;
  std::string text;  // the window text; an edit control's contents
  std::unique_ptr<ControlState> control;  // a control's state (edit.cpp)
  RECT invalid{0, 0, 0, 0};  // the part to paint, client coordinates; empty when none
  bool erase = false;
  DrawState draw;
  std::unique_ptr<ScreenWindow> screen;  // top-level windows, on a display or headless
  HMENU menuBar = nullptr;    // a top-level window's menu bar
  bool frameInvalid = false;  // the non-client area is to be painted again
  ScrollBarState bars[2];     // SB_HORZ, SB_VERT
};

// A cross-thread SendMessageA waiting for the owner's thread.
struct ThreadQueue;
struct SentMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  bool done = false;
  std::shared_ptr<ThreadQueue> sender;
};

// An event of the display for one of the thread's top-level windows, turned
// into window messages on that thread (screen.cpp).
struct Input {
  HWND top;
  display::Event event;
};

struct ThreadQueue {
  std::deque<MSG> posted;
  std::deque<Input> input;  // from the display, not yet turned into messages
  std::deque<SentMessage*> sent;  // owned by the waiting senders
  bool quit = false;
  int quitCode = 0;
  bool alive = true;
  HWND focus = nullptr;
  HWND capture = nullptr;  // the window holding the mouse, per thread
  BYTE keys[256] = {};  // GetKeyState: 0x80 down, 0x01 toggled
  // Waking the thread (WakeLocked): counted, so that a waiter that checked
  // its queue sees whatever came after; the thread sleeps on `wake`, or on
  // the display while `displayWait` (it reads the display's events).
  std::condition_variable wake;
  uint64_t wakeups = 0;
  bool displayWait = false;
  int servingWaits = 0;  // inside WaitServingSends
};

struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

struct State {
  std::mutex mutex;  // guards everything below; never held while a procedure runs
  std::map<std::string, WNDCLASSA, CaseLess> classes;
  std::map<uintptr_t, std::shared_ptr<Window>> windows;  // by handle, creation order
  uintptr_t nextHandle = 0x10010;
  std::map<DWORD, std::shared_ptr<ThreadQueue>> threads;
  WaitHook hook{};
  POINT cursorPos{0, 0};  // on the screen
  HCURSOR cursor = nullptr;
  uint32_t editMaximum = 0xffffffffu;  // what EM_LIMITTEXT 0 gives a multi-line edit
};

// Never destroyed, so windows may still be used while the process ends.
State& GetState();

// With the state's mutex held: the window, or null for a dead handle.
std::shared_ptr<Window> FindLocked(HWND hwnd);
// The same, setting ERROR_INVALID_WINDOW_HANDLE for a dead handle.
std::shared_ptr<Window> FindOrFailLocked(HWND hwnd);

// With the state's mutex held: the calling thread's queue, made on first use.
std::shared_ptr<ThreadQueue> MyQueueLocked();

// With the state's mutex held: something for the thread arrived (a send, a
// post, an event, a paint or present to do, a finished send): it stops
// sleeping.
void WakeLocked(ThreadQueue& queue);
// With the state's mutex held: sleeps until the thread is woken after
// `seen` (the queue's wakeups when it last looked at its queue), or
// timeoutMs have passed (-1: no limit). The thread that reads the display's
// events sleeps on the display and reads them when it wakes (handing each to
// its window's thread); the lock is given up meanwhile. No polling. False
// when the time was up.
bool SleepLocked(std::unique_lock<std::mutex>& lock, ThreadQueue& mine, uint64_t seen,
                 int timeoutMs);

// With the state's mutex held: runs the oldest send made to the calling
// thread (mine, not empty); the lock is released meanwhile.
void ServeOneLocked(std::unique_lock<std::mutex>& lock, ThreadQueue& mine);

// With the state's mutex held: the window's top-left corner on the screen.
POINT ScreenOriginLocked(const Window& w);
// With the state's mutex held: the queue of a thread, null when it has ended.
std::shared_ptr<ThreadQueue> QueueOfThreadLocked(DWORD thread);
bool ContainsPoint(const Window& w, POINT client);
// With the state's mutex held: the deepest visible descendant of w (or w)
// under the client point of w.
HWND DeepestLocked(const Window& w, POINT client);
// A drop of these files, alive until DragFinish.
HDROP NewDrop(const std::vector<std::string>& paths);

// The "edit" class's procedure (edit.cpp).
LRESULT CALLBACK EditWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// --- the standard controls (controls.cpp) ------------------------------------------

// The procedures of the "button", "static" and "listbox" classes.
LRESULT CALLBACK ButtonWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ListBoxWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Whether the class is one of the built-in ones, which cannot be unregistered.
bool BuiltInClass(const char* className);
// Tells the control's parent (WM_COMMAND: the control's identifier and the
// notification, lParam the control). Never with the lock.
void NotifyParent(HWND control, WORD notification);

// A text with a mnemonic as menus, buttons and statics show it: "&&" is "&",
// "&x" underlines x (the first such is the mnemonic).
struct MnemonicText {
  std::string shown;
  char mnemonic = 0;  // upper case (ASCII letters); 0 for none
  size_t at = 0;      // its position in shown
};
MnemonicText ParseMnemonic(std::string_view text);
// The line under the mnemonic of text drawn at (x, y) in the font; empty
// when it has none.
RECT MnemonicUnderline(const MnemonicText& text, display::Font* font, int x, int y);

// --- the display (screen.cpp, paint.cpp) ---------------------------------------

// Whether windows are shown on a display (decided once).
bool OnScreen();
// Top-level windows: give the window its display window (never with the lock).
void AttachScreen(HWND hwnd);
void DetachScreen(HWND hwnd);
// The window's place, size, title or visibility changed (never with the lock).
void ScreenWindowChanged(HWND hwnd);
// Reads the display's events into the queues of the windows' threads.
void PumpDisplay();
// With the lock held: turns one queued display event into messages; the
// lock is given up meanwhile. False when there was none.
bool TranslateOneInputLocked(std::unique_lock<std::mutex>& lock, ThreadQueue& mine);
// With the lock held: paints the calling thread's windows that need it and
// are due (every window when force). The lock is given up meanwhile. Returns
// the milliseconds until the next paint is due, or -1 when none waits.
int PaintDueLocked(std::unique_lock<std::mutex>& lock, bool force);
// Marks the window to be painted again (the whole window when rect is null).
void InvalidateLocked(Window& w, const RECT* rect, bool erase);
// The top-level window that holds w (w itself for a top-level window).
std::shared_ptr<Window> TopLocked(const std::shared_ptr<Window>& w);
// Shows the cursor on the display (never with the lock).
void ShowCursorOnScreen(HCURSOR cursor);
// Whether inner is top or lies in it (as a child of a child...); without the lock.
bool IsInside(HWND inner, HWND top);
// On a display, the top-level window's display window is raised and given
// the keyboard; headless nothing (never with the lock).
void RaiseOnScreen(HWND top);
// The font's display face (the default face for null).
display::Font* DisplayFont(HFONT font);
// DrawFrameControl's push button, and WM_ERASEBKGND's class brush (paint.cpp).
void DrawButtonFrame(HDC dc, const RECT& rect, bool pushed);
bool EraseWithClassBrush(HWND hwnd);
// MessageBoxA on the display (screen.cpp): the answer, as IDOK, IDCANCEL...
int ShowBoxOnScreen(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// One translation of keys for the display's and the tests' key presses: the
// thread's key state follows a key (and its generic VK_SHIFT, VK_CONTROL or
// VK_MENU) going down or up; the character that translation makes of a key
// that types no text (Enter, backspace, Esc, Tab; with Ctrl held only Enter,
// as a line feed), 0 for any other.
void KeyStateChangedLocked(ThreadQueue& queue, WPARAM vk, bool down);
WPARAM GenericVirtualKey(WPARAM vk);
// The toggled state of Caps Lock and Num Lock as the display's modifiers
// (display::kCapsLock, kNumLock) give it.
void LockKeysFromDisplayLocked(ThreadQueue& queue, uint16_t modifiers);
int CharacterOfKey(WPARAM vk, bool control);
// Frees a solid brush; false for a handle that is none.
bool DeleteBrush(HGDIOBJ object);

// --- memory contexts and bitmaps (memdc.cpp) --------------------------------------

// With the lock held: a memory context's drawing state and the pixels of the
// bitmap selected into it; false for what is no memory context.
bool MemoryContextLocked(HDC dc, DrawState** draw, display::Canvas** canvas);
// With the lock held: SelectObject of what is a bitmap (false for anything
// else); previous gets the bitmap selected before, or null when dc is no
// memory context or the bitmap is selected into another.
bool SelectBitmapLocked(HDC dc, HGDIOBJ object, HGDIOBJ* previous);
// Frees a bitmap that is not selected; false otherwise.
bool DeleteBitmap(HGDIOBJ object);

// Stock objects, icons and cursors (GetStockObject, LoadIconA, LoadCursorA
// with no module): fixed handles from this base, never freed. The stock
// brushes are the first, numbered as WHITE_BRUSH .. NULL_BRUSH.
constexpr uintptr_t kStockObjectBase = 0x30000;

// --- the non-client area (nonclient.cpp) and menus (menu.cpp) ----------------

constexpr int kMenuBarHeight = 20;  // GetSystemMetrics(SM_CYMENU)
constexpr int kScrollBarSize = 16;  // SM_CXVSCROLL, SM_CYHSCROLL and the arrows

// With the lock held: the client area in the window's own coordinates (the
// menu bar above it, a child's border around it, the scroll bars beside it).
RECT ClientInWindowLocked(const Window& w);
// With the lock held: the client area's size as WM_SIZE's lParam.
LPARAM ClientSizeLocked(const Window& w);
// With the lock held: the client area's top-left corner on the screen.
POINT ClientOriginLocked(const Window& w);
// Marks the non-client area to be painted again.
void InvalidateFrameLocked(Window& w);
// Paints the window's non-client area, if it has one (never with the lock).
void PaintNonClient(HWND hwnd);
// What part of the window lies at the screen point: HTCLIENT, HTMENU,
// HTVSCROLL, HTHSCROLL, HTBORDER or HTNOWHERE. Without the lock.
int HitTest(HWND hwnd, POINT screen);
// A mouse message for *target at the screen point becomes its non-client
// form (WM_NCLBUTTONDOWN..., wParam the hit-test code, lParam the screen
// point) when the point lies on target's non-client area and no window holds
// the capture, or when the thread drags a scroll bar (then *target becomes
// the bar's window); false when it stays a client message. Without the lock.
bool ToNonClient(HWND* target, UINT* message, WPARAM* wParam, LPARAM* lParam, POINT screen);
// The window whose scroll bar the calling thread drags, or null.
HWND ScrollBarDragWindow();
// DefWindowProcA's share of the non-client messages, the menu keys and the
// context menu; false for other messages.
bool DefaultNonClient(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// Drawing straight onto a top-level window's canvas, for what the stand-in
// draws itself (menus, the non-client area).
struct Painter {
  display::Canvas* canvas = nullptr;
  int x = 0, y = 0;   // the origin on the canvas
  display::Rect clip;  // on the canvas
  void Fill(const RECT& r, uint32_t rgb) const;
  // A one-pixel edge around r: its top and left in one colour, its bottom
  // and right in the other (raised or sunken).
  void Edge(const RECT& r, uint32_t topLeft, uint32_t bottomRight) const;
  void Text(int x, int y, std::string_view latin1, uint32_t rgb, display::Font* font) const;
};
// With the lock held: a painter with its origin at the window's top-left
// corner (client false) or its client area's, whose drawing is presented
// with the window's next paint. False for a window without a canvas.
bool PainterLocked(const std::shared_ptr<Window>& w, bool client, Painter* painter);
// The system colour as 0xRRGGBB.
uint32_t SystemColor(int index);

// The menu pop-ups' window class, "#32768" (menu.cpp).
LRESULT CALLBACK MenuWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The window's menu bar height (0 without one), and its drawing.
int MenuBarHeightLocked(const Window& w);
void PaintMenuBarLocked(const Painter& painter, const Window& w, display::Font* font);
// The menu bar item under the point (window coordinates), -1 for none.
int MenuBarItemAtLocked(const Window& w, POINT at, display::Font* font);
// Runs the menu bar's loop from the item: its pop-up opened when asked, with
// its first item selected when asked (as the keyboard does).
void TrackMenuBar(HWND top, int item, bool open, bool selectFirst);
// DefWindowProcA's keys for the menu bar (Alt+mnemonic, F10, Alt alone):
// true when the key opened it.
bool MenuKey(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Alt pressed and released alone opens the menu bar: the translation of the
// display's keys reports each key here.
void NoteKeyForMenu(WPARAM vk, bool down);
// A request to close a window of the calling thread (the window manager's
// close button, or its Alt+F4): it ends the thread's menu mode, as a click
// elsewhere does, and an Alt held meanwhile was not pressed alone (the
// window manager keeps the F4 of Alt+F4 to itself, and a busy thread reads
// the Close before the Alt's release).
void CloseRequestedForMenu();
// The visible, enabled pop-up that the window owns (a modal dialog up over a
// disabled window), or null.
HWND EnabledOwnedPopup(HWND top);
// What a font was made from (CreateFontIndirectA); false for a handle that is
// no live font.
bool FontDescriptionOf(HFONT font, LOGFONTA* description);
// The description a module cursor was loaded from, with its module's name
// (either may be null); false for the system's own cursors.
bool CursorDescriptionOf(HCURSOR cursor, CursorResource* description, std::string* moduleName);

}  // namespace win32::detail
