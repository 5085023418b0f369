// The DirectInput mouse: buttons, wheel notches, axes, scale and the
// recovery from lost input and overflows.
#include "input/inputbindings.h"
#include "input/tests/device_fixture.h"
#include "input/winmouse.h"

#include <memory>

namespace {

using namespace input_test;
using dinput::test::Call;
using dinput::test::Device;
using velto::testing::CapturedMessages;

// Each test gets a shared mouse that reports to its own reader and to a recording listener. Tests
// inject records stamped with fake ticks and then read at a later tick.
class MouseTest : public DeviceTest {
protected:
  void SetUp() override {
    DeviceTest::SetUp();
    mouse = std::make_unique<V_WinMouse>(false, nullptr, window);
    mouse->SetInputReader(&reader);
    mouse->ReadInput(0.016f);  // the first read is stale
    mouse->AddListener(new RecordingListener("Watch", &heard));
  }
  void TearDown() override {
    mouse.reset();
    DeviceTest::TearDown();
  }
  // Registers both edges of inputs with an action that keeps their time.
  void Register(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      mouse->Bind(name, &action, 0, 1);
      mouse->Bind(name, &action, 0, 0);
    }
  }
  // Use this only for registered names. An unknown name's code is -1, which lies outside the
  // reader's set.
  float Value(const char* name) { return reader.GetValue(reader.GetRegCode(name)); }
  // The fake tick is set first, so records stamped up to `now` are handed on and their times are
  // measured against this read.
  void Read(uint32_t now) {
    SetTick(now);
    mouse->ReadInput(0.016f);
  }

  V_InputReader reader;
  std::unique_ptr<V_WinMouse> mouse;
  V_InputAction action{"Count", 0};
};

TEST_F(MouseTest, WheelNotchesPressAndReleaseAtTheReadTime) {
  Register({"WheelUp", "WheelDown"});
  // Offset 8 carries the wheel. A value of +120 is one notch up here, and -120 at the next read is
  // one notch down.
  dinput::test::InjectRecordAt(Device::Mouse, 8, 120, 10005);
  Read(10016);
  EXPECT_EQ(heard, (std::vector<Heard>{{"Watch", "WheelUp", 0.0f, 1.0f}}));
  EXPECT_EQ(Value("WheelUp"), 0.0f);  // released at once, after the read
  EXPECT_FLOAT_EQ(action.GetTimeActivated(), SecondsIn(10016, 10016));  // the release
  heard.clear();
  dinput::test::InjectRecordAt(Device::Mouse, 8, static_cast<DWORD>(-120), 10020);
  Read(10032);
  EXPECT_EQ(heard, (std::vector<Heard>{{"Watch", "WheelDown", 0.0f, 1.0f}}));
}

TEST_F(MouseTest, AxisMovesReturnToZeroAtTheNextRead) {
  Register({"X_Axis", "Y_Axis"});
  // The scale only affects GetInputValue. The reader and the listener get the raw 5 and -3, while
  // the device answers 10 and -6.
  mouse->SetScale(2.0f);
  dinput::test::InjectRecordAt(Device::Mouse, 0, 5, 10010);
  dinput::test::InjectRecordAt(Device::Mouse, 4, static_cast<DWORD>(-3), 10011);
  Read(10016);
  EXPECT_EQ(heard, (std::vector<Heard>{{"Watch", "X_Axis", 0.0f, 5.0f},
                                       {"Watch", "Y_Axis", 0.0f, -3.0f}}));
  EXPECT_EQ(Value("X_Axis"), 5.0f);
  EXPECT_EQ(mouse->GetInputValue(0), 10.0f);  // scaled
  EXPECT_EQ(mouse->GetInputValue(4), -6.0f);
  dinput::test::InjectRecordAt(Device::Mouse, 4, 1, 10020);
  Read(10032);
  EXPECT_EQ(Value("X_Axis"), 0.0f);  // no X record: back to 0
  EXPECT_EQ(Value("Y_Axis"), 1.0f);
  // Y's last record was at 10020, and this read has none, so Y returns to 0 as X did.
  Read(10048);
  EXPECT_EQ(Value("Y_Axis"), 0.0f);
  // Zeros go to the reader only: the listener heard the moves.
  EXPECT_EQ(heard.size(), 3u);
}

TEST_F(MouseTest, ButtonNamesAndValues) {
  const char* names[] = {"LeftButton",   "RightButton",  "MiddleButton", "MouseButton1",
                         "MouseButton2", "MouseButton3", "MouseButton4", "MouseButton5"};
  // The eight buttons take codes 12 to 19 in the order of `names`.
  for (int i = 0; i < 8; ++i) {
    EXPECT_STREQ(mouse->GetInputName(12 + i), names[i]);
    EXPECT_EQ(mouse->GetInputCode(names[i]), 12 + i);
  }
  CapturedMessages messages;
  // An unknown name answers -1 without writing any message.
  EXPECT_EQ(mouse->GetInputCode("Left"), -1);
  EXPECT_EQ(messages.Take(), "");
  Register({"RightButton", "MouseButton2"});
  // Code 13 is RightButton and code 16 is MouseButton2 (12 + 4). Both are pressed, and both are
  // registered with the action.
  dinput::test::InjectRecordAt(Device::Mouse, 13, 0x80, 10010);
  dinput::test::InjectRecordAt(Device::Mouse, 16, 0x80, 10011);
  Read(10016);
  EXPECT_EQ(mouse->GetInputValue(13), 1.0f);
  EXPECT_EQ(mouse->GetInputValue(16), 0.0f);  // pressed, but only buttons 0-3 have a value
  EXPECT_TRUE(mouse->TestInputState(13, 1));
  EXPECT_STREQ(mouse->FirstActiveInput(), "RightButton");
}

