// The input manager.
#include "input/inputmanager.h"

#include "base/DEBUG/vassert.h"
#include "platform/win32/win32.h"

#include <cstring>

V_InputManager* InputManager = nullptr;

namespace {

// The multimedia clock in seconds: it wraps after 2^32 ms.
constexpr float kClockSeconds = 4294967.296f;

// The float reading drops back to near 0 each time the 32-bit millisecond count wraps, which
// SecondsAfter allows for.
float NowSeconds() { return static_cast<float>(timeGetTime()) / 1000.0f; }

// a - b in seconds on the wrapping clock: the difference nearest to zero.
float SecondsAfter(float a, float b) {
  // A difference beyond half the wrap period counts as a wrap: with a read 1 s after the wrap and
  // b 1 s before it, a - b is near minus 4.29 million, and adding kClockSeconds gives about 2 s.
  float d = a - b;
  if (d > kClockSeconds / 2) d -= kClockSeconds;
  if (d < -kClockSeconds / 2) d += kClockSeconds;
  return d;
}

}  // namespace

// A Default set is current from the start.
V_InputManager::V_InputManager()
    : reader(new V_InputReader), sets(16, 1), current(nullptr), devices(16, 1) {
  current = NewSet("Default");
}

// Close runs first so the actions go while the devices and the reader still exist; the reader is
// deleted last since deleted actions forget themselves in it.
V_InputManager::~V_InputManager() {
  Close();
  devices.DeleteAll(1);
  sets.DeleteAll(1);
  current = nullptr;
  delete reader;
}

V_InputActions* V_InputManager::NewSet(const char* name) {
  auto* set = new V_InputActions(name);
  sets.Add(set);
  return set;
}

V_InputActions* V_InputManager::FindSet(const char* name) const {
  if (!name) return nullptr;
  for (uint32_t i = 0; i < sets.nelements; ++i)
    if (sets[i]->Id() == name) return sets[i];
  return nullptr;
}

void V_InputManager::ResetSets() {
  // Each action forgets itself in every reader as it is deleted.
  sets.DeleteAll(1);
  current = NewSet("Default");
}

void V_InputManager::Close() {
  // Listeners come off first: an action may itself be a device listener, and ResetSets deletes the
  // actions.
  for (uint32_t i = 0; i < devices.nelements; ++i) devices[i]->RemoveAllListeners();
  ResetSets();
}

void V_InputManager::AddDevice(V_InputDevice* InDev) {
  V_ASSERT(InDev);
  // Every device feeds the one shared reader.
  InDev->SetInputReader(reader);
  devices.Add(InDev);
}

V_InputDevice* V_InputManager::GetAttachedDevice(const char* DevName) {
  V_ASSERT(DevName);
  for (uint32_t i = 0; i < devices.nelements; ++i)
    if (devices[i]->Id() == DevName) return devices[i];
  return nullptr;
}

// Devices push input to listeners and the reader, the reader then handles what arrived, and only
// after that are the current set's actions checked. Any active action except RotateX and RotateY
// moves lastInput, but only forward.
void V_InputManager::ProcessInput(float dt) {
  for (uint32_t i = 0; i < devices.nelements; ++i) devices[i]->ReadInput(dt);
  reader->ProcessIncoming();
  for (unsigned int i = 0; i < current->nElements(); ++i) {
    V_InputAction* a = current->GetAction(i);
    if (!a->CurrentlyActivated()) continue;
    if (a->Id() == "RotateX" || a->Id() == "RotateY") continue;
    const float t = NowSeconds();
    if (!lastInputKnown || SecondsAfter(t, lastInput) > 0) {
      lastInput = t;
      lastInputKnown = true;
    }
  }
}

int V_InputManager::AddInputAction(const char* name, int isConst) {
  current->AddAction(isConst, name);
  return 1;
}

