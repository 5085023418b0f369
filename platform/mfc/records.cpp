// What the framework stand-in records for tests, and its tracing.
#include "platform/mfc/internal.h"
#include "platform/mfc/mfc.h"

#include <mutex>
#include <string>
#include <vector>

namespace {
// Guards events for Record and TakeEvents.
std::mutex eventsLock;
std::vector<std::string> events;
}  // namespace

void mfc::internal::Record(const std::string& event) {
  std::lock_guard<std::mutex> lock(eventsLock);
  events.push_back(event);
}

// Swaps the list out under the lock, so each event is returned once and later Record calls start a
// fresh list.
std::vector<std::string> mfc::test::TakeEvents() {
  std::lock_guard<std::mutex> lock(eventsLock);
  std::vector<std::string> taken;
  taken.swap(events);
  return taken;
}

void AfxTrace(const char* text) { OutputDebugStringA(text); }
