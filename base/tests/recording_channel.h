// A message channel for tests: keeps every text it accepts, one entry per
// Message call. ScopedChannel puts a channel into mout (opened) for the
// lifetime of the test and takes it out and deletes it at the end.
#pragma once

#include "base/DEBUG/message.h"

#include <mutex>
#include <string>
#include <vector>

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
