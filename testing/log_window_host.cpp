// log_window_host: the log window channel ("Ventana Mensajes") on its own, for
// the display tests and the screenshot script.
//
//   log_window_host [LINES]
//
// Opens a log window channel in `mout`, sends every line of the file LINES
// (standard input without it) to `mout`, then serves the window until it is
// closed (closing it ends the message loop). Exit status 0; 2 for a bad
// command line or an unreadable file.
#include "base/DEBUG/channelwindow.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: log_window_host [LINES]\n");
    return 2;
  }
  std::ifstream file;
  if (argc == 2) {
    file.open(argv[1], std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "log_window_host: cannot read %s\n", argv[1]);
      return 2;
    }
  }
  std::istream& lines = argc == 2 ? static_cast<std::istream&>(file) : std::cin;
  mout.Add(new V_ChannelWindow(V_Name("Ventana"), nullptr, 60, 60, 520, 300));
  mout.OpenChannel(V_Name("Ventana"));
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    mout << line.c_str() << "\r\n";
  }
  std::fprintf(stderr, "log_window_host: serving the log window\n");
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}
