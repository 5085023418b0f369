// The abstract source of input: a name, the script listeners, and a link to
// the binding reader under a provider id. Each frame the manager asks every
// attached device to read its input; the device passes each input first to
// its listeners and then, when the input is registered, to the reader.
//
// Input names may have aliases (the keyboard's "LCtrl" is "Ctrl"): bindings
// and queries always use an input's first name, the one reading reports.
#pragma once

#include "base/name.h"
#include "base/ptrarray.h"
#include "input/api.h"

#include <cstdint>

class V_InputAction;
class V_InputListener;
class V_InputReader;

class VELTO_INPUT_API V_InputDevice : public V_NamedObj {
public:
  explicit V_InputDevice(const char* name);
  ~V_InputDevice() override;
  V_InputDevice(const V_InputDevice&) = delete;
  V_InputDevice& operator=(const V_InputDevice&) = delete;

  virtual bool DispatchEvent(const char* name, unsigned int press, float value, int extra);
  // Device code of an input name, -1 when the device has none of that name
  // (the keyboard reports such a name).
  virtual int GetInputCode(const char* name) = 0;
  virtual bool TestInputState(int code, unsigned int state) = 0;
  virtual float GetInputValue(int code) = 0;
  virtual void RemoveAllListeners();
  virtual const char* GetInputName(int code) = 0;
  virtual const char* FirstActiveInput() = 0;
  virtual void ReadInput(float dt) = 0;
  // The device owns the listener from now on. False, and nothing changes,
  // when the listener already belongs to a device (it would be deleted twice).
  virtual bool AddListener(V_InputListener* listener);
  // Takes the first listener of that name out without deleting it.
  virtual bool RemoveListener(const char* name);

  void SetInputReader(V_InputReader* r);
  V_InputReader* GetInputReader() const { return reader; }
  int GetProvider() const { return provider; }
  unsigned int nListeners() const { return listeners.nelements; }
  V_InputListener* GetListener(unsigned int i) const {
    return i < listeners.nelements ? listeners[i] : nullptr;
  }
  // Whether the listener is attached to this device (compared as an address).
  bool HasListener(const V_InputListener* listener) const;

  bool Bind(const char* name, V_InputAction* action, int value, int press);
  bool UnBind(const char* name, int press, int withCompounds);
  bool Bind2(const char* a, const char* b, V_InputAction* action, int value, int pressA,
             int pressB, uint32_t window);
  bool IsBinded(const char* name, int press);
  uint32_t IsActivated(const char* name);
  unsigned int TestBinding(const char* name);
  void LaunchBinding(const char* name);

protected:
  // The code of an input name without any message; -1 when none.
  virtual int LookupInputCode(const char* name) = 0;
  // The first name of the input called name, or null when the device has none.
  const char* CanonicalName(const char* name);

  PtrArray<V_InputListener> listeners;
  V_InputReader* reader = nullptr;
  int provider = -1;
};
