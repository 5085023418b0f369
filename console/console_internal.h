// Internal to the console library: the list of consoles with their windows,
// the window procedures, the runner of typed lines and the module's
// functions. Not for hosts.
#pragma once

#include "base/script/python.h"
#include "console/console.h"

#include <string>

LRESULT CALLBACK ConsoleWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ConsoleInputProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Runs one line as interactive input in __main__'s namespace: the value of an
// expression is shown through the display hook, errors are printed with
// their traceback and cleared, and SystemExit is reported without ending the
// process. A blank or comment-only line does nothing. 0 when the line ran, -1
// on an error or without a running interpreter. Latin-1 text.
extern "C" int PyRun_InteractiveString(const char* line);

namespace velto::console {

constexpr UINT kAppendText = WM_USER + 100;  // lParam: the text
constexpr int kLineBufferSize = 4096;
constexpr int kHistorySize = 25;
constexpr WORD kSplitterCursor = 101;

// The module Console, made for the interpreter.
PyObject* NewModule();

// The execfile line for a dropped path: the path as a string literal.
std::string ExecfileLine(const char* path);

}  // namespace velto::console
