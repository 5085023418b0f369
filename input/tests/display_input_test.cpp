// The keyboard and the mouse on a real X server (the display test group):
// keys and mouse actions made with xdotool reach the DirectInput stand-in as
// records and the input library's bound actions and listeners; the focus
// rule loses and regains the input; an exclusive mouse holds the pointer.
#include "input/dinputkeyb.h"
#include "input/inputmanager.h"
#include "input/tests/device_fixture.h"
#include "input/winmouse.h"
#include "platform/dinput/dinput_display.h"
#include "platform/display/display.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace {

using input_test::Heard;
using input_test::RecordingListener;

int Shell(const std::string& command) { return std::system(command.c_str()); }

display::WindowId OpenWindow(const char* title, int x) {
  display::WindowSpec spec;
  spec.title = title;
  spec.x = x;
  spec.y = 80;
  spec.width = 200;
  spec.height = 120;
  spec.visible = true;
  const display::WindowId window = display::CreateWindow(spec);
  display::Canvas canvas;
  canvas.Resize(spec.width, spec.height, 0x203050);
  display::Present(window, canvas, canvas.Bounds());
  return window;
}

std::string Xid(display::WindowId window) { return std::to_string(display::NativeId(window)); }

// Pumps (through the given step) until done() holds; false after 5 s.
bool WaitUntil(const std::function<void()>& step, const std::function<bool()>& done) {
  for (int i = 0; i < 500; ++i) {
    step();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool Activate(display::WindowId window) {
  if (Shell("xdotool windowactivate --sync " + Xid(window) + " 2>/dev/null") != 0) {
    display::FocusWindow(window);
  }
  return WaitUntil([] { display::Pump(); }, [&] { return display::KeyboardFocus() == window; });
}

class DisplayInputTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(display::Start()) << display::StartError();
    ASSERT_EQ(display::CurrentMode(), display::Mode::Screen);
    ASSERT_STREQ(DInput_SourceName(), "display");
    dinput::test::Reset();
    window = OpenWindow("Input test", 60);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(Activate(window));
    // (--sync waits for a change: the pointer leaves the place first.)
    ASSERT_EQ(Shell("xdotool mousemove 0 0 mousemove --sync --window " + Xid(window) + " 100 60"),
              0);
    hwnd = CreateWindowA("edit", "Velto", 0, 0, 0, 200, 120, nullptr, nullptr, nullptr, nullptr);
    DInput_SetDisplayWindow(hwnd, window);
  }
  void TearDown() override {
    if (device) device->Release();
    if (input) input->Release();
    delete manager;
    InputManager = nullptr;
    DInput_SetDisplayWindow(hwnd, 0);
    DestroyWindow(hwnd);
    if (other) display::DestroyWindow(other);
    display::DestroyWindow(window);
    display::Pump();
  }

  // The host's start-up: a manager with the keyboard and the mouse, both
  // heard by recording listeners.
  void StartManager(bool exclusiveMouse = false) {
    manager = new V_InputManager;
    InputManager = manager;
    keyboard = new V_DInputKeyb(nullptr, hwnd);
    mouse = new V_WinMouse(exclusiveMouse, nullptr, hwnd);
    manager->AddDevice(keyboard);
    manager->AddDevice(mouse);
    keyboard->AddListener(new RecordingListener("Keys", &heard));
    mouse->AddListener(new RecordingListener("Mouse", &heard));
    Frame();  // the first read after attaching is dropped
    heard.clear();
  }
  void Frame() { manager->ProcessInput(0.016f); }
  // A system device of the stand-in itself, non-exclusive and foreground, with
  // a buffer of n records, acquired.
  void OpenDevice(const GUID& guid, const DIDATAFORMAT* format, DWORD n) {
    ASSERT_EQ(DirectInputCreateA(nullptr, 0x0300, &input, nullptr), DI_OK);
    ASSERT_EQ(input->CreateDevice(guid, &device, nullptr), DI_OK);
    ASSERT_EQ(device->SetDataFormat(format), DI_OK);
    ASSERT_EQ(device->SetCooperativeLevel(hwnd, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    DIPROPDWORD size{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, n};
    ASSERT_EQ(device->SetProperty(DIPROP_BUFFERSIZE, &size.diph), DI_OK);
    ASSERT_EQ(device->Acquire(), DI_OK);
  }
  bool FramesUntil(const std::function<bool()>& done) {
    return WaitUntil([this] { Frame(); }, done);
  }
  // An action of that name bound to both edges of an input, its procedure
  // recording (action, "proc", time, press).
  void Bind(const char* action, const char* device, const char* input) {
    manager->AddInputAction(action, 0);
    ASSERT_EQ(manager->AssocKey(action, device, input, 1), 1) << input;
    ASSERT_EQ(manager->AssocKey(action, device, input, 0), 1) << input;
    ASSERT_TRUE(manager->BindInputEvent(action, Proc, &heard));
  }
  static void Proc(const V_Name& action, float, float press, void* user) {
    static_cast<std::vector<Heard>*>(user)->push_back({action.String(), "proc", press, 0.0f});
  }
  bool HasHeard(const std::string& who, const std::string& input, float a, float b) const {
    for (const auto& h : heard)
      if (h.who == who && h.input == input && h.a == a && h.b == b) return true;
    return false;
  }

  display::WindowId window = 0;
  display::WindowId other = 0;
  HWND hwnd = nullptr;
  V_InputManager* manager = nullptr;
  V_DInputKeyb* keyboard = nullptr;
  V_WinMouse* mouse = nullptr;
  IDirectInputA* input = nullptr;
  IDirectInputDeviceA* device = nullptr;
  std::vector<Heard> heard;
};

// Ordinary and extended keys, by the X key names xdotool presses.
TEST_F(DisplayInputTest, KeysReachTheirBoundActionsUnderTheirNames) {
  StartManager();
  const struct {
    const char* keysym;
    const char* name;
  } cases[] = {
      {"a", "A"},           {"space", "Space"},       {"Return", "Enter"},
      {"Escape", "Esc"},    {"5", "5"},               {"F11", "F11"},
      {"Left", "Left"},     {"Up", "Up"},             {"Insert", "Insert"},
      {"Delete", "Delete"}, {"Home", "Home"},         {"End", "End"},
      {"Prior", "PgUp"},    {"Next", "PgDown"},       {"Control_L", "Ctrl"},
      {"Control_R", "RCtrl"}, {"Alt_R", "RAlt"},      {"KP_Enter", "NumpadEnter"},
      {"KP_Divide", "Divide"}, {"KP_Home", "Numpad7"}, {"Super_L", "LWin"},
      {"Super_R", "RWin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keysym);
    const std::string action = std::string("Act") + c.name;
    Bind(action.c_str(), "Keyboard", c.name);
    heard.clear();
    ASSERT_EQ(Shell(std::string("xdotool keydown ") + c.keysym), 0);
    EXPECT_TRUE(FramesUntil([&] { return manager->GetInputActions()->Find(action.c_str())
                                             ->CurrentlyActivated(); }));
    ASSERT_EQ(Shell(std::string("xdotool keyup ") + c.keysym), 0);
    EXPECT_TRUE(FramesUntil([&] { return HasHeard(action, "proc", 0.0f, 0.0f); }));
    // xdotool may hold another key of the same modifier around a modifier
    // key (Alt_R with Alt_L): only this key's own events are compared.
    std::vector<Heard> own;
    for (const auto& h : heard)
      if (h.input == c.name || h.who == action) own.push_back(h);
    EXPECT_EQ(own, (std::vector<Heard>{{"Keys", c.name, 1.0f, 0.0f},
                                         {action, "proc", 1.0f, 0.0f},
                                         {"Keys", c.name, 0.0f, 0.0f},
                                         {action, "proc", 0.0f, 0.0f}}));
  }
}

// The stand-in's own records: the key code, down and up, stamped with the
// multimedia clock, numbered in order, into a buffer of the size asked for.
TEST_F(DisplayInputTest, KeyRecordsCarryCodeTimeAndSequence) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(GUID_SysKeyboard, &c_dfDIKeyboard, 4));

  const DWORD before = timeGetTime();
  ASSERT_EQ(Shell("xdotool keydown Right"), 0);
  uint8_t state[256] = {};
  EXPECT_TRUE(WaitUntil([] {}, [&] {
    return SUCCEEDED(device->GetDeviceState(256, state)) && (state[0xCD] & 0x80);
  }));
  ASSERT_EQ(Shell("xdotool keyup Right key --delay 50 b c"), 0);
  // Six changes into a buffer of four: the last two are lost and reported.
  // xdotool has sent them all when it returns; state reads take them in.
  EXPECT_TRUE(WaitUntil([] {}, [&] {
    return device->GetDeviceState(256, state) == DI_OK && !(state[0xCD] & 0x80);
  }));
  for (int i = 0; i < 30; ++i) {
    device->GetDeviceState(256, state);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  DIDEVICEOBJECTDATA records[8] = {};
  DWORD count = 8;
  const HRESULT hr = device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0);
  const DWORD after = timeGetTime();
  EXPECT_EQ(hr, DI_BUFFEROVERFLOW);
  ASSERT_EQ(count, 4u);
  const DWORD offsets[] = {0xCD, 0xCD, 0x30, 0x30};
  const DWORD data[] = {0x80, 0x00, 0x80, 0x00};
  for (DWORD i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].dwOfs, offsets[i]);
    EXPECT_EQ(records[i].dwData, data[i]);
    EXPECT_LE(before, records[i].dwTimeStamp);
    EXPECT_LE(records[i].dwTimeStamp, after);
    if (i > 0) {
      EXPECT_LT(records[i - 1].dwSequence, records[i].dwSequence);
      EXPECT_LE(records[i - 1].dwTimeStamp, records[i].dwTimeStamp);
    }
  }
}

