// Actions, action sets and listeners over the binding reader and fake devices.
#include "input/tests/fake_device.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace input_test;

// One recorded procedure call; defaulted equality lets a whole expected sequence be compared with
// EXPECT_EQ.
struct ProcCall {
  std::string action;
  float time;
  float press;
  void* user;
  bool operator==(const ProcCall&) const = default;
};
// Global because procedures are plain function pointers; the fixture clears it after its setup
// reads.
std::vector<ProcCall> g_procs;
void RecordProc(const V_Name& action, float time, float press, void* user) {
  g_procs.push_back({action.String(), time, press, user});
}
// Seconds as the reader computes them from milliseconds.
float Ms(int ms) { return static_cast<float>(ms) * 0.001f; }
// Never records, so only RecordProc entries show which procedures ran.
void OtherProc(const V_Name&, float, float, void*) {}

// Whether any procedure of the reader's current set, compounds included,
// names the action (compared as an address: it may be deleted).
bool NamesAction(const V_InputReader& reader, const V_InputAction* a) {
  // Only the reader's current set is searched.
  const InputBindingSet& set = *reader.CurrentSet();
  for (uint32_t i = 0; i < set.nelements; ++i) {
    const InputBinding* b = set[i];
    // Both edges' procedures and each compound's procedures for either partner edge are checked.
    if (b->press.action == a || b->release.action == a) return true;
    for (const auto* list : {&b->pressCompounds, &b->releaseCompounds})
      for (uint32_t k = 0; k < list->nelements; ++k)
        if ((*list)[k]->onPartnerPress.action == a || (*list)[k]->onPartnerRelease.action == a)
          return true;
  }
  return false;
}

class ActionTest : public ::testing::Test {
protected:
  // LA shares code 1 with A, so A is its first name and the one bindings use. The keyboard reads
  // before any test set the time base the comment names, so later timestamps give small offsets
  // such as 1002 giving 0.002.
  ActionTest()
      : keys("Keys", {{"A", 1}, {"B", 2}, {"C", 3}, {"LA", 1}}), pad("Pad", {{"X", 1}}),
        set("Default") {
    keys.SetInputReader(&reader);
    pad.SetInputReader(&reader);
    keys.Read(1000);
    keys.Read(1016);  // base 1000
    pad.Read(1016);
    // Entries from earlier tests are cleared here.
    g_procs.clear();
  }

  V_InputReader reader;
  FakeDevice keys;
  FakeDevice pad;
  V_InputActions set;
};

// Press and release of both A and B go to Jump, four events. The procedure runs at each edge with
// the press value 1 or 0, while the activation time stays at A's press until B's release replaces
// it.
TEST_F(ActionTest, TwoKeysKeepTheFirstPressTimeUntilARelease) {
  ASSERT_EQ(set.AddAction(0, "Jump"), 1);
  V_InputAction* jump = set.Find("Jump");
  int marker = 0;
  jump->AddProc(RecordProc, &marker);
  for (const char* key : {"A", "B"}) {
    EXPECT_EQ(set.AssocKey("Jump", &keys, key, 1), 1);
    EXPECT_EQ(set.AssocKey("Jump", &keys, key, 0), 1);
  }
  // An unknown action binds nothing and returns 0.
  EXPECT_EQ(set.AssocKey("Missing", &keys, "A", 1), 0);
  EXPECT_EQ(jump->nInputEvents(), 4u);

  keys.Send("A", 1, 1002);
  EXPECT_FLOAT_EQ(jump->GetTimeActivated(), 0.002f);
  keys.Read(1032);  // A held for 30 ms: the action is active
  EXPECT_TRUE(jump->CurrentlyActivated());
  keys.Send("B", 1, 1020);
  EXPECT_FLOAT_EQ(jump->GetTimeActivated(), 0.002f);  // still the first press
  keys.Send("B", 0, 1025);
  EXPECT_FLOAT_EQ(jump->GetTimeActivated(), 0.009f);  // a release sets it
  EXPECT_EQ(g_procs, (std::vector<ProcCall>{{"Jump", Ms(2), 1.0f, &marker},
                                            {"Jump", Ms(4), 1.0f, &marker},
                                            {"Jump", Ms(9), 0.0f, &marker}}));
}

