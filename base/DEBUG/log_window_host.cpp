// log_window_host: the log window channel ("Ventana Mensajes") on its own.
//
//   log_window_host [LINES]
//
// Opens a log window channel in `mout`, sends every line of the file LINES
// (standard input without it) to `mout` (read as UTF-8 and shown in the
// system's Latin-1: "?" for a character Latin-1 lacks, a byte that is no
// UTF-8 taken as Latin-1), then serves the window until it is
// closed (closing it ends the message loop). Exit status 0; 2 for a bad
// command line, an unreadable file, or no screen to show the window on (no
// DISPLAY, one that cannot be opened, VELTO_DISPLAY=none): the program then
// says why and ends at once.
#include "base/DEBUG/channelwindow.h"
#include "base/commandline.h"
#include "platform/text/latin1.h"
#include "platform/win32/win32.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: log_window_host [LINES]\n"
    "Shows the log window (\"Ventana Mensajes\") on the display with the lines of the\n"
    "file LINES (standard input without it) until the window is closed. Without a\n"
    "display it fails with status 2. \"--\" ends the options.\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> operands;
  if (const int status =
          velto::ReadOperands(argc, argv, "log_window_host", kUsage, 0, 1, &operands);
      status >= 0) {
    return status;
  }
  if (!win32::OnDisplay()) {
    std::fprintf(stderr, "log_window_host: the log window needs a display: %s\n",
                 win32::NoDisplayReason().c_str());
    return 2;
  }
  std::ifstream file;
  const bool fromFile = !operands.empty();
  if (fromFile) {
    file.open(operands[0], std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "log_window_host: cannot read %s\n", operands[0].c_str());
      return 2;
    }
  }
  std::istream& lines = fromFile ? static_cast<std::istream&>(file) : std::cin;
  mout.Add(new V_ChannelWindow(V_Name("Ventana"), nullptr, 60, 60, 520, 300));
  mout.OpenChannel(V_Name("Ventana"));
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    mout << velto::text::ReadTextToLatin1(line).c_str() << "\r\n";
  }
  std::fprintf(stderr, "log_window_host: serving the log window\n");
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}