// Returns 1 even when the action is unknown; on each device only the first listener of that name
// comes off.
int V_InputManager::RemoveInputAction(const char* name) {
  V_InputAction* a = current->Find(name);
  if (!a) return 1;
  // The listeners of that name are taken out first (one of them may be the
  // action itself), and deleted once the action is gone.
  PtrArray<V_InputListener> detached(16, 0);
  for (uint32_t i = 0; i < devices.nelements; ++i) {
    V_InputDevice* d = devices[i];
    for (unsigned int k = 0; k < d->nListeners(); ++k) {
      V_InputListener* l = d->GetListener(k);
      if (l->Id() == name) {
        d->RemoveListener(name);
        if (l != a) detached.Add(l);
        break;
      }
    }
  }
  current->RemoveAction(name);  // every reader forgets it there
  for (uint32_t i = 0; i < detached.nelements; ++i) delete detached[i];
  return 1;
}

// 0 when the device name is null or not attached.
int V_InputManager::AssocKey(const char* action, const char* device, const char* key, int press) {
  V_InputDevice* d = device ? GetAttachedDevice(device) : nullptr;
  if (!d) return 0;
  return current->AssocKey(action, d, key, press);
}

int V_InputManager::Bind2(const char* action, const char* action1, const char* action2,
                          int window) {
  return current->Bind2(action, action1, action2, static_cast<uint32_t>(window));
}

bool V_InputManager::BindInputEvent(const char* Action, ActionCallback proc, void* user) {
  V_ASSERT(Action);
  V_ASSERT(proc);
  V_InputAction* a = current->Find(Action);
  if (!a) return false;
  a->AddProc(proc, user);
  return true;
}

bool V_InputManager::UnBindInputEvent(const char* action, ActionCallback proc, void* user) {
  V_InputAction* a = current->Find(action);
  if (!a) return false;
  a->RemoveProc(proc, user);
  return true;
}

// Each set is made current in turn because RemoveInputAction works on the current set; the name is
// copied since removal deletes the action.
void V_InputManager::UnBindAll() {
  for (uint32_t s = 0; s < sets.nelements; ++s) {
    current = sets[s];
    while (current->nElements()) {
      const V_Name first = current->GetAction(0)->Id();
      RemoveInputAction(first);
    }
  }
  sets.DeleteAll(1);
  current = NewSet("Default");
}

float V_InputManager::GetTimeActionHeld(const char* action, float now) {
  V_InputAction* a = current->Find(action);
  if (!a || !a->CurrentlyActivated()) return 0.0f;
  return now - a->GetTimeActivated();
}

float V_InputManager::GetTimeActionActivated(const char* action) {
  V_InputAction* a = current->Find(action);
  return a ? a->GetTimeActivated() : 0.0f;
}

// A last input later than now, as after setting a negative gap, gives 0.
float V_InputManager::LastInputTimeGap() {
  if (!lastInputKnown) return NowSeconds() - lastInput;  // since the clock's zero
  const float g = SecondsAfter(NowSeconds(), lastInput);
  return g >= 0 ? g : 0.0f;
}

void V_InputManager::LastInputTimeGap(float gap) {
  lastInput = NowSeconds() - gap;
  lastInputKnown = true;
}

// Returns 0 only when both the binding set and the action set already exist.
int V_InputManager::AddInputActionsSet(const char* name) {
  if (!reader->AddBindingSet(name)) {
    // The binding side survives Close and UnBindAll; its action side is made
    // again so that the set can be used.
    if (FindSet(name)) return 0;
    NewSet(name);
    return 1;
  }
  if (!FindSet(name)) NewSet(name);
  return 1;
}

// Both sets must exist under the name, so the reader and current are switched together or not at
// all.
int V_InputManager::SetInputActionsSet(const char* name) {
  V_InputActions* set = FindSet(name);
  if (!set || !reader->FindByName(V_Name(name))) return 0;
  reader->SetBindingSet(name);
  current = set;
  return 1;
}

const char* V_InputManager::GetInputActionsSet() const { return reader->GetBindingSetName(); }
