// The scripting module Vctrlc: the input library for scripts.
//
// Scripts reach the manager the host installed (GetInputManager) or make
// their own, and work with action sets, actions, their inputs, devices and
// listeners with script callables. Objects cross as pointer strings tagged
// "_V_InputManager_p", "_V_InputActions_p", "_V_InputAction_p",
// "_V_nInputEvent_p", "_V_InputDevice_p" and "_V_InputListener_p"; each class
// form ("_class_V_InputAction_p") is accepted too. "NULL" is refused with the
// argument TypeError except where a function gives it a meaning (the string
// forms, V_InputAction_Name, delete_V_InputManager).
//
// Sections: script calls for the library; argument helpers; the functions
// (in the order of the table); the table and start-up.
#include "base/script/args.h"
#include "base/script/binding.h"
#include "base/script/latin1.h"
#include "base/script/module.h"
#include "base/script/pyref.h"
#include "input/inputmanager.h"

#include <string>

namespace {

using namespace velto::script;

// --- script calls for the library -----------------------------------------------

void HoldCallable(PyObject* callable) {
  // Without a running interpreter no reference is taken. The GIL is taken with PyGILState_Ensure,
  // so the library may hold a callable from a thread that does not hold the GIL. Each hold adds
  // exactly one reference, which one ReleaseCallable gives back.
  if (!Py_IsInitialized()) return;
  PyGILState_STATE state = PyGILState_Ensure();
  Py_INCREF(callable);
  PyGILState_Release(state);
}

// After the interpreter has gone, a callable still held is left alone.
void ReleaseCallable(PyObject* callable) {
  // The same interpreter check as HoldCallable keeps a release after finalization from touching a
  // freed object's count. The GIL is taken first because Py_DECREF can run the callable's
  // deallocator, and so run Python code.
  if (!Py_IsInitialized()) return;
  PyGILState_STATE state = PyGILState_Ensure();
  Py_DECREF(callable);
  PyGILState_Release(state);
}

// The callable may replace itself (SetPythonFunc) while it runs: a reference
// of its own keeps it alive. An exception is reported and cleared: input
// processing goes on, and the host never ends because of a script.
void CallCallable(PyObject* callable, const char* name, float first, float second) {
  // A call made after the interpreter has gone does nothing and reports nothing.
  if (!Py_IsInitialized()) return;
  PyGILState_STATE state = PyGILState_Ensure();
  {
    // The PyRefs live in the inner block so that their destructors, which change reference counts,
    // run while the GIL is still held, before PyGILState_Release below.
    PyRef held = PyRef::Borrow(callable);
    // The key name is converted as Latin-1. If that fails, text is null, and so are args and
    // result; the conversion's pending error is then the one reported below.
    PyRef text(Latin1ToStr(name));
    // "(Odd)" builds a 3-tuple of the name and both floats widened to double. For example, a Space
    // press in the test reaches the callable as ('Space', 0.0, 1.0).
    PyRef args(text ? Py_BuildValue("(Odd)", text.get(), static_cast<double>(first),
                                    static_cast<double>(second))
                    : nullptr);
    // Each step runs only if the one before it succeeded, so exactly one error, from whichever
    // step failed first, is pending when result is null.
    PyRef result(args ? PyObject_Call(callable, args.get(), nullptr) : nullptr);
    // PyErr_WriteUnraisable prints the pending error with the callable as context, then clears it,
    // so the next Python call made under this GIL starts with no error set.
    if (!result) PyErr_WriteUnraisable(callable);
  }
  PyGILState_Release(state);
}

// These are the three entry points the library uses to hold, release and call script callables.
// The object has static storage, so the pointer given to SetScriptHooks at module start stays
// valid for the whole program.
constexpr ScriptHooks kScriptHooks{HoldCallable, ReleaseCallable, CallCallable};

// --- argument helpers ---------------------------------------------------------------

constexpr char kManagerTag[] = "_V_InputManager_p";
// Each tag is the suffix of a pointer string. The test's manager arrives as "_<hex
// address>_V_InputManager_p", and a string with another suffix is refused as a type error.
constexpr char kActionsTag[] = "_V_InputActions_p";
constexpr char kActionTag[] = "_V_InputAction_p";
constexpr char kEventTag[] = "_V_nInputEvent_p";
constexpr char kDeviceTag[] = "_V_InputDevice_p";
constexpr char kListenerTag[] = "_V_InputListener_p";

// The primary template is never defined, so Arg or Pointer used with a class that has no
// specialization below fails to compile instead of using a wrong tag.
template <class T>
struct Tag;
template <> struct Tag<V_InputManager> { static constexpr const char* value = kManagerTag; };
template <> struct Tag<V_InputActions> { static constexpr const char* value = kActionsTag; };
template <> struct Tag<V_InputAction> { static constexpr const char* value = kActionTag; };
template <> struct Tag<V_nInputEvent> { static constexpr const char* value = kEventTag; };
template <> struct Tag<V_InputDevice> { static constexpr const char* value = kDeviceTag; };
template <> struct Tag<V_InputListener> { static constexpr const char* value = kListenerTag; };

// The index and function name only feed the error text, for example "Type error in argument 1 of
// V_InputListener_SetPythonFunc. Expected _V_InputListener_p.". By default "NULL" is refused, and
// callers pass kAccepted where they give null a meaning.
template <class T>
bool Arg(const char* text, int index, const char* function, T** object,
         NullObject null = NullObject::kRefused) {
  return ObjectArgument(text, index, function, Tag<T>::value, object, null);
}

// A function of one object argument, which must not be "NULL".
template <class T>
bool Only(PyObject* args, const ArgFormat<const char*>& format, T** object) {
  // The text is parsed before the object, so a wrong argument count or type is reported by
  // ParseArgs before any pointer string is looked at.
  const char* text;
  return ParseArgs(args, format, &text) && Arg(text, 1, format.name(), object);
}

// A null object becomes the string "NULL". After the host has deleted its manager, GetInputManager
// returns 'NULL' this way.
template <class T>
PyObject* Pointer(T* object) {
  return NewPointerString(object, Tag<T>::value);
}

// Both return a new reference, or null with an error set, which each function returns to the
// script as it is.
PyObject* Int(int value) { return PyLong_FromLong(value); }
PyObject* Float(float value) { return PyFloat_FromDouble(static_cast<double>(value)); }

// "[ <kind> <name>]", or "NULL <kind>" for "NULL".
template <class T>
PyObject* StringForm(PyObject* args, const ArgFormat<const char*>& format, const char* kind) {
  // For example, a manager's action set whose Id is "Default" gives "[ InputActions Default]", and
  // the argument "NULL" gives "NULL InputActions" without dereferencing anything.
  const char* text;
  T* object;
  if (!ParseArgs(args, format, &text) || !Arg(text, 1, format.name(), &object, NullObject::kAccepted))
    return nullptr;
  if (!object) return Latin1ToStr(std::string("NULL ") + kind);
  return Latin1ToStr(std::string("[ ") + kind + " " + object->Id().String() + "]");
}

// --- V_InputManager ------------------------------------------------------------------

PyObject* Manager_GetInputActionsSet(PyObject*, PyObject* args) {
  // The active set's name goes back as a Latin-1 string, not as a pointer string.
  static constexpr ArgFormat<const char*> kFormat("s:V_InputManager_GetInputActionsSet");
  V_InputManager* m;
  if (!Only(args, kFormat, &m)) return nullptr;
  return Latin1ToStr(m->GetInputActionsSet());
}

// (manager, name) -> int, for the three set and device functions.
template <class Result>
PyObject* ManagerName(PyObject* args, const ArgFormat<const char*, const char*>& format,
                      Result (*operation)(V_InputManager&, const char*)) {
  // Both strings are parsed first, then the manager. A bad manager text is reported as argument 1,
  // and the name reaches the operation unchanged.
  const char* text;
  const char* name;
  V_InputManager* m;
  if (!ParseArgs(args, format, &text, &name) || !Arg(text, 1, format.name(), &m)) return nullptr;
  return operation(*m, name);
}

PyObject* Manager_SetInputActionsSet(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, const char*> kFormat(
      "ss:V_InputManager_SetInputActionsSet");
  // The lambdas have no captures, so each converts to the plain function pointer ManagerName
  // takes, and Result is given explicitly as PyObject*.
  return ManagerName<PyObject*>(args, kFormat, [](V_InputManager& m, const char* name) {
    return Int(m.SetInputActionsSet(name));
  });
}

// The library's int result goes to the script unchanged; in the test, adding the set 'Menu'
// returns 1.
PyObject* Manager_AddInputActionsSet(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, const char*> kFormat(
      "ss:V_InputManager_AddInputActionsSet");
  return ManagerName<PyObject*>(args, kFormat, [](V_InputManager& m, const char* name) {
    return Int(m.AddInputActionsSet(name));
  });
}

// The device pointer goes back as a pointer string. If the library returns null for the name, the
// script gets "NULL".
PyObject* Manager_GetAttachedDevice(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, const char*> kFormat(
      "ss:V_InputManager_GetAttachedDevice");
  return ManagerName<PyObject*>(args, kFormat, [](V_InputManager& m, const char* name) {
    return Pointer(m.GetAttachedDevice(name));
  });
}

// The current action set goes back as a "_V_InputActions_p" string, which V_InputActions___str__
// and the other set functions accept.
PyObject* Manager_GetInputActions(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:V_InputManager_GetInputActions");
  V_InputManager* m;
  if (!Only(args, kFormat, &m)) return nullptr;
  return Pointer(m->GetInputActions());
}

// (manager, a, b, c, int) -> int: Bind2 and AssocKey.
PyObject* ManagerFour(PyObject* args,
                      const ArgFormat<const char*, const char*, const char*, const char*, int>& format,
                      int (V_InputManager::*operation)(const char*, const char*, const char*, int)) {
  // The three strings and the int are passed to the member function in the order the script gave
  // them, after the manager pointer has been checked.
  const char *text, *a, *b, *c;
  int n;
  V_InputManager* m;
  if (!ParseArgs(args, format, &text, &a, &b, &c, &n) || !Arg(text, 1, format.name(), &m))
    return nullptr;
  return Int((m->*operation)(a, b, c, n));
}

// Bind2 and AssocKey share one signature, so both go through ManagerFour with their own format and
// member pointer.
PyObject* Manager_Bind2(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, const char*, const char*, const char*, int> kFormat(
      "ssssi:V_InputManager_Bind2");
  return ManagerFour(args, kFormat, &V_InputManager::Bind2);
}

// The argument order is action, device, key, press: the test binds 'Jump' to 'Space' on 'Keyboard'
// with press 1 and gets 1.
PyObject* Manager_AssocKey(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, const char*, const char*, const char*, int> kFormat(
      "ssssi:V_InputManager_AssocKey");
  return ManagerFour(args, kFormat, &V_InputManager::AssocKey);
}

// isConst is parsed as a Python int and passed straight to AddInputAction.
PyObject* Manager_AddInputAction(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, const char*, int> kFormat(
      "ssi:V_InputManager_AddInputAction");
  const char *text, *name;
  int isConst;
  V_InputManager* m;
  if (!ParseArgs(args, kFormat, &text, &name, &isConst) || !Arg(text, 1, kFormat.name(), &m))
    return nullptr;
  return Int(m->AddInputAction(name, isConst));
}

// For an action that has not been activated, the test reads 0.0.
PyObject* Manager_GetTimeActionActivated(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, const char*> kFormat(
      "ss:V_InputManager_GetTimeActionActivated");
  return ManagerName<PyObject*>(args, kFormat, [](V_InputManager& m, const char* name) {
    return Float(m.GetTimeActionActivated(name));
  });
}

// now is parsed as a C float, and the float result is only widened to double. A script therefore
// sees float precision: the test expects the double of 1.0f - 0.004f, not 0.996.
PyObject* Manager_GetTimeActionHeld(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, const char*, float> kFormat(
      "ssf:V_InputManager_GetTimeActionHeld");
  const char *text, *name;
  float now;
  V_InputManager* m;
  if (!ParseArgs(args, kFormat, &text, &name, &now) || !Arg(text, 1, kFormat.name(), &m))
    return nullptr;
  return Float(m->GetTimeActionHeld(name, now));
}

// The host's manager stays the host's: deleting it would leave the global
// `InputManager` dangling.
PyObject* Manager_Delete(PyObject*, PyObject* args) {
  // "NULL" is accepted here: m is then null, the delete below does nothing, and the script gets
  // None.
  static constexpr ArgFormat<const char*> kFormat("s:delete_V_InputManager");
  const char* text;
  V_InputManager* m;
  if (!ParseArgs(args, kFormat, &text) ||
      !Arg(text, 1, kFormat.name(), &m, NullObject::kAccepted))
    return nullptr;
  // Only the manager in the global InputManager is protected; the comparison is by address.
  if (m && m == InputManager) {
    PyErr_SetString(PyExc_ValueError,
                    "delete_V_InputManager: the host's manager (GetInputManager) is not the "
                    "script's to delete");
    return nullptr;
  }
  delete m;
  Py_RETURN_NONE;
}

// The new manager belongs to the script, which frees it with delete_V_InputManager.
PyObject* Manager_New(PyObject*, PyObject* args) {
  static constexpr ArgFormat<> kFormat(":new_V_InputManager");
  if (!ParseArgs(args, kFormat)) return nullptr;
  auto* m = new V_InputManager;
  PyObject* result = Pointer(m);
  // If the pointer string cannot be made, the manager is deleted here, since no script holds it.
  if (!result) delete m;
  return result;
}

// --- V_InputActions --------------------------------------------------------------------

PyObject* Actions_Str(PyObject*, PyObject* args) {
  // This accepts "NULL", as the other string forms do.
  static constexpr ArgFormat<const char*> kFormat("s:V_InputActions___str__");
  return StringForm<V_InputActions>(args, kFormat, "InputActions");
}

// The library's int result is returned unchanged.
PyObject* Actions_RemoveAction(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, const char*> kFormat("ss:V_InputActions_RemoveAction");
  const char *text, *name;
  V_InputActions* set;
  if (!ParseArgs(args, kFormat, &text, &name) || !Arg(text, 1, kFormat.name(), &set))
    return nullptr;
  return Int(set->RemoveAction(name));
}

// A name with no action gives null from Find, if the library returns null, and so "NULL".
PyObject* Actions_Find(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, const char*> kFormat("ss:V_InputActions_Find");
  const char *text, *name;
  V_InputActions* set;
  if (!ParseArgs(args, kFormat, &text, &name) || !Arg(text, 1, kFormat.name(), &set))
    return nullptr;
  return Pointer(set->Find(name));
}

// Without the negative check, -1 cast to unsigned would become a huge index; a negative index
// gives "NULL" without asking the set.
PyObject* Actions_GetAction(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, int> kFormat("si:V_InputActions_GetAction");
  const char* text;
  int index;
  V_InputActions* set;
  if (!ParseArgs(args, kFormat, &text, &index) || !Arg(text, 1, kFormat.name(), &set))
    return nullptr;
  return Pointer(index < 0 ? nullptr : set->GetAction(static_cast<unsigned int>(index)));
}

// The count is narrowed to int for the script.
PyObject* Actions_nElements(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:V_InputActions_nElements");
  V_InputActions* set;
  if (!Only(args, kFormat, &set)) return nullptr;
  return Int(static_cast<int>(set->nElements()));
}

// --- V_InputAction ----------------------------------------------------------------------

PyObject* Action_RemoveAllProcs(PyObject*, PyObject* args) {
  // The library's int result is returned unchanged.
  static constexpr ArgFormat<const char*> kFormat("s:V_InputAction_RemoveAllProcs");
  V_InputAction* a;
  if (!Only(args, kFormat, &a)) return nullptr;
  return Int(a->RemoveAllProcs());
}

// RemoveAllEvents gives no result, so the script gets None.
PyObject* Action_RemoveAllEvents(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:V_InputAction_RemoveAllEvents");
  V_InputAction* a;
  if (!Only(args, kFormat, &a)) return nullptr;
  a->RemoveAllEvents();
  Py_RETURN_NONE;
}

// (action, device, key, press) -> int: RemoveEvent and AddEvent.
PyObject* ActionDeviceKey(PyObject* args,
                          const ArgFormat<const char*, const char*, const char*, int>& format,
                          int (V_InputAction::*operation)(V_InputDevice*, const char*, int)) {
  // Both object arguments refuse "NULL". A bad device string is reported as argument 2, after the
  // action has passed as argument 1.
  const char *text, *deviceText, *key;
  int press;
  V_InputAction* a;
  V_InputDevice* d;
  if (!ParseArgs(args, format, &text, &deviceText, &key, &press) ||
      !Arg(text, 1, format.name(), &a) || !Arg(deviceText, 2, format.name(), &d))
    return nullptr;
  return Int((a->*operation)(d, key, press));
}

// RemoveEvent and AddEvent take the same device, key and press, so both share ActionDeviceKey.
PyObject* Action_RemoveEvent(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, const char*, const char*, int> kFormat(
      "sssi:V_InputAction_RemoveEvent");
  return ActionDeviceKey(args, kFormat, &V_InputAction::RemoveEvent);
}

// The bool becomes 0 or 1 for the script.
PyObject* Action_CurrentlyActivated(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:V_InputAction_CurrentlyActivated");
  V_InputAction* a;
  if (!Only(args, kFormat, &a)) return nullptr;
  return Int(a->CurrentlyActivated() ? 1 : 0);
}

// The float is widened to double, so a script sees float precision.
PyObject* Action_GetTimeActivated(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:V_InputAction_GetTimeActivated");
  V_InputAction* a;
  if (!Only(args, kFormat, &a)) return nullptr;
  return Float(a->GetTimeActivated());
}

// With "s|i" the index is optional and stays 0 when omitted; a negative index gives "NULL", as in
// V_InputActions_GetAction.
PyObject* Action_GetnInputEvent(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, int> kFormat("s|i:V_InputAction_GetnInputEvent");
  const char* text;
  int index = 0;
  V_InputAction* a;
  if (!ParseArgs(args, kFormat, &text, &index) || !Arg(text, 1, kFormat.name(), &a))
    return nullptr;
  return Pointer(index < 0 ? nullptr : a->GetnInputEvent(static_cast<unsigned int>(index)));
}

// The library's int result is returned unchanged.
PyObject* Action_AddEvent(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, const char*, const char*, int> kFormat(
      "sssi:V_InputAction_AddEvent");
  return ActionDeviceKey(args, kFormat, &V_InputAction::AddEvent);
}

// The count is narrowed to int for the script.
PyObject* Action_nProcs(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:V_InputAction_nProcs");
  V_InputAction* a;
  if (!Only(args, kFormat, &a)) return nullptr;
  return Int(static_cast<int>(a->nProcs()));
}

// The count is narrowed to int for the script.
PyObject* Action_nInputEvents(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:V_InputAction_nInputEvents");
  V_InputAction* a;
  if (!Only(args, kFormat, &a)) return nullptr;
  return Int(static_cast<int>(a->nInputEvents()));
}

// IsConst's result is passed through unchanged, not forced to 0 or 1.
PyObject* Action_IsConst(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:V_InputAction_IsConst");
  V_InputAction* a;
  if (!Only(args, kFormat, &a)) return nullptr;
  return Int(a->IsConst());
}

// Unlike the other action functions, "NULL" is accepted here and answered with the string "NULL".
PyObject* Action_Name(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:V_InputAction_Name");
  const char* text;
  V_InputAction* a;
  if (!ParseArgs(args, kFormat, &text) || !Arg(text, 1, kFormat.name(), &a, NullObject::kAccepted))
    return nullptr;
  return Latin1ToStr(a ? a->Id().String() : "NULL");
}

// The output has the same form as V_InputActions___str__, with the kind "InputAction".
PyObject* Action_Str(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:V_InputAction___str__");
  return StringForm<V_InputAction>(args, kFormat, "InputAction");
}

// --- V_nInputEvent --------------------------------------------------------------------------

PyObject* Event_GetKey(PyObject*, PyObject* args) {
  // The key goes back as its name string, converted as Latin-1.
  static constexpr ArgFormat<const char*> kFormat("s:V_nInputEvent_GetKey");
  V_nInputEvent* e;
  if (!Only(args, kFormat, &e)) return nullptr;
  return Latin1ToStr(e->GetKey().String());
}

// An event without a device gives the string "NULL" instead of a device name.
PyObject* Event_GetDevice(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:V_nInputEvent_GetDevice");
  V_nInputEvent* e;
  if (!Only(args, kFormat, &e)) return nullptr;
  return Latin1ToStr(e->GetDevice() ? e->GetDevice()->Id().String() : "NULL");
}

// The press value is returned as the library stores it.
PyObject* Event_GetPress(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:V_nInputEvent_GetPress");
  V_nInputEvent* e;
  if (!Only(args, kFormat, &e)) return nullptr;
  return Int(e->GetPress());
}

// --- V_InputDevice ---------------------------------------------------------------------------

PyObject* Device_Str(PyObject*, PyObject* args) {
  // The output has the same form as V_InputActions___str__, with the kind "InputDevice".
  static constexpr ArgFormat<const char*> kFormat("s:V_InputDevice___str__");
  return StringForm<V_InputDevice>(args, kFormat, "InputDevice");
}

// press is optional and is 1 when omitted, so IsBinded(d, 'Space') asks about the press.
PyObject* Device_IsBinded(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, const char*, int> kFormat("ss|i:V_InputDevice_IsBinded");
  const char *text, *name;
  int press = 1;
  V_InputDevice* d;
  if (!ParseArgs(args, kFormat, &text, &name, &press) || !Arg(text, 1, kFormat.name(), &d))
    return nullptr;
  return Int(d->IsBinded(name, press) ? 1 : 0);
}

// The count is narrowed to int for the script.
PyObject* Device_nListeners(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:V_InputDevice_nListeners");
  V_InputDevice* d;
  if (!Only(args, kFormat, &d)) return nullptr;
  return Int(static_cast<int>(d->nListeners()));
}

// The listener is named by its name string, not by a pointer string.
PyObject* Device_RemoveListener(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, const char*> kFormat("ss:V_InputDevice_RemoveListener");
  const char *text, *name;
  V_InputDevice* d;
  if (!ParseArgs(args, kFormat, &text, &name) || !Arg(text, 1, kFormat.name(), &d))
    return nullptr;
  return Int(d->RemoveListener(name) ? 1 : 0);
}

// A device owns its listeners and deletes them: one listener can belong to
// one device once only.
PyObject* Device_AddListener(PyObject*, PyObject* args) {
  // A listener string that does not parse is reported as argument 2.
  static constexpr ArgFormat<const char*, const char*> kFormat("ss:V_InputDevice_AddListener");
  const char *text, *listenerText;
  V_InputDevice* d;
  V_InputListener* l;
  if (!ParseArgs(args, kFormat, &text, &listenerText) || !Arg(text, 1, kFormat.name(), &d) ||
      !Arg(listenerText, 2, kFormat.name(), &l))
    return nullptr;
  // A listener that already has an owner, this device or another, is refused before the device is
  // asked. The test's second AddListener of the same listener to 'Keyboard' gets this ValueError.
  if (l->Owner()) {
    PyErr_Format(PyExc_ValueError,
                 "V_InputDevice_AddListener: the listener %s belongs to the device %s already",
                 l->Id().String(), l->Owner()->Id().String());
    return nullptr;
  }
  return Int(d->AddListener(l) ? 1 : 0);
}

// --- V_InputListener ---------------------------------------------------------------------------

PyObject* Listener_Str(PyObject*, PyObject* args) {
  // The output has the same form as V_InputActions___str__, with the kind "InputListener".
  static constexpr ArgFormat<const char*> kFormat("s:V_InputListener___str__");
  return StringForm<V_InputListener>(args, kFormat, "InputListener");
}

// The fourth argument of EventCallback is always 0 here. In the test, a listener that was never
// given a callable answers 0.
PyObject* Listener_EventCallback(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, const char*, float, float> kFormat(
      "ssff:V_InputListener_EventCallback");
  const char *text, *name;
  float a, b;
  V_InputListener* l;
  if (!ParseArgs(args, kFormat, &text, &name, &a, &b) || !Arg(text, 1, kFormat.name(), &l))
    return nullptr;
  return Int(l->EventCallback(name, a, b, 0) ? 1 : 0);
}

// Any object is parsed with "O", so the callable check below turns 3 into a TypeError before
// SetPythonFunc is called.
PyObject* Listener_SetPythonFunc(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, PyObject*> kFormat("sO:V_InputListener_SetPythonFunc");
  const char* text;
  PyObject* function;
  V_InputListener* l;
  if (!ParseArgs(args, kFormat, &text, &function) || !Arg(text, 1, kFormat.name(), &l))
    return nullptr;
  if (!PyCallable_Check(function)) {
    PyErr_SetString(PyExc_TypeError, "Need a callable object!");
    return nullptr;
  }
  return Int(l->SetPythonFunc(function));
}

// The name is required as a str: new_V_InputListener(3) fails with a TypeError from ParseArgs. The
// listener is the script's until a device takes it with AddListener.
PyObject* Listener_New(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:new_V_InputListener");
  const char* name;
  if (!ParseArgs(args, kFormat, &name)) return nullptr;
  auto* l = new V_InputListener(name);
  PyObject* result = Pointer(l);
  // If the pointer string cannot be made, the listener is deleted at once, so a failed call leaves
  // nothing allocated.
  if (!result) delete l;
  return result;
}

// This reads the global at each call, so a script sees the host's current manager, or "NULL" once
// the host has cleared it.
PyObject* GetInputManager(PyObject*, PyObject* args) {
  static constexpr ArgFormat<> kFormat(":GetInputManager");
  if (!ParseArgs(args, kFormat)) return nullptr;
  return Pointer(InputManager);
}

// --- the table and start-up ------------------------------------------------------------------

#define VCTRLC_FUNCTION(name, handler) {name, handler, METH_VARARGS, nullptr}

// Every entry is METH_VARARGS, so each handler receives its arguments as one tuple for ParseArgs.
// The all-null row ends the table.
PyMethodDef kFunctions[] = {
    VCTRLC_FUNCTION("V_InputManager_GetInputActionsSet", Manager_GetInputActionsSet),
    VCTRLC_FUNCTION("V_InputManager_SetInputActionsSet", Manager_SetInputActionsSet),
    VCTRLC_FUNCTION("V_InputManager_AddInputActionsSet", Manager_AddInputActionsSet),
    VCTRLC_FUNCTION("V_InputManager_GetAttachedDevice", Manager_GetAttachedDevice),
    VCTRLC_FUNCTION("V_InputManager_GetInputActions", Manager_GetInputActions),
    VCTRLC_FUNCTION("V_InputManager_Bind2", Manager_Bind2),
    VCTRLC_FUNCTION("V_InputManager_AssocKey", Manager_AssocKey),
    VCTRLC_FUNCTION("V_InputManager_AddInputAction", Manager_AddInputAction),
    VCTRLC_FUNCTION("V_InputManager_GetTimeActionActivated", Manager_GetTimeActionActivated),
    VCTRLC_FUNCTION("V_InputManager_GetTimeActionHeld", Manager_GetTimeActionHeld),
    VCTRLC_FUNCTION("delete_V_InputManager", Manager_Delete),
    VCTRLC_FUNCTION("new_V_InputManager", Manager_New),
    VCTRLC_FUNCTION("V_InputActions___str__", Actions_Str),
    VCTRLC_FUNCTION("V_InputActions_RemoveAction", Actions_RemoveAction),
    VCTRLC_FUNCTION("V_InputActions_Find", Actions_Find),
    VCTRLC_FUNCTION("V_InputActions_GetAction", Actions_GetAction),
    VCTRLC_FUNCTION("V_InputActions_nElements", Actions_nElements),
    VCTRLC_FUNCTION("V_InputAction_RemoveAllProcs", Action_RemoveAllProcs),
    VCTRLC_FUNCTION("V_InputAction_RemoveAllEvents", Action_RemoveAllEvents),
    VCTRLC_FUNCTION("V_InputAction_RemoveEvent", Action_RemoveEvent),
    VCTRLC_FUNCTION("V_InputAction_CurrentlyActivated", Action_CurrentlyActivated),
    VCTRLC_FUNCTION("V_InputAction_GetTimeActivated", Action_GetTimeActivated),
    VCTRLC_FUNCTION("V_InputAction_GetnInputEvent", Action_GetnInputEvent),
    VCTRLC_FUNCTION("V_InputAction_AddEvent", Action_AddEvent),
    VCTRLC_FUNCTION("V_InputAction_nProcs", Action_nProcs),
    VCTRLC_FUNCTION("V_InputAction_nInputEvents", Action_nInputEvents),
    VCTRLC_FUNCTION("V_InputAction_IsConst", Action_IsConst),
    VCTRLC_FUNCTION("V_InputAction_Name", Action_Name),
    VCTRLC_FUNCTION("V_InputAction___str__", Action_Str),
    VCTRLC_FUNCTION("V_nInputEvent_GetKey", Event_GetKey),
    VCTRLC_FUNCTION("V_nInputEvent_GetDevice", Event_GetDevice),
    VCTRLC_FUNCTION("V_nInputEvent_GetPress", Event_GetPress),
    VCTRLC_FUNCTION("V_InputDevice___str__", Device_Str),
    VCTRLC_FUNCTION("V_InputDevice_IsBinded", Device_IsBinded),
    VCTRLC_FUNCTION("V_InputDevice_nListeners", Device_nListeners),
    VCTRLC_FUNCTION("V_InputDevice_RemoveListener", Device_RemoveListener),
    VCTRLC_FUNCTION("V_InputDevice_AddListener", Device_AddListener),
    VCTRLC_FUNCTION("V_InputListener___str__", Listener_Str),
    VCTRLC_FUNCTION("V_InputListener_EventCallback", Listener_EventCallback),
    VCTRLC_FUNCTION("V_InputListener_SetPythonFunc", Listener_SetPythonFunc),
    VCTRLC_FUNCTION("new_V_InputListener", Listener_New),
    VCTRLC_FUNCTION("GetInputManager", GetInputManager),
    {nullptr, nullptr, 0, nullptr},
};

#undef VCTRLC_FUNCTION

// An m_size of -1 declares module state that is not per-module, so the module cannot be
// re-initialized within one process.
PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "Vctrlc", nullptr, -1, kFunctions,
                       nullptr,               nullptr,  nullptr, nullptr};

