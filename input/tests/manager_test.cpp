// The input manager end to end: devices attached, actions bound, frames
// processed, the last-input time, action sets, Close and UnBindAll.
#include "input/dinputkeyb.h"
#include "input/inputmanager.h"
#include "input/tests/device_fixture.h"
#include "input/winmouse.h"

namespace {

using namespace input_test;
using dinput::test::Device;

struct ProcCall {
  std::string action;
  float time;
  float press;
  bool operator==(const ProcCall&) const = default;
};
std::vector<ProcCall> g_calls;
void Proc(const V_Name& action, float time, float press, void*) {
  g_calls.push_back({action.String(), time, press});
}

class ManagerTest : public DeviceTest {
protected:
  void SetUp() override {
    DeviceTest::SetUp();
    g_calls.clear();
    SetMultimedia(50000);
    NewManager();
  }
  // A manager with the keyboard and the mouse attached, read once.
  void NewManager() {
    manager = new V_InputManager;
    manager->AddDevice(new V_DInputKeyb(nullptr, window));
    manager->AddDevice(new V_WinMouse(false, nullptr, window));
    manager->ProcessInput(0.016f);  // the first reads are stale
  }
  void TearDown() override {
    delete manager;
    EXPECT_EQ(dinput::test::LiveObjects(), 0);
    DeviceTest::TearDown();
  }
  static void SetMultimedia(uint32_t ms) {
    win32::test::SetClock(win32::test::Clock::TimeGetTime, ms);
  }
  void Frame(uint32_t now) {
    SetTick(now);
    manager->ProcessInput(0.016f);
  }

