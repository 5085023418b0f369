// The module Vctrlc's functions called directly through its function table,
// with this program as the host (manager, keyboard, the global set), so that
// under the sanitizer preset the module's own allocations are checked for
// leaks (see testing/embedded_python.h); the scripts' view is vctrlc_test.py.
#include "base/script/python.h"
#include "input/dinputkeyb.h"
#include "input/inputmanager.h"
#include "input/tests/device_fixture.h"
#include "testing/embedded_python.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

extern "C" PyObject* PyInit_Vctrlc();

namespace {

using velto::testing::PyRef;
using velto::testing::ReprOrError;

const bool kVctrlcRegistered = velto::testing::AddBuiltinModule("Vctrlc", PyInit_Vctrlc);

class VctrlcModuleTest : public velto::testing::ModuleFunctionTest {
protected:
  VctrlcModuleTest() : ModuleFunctionTest("Vctrlc", kVctrlcRegistered) {}
  void TearDown() override {
    StopHost();
    ModuleFunctionTest::TearDown();
  }

  // This program as the host: a foreground window, a manager in the global,
  // a keyboard attached and read once.
  void StartHost() {
    dinput::test::Reset();
    window_ = CreateWindowA("edit", "", 0, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(window_);
    win32::test::SetClock(win32::test::Clock::TickCount, 20000);
    InputManager = new V_InputManager;
    InputManager->AddDevice(new V_DInputKeyb(nullptr, window_));
    InputManager->ProcessInput(0.016f);
  }
  void StopHost() {
    delete InputManager;
    InputManager = nullptr;
    if (window_) DestroyWindow(window_);
    window_ = nullptr;
    win32::test::RunClock(win32::test::Clock::TickCount);
  }

  HWND window_ = nullptr;
};

TEST_F(VctrlcModuleTest, AScriptManagerIsMadeAndDeleted) {
  Keep("m", "new_V_InputManager", "()");
  EXPECT_EQ(Call("V_InputManager_AddInputAction", "(m, 'Jump', 0)"), "1");
  EXPECT_EQ(Call("V_InputManager_AddInputActionsSet", "(m, 'Menu')"), "1");
  Keep("s", "V_InputManager_GetInputActions", "(m,)");
  EXPECT_EQ(Call("V_InputActions___str__", "(s,)"), "'[ InputActions Default]'");
  EXPECT_EQ(Call("V_InputManager_GetTimeActionActivated", "(m, 'Jump')"), "0.0");
  EXPECT_EQ(Call("delete_V_InputManager", "(m,)"), "None");
  EXPECT_EQ(Call("delete_V_InputManager", "('NULL',)"), "None");
}

TEST_F(VctrlcModuleTest, TheHostsListenersHearTheKeyboard) {
  StartHost();
  char expected[64];
  std::snprintf(expected, sizeof expected, "'_%lx_V_InputManager_p'",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(InputManager)));
  EXPECT_EQ(Call("GetInputManager", "()"), expected);
  ASSERT_TRUE(Run("heard = []\n"
                  "m = Vctrlc.GetInputManager()\n"
                  "k = Vctrlc.V_InputManager_GetAttachedDevice(m, 'Keyboard')\n"));
  Keep("l", "new_V_InputListener", "('Echo',)");
  EXPECT_EQ(Call("V_InputListener_SetPythonFunc", "(l, lambda *a: heard.append(a))"), "1");
  EXPECT_EQ(Call("V_InputDevice_AddListener", "(k, l)"), "1");
  EXPECT_EQ(Call("V_InputDevice_AddListener", "(k, l)"),
            "ValueError: V_InputDevice_AddListener: the listener Echo belongs to the device "
            "Keyboard already");
  EXPECT_EQ(Call("V_InputManager_AddInputAction", "(m, 'Jump', 0)"), "1");
  EXPECT_EQ(Call("V_InputManager_AssocKey", "(m, 'Jump', 'Keyboard', 'Space', 1)"), "1");

  dinput::test::InjectRecordAt(dinput::test::Device::Keyboard, 0x39, 0x80, 20020);
  win32::test::SetClock(win32::test::Clock::TickCount, 20032);
  InputManager->ProcessInput(0.016f);
  PyRef heard = Eval("heard");
  EXPECT_EQ(velto::testing::Repr(heard.get()), "[('Space', 0.0, 1.0)]");
  EXPECT_EQ(Call("V_InputManager_GetTimeActionHeld", "(m, 'Jump', 1.0)"),
            ReprOrError(PyRef(PyFloat_FromDouble(1.0f - 0.004f))));
  EXPECT_EQ(Call("delete_V_InputManager", "(m,)"),
            "ValueError: delete_V_InputManager: the host's manager (GetInputManager) is not the "
            "script's to delete");
  // The host deletes its manager, the keyboard and with it the listener,
  // which lets its callable go.
  StopHost();
  EXPECT_EQ(Call("GetInputManager", "()"), "'NULL'");
}

TEST_F(VctrlcModuleTest, RefusedArgumentsLeaveNothingBehind) {
  EXPECT_EQ(Call("V_InputListener_SetPythonFunc", "('NULL', len)"),
            "TypeError: Type error in argument 1 of V_InputListener_SetPythonFunc. Expected "
            "_V_InputListener_p.");
  Keep("l", "new_V_InputListener", "('Echo',)");
  EXPECT_EQ(Call("V_InputListener_SetPythonFunc", "(l, 3)"), "TypeError: Need a callable object!");
  EXPECT_EQ(Call("V_InputListener_EventCallback", "(l, 'A', 1.0, 2.0)"), "0");
  EXPECT_EQ(Call("new_V_InputListener", "(3,)").rfind("TypeError: ", 0), 0u);
  // A listener no device owns is the script's; scripts have no way to free
  // it, so the test frees it here.
  void* listener = nullptr;
  PyRef text = Eval("l");
  ASSERT_EQ(std::sscanf(PyUnicode_AsUTF8(text.get()), "_%p", &listener), 1);
  delete static_cast<V_InputListener*>(listener);
}

}  // namespace