// The stand-in's mouse records: relative x and y, the wheel on z in steps
// of 120, buttons from offset 12; the immediate state holds the buttons and
// the movement since the last state read.
TEST_F(DisplayInputTest, MouseRecordsAndStateAreRelative) {
  ASSERT_NO_FATAL_FAILURE(OpenDevice(GUID_SysMouse, &c_dfDIMouse, 16));
  struct MouseState {
    int32_t x, y, z;
    uint8_t buttons[4];
  } state{};
  static_assert(sizeof(MouseState) == 16);
  ASSERT_EQ(device->GetDeviceState(sizeof state, &state), DI_OK);  // forgets earlier motion

  ASSERT_EQ(Shell("xdotool mousemove_relative --sync -- 6 -2 mousedown 3"), 0);
  int32_t x = 0, y = 0;  // over the reads until the button is seen down
  EXPECT_TRUE(WaitUntil([] {}, [&] {
    if (device->GetDeviceState(sizeof state, &state) != DI_OK) return false;
    x += state.x;
    y += state.y;
    return state.buttons[1] == 0x80;
  }));
  EXPECT_EQ(x, 6);
  EXPECT_EQ(y, -2);
  ASSERT_EQ(device->GetDeviceState(sizeof state, &state), DI_OK);
  EXPECT_EQ(state.x, 0) << "the movement is counted once";
  ASSERT_EQ(Shell("xdotool mouseup 3 click 5"), 0);

  std::vector<DIDEVICEOBJECTDATA> records;
  EXPECT_TRUE(WaitUntil([] {}, [&] {
    DIDEVICEOBJECTDATA chunk[16];
    DWORD count = 16;
    if (SUCCEEDED(device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), chunk, &count, 0)))
      records.insert(records.end(), chunk, chunk + count);
    return !records.empty() && records.back().dwOfs == DIMOFS_Z;
  }));
  std::vector<std::pair<DWORD, int32_t>> seen;
  for (const auto& r : records) seen.emplace_back(r.dwOfs, static_cast<int32_t>(r.dwData));
  EXPECT_EQ(seen, (std::vector<std::pair<DWORD, int32_t>>{
                      {DIMOFS_X, 6}, {DIMOFS_Y, -2}, {13, 0x80}, {13, 0x00}, {DIMOFS_Z, -120}}));
}

