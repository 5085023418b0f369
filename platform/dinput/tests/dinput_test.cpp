// The DirectInput stand-in: creation, acquiring under the foreground rule,
// buffered records, overflow, lost input and the hooks of dinput_test.h.
#include "platform/dinput/dinput.h"
#include "platform/dinput/dinput_display.h"
#include "platform/dinput/dinput_source.h"
#include "platform/dinput/dinput_test.h"
#include "platform/win32/win32_test.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace dinput::test;

// Each test starts from a fresh window and a version-3 object. TearDown releases only the input
// object and `device`, then expects no live objects, so a test that makes any other device must
// Release it itself.
class DInputTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Reset comes first so that forced results, flags, injected state and the foreground window
    // left by an earlier test cannot change the creation below.
    Reset();
    window = CreateWindowA("edit", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(DirectInputCreateA(nullptr, 0x0300, &input, nullptr), DI_OK);
  }
  void TearDown() override {
    // `device` stays null in tests that never call MakeKeyboard.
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
    // dwSize is 20 and dwHeaderSize is 16; dwObj 0 with DIPH_DEVICE names the whole device. The
    // value n is how many records the buffer holds before later ones are lost.
    DIPROPDWORD size{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, n};
    ASSERT_EQ(device->SetProperty(DIPROP_BUFFERSIZE, &size.diph), DI_OK);
  }

  HWND window = nullptr;
  IDirectInputA* input = nullptr;
  IDirectInputDeviceA* device = nullptr;
};

// Only version 0x0300 is accepted; another version fails and leaves the out pointer null. The call
// record also holds SetUp's creation, hence three entries.
TEST_F(DInputTest, OnlyVersionThreeIsCreated) {
  IDirectInputA* other = nullptr;
  EXPECT_EQ(DirectInputCreateA(nullptr, 0x0500, &other, nullptr), DIERR_NOTINITIALIZED);
  EXPECT_EQ(other, nullptr);
  // A forced Create fails the next creation whichever device it is forced for.
  ForceResult(Device::Keyboard, Call::Create, DIERR_GENERIC);
  EXPECT_EQ(DirectInputCreateA(nullptr, 0x0300, &other, nullptr), DIERR_GENERIC);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"DirectInputCreateA(0x300)",
                                                   "DirectInputCreateA(0x500)",
                                                   "DirectInputCreateA(0x300)"}));
}

TEST_F(DInputTest, ForegroundDevicesAcquireOnlyForTheForegroundWindow) {
  MakeKeyboard(DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, 8);
  // 6 is DISCL_NONEXCLUSIVE (2) plus DISCL_FOREGROUND (4).
  EXPECT_EQ(CooperativeLevel(Device::Keyboard), 6u);
  // Headless, and with no foreground window after Reset, a foreground device cannot be acquired.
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

// With a buffer of 2, the two older records are kept and the third is lost. The read still returns
// both kept records, with DI_BUFFEROVERFLOW as its result.
TEST_F(DInputTest, RecordsAreReadOldestFirstAndOverflowIsReported) {
  MakeKeyboard(DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, 2);
  ASSERT_EQ(device->Acquire(), DI_OK);
  // InjectRecord stamps with the tick clock, so the first record reads 500; InjectRecordAt gives
  // 510 explicitly.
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
  // The overflow is reported once; the next read is DI_OK with no records.
  EXPECT_EQ(device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0), DI_OK);
  EXPECT_EQ(count, 0u);
}

TEST_F(DInputTest, LostInputNeedsAnotherAcquire) {
  MakeKeyboard(DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, 4);
  ASSERT_EQ(device->Acquire(), DI_OK);
  SetKeyState(0x39, true);
  // State set before the loss survives it: after the new Acquire, key 0x39 still reads 0x80.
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
  // A device its owner unacquired gives DIERR_NOTACQUIRED, not DIERR_INPUTLOST.
  EXPECT_EQ(device->GetDeviceState(256, state), DIERR_NOTACQUIRED);
}

