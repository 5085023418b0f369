// The mouse device on DirectInput 3: four buttons, the wheel as "WheelUp" and
// "WheelDown", and the three axes.
#pragma once

#include "input/dinputhandles.h"
#include "input/inputdevice.h"
#include "platform/dinput/dinput.h"

struct MouseName {
  const char* name;
  int offset;  // DirectInput's mouse data offset; 35 and 36 the wheel's directions
};

VELTO_INPUT_API extern const MouseName MouseNameTable[13];

class VELTO_INPUT_API V_WinMouse : public V_InputDevice {
public:
  V_WinMouse(bool exclusive, HINSTANCE instance, HWND window);
  ~V_WinMouse() override;

  // Whether the device could be acquired.
  bool Acquire();
  void UnAcquire();
  // Reads the immediate button state and reports the buttons whose state
  // differs from the registered one, stamped with time.
  void PollState(uint32_t time);

  void SetScale(float s) { scale = s; }
  float GetScale() const { return scale; }

  int GetInputCode(const char* name) override;
  bool TestInputState(int code, unsigned int state) override;
  float GetInputValue(int code) override;
  const char* GetInputName(int code) override;
  const char* FirstActiveInput() override;
  void ReadInput(float dt) override;

  static constexpr unsigned int kRecords = 16;

protected:
  int LookupInputCode(const char* name) override;

private:
  // Hands one input on: to the listeners, then to the reader when registered.
  void Report(const char* name, int value, uint32_t time);

  HINSTANCE instance;
  HWND window;
  DInputHandles input;  // the DirectInput object and the mouse device
  DIDEVICEOBJECTDATA records[kRecords] = {};
  uint8_t xMoved = 0;
  uint8_t yMoved = 0;
  float scale = 1.0f;
};
