// The conventional switches of the project's own programs: --help prints the
// program's usage on standard output and --version its name and the tools'
// version; either ends the program with status 0 before it does anything
// else.
#pragma once

#include "base/version.h"

#include <cstdio>
#include <cstring>

namespace velto {

// Looks for --help or --version among the arguments. Returns the exit status 0 after answering the first one
// found, or -1 when there is none and the program goes on.
inline int AnswerHelpOrVersion(int argc, char** argv, const char* program,
                               const char* usage) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(usage, stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s (Velto tools) %s\n", program, VELTO_VERSION);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
  }
  return -1;
}

}  // namespace velto
