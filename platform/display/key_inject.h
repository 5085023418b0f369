// For benchmarks of the display's input path: a key event put into the
// display's own queue, as if the person pressed the key in the window that
// has the keyboard focus. The next Pump() delivers it like any other.
#pragma once

#define VELTO_KEY_INJECT_API __attribute__((visibility("default")))

namespace display {

// False when there is no screen, or no window of the program has the focus.
VELTO_KEY_INJECT_API bool InjectKey(int scancode, bool down);

}  // namespace display
