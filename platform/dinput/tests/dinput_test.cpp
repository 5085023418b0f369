// The DirectInput stand-in: creation, acquiring under the foreground rule,
// buffered records, overflow, lost input and the hooks of dinput_test.h.
#include "platform/dinput/dinput.h"
#include "platform/dinput/dinput_test.h"
#include "platform/win32/win32_test.h"

#include <gtest/gtest.h>

namespace {

using namespace dinput::test;

class DInputTest : public ::testing::Test {
protected:
  void SetUp() override {
    Reset();
    window = CreateWindowA("edit", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(DirectInputCreateA(nullptr, 0x0300, &input, nullptr), DI_OK);
  }
  void TearDown() override {
    if (device) device->Release();
    input->Release();
    DestroyWindow(window);
    EXPECT_EQ(LiveObjects(), 0);
    win32::test::RunClock(win32::test::Clock::TickCount);
  }
  // A keyboard with its format, a level and a buffer of n records.
  void MakeKeyboard(DWORD level, DWORD n) {
    ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &device, nullptr), DI_OK);
    ASSERT_EQ(device->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    ASSERT_EQ(device->SetCooperativeLevel(window, level), DI_OK);
    DIPROPDWORD size{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, n};
    ASSERT_EQ(device->SetProperty(DIPROP_BUFFERSIZE, &size.diph), DI_OK);
  }

  HWND window = nullptr;
  IDirectInputA* input = nullptr;
  IDirectInputDeviceA* device = nullptr;
};

TEST_F(DInputTest, OnlyVersionThreeIsCreated) {
  IDirectInputA* other = nullptr;
  EXPECT_EQ(DirectInputCreateA(nullptr, 0x0500, &other, nullptr), DIERR_NOTINITIALIZED);
  EXPECT_EQ(other, nullptr);
  ForceResult(Device::Keyboard, Call::Create, DIERR_GENERIC);
  EXPECT_EQ(DirectInputCreateA(nullptr, 0x0300, &other, nullptr), DIERR_GENERIC);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"DirectInputCreateA(0x300)",
                                                   "DirectInputCreateA(0x500)",
                                                   "DirectInputCreateA(0x300)"}));
}

TEST_F(DInputTest, ForegroundDevicesAcquireOnlyForTheForegroundWindow) {
  MakeKeyboard(DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, 8);
  EXPECT_EQ(CooperativeLevel(Device::Keyboard), 6u);
  EXPECT_EQ(device->Acquire(), DIERR_OTHERAPPHASPRIO);
  EXPECT_FALSE(IsAcquired(Device::Keyboard));
  EXPECT_TRUE(SetForegroundWindow(window));
  EXPECT_EQ(GetForegroundWindow(), window);
  EXPECT_EQ(device->Acquire(), DI_OK);
  EXPECT_TRUE(IsAcquired(Device::Keyboard));
  // A device acquired already says so: only a fresh acquire gives DI_OK.
  EXPECT_EQ(device->Acquire(), DI_NOEFFECT);
  EXPECT_EQ(device->Unacquire(), DI_OK);
  EXPECT_EQ(device->Acquire(), DI_OK);
}

TEST_F(DInputTest, RecordsAreReadOldestFirstAndOverflowIsReported) {
  MakeKeyboard(DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, 2);
  ASSERT_EQ(device->Acquire(), DI_OK);
  win32::test::SetClock(win32::test::Clock::TickCount, 500);
  InjectRecord(Device::Keyboard, 0x1E, 0x80);
  InjectRecordAt(Device::Keyboard, 0x1E, 0x00, 510);
  InjectRecord(Device::Keyboard, 0x30, 0x80);  // no room: lost
  DIDEVICEOBJECTDATA records[4] = {};
  DWORD count = 4;
  EXPECT_EQ(device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0),
            DI_BUFFEROVERFLOW);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(records[0].dwOfs, 0x1Eu);
  EXPECT_EQ(records[0].dwData, 0x80u);
  EXPECT_EQ(records[0].dwTimeStamp, 500u);
  EXPECT_EQ(records[1].dwTimeStamp, 510u);
  EXPECT_LT(records[0].dwSequence, records[1].dwSequence);
  count = 4;
  EXPECT_EQ(device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0), DI_OK);
  EXPECT_EQ(count, 0u);
}

TEST_F(DInputTest, LostInputNeedsAnotherAcquire) {
  MakeKeyboard(DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, 4);
  ASSERT_EQ(device->Acquire(), DI_OK);
  SetKeyState(0x39, true);
  LoseInput(Device::Keyboard);
  DWORD count = 4;
  EXPECT_EQ(device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &count, 0),
            DIERR_INPUTLOST);
  uint8_t state[256];
  EXPECT_EQ(device->GetDeviceState(256, state), DIERR_INPUTLOST);
  EXPECT_EQ(device->Acquire(), DI_OK);
  EXPECT_EQ(device->GetDeviceState(256, state), DI_OK);
  EXPECT_EQ(state[0x39], 0x80);
  EXPECT_EQ(device->Unacquire(), DI_OK);
  EXPECT_EQ(device->GetDeviceState(256, state), DIERR_NOTACQUIRED);
}

TEST_F(DInputTest, ForcedResultsAndPolledDevices) {
  SetPolled(Device::Keyboard, true);
  MakeKeyboard(DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, 4);
  DIDEVCAPS caps{};
  EXPECT_EQ(device->GetCapabilities(&caps), DIERR_INVALIDPARAM);  // no size
  caps.dwSize = sizeof caps;
  ASSERT_EQ(sizeof caps, 44u);
  EXPECT_EQ(device->GetCapabilities(&caps), DI_OK);
  EXPECT_TRUE(caps.dwFlags & DIDC_POLLEDDEVICE);
  ForceResult(Device::Keyboard, Call::Acquire, DIERR_NOTACQUIRED, 2);
  EXPECT_EQ(device->Acquire(), DIERR_NOTACQUIRED);
  EXPECT_EQ(device->Acquire(), DIERR_NOTACQUIRED);
  EXPECT_EQ(device->Acquire(), DI_OK);
  DIPROPDWORD size{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 0};
  EXPECT_EQ(device->GetProperty(DIPROP_BUFFERSIZE, &size.diph), DI_OK);
  EXPECT_EQ(size.dwData, 4u);
}

}  // namespace
