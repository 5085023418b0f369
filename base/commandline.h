// The conventional command line of the project's own programs: --help prints
// the program's usage on standard output and --version its name and the
// tools' version, either ending the program with status 0 before it does
// anything else; any other word that starts with '-' must be one of the
// program's own options, and "--" ends the options (what follows is taken as
// it stands, file names that start with '-' too).
#pragma once

#include "base/version.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velto {

// Looks for --help or --version among the options. Returns the exit status 0
// after answering the first one found, or -1 when there is none and the
// program goes on.
inline int AnswerHelpOrVersion(int argc, char** argv, const char* program,
                               const char* usage) {
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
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

struct Arguments {
  std::vector<std::string> options;   // the program's own options given, in order
  std::vector<std::string> operands;  // everything else, "--" left out
};

// Splits the arguments into the program's own options (exact words such as
// "--window") and operands. An unknown option is refused on standard error,
//   PROGRAM: unknown option X
//   Try 'PROGRAM --help' for more information.
// and nothing is returned: the program then ends with status 2. A lone "-"
// is an operand (standard input, by custom).
inline std::optional<Arguments> SplitArguments(int argc, char** argv, const char* program,
                                               std::initializer_list<const char*> options = {}) {
  Arguments split;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (optionsEnded || argument[0] != '-' || argument[1] == '\0') {
      split.operands.emplace_back(argument);
    } else if (std::strcmp(argument, "--") == 0) {
      optionsEnded = true;
    } else {
      bool known = false;
      for (const char* option : options) known = known || std::strcmp(argument, option) == 0;
      if (!known) {
        std::fprintf(stderr, "%s: unknown option %s\nTry '%s --help' for more information.\n",
                     program, argument, program);
        return std::nullopt;
      }
      split.options.emplace_back(argument);
    }
  }
  return split;
}

// The command line of a program with no options of its own: answers --help or
// --version, refuses an unknown option, and refuses fewer than `fewest` or more
// than `most` operands by printing the first line of the usage text on
// standard error. Returns the exit status when the program ends here (0
// after an answer, 2 for a bad command line), or -1 with the operands in
// *operands.
inline int ReadOperands(int argc, char** argv, const char* program, const char* usage,
                        std::size_t fewest, std::size_t most,
                        std::vector<std::string>* operands) {
  if (const int answered = AnswerHelpOrVersion(argc, argv, program, usage); answered >= 0) {
    return answered;
  }
  auto arguments = SplitArguments(argc, argv, program);
  if (!arguments) return 2;
  if (arguments->operands.size() < fewest || arguments->operands.size() > most) {
    std::fwrite(usage, 1, std::strcspn(usage, "\n"), stderr);
    std::fputc('\n', stderr);
    return 2;
  }
  *operands = std::move(arguments->operands);
  return -1;
}

}  // namespace velto
