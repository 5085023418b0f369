// The device base: listeners and the bindings of its inputs in the reader.
#include "input/inputdevice.h"

#include "base/DEBUG/vassert.h"
#include "input/inputaction.h"
#include "input/inputbindings.h"
#include "platform/win32/win32.h"

#include <vector>

V_InputDevice::V_InputDevice(const char* name) : V_NamedObj(name), listeners(16, 1) {}

V_InputDevice::~V_InputDevice() { RemoveAllListeners(); }

// Every listener present when the event starts gets it once, whatever the
// callbacks do to the list meanwhile: one that removes itself must not make
// the next one miss the event, and one added meanwhile waits for the next
// event. A listener taken out by an earlier callback is not called (it may
// have been deleted since).
bool V_InputDevice::DispatchEvent(const char* name, unsigned int press, float value, int extra) {
  if (!name) return true;
  const uint32_t n = listeners.nelements;
  if (n == 0) return true;
  std::vector<V_InputListener*> present(n);
  for (uint32_t i = 0; i < n; ++i) present[i] = listeners[i];
  for (V_InputListener* listener : present) {
    if (!HasListener(listener)) continue;
    listener->EventCallback(name, static_cast<float>(press), value, extra);
  }
  return true;
}

bool V_InputDevice::HasListener(const V_InputListener* listener) const {
  for (uint32_t i = 0; i < listeners.nelements; ++i)
    if (listeners[i] == listener) return true;
  return false;
}

void V_InputDevice::RemoveAllListeners() {
  for (uint32_t i = 0; i < listeners.nelements; ++i) listeners[i]->owner = nullptr;
  listeners.DeleteAll(1);
}

bool V_InputDevice::AddListener(V_InputListener* listener) {
  V_ASSERT(listener);
  if (listener->owner) return false;
  listener->owner = this;
  listeners.Add(listener);
  return true;
}

bool V_InputDevice::RemoveListener(const char* name) {
  if (!name) return false;
  for (uint32_t i = 0; i < listeners.nelements; ++i) {
    if (listeners[i]->Id() == name) {
      listeners[i]->owner = nullptr;
      listeners.Remove(i, 0);
      return true;
    }
  }
  return false;
}

void V_InputDevice::SetInputReader(V_InputReader* r) {
  reader = r;
  provider = r ? r->RegisterProvider(Id()) : -1;
}

const char* V_InputDevice::CanonicalName(const char* name) {
  if (!name) return nullptr;
  const int code = LookupInputCode(name);
  return code == -1 ? nullptr : GetInputName(code);
}

bool V_InputDevice::Bind(const char* name, V_InputAction* action, int value, int press) {
  if (!name || GetInputCode(name) == -1 || !reader) return false;
  reader->RegisterInput(provider, CanonicalName(name), action, value, press);
  return true;
}

bool V_InputDevice::UnBind(const char* name, int press, int withCompounds) {
  const char* canonical = CanonicalName(name);
  if (!canonical || !reader) return false;
  return reader->UnregisterInput(canonical, press, withCompounds);
}

bool V_InputDevice::Bind2(const char* a, const char* b, V_InputAction* action, int value,
                          int pressA, int pressB, uint32_t window) {
  const char* first = CanonicalName(a);
  const char* second = CanonicalName(b);
  if (!first || !second || !reader) return false;
  reader->BindCompoundPair(provider, first, second, action, value, pressA, pressB, window);
  return true;
}

bool V_InputDevice::IsBinded(const char* name, int press) {
  if (!reader) return false;
  const char* canonical = CanonicalName(name);
  return reader->HasAction(canonical ? canonical : name, press);
}

// Asked every frame for every input of every action: quiet about names the
// device does not have (they were reported when they were bound).
uint32_t V_InputDevice::IsActivated(const char* name) {
  const char* canonical = CanonicalName(name);
  if (!canonical || !reader) return 0;
  const int reg = reader->GetRegCode(canonical);
  return reg == -1 ? 0 : reader->GetTimeHeld(reg);
}

unsigned int V_InputDevice::TestBinding(const char* name) {
  const int code = name ? LookupInputCode(name) : -1;
  return code != -1 && GetInputValue(code) != 0.0f;
}

void V_InputDevice::LaunchBinding(const char* name) {
  if (!reader) return;
  const char* canonical = CanonicalName(name);
  reader->SetState(reader->GetRegCode(canonical ? canonical : name), 1, GetTickCount());
}