  V_InputManager* manager = nullptr;
};

TEST_F(ManagerTest, AFreshManagerHasTheEmptyDefaultSet) {
  V_InputManager fresh;
  EXPECT_STREQ(fresh.GetInputActionsSet(), "Default");
  ASSERT_NE(fresh.GetInputActions(), nullptr);
  EXPECT_STREQ(fresh.GetInputActions()->Id(), "Default");
  EXPECT_EQ(fresh.GetInputActions()->nElements(), 0u);
  EXPECT_EQ(fresh.nDevices(), 0u);
  EXPECT_EQ(InputManager, nullptr);  // only hosts set it
}

TEST_F(ManagerTest, DevicesActionsAndFramesEndToEnd) {
  EXPECT_STREQ(manager->GetAttachedDevice("Keyboard")->Id(), "Keyboard");
  EXPECT_STREQ(manager->GetAttachedDevice("Mouse")->Id(), "Mouse");
  EXPECT_EQ(manager->GetAttachedDevice("keyboard"), nullptr);

  EXPECT_EQ(manager->AddInputAction("Jump", 0), 1);
  EXPECT_EQ(manager->AddInputAction("Jump", 1), 1);
  EXPECT_EQ(manager->GetInputActions()->nElements(), 1u);
  manager->AddInputAction("Fire", 0);
  EXPECT_EQ(manager->AssocKey("Jump", "Keyboard", "Space", 1), 1);
  EXPECT_EQ(manager->AssocKey("Fire", "Mouse", "LeftButton", 1), 1);
  EXPECT_EQ(manager->AssocKey("Fire", "Mouse", "LeftButton", 0), 1);
  EXPECT_EQ(manager->AssocKey("Fire", "Joystick", "Button1", 1), 0);
  EXPECT_EQ(manager->AssocKey("Missing", "Mouse", "LeftButton", 1), 0);
  EXPECT_TRUE(manager->BindInputEvent("Jump", Proc, nullptr));
  EXPECT_TRUE(manager->BindInputEvent("Fire", Proc, nullptr));
  EXPECT_FALSE(manager->BindInputEvent("Missing", Proc, nullptr));
  manager->GetAttachedDevice("Mouse")->AddListener(new RecordingListener("Watch", &heard));

  dinput::test::InjectRecordAt(Device::Keyboard, 0x39, 0x80, 10020);
  dinput::test::InjectRecordAt(Device::Mouse, 12, 0x80, 10025);
  Frame(10032);
  dinput::test::InjectRecordAt(Device::Mouse, 12, 0x00, 10040);
  Frame(10048);
  EXPECT_EQ(g_calls, (std::vector<ProcCall>{{"Jump", SecondsIn(10020, 10032), 1.0f},
                                            {"Fire", SecondsIn(10025, 10032), 1.0f},
                                            {"Fire", SecondsIn(10040, 10048), 0.0f}}));
  EXPECT_EQ(heard, (std::vector<Heard>{{"Watch", "LeftButton", 0.0f, 1.0f},
                                       {"Watch", "LeftButton", 0.0f, 0.0f}}));
  EXPECT_FLOAT_EQ(manager->GetTimeActionActivated("Jump"), SecondsIn(10020, 10032));
  EXPECT_FLOAT_EQ(manager->GetTimeActionHeld("Jump", 1.0f), 1.0f - SecondsIn(10020, 10032));
  EXPECT_EQ(manager->GetTimeActionHeld("Fire", 1.0f), 0.0f);  // released
  EXPECT_EQ(manager->GetTimeActionHeld("Missing", 1.0f), 0.0f);
  EXPECT_EQ(manager->GetTimeActionActivated("Missing"), 0.0f);

  EXPECT_TRUE(manager->UnBindInputEvent("Jump", Proc, nullptr));
  EXPECT_TRUE(manager->UnBindInputEvent("Jump", Proc, nullptr));  // none left: still true
  EXPECT_FALSE(manager->UnBindInputEvent("Missing", Proc, nullptr));
}

TEST_F(ManagerTest, CompoundsOfTwoActionsThroughBind2) {
  for (const char* name : {"Left", "Right", "Both"}) manager->AddInputAction(name, 0);
  manager->AssocKey("Left", "Keyboard", "A", 1);
  manager->AssocKey("Right", "Keyboard", "D", 1);
  EXPECT_EQ(manager->Bind2("Both", "Left", "Nothing", 100), 0);
  EXPECT_EQ(manager->Bind2("Both", "Left", "Right", 100), 1);
  manager->BindInputEvent("Both", Proc, nullptr);
  dinput::test::InjectRecordAt(Device::Keyboard, 0x1E, 0x80, 10020);
  dinput::test::InjectRecordAt(Device::Keyboard, 0x20, 0x80, 10030);
  Frame(10032);
  EXPECT_EQ(g_calls, (std::vector<ProcCall>{{"Both", SecondsIn(10025, 10032), 1.0f}}));
}

TEST_F(ManagerTest, OnlyActionsOtherThanTheRotationsMoveTheLastInput) {
  manager->AddInputAction("RotateX", 0);
  manager->AddInputAction("Jump", 0);
  manager->AssocKey("RotateX", "Keyboard", "Left", 1);
  manager->AssocKey("Jump", "Keyboard", "Space", 1);
  manager->LastInputTimeGap(0.0f);
  const float before = manager->LastInput();
  EXPECT_FLOAT_EQ(before, 50.0f);
  dinput::test::InjectRecordAt(Device::Keyboard, 0xCB, 0x80, 10020);
  SetMultimedia(51000);
  Frame(10032);
  Frame(10048);
  EXPECT_EQ(manager->LastInput(), before);  // only RotateX held
  dinput::test::InjectRecordAt(Device::Keyboard, 0x39, 0x80, 10050);
  SetMultimedia(52000);
  Frame(10064);
  Frame(10080);
  EXPECT_FLOAT_EQ(manager->LastInput(), 52.0f);
}

TEST_F(ManagerTest, TheLastInputGap) {
  manager->LastInputTimeGap(2.5f);
  EXPECT_NEAR(manager->LastInputTimeGap(), 2.5f, 1e-3);
  manager->LastInputTimeGap(-3.0f);  // in the future
  EXPECT_EQ(manager->LastInputTimeGap(), 0.0f);
  // Across the wrap of the multimedia clock, 2^32 ms.
  SetMultimedia(4294966000u);
  manager->LastInputTimeGap(0.0f);
  SetMultimedia(1000);
  EXPECT_NEAR(manager->LastInputTimeGap(), 2.296f, 0.5f);  // float seconds near 2^32 ms
}

// The multimedia clock anywhere in its range, the upper half (24.9 to 49.7
// days of uptime) included: a manager that has seen no input takes the first
// input's time, and the gap counts from there.
TEST_F(ManagerTest, TheFirstInputSetsTheLastInputWhateverTheClockReads) {
  struct Case {
    uint32_t clock;      // ms, when the key goes down
    float clockSeconds;  // the same in seconds, exact in single precision
  };
  const Case cases[] = {
      {50000u, 50.0f},
      {2147484000u, 2147484.0f},  // just past 2^31 ms
      {3000000000u, 3000000.0f},
      {4294000000u, 4294000.0f},  // a quarter of an hour before the wrap
  };
  for (const Case& c : cases) {
    delete manager;
    SetMultimedia(c.clock);
    SetTick(10000);
    NewManager();
    manager->AddInputAction("Jump", 0);
    manager->AssocKey("Jump", "Keyboard", "Space", 1);
    // Before any input the gap counts from the clock's zero.
    EXPECT_EQ(manager->LastInputTimeGap(), c.clockSeconds) << c.clock;
    dinput::test::InjectRecordAt(Device::Keyboard, 0x39, 0x80, 10020);
    Frame(10032);
    Frame(10048);  // held for two frames
    EXPECT_EQ(manager->LastInput(), c.clockSeconds) << c.clock;
    EXPECT_EQ(manager->LastInputTimeGap(), 0.0f) << c.clock;
    dinput::test::InjectRecordAt(Device::Keyboard, 0x39, 0x00, 10050);
    Frame(10064);
    SetMultimedia(c.clock + 2500);
    EXPECT_EQ(manager->LastInputTimeGap(), 2.5f) << c.clock;
    EXPECT_EQ(manager->LastInput(), c.clockSeconds) << c.clock;  // nothing held since
  }
}

TEST_F(ManagerTest, RemovingActions) {
  manager->AddInputAction("Jump", 0);
  manager->AssocKey("Jump", "Keyboard", "Space", 1);
  EXPECT_EQ(manager->RemoveInputAction("Missing"), 1);
  EXPECT_EQ(manager->GetInputActions()->nElements(), 1u);
  // A listener named as the action is taken off the device and deleted (the
  // leak checker sees it otherwise); others stay.
  V_InputDevice* keyboard = manager->GetAttachedDevice("Keyboard");
  keyboard->AddListener(new V_InputListener("Jump"));
  keyboard->AddListener(new V_InputListener("Other"));
  EXPECT_EQ(manager->RemoveInputAction("Jump"), 1);
  EXPECT_EQ(manager->GetInputActions()->nElements(), 0u);
  EXPECT_EQ(keyboard->nListeners(), 1u);
  EXPECT_FALSE(keyboard->IsBinded("Space", 1));
  // Removing a name that is missing keeps a listener of that name.
  EXPECT_EQ(manager->RemoveInputAction("Other"), 1);
  EXPECT_EQ(keyboard->nListeners(), 1u);
}

TEST_F(ManagerTest, AfterCloseInputReachingOldBindingsFiresNothing) {
  manager->AddInputAction("Jump", 0);
  manager->AssocKey("Jump", "Keyboard", "Space", 1);
  manager->BindInputEvent("Jump", Proc, nullptr);
  manager->GetAttachedDevice("Keyboard")->AddListener(new RecordingListener("Watch", &heard));
  manager->Close();
  EXPECT_EQ(manager->GetInputActions()->nElements(), 0u);
  EXPECT_EQ(manager->GetAttachedDevice("Keyboard")->nListeners(), 0u);
  EXPECT_FALSE(manager->GetAttachedDevice("Keyboard")->IsBinded("Space", 1));  // names no action
  EXPECT_EQ(manager->nDevices(), 2u);
  dinput::test::InjectRecordAt(Device::Keyboard, 0x39, 0x80, 10020);
  Frame(10032);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(heard.empty());
}

// An action of another manager (a script's) bound on this manager's keyboard:
// when that manager empties its sets, the keyboard's reader must not keep
// calling the deleted action.
TEST_F(ManagerTest, AnotherManagersActionsAreForgottenOnTheDevicesTheyWereBoundOn) {
  V_InputDevice* keyboard = manager->GetAttachedDevice("Keyboard");
  for (const bool close : {true, false}) {
    auto* other = new V_InputManager;
    other->AddInputAction("Jump", 0);
    other->GetInputActions()->Find("Jump")->AddEvent(keyboard, "Space", 1);
    other->GetInputActions()->Find("Jump")->AddEvent2(keyboard, "A", 1, keyboard, "D", 1, 100);
    ASSERT_TRUE(keyboard->IsBinded("Space", 1));
    if (close) other->Close();
    delete other;
    EXPECT_FALSE(keyboard->IsBinded("Space", 1)) << close;
    const int a = manager->GetInputReader()->GetRegCode("A");
    ASSERT_NE(a, -1);
    const InputBinding* binding = (*manager->GetInputReader()->CurrentSet())[a];
    ASSERT_EQ(binding->pressCompounds.nelements, 1u);
    EXPECT_EQ(binding->pressCompounds[0]->onPartnerPress.action, nullptr) << close;
  }
  // Nothing left to call: a frame with those keys pressed fires nothing.
  dinput::test::InjectRecordAt(Device::Keyboard, 0x39, 0x80, 10020);
  dinput::test::InjectRecordAt(Device::Keyboard, 0x1E, 0x80, 10021);
  dinput::test::InjectRecordAt(Device::Keyboard, 0x20, 0x80, 10022);
  Frame(10032);
  Frame(10200);
  EXPECT_TRUE(g_calls.empty());
}

// A script's manager makes a compound of two of its actions on this
// manager's keyboard, takes the compound's inputs away and is deleted; A and
// then D pressed 30 ms apart used to fire the freed compound action.
TEST_F(ManagerTest, ACompoundOfADeletedManagerWithoutItsInputsFiresNothing) {
  V_InputDevice* keyboard = manager->GetAttachedDevice("Keyboard");
  auto* other = new V_InputManager;
  V_InputActions* actions = other->GetInputActions();
  for (const char* name : {"a1", "a2", "c"}) other->AddInputAction(name, 0);
  actions->Find("a1")->AddEvent(keyboard, "A", 1);
  actions->Find("a2")->AddEvent(keyboard, "D", 1);
  ASSERT_EQ(other->Bind2("c", "a1", "a2", 100), 1);
  V_InputAction* compound = actions->Find("c");
  other->BindInputEvent("c", Proc, nullptr);
  compound->RemoveAllEvents();
  delete other;
  const InputBindingSet& set = *manager->GetInputReader()->CurrentSet();
  for (uint32_t i = 0; i < set.nelements; ++i) {
    for (const auto* list : {&set[i]->pressCompounds, &set[i]->releaseCompounds}) {
      for (uint32_t k = 0; k < list->nelements; ++k) {
        EXPECT_EQ((*list)[k]->onPartnerPress.action, nullptr) << set[i]->name;
        EXPECT_EQ((*list)[k]->onPartnerRelease.action, nullptr) << set[i]->name;
      }
    }
  }
  dinput::test::InjectRecordAt(Device::Keyboard, 0x1E, 0x80, 10020);
  dinput::test::InjectRecordAt(Device::Keyboard, 0x20, 0x80, 10050);
  for (uint32_t now = 10064; now <= 10400; now += 16) Frame(now);
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(ManagerTest, SwitchingActionSets) {
  EXPECT_EQ(manager->SetInputActionsSet("Menu"), 0);
  EXPECT_STREQ(manager->GetInputActionsSet(), "Default");
  EXPECT_EQ(manager->AddInputActionsSet("Menu"), 1);
  EXPECT_EQ(manager->AddInputActionsSet("Menu"), 0);
  EXPECT_STREQ(manager->GetInputActions()->Id(), "Default");  // not made current

  manager->AddInputAction("Jump", 0);
  manager->AssocKey("Jump", "Keyboard", "Space", 1);
  manager->AssocKey("Jump", "Keyboard", "Space", 0);
  manager->BindInputEvent("Jump", Proc, nullptr);
  dinput::test::InjectRecordAt(Device::Keyboard, 0x39, 0x80, 10020);
  Frame(10032);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(manager->SetInputActionsSet("Menu"), 1);  // the held key is released
  EXPECT_EQ(g_calls.back(), (ProcCall{"Jump", SecondsIn(10032, 10032), 0.0f}));
  EXPECT_STREQ(manager->GetInputActionsSet(), "Menu");
  EXPECT_STREQ(manager->GetInputActions()->Id(), "Menu");
  EXPECT_EQ(manager->GetInputActions()->nElements(), 0u);

  // After Close only the binding side of "Menu" is left: it is not switched
  // to until its action side is made again.
  EXPECT_EQ(manager->SetInputActionsSet("Default"), 1);
  manager->Close();
  EXPECT_EQ(manager->SetInputActionsSet("Menu"), 0);
  EXPECT_STREQ(manager->GetInputActionsSet(), "Default");
  EXPECT_EQ(manager->AddInputActionsSet("Menu"), 1);
  EXPECT_EQ(manager->SetInputActionsSet("Menu"), 1);
  EXPECT_STREQ(manager->GetInputActions()->Id(), "Menu");
}

TEST_F(ManagerTest, UnBindAllEmptiesEverySet) {
  manager->AddInputActionsSet("Menu");
  manager->AddInputAction("Jump", 0);
  manager->AssocKey("Jump", "Keyboard", "Space", 1);
  manager->SetInputActionsSet("Menu");
  manager->AddInputAction("Select", 0);
  manager->AssocKey("Select", "Keyboard", "Enter", 1);
  manager->UnBindAll();
  EXPECT_STREQ(manager->GetInputActions()->Id(), "Default");
  EXPECT_EQ(manager->GetInputActions()->nElements(), 0u);
  EXPECT_STREQ(manager->GetInputActionsSet(), "Menu");  // the reader's side is unchanged
  EXPECT_FALSE(manager->GetAttachedDevice("Keyboard")->IsBinded("Enter", 1));
}

}  // namespace
