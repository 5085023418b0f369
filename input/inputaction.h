// Actions, action sets and listeners.
//
// A listener (V_InputListener) is what a device calls for every input it
// reads, bound or not; it forwards to a script callable. An action
// (V_InputAction) is a named game command: it records the inputs assigned to
// it, registers them with the binding reader so that the reader calls it,
// keeps the time it became active and calls the C procedures the host bound
// to it. Actions live in named sets (V_InputActions).
#pragma once

#include "base/name.h"
#include "base/ptrarray.h"
#include "input/api.h"
#include "input/scripthooks.h"

#include <cstdint>

class V_InputDevice;

class VELTO_INPUT_API V_InputListener : public V_NamedObj {
public:
  explicit V_InputListener(const char* name);
  ~V_InputListener() override;
  V_InputListener(const V_InputListener&) = delete;
  V_InputListener& operator=(const V_InputListener&) = delete;

  // Drops the callable held, holds f (which may be null). 1.
  int SetPythonFunc(PyObject* f);
  PyObject* GetPythonFunc() const { return callable; }
  // Calls the callable with (name, b, a): the second and third parameters in
  // reverse order. False when there is no callable.
  virtual bool EventCallback(const char* name, float a, float b, int extra);

  // The device that owns the listener, null while nobody does. A listener
  // belongs to one device at a time.
  V_InputDevice* Owner() const { return owner; }

protected:
  PyObject* callable;

private:
  friend class V_InputDevice;
  V_InputDevice* owner = nullptr;
};

class VELTO_INPUT_API V_nInputEvent {
public:
  V_nInputEvent(const char* k, V_InputDevice* d, int p) : key(k), device(d), press(p) {}

  const V_Name& GetKey() const { return key; }
  V_InputDevice* GetDevice() const { return device; }
  int GetPress() const { return press; }

  V_Name key;
  V_InputDevice* device;  // not owned
  int press;              // 1 the press edge, 0 the release edge
};

typedef void (*ActionCallback)(const V_Name& action, float time, float press, void* user);

struct VELTO_INPUT_API ActionProc {
  ActionCallback callback;
  void* user;
};

class VELTO_INPUT_API V_InputAction : public V_InputListener {
public:
  V_InputAction(const char* name, int isConst);
  ~V_InputAction() override;

  // Keeps timeActivated, then calls every procedure with the action's name.
  bool EventCallback(const char* name, float time, float press, int value) override;

  int AddEvent(V_InputDevice* d, const char* key, int press);
  int AddEvent2(V_InputDevice* d1, const char* key1, int press1, V_InputDevice* d2,
                const char* key2, int press2, uint32_t window);
  int RemoveEvent(V_InputDevice* d, const char* key, int press);
  void RemoveAllEvents();

  int AddProc(ActionCallback callback, void* user);
  int RemoveProc(ActionCallback callback, void* user);
  int RemoveAllProcs();

  bool CurrentlyActivated();
  float GetTimeActivated() const { return timeActivated; }
  int IsConst() const { return isConst; }
  unsigned int nInputEvents() const { return events.nelements; }
  unsigned int nProcs() const { return procs.nelements; }
  V_nInputEvent* GetnInputEvent(unsigned int i) const;

private:
  PtrArray<V_nInputEvent> events;
  PtrArray<ActionProc> procs;
  int isConst;
  float timeActivated = 0.0f;
};

class VELTO_INPUT_API V_InputActions : public V_NamedObj {
public:
  explicit V_InputActions(const char* name);
  ~V_InputActions() override;
  V_InputActions(const V_InputActions&) = delete;
  V_InputActions& operator=(const V_InputActions&) = delete;

  int AddAction(int isConst, const char* name);
  V_InputAction* Find(const char* name) const;
  V_InputAction* GetAction(unsigned int i) const;
  unsigned int nElements() const { return actions.nelements; }
  // Forgets the action in every binding reader (compound procedures
  // included), unbinds its inputs, drops its procedures, then deletes it.
  int RemoveAction(const char* name);
  int AssocKey(const char* action, V_InputDevice* d, const char* key, int press);
  int Bind2(const char* action, const char* action1, const char* action2, uint32_t window);

private:
  NamedPtrArray<V_InputAction> actions;
};
