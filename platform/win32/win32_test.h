// Hooks for tests of code that runs on the window-system stand-in: what it
// recorded (message boxes, debugger output), what tests inject (the clocks),
// and a look at windows and fonts that the real system keeps to itself.
#pragma once

#include "platform/win32/win32.h"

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