// The static flag makes a second module start skip the registration, so the pairs are registered
// once.
void RegisterEquivalences() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  // Each class pairing is listed in both directions, "_class_V_InputAction" with "_V_InputAction"
  // and back. This is what lets the class forms of the pointer strings be accepted.
  static const char* const kEquivalences[][2] = {
      {"_signed_long", "_long"},
      {"_class_V_InputActions", "_V_InputActions"},
      {"_long", "_unsigned_long"},
      {"_long", "_signed_long"},
      {"_class_V_nInputEvent", "_V_nInputEvent"},
      {"_V_InputListener", "_class_V_InputListener"},
      {"_V_InputAction", "_class_V_InputAction"},
      {"_class_V_InputListener", "_V_InputListener"},
      {"_class_V_InputManager", "_V_InputManager"},
      {"_unsigned_long", "_long"},
      {"_V_InputDevice", "_class_V_InputDevice"},
      {"_signed_int", "_int"},
      {"_V_InputActions", "_class_V_InputActions"},
      {"_unsigned_short", "_short"},
      {"_class_V_InputAction", "_V_InputAction"},
      {"_signed_short", "_short"},
      {"_unsigned_int", "_int"},
      {"_short", "_unsigned_short"},
      {"_short", "_signed_short"},
      {"_int", "_unsigned_int"},
      {"_int", "_signed_int"},
      {"_class_V_InputDevice", "_V_InputDevice"},
      {"_V_InputManager", "_class_V_InputManager"},
      {"_V_nInputEvent", "_class_V_nInputEvent"},
  };
  // Each row is registered as the pair it lists, in table order.
  for (const auto& row : kEquivalences) RegisterTypeMapping(row[0], row[1]);
}

}  // namespace

// If creating the module fails, nullptr goes back before any mapping or hook is installed.
// Otherwise the equivalences come next, and the hooks last, just before the module is returned.
PyMODINIT_FUNC PyInit_Vctrlc() {
  PyObject* module = CreateBindingModule(&kModule);
  if (!module) return nullptr;
  RegisterEquivalences();
  SetScriptHooks(&kScriptHooks);
  return module;
}

// This entry point, with C linkage, is exported for hosts that start the module by name; it passes
// the module name and PyInit_Vctrlc to InitModuleForHost.
extern "C" Py_EXPORTED_SYMBOL void initVctrlc() { InitModuleForHost("Vctrlc", PyInit_Vctrlc); }
