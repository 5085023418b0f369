// The binding reader: turns the events that devices report (an input's
// registration code, a value, a millisecond time stamp) into calls of actions.
//
// For every input that something is bound to, the current binding set holds
// an InputBinding: a procedure for its press, one for its release, and lists
// of two-input compounds. A press or release fires the input's own procedure
// at once unless compounds are bound to that edge; then the event waits in
// the queue until a partner arrives within the compound's window (the
// compound fires as "Compound") or the window has certainly passed on the
// partner's device (the input's own procedure fires as "Test").
//
// All times are unsigned 32-bit millisecond counts of the system tick
// counter; they wrap after 49.7 days and are always compared wrap-aware.
// Everything runs on the host's thread. An action callback must not change the
// bindings or the queue of the event being processed.
#pragma once

#include "base/name.h"
#include "base/ptrarray.h"
#include "input/api.h"

#include <cstdint>

class V_InputAction;

struct VELTO_INPUT_API IncomingEvent {
  int regCode = -1;
  int value = 0;  // 1 or 0 for keys and buttons, the signed movement of an axis
  uint32_t time = 0;
};

struct VELTO_INPUT_API InputProvider {
  const char* device = nullptr;  // the device's own name, not copied
  uint32_t lastRead = 0;
};

struct VELTO_INPUT_API BindingProc {
  V_InputAction* action = nullptr;
  int value = 0;
  uint32_t window = 100;
};

// An entry of input A's press or release list: A changed state while the
// partner was pressed (onPartnerPress) or released (onPartnerRelease) within
// the window.
struct VELTO_INPUT_API CompoundBinding {
  CompoundBinding() = default;
  CompoundBinding(const CompoundBinding&) = delete;
  CompoundBinding& operator=(const CompoundBinding&) = delete;
  ~CompoundBinding();

  char* partnerName = nullptr;  // own heap copy
  int partnerRegCode = -1;
  BindingProc onPartnerPress;
  BindingProc onPartnerRelease;
  int partnerProvider = -1;
};

struct VELTO_INPUT_API InputBinding {
  InputBinding() : pressCompounds(16, 1), releaseCompounds(16, 1) {}
  InputBinding(const InputBinding&) = delete;
  InputBinding& operator=(const InputBinding&) = delete;
  ~InputBinding();

  PtrArray<CompoundBinding>& Compounds(int press) {
    return press ? pressCompounds : releaseCompounds;
  }

  char* name = nullptr;  // own heap copy
  int regCode = -1;      // its index in the set
  BindingProc press;
  BindingProc release;
  int provider = -1;
  PtrArray<CompoundBinding> pressCompounds;
  PtrArray<CompoundBinding> releaseCompounds;
  IncomingEvent last;  // the input's last processed state
};

class VELTO_INPUT_API InputBindingSet : public PtrArray<InputBinding>, public V_NamedObj {
public:
  explicit InputBindingSet(const char* name) : PtrArray<InputBinding>(16, 1), V_NamedObj(name) {}
};

// The smaller of a - b and b - a, each modulo 2^32.
VELTO_INPUT_API uint32_t TimeDistance(uint32_t a, uint32_t b);
// window >= TimeDistance(a, b).
VELTO_INPUT_API bool WithinWindow(uint32_t a, uint32_t b, uint32_t window);
// A heap copy of s made with malloc (null when malloc fails or s is null);
// the reader's names are such copies, freed with free.
VELTO_INPUT_API char* InputStrDup(const char* s);

class VELTO_INPUT_API V_InputReader : public NamedPtrArray<InputBindingSet> {
public:
  // Makes the binding set "Default" and makes it current.
  V_InputReader();
  ~V_InputReader() override;
  V_InputReader(const V_InputReader&) = delete;
  V_InputReader& operator=(const V_InputReader&) = delete;

  // --- providers ---
  // Appends {device, 0}; returns the provider id.
  int RegisterProvider(const char* device);
  // Called by a device at the start of each read: marks the read stale when
  // the device was not read for 2000 ms or more, stores now and sets the
  // frame's time base to now - dt.
  void UpdateProvider(int provider, uint32_t now, float dt);

  // --- registration ---
  int GetRegCode(const char* name) const;
  bool HasAction(const char* name, int press);
  int RegisterInput(int provider, const char* name, V_InputAction* action, int value, int press);
  void UpdateBinding(int reg, const char* name, V_InputAction* action, int value, int press);
  bool UnregisterInput(const char* name, int press, int withCompounds);

  // --- compounds ---
  CompoundBinding* Bind2(int provider, const char* a, const char* b, V_InputAction* action,
                         int value, int edgeA, int partnerPress, uint32_t window);
  void BindCompoundPair(int provider, const char* a, const char* b, V_InputAction* action,
                        int value, int edgeA, int edgeB, uint32_t window);
  CompoundBinding* GetOrAddCompound(int regA, int regB, const char* nameB, int edgeA);
  int FindCompound(int reg, int partnerReg, int edge) const;
  int FindCompoundByName(int reg, const char* partner, int edge) const;
  bool UnbindCompound(const char* a, const char* b, int edgeA, int edgeB);
  bool ClearCompoundProc(int reg, int index, int listEdge, int procEdge);

  // --- events ---
  void SetState(int reg, int value, uint32_t time);
  // The release of a held input whose device could not report it (a key let
  // go while its window was in the background): SetState(reg, 0, time), also
  // while the read is stale. Nothing for an input that is not held.
  void ReleaseHeld(int reg, uint32_t time);
  void ProcessIncoming();
  bool ProcessEvent(IncomingEvent& e);
  bool CompoundWindowsExpired(uint32_t time, int press, int reg);
  // Seconds since the frame's time base; events stamped before it give
  // negative seconds.
  float ToSeconds(uint32_t time) const;

  // --- queries ---
  float GetValue(int reg);
  bool TestState(int reg, int value);
  uint32_t GetTimeHeld(int reg) const;

  // --- binding sets ---
  bool AddBindingSet(const char* name);
  bool SetBindingSet(const char* name);
  const char* GetBindingSetName() const;
  void ReleasePressedInputs();
  // Every procedure that names a, in every set, gets action null and value 0.
  void ForgetAction(V_InputAction* a);
  // ForgetAction in every reader that exists: an action may be bound on the
  // devices of several managers, and once its inputs are gone (RemoveEvent,
  // RemoveAllEvents) nothing else tells where its compound procedures are.
  // Every action calls it as it is deleted.
  static void ForgetActionEverywhere(V_InputAction* a);

  // For tests and the manager: the current set, the queue, the providers.
  InputBindingSet* CurrentSet() const { return current; }
  const PtrArray<IncomingEvent>& Queue() const { return incoming; }
  const InputProvider* Provider(int id) const;
  bool Stale() const { return stale != 0; }

private:
  InputBinding* Binding(int reg) const;
  void Fire(const BindingProc& p, const IncomingEvent& e, const char* key, uint32_t time);
  // Whether the queue holds an event of reg before position `before`.
  bool QueuedBefore(int reg, uint32_t before) const;
  bool IsPartnerAnywhere(int reg) const;
  void RemoveBinding(int reg);

  InputBindingSet* current;
  PtrArray<IncomingEvent> incoming;
  PtrArray<InputProvider> providers;
  uint32_t timeBase;
  uint8_t stale;
};
