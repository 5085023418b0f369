// The DirectInput keyboard: its key table, construction, reads and errors.
#include "input/dinputkeyb.h"
#include "input/inputbindings.h"
#include "input/tests/device_fixture.h"

#include <memory>
#include <set>

namespace {

using namespace input_test;
using dinput::test::Call;
using dinput::test::Device;
using velto::testing::CapturedMessages;

class KeyboardTest : public DeviceTest {};

TEST_F(KeyboardTest, KeyTableNamesAndCodes) {
  V_DInputKeyb keyboard(nullptr, window);
  CapturedMessages messages;
  struct Case {
    const char* name;
    int code;
    const char* first;
  } cases[] = {{"Add", 0x4E, "Add"},     {"LCtrl", 0x1D, "Ctrl"},   {"Ctrl", 0x1D, "Ctrl"},
               {"LShift", 0x2A, "Shift"}, {"RCtrl", 0x9D, "RCtrl"}, {"Space", 0x39, "Space"},
               {"F15", 0x66, "F15"},      {"0", 0x0B, "0"},         {"M", 0x32, "M"}};
  for (const Case& c : cases) {
    // Aliases such as "LCtrl" and "Ctrl" give the same code, and GetInputName returns the first
    // name listed for that code, so 0x1D always reads back as "Ctrl".
    EXPECT_EQ(keyboard.GetInputCode(c.name), c.code) << c.name;
    EXPECT_STREQ(keyboard.GetInputName(c.code), c.first) << c.name;
  }
  // Known names and codes write nothing, so the messages below come only from the failed lookup.
  EXPECT_EQ(messages.Take(), "");
  // The lookup is case-sensitive: "ctrl" matches no row, returns -1 and writes the unknown key
  // error.
  EXPECT_EQ(keyboard.GetInputCode("ctrl"), -1);
  EXPECT_EQ(messages.Take(), "Error: C\xF3" "digo de teclado desconocido: ctrl \n");
  // Code 0x56 is in no row, so it has no name.
  EXPECT_EQ(keyboard.GetInputName(0x56), nullptr);
  std::set<std::string> names;
  for (const KeyName& row : KeyNameTable) names.insert(row.name);
  // The set counts distinct names, so a name listed twice would lower the count.
  EXPECT_EQ(names.size(), 123u);
}

struct StepCase {
  Call call;
  const char* text;
};

class KeyboardConstructionTest : public KeyboardTest,
                                 public ::testing::WithParamInterface<StepCase> {};

TEST_P(KeyboardConstructionTest, EachFailingStepWritesItsMessage) {
  CapturedMessages messages;
  dinput::test::ForceResult(Device::Keyboard, GetParam().call, DIERR_GENERIC, 2);
  {
    V_DInputKeyb keyboard(nullptr, window);
    // The constructor goes on after a failed step and only writes a message, so the object still
    // exists and can be read.
    EXPECT_EQ(messages.Take(), GetParam().text);
    V_InputReader reader;
    keyboard.SetInputReader(&reader);
    keyboard.ReadInput(0.016f);  // reads nothing, and never crashes
  }
  // The scope closes first so the keyboard's destructor has run; a count of zero means the objects
  // created before the failed step were released.
  EXPECT_EQ(dinput::test::LiveObjects(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, KeyboardConstructionTest,
    ::testing::Values(
        StepCase{Call::Create,
                 "V_DInputKeyb::V_DInputKeyb() -> No se ha podido inicializar DirectInput.\n"},
        StepCase{Call::CreateDevice,
                 "V_DInputKeyb::V_DInputKeyb() -> No se ha podido crear dispositivo.\n"},
        StepCase{Call::SetDataFormat,
                 "V_DInputKeyb::V_DInputKeyb() -> No se ha podido establecer formato de datos.\n"},
        StepCase{Call::SetCooperativeLevel,
                 "V_DInputKeyb::V_DInputKeyb() -> No se ha podido establecer nivel.\n"},
        // The flush acquires first: both acquires fail.
        StepCase{Call::Acquire,
                 "V_DInputKeyb::V_DInputKeyb() -> Cannot flush Input.\n"
                 "V_DInputKeyb::V_DInputKeyb() -> No se ha podido adquirir teclado.\n"}));

TEST_F(KeyboardTest, APolledKeyboardHasNoBuffer) {
  CapturedMessages messages;
  dinput::test::SetPolled(Device::Keyboard, true);
  V_DInputKeyb keyboard(nullptr, window);
  // Without buffering, RequestBufferSize reports DIERR_NOTBUFFERED and the flush in the
  // constructor fails too, yet construction goes on and the buffer size stays 0.
  EXPECT_EQ(messages.Take(),
            "V_DInputKeyb::RequestBufferSize -> The keyboard does not suppot buffering."
            "DIERR_NOTBUFFERED\n"
            "V_DInputKeyb::V_DInputKeyb() -> Cannot flush Input.\n");
  EXPECT_EQ(keyboard.GetBufferSize(), 0u);
}

TEST_F(KeyboardTest, SetsUpAsTheHostExpects) {
  // Clears the calls logged so far, so the list below holds only the constructor's calls.
  dinput::test::TakeCalls();
  V_DInputKeyb keyboard(nullptr, window);
  // The cooperative level 6 is DISCL_NONEXCLUSIVE | DISCL_FOREGROUND. The flush's GetDeviceData
  // comes between two Acquire calls, and the buffer size is read back after it is set.
  EXPECT_EQ(dinput::test::TakeCalls(),
            (std::vector<std::string>{
                "DirectInputCreateA(0x300)", "DirectInput.CreateDevice(Keyboard)",
                "Keyboard.SetDataFormat", "Keyboard.SetCooperativeLevel(6)",
                "Keyboard.GetCapabilities", "Keyboard.SetProperty(BufferSize, 256)",
                "Keyboard.GetProperty(BufferSize)", "Keyboard.Acquire",
                "Keyboard.GetDeviceData", "Keyboard.Acquire"}));
  EXPECT_EQ(keyboard.GetBufferSize(), 256u);
  EXPECT_TRUE(dinput::test::IsAcquired(Device::Keyboard));
  // A larger request is held to what a read can take.
  keyboard.UnAcquire();
  keyboard.RequestBufferSize(1000);
  EXPECT_EQ(dinput::test::BufferSize(Device::Keyboard), 256u);
  EXPECT_EQ(keyboard.GetBufferSize(), 256u);
}

TEST_F(KeyboardTest, RecordsReachListenersBeforeBindingsWithTheirTime) {
  auto keyboard = std::make_unique<V_DInputKeyb>(nullptr, window);
  V_InputReader reader;
  keyboard->SetInputReader(&reader);
  keyboard->ReadInput(0.016f);  // the first read is stale
  keyboard->AddListener(new RecordingListener("Watch", &heard));
  struct Proc {
    static void Call(const V_Name& action, float time, float press, void* user) {
      static_cast<std::vector<Heard>*>(user)->push_back({action.String(), "proc", time, press});
    }
  };
  V_InputAction action("Jump", 0);
  action.AddProc(Proc::Call, &heard);
  // The binding is on the press edge (1) only, so the release gives no procedure call.
  action.AddEvent(keyboard.get(), "LCtrl", 1);  // an alias: bound as "Ctrl"

  SetTick(10500);
  dinput::test::InjectRecordAt(Device::Keyboard, 0x1D, 0x80, 10490);
  // A record whose code has no name reaches no listener and no binding, and it does not stop the
  // records after it.
  dinput::test::InjectRecordAt(Device::Keyboard, 0x56, 0x80, 10491);  // no name: skipped
  dinput::test::InjectRecordAt(Device::Keyboard, 0x1D, 0x00, 10495);
  keyboard->ReadInput(0.016f);
  // The listener hears each edge before the binding's procedure runs. The time is relative to the
  // start of the frame: 10490 - (10500 - 16) = 6 ms, which is 0.006 s.
  EXPECT_EQ(heard, (std::vector<Heard>{{"Watch", "Ctrl", 1.0f, 0.0f},
                                       {"Jump", "proc", SecondsIn(10490, 10500), 1.0f},
                                       {"Watch", "Ctrl", 0.0f, 0.0f}}));
  // The release record leaves the reader's stored value for "Ctrl" at 0.
  EXPECT_EQ(reader.GetValue(reader.GetRegCode("Ctrl")), 0.0f);
  action.RemoveAllEvents();
}

TEST_F(KeyboardTest, AFailedAcquireReadsNothing) {
  V_DInputKeyb keyboard(nullptr, window);
  V_InputReader reader;
  keyboard.SetInputReader(&reader);
  keyboard.ReadInput(0.016f);
  // lastRead takes the tick of the read that succeeded.
  EXPECT_EQ(reader.Provider(keyboard.GetProvider())->lastRead, 10000u);
  HWND other = CreateWindowA("edit", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  SetForegroundWindow(other);
  dinput::test::LoseInput(Device::Keyboard);
  EXPECT_FALSE(keyboard.Acquire());
  SetTick(10100);
  keyboard.ReadInput(0.016f);
  // With the focus elsewhere and the input lost, Acquire fails and the read at 10100 changes
  // nothing, so lastRead stays at 10000.
  EXPECT_EQ(reader.Provider(keyboard.GetProvider())->lastRead, 10000u);
  // Nothing is reported as pressed while the keyboard cannot be acquired, even if key states are
  // set.
  EXPECT_EQ(keyboard.FirstActiveInput(), nullptr);
  SetForegroundWindow(window);
  dinput::test::SetKeyState(0x2A, true);
  dinput::test::SetKeyState(0x39, true);
  // Back in the foreground, the immediate state shows Shift and Space both down, and "Shift" is
  // the one returned.
  EXPECT_STREQ(keyboard.FirstActiveInput(), "Shift");
  DestroyWindow(other);
}

// A key let go while the keyboard could not read is released when the
// keyboard is acquired again, to its listeners and its binding, also after an
// absence long enough to make that read stale; a key still down stays held.
TEST_F(KeyboardTest, KeysLetGoWhileAwayAreReleasedOnReacquire) {
  struct Case {
    const char* what;
    bool otherWindow;  // the focus moves away (else the input is only lost)
    uint32_t away;     // ms between the last read before and the first after
  } cases[] = {{"focus away briefly", true, 100},
               {"focus away long (stale read)", true, 3000},
               {"input lost, window kept", false, 100}};
  struct Proc {
    static void Call(const V_Name& action, float time, float press, void* user) {
      static_cast<std::vector<Heard>*>(user)->push_back({action.String(), "proc", time, press});
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dinput::test::Reset();
    SetForegroundWindow(window);
    SetTick(10000);
    heard.clear();
    auto keyboard = std::make_unique<V_DInputKeyb>(nullptr, window);
    V_InputReader reader;
    keyboard->SetInputReader(&reader);
    keyboard->ReadInput(0.016f);  // the first read is stale
    keyboard->AddListener(new RecordingListener("Watch", &heard));
    V_InputAction jump("Jump", 0), run("Run", 0);
    jump.AddProc(Proc::Call, &heard);
    run.AddProc(Proc::Call, &heard);
    jump.AddEvent(keyboard.get(), "Space", 1);
    jump.AddEvent(keyboard.get(), "Space", 0);
    run.AddEvent(keyboard.get(), "Shift", 1);
    run.AddEvent(keyboard.get(), "Shift", 0);

    SetTick(10100);
    dinput::test::SetKeyState(0x39, true);
    dinput::test::SetKeyState(0x2A, true);
    // The key states and the records both say the keys are down, so after the focus returns the
    // immediate state shows Shift still held and Space let go.
    dinput::test::InjectRecordAt(Device::Keyboard, 0x39, 0x80, 10090);
    dinput::test::InjectRecordAt(Device::Keyboard, 0x2A, 0x80, 10091);
    keyboard->ReadInput(0.016f);
    ASSERT_TRUE(jump.CurrentlyActivated());
    ASSERT_TRUE(run.CurrentlyActivated());
    heard.clear();

    HWND other = CreateWindowA("edit", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (c.otherWindow) {
      SetForegroundWindow(other);
      dinput::test::LoseInput(Device::Keyboard);
      SetTick(10150);
      // This read covers only the other window case. In the lost input case the next read is the
      // reacquiring one.
      keyboard->ReadInput(0.016f);  // in the background: reads nothing
      EXPECT_TRUE(jump.CurrentlyActivated());
    } else {
      dinput::test::LoseInput(Device::Keyboard);
    }
    dinput::test::SetKeyState(0x39, false);  // Space let go meanwhile; Shift still down
    SetForegroundWindow(window);
    // For example, with away = 3000 the read is at 13100. The 3000 ms gap makes that read stale,
    // and the test expects the release to be delivered anyway.
    const uint32_t back = 10100 + c.away;
    SetTick(back);
    keyboard->ReadInput(0.016f);
    // Only Space is released. The time of the release is the read's own tick, so SecondsIn(back,
    // back) = 16 ms, which is 0.016 s, the full frame.
    EXPECT_EQ(heard, (std::vector<Heard>{{"Watch", "Space", 0.0f, 0.0f},
                                         {"Jump", "proc", SecondsIn(back, back), 0.0f}}));
    EXPECT_FALSE(jump.CurrentlyActivated());
    EXPECT_TRUE(run.CurrentlyActivated());
    EXPECT_EQ(reader.GetValue(reader.GetRegCode("Space")), 0.0f);

    // Nothing more on the next reads: the release came once.
    heard.clear();
    SetTick(back + 16);
    keyboard->ReadInput(0.016f);
    EXPECT_EQ(heard, std::vector<Heard>{});
    DestroyWindow(other);
    jump.RemoveAllEvents();
    run.RemoveAllEvents();
  }
}

TEST_F(KeyboardTest, OverflowIsReportedWhenFlushing) {
  V_DInputKeyb keyboard(nullptr, window);
  CapturedMessages messages;
  dinput::test::Overflow(Device::Keyboard);
  // An overflow is written as a message, but the flush still counts as done.
  EXPECT_TRUE(keyboard.FlushInputBuffer());
  EXPECT_EQ(messages.Take(), "V_DInputKeyb::FlushInputBuffer() -> DI_BUFFEROVERFLOW\n");
  dinput::test::ForceResult(Device::Keyboard, Call::GetDeviceData, DIERR_INPUTLOST);
  // A read error makes the flush fail, and only the error's name is written.
  EXPECT_FALSE(keyboard.FlushInputBuffer());
  EXPECT_EQ(messages.Take(), "DIERR_INPUTLOST\n");
}

TEST_F(KeyboardTest, PrintDInputErrorNamesEveryResult) {
  const struct {
    HRESULT code;
    const char* line;
  } cases[] = {{E_PENDING, "E_PENDING\n"},
               {DIERR_UNSUPPORTED, "DIERR_UNSUPPORTED\n"},
               {DIERR_NOINTERFACE, "DIERR_NOINTERFACE\n"},
               {DIERR_MOREDATA, "DIERR_MOREDATA\n"},
               {DIERR_NOTEXCLUSIVEACQUIRED, "DIERR_NOTEXCLUSIVEACQUIRED\n"},
               {DIERR_NOTBUFFERED, "DIERR_NOTBUFFERED\n"},
               {DIERR_OTHERAPPHASPRIO, "DIERR_OTHERAPPHASPRIO\n"},
               {DIERR_NOTACQUIRED, "DIERR_NOTACQUIRED\n"},
               {DIERR_NOTINITIALIZED, "DIERR_NOTINITIALIZED\n"},
               {DIERR_INPUTLOST, "DIERR_INPUTLOST\n"},
               {DIERR_INVALIDPARAM, "DIERR_INVALIDPARAM\n"}};
  CapturedMessages messages;
  for (const auto& c : cases) {
    // Each known result writes just its name on a line of its own.
    PrintDInputError(c.code);
    EXPECT_EQ(messages.Take(), c.line);
  }
  SetLastError(ERROR_ACCESS_DENIED);
  // A result with no case of its own writes "DInputKeyb: " followed by the system's text for the
  // last error.
  PrintDInputError(DIERR_GENERIC);
  const std::string other = messages.Take();
  EXPECT_EQ(other.rfind("DInputKeyb: ", 0), 0u) << other;
  EXPECT_GT(other.size(), std::string("DInputKeyb: ").size());  // the system's text follows
}

TEST_F(KeyboardTest, AnUnknownKeyIsReportedOnceWhereItIsBound) {
  V_DInputKeyb keyboard(nullptr, window);
  V_InputReader reader;
  keyboard.SetInputReader(&reader);
  CapturedMessages messages;
  V_InputAction action("Jump", 0);
  action.AddEvent(&keyboard, "Bogus", 1);
  // The unknown key is reported once, when it is bound. The frames below check that reads write
  // nothing more.
  EXPECT_EQ(messages.Take(), "Error: C\xF3" "digo de teclado desconocido: Bogus \n");
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_FALSE(action.CurrentlyActivated());
    // The failed binding is not kept, so the action never fires from it.
    EXPECT_FALSE(keyboard.IsBinded("Bogus", 1));
    keyboard.ReadInput(0.016f);
  }
  EXPECT_EQ(messages.Take(), "");
  action.RemoveAllEvents();
}

}  // namespace