// Removal matches callback and user together: RecordProc with &one and OtherProc with &one stay,
// and only the first of them records anything.
TEST_F(ActionTest, ProceduresAreRemovedByCallbackAndUser) {
  V_InputAction action("Fire", 1);
  int one = 0, two = 0;
  action.AddProc(RecordProc, &one);
  action.AddProc(RecordProc, &two);
  action.AddProc(OtherProc, &one);
  EXPECT_EQ(action.RemoveProc(RecordProc, &two), 1);
  EXPECT_EQ(action.RemoveProc(RecordProc, &two), 0);
  EXPECT_EQ(action.nProcs(), 2u);
  action.EventCallback("A", 0.5f, 1.0f, 0);
  EXPECT_EQ(g_procs, (std::vector<ProcCall>{{"Fire", 0.5f, 1.0f, &one}}));
  EXPECT_EQ(action.RemoveAllProcs(), 1);
  EXPECT_EQ(action.nProcs(), 0u);
  EXPECT_EQ(action.IsConst(), 1);
}

// An event is removed only when device, key and edge all match; removing the last binding of A
// also drops its registration in the reader.
TEST_F(ActionTest, EventsAreFoundByDeviceKeyAndEdge) {
  set.AddAction(0, "Jump");
  V_InputAction* jump = set.Find("Jump");
  jump->AddEvent(&keys, "A", 1);
  EXPECT_EQ(jump->RemoveEvent(&keys, "A", 0), 0);  // the other edge
  EXPECT_EQ(jump->RemoveEvent(&pad, "A", 1), 0);   // the other device
  EXPECT_TRUE(keys.IsBinded("A", 1));
  EXPECT_EQ(jump->RemoveEvent(&keys, "A", 1), 1);
  EXPECT_FALSE(keys.IsBinded("A", 1));
  EXPECT_EQ(jump->nInputEvents(), 0u);
  EXPECT_EQ(reader.GetRegCode("A"), -1);  // emptied and removed

  jump->AddEvent(&keys, "B", 1);
  const V_nInputEvent* e = jump->GetnInputEvent(0);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->GetKey(), "B");
  EXPECT_EQ(e->GetDevice(), &keys);
  EXPECT_EQ(e->GetPress(), 1);
  // Indices past the end give null rather than failing.
  EXPECT_EQ(jump->GetnInputEvent(1), nullptr);
  EXPECT_EQ(set.GetAction(0), jump);
  EXPECT_EQ(set.GetAction(1), nullptr);
}

// A duplicate name returns 0 and leaves the first action, its constness flag and its key binding
// untouched; names compare case-sensitively.
TEST_F(ActionTest, AddingAnExistingActionKeepsTheOldOneAndItsBindings) {
  set.AddAction(0, "Jump");
  V_InputAction* jump = set.Find("Jump");
  jump->AddEvent(&keys, "A", 1);
  EXPECT_EQ(set.AddAction(1, "Jump"), 0);
  EXPECT_EQ(set.nElements(), 1u);
  EXPECT_EQ(set.Find("Jump"), jump);
  EXPECT_EQ(jump->IsConst(), 0);
  EXPECT_EQ(set.Find("jump"), nullptr);  // case-sensitive
  EXPECT_TRUE(keys.IsBinded("A", 1));
}

