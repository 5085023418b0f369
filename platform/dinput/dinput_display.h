// The DirectInput stand-in on the display: which display window stands for a
// window of the host.
//
// A foreground device has the input only while its window has the display's
// keyboard focus. The host names the display window that shows its window
// (for instance the renderer's window); a window without one counts as
// focused while any window of the program has the focus.
#pragma once

#include "platform/dinput/dinput.h"

#include <cstdint>

extern "C" {
// displayWindow 0 forgets the window's display window.
VELTO_DINPUT_API void DInput_SetDisplayWindow(HWND window, uint32_t displayWindow);
// "display" when the devices read the display's keyboard and mouse, else
// "headless".
VELTO_DINPUT_API const char* DInput_SourceName();
}
