// The program Vtex: starts the texture tool, runs "VtexStart.py" from the
// current folder, serves the jobs it starts, and (headless) ends by itself
// once the script and the threads it left running have ended and no job
// runs. Without a display the console's text also goes to standard output.
//
//   Vtex [--snapshots DIR] [framework switches such as /Automation] [pack]
//
// --snapshots DIR: the views are saved in DIR (made when missing) at the end.
//
// Exit status, headless: 1 when the start script could not be read or
// compiled or ended with an error, the script's code for sys.exit(n), 0 when
// it ran to its end (or there was none); else 1 when the pack named on the
// command line could not be opened (its message on standard error); 1 when the snapshots could not be
// saved. A display that was asked for but cannot be opened: 2, at once.
#include "base/runtimefolder.h"
#include "platform/mfc/mfc.h"
#include "platform/win32/win32.h"
#include "textool/app.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

CVtexApp theApp;

// The folder of the module Vtexxc: the build tree's lib folder, or the
// installed module folder found from the program's own place.
std::string ModuleFolder() {
  return velto::ModuleFolder("Vtexxc" VELTO_PYTHON_EXTENSION_SUFFIX).string();
}

// Makes the snapshot folder when it is missing; false, with the reason on
// standard error, when it cannot be made or written.
bool PrepareSnapshotFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!error && !std::filesystem::is_directory(folder, error)) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  if (!error && access(folder.c_str(), W_OK | X_OK) != 0) {
    error = std::error_code(errno, std::generic_category());
  }
  if (error) {
    std::fprintf(stderr, "Vtex: the snapshot folder %s cannot be written: %s\n", folder.c_str(),
                 error.message().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--snapshots") == 0) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "Vtex: --snapshots needs a folder\n");
        return 2;
      }
      theApp.snapshotFolder = argv[++i];
    } else {
      arguments.emplace_back(argv[i]);
    }
  }
  if (!theApp.snapshotFolder.empty() && !PrepareSnapshotFolder(theApp.snapshotFolder)) return 1;
  // A display that was asked for (DISPLAY, WAYLAND_DISPLAY or
  // VELTO_DISPLAY=screen) but cannot be opened ends the program, as an X
  // program that cannot open its display does; without one asked for, the
  // tool runs headless.
  if (const std::string error = win32::DisplayOpenError(); !error.empty()) {
    std::fprintf(stderr, "Vtex: %s\n", error.c_str());
    return 2;
  }
  const bool headless = !win32::OnDisplay();
  theApp.SetCommandLine(arguments);
  theApp.echoSalida = headless;
  theApp.programFolder = velto::ProgramFolder().string();
  if (!theApp.programFolder.empty()) theApp.moduleFolder = ModuleFolder();
  AfxSetUiThread();
  if (!theApp.InitInstance()) {
    theApp.ExitInstance();
    return 1;
  }
  const int status = theApp.Run();
  // Headless, the run is the start script's: it ends as the script did, and
  // fails when the pack named on the command line could not be opened. On a
  // display the tool ran on after a failure, for the user to go on.
  if (status != 0 || !headless) return status;
  return theApp.scriptStatus != 0 ? theApp.scriptStatus : theApp.CommandLineOpenFailed() ? 1 : 0;
}
