// Where the benchmarks keep the files they write and read: the folder
// $VELTO_BENCH_DIR (the side-by-side scripts set it to their scratch folder),
// or the current directory.
#pragma once

#include <cstdlib>
#include <string>

namespace velto::bench {

inline std::string BenchFile(const char* name) {
  const char* dir = std::getenv("VELTO_BENCH_DIR");
  return std::string(dir && *dir ? dir : ".") + "/" + name;
}

}  // namespace velto::bench