TEST_F(DisplayInputTest, MouseMotionButtonsAndWheelArrive) {
  StartManager();
  Bind("Fire", "Mouse", "LeftButton");
  heard.clear();
  ASSERT_EQ(Shell("xdotool mousemove_relative --sync -- 7 -3"), 0);
  float x = 0, y = 0;
  EXPECT_TRUE(FramesUntil([&] {
    x = y = 0;
    for (const auto& h : heard) {
      if (h.input == "X_Axis") x += h.b;
      if (h.input == "Y_Axis") y += h.b;
    }
    return x == 7.0f && y == -3.0f;
  })) << x << ", " << y;
  const struct {
    int button;
    const char* name;
  } buttons[] = {{1, "LeftButton"}, {3, "RightButton"}, {2, "MiddleButton"}};
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.name);
    heard.clear();
    ASSERT_EQ(Shell("xdotool click " + std::to_string(b.button)), 0);
    EXPECT_TRUE(FramesUntil([&] { return HasHeard("Mouse", b.name, 0.0f, 0.0f); }));
    EXPECT_TRUE(HasHeard("Mouse", b.name, 0.0f, 1.0f));
  }
  heard.clear();
  ASSERT_EQ(Shell("xdotool click 1"), 0);
  EXPECT_TRUE(FramesUntil([&] { return HasHeard("Fire", "proc", 0.0f, 0.0f); }));
  EXPECT_TRUE(HasHeard("Fire", "proc", 1.0f, 0.0f));
  const struct {
    int button;
    const char* name;
  } wheel[] = {{4, "WheelUp"}, {5, "WheelDown"}};
  for (const auto& w : wheel) {
    SCOPED_TRACE(w.name);
    heard.clear();
    ASSERT_EQ(Shell("xdotool click " + std::to_string(w.button)), 0);
    EXPECT_TRUE(FramesUntil([&] { return HasHeard("Mouse", w.name, 0.0f, 1.0f); }));
  }
}

