// The binding reader. Sections: helpers; providers; registration; compounds;
// events and the queue; queries; binding sets.
#include "input/inputbindings.h"

#include "base/DEBUG/message.h"
#include "base/DEBUG/vassert.h"
#include "input/inputaction.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// --- helpers ------------------------------------------------------------------

uint32_t TimeDistance(uint32_t a, uint32_t b) {
  // Both differences wrap modulo 2^32, and the smaller one is the real gap. For example, a = 5 and
  // b = 0xFFFFFFFE give ab = 7 and ba = 2^32 - 7, so the result is 7.
  const uint32_t ab = a - b;
  const uint32_t ba = b - a;
  return ab < ba ? ab : ba;
}

// The window is inclusive: with a window of 100, two stamps exactly 100 ms apart still count as
// within it.
bool WithinWindow(uint32_t a, uint32_t b, uint32_t window) { return window >= TimeDistance(a, b); }

char* InputStrDup(const char* s) {
  if (!s) return nullptr;
  const size_t n = std::strlen(s) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, s, n);
  return copy;
}

namespace {

// Signed difference a - b of two tick counts: positive when a is later.
int32_t Later(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

// The mean of two tick counts that lie close together, right across the wrap.
uint32_t MeanTime(uint32_t a, uint32_t b) {
  // The earlier stamp is picked wrap-aware, so the halved gap never crosses the wrap. For a =
  // 0xFFFFFFF0 and b = 0x10, Later(a, b) is -32, so earlier = a, the gap is 32 and the mean wraps
  // to 0. Equal stamps return that stamp.
  const uint32_t earlier = Later(a, b) < 0 ? a : b;
  const uint32_t later = earlier == a ? b : a;
  return earlier + (later - earlier) / 2;
}

// Every reader that exists, so that a leaving action reaches them all. Never
// destroyed: a reader may outlive the other statics. The host's thread only.
std::vector<V_InputReader*>& LiveReaders() {
  static auto* readers = new std::vector<V_InputReader*>;
  return *readers;
}

// A binding that gives false here has no procedure and no compound entry of its own.
// UnregisterInput removes such a binding unless another binding names it as a partner.
bool HasAnyAction(const InputBinding& b) {
  return b.press.action || b.release.action || b.pressCompounds.nelements ||
         b.releaseCompounds.nelements;
}

}  // namespace

// partnerName comes from InputStrDup (malloc), so it is released with free.
CompoundBinding::~CompoundBinding() { std::free(partnerName); }

InputBinding::~InputBinding() { std::free(name); }

// --- construction -------------------------------------------------------------

V_InputReader::V_InputReader()
    : NamedPtrArray<InputBindingSet>(16, 1),
      current(nullptr),
      incoming(16, 1),
      providers(16, 1),
      timeBase(0),
      stale(0) {
  // After construction `current` is never null, and RegisterInput and IsPartnerAnywhere use it
  // without checking.
  AddBindingSet("Default");
  SetBindingSet("Default");
  // Registration lets ForgetActionEverywhere reach this reader. The destructor undoes it, so a
  // deleted reader is never visited.
  LiveReaders().push_back(this);
}

V_InputReader::~V_InputReader() {
  std::vector<V_InputReader*>& readers = LiveReaders();
  readers.erase(std::remove(readers.begin(), readers.end(), this), readers.end());
}

// --- providers ------------------------------------------------------------------

int V_InputReader::RegisterProvider(const char* device) {
  // The id is the provider's index. No code shown here removes providers, so ids stay valid.
  auto* p = new InputProvider;
  p->device = device;
  p->lastRead = 0;
  return static_cast<int>(providers.Add(p));
}

const InputProvider* V_InputReader::Provider(int id) const {
  if (id < 0 || static_cast<uint32_t>(id) >= providers.nelements) return nullptr;
  return providers[id];
}

void V_InputReader::UpdateProvider(int provider, uint32_t now, float dt) {
  if (provider < 0 || static_cast<uint32_t>(provider) >= providers.nelements) return;
  InputProvider* p = providers[provider];
  // The flag belongs to the whole reader, not to this provider: the last call decides it. While it
  // is set, SetState drops events without queueing them.
  stale = TimeDistance(now, p->lastRead) >= 2000 ? 1 : 0;
  p->lastRead = now;
  // dt is in seconds and is truncated to whole ms: 0.0167 gives 16, so timeBase = now - 16. fmod
  // keeps the value below 2^32 in magnitude, so the int64 cast is defined. A negative dt wraps,
  // which puts timeBase after now.
  const double ms = std::trunc(static_cast<double>(dt) * 1000.0);
  // Modulo 2^32, also for a negative or huge dt.
  const uint32_t elapsed = static_cast<uint32_t>(static_cast<int64_t>(std::fmod(ms, 4294967296.0)));
  timeBase = now - elapsed;
}

// --- registration -----------------------------------------------------------------

InputBinding* V_InputReader::Binding(int reg) const {
  // A reg of -1 from GetRegCode yields null here, so callers such as HasAction can pass a lookup
  // result straight in.
  if (!current || reg < 0 || static_cast<uint32_t>(reg) >= current->nelements) return nullptr;
  return (*current)[reg];
}

int V_InputReader::GetRegCode(const char* name) const {
  if (!name || !current) return -1;
  // This is a linear search by name, and the reg code is the binding's index in the current set.
  for (uint32_t i = 0; i < current->nelements; ++i) {
    const char* n = (*current)[i]->name;
    if (n && std::strcmp(n, name) == 0) return static_cast<int>(i);
  }
  return -1;
}

bool V_InputReader::HasAction(const char* name, int press) {
  InputBinding* b = Binding(GetRegCode(name));
  if (!b) return false;
  return (press ? b->press.action : b->release.action) != nullptr;
}

int V_InputReader::RegisterInput(int provider, const char* name, V_InputAction* action, int value,
                                 int press) {
  // A new binding fills only the requested edge; the other edge's procedure stays null. An
  // existing name goes through UpdateBinding, which also clears its last state.
  int reg = GetRegCode(name);
  if (reg == -1) {
    auto* b = new InputBinding;
    b->name = InputStrDup(name);
    b->provider = provider;
    BindingProc& edge = press ? b->press : b->release;
    edge.action = action;
    edge.value = value;
    // Storing the index Add returned keeps the rule regCode == index, and RemoveBinding restores
    // that rule after a removal.
    reg = static_cast<int>(current->Add(b));
    b->regCode = reg;
    return reg;
  }
  UpdateBinding(reg, name, action, value, press);
  return reg;
}

void V_InputReader::UpdateBinding(int reg, const char* name, V_InputAction* action, int value,
                                  int press) {
  InputBinding* b = Binding(reg);
  if (!b) return;
  // The copy is made before the old name is freed, so `name` may be the binding's own name.
  char* copy = InputStrDup(name);
  std::free(b->name);
  b->name = copy;
  BindingProc& edge = press ? b->press : b->release;
  edge.action = action;
  edge.value = value;
  // The reset makes the input count as not held: GetTimeHeld returns 0, and ReleaseHeld and
  // ReleasePressedInputs skip it.
  b->last = IncomingEvent{};
}

bool V_InputReader::IsPartnerAnywhere(int reg) const {
  // A binding named as any compound's partner must stay, because its index is stored in
  // partnerRegCode.
  for (uint32_t i = 0; i < current->nelements; ++i) {
    const InputBinding* b = (*current)[i];
    for (const auto* list : {&b->pressCompounds, &b->releaseCompounds}) {
      for (uint32_t k = 0; k < list->nelements; ++k) {
        if ((*list)[k]->partnerRegCode == reg) return true;
      }
    }
  }
  return false;
}

// Takes binding reg out of the current set and moves every later reg code one
// down: the bindings' own, the compounds' partners and the queued events'.
// The removed input's queued events go with it.
void V_InputReader::RemoveBinding(int reg) {
  // The index advances only when nothing was removed, so the event that slides into position i is
  // checked too.
  for (uint32_t i = 0; i < incoming.nelements;) {
    if (incoming[i]->regCode == reg) {
      incoming.Remove(i, 1);
      continue;
    }
    if (incoming[i]->regCode > reg) --incoming[i]->regCode;
    ++i;
  }
  current->Remove(static_cast<unsigned int>(reg), 1);
  // Only later bindings move down. For example, removing reg 2 of 5 turns bindings 3 and 4 into 2
  // and 3, and a partnerRegCode of 4 into 3. No partner equals reg, because UnregisterInput
  // removes only a binding that IsPartnerAnywhere rejects.
  for (uint32_t i = 0; i < current->nelements; ++i) {
    InputBinding* b = (*current)[i];
    b->regCode = static_cast<int>(i);
    if (b->last.regCode > reg) --b->last.regCode;
    for (auto* list : {&b->pressCompounds, &b->releaseCompounds}) {
      for (uint32_t k = 0; k < list->nelements; ++k) {
        if ((*list)[k]->partnerRegCode > reg) --(*list)[k]->partnerRegCode;
      }
    }
  }
}

bool V_InputReader::UnregisterInput(const char* name, int press, int withCompounds) {
  const int reg = GetRegCode(name);
  if (reg == -1) return false;
  // The binding's name is the one freed by UpdateBinding: keep a copy.
  char* own = InputStrDup(name);
  UpdateBinding(reg, own, nullptr, 0, press);
  if (withCompounds) {
    // reg stays valid throughout the loop, because nothing in it removes a binding.
    PtrArray<CompoundBinding>& list = Binding(reg)->Compounds(press);
    while (list.nelements) {
      const uint32_t before = list.nelements;
      // The loop takes the last entry so that removals never shift entries it has yet to visit.
      CompoundBinding* c = list[before - 1];
      char* partner = InputStrDup(c->partnerName);
      const int hadPress = c->onPartnerPress.action ? 1 : 0;
      const bool hadRelease = c->onPartnerRelease.action != nullptr;
      // The first call clears both sides: A's entry on this edge, and the partner's entry for A on
      // the edge hadPress names. An entry holding both procedures survives the first call because
      // its release procedure remains, so the second call clears that.
      UnbindCompound(own, partner, press, hadPress);
      if (list.nelements == before && hadPress && hadRelease)
        UnbindCompound(own, partner, press, 0);
      std::free(partner);
      // A partner that is no longer registered leaves the entry in place:
      // drop it here, or the loop would never end.
      if (list.nelements == before) list.Remove(before - 1, 1);
    }
  }
  std::free(own);
  InputBinding* b = Binding(reg);
  // The binding is fetched again only for clarity, since reg has not changed. It is removed only
  // when nothing is bound to it and nothing points at it.
  if (!HasAnyAction(*b) && !IsPartnerAnywhere(reg)) RemoveBinding(reg);
  return true;
}

// --- compounds ----------------------------------------------------------------------

CompoundBinding* V_InputReader::Bind2(int provider, const char* a, const char* b,
                                      V_InputAction* action, int value, int edgeA,
                                      int partnerPress, uint32_t window) {
  int regA = GetRegCode(a);
  // A missing first input is registered as a placeholder with no action, so it has a binding to
  // hold the compound list.
  if (regA == -1) regA = RegisterInput(provider, a, nullptr, 0, 1);
  int regB = GetRegCode(b);
  if (regB == -1) {
    const InputProvider* p = Provider(provider);
    mout << vararg("V_InputReader::Bind2: WARNING!!! No provider has registered input: %s, "
                   "Assuming it is %s\n",
                   b, p && p->device ? p->device : "");
    // The unknown partner is registered under the first input's provider.
    regB = RegisterInput(provider, b, nullptr, 0, 1);
  }
  // The entry is found by partner name, so binding the same pair and edge again reuses it and
  // overwrites only the chosen procedure.
  CompoundBinding* c = GetOrAddCompound(regA, regB, b, edgeA);
  BindingProc& proc = partnerPress ? c->onPartnerPress : c->onPartnerRelease;
  proc.action = action;
  proc.value = value;
  proc.window = window;
  return c;
}

void V_InputReader::BindCompoundPair(int provider, const char* a, const char* b,
                                     V_InputAction* action, int value, int edgeA, int edgeB,
                                     uint32_t window) {
  // Both directions are bound so either input can find the other waiting in the queue. If A's
  // press waits and B's press arrives, ProcessEvent(B) finds A and uses the entry made by the
  // second call.
  Bind2(provider, a, b, action, value, edgeA, edgeB, window);
  Bind2(provider, b, a, action, value, edgeB, edgeA, window);
}

CompoundBinding* V_InputReader::GetOrAddCompound(int regA, int regB, const char* nameB,
                                                 int edgeA) {
  InputBinding* a = Binding(regA);
  V_ASSERT(a != nullptr);
  const int index = FindCompoundByName(regA, nameB, edgeA);
  if (index != -1) return a->Compounds(edgeA)[index];
  auto* c = new CompoundBinding;
  c->partnerName = InputStrDup(nameB);
  c->partnerRegCode = regB;
  const InputBinding* b = Binding(regB);
  // When the partner has no binding, -1 is stored. CompoundWindowsExpired then finds no provider
  // and treats the window as passed.
  c->partnerProvider = b ? b->provider : -1;
  a->Compounds(edgeA).Add(c);
  return c;
}

int V_InputReader::FindCompound(int reg, int partnerReg, int edge) const {
  InputBinding* b = Binding(reg);
  if (!b) return -1;
  PtrArray<CompoundBinding>& list = b->Compounds(edge);
  for (uint32_t i = 0; i < list.nelements; ++i) {
    if (list[i]->partnerRegCode == partnerReg) return static_cast<int>(i);
  }
  return -1;
}

int V_InputReader::FindCompoundByName(int reg, const char* partner, int edge) const {
  InputBinding* b = Binding(reg);
  if (!b || !partner) return -1;
  PtrArray<CompoundBinding>& list = b->Compounds(edge);
  for (uint32_t i = 0; i < list.nelements; ++i) {
    if (list[i]->partnerName && std::strcmp(list[i]->partnerName, partner) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

// Both sides are cleared even when the first one fails. The result is true only when both entries
// were found.
bool V_InputReader::UnbindCompound(const char* a, const char* b, int edgeA, int edgeB) {
  const int regA = GetRegCode(a);
  const int regB = GetRegCode(b);
  if (regA == -1 || regB == -1) return false;
  const bool first = ClearCompoundProc(regA, FindCompoundByName(regA, b, edgeA), edgeA, edgeB);
  const bool second = ClearCompoundProc(regB, FindCompoundByName(regB, a, edgeB), edgeB, edgeA);
  return first && second;
}

// The procedure on the partner's edge is cleared, and the entry is deleted once neither procedure
// remains. The result is true even when that procedure was already null.
bool V_InputReader::ClearCompoundProc(int reg, int index, int listEdge, int procEdge) {
  InputBinding* b = Binding(reg);
  if (!b || index < 0) return false;
  PtrArray<CompoundBinding>& list = b->Compounds(listEdge);
  if (static_cast<uint32_t>(index) >= list.nelements) return false;
  CompoundBinding* c = list[index];
  BindingProc& p = procEdge ? c->onPartnerPress : c->onPartnerRelease;
  p.action = nullptr;
  p.value = 0;
  if (!c->onPartnerPress.action && !c->onPartnerRelease.action) list.Remove(index, 1);
  return true;
}

// --- events and the queue -------------------------------------------------------------

float V_InputReader::ToSeconds(uint32_t time) const {
  // With timeBase = 1000, time 1016 gives 0.016 and time 990 gives -0.01.
  return static_cast<float>(Later(time, timeBase)) * 0.001f;
}

void V_InputReader::Fire(const BindingProc& p, const IncomingEvent& e, const char* key,
                         uint32_t time) {
  if (!p.action) return;
  // The event's value is passed as the press argument (1 for a key press, the movement for an
  // axis), and the procedure's value goes in the last argument.
  p.action->EventCallback(key, ToSeconds(time), static_cast<float>(e.value), p.value);
}

bool V_InputReader::QueuedBefore(int reg, uint32_t before) const {
  for (uint32_t i = 0; i < before && i < incoming.nelements; ++i) {
    if (incoming[i]->regCode == reg) return true;
  }
  return false;
}

void V_InputReader::SetState(int reg, int value, uint32_t time) {
  if (!Binding(reg)) {
    mout << "Error en el rango de teclado; capado a peeeeloooo!!!!, revisaaaaarrr!!!";
    return;
  }
  // A stale read drops the event entirely: it is not queued and `last` is unchanged.
  if (stale) return;
  IncomingEvent e{reg, value, time};
  // An input's events keep their order: one that arrives while an earlier
  // event of the same input waits for its compound window waits behind it.
  if (!QueuedBefore(reg, incoming.nelements) && ProcessEvent(e)) return;
  incoming.Add(new IncomingEvent(e));
}

void V_InputReader::ReleaseHeld(int reg, uint32_t time) {
  const InputBinding* b = Binding(reg);
  if (!b || b->last.value == 0) return;
  const uint8_t wasStale = stale;
  // stale is cleared only for this call, so the release gets past SetState's check; the flag is
  // then restored.
  stale = 0;
  SetState(reg, 0, time);
  stale = wasStale;
}

bool V_InputReader::ProcessEvent(IncomingEvent& e) {
  InputBinding* b = Binding(e.regCode);
  if (!b) return true;  // its binding is gone: nothing left to fire
  // Any nonzero value counts as a press, so an axis movement of -3 selects the press procedure and
  // press compounds.
  const int pressed = e.value != 0 ? 1 : 0;
  const BindingProc& own = pressed ? b->press : b->release;
  PtrArray<CompoundBinding>& list = b->Compounds(pressed);
  if (list.nelements == 0) {
    Fire(own, e, b->name, e.time);
    b->last = e;
    return true;
  }
  for (uint32_t i = 0; i < incoming.nelements; ++i) {
    IncomingEvent* q = incoming[i];
    // The event is skipped when ProcessIncoming passes in an event that is itself queued.
    if (q == &e) continue;
    // Only the oldest waiting event of an input may pair, so that the
    // input's own events stay in order.
    if (QueuedBefore(q->regCode, i)) continue;
    const int c = FindCompound(e.regCode, q->regCode, pressed);
    if (c == -1) continue;
    const CompoundBinding* entry = list[c];
    // The partner's queued value selects the procedure. For example, A's press paired with B's
    // queued release uses A's onPartnerRelease.
    const BindingProc& s = q->value != 0 ? entry->onPartnerPress : entry->onPartnerRelease;
    if (!WithinWindow(e.time, q->time, s.window) || !s.action) continue;
    // For e at 1050, q at 1000 and a window of 100, the gap is 50, so the compound fires at 1025.
    Fire(s, e, "Compound", MeanTime(e.time, q->time));
    b->last = e;
    if (InputBinding* partner = Binding(q->regCode)) partner->last = *q;
    // Only the partner is removed here. The caller drops e, or never queued it when it came from
    // SetState.
    incoming.Remove(i, 1);
    return true;
  }
  // A false result means keep waiting: SetState queues the event, and ProcessIncoming leaves it in
  // place.
  if (!CompoundWindowsExpired(e.time, pressed, e.regCode)) return false;
  Fire(own, e, "Test", e.time);
  b->last = e;
  return true;
}

// Each entry's deadline is t plus the larger window among its procedures, compared wrap-aware. For
// t = 1000 and windows 100 and 250 the deadline is 1250. A partner device last read at 1200 keeps
// the event waiting; a read at 1250 or later lets it fire.
bool V_InputReader::CompoundWindowsExpired(uint32_t t, int press, int reg) {
  InputBinding* b = Binding(reg);
  if (!b) return true;
  PtrArray<CompoundBinding>& list = b->Compounds(press);
  for (uint32_t i = 0; i < list.nelements; ++i) {
    const CompoundBinding* c = list[i];
    uint32_t deadline;
    if (c->onPartnerRelease.action) {
      deadline = t + c->onPartnerRelease.window;
      if (c->onPartnerPress.action && Later(t + c->onPartnerPress.window, deadline) > 0)
        deadline = t + c->onPartnerPress.window;
    } else {
      deadline = t + c->onPartnerPress.window;
    }
    const InputBinding* partner = Binding(c->partnerRegCode);
    const InputProvider* p = Provider(partner ? partner->provider : c->partnerProvider);
    if (p && Later(p->lastRead, deadline) < 0) return false;
  }
  return true;
}

void V_InputReader::ProcessIncoming() {
  // One pass: each event present at the start is tried once, in order. A
  // compound may take a partner out of the queue, so events are followed by
  // identity, not by position.
  const uint32_t n = incoming.nelements;
  // The size is at least 1, so new[] never gets zero.
  IncomingEvent** snapshot = new IncomingEvent*[n ? n : 1];
  for (uint32_t i = 0; i < n; ++i) snapshot[i] = incoming[i];
  for (uint32_t k = 0; k < n; ++k) {
    uint32_t i = 0;
    while (i < incoming.nelements && incoming[i] != snapshot[k]) ++i;
    if (i == incoming.nelements) continue;  // taken as a partner meanwhile
    IncomingEvent* e = incoming[i];
    if (QueuedBefore(e->regCode, i)) continue;  // waits behind its input's earlier event
    if (ProcessEvent(*e)) {
      uint32_t j = 0;
      while (j < incoming.nelements && incoming[j] != e) ++j;
      // e is found again by identity, because removing its partner may have shifted its position.
      incoming.Remove(j, 1);
    }
  }
  delete[] snapshot;
}

// --- queries --------------------------------------------------------------------------------

float V_InputReader::GetValue(int reg_code) {
  const InputBindingSet* current_bindings = current;
  // Only the range is asserted; a null current set is not checked.
  V_ASSERT((0 <= reg_code) && (reg_code < (int)current_bindings->nelements));
  return static_cast<float>((*current_bindings)[reg_code]->last.value);
}

bool V_InputReader::TestState(int reg_code, int value) {
  const InputBindingSet* current_bindings = current;
  V_ASSERT((0 <= reg_code) && (reg_code < (int)current_bindings->nelements));
  return (*current_bindings)[reg_code]->last.value == value;
}

uint32_t V_InputReader::GetTimeHeld(int reg) const {
  const InputBinding* b = Binding(reg);
  // Any nonzero last value counts as held, axes included.
  if (!b || b->last.value == 0) return 0;
  const InputProvider* p = Provider(b->provider);
  if (!p) return 0;
  // Unsigned subtraction spans the wrap: a press at 1000 with the provider last read at 1300 gives
  // 300.
  return p->lastRead - b->last.time;
}

// --- binding sets -------------------------------------------------------------------------

bool V_InputReader::AddBindingSet(const char* name) {
  // A duplicate name is refused and the existing set is left untouched.
  if (FindByName(V_Name(name))) return false;
  Add(new InputBindingSet(name));
  return true;
}

bool V_InputReader::SetBindingSet(const char* name) {
  InputBindingSet* set = FindByName(V_Name(name));
  if (!set) return false;
  // Held inputs of the old set get their releases before the switch. Selecting the set that is
  // already current skips that but still empties the queue.
  if (current && current != set) ReleasePressedInputs();
  current = set;
  incoming.DeleteAll(1);
  return true;
}

const char* V_InputReader::GetBindingSetName() const { return current ? current->Id().String() : ""; }

void V_InputReader::ReleasePressedInputs() {
  if (!current) return;
  // The latest read of any provider, found wrap-aware, stamps every synthetic release.
  uint32_t t = 0;
  for (uint32_t i = 0; i < providers.nelements; ++i) {
    if (Later(providers[i]->lastRead, t) > 0) t = providers[i]->lastRead;
  }
  for (uint32_t i = 0; i < current->nelements; ++i) {
    InputBinding* b = (*current)[i];
    // Inputs with queued events get no synthetic release. Their waiting events are handled below
    // instead.
    if (b->last.value == 0 || QueuedBefore(static_cast<int>(i), incoming.nelements)) continue;
    IncomingEvent e{static_cast<int>(i), 0, t};
    if (!ProcessEvent(e)) incoming.Add(new IncomingEvent(e));
  }
  ProcessIncoming();
  // Releases still waiting for their compound windows are delivered now: the
  // switch empties the queue, and an action must not stay active for ever.
  // A press still waiting is dropped, with whatever of its input follows it.
  const uint32_t n = incoming.nelements;
  // The `()` value-initializes every flag to false. Flags are indexed by reg code.
  bool* dropped = new bool[current->nelements ? current->nelements : 1]();
  for (uint32_t k = 0; k < n; ++k) {
    IncomingEvent* q = incoming[k];
    InputBinding* b = Binding(q->regCode);
    // Once a waiting press is dropped, later events of that input are skipped too, its release
    // included.
    if (!b || dropped[q->regCode]) continue;
    if (q->value != 0) {
      dropped[q->regCode] = true;
      continue;
    }
    // Only the input's own release procedure fires; its compounds are bypassed.
    Fire(b->release, *q, b->name, q->time);
    b->last = *q;
  }
  delete[] dropped;
  // Clearing `last` means an input still held when the set is selected again does not count as
  // held.
  for (uint32_t i = 0; i < current->nelements; ++i) (*current)[i]->last = IncomingEvent{};
}

void V_InputReader::ForgetAction(V_InputAction* a) {
  if (!a) return;
  auto forget = [a](BindingProc& p) {
    if (p.action == a) {
      p.action = nullptr;
      p.value = 0;
    }
  };
  // Every set is visited, not just the current one, so a later switch cannot reach the dead
  // action.
  for (uint32_t s = 0; s < nelements; ++s) {
    InputBindingSet* set = elements[s];
    for (uint32_t i = 0; i < set->nelements; ++i) {
      InputBinding* b = (*set)[i];
      forget(b->press);
      forget(b->release);
      for (auto* list : {&b->pressCompounds, &b->releaseCompounds}) {
        for (uint32_t k = 0; k < list->nelements; ++k) {
          forget((*list)[k]->onPartnerPress);
          forget((*list)[k]->onPartnerRelease);
        }
      }
    }
  }
}

void V_InputReader::ForgetActionEverywhere(V_InputAction* a) {
  // Only readers still constructed are in the list, because each destructor removes its reader.
  for (V_InputReader* r : LiveReaders()) r->ForgetAction(a);
}
