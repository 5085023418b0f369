// console_host: a host program around the script console, for using and
// testing it end to end without a display.
//
//   console_host [LINES]
//
// Starts the interpreter with the module folder first on its module path (the
// lib folder beside the program's bin folder, or the installed module folder
// for an installed program), files the module Console, creates a console (the
// channel "Consola") and opens it in `mout`; the interpreter's output is
// written to the console through Console.ConsoleOutput, as a start script of
// a host would arrange. Then it opens the input pane by dragging the splitter
// up, and for each line of the file LINES (standard input without it) shows
// it in the console as ">>> line" and types it into the input pane followed
// by Enter. Finally it prints the console's output pane. Exit status 0, or 2
// for a bad command line or a file that cannot be read (the reason named).
//
//   console_host --window
//
// Opens the console in a window on the display and serves it until the
// window is closed (its close button only hides a console, so the host ends
// then); the output pane is printed at the end. Without a screen (no
// DISPLAY, one that cannot be opened, VELTO_DISPLAY=none) it says why and
// ends at once with status 2.
//
// An unknown option is refused with status 2; "--" ends the options.
#include "base/commandline.h"
#include "base/runtimefolder.h"
#include "base/script/python.h"
#include "base/script/scriptfile.h"
#include "console/console.h"
#include "platform/win32/win32.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

constexpr int kX = 40, kY = 30, kWidth = 480, kHeight = 360;

// The interpreter's output goes to the console.
const char kConnect[] =
    "import sys, Console\n"
    "class _ToConsole:\n"
    "    def write(self, text):\n"
    "        Console.ConsoleOutput(text.encode('latin-1', 'replace').decode('latin-1'))\n"
    "        return len(text)\n"
    "    def flush(self):\n"
    "        pass\n"
    "sys.stdout = sys.stderr = _ToConsole()\n"
    "del _ToConsole\n";

std::string PaneText(HWND pane) {
  const int length = GetWindowTextLengthA(pane);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  GetWindowTextA(pane, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  return text;
}

// The mouse message to the console's window at a point of the screen, as
// the window gets it (at its client point).
void SendMouse(HWND console, UINT message, WPARAM buttons, int screenX, int screenY) {
  POINT at{screenX, screenY};
  ScreenToClient(console, &at);
  SendMessageA(console, message, buttons, MAKELPARAM(at.x, at.y));
}

// Drags the splitter bar from the bottom of the window to its middle.
void OpenInputPane(HWND console) {
  SendMouse(console, WM_LBUTTONDOWN, MK_LBUTTON, kX + kWidth / 2, kY + kHeight - 4);
  SendMouse(console, WM_MOUSEMOVE, MK_LBUTTON, kX + kWidth / 2, kY + kHeight / 2);
  SendMouse(console, WM_LBUTTONUP, 0, kX + kWidth / 2, kY + kHeight / 2);
}

// Enter pressed in the input pane: the key and the character it types, with
// Enter's scan code as the keyboard gives them.
void PressEnter(HWND input) {
  constexpr LPARAM kDown = 1 | (0x1C << 16);
  constexpr LPARAM kUp = kDown | (1 << 30) | (static_cast<LPARAM>(1) << 31);
  SendMessageA(input, WM_KEYDOWN, VK_RETURN, kDown);
  SendMessageA(input, WM_CHAR, '\r', kDown);
  SendMessageA(input, WM_KEYUP, VK_RETURN, kUp);
}

void Session(std::istream& lines, HWND input) {
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    mout << ">>> " << line.c_str() << "\n";
    SetFocus(input);
    SetWindowTextA(input, line.c_str());
    SendMessageA(input, EM_SETSEL, static_cast<WPARAM>(-2), -2);
    PressEnter(input);
  }
}

