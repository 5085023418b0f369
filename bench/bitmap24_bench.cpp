// Write and read of a 4096 x 4096 24-bit BMP (48 MiB of texels) through
// V_BitMap24. The file lives in $VELTO_BENCH_DIR (default: the current
// directory) as bitmap24_bench.bmp; bitmap24_compare.sh reuses it.
#include "base/BITMAP24/bitmap24.h"
#include "bench/bench_files.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kSide = 4096;
constexpr int64_t kFileBytes = 29 + int64_t{kSide} * kSide * 3;

std::string FilePath() { return velto::bench::BenchFile("bitmap24_bench.bmp"); }

V_BitMap24 Gradient() {
  V_BitMap24 image(kSide, kSide);
  unsigned char* p = image.bits;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x, p += 3) {
      p[0] = static_cast<unsigned char>(x);
      p[1] = static_cast<unsigned char>(y);
      p[2] = static_cast<unsigned char>(x ^ y);
    }
  }
  return image;
}

void WriteBMP(benchmark::State& state) {
  const std::string path = FilePath();
  const V_BitMap24 image = Gradient();
  for (auto _ : state) {
    if (!image.SaveToBMP(path.c_str())) state.SkipWithError("SaveToBMP failed");
  }
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}

// The same write into a file that does not exist yet: WriteBMP also pays for
// the file system dropping the 48 MiB that the previous round left in the
// file it truncates, which on a busy disk costs as much as the write itself.
void WriteBMPNewFile(benchmark::State& state) {
  const std::string path = FilePath();
  const V_BitMap24 image = Gradient();
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(path.c_str());
    state.ResumeTiming();
    if (!image.SaveToBMP(path.c_str())) state.SkipWithError("SaveToBMP failed");
  }
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}

void ReadBMP(benchmark::State& state) {
  const std::string path = FilePath();
  for (auto _ : state) {
    V_BitMap24 image;
    image.ReadFromBMP(path.c_str());
    if (image.Ancho != kSide || image.Alto != kSide) state.SkipWithError("not read");
    benchmark::DoNotOptimize(image.bits);
  }
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}

// The write comes first: the read uses the file it leaves.
BENCHMARK(WriteBMP)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WriteBMPNewFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadBMP)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
