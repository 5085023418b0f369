// The input manager: what a host creates once, stores in the global
// `InputManager` and drives once per frame with ProcessInput. It owns the
// binding reader, the named action sets (one current) and the attached
// devices. Everything runs on the host's thread.
//
// An action set and the reader's binding set that belong together carry the
// same name; the set made at construction and after a reset is "Default".
#pragma once

#include "base/ptrarray.h"
#include "input/inputaction.h"
#include "input/inputbindings.h"
#include "input/inputdevice.h"

class VELTO_INPUT_API V_InputManager {
public:
  V_InputManager();
  virtual ~V_InputManager();
  V_InputManager(const V_InputManager&) = delete;
  V_InputManager& operator=(const V_InputManager&) = delete;

  // Empties the action side: device listeners, every set with its actions;
  // a new "Default" set becomes current. Devices and the reader stay.
  virtual void Close();

  // The manager owns the device from now on.
  void AddDevice(V_InputDevice* device);
  V_InputDevice* GetAttachedDevice(const char* name);
  void ProcessInput(float dt);

  V_InputActions* GetInputActions() { return current; }
  const V_InputActions* GetInputActions() const { return current; }
  int AddInputAction(const char* name, int isConst);
  int RemoveInputAction(const char* name);
  int AssocKey(const char* action, const char* device, const char* key, int press);
  int Bind2(const char* action, const char* action1, const char* action2, int window);
  bool BindInputEvent(const char* action, ActionCallback proc, void* user);
  bool UnBindInputEvent(const char* action, ActionCallback proc, void* user);
  void UnBindAll();
  float GetTimeActionHeld(const char* action, float now);
  float GetTimeActionActivated(const char* action);
  // Seconds since the last input of an active action (0 when that lies in
  // the future; the clock's reading in seconds before any input); the setter
  // places the last input gap seconds ago.
  float LastInputTimeGap();
  void LastInputTimeGap(float gap);

  int AddInputActionsSet(const char* name);
  int SetInputActionsSet(const char* name);
  const char* GetInputActionsSet() const;

  V_InputReader* GetInputReader() const { return reader; }
  unsigned int nDevices() const { return devices.nelements; }
  float LastInput() const { return lastInput; }

private:
  V_InputActions* NewSet(const char* name);
  V_InputActions* FindSet(const char* name) const;
  // Deletes the sets (their actions forget themselves in every reader) and
  // makes a new "Default" current.
  void ResetSets();

  V_InputReader* reader;
  PtrArray<V_InputActions> sets;
  V_InputActions* current;
  PtrArray<V_InputDevice> devices;
  float lastInput = 0.0f;
  // False until the first input or the first setting of the gap: until then
  // lastInput is the clock's zero, which the wrap-aware comparison would take
  // for a time in the future once the clock passes 2^31 ms.
  bool lastInputKnown = false;
};

// The host's manager; the library never writes it.
VELTO_INPUT_API extern V_InputManager* InputManager;