// Binding by the alias LA registers under A, so the event sent as A reaches Duck, and removing the
// action clears that registration.
TEST_F(ActionTest, AliasBindingsFireUnderTheFirstName) {
  set.AddAction(0, "Duck");
  set.Find("Duck")->AddProc(RecordProc, nullptr);
  set.AssocKey("Duck", &keys, "LA", 1);
  EXPECT_TRUE(keys.IsBinded("LA", 1));
  EXPECT_TRUE(keys.IsBinded("A", 1));
  keys.Send("A", 1, 1005);
  EXPECT_EQ(g_procs.size(), 1u);
  EXPECT_EQ(set.RemoveAction("Duck"), 1);
  EXPECT_EQ(reader.GetRegCode("A"), -1);
}

// A second action on the same key and edge replaces the procedure, so only Second runs; the
// release is not bound and adds no call.
TEST_F(ActionTest, TheLaterActionOnOneKeyAndEdgeWins) {
  set.AddAction(0, "First");
  set.AddAction(0, "Second");
  set.Find("First")->AddProc(RecordProc, nullptr);
  set.Find("Second")->AddProc(RecordProc, nullptr);
  set.AssocKey("First", &keys, "A", 1);
  set.AssocKey("Second", &keys, "A", 1);
  keys.Send("A", 1, 1004);
  keys.Send("A", 0, 1005);
  ASSERT_EQ(g_procs.size(), 1u);
  EXPECT_EQ(g_procs[0].action, "Second");
  // Removing either event clears the one procedure: neither fires.
  EXPECT_EQ(set.Find("First")->RemoveEvent(&keys, "A", 1), 1);
  g_procs.clear();
  keys.Send("A", 1, 1006);
  EXPECT_TRUE(g_procs.empty());
}

// Move has A and X, Strafe has B and C: each of the four pairs gives Combo an event keyed by the
// pair's first input, but the reader gets compounds only for pairs on one device, in both orders,
// so X has none with B.
TEST_F(ActionTest, Bind2MakesEveryPairButSkipsPairsAcrossDevices) {
  for (const char* name : {"Move", "Strafe", "Combo"}) set.AddAction(0, name);
  set.AssocKey("Move", &keys, "A", 1);
  set.AssocKey("Move", &pad, "X", 1);
  set.AssocKey("Strafe", &keys, "B", 1);
  set.AssocKey("Strafe", &keys, "C", 1);
  EXPECT_EQ(set.Bind2("Combo", "Move", "Missing", 100), 0);
  EXPECT_EQ(set.Bind2("Combo", "Move", "Strafe", 100), 1);
  V_InputAction* combo = set.Find("Combo");
  ASSERT_EQ(combo->nInputEvents(), 4u);  // one per pair, the first input's
  const char* keysOf[] = {"A", "A", "X", "X"};
  for (unsigned i = 0; i < 4; ++i) EXPECT_STREQ(combo->GetnInputEvent(i)->GetKey(), keysOf[i]);
  const int a = reader.GetRegCode("A");
  EXPECT_NE(reader.FindCompoundByName(a, "B", 1), -1);
  EXPECT_NE(reader.FindCompoundByName(a, "C", 1), -1);
  EXPECT_NE(reader.FindCompoundByName(reader.GetRegCode("B"), "A", 1), -1);
  EXPECT_EQ(reader.FindCompoundByName(reader.GetRegCode("X"), "B", 1), -1);

  combo->AddProc(RecordProc, nullptr);
  // A then C within the 100 ms window fires Combo once.
  keys.Send("A", 1, 1002);
  keys.Send("C", 1, 1006);
  EXPECT_EQ(g_procs, (std::vector<ProcCall>{{"Combo", Ms(4), 1.0f, nullptr}}));
}

