// The interpreter's leak suppressions (testing/lsan_python.supp) hide what
// the interpreter itself keeps until exit, and nothing that a module called
// from a script leaks: lsan_probe runs scripts under the leak checker with
// those suppressions.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct ProbeRun {
  int status;
  std::string output;  // standard error and output
};

ProbeRun RunProbe(const std::string& script) {
  {
    std::ofstream("script.py") << script;
  }
  // The options the test programs that embed the interpreter run with.
  const std::string command = std::string("ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 ") +
                              VELTO_LSAN_PYTHON_OPTIONS + " " + VELTO_LSAN_PROBE +
                              " \"$(cat script.py)\" > probe.out 2>&1";
  const int raw = std::system(command.c_str());
  std::ifstream in("probe.out");
  std::stringstream text;
  text << in.rdbuf();
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

TEST(LsanPythonSuppressions, TheInterpretersOwnAllocationsAreNotReported) {
  const char* const scripts[] = {
      "pass\n",
      "import leaky\n",
      "import json, re, collections\n"
      "names = {'k%d' % i: str(i) * 50 for i in range(2000)}\n"
      "text = json.dumps(names)\n"
      "assert re.match(r'\\{\"k0\"', text)\n"
      "class C:\n    def __init__(self):\n        self.x = [1] * 300\n"
      "objects = [C() for i in range(500)]\n",
      "import sys\nsys.intern('an interned name of some length')\n",
      "try:\n    raise ValueError('x' * 2000)\nexcept ValueError:\n    pass\n",
  };
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    const ProbeRun run = RunProbe(script);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
  }
}

TEST(LsanPythonSuppressions, AModulesLeakReachedFromAScriptIsReported) {
  const ProbeRun run = RunProbe("import leaky\nfor i in range(100):\n    leaky.records(1)\n");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("ERROR: LeakSanitizer: detected memory leaks"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("Direct leak of 3200 byte(s) in 100 object(s) allocated from:"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("LeakRecords"), std::string::npos) << run.output;
  // Nothing of the interpreter's own is reported beside it.
  EXPECT_NE(run.output.find("SUMMARY: AddressSanitizer: 3200 byte(s) leaked in 100 allocation(s)."),
            std::string::npos)
      << run.output;
}

}  // namespace
