// A small in-process stand-in for DirectInput 3: the system keyboard and the
// system mouse, as the input library uses them.
//
// What it fakes: creation of the DirectInput object (version 0x0300) and of
// the two system devices, their data formats, cooperative levels, the
// buffer-size property, capabilities (with the polled flag), acquiring and
// unacquiring, buffered reads of records {offset, data, time stamp, sequence}
// oldest first, and immediate state reads.
//
// Where the input comes from (dinput_source.h): on a display (the display
// back end in its screen mode) the display's keyboard and mouse, as records
// stamped with timeGetTime, and a foreground device has the input only while
// its window has the display's keyboard focus (dinput_display.h); losing the
// focus loses the input. An exclusive foreground mouse holds the pointer
// (relative mouse mode) while it is acquired. Headless, records and state
// come only from tests (dinput_test.h), and a foreground device is acquired
// only for the window of SetForegroundWindow. Injected records work in both.
//
// Threads: every call may be made from any thread; the stand-in's state has
// one lock, held through each call. The display's events reach the devices
// on whichever thread pumps the display (the one that reads its events, or
// a device read, which pumps on the reading thread). A device's reads and
// its Release belong to one thread at a time, as on the real system.
//
// What it never does: offer any other device, interface or call, or read
// input meant for another program. Result codes are this stand-in's own:
// DI_OK, DI_NOEFFECT and DI_BUFFEROVERFLOW are the successes the system
// relies on; the failures are distinct negative values.
#pragma once

#include "platform/win32/win32.h"

#include <cstdint>

#define VELTO_DINPUT_API __attribute__((visibility("default")))

typedef int32_t HRESULT;

constexpr HRESULT DI_OK = 0;
constexpr HRESULT DI_BUFFEROVERFLOW = 1;
constexpr HRESULT DI_NOEFFECT = 1;  // Acquire of a device that is acquired already
constexpr HRESULT E_PENDING = -101;
constexpr HRESULT DIERR_UNSUPPORTED = -102;
constexpr HRESULT DIERR_NOINTERFACE = -103;
constexpr HRESULT DIERR_MOREDATA = -104;
constexpr HRESULT DIERR_NOTEXCLUSIVEACQUIRED = -105;
constexpr HRESULT DIERR_NOTBUFFERED = -106;
constexpr HRESULT DIERR_OTHERAPPHASPRIO = -107;
constexpr HRESULT DIERR_NOTACQUIRED = -108;
constexpr HRESULT DIERR_NOTINITIALIZED = -109;
constexpr HRESULT DIERR_INPUTLOST = -110;
constexpr HRESULT DIERR_INVALIDPARAM = -111;
constexpr HRESULT DIERR_GENERIC = -112;  // any other failure

inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

constexpr DWORD DIRECTINPUT_VERSION_3 = 0x0300;

// Cooperative levels.
constexpr DWORD DISCL_EXCLUSIVE = 0x1;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x2;
constexpr DWORD DISCL_FOREGROUND = 0x4;
constexpr DWORD DISCL_BACKGROUND = 0x8;

// Capabilities flags.
constexpr DWORD DIDC_ATTACHED = 0x1;
constexpr DWORD DIDC_POLLEDDEVICE = 0x2;

// Property headers.
constexpr DWORD DIPH_DEVICE = 0;

// The whole of a data record read from a device's buffer (16 bytes).
struct DIDEVICEOBJECTDATA {
  DWORD dwOfs;
  DWORD dwData;
  DWORD dwTimeStamp;
  DWORD dwSequence;
};

// The device capabilities record (44 bytes).
struct DIDEVCAPS {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwDevType;
  DWORD dwAxes;
  DWORD dwButtons;
  DWORD dwPOVs;
  DWORD dwFFSamplePeriod;
  DWORD dwFFMinTimeResolution;
  DWORD dwFirmwareRevision;
  DWORD dwHardwareRevision;
  DWORD dwFFDriverVersion;
};

struct DIPROPHEADER {
  DWORD dwSize;
  DWORD dwHeaderSize;
  DWORD dwObj;
  DWORD dwHow;
};

// A property of one 32-bit value (20 bytes).
struct DIPROPDWORD {
  DIPROPHEADER diph;
  DWORD dwData;
};

// Which device CreateDevice makes.
struct GUID {
  uint32_t data1;
};
VELTO_DINPUT_API extern const GUID GUID_SysKeyboard;
VELTO_DINPUT_API extern const GUID GUID_SysMouse;

// Property names.
enum class DIProperty { BufferSize };
#define DIPROP_BUFFERSIZE (DIProperty::BufferSize)

// The standard data formats: the keyboard's 256 key bytes, the mouse's X, Y,
// wheel (32 bits each) and four button bytes.
struct DIDATAFORMAT {
  DWORD dwDataSize;
};
VELTO_DINPUT_API extern const DIDATAFORMAT c_dfDIKeyboard;
VELTO_DINPUT_API extern const DIDATAFORMAT c_dfDIMouse;

// Mouse data offsets.
constexpr DWORD DIMOFS_X = 0;
constexpr DWORD DIMOFS_Y = 4;
constexpr DWORD DIMOFS_Z = 8;
constexpr DWORD DIMOFS_BUTTON0 = 12;

class IDirectInputDeviceA {
public:
  virtual uint32_t Release() = 0;
  virtual HRESULT GetCapabilities(DIDEVCAPS* caps) = 0;
  virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  virtual HRESULT SetProperty(DIProperty property, const DIPROPHEADER* header) = 0;
  virtual HRESULT GetProperty(DIProperty property, DIPROPHEADER* header) = 0;
  virtual HRESULT Acquire() = 0;
  virtual HRESULT Unacquire() = 0;
  // Reads up to *count records, oldest first, into data (null: discards
  // them); *count becomes the number read. DI_BUFFEROVERFLOW when records
  // were lost since the last read.
  virtual HRESULT GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* data, DWORD* count,
                                DWORD flags) = 0;
  virtual HRESULT GetDeviceState(DWORD size, void* state) = 0;

protected:
  virtual ~IDirectInputDeviceA() = default;
};

class IDirectInputA {
public:
  virtual uint32_t Release() = 0;
  virtual HRESULT CreateDevice(const GUID& guid, IDirectInputDeviceA** device, void* outer) = 0;

protected:
  virtual ~IDirectInputA() = default;
};

extern "C" {
VELTO_DINPUT_API HRESULT DirectInputCreateA(HINSTANCE instance, DWORD version,
                                            IDirectInputA** object, void* outer);
// The window the user works in; foreground devices acquire only for it.
VELTO_DINPUT_API BOOL SetForegroundWindow(HWND window);
VELTO_DINPUT_API HWND GetForegroundWindow();
}