// Removing an action from its set must clear the compound procedures that
// name it; a compound fired afterwards would call a deleted action.
TEST_F(ActionTest, RemovingAnActionForgetsItsCompounds) {
  for (const char* name : {"Move", "Strafe", "Combo"}) set.AddAction(0, name);
  set.AssocKey("Move", &keys, "A", 1);
  set.AssocKey("Strafe", &keys, "B", 1);
  set.Bind2("Combo", "Move", "Strafe", 100);
  const V_InputAction* combo = set.Find("Combo");
  ASSERT_TRUE(NamesAction(reader, combo));
  // The second removal returns 0: the action is gone.
  for (V_InputActions* s : {&set}) {
    EXPECT_EQ(s->RemoveAction("Combo"), 1);
    EXPECT_EQ(s->RemoveAction("Combo"), 0);
  }
  EXPECT_FALSE(NamesAction(reader, combo));
  // Combo has no procedure here; these presses only check that processing the compound inputs
  // reaches no deleted action.
  keys.Send("A", 1, 1002);
  keys.Send("B", 1, 1003);
  keys.Read(1200);
  reader.ProcessIncoming();
  EXPECT_TRUE(g_procs.empty());

  // A set that does not know the reader reaches it through its inputs' devices.
  V_InputActions loose("Loose");
  // Strafe binds B's release here, so the compound pairs C's press with B's release.
  for (const char* name : {"Move", "Strafe", "Combo"}) loose.AddAction(0, name);
  loose.AssocKey("Move", &keys, "C", 1);
  loose.AssocKey("Strafe", &keys, "B", 0);
  loose.Bind2("Combo", "Move", "Strafe", 100);
  const V_InputAction* looseCombo = loose.Find("Combo");
  ASSERT_TRUE(NamesAction(reader, looseCombo));
  EXPECT_EQ(loose.RemoveAction("Combo"), 1);
  EXPECT_FALSE(NamesAction(reader, looseCombo));
  keys.Send("C", 1, 1202);
  keys.Send("B", 0, 1203);
  keys.Read(1400);
  reader.ProcessIncoming();
  EXPECT_TRUE(g_procs.empty());
}

// An action that gives up its inputs before it leaves: the inputs no longer
// say which readers hold its compound procedures, yet none may keep one.
TEST_F(ActionTest, AnActionThatLeavesWithoutItsInputsIsForgottenByEveryReader) {
  // Each case takes Combo out differently; leave gets the set by reference so a case that deletes
  // it can null it for the delete at the end.
  struct Case {
    const char* how;
    void (*leave)(V_InputActions*& set, V_InputAction* combo, FakeDevice& keys);
  };
  const Case cases[] = {
      {"RemoveAllEvents, then RemoveAction",
       [](V_InputActions*& s, V_InputAction* combo, FakeDevice&) {
         combo->RemoveAllEvents();
         EXPECT_EQ(s->RemoveAction("Combo"), 1);
       }},
      {"RemoveEvent, then RemoveAction",
       [](V_InputActions*& s, V_InputAction* combo, FakeDevice& keys) {
         EXPECT_EQ(combo->RemoveEvent(&keys, "A", 1), 1);
         EXPECT_EQ(combo->nInputEvents(), 0u);
         EXPECT_EQ(s->RemoveAction("Combo"), 1);
       }},
      {"RemoveAllEvents, then the set deleted",
       [](V_InputActions*& s, V_InputAction* combo, FakeDevice&) {
         combo->RemoveAllEvents();
         delete s;
         s = nullptr;
       }},
  };
  for (const Case& c : cases) {
    // A set of its own: nothing links it to the reader but its inputs.
    auto* loose = new V_InputActions("Loose");
    for (const char* name : {"Move", "Strafe", "Combo"}) loose->AddAction(0, name);
    loose->AssocKey("Move", &keys, "A", 1);
    loose->AssocKey("Strafe", &keys, "B", 1);
    ASSERT_EQ(loose->Bind2("Combo", "Move", "Strafe", 100), 1);
    V_InputAction* combo = loose->Find("Combo");
    combo->AddProc(RecordProc, nullptr);
    ASSERT_TRUE(NamesAction(reader, combo)) << c.how;
    // After leave, both inputs are pressed 30 ms apart inside the window and then released, with
    // reader processing after each, and no procedure may run.
    c.leave(loose, combo, keys);
    EXPECT_FALSE(NamesAction(reader, combo)) << c.how;  // compared as an address only
    keys.Send("A", 1, 1002);
    keys.Send("B", 1, 1032);
    keys.Read(1200);
    reader.ProcessIncoming();
    keys.Send("A", 0, 1202);
    keys.Send("B", 0, 1203);
    keys.Read(1400);
    reader.ProcessIncoming();
    EXPECT_TRUE(g_procs.empty()) << c.how;
    delete loose;
    // Restores the time base the fixture set up, since this case read the keyboard up to 1400.
    keys.Read(1000);  // the next case starts where this one did
    keys.Read(1016);
  }
}

