// V_Console: the channel part of the console, and the history of entered
// lines that all consoles share.
#include "console/console_internal.h"

namespace {

// Library-wide: every console writes into and recalls from the same slots.
V_Name g_history[velto::console::kHistorySize];

}  // namespace

V_Console::V_Console(V_Name name) : V_MessageChannel(name), head(0), cursor(0), wrapped(false) {}

V_Console::~V_Console() = default;

unsigned int V_Console::Open() {
  if (!Show()) return 0;
  closed = 0;
  return 1;
}

unsigned int V_Console::Close() {
  if (!Hide()) return 0;
  closed = 1;
  return 1;
}

void V_Console::AddToHistory(const char* line) {
  g_history[head] = line;
  head = head + 1;
  if (head == velto::console::kHistorySize) {
    head = 0;
    wrapped = true;
  }
  cursor = head;
}

// Before the table has wrapped, going back from the oldest line starts again
// at the newest; once wrapped, the slots form a ring.
V_Name V_Console::PreviousInHistory() {
  cursor = cursor - 1;
  if (cursor < 0) {
    if (wrapped) {
      cursor = velto::console::kHistorySize - 1;
    } else {
      cursor = head - 1;
      if (cursor < 0) cursor = 0;
    }
  }
  return g_history[cursor];
}

// Before the table has wrapped, going forward stops at the newest line.
V_Name V_Console::NextInHistory() {
  cursor = cursor + 1;
  if (cursor > head - 1) {
    if (!wrapped) {
      cursor = head - 1;
      if (cursor < 0) cursor = 0;
    } else if (cursor > velto::console::kHistorySize - 1) {
      cursor = 0;
    }
  }
  return g_history[cursor];
}
