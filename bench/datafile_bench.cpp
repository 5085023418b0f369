// Sequential write and read of a large file through the data files: scalar
// operators (4 bytes at a time) and bulk Read / Write in 1 MiB calls.
// The file lives in $VELTO_BENCH_DIR (default: the current directory).
#include "base/datafile.h"
#include "bench/bench_files.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int64_t kFileBytes = 256ll << 20;
constexpr unsigned kBulk = 1u << 20;

std::string FilePath() { return velto::bench::BenchFile("datafile_bench.bin"); }

void WriteScalars(benchmark::State& state) {
  const std::string path = FilePath();
  for (auto _ : state) {
    V_ODataFile out(path.c_str(), 0x8000);
    for (int64_t i = 0; i < kFileBytes / 4; ++i) out << static_cast<unsigned int>(i);
  }
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}

void WriteBulk(benchmark::State& state) {
  const std::string path = FilePath();
  std::vector<unsigned char> block(kBulk, 0x5a);
  for (auto _ : state) {
    V_ODataFile out(path.c_str(), 0x8000);
    for (int64_t done = 0; done < kFileBytes; done += kBulk) out.Write(block.data(), kBulk);
  }
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}

void ReadScalars(benchmark::State& state) {
  const std::string path = FilePath();
  for (auto _ : state) {
    V_IDataFile in(path.c_str(), 0x8000);
    unsigned int sum = 0, v = 0;
    for (int64_t i = 0; i < kFileBytes / 4; ++i) {
      in >> v;
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}

void ReadBulk(benchmark::State& state) {
  const std::string path = FilePath();
  std::vector<unsigned char> block(kBulk);
  for (auto _ : state) {
    V_IDataFile in(path.c_str(), 0x8000);
    for (int64_t done = 0; done < kFileBytes; done += kBulk) in.Read(block.data(), kBulk);
    benchmark::DoNotOptimize(block.data());
  }
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}

// The writes come first: the reads use the file they leave.
BENCHMARK(WriteScalars)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WriteBulk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadScalars)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadBulk)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