// A listener without a callable returns false and calls nothing. With one, it holds one reference
// and the callable receives the two values in swapped order: 1 and 2 arrive as 2 and 1.
TEST_F(ActionTest, ListenersCallTheirCallableWithTheLastTwoValuesSwapped) {
  SetScriptHooks(&FakeScript::kHooks);
  FakeScript::calls.clear();
  FakeScript::held = 0;
  auto* fake = reinterpret_cast<PyObject*>(&FakeScript::calls);
  {
    V_InputListener listener("Watch");
    EXPECT_FALSE(listener.EventCallback("A", 1.0f, 2.0f, 0));
    EXPECT_TRUE(FakeScript::calls.empty());
    EXPECT_EQ(listener.SetPythonFunc(fake), 1);
    EXPECT_EQ(FakeScript::held, 1);
    EXPECT_TRUE(listener.EventCallback("A", 1.0f, 2.0f, 0));
    EXPECT_EQ(FakeScript::calls, (std::vector<FakeScript::Call>{{fake, "A", 2.0f, 1.0f}}));
    // An action's callback never calls the callable of its listener part.
    V_InputAction action("Jump", 0);
    action.SetPythonFunc(fake);
    EXPECT_TRUE(action.EventCallback("A", 1.0f, 1.0f, 0));
    EXPECT_EQ(FakeScript::calls.size(), 1u);
  }
  EXPECT_EQ(FakeScript::held, 0);  // both released their callable
  // Hooks are removed so later tests run without them.
  SetScriptHooks(nullptr);
}

// A listener owned by any device, this one included, is refused. Only first has a callable, so
// dispatching B gives one call, and a null name gives none.
TEST_F(ActionTest, DevicesDispatchToListenersAndOwnThem) {
  SetScriptHooks(&FakeScript::kHooks);
  FakeScript::calls.clear();
  auto* fake = reinterpret_cast<PyObject*>(&FakeScript::calls);
  auto* first = new V_InputListener("Watch");
  auto* second = new V_InputListener("Watch");
  first->SetPythonFunc(fake);
  EXPECT_TRUE(keys.AddListener(first));
  EXPECT_TRUE(keys.AddListener(second));
  EXPECT_FALSE(pad.AddListener(first));  // it belongs to the keyboard already
  EXPECT_FALSE(keys.AddListener(first));
  EXPECT_EQ(keys.nListeners(), 2u);
  keys.DispatchEvent("B", 1, 0.0f, 0);
  keys.DispatchEvent(nullptr, 1, 0.0f, 0);
  EXPECT_EQ(FakeScript::calls, (std::vector<FakeScript::Call>{{fake, "B", 0.0f, 1.0f}}));
  // RemoveListener clears the owner without deleting, which lets first join the pad afterwards.
  EXPECT_TRUE(keys.RemoveListener("Watch"));  // only the first
  EXPECT_EQ(keys.nListeners(), 1u);
  EXPECT_EQ(keys.GetListener(0), second);
  EXPECT_EQ(first->Owner(), nullptr);
  EXPECT_TRUE(pad.AddListener(first));
  EXPECT_FALSE(keys.RemoveListener("Nobody"));
  // The devices own both listeners, so clearing them leaves nothing for the test to delete.
  pad.RemoveAllListeners();
  keys.RemoveAllListeners();
  EXPECT_EQ(keys.nListeners(), 0u);
  SetScriptHooks(nullptr);
}