// No buffered record exists, so the button state is polled and its press is stamped at the read
// time, 10016.
TEST_F(MouseTest, AButtonHeldWhileInputWasLostIsPolledAtTheReadTime) {
  Register({"LeftButton"});
  dinput::test::LoseInput(Device::Mouse);
  dinput::test::SetMouseButton(0, true);
  Read(10016);
  EXPECT_EQ(heard, (std::vector<Heard>{{"Watch", "LeftButton", 0.0f, 1.0f}}));
  EXPECT_EQ(Value("LeftButton"), 1.0f);
  EXPECT_FLOAT_EQ(action.GetTimeActivated(), SecondsIn(10016, 10016));
}

TEST_F(MouseTest, AnOverflowPollsTheButtons) {
  Register({"RightButton"});
  // After an overflow the buffer is not trusted, and the read takes the button state from the poll
  // instead.
  dinput::test::Overflow(Device::Mouse);
  dinput::test::SetMouseButton(1, true);
  Read(10016);
  EXPECT_EQ(Value("RightButton"), 1.0f);
  dinput::test::SetMouseButton(1, false);
  // The second overflow polls the released button, so the press is undone with no release record.
  dinput::test::Overflow(Device::Mouse);
  Read(10032);
  EXPECT_EQ(Value("RightButton"), 0.0f);
}

// Acquire answers false on a forced DIERR_OTHERAPPHASPRIO.
TEST_F(MouseTest, AcquireReportsFailure) {
  EXPECT_TRUE(mouse->Acquire());
  dinput::test::ForceResult(Device::Mouse, Call::Acquire, DIERR_OTHERAPPHASPRIO);
  EXPECT_FALSE(mouse->Acquire());
  // Lost input that cannot be acquired again ends the read.
  dinput::test::LoseInput(Device::Mouse);
  dinput::test::ForceResult(Device::Mouse, Call::Acquire, DIERR_OTHERAPPHASPRIO);
  Read(10016);
  EXPECT_TRUE(heard.empty());
}

// Pairs one DirectInput call, forced to fail, with the exact text the constructor is expected to
// write.
struct MouseStep {
  Call call;
  const char* text;
};

class MouseConstructionTest : public DeviceTest, public ::testing::WithParamInterface<MouseStep> {};

TEST_P(MouseConstructionTest, EachFailingStepWritesItsMessage) {
  CapturedMessages messages;
  // Only this step fails. The earlier steps succeed, so each case shows the message of exactly one
  // step.
  dinput::test::ForceResult(Device::Mouse, GetParam().call, DIERR_GENERIC);
  V_WinMouse mouse(true, nullptr, window);
  EXPECT_EQ(messages.Take(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, MouseConstructionTest,
    ::testing::Values(
        MouseStep{Call::Create,
                  "V_WinMouse::V_WinMouse() -> No se ha podido inicializar DirectInput.\n"},
        MouseStep{Call::CreateDevice,
                  "V_WinMouse::V_WinMouse() -> No se ha podido crear dispositivo.\n"},
        MouseStep{Call::SetDataFormat,
                  "V_WinMouse::V_WinMouse() -> No se ha podido establecer formato de datos.\n"},
        MouseStep{Call::SetCooperativeLevel,
                  "V_WinMouse::V_WinMouse() -> No se ha podido establecer nivel.\n"},
        MouseStep{Call::SetProperty, "Set buffer size(SysMouse)"},
        MouseStep{Call::Acquire, "V_WinMouse::V_WinMouse() -> No se ha podido adquirir rat\xF3n.\n"}));

TEST_F(DeviceTest, TheMouseTakesTheExclusiveLevelWhenAsked) {
  {
    // This mouse is scoped so it is destroyed before the shared one is made. The level read
    // afterwards is then the shared mouse's.
    V_WinMouse exclusive(true, nullptr, window);
    // The exclusive argument gives level 5 and a buffer of 16 records. The shared mouse below
    // gives level 6.
    EXPECT_EQ(dinput::test::CooperativeLevel(Device::Mouse), 5u);
    EXPECT_EQ(dinput::test::BufferSize(Device::Mouse), 16u);
  }
  V_WinMouse shared(false, nullptr, window);
  EXPECT_EQ(dinput::test::CooperativeLevel(Device::Mouse), 6u);
}

}  // namespace
