// The display's keyboard scan codes as DirectInput key codes: one table, as
// data, used where the display's key events become keyboard records.
//
// A scan code names a key by its place on the keyboard, whatever the layout
// prints on it, as a DirectInput key code does. Extended keys (arrows, the
// Insert/Delete/Home/End/Page block, right Ctrl and Alt, keypad Enter and
// slash, the Windows and menu keys) have their own codes with bit 7 set.
#pragma once

#include <cstddef>

#define VELTO_DIK_API __attribute__((visibility("default")))

namespace display {

struct DikCode {
  int scancode;  // the display's scan code
  int dik;       // the DirectInput key code
};

// Every row of the table, in scan-code order; each scan code once.
VELTO_DIK_API const DikCode* DikCodeTable(std::size_t* count);
// The DirectInput key code of a scan code; 0 when the key has none.
VELTO_DIK_API int DikFromScancode(int scancode);

}  // namespace display
