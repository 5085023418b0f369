// For the stand-in's tests: their window classes, and the calling thread's
// queue emptied after a test.
#pragma once

#include "platform/win32/win32.h"

namespace win32_test {

// Registers the class; whether that worked. Class names are process-wide, so
// a test keeps the result in a function-local static.
inline bool RegisterTestClass(const char* name, WNDPROC proc, HBRUSH background = nullptr,
                              HCURSOR cursor = nullptr) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.hbrBackground = background;
  wc.hCursor = cursor;
  wc.lpszClassName = name;
  return RegisterClassA(&wc) != 0;
}

// Takes every message left on the calling thread's queue (a destroyed
// window may leave a quit message).
inline void DrainQueue() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

}  // namespace win32_test
