// Hooks for tests of code that runs on the DirectInput stand-in: what tests
// inject (buffered records, immediate state, lost input, overflows, forced
// results, polled devices) and what the stand-in recorded (its calls).
//
// Injected records go to every live device of that kind that is acquired
// and has room in its buffer (the buffer-size property); a record that finds
// no room is lost and the device's next buffered read reports
// DI_BUFFEROVERFLOW, as the real system does.
#pragma once

#include "platform/dinput/dinput.h"

#include <string>
#include <vector>

namespace dinput::test {

enum class Device { Keyboard, Mouse };
enum class Call {
  Create,  // DirectInputCreateA (forced for either device, it fails the next creation)
  CreateDevice,
  SetDataFormat,
  SetCooperativeLevel,
  SetProperty,
  GetProperty,
  GetCapabilities,
  Acquire,
  Unacquire,
  GetDeviceData,
  GetDeviceState,
};

// Forgets records, state, forced results, flags, the foreground window and
// the call record (live objects stay alive).
VELTO_DINPUT_API void Reset();

// On: the devices take only injected input and follow SetForegroundWindow,
// also on a display (for hosts that replay input, whatever the screen).
// Off (the default): on a display they read the display.
VELTO_DINPUT_API void UseInjectedInputOnly(bool on);

// A buffered record stamped with the tick clock (GetTickCount), or with time.
VELTO_DINPUT_API void InjectRecord(Device device, DWORD offset, DWORD data);
VELTO_DINPUT_API void InjectRecordAt(Device device, DWORD offset, DWORD data, DWORD time);
// Immediate state: a key's byte (0x80 down), a mouse button's byte.
VELTO_DINPUT_API void SetKeyState(int code, bool down);
VELTO_DINPUT_API void SetMouseButton(int button, bool down);

// Every live device of that kind loses its input: it is unacquired, and reads
// give DIERR_INPUTLOST until it is acquired again.
VELTO_DINPUT_API void LoseInput(Device device);
// The next buffered read of every live device of that kind reports an overflow.
VELTO_DINPUT_API void Overflow(Device device);
// The next `times` calls of that kind on that device fail with result (or,
// for DI_BUFFEROVERFLOW, succeed with it) without doing anything else.
VELTO_DINPUT_API void ForceResult(Device device, Call call, HRESULT result, int times = 1);
// Devices created from now on report DIDC_POLLEDDEVICE.
VELTO_DINPUT_API void SetPolled(Device device, bool polled);

// The state of the live device of that kind created last (false / 0 when none).
VELTO_DINPUT_API bool IsAcquired(Device device);
VELTO_DINPUT_API DWORD CooperativeLevel(Device device);
VELTO_DINPUT_API DWORD BufferSize(Device device);
VELTO_DINPUT_API int LiveObjects();

// Every call made since the last Take, as "Keyboard.SetCooperativeLevel(6)",
// "Mouse.Acquire", "DirectInputCreateA(0x300)"; clears the record.
VELTO_DINPUT_API std::vector<std::string> TakeCalls();

}  // namespace dinput::test
