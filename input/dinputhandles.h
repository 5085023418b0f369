// The DirectInput object and one system device, as the keyboard and the
// mouse hold them. Part of their layout, so exported with them.
#pragma once

#include "input/api.h"
#include "platform/dinput/dinput.h"

struct VELTO_INPUT_API DInputHandles {
  DInputHandles() = default;
  DInputHandles(const DInputHandles&) = delete;
  DInputHandles& operator=(const DInputHandles&) = delete;
  // The device, if any, is unacquired and released, then the object.
  ~DInputHandles();

  // The first steps of a device's set-up: the DirectInput object (version
  // 0x0300), the device, its data format and its cooperative level. The
  // first failing step writes "<who> -> <its text>" to mout and ends it;
  // false then.
  bool Open(const char* who, HINSTANCE instance, const GUID& guid, const DIDATAFORMAT* format,
            HWND window, DWORD level);
  // True when the device is acquired; *fresh (when given) tells whether this
  // call acquired it, rather than finding it acquired already.
  bool Acquire(bool* fresh = nullptr);
  void Unacquire();
  // The last step of a device's set-up: a failing Acquire writes failure and
  // then the system's text for the failure code to mout.
  void AcquireOrReport(const char* failure);

  IDirectInputA* directInput = nullptr;
  IDirectInputDeviceA* device = nullptr;
};
