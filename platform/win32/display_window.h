// The window stand-in's link to the display for a layer that draws one of
// its top-level windows into a display window of its own (the frames of
// platform/mfc): the window is then shown by that display window, so the
// windows it owns stay above it and its message boxes are placed over it.
#pragma once

#include "platform/win32/win32.h"

#include <cstdint>

namespace win32 {

// The top-level window is shown by the display window (platform/display);
// the stand-in's own display window for it goes.
VELTO_WIN32_API void ShowThroughDisplayWindow(HWND hwnd, uint32_t displayWindow);

}  // namespace win32
