/*
 * Holds one DirectInput object and one device for the keyboard or the mouse. Open builds them step
 * by step and logs the first step that fails. Acquire, Unacquire and AcquireOrReport then work the
 * device. The destructor gives back the device before the object.
 */
#include "input/dinputhandles.h"

#include "base/DEBUG/message.h"
#include "input/systemtext.h"

DInputHandles::~DInputHandles() {
  // The device can only be made through the object, so without an object there is nothing to
  // release.
  if (!directInput) return;
  if (device) {
    device->Unacquire();
    device->Release();
    device = nullptr;
  }
  directInput->Release();
  directInput = nullptr;
}

bool DInputHandles::Open(const char* who, HINSTANCE instance, const GUID& guid,
                         const DIDATAFORMAT* format, HWND window, DWORD level) {
  const char* failure = nullptr;
  // Each step runs only when the one before it succeeded. A failed create step resets its out
  // pointer to null, so the destructor's checks see nothing to release.
  if (FAILED(DirectInputCreateA(instance, 0x0300, &directInput, nullptr))) {
    directInput = nullptr;
    failure = "No se ha podido inicializar DirectInput.\n";
  } else if (FAILED(directInput->CreateDevice(guid, &device, nullptr))) {
    device = nullptr;
    failure = "No se ha podido crear dispositivo.\n";
  } else if (FAILED(device->SetDataFormat(format))) {
    failure = "No se ha podido establecer formato de datos.\n";
  } else if (FAILED(device->SetCooperativeLevel(window, level))) {
    failure = "No se ha podido establecer nivel.\n";
  }
  if (!failure) return true;
  mout << vararg("%s -> %s", who, failure);
  return false;
}

bool DInputHandles::Acquire(bool* fresh) {
  const HRESULT hr = device ? device->Acquire() : DIERR_NOTINITIALIZED;
  // Only DI_OK counts as fresh. DI_NOEFFECT also succeeds, but it means the device was acquired
  // already.
  if (fresh) *fresh = hr == DI_OK;  // DI_NOEFFECT: it was acquired already
  return SUCCEEDED(hr);
}

void DInputHandles::Unacquire() {
  if (device) device->Unacquire();
}

void DInputHandles::AcquireOrReport(const char* failure) {
  // Used only after a successful Open, because the device is called without a null check.
  const HRESULT hr = device->Acquire();
  if (FAILED(hr)) {
    mout << failure;
    WriteSystemText(static_cast<DWORD>(hr));
  }
}
