// Message channels for tests.
//
// RecordingChannel keeps every text it accepts, one entry per Message call.
// ScopedChannel puts a channel into mout (opened) for its lifetime and takes
// it out and deletes it at the end. CapturedMessages is the common case: all
// that mout sends while it lives, as one text.
#pragma once

#include "base/DEBUG/message.h"

#include <mutex>
#include <string>
#include <vector>

namespace velto::testing {

class RecordingChannel : public V_MessageChannel {
public:
  explicit RecordingChannel(const char* name, bool open = true) : V_MessageChannel(V_Name(name)) {
    closed = open ? 0 : 1;
  }
  unsigned int Open() override {
    closed = 0;
    return 1;
  }
  unsigned int Close() override {
    closed = 1;
    return 1;
  }
  unsigned int Message(const char* text) override {
    if (closed) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    texts_.push_back(text);
    return 1;
  }

  std::vector<std::string> Texts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
  }
  std::string Joined() const {
    std::string all;
    for (const auto& t : Texts()) all += t;
    return all;
  }
  // The text so far, which is then forgotten.
  std::string Take() {
    std::string all = Joined();
    std::lock_guard<std::mutex> lock(mutex_);
    texts_.clear();
    return all;
  }

private:
  mutable std::mutex mutex_;
  std::vector<std::string> texts_;
};

template <class Channel>
class ScopedChannel {
public:
  template <class... Args>
  explicit ScopedChannel(const char* name, Args&&... args)
      : name_(name), channel_(new Channel(name, std::forward<Args>(args)...)) {
    mout.Add(channel_);
    mout.OpenChannel(V_Name(name));
  }
  ~ScopedChannel() {
    // The same channel comes back, unless a test took it out itself.
    if (V_MessageChannel* c = mout.DisconnectChannel(V_Name(name_.c_str()))) delete c;
  }
  ScopedChannel(const ScopedChannel&) = delete;
  ScopedChannel& operator=(const ScopedChannel&) = delete;

  Channel* operator->() const { return channel_; }
  Channel* get() const { return channel_; }

private:
  std::string name_;
  Channel* channel_;
};

class CapturedMessages {
public:
  explicit CapturedMessages(const char* name = "TestCapture") : channel_(name) {}
  std::string Take() { return channel_->Take(); }
  std::string Text() const { return channel_->Joined(); }

private:
  ScopedChannel<RecordingChannel> channel_;
};

}  // namespace velto::testing
