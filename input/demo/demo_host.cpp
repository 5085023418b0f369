// A small host of the input library for the demo scripts and the module's
// end-to-end tests, driven from Python through ctypes.
//
// It does what a game's start-up does: a main window in the foreground, one
// manager stored in the global `InputManager`, the keyboard and the mouse
// attached. Then, started with VctrlcDemo_Start, the caller injects
// DirectInput records (as the user would type and click) and runs frames;
// the clocks are the window stand-in's, stopped at the times the caller
// gives, so runs are the same every time. Started with VctrlcDemo_StartLive,
// the clocks run and the devices read what the person does on the display
// (where there is one); the caller runs frames as a game loop does.
#include "input/dinputkeyb.h"
#include "input/inputmanager.h"
#include "input/winmouse.h"
#include "platform/dinput/dinput_display.h"
#include "platform/dinput/dinput_test.h"
#include "platform/win32/win32_test.h"

#define VCTRLC_DEMO_API extern "C" __attribute__((visibility("default")))

namespace {
HWND g_window = nullptr;

void SetClocks(uint32_t ms) {
  win32::test::SetClock(win32::test::Clock::TickCount, ms);
  win32::test::SetClock(win32::test::Clock::TimeGetTime, ms);
}

void StartDevices(HWND window, bool exclusiveMouse) {
  g_window = window;
  SetForegroundWindow(g_window);
  InputManager = new V_InputManager;
  InputManager->AddDevice(new V_DInputKeyb(nullptr, g_window));
  InputManager->AddDevice(new V_WinMouse(exclusiveMouse, nullptr, g_window));
  InputManager->ProcessInput(0.0f);  // the first read after attaching is dropped
}

// An action's procedure that calls the caller's function with the action's
// name, the time and the press value.
typedef void (*DemoActionCallback)(const char* action, float time, float press);
void CallDemoCallback(const V_Name& action, float time, float press, void* user) {
  reinterpret_cast<DemoActionCallback>(user)(action.String(), time, press);
}
}  // namespace

// Starts the host with its clocks stopped at start_ms; 0 when it runs already.
VCTRLC_DEMO_API int VctrlcDemo_Start(unsigned int start_ms) {
  if (InputManager) return 0;
  dinput::test::Reset();
  dinput::test::UseInjectedInputOnly(true);  // also on a display
  SetClocks(start_ms);
  StartDevices(CreateWindowA("edit", "Velto", 0, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr),
               false);
  return 1;
}

// Starts the host with running clocks, its devices reading the display
// while the display window displayWindow (0: any of the program's windows)
// has the keyboard focus; 0 when it runs already.
VCTRLC_DEMO_API int VctrlcDemo_StartLive(unsigned int displayWindow) {
  if (InputManager) return 0;
  dinput::test::UseInjectedInputOnly(false);
  HWND window = CreateWindowA("edit", "Velto", 0, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                              nullptr);
  DInput_SetDisplayWindow(window, displayWindow);
  StartDevices(window, false);
  return 1;
}

// The host's main window, for the window stand-in's and DirectInput's calls.
VCTRLC_DEMO_API HWND VctrlcDemo_Window() { return g_window; }

// Calls callback(action, time, press) each time the action of the current
// set fires; 0 when there is no such action. The callback must stay valid
// until the host stops.
VCTRLC_DEMO_API int VctrlcDemo_OnAction(const char* action, DemoActionCallback callback) {
  if (!InputManager || !action || !callback) return 0;
  return InputManager->BindInputEvent(action, CallDemoCallback, reinterpret_cast<void*>(callback))
             ? 1
             : 0;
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

// One frame of a live host, dt seconds after the one before.
VCTRLC_DEMO_API void VctrlcDemo_FrameLive(float dt) {
  if (InputManager) InputManager->ProcessInput(dt);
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
  DInput_SetDisplayWindow(g_window, 0);
  if (g_window) DestroyWindow(g_window);
  g_window = nullptr;
  win32::test::RunClock(win32::test::Clock::TickCount);
  win32::test::RunClock(win32::test::Clock::TimeGetTime);
}
