// Hooks for tests of code that runs on the window-system stand-in: what it
// recorded (message boxes, debugger output), what tests inject (the clocks),
// and a look at windows and fonts that the real system keeps to itself.
#pragma once

#include "platform/display/display.h"
#include "platform/win32/win32.h"

#include <cstdint>
#include <string>
#include <vector>

namespace win32::test {

struct MessageBoxRecord {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
};

// Every message box shown since the last call, oldest first; clears the record.
VELTO_WIN32_API std::vector<MessageBoxRecord> TakeMessageBoxes();
// Whether MessageBoxA also prints caption and text to stderr (the default).
VELTO_WIN32_API void SetMessageBoxEcho(bool echo);

// While capturing, OutputDebugStringA texts are kept; Take returns and clears them.
VELTO_WIN32_API void CaptureDebugOutput(bool capture);
VELTO_WIN32_API std::string TakeDebugOutput();

enum class Clock { TickCount, TimeGetTime };
// Stops the clock at ms; RunClock lets it follow real time again.
VELTO_WIN32_API void SetClock(Clock clock, DWORD ms);
VELTO_WIN32_API void RunClock(Clock clock);

// The window's class name as registered (the built-in edit class is "edit"),
// its children and owned windows in creation order, its position and size
// relative to its parent; empty results for a dead handle.
VELTO_WIN32_API std::string ClassName(HWND hwnd);
VELTO_WIN32_API std::vector<HWND> Children(HWND hwnd);
VELTO_WIN32_API RECT WindowRect(HWND hwnd);
// Handles of every window alive, in creation order.
VELTO_WIN32_API std::vector<HWND> LiveWindows();

// The description a font was created with; false for a handle that is not a
// live font.
VELTO_WIN32_API bool FontDescription(HFONT font, LOGFONTA* description);
VELTO_WIN32_API int LiveFontCount();

}  // namespace win32::test

// --- input, cursors, drawing and dropped files --------------------------------

