// The keyboard device on DirectInput 3, and the table of the library's key
// names.
#pragma once

#include "input/dinputhandles.h"
#include "input/inputdevice.h"
#include "platform/dinput/dinput.h"

struct KeyName {
  const char* name;
  int code;  // the DirectInput key code
};

// 123 rows searched in order; a code's first row gives its name, so 0x1D
// answers "Ctrl" while "LCtrl" is accepted as a name.
VELTO_INPUT_API extern const KeyName KeyNameTable[123];

// Writes the name of a DirectInput result to mout; any other result is
// reported with OutputWin32Error("DInputKeyb: ").
VELTO_INPUT_API void PrintDInputError(HRESULT hr);

class VELTO_INPUT_API V_DInputKeyb : public V_InputDevice {
public:
  // Sets the device up; a failing step writes its message and leaves a
  // device that reads nothing.
  V_DInputKeyb(HINSTANCE instance, HWND window);
  ~V_DInputKeyb() override;

  bool Acquire();
  void UnAcquire();
  bool IsBuffered();
  // Asks for a buffer of n records (at most the 256 a read can take).
  void RequestBufferSize(unsigned int n);
  bool FlushInputBuffer();
  uint32_t GetBufferSize() const { return bufferSize; }

  int GetInputCode(const char* name) override;
  bool TestInputState(int code, unsigned int state) override;
  float GetInputValue(int code) override;
  const char* GetInputName(int code) override;
  const char* FirstActiveInput() override;
  void ReadInput(float dt) override;

  static constexpr unsigned int kMaxRecords = 256;

protected:
  int LookupInputCode(const char* name) override;

private:
  // Keys this device reported down and not yet up that are up now get their
  // release, stamped time: a key let go while the device could not read (its
  // window in the background, its input lost) would otherwise stay held.
  void ReleaseKeysLetGo(uint32_t time);

  HINSTANCE instance;
  HWND window;
  DInputHandles input;  // the DirectInput object and the keyboard device
  uint32_t bufferSize = 0;
  DIDEVICEOBJECTDATA records[kMaxRecords] = {};
  // Which keys were last reported down (from the records read), and whether
  // the device was acquired afresh since the last read.
  uint8_t reportedDown[256] = {};
  bool acquiredAfresh = false;
};
