// A small host of the input library for the demo script and the module's
// end-to-end tests, driven from Python through ctypes.
//
// It does what a game's start-up does: a main window in the foreground, one
// manager stored in the global `InputManager`, the keyboard and the mouse
// attached. Then the caller injects DirectInput records (as the user would
// type and click) and runs frames; the clocks are the window stand-in's,
// stopped at the times the caller gives, so runs are the same every time.
#include "input/dinputkeyb.h"
#include "input/inputmanager.h"
#include "input/winmouse.h"
#include "platform/dinput/dinput_test.h"
#include "platform/win32/win32_test.h"

#define VCTRLC_DEMO_API extern "C" __attribute__((visibility("default")))

namespace {
HWND g_window = nullptr;

void SetClocks(uint32_t ms) {
  win32::test::SetClock(win32::test::Clock::TickCount, ms);
  win32::test::SetClock(win32::test::Clock::TimeGetTime, ms);
}
}  // namespace

// Starts the host with its clocks at start_ms; 0 when it runs already.
VCTRLC_DEMO_API int VctrlcDemo_Start(unsigned int start_ms) {
  if (InputManager) return 0;
  dinput::test::Reset();
  SetClocks(start_ms);
  g_window = CreateWindowA("edit", "Velto", 0, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
  SetForegroundWindow(g_window);
  InputManager = new V_InputManager;
  InputManager->AddDevice(new V_DInputKeyb(nullptr, g_window));
  InputManager->AddDevice(new V_WinMouse(false, nullptr, g_window));
  InputManager->ProcessInput(0.0f);  // the first read after attaching is dropped
  return 1;
}

// A key record (DirectInput key code, down or up) stamped time_ms.
VCTRLC_DEMO_API void VctrlcDemo_Key(int code, int down, unsigned int time_ms) {
  dinput::test::InjectRecordAt(dinput::test::Device::Keyboard, static_cast<DWORD>(code),
                               down ? 0x80 : 0x00, time_ms);
}

// A mouse record: offset 0/4/8 for X, Y and the wheel (data the movement),
// 12 and up for the buttons (data non-zero for down).
VCTRLC_DEMO_API void VctrlcDemo_Mouse(int offset, int data, unsigned int time_ms) {
  const DWORD value = offset >= 12 ? (data ? 0x80 : 0x00) : static_cast<DWORD>(data);
  dinput::test::InjectRecordAt(dinput::test::Device::Mouse, static_cast<DWORD>(offset), value,
                               time_ms);
}

// One frame read at now_ms, dt_ms after the one before.
VCTRLC_DEMO_API void VctrlcDemo_Frame(unsigned int now_ms, unsigned int dt_ms) {
  if (!InputManager) return;
  SetClocks(now_ms);
  InputManager->ProcessInput(static_cast<float>(dt_ms) / 1000.0f);
}

VCTRLC_DEMO_API void VctrlcDemo_Stop() {
  delete InputManager;
  InputManager = nullptr;
  if (g_window) DestroyWindow(g_window);
  g_window = nullptr;
  win32::test::RunClock(win32::test::Clock::TickCount);
  win32::test::RunClock(win32::test::Clock::TimeGetTime);
}
