// Texture packs from arbitrary bytes, listed by texpaklist's lister. The BMP
// files it writes go to a private directory, entered only while the lister
// runs and emptied after each input.
#include "fuzz/fuzz_file.h"
#include "texpaklist/lister.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class OutputDirectory {
public:
  OutputDirectory() : home_(open(".", O_RDONLY | O_DIRECTORY)) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/texpaklist-fuzz-XXXXXX";
    if (home_ < 0 || !mkdtemp(pattern.data())) __builtin_trap();
    path_ = pattern;
  }
  ~OutputDirectory() {
    Empty();
    rmdir(path_.c_str());
    close(home_);
  }

  void Enter() {
    if (chdir(path_.c_str()) != 0) __builtin_trap();
  }
  void Leave() {
    if (fchdir(home_) != 0) __builtin_trap();
  }
  void Empty() {
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      std::filesystem::remove(entry.path());
    }
  }

private:
  int home_;
  std::string path_;
};

}  // namespace

// Crash files belong where the fuzzer was started, also when the crash comes
// while the output directory is the current one: an absolute prefix is added
// unless one is given.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i) {
    if (std::strncmp((*argv)[i], "-artifact_prefix=", 17) == 0) return 0;
  }
  static std::string prefix = "-artifact_prefix=" + std::filesystem::current_path().string() + "/";
  static std::vector<char*> args((*argv), (*argv) + *argc);
  args.insert(args.begin() + 1, prefix.data());
  args.push_back(nullptr);
  *argv = args.data();
  *argc += 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFile file;
  static OutputDirectory output;
  static std::FILE* listing = std::fopen("/dev/null", "w");
  const char* pack = file.Hold(data, size);  // an absolute path
  output.Enter();
  texpaklist::ListTexturePack(pack, listing);
  output.Leave();
  output.Empty();
  return 0;
}