// A listener that logs what it hears and, at its first event, runs a step
// on the device's listeners.
class ActingListener : public V_InputListener {
public:
  ActingListener(const char* name, std::vector<std::string>* log) : V_InputListener(name), log_(log) {}
  bool EventCallback(const char* input, float, float, int) override {
    log_->push_back(std::string(Id()) + ":" + input);
    // The step is moved out of act before it runs, so it runs once and stays alive even if it
    // deletes this listener.
    if (act) std::exchange(act, nullptr)();
    return true;
  }
  std::function<void()> act;

private:
  std::vector<std::string>* log_;
};

// Listeners "L0", "L1", "L2"; one of them changes the device's listeners in
// its first callback, and the same event is dispatched twice.
TEST_F(ActionTest, EveryListenerPresentWhenAnEventStartsHearsItOnce) {
  // first and second are the logs of the two dispatches of the same event.
  struct Case {
    const char* how;
    int actor;
    std::function<void(FakeDevice&, std::vector<ActingListener*>&, std::vector<std::string>*)> act;
    std::vector<std::string> first;
    std::vector<std::string> second;
  };
  const Case cases[] = {
      {"the first removes itself", 0,
       [](FakeDevice& d, auto&, auto*) { EXPECT_TRUE(d.RemoveListener("L0")); },
       {"L0:B", "L1:B", "L2:B"}, {"L1:B", "L2:B"}},
      {"the middle one removes itself", 1,
       [](FakeDevice& d, auto&, auto*) { EXPECT_TRUE(d.RemoveListener("L1")); },
       {"L0:B", "L1:B", "L2:B"}, {"L0:B", "L2:B"}},
      {"the last removes itself", 2,
       [](FakeDevice& d, auto&, auto*) { EXPECT_TRUE(d.RemoveListener("L2")); },
       {"L0:B", "L1:B", "L2:B"}, {"L0:B", "L1:B"}},
      // One taken out before its turn is not called: it may be gone already.
      {"the first removes and deletes the next", 0,
       [](FakeDevice& d, auto& l, auto*) {
         EXPECT_TRUE(d.RemoveListener("L1"));
         // Nulled so the cleanup loop does not delete it twice.
         delete std::exchange(l[1], nullptr);
       },
       {"L0:B", "L2:B"}, {"L0:B", "L2:B"}},
      {"the first adds one", 0,
       [](FakeDevice& d, auto&, auto* log) { EXPECT_TRUE(d.AddListener(new ActingListener("L3", log))); },
       {"L0:B", "L1:B", "L2:B"}, {"L0:B", "L1:B", "L2:B", "L3:B"}},
      {"the middle one removes all", 1,
       [](FakeDevice& d, auto& l, auto*) {
         // The device deletes the listeners it clears, so the test's pointers are nulled to keep
         // cleanup from deleting them again.
         d.RemoveAllListeners();
         l.assign(l.size(), nullptr);
       },
       {"L0:B", "L1:B"}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    std::vector<ActingListener*> listeners;
    for (const char* name : {"L0", "L1", "L2"}) {
      listeners.push_back(new ActingListener(name, &log));
      ASSERT_TRUE(keys.AddListener(listeners.back()));
    }
    // The step captures the case, listeners and log by reference; all outlive the two dispatches.
    listeners[c.actor]->act = [&] { c.act(keys, listeners, &log); };
    keys.DispatchEvent("B", 1, 0.0f, 0);
    EXPECT_EQ(log, c.first) << c.how;
    log.clear();
    keys.DispatchEvent("B", 1, 0.0f, 0);
    EXPECT_EQ(log, c.second) << c.how;
    // Those taken out belong to the test again.
    for (ActingListener* l : listeners)
      if (l && !keys.HasListener(l)) delete l;
    // Listeners still attached, L3 included, are left to the device.
    keys.RemoveAllListeners();
  }
}

}  // namespace
