// The program Vtex, headless: starts the texture tool, runs "VtexStart.py"
// from the current folder, serves the jobs it starts, and ends by itself once
// the script has ended, no job runs and no view update waits.
//
//   Vtex [--snapshots DIR] [framework switches such as /Automation] [pack]
#include "platform/mfc/mfc.h"
#include "textool/app.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

CVtexApp theApp;

std::string ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  std::string folder(path, static_cast<size_t>(n));
  const size_t slash = folder.rfind('/');
  return slash == std::string::npos ? "" : folder.substr(0, slash);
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
  theApp.SetCommandLine(arguments);
  theApp.programFolder = ProgramFolder();
  AfxSetUiThread();
  if (!theApp.InitInstance()) {
    theApp.ExitInstance();
    return 1;
  }
  return theApp.Run();
}
