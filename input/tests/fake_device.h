// Test doubles for the input core: a device with a few named inputs whose
// reads the test drives, an action that records how the reader called it, and
// script hooks that record calls instead of running an interpreter.
#pragma once

#include "input/inputaction.h"
#include "input/inputbindings.h"
#include "input/inputdevice.h"

#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace input_test {

// Inputs {name, code}; a code's first row gives its name, later rows are aliases.
using NameTable = std::vector<std::pair<const char*, int>>;

class FakeDevice : public V_InputDevice {
public:
  FakeDevice(const char* name, NameTable table) : V_InputDevice(name), table_(std::move(table)) {}

  int GetInputCode(const char* name) override { return LookupInputCode(name); }
  bool TestInputState(int code, unsigned int state) override {
    return GetInputValue(code) == static_cast<float>(state);
  }
  float GetInputValue(int code) override {
    const int reg = reader->GetRegCode(GetInputName(code));
    return reg == -1 ? 0.0f : reader->GetValue(reg);
  }
  const char* GetInputName(int code) override {
    for (const auto& row : table_)
      if (row.second == code) return row.first;
    return nullptr;
  }
  const char* FirstActiveInput() override { return nullptr; }
  void ReadInput(float dt) override { reader->UpdateProvider(provider, now_, dt); }

  // A read at now, in frames of 16 ms (the events follow with Send).
  void Read(uint32_t now) {
    now_ = now;
    ReadInput(0.016f);
  }
  // An input event as a read would hand it on.
  void Send(const char* name, int value, uint32_t time) {
    reader->SetState(reader->GetRegCode(name), value, time);
  }

protected:
  int LookupInputCode(const char* name) override {
    for (const auto& row : table_)
      if (std::strcmp(row.first, name) == 0) return row.second;
    return -1;
  }

private:
  NameTable table_;
  uint32_t now_ = 0;
};

struct Firing {
  std::string action;
  std::string key;
  float time;
  float press;
  int value;
  bool operator==(const Firing&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Firing& f) {
  return os << "{" << f.action << ", " << f.key << ", " << f.time << ", " << f.press << ", "
            << f.value << "}";
}

class RecordingAction : public V_InputAction {
public:
  RecordingAction(const char* name, std::vector<Firing>* log) : V_InputAction(name, 0), log_(log) {}
  bool EventCallback(const char* key, float time, float press, int value) override {
    log_->push_back({Id().String(), key, time, press, value});
    return V_InputAction::EventCallback(key, time, press, value);
  }

private:
  std::vector<Firing>* log_;
};

// The seconds the reader hands to actions for an event at t in a frame read
// at now (frames of 16 ms).
inline float Seconds(uint32_t t, uint32_t now) {
  return static_cast<float>(static_cast<int32_t>(t - (now - 16))) * 0.001f;
}

// Script hooks that keep a count per fake callable and record each call.
struct FakeScript {
  struct Call {
    PyObject* callable;
    std::string name;
    float first;
    float second;
    bool operator==(const Call&) const = default;
  };
  static inline std::vector<Call> calls;
  static inline int held = 0;
  static void Hold(PyObject*) { ++held; }
  static void Release(PyObject*) { --held; }
  static void Run(PyObject* c, const char* name, float first, float second) {
    calls.push_back({c, name, first, second});
  }
  static constexpr ScriptHooks kHooks{Hold, Release, Run};
};

}  // namespace input_test
