// The child program of the test of what becomes of the log when the process
// ends (log_test.cpp). It runs in the test's directory, where the base
// library opened "DefCh.txt" when it loaded, and:
//   1. adds two channels and leaves them in mout's list: "Marked", whose
//      destructor writes the file "channel-deleted", and the file channel
//      "Extra" on "extra.txt";
//   2. logs "pending line\n" through mout;
//   3. writes "r" to its standard output and waits for one byte on its
//      standard input, so that the test can look at the files meanwhile;
//   4. returns from main: the process ends and the library goes with it.
// Given a count N, it logs "line <i>\n" for i = 1 .. N instead, writes "r"
// and waits to be killed.
#include "base/DEBUG/message.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

class MarkedChannel : public V_MessageChannel {
public:
  MarkedChannel() : V_MessageChannel(V_Name("Marked")) {}
  ~MarkedChannel() override {
    if (std::FILE* f = std::fopen("channel-deleted", "wb")) {
      std::fputs("deleted", f);
      std::fclose(f);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) {
    const int lines = std::atoi(argv[1]);
    for (int i = 1; i <= lines; ++i) mout << vararg("line %d\n", i);
    if (write(STDOUT_FILENO, "r", 1) != 1) return 2;
    for (;;) pause();
  }
  mout.Add(new MarkedChannel);
  mout.Add(new V_ChannelOFile(V_Name("Extra"), "extra.txt"));
  mout << "pending line\n";
  char byte = 'r';
  if (write(STDOUT_FILENO, &byte, 1) != 1) return 2;
  if (read(STDIN_FILENO, &byte, 1) != 1) return 3;
  return 0;
}
