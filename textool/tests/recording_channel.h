// A message channel for the texture tool's tests: once added to mout and
// opened, it keeps every text that reaches it.
#pragma once

#include "base/DEBUG/message.h"

#include <string>

class RecordingChannel : public V_MessageChannel {
public:
  explicit RecordingChannel(const char* name) : V_MessageChannel(V_Name(name)) {}
  unsigned int Open() override {
    closed = 0;
    return 1;
  }
  unsigned int Message(const char* text) override {
    if (closed) return 0;
    log += text;
    return 1;
  }
  std::string log;
};
