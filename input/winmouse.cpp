// The DirectInput mouse.
#include "input/winmouse.h"

#include "base/DEBUG/message.h"
#include "input/inputbindings.h"

#include <cstring>

// Both lookups scan these rows in order and take the first match; offsets 0, 4 and 8 are the X, Y
// and Z fields of DirectInput's DIMOUSESTATE, and 12 to 15 are its four button bytes.
const MouseName MouseNameTable[13] = {
    {"LeftButton", 12},   {"RightButton", 13},  {"MiddleButton", 14}, {"MouseButton1", 15},
    {"MouseButton2", 16}, {"MouseButton3", 17}, {"MouseButton4", 18}, {"MouseButton5", 19},
    {"WheelUp", 35},      {"WheelDown", 36},    {"X_Axis", 0},        {"Y_Axis", 4},
    {"Z_Axis", 8},
};

namespace {
// These match the WheelUp and WheelDown rows of the table; ReadInput turns each Z record into one
// of them.
constexpr int kWheelUp = 35;
constexpr int kWheelDown = 36;
}  // namespace

V_WinMouse::V_WinMouse(bool exclusive, HINSTANCE inst, HWND wnd)
    : V_InputDevice("Mouse"), instance(inst), window(wnd) {
  const DWORD level = (exclusive ? DISCL_EXCLUSIVE : DISCL_NONEXCLUSIVE) | DISCL_FOREGROUND;
  if (!input.Open("V_WinMouse::V_WinMouse()", instance, GUID_SysMouse, &c_dfDIMouse, window,
                  level))
    return;
  // dwObj 0 with DIPH_DEVICE sets the property for the whole device, so DirectInput buffers up to
  // kRecords events, the size of records; DirectInput accepts this only while the device is not
  // yet acquired.
  DIPROPDWORD property{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, kRecords};
  if (FAILED(input.device->SetProperty(DIPROP_BUFFERSIZE, &property.diph))) {
    mout << "Set buffer size(SysMouse)";
    return;
  }
  input.AcquireOrReport("V_WinMouse::V_WinMouse() -> No se ha podido adquirir rat\xF3n.\n");
}

V_WinMouse::~V_WinMouse() = default;

bool V_WinMouse::Acquire() { return input.Acquire(); }

void V_WinMouse::UnAcquire() { input.Unacquire(); }

int V_WinMouse::LookupInputCode(const char* name) {
  if (!name) return -1;
  for (const MouseName& row : MouseNameTable)
    if (std::strcmp(row.name, name) == 0) return row.offset;
  return -1;
}

int V_WinMouse::GetInputCode(const char* name) { return LookupInputCode(name); }

const char* V_WinMouse::GetInputName(int code) {
  for (const MouseName& row : MouseNameTable)
    if (row.offset == code) return row.name;
  return nullptr;
}

float V_WinMouse::GetInputValue(int code) {
  if (code == -1 || !reader) return 0.0f;
  const int reg = reader->GetRegCode(GetInputName(code));
  if (reg == -1) return 0.0f;
  const float v = reader->GetValue(reg);
  if (code == 0 || code == 4 || code == 8) return v * scale;
  if (code >= 12 && code <= 15) return v;
  return 0.0f;
}

bool V_WinMouse::TestInputState(int code, unsigned int state) {
  return GetInputValue(code) == static_cast<float>(state);
}

const char* V_WinMouse::FirstActiveInput() {
  for (const char* name : {"LeftButton", "RightButton", "MiddleButton", "MouseButton1"})
    if (GetInputValue(GetInputCode(name)) != 0.0f) return name;
  return nullptr;
}

void V_WinMouse::Report(const char* name, int value, uint32_t time) {
  // Listeners hear every input, even when there is no reader or the name is unknown.
  DispatchEvent(name, 0, static_cast<float>(value), 0);
  if (!reader || !name) return;
  const int reg = reader->GetRegCode(name);
  if (reg != -1) reader->SetState(reg, value, time);
}

