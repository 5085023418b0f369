// What the console tests share: the console made through the build's own
// CreateConsole, the panes' text, typing into the input pane, and a fixture
// that starts the interpreter and records message boxes and the debugger.
#pragma once

#include "console/console.h"
#include "platform/win32/win32_test.h"
#include "testing/embedded_python.h"

#include <gtest/gtest.h>

#include <string>

namespace console_test {

// A console through the export of the build under test: the texture tool's
// build always makes a top-level window, so child is only used by the later one.
inline V_Console* Make(const char* name, HWND parent = nullptr, int x = 10, int y = 20,
                       int w = 300, int h = 400, int child = 0) {
#ifdef VELTO_EARLY_BUILD
  (void)child;
  return CreateConsole(parent, name, x, y, w, h);
#else
  return CreateConsole(parent, name, x, y, w, h, child);
#endif
}

inline V_ConsoleWindow* AsWindow(V_Console* c) { return static_cast<V_ConsoleWindow*>(c); }

inline std::string TextOf(HWND hwnd) {
  const int length = GetWindowTextLengthA(hwnd);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  GetWindowTextA(hwnd, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  return text;
}

// Types text into the console's input pane (a line feed presses Enter).
inline void Type(V_Console* c, const std::string& text) {
  SetFocus(AsWindow(c)->GetInputPane());
  win32::test::TypeText(text);
}

class ConsoleTest : public velto::testing::EmbeddedPythonTest {
protected:
  void SetUp() override {
    EmbeddedPythonTest::SetUp();
    win32::test::SetMessageBoxEcho(false);
    win32::test::TakeMessageBoxes();
    win32::test::TakeFrameDrawings();
    win32::test::CaptureDebugOutput(true);
  }
  void TearDown() override {
    win32::test::CaptureDebugOutput(false);
    EmbeddedPythonTest::TearDown();
  }

  // The output pane's text after the banner (everything after "\n\n\n").
  static std::string Output(V_Console* c) {
    const std::string all = TextOf(AsWindow(c)->GetOutputPane());
    const size_t end = all.find("\n\n\n");
    return end == std::string::npos ? all : all.substr(end + 3);
  }
};

}  // namespace console_test
