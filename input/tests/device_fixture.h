// A window in the foreground, the DirectInput stand-in reset and the tick
// clock stopped, for tests of the devices and the manager; and a listener
// that records what devices hand it.
#pragma once

#include "input/inputaction.h"
#include "platform/dinput/dinput_test.h"
#include "platform/win32/win32_test.h"
#include "testing/recording_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace input_test {

struct Heard {
  std::string who;  // listener or action name
  std::string input;
  float a;
  float b;
  bool operator==(const Heard&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Heard& h) {
  return os << "{" << h.who << ", " << h.input << ", " << h.a << ", " << h.b << "}";
}

class RecordingListener : public V_InputListener {
public:
  RecordingListener(const char* name, std::vector<Heard>* log) : V_InputListener(name), log_(log) {}
  bool EventCallback(const char* name, float a, float b, int) override {
    log_->push_back({Id().String(), name, a, b});
    return true;
  }

private:
  std::vector<Heard>* log_;
};

class DeviceTest : public ::testing::Test {
protected:
  void SetUp() override {
    dinput::test::Reset();
    window = CreateWindowA("edit", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    SetForegroundWindow(window);
    SetTick(10000);
  }
  void TearDown() override {
    DestroyWindow(window);
    win32::test::RunClock(win32::test::Clock::TickCount);
    win32::test::RunClock(win32::test::Clock::TimeGetTime);
  }
  static void SetTick(uint32_t ms) { win32::test::SetClock(win32::test::Clock::TickCount, ms); }

  HWND window = nullptr;
  std::vector<Heard> heard;
};

// Seconds the reader hands on for an event at t, read at now with a frame
// of dt_ms milliseconds.
inline float SecondsIn(uint32_t t, uint32_t now, uint32_t dt_ms = 16) {
  return static_cast<float>(static_cast<int32_t>(t - (now - dt_ms))) * 0.001f;
}

}  // namespace input_test
