// The keyboard's keys, one table as data: for each key the display's scan
// code, the DirectInput key code and the Windows virtual key. The screen
// driver fills a key event's `dik` and `vk` from it; the window system reads
// the virtual key, the input devices the DirectInput code.
//
// A scan code names a key by its place on the keyboard, whatever the layout
// prints on it, as a DirectInput key code does. Extended keys (arrows, the
// Insert/Delete/Home/End/Page block, right Ctrl and Alt, keypad Enter and
// slash, the Windows and menu keys) have DirectInput codes with bit 7 set.
// Virtual keys of letters and digits are their upper-case ASCII codes; keys
// the window system has no virtual key for have 0.
#pragma once

#include <cstddef>

#define VELTO_KEYS_API __attribute__((visibility("default")))

namespace display {

struct KeyCode {
  int scancode;  // the display's scan code (the key's USB keyboard usage)
  int dik;       // the DirectInput key code
  int vk;        // the virtual key; 0: none
};

// Every row of the table, in scan-code order; each scan code once.
VELTO_KEYS_API const KeyCode* KeyTable(std::size_t* count);
// The DirectInput key code of a scan code; 0 when the key has none.
VELTO_KEYS_API int DikFromScancode(int scancode);
// The virtual key of the key at that place; 0 when it has none.
VELTO_KEYS_API int VirtualKeyFromScancode(int scancode);
// The place of the first key (in scan-code order) with that virtual key; 0
// when no key has it.
VELTO_KEYS_API int ScancodeFromVirtualKey(int vk);

}  // namespace display