void V_WinMouse::PollState(uint32_t time) {
  if (!input.device) return;
  uint8_t state[16];
  HRESULT hr = input.device->GetDeviceState(sizeof state, state);
  while (hr == DIERR_INPUTLOST || hr == DIERR_NOTACQUIRED) {
    if (!Acquire()) return;
    hr = input.device->GetDeviceState(sizeof state, state);
  }
  if (FAILED(hr)) return;
  // Only the button bytes 12 to 15 are compared; a button is reported only when its pressed state
  // and its registered value differ, and DirectInput's high bit gives the new value.
  for (int offset = 12; offset <= 15; ++offset) {
    const bool down = state[offset] != 0;
    const bool registered = GetInputValue(offset) != 0.0f;
    if (down == registered) continue;
    Report(GetInputName(offset), (state[offset] & 0x80) ? 1 : 0, time);
  }
}

void V_WinMouse::ReadInput(float dt) {
  if (!input.device) return;
  DWORD count = kRecords;
  const uint32_t now = GetTickCount();
  if (reader) reader->UpdateProvider(provider, now, dt);
  HRESULT hr = input.device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0);
  while (hr == DIERR_INPUTLOST || hr == DIERR_NOTACQUIRED) {
    if (!Acquire()) return;
    // Changes made while the device was lost are not in the buffer, so the immediate state resyncs
    // the buttons; count is reset because the failed call overwrote it.
    PollState(now);
    count = kRecords;
    hr = input.device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0);
  }
  if (hr != DI_OK && hr != DI_BUFFEROVERFLOW) return;
  if (count > kRecords) count = kRecords;
  bool xSeen = false, ySeen = false, upSeen = false, downSeen = false;
  for (DWORD i = 0; i < count; ++i) {
    int offset = static_cast<int>(records[i].dwOfs);
    int value;
    if (offset == 0 || offset == 4) {
      // Axis data is a signed relative move, so the cast keeps a backward move of 5 as -5.
      value = static_cast<int32_t>(records[i].dwData);
      if (offset == 0) {
        xSeen = true;
        xMoved = 1;
      } else {
        ySeen = true;
        yMoved = 1;
      }
    } else if (offset == 8) {
      // A positive wheel delta counts as one WheelUp press, and zero or negative as WheelDown: 120
      // gives 35, -120 gives 36.
      offset = static_cast<int32_t>(records[i].dwData) > 0 ? kWheelUp : kWheelDown;
      (offset == kWheelUp ? upSeen : downSeen) = true;
      value = 1;
    } else {
      value = (records[i].dwData & 0x80) ? 1 : 0;
    }
    Report(GetInputName(offset), value, records[i].dwTimeStamp);
  }
  if (reader) {
    // Wheel notches are released, and still axes return to 0, at the read's time.
    const struct {
      bool due;
      const char* name;
    } zeros[] = {{upSeen, "WheelUp"}, {downSeen, "WheelDown"}};
    for (const auto& z : zeros) {
      if (!z.due) continue;
      const int reg = reader->GetRegCode(z.name);
      if (reg != -1) reader->SetState(reg, 0, now);
    }
    // xMoved outlives the call, so an axis keeps its last move until a read with no record for it;
    // the flag clears only once the register is found.
    if (xMoved && !xSeen) {
      const int reg = reader->GetRegCode("X_Axis");
      if (reg != -1) {
        reader->SetState(reg, 0, now);
        xMoved = 0;
      }
    }
    if (yMoved && !ySeen) {
      const int reg = reader->GetRegCode("Y_Axis");
      if (reg != -1) {
        reader->SetState(reg, 0, now);
        yMoved = 0;
      }
    }
  }
  // An overflow drops events, so the buttons are resynced from the immediate state.
  if (hr == DI_BUFFEROVERFLOW) PollState(now);
}