TEST_F(DInputTest, ForcedResultsAndPolledDevices) {
  // SetPolled affects only devices created later, so it must come before MakeKeyboard.
  SetPolled(Device::Keyboard, true);
  MakeKeyboard(DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, 4);
  DIDEVCAPS caps{};
  // dwSize 0 is rejected.
  EXPECT_EQ(device->GetCapabilities(&caps), DIERR_INVALIDPARAM);  // no size
  caps.dwSize = sizeof caps;
  ASSERT_EQ(sizeof caps, 44u);
  EXPECT_EQ(device->GetCapabilities(&caps), DI_OK);
  EXPECT_TRUE(caps.dwFlags & DIDC_POLLEDDEVICE);
  // Two forced failures are used up, then Acquire acts normally. A background level needs no
  // foreground window.
  ForceResult(Device::Keyboard, Call::Acquire, DIERR_NOTACQUIRED, 2);
  EXPECT_EQ(device->Acquire(), DIERR_NOTACQUIRED);
  EXPECT_EQ(device->Acquire(), DIERR_NOTACQUIRED);
  EXPECT_EQ(device->Acquire(), DI_OK);
  DIPROPDWORD size{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 0};
  EXPECT_EQ(device->GetProperty(DIPROP_BUFFERSIZE, &size.diph), DI_OK);
  // The buffer size reads back as the 4 set by MakeKeyboard.
  EXPECT_EQ(size.dwData, 4u);
}

// What the display's source hands the devices (the same calls its events
// make on a display), checked headless: records stamped with the multimedia
// clock, the immediate state, and the focus rule.
TEST_F(DInputTest, WhatThePersonDoesBecomesRecordsAndState) {
  // No display in tests, so the detail calls below stand in for display events.
  EXPECT_STREQ(DInput_SourceName(), "headless");
  // Both devices are foreground devices, so the foreground window must be set before they are
  // acquired.
  SetForegroundWindow(window);
  MakeKeyboard(DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, 8);
  IDirectInputDeviceA* mouse = nullptr;
  ASSERT_EQ(input->CreateDevice(GUID_SysMouse, &mouse, nullptr), DI_OK);
  ASSERT_EQ(mouse->SetDataFormat(&c_dfDIMouse), DI_OK);
  ASSERT_EQ(mouse->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
  DIPROPDWORD size{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 8};
  ASSERT_EQ(mouse->SetProperty(DIPROP_BUFFERSIZE, &size.diph), DI_OK);
  ASSERT_EQ(device->Acquire(), DI_OK);
  ASSERT_EQ(mouse->Acquire(), DI_OK);

  // Records from the source's calls take timeGetTime, not the tick clock that InjectRecord uses.
  win32::test::SetClock(win32::test::Clock::TimeGetTime, 7000);
  dinput::detail::KeyChanged(0xCB, true);
  dinput::detail::KeyChanged(0, true);  // no DirectInput key: nothing
  win32::test::SetClock(win32::test::Clock::TimeGetTime, 7010);
  dinput::detail::KeyChanged(0xCB, false);
  dinput::detail::MouseMoved(3, -4);
  dinput::detail::MouseMoved(2, 0);  // no y record for no y movement
  dinput::detail::WheelTurned(-120);
  dinput::detail::MouseButtonChanged(1, true);
  dinput::detail::MouseButtonChanged(4, true);  // the mouse has four buttons: nothing

  DIDEVICEOBJECTDATA records[8] = {};
  DWORD count = 8;
  ASSERT_EQ(device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0), DI_OK);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(records[0].dwOfs, 0xCBu);
  EXPECT_EQ(records[0].dwData, 0x80u);
  EXPECT_EQ(records[0].dwTimeStamp, 7000u);
  EXPECT_EQ(records[1].dwData, 0x00u);
  EXPECT_EQ(records[1].dwTimeStamp, 7010u);
  EXPECT_LT(records[0].dwSequence, records[1].dwSequence);
  count = 8;
  ASSERT_EQ(mouse->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0), DI_OK);
  const struct {
    DWORD offset;
    int32_t data;
  } expected[] = {{DIMOFS_X, 3}, {DIMOFS_Y, -4}, {DIMOFS_X, 2}, {DIMOFS_Z, -120},
                  {DIMOFS_BUTTON0 + 1, 0x80}};
  ASSERT_EQ(count, std::size(expected));
  for (DWORD i = 0; i < count; ++i) {
    EXPECT_EQ(records[i].dwOfs, expected[i].offset) << i;
    EXPECT_EQ(static_cast<int32_t>(records[i].dwData), expected[i].data) << i;
    // Every mouse record was made after the clock moved to 7010.
    EXPECT_EQ(records[i].dwTimeStamp, 7010u) << i;
  }
  struct {
    int32_t x, y, z;
    uint8_t buttons[4];
  } state{};
  // 16 bytes: three 32-bit axes, then four button bytes. x is 5 because motion adds up across
  // moves (3 + 2).
  ASSERT_EQ(mouse->GetDeviceState(16, &state), DI_OK);
  EXPECT_EQ(state.x, 5);
  EXPECT_EQ(state.y, -4);
  EXPECT_EQ(state.z, -120);
  EXPECT_EQ(state.buttons[1], 0x80);
  ASSERT_EQ(mouse->GetDeviceState(16, &state), DI_OK);
  // A state read consumes the accumulated motion.
  EXPECT_EQ(state.x, 0);  // counted once

  // The focus moves away: foreground devices lose their input.
  HWND other = CreateWindowA("edit", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  SetForegroundWindow(other);
  // Headless, FocusChanged checks each foreground device's window against SetForegroundWindow.
  // Both devices here belong to `window`, so both lose their input.
  dinput::detail::FocusChanged();
  count = 8;
  EXPECT_EQ(device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0),
            DIERR_INPUTLOST);
  EXPECT_EQ(mouse->GetDeviceState(16, &state), DIERR_INPUTLOST);
  EXPECT_EQ(mouse->Acquire(), DIERR_OTHERAPPHASPRIO);
  SetForegroundWindow(window);
  EXPECT_EQ(mouse->Acquire(), DI_OK);

  // A host that replays input takes none from the display.
  UseInjectedInputOnly(true);
  // The keyboard lost its input at FocusChanged, so it must be acquired again before reading.
  EXPECT_EQ(device->Acquire(), DI_OK);
  // With injected input only, the source's key event is dropped, and only the injected 0x30 record
  // arrives.
  dinput::detail::KeyChanged(0x1E, true);
  InjectRecordAt(Device::Keyboard, 0x30, 0x80, 7020);
  count = 8;
  ASSERT_EQ(device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0), DI_OK);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(records[0].dwOfs, 0x30u);
  UseInjectedInputOnly(false);
  // TearDown does not know about this mouse, so it is released here, or LiveObjects would not
  // reach 0.
  mouse->Release();
  DestroyWindow(other);
  win32::test::RunClock(win32::test::Clock::TimeGetTime);
}

}  // namespace

