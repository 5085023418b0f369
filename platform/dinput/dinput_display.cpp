// The display's source of the DirectInput stand-in (dinput_source.h): the
// display's key, mouse and focus events become the system devices' records
// and state. Keys arrive with their DirectInput key codes (the display's key
// table, keys.h); mouse motion as relative x and y, the wheel as
// z in steps of 120, buttons 1 to 4 as buttons 0 to 3 of the mouse's data.
#include "platform/dinput/dinput_display.h"

#include "platform/dinput/dinput_source.h"
#include "platform/display/display.h"

#include <map>
#include <mutex>

namespace dinput::detail {
namespace {

struct DisplayInput {
  std::mutex mutex;  // guards the map; events arrive on the pumping thread
  std::map<HWND, display::WindowId> windows;
};

DisplayInput& TheDisplayInput() {
  static DisplayInput input;
  return input;
}

bool DisplayHasFocus(HWND window) {
  const display::WindowId focus = display::KeyboardFocus();
  if (focus == 0) return false;
  DisplayInput& input = TheDisplayInput();
  std::lock_guard<std::mutex> lock(input.mutex);
  auto it = input.windows.find(window);
  return it == input.windows.end() || it->second == focus;
}

void DisplayPump() { display::Pump(); }

void DisplayHoldMouse(bool on) { display::SetRelativeMouse(on); }

// Display buttons 1 left, 2 middle, 3 right, 4 and 5 the side buttons; the
// mouse's data has left, right, middle, fourth.
int MouseButtonIndex(int button) {
  switch (button) {
    case 1: return 0;
    case 3: return 1;
    case 2: return 2;
    case 4: return 3;
    default: return -1;
  }
}

void OnDisplayEvent(const display::Event& e, void*) {
  using display::EventKind;
  switch (e.kind) {
    case EventKind::KeyDown:
    case EventKind::KeyUp:
      // Held keys repeat on the display; a device records changes only.
      if (!e.repeat) KeyChanged(e.dik, e.kind == EventKind::KeyDown);
      break;
    case EventKind::MouseMove:
      MouseMoved(e.motionX, e.motionY);
      break;
    case EventKind::MouseDown:
    case EventKind::MouseUp: {
      const int index = MouseButtonIndex(e.button);
      if (index >= 0) MouseButtonChanged(index, e.kind == EventKind::MouseDown);
      break;
    }
    case EventKind::Wheel:
      WheelTurned(e.wheelY * 120);
      break;
    case EventKind::FocusGained:
    case EventKind::FocusLost:
      FocusChanged();
      break;
    default:
      break;
  }
}

constexpr Source kDisplay = {"display", DisplayHasFocus, DisplayPump, DisplayHoldMouse};

}  // namespace

const Source* DisplaySource() {
  display::Start();
  if (display::CurrentMode() != display::Mode::Screen) return nullptr;
  display::AddWatcher(OnDisplayEvent, nullptr);
  return &kDisplay;
}

}  // namespace dinput::detail

void DInput_SetDisplayWindow(HWND window, uint32_t displayWindow) {
  auto& input = dinput::detail::TheDisplayInput();
  std::lock_guard<std::mutex> lock(input.mutex);
  if (displayWindow)
    input.windows[window] = displayWindow;
  else
    input.windows.erase(window);
}