// Starts the interpreter and a console of that size, open in `mout`; null
// (with the interpreter ended) when either fails.
V_ConsoleWindow* StartConsole(int width, int height) {
  Py_Initialize();
  velto::script::PrependToModulePath(
      velto::ModuleFolder("Console" VELTO_PYTHON_EXTENSION_SUFFIX).c_str());
  initConsole();
  if (PyErr_Occurred() || PyRun_SimpleString(kConnect) != 0) {
    PyErr_Print();
    Py_FinalizeEx();
    return nullptr;
  }
  V_Console* console = CreateConsole(nullptr, "Consola", kX, kY, width, height, 0);
  if (!console) {
    std::fprintf(stderr, "console_host: no console\n");
    Py_FinalizeEx();
    return nullptr;
  }
  mout.Add(console);
  mout.OpenChannel(V_Name("Consola"));
  return static_cast<V_ConsoleWindow*>(console);
}

// Ends the console and the interpreter, then prints what the output pane
// held. Returns the exit status.
int EndConsole(V_ConsoleWindow* window) {
  const std::string shown = PaneText(window->GetOutputPane());
  mout.DisconnectChannel(V_Name("Consola"));
  DestroyConsole(window);
  PyRun_SimpleString("sys.stdout, sys.stderr = sys.__stdout__, sys.__stderr__\n");
  const int finalized = Py_FinalizeEx();
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  return finalized < 0 ? 1 : 0;
}

// --- the window mode -------------------------------------------------------------

WNDPROC g_consoleProc = nullptr;

// The console hides its window on WM_CLOSE; the host then ends.
LRESULT CALLBACK HostedConsoleProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CallWindowProcA(g_consoleProc, hwnd, message, wParam, lParam);
  if (message == WM_CLOSE && !IsWindowVisible(hwnd)) PostQuitMessage(0);
  return result;
}

int ServeWindow() {
  if (!win32::OnDisplay()) {
    std::fprintf(stderr, "console_host: --window needs a display: %s\n",
                 win32::NoDisplayReason().c_str());
    return 2;
  }
  V_ConsoleWindow* window = StartConsole(640, 480);
  if (!window) return 1;
  HWND frame = window->GetWindow();
  g_consoleProc = reinterpret_cast<WNDPROC>(
      SetWindowLongA(frame, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&HostedConsoleProc)));
  SetFocus(frame);
  std::fprintf(stderr, "console_host: serving the console window\n");
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return EndConsole(window);
}

}  // namespace

int main(int argc, char** argv) {
  if (const int answered = velto::AnswerHelpOrVersion(
          argc, argv, "console_host",
          "usage: console_host [LINES]\n"
          "       console_host --window\n"
          "Types each line of the file LINES (standard input without it) into a script\n"
          "console and prints the console's output pane; with --window, shows the\n"
          "console in a window on the display until the window is closed.\n"
          "Without a display, --window fails with status 2. \"--\" ends the options.\n"
          "  --help     show this text and exit\n"
          "  --version  show the version and exit\n");
      answered >= 0) {
    return answered;
  }
  const auto arguments = velto::SplitArguments(argc, argv, "console_host", {"--window"});
  if (!arguments) return 2;
  const bool serveWindow = !arguments->options.empty();
  if (arguments->options.size() > 1 || arguments->operands.size() > (serveWindow ? 0 : 1)) {
    std::fprintf(stderr, "usage: console_host [LINES]\n       console_host --window\n");
    return 2;
  }
  if (serveWindow) return ServeWindow();
  std::ifstream file;
  const bool fromFile = !arguments->operands.empty();
  if (fromFile) {
    const char* path = arguments->operands[0].c_str();
    // A directory opens as a stream too, and would read as no lines.
    std::error_code error;
    int reason = std::filesystem::is_directory(path, error) ? EISDIR : 0;
    if (!reason) {
      errno = 0;
      file.open(path, std::ios::binary);
      if (!file) reason = errno ? errno : EIO;
    }
    if (reason) {
      std::fprintf(stderr, "console_host: cannot read %s: %s\n", path, std::strerror(reason));
      return 2;
    }
  }
  std::istream& lines = fromFile ? static_cast<std::istream&>(file) : std::cin;

  V_ConsoleWindow* window = StartConsole(kWidth, kHeight);
  if (!window) return 1;

  OpenInputPane(window->GetWindow());
  Session(lines, window->GetInputPane());
  return EndConsole(window);
}