// The display's events reach the devices on whichever thread pumps the
// display, while the program reads them on its own: every record arrives
// once, in order (and the thread sanitizer sees no race).
TEST_F(DInputTest, EventsFromAnotherThreadMeetReadsUnderOneLock) {
  // 4096 records hold all 1000 events, so no read overflows and every read can be expected to give
  // DI_OK.
  MakeKeyboard(DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, 4096);
  ASSERT_EQ(device->Acquire(), DI_OK);
  constexpr int kPresses = 500;
  // This thread plays the thread that pumps the display, calling KeyChanged while the main thread
  // reads.
  std::thread pumping([] {
    for (int i = 0; i < kPresses; ++i) {
      dinput::detail::KeyChanged(0x1E, true);
      dinput::detail::KeyChanged(0x1E, false);
    }
  });
  std::vector<DWORD> data;
  BYTE state[256];
  while (data.size() < 2 * kPresses) {
    DIDEVICEOBJECTDATA records[64];
    DWORD count = 64;
    ASSERT_EQ(device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0), DI_OK);
    for (DWORD i = 0; i < count; ++i) data.push_back(records[i].dwData);
    // Immediate reads are interleaved with buffered ones, so both take the lock against the
    // writer.
    ASSERT_EQ(device->GetDeviceState(sizeof state, state), DI_OK);
    if (count == 0 && data.size() < 2 * kPresses) std::this_thread::yield();
  }
  pumping.join();
  for (size_t i = 0; i < data.size(); ++i) {
    // Strict alternation of down and up shows that no record was dropped, doubled or reordered.
    ASSERT_EQ(data[i], i % 2 == 0 ? 0x80u : 0x00u) << i;
  }
  ASSERT_EQ(device->GetDeviceState(sizeof state, state), DI_OK);
  // The last event was a key up, so the key's byte ends at 0.
  EXPECT_EQ(state[0x1E], 0);
}
