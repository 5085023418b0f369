// Listeners, actions and action sets.
#include "input/inputaction.h"

#include "base/DEBUG/vassert.h"
#include "input/inputbindings.h"
#include "input/inputdevice.h"

namespace {
// Until SetScriptHooks is called, listeners keep no callable and their EventCallback does nothing.
const ScriptHooks* g_hooks = nullptr;
}  // namespace

void SetScriptHooks(const ScriptHooks* hooks) { g_hooks = hooks; }
const ScriptHooks* GetScriptHooks() { return g_hooks; }

// --- V_InputListener ------------------------------------------------------------

V_InputListener::V_InputListener(const char* name) : V_NamedObj(name), callable(nullptr) {}

V_InputListener::~V_InputListener() { SetPythonFunc(nullptr); }

// The new callable is held before the old one is released, so passing the same object again keeps
// it alive. Without hooks, the listener is left empty. The result is always 1.
int V_InputListener::SetPythonFunc(PyObject* f) {
  PyObject* old = callable;
  callable = nullptr;
  if (f && g_hooks) {
    g_hooks->hold(f);
    callable = f;
  }
  if (old && g_hooks) g_hooks->release(old);
  return 1;
}

bool V_InputListener::EventCallback(const char* name, float a, float b, int extra) {
  if (!callable || !g_hooks) return false;
  // The script receives the name, then b, then a: the two values are swapped and extra is dropped.
  g_hooks->call(callable, name, b, a);
  return true;
}

// --- V_InputAction ----------------------------------------------------------------

V_InputAction::V_InputAction(const char* name, int constFlag)
    : V_InputListener(name), events(16, 1), procs(16, 1), isConst(constFlag) {}

// However it leaves (its set removes it or is deleted, its manager goes), no
// reader may keep a procedure that calls it.
V_InputAction::~V_InputAction() {
  V_InputReader::ForgetActionEverywhere(this);
  // Both lists own their entries and delete them here.
  procs.DeleteAll(1);
  events.DeleteAll(1);
}

bool V_InputAction::EventCallback(const char* name, float time, float press, int value) {
  // A press while one of the action's inputs is already active keeps the earlier start time. A
  // release always stamps its own time. Every procedure is then called with the action's name.
  if (press != 0.0f) {
    if (!CurrentlyActivated()) timeActivated = time;
  } else {
    timeActivated = time;
  }
  const V_Name& id = Id();
  for (uint32_t i = 0; i < procs.nelements; ++i) {
    procs[i]->callback(id, time, press, procs[i]->user);
  }
  return true;
}

int V_InputAction::AddEvent(V_InputDevice* d, const char* key, int press) {
  // The event is recorded even with a null device, but only a device gets the binding.
  events.Add(new V_nInputEvent(key, d, press));
  if (d) d->Bind(key, this, 0, press);
  return 1;
}

int V_InputAction::AddEvent2(V_InputDevice* d1, const char* key1, int press1, V_InputDevice* d2,
                             const char* key2, int press2, uint32_t window) {
  // Only the first key's event is recorded. Each key gets a targetless binding unless it is
  // already bound with that press. The pair and window are then bound on the first device.
  events.Add(new V_nInputEvent(key1, d1, press1));
  if (d1 && !d1->IsBinded(key1, press1)) d1->Bind(key1, nullptr, 0, press1);
  if (d2 && !d2->IsBinded(key2, press2)) d2->Bind(key2, nullptr, 0, press2);
  if (d1) d1->Bind2(key1, key2, this, 0, press1, press2, window);
  return 1;
}

int V_InputAction::RemoveEvent(V_InputDevice* d, const char* key, int press) {
  for (uint32_t i = 0; i < events.nelements; ++i) {
    V_nInputEvent* e = events[i];
    // The first event matching device, press and key is removed and unbound. The result is 0 when
    // none matches.
    if (e->device == d && e->press == press && e->key == key) {
      events.Remove(i, 1);
      if (d) d->UnBind(key, press, 0);
      return 1;
    }
  }
  return 0;
}