// Moving the focus to another window loses the input; a key let go there is
// released when the window has the focus again and the keyboard is acquired.
TEST_F(DisplayInputTest, FocusElsewhereLosesTheInputAndLetGoKeysAreReleased) {
  StartManager();
  Bind("Walk", "Keyboard", "Left");
  V_InputAction* walk = manager->GetInputActions()->Find("Walk");
  ASSERT_EQ(Shell("xdotool keydown Left"), 0);
  ASSERT_TRUE(FramesUntil([&] { return walk->CurrentlyActivated(); }));

  other = OpenWindow("Elsewhere", 320);
  ASSERT_TRUE(Activate(other));
  Frame();
  EXPECT_FALSE(dinput::test::IsAcquired(dinput::test::Device::Keyboard));
  EXPECT_FALSE(keyboard->Acquire());
  ASSERT_EQ(Shell("xdotool keyup Left"), 0);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_TRUE(walk->CurrentlyActivated()) << "nothing is read while the focus is elsewhere";

  ASSERT_TRUE(Activate(window));
  EXPECT_TRUE(FramesUntil([&] { return !walk->CurrentlyActivated(); }));
  EXPECT_TRUE(dinput::test::IsAcquired(dinput::test::Device::Keyboard));
  int releases = 0;
  for (const auto& h : heard)
    if (h.who == "Walk" && h.a == 0.0f) ++releases;
  EXPECT_EQ(releases, 1);
}

// A host that replays recorded input (the input demo host) takes none from
// the display and follows SetForegroundWindow, as headless.
TEST_F(DisplayInputTest, InjectedInputOnlyIgnoresTheDisplay) {
  dinput::test::UseInjectedInputOnly(true);
  EXPECT_STREQ(DInput_SourceName(), "headless");
  SetForegroundWindow(hwnd);
  ASSERT_NO_FATAL_FAILURE(OpenDevice(GUID_SysKeyboard, &c_dfDIKeyboard, 8));
  ASSERT_EQ(Shell("xdotool key a"), 0);
  dinput::test::InjectRecordAt(dinput::test::Device::Keyboard, 0x30, 0x80, 1234);
  for (int i = 0; i < 20; ++i) {
    display::Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  DIDEVICEOBJECTDATA records[8] = {};
  DWORD count = 8;
  EXPECT_EQ(device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0), DI_OK);
  dinput::test::UseInjectedInputOnly(false);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(records[0].dwOfs, 0x30u);
  EXPECT_EQ(records[0].dwTimeStamp, 1234u);
  EXPECT_STREQ(DInput_SourceName(), "display");
}

TEST_F(DisplayInputTest, AnExclusiveMouseHoldsThePointerWhileAcquired) {
  StartManager(true);
  EXPECT_TRUE(display::RelativeMouse());
  mouse->UnAcquire();
  EXPECT_FALSE(display::RelativeMouse());
  mouse->Acquire();
  EXPECT_TRUE(display::RelativeMouse());
  other = OpenWindow("Elsewhere", 320);
  ASSERT_TRUE(Activate(other));
  Frame();
  EXPECT_FALSE(display::RelativeMouse());
  ASSERT_TRUE(Activate(window));
  EXPECT_TRUE(FramesUntil([] { return display::RelativeMouse(); }));
}

}  // namespace
