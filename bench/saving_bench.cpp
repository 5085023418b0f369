// Saves of a 1 KiB and a 1 MiB file through the data file writer (a new file
// renamed over the old one, synced), beside a plain C loop doing open,
// write, fsync and rename of a file beside it (with and without the sync of
// the folder after the rename); and the cost of one log line
// through mout. The files live in $VELTO_BENCH_DIR (default: the current
// directory), whose disk the figures measure.
//   build/default/bin/saving_bench
#include "base/DEBUG/message.h"
#include "base/datafile.h"
#include "bench/bench_files.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void SaveThroughDataFile(benchmark::State& state) {
  const std::string path = velto::bench::BenchFile("saving_bench.bin");
  const std::vector<unsigned char> bytes(static_cast<size_t>(state.range(0)), 0x5a);
  for (auto _ : state) {
    V_ODataFile out(path.c_str(), 0x8000);
    out.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    if (!out.Commit()) state.SkipWithError("the save failed");
  }
  state.SetItemsProcessed(state.iterations());
  std::remove(path.c_str());
}

// What a careful C program does by hand: open, write, fsync and rename; with
// the second argument 1, also the sync of the folder that makes the rename
// durable, as the data file's commit does.
void SaveByHand(benchmark::State& state) {
  const std::string path = velto::bench::BenchFile("saving_bench.bin");
  const std::string temporary = path + ".new";
  const std::vector<unsigned char> bytes(static_cast<size_t>(state.range(0)), 0x5a);
  const bool syncFolder = state.range(1) != 0;
  const int folder = ::open(velto::bench::BenchFile("").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (auto _ : state) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const bool saved = fd >= 0 &&
                       ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                       ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!saved || ::rename(temporary.c_str(), path.c_str()) != 0 ||
        (syncFolder && ::fsync(folder) != 0)) {
      state.SkipWithError("the save failed");
    }
  }
  if (folder >= 0) ::close(folder);
  state.SetItemsProcessed(state.iterations());
  std::remove(path.c_str());
}

void LogLine(benchmark::State& state) {
  for (auto _ : state) mout << "a log line of a usual length, with a number 12345\n";
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(SaveThroughDataFile)->Arg(1 << 10)->Arg(1 << 20)->UseRealTime();
BENCHMARK(SaveByHand)->ArgsProduct({{1 << 10, 1 << 20}, {0, 1}})->UseRealTime();
BENCHMARK(LogLine)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
