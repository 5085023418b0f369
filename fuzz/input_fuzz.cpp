// What the user types and clicks, and what a script binds, through the input
// manager: the keyboard and mouse records arrive through the DirectInput
// stand-in, frames run, and bindings, compounds, action sets and removals
// change in between.
//
// Input: a sequence of 4-byte operations {op, a, b, c}; op selects one of
// the cases below, a/b/c are its arguments (key codes, mouse offsets,
// movements, times in ms after the last record, names from small lists).
#include "input/dinputkeyb.h"
#include "input/inputmanager.h"
#include "input/winmouse.h"
#include "platform/dinput/dinput_test.h"
#include "platform/win32/win32_test.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>

namespace {

const char* const kActions[] = {"Jump", "Fire", "RotateX", "Both", "Duck", "Menu"};
const char* const kKeys[] = {"Space", "A", "D", "LCtrl", "Ctrl", "Enter", "Bogus", "Esc"};
const char* const kButtons[] = {"LeftButton", "RightButton", "WheelUp", "X_Axis", "Y_Axis"};
const char* const kSets[] = {"Default", "Menu", "Game"};
constexpr int kKeyCodes[] = {0x39, 0x1E, 0x20, 0x1D, 0x1C, 0x01, 0x56, 0x2A};

HWND Window() {
  static HWND window = [] {
    HWND w = CreateWindowA("edit", "", 0, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(w);
    return w;
  }();
  return window;
}

template <size_t N>
const char* Pick(const char* const (&names)[N], uint8_t i) {
  return names[i % N];
}

void Ignore(const V_Name&, float, float, void*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HWND window = Window();
  dinput::test::Reset();  // every run starts from the same devices
  SetForegroundWindow(window);
  uint32_t now = 0xFFFFF000u;  // crosses the wrap of the tick count
  win32::test::SetClock(win32::test::Clock::TickCount, now);
  win32::test::SetClock(win32::test::Clock::TimeGetTime, now);
  V_InputManager manager;
  manager.AddDevice(new V_DInputKeyb(nullptr, window));
  manager.AddDevice(new V_WinMouse(false, nullptr, window));
  // A script's manager of its own, binding its actions on this keyboard; it
  // goes before the keyboard does.
  auto other = std::make_unique<V_InputManager>();
  uint32_t stamp = now;
  int pairs = 0;
  for (size_t i = 0; i + 4 <= size; i += 4) {
    const uint8_t op = data[i], a = data[i + 1], b = data[i + 2], c = data[i + 3];
    stamp += c % 64;
    switch (op % 16) {
      case 0:
        dinput::test::InjectRecordAt(dinput::test::Device::Keyboard,
                                     kKeyCodes[a % std::size(kKeyCodes)], b & 0x80, stamp);
        break;
      case 1:
        dinput::test::InjectRecordAt(dinput::test::Device::Mouse, a % 20,
                                     static_cast<DWORD>(static_cast<int8_t>(b)), stamp);
        break;
      case 2:
        now += c;
        win32::test::SetClock(win32::test::Clock::TickCount, now);
        win32::test::SetClock(win32::test::Clock::TimeGetTime, now);
        manager.ProcessInput(static_cast<float>(c) / 1000.0f);
        break;
      case 3:
        manager.AddInputAction(Pick(kActions, a), b & 1);
        manager.BindInputEvent(Pick(kActions, a), Ignore, nullptr);
        break;
      case 4:
        manager.AssocKey(Pick(kActions, a), "Keyboard", Pick(kKeys, b), c & 1);
        break;
      case 5:
        manager.AssocKey(Pick(kActions, a), "Mouse", Pick(kButtons, b), c & 1);
        break;
      case 6:
        // An action bound as a pair of itself grows its inputs on every call,
        // and so does each pair: a few distinct ones say enough.
        if (a % std::size(kActions) != b % std::size(kActions) &&
            a % std::size(kActions) != c % std::size(kActions) && ++pairs <= 3)
          manager.Bind2(Pick(kActions, a), Pick(kActions, b), Pick(kActions, c), c);
        break;
      case 7:
        manager.RemoveInputAction(Pick(kActions, a));
        break;
      case 8:
        if (V_InputAction* action = manager.GetInputActions()->Find(Pick(kActions, a)))
          action->RemoveEvent(manager.GetAttachedDevice("Keyboard"), Pick(kKeys, b), c & 1);
        break;
      case 9:
        manager.AddInputActionsSet(Pick(kSets, a));
        break;
      case 10:
        manager.SetInputActionsSet(Pick(kSets, a));
        break;
      case 11:
        if (a & 1) manager.Close(); else manager.UnBindAll();
        break;
      case 12:
        manager.GetInputActions()->RemoveAction(Pick(kActions, a));
        break;
      case 13:
        if (a & 1) dinput::test::LoseInput(dinput::test::Device::Mouse);
        else dinput::test::Overflow(dinput::test::Device::Keyboard);
        dinput::test::SetMouseButton(b % 4, c & 1);
        break;
      case 14: {
        V_InputDevice* keyboard = manager.GetAttachedDevice("Keyboard");
        other->AddInputAction(Pick(kActions, a), 0);
        V_InputAction* action = other->GetInputActions()->Find(Pick(kActions, a));
        if (c & 2)
          action->AddEvent2(keyboard, Pick(kKeys, b), c & 1, keyboard, Pick(kKeys, c), 1, 100);
        else
          action->AddEvent(keyboard, Pick(kKeys, b), c & 1);
        break;
      }
      case 15:
        if (a % 3 == 0) other->Close();
        else if (a % 3 == 1) other->UnBindAll();
        else other = std::make_unique<V_InputManager>();
        break;
    }
  }
  return 0;
}