void V_InputAction::RemoveAllEvents() {
  for (uint32_t i = 0; i < events.nelements; ++i) {
    // Every event is unbound from its device before all of them are deleted.
    V_nInputEvent* e = events[i];
    if (e->device) e->device->UnBind(e->key, e->press, 0);
  }
  events.DeleteAll(1);
}

int V_InputAction::AddProc(ActionCallback callback, void* user) {
  procs.Add(new ActionProc{callback, user});
  return 1;
}

int V_InputAction::RemoveProc(ActionCallback callback, void* user) {
  for (uint32_t i = 0; i < procs.nelements; ++i) {
    // The callback and user must match together, and only the first matching pair is removed.
    if (procs[i]->callback == callback && procs[i]->user == user) {
      procs.Remove(i, 1);
      return 1;
    }
  }
  return 0;
}

int V_InputAction::RemoveAllProcs() {
  procs.DeleteAll(1);
  return 1;
}

bool V_InputAction::CurrentlyActivated() {
  for (uint32_t i = 0; i < events.nelements; ++i) {
    V_nInputEvent* e = events[i];
    // True when any event's key is active on its device. Events without a device never count.
    if (e->device && e->device->IsActivated(e->key) != 0) return true;
  }
  return false;
}

V_nInputEvent* V_InputAction::GetnInputEvent(unsigned int i) const {
  return i < events.nelements ? events[i] : nullptr;
}

// --- V_InputActions ------------------------------------------------------------------

V_InputActions::V_InputActions(const char* name) : V_NamedObj(name), actions(16, 1) {}

V_InputActions::~V_InputActions() = default;

int V_InputActions::AddAction(int isConst, const char* name) {
  // Names are unique within a set: a name already present returns 0 and adds nothing.
  if (Find(name)) return 0;
  actions.Add(new V_InputAction(name, isConst));
  return 1;
}

V_InputAction* V_InputActions::Find(const char* name) const {
  // A null name finds nothing.
  if (!name) return nullptr;
  return actions.FindByName(V_Name(name));
}

V_InputAction* V_InputActions::GetAction(unsigned int i) const {
  return i < actions.nelements ? actions[i] : nullptr;
}

int V_InputActions::RemoveAction(const char* name) {
  const int index = name ? actions.IndexByName(V_Name(name)) : -1;
  // A null or unknown name returns 0.
  if (index < 0) return 0;
  V_InputAction* a = actions[index];
  // Compound procedures name the action too, and its inputs (which may be
  // gone already) do not say where they are: every reader forgets it.
  V_InputReader::ForgetActionEverywhere(a);
  a->RemoveAllEvents();
  a->RemoveAllProcs();
  actions.Remove(static_cast<unsigned int>(index), 1);
  return 1;
}

int V_InputActions::AssocKey(const char* action, V_InputDevice* d, const char* key, int press) {
  V_InputAction* a = Find(action);
  if (!a) return 0;
  a->AddEvent(d, key, press);
  return 1;
}

int V_InputActions::Bind2(const char* action, const char* action1, const char* action2,
                          uint32_t window) {
  V_InputAction* a = Find(action);
  V_InputAction* a1 = Find(action1);
  V_InputAction* a2 = Find(action2);
  if (!a || !a1 || !a2) return 0;
  // The counts are read once: a may be a1 or a2, and it grows meanwhile.
  const unsigned int n1 = a1->nInputEvents();
  const unsigned int n2 = a2->nInputEvents();
  // Every pair of an event from action1 and an event from action2 becomes one compound event on
  // action: for example, 2 and 3 events give 6. Reading only the first n1 and n2 keeps the newly
  // added events out of the loop.
  for (unsigned int i = 0; i < n1; ++i) {
    for (unsigned int j = 0; j < n2; ++j) {
      const V_nInputEvent* e1 = a1->GetnInputEvent(i);
      const V_nInputEvent* e2 = a2->GetnInputEvent(j);
      a->AddEvent2(e1->device, e1->key, e1->press, e2->device, e2->key, e2->press, window);
    }
  }
  return 1;
}
