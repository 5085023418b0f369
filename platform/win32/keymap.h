// Internal to the window-system stand-in: the display's keys as virtual keys.
#pragma once

#include "platform/win32/win32.h"

namespace win32::detail {

// The virtual key of an SDL key code (as display events carry it); 0 for a
// key the table does not hold.
WPARAM VirtualKeyOf(int sdlKey);
// What a message reports for a left or right modifier: VK_SHIFT, VK_CONTROL
// or VK_MENU; any other key stays as it is.
WPARAM GenericVirtualKey(WPARAM vk);

}  // namespace win32::detail