namespace win32::test {

// Moves the mouse to the screen point and sends message (WM_MOUSEMOVE,
// WM_LBUTTONDOWN, ...) to the window that gets it: the calling thread's
// capture window, or else the window under the point, which is first sent
// WM_SETCURSOR (HTCLIENT). The position is given relative to that window's
// client area, as two signed 16-bit halves. Returns the procedure's result;
// 0 when no window gets the message.
VELTO_WIN32_API LRESULT SendMouse(UINT message, int screenX, int screenY);
// Sets the cursor position without sending anything.
VELTO_WIN32_API void SetCursorPosition(int screenX, int screenY);
// The cursor last set with SetCursor.
VELTO_WIN32_API HCURSOR CurrentCursor();
// The description a cursor was loaded from, with its module's name; false
// for a handle that is no module cursor (the system's own cursors).
VELTO_WIN32_API bool CursorDescription(HCURSOR cursor, CursorResource* description,
                                       std::string* moduleName);

// --- a person's keyboard ---
// Keys and text come as a person's come from the display: as display events
// for the display window of the window's top-level window (the display's
// watchers see them too), handed at once to the queue of that window's
// thread. Its message loop (GetMessageA, PeekMessageA) translates them as it
// does every key of the display, in one place (screen.cpp): the key state
// (the left or right key and the generic one; a press of Caps Lock or Num
// Lock toggles its lock), WM_KEYDOWN, or WM_SYSKEYDOWN while Alt is held, to
// the focus window when it lies in that top-level window (else to the
// top-level window), the WM_CHAR of Enter, backspace, Esc and Tab
// (Ctrl+Enter: a line feed; none with Alt), Alt noted for the menu bar; a
// disabled window gets none. The keyboard is one for the process, as a
// person's is: a key stays down until it is let go, and every key event
// carries the modifiers held and the lock keys' state (off at first
// headless, the display's on a screen). Shift, Ctrl and Alt named by their
// generic keys are their left keys. Nothing arrives for a window that has no
// top-level window alive. Any thread.
VELTO_WIN32_API void PostKey(HWND window, WPARAM virtualKey, bool down);
// The key pressed and released with the modifiers (FSHIFT, FCONTROL, FALT)
// held around it: their keys go down first, in that order, and up after it.
VELTO_WIN32_API void PostKeyPress(HWND window, WPARAM virtualKey, BYTE modifiers);
// Typed text (UTF-8), as the display's text input brings it: one WM_CHAR per
// Latin-1 character.
VELTO_WIN32_API void PostText(HWND window, const std::string& utf8);

// The same to the calling thread's focus window, then its messages served
// (PeekMessageA and DispatchMessageA until none is left), as a plain message
// loop serves them: PressKey presses the key (with Alt held: alt); TypeText
// types Latin-1 text, a line feed pressed as Enter; HoldKey holds a key down
// or lets it go (Ctrl, Shift, Alt held while a test presses keys: the focus
// window gets its WM_KEYDOWN or WM_KEYUP). Nothing without a focus window.
VELTO_WIN32_API void PressKey(WPARAM virtualKey, bool alt = false);
VELTO_WIN32_API void TypeText(const std::string& text);
VELTO_WIN32_API void HoldKey(WPARAM virtualKey, bool down);

// Drops the files on the window: WM_DROPFILES when it accepts files (the
// drop is freed afterwards unless the window finished it). Returns whether it
// accepted them.
VELTO_WIN32_API bool DropFiles(HWND hwnd, const std::vector<std::string>& paths);

struct FrameDrawing {
  HWND window;
  RECT rect;
  UINT type;
  UINT state;
};
// Every frame drawn since the last call, oldest first; clears the record.
VELTO_WIN32_API std::vector<FrameDrawing> TakeFrameDrawings();

// What EM_LIMITTEXT with 0 gives a multi-line edit control (the platform's
// maximum; 0xFFFFFFFF by default), so that tests can overflow it.
VELTO_WIN32_API void SetEditTextMaximum(uint32_t maximum);

// Blocks until a send from another thread waits for the calling thread,
// without serving it (to force an interleaving).
VELTO_WIN32_API void WaitForPendingSend();

// How often InitCommonControls was called.
VELTO_WIN32_API int CommonControlsInitCalls();

// Serves the calling thread's messages (PeekMessageA and DispatchMessageA)
// for that many milliseconds, as a message loop would.
VELTO_WIN32_API void ServeMessagesFor(int milliseconds);
// On a display: posts the display events of a file dropped on the top-level
// window at its client point x, y (the mouse there, then the drop), as a file
// manager's drag would bring them.
VELTO_WIN32_API void DropFromDisplay(HWND top, int x, int y, const std::string& path);

// The display window (platform/display) of a top-level window, for
// screenshots and for events a test posts (headless one of the headless
// driver, which keeps what was presented); 0 for a child.
VELTO_WIN32_API uint32_t DisplayWindowOf(HWND hwnd);
// What the window shows, as a person would see it: its top-level window is
// painted first (UpdateWindow) when the calling thread owns it, then the
// window's part of its display window is taken, non-client area included.
// Headless too. Empty for a dead handle.
VELTO_WIN32_API display::Canvas Snapshot(HWND hwnd);

// --- menus, scroll bars and the clipboard ---------------------------------------

// Headless, a menu loop that finds no message calls the hook (on the menu's
// thread) and goes on while it returns true; without a hook, or when it
// returns false, the menu closes as if Esc had been pressed. The hook may
// post keys or click the pop-ups (SendMouse at GetMenuItemRect's points).
VELTO_WIN32_API void SetMenuLoopHook(bool (*hook)(void* context), void* context);

// Pixels copied since the last call (cleared by it): by BitBlt from one
// context to another, and from a top-level window's canvas to its display
// window when it is presented. Counted for every thread.
struct PixelCopies {
  uint64_t blitted = 0;
  uint64_t presented = 0;
};
VELTO_WIN32_API PixelCopies TakePixelCopies();

// A bitmap's pixels as 0xRRGGBB, rows top-down (its size from GetObjectA);
// empty for what is no bitmap.
VELTO_WIN32_API std::vector<uint32_t> BitmapPixels(HBITMAP bitmap);

}  // namespace win32::test
