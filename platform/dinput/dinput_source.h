// Internal to the DirectInput stand-in: where the devices' input comes from.
//
// Two sources serve the same devices. The headless source gives nothing of
// its own: tests inject records and state (dinput_test.h), and a foreground
// device acquires only for the window of SetForegroundWindow. The display
// source (dinput_display.cpp) turns the display's keyboard and mouse events
// into records and state, and a foreground device acquires only while its
// window has the display's keyboard focus. Injected input works with both.
#pragma once

#include "platform/dinput/dinput.h"

namespace dinput::detail {

struct Source {
  const char* name;  // "headless" or "display"
  // Whether a foreground device of this window may have the input.
  bool (*hasFocus)(HWND window);
  // Brings in what arrived since the last call; never waits.
  void (*pump)();
  // Holds the pointer in the window (relative mouse mode), or frees it, for
  // an exclusive foreground mouse.
  void (*holdMouse)(bool on);
};

// The display's source; null when no display is in use.
const Source* DisplaySource();

// What the person did, told by the display source; stamped with the
// multimedia clock (timeGetTime) when it arrived. Records go to every
// acquired device of that kind, as injected records do. (Exported for the
// stand-in's own tests.)
VELTO_DINPUT_API void KeyChanged(int dik, bool down);
VELTO_DINPUT_API void MouseMoved(int dx, int dy);
// 0 left, 1 right, 2 middle, 3 fourth
VELTO_DINPUT_API void MouseButtonChanged(int button, bool down);
// 120 a notch, positive away from the user
VELTO_DINPUT_API void WheelTurned(int delta);
// The focus moved: every foreground device whose window lost it loses its
// input (reads give DIERR_INPUTLOST until it is acquired again).
VELTO_DINPUT_API void FocusChanged();

}  // namespace dinput::detail
