// A texture pack of 256 true-colour textures of 256 x 256 (about 50 MB)
// through the resource code: written with WriteResource, read back record by
// record with ReadResource, and located and loaded through the manager;
// beside a plain copy of the same file (read and write in 1 MiB blocks).
// The files live in $VELTO_BENCH_DIR (default: the current directory).
#include "base/datafile.h"
#include "bench/bench_files.h"
#include "resources/resourcefile.h"
#include "resources/resourcemanager.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr unsigned kTextures = 256;
constexpr unsigned kSide = 256;
constexpr int kBinary = 0x8000;

std::string PackPath(const char* file = "resources_bench.mmp") {
  return velto::bench::BenchFile(file);
}

const std::vector<std::unique_ptr<V_BitmapResource>>& Textures() {
  static const auto textures = [] {
    std::vector<std::unique_ptr<V_BitmapResource>> made;
    for (unsigned t = 0; t < kTextures; ++t) {
      V_BitMap b(V_BMT_TrueColour, kSide, kSide, nullptr);
      for (unsigned i = 0; i < kSide * kSide * 3; ++i) b.pixels[i] = static_cast<unsigned char>(i * 7 + t);
      made.push_back(std::make_unique<V_BitmapResource>(b, ("texture" + std::to_string(t)).c_str()));
    }
    return made;
  }();
  return textures;
}

int64_t PackBytes() {
  int64_t bytes = 4;
  for (const auto& t : Textures()) bytes += 10 + 4 + t->Id().Length() + t->GetSize();
  return bytes;
}

void WritePack(benchmark::State& state) {
  const std::string path = PackPath();
  for (auto _ : state) {
    V_ODataFile out(path.c_str(), kBinary);
    out << kTextures;
    for (const auto& t : Textures()) WriteResource(out, *t);
  }
  state.SetBytesProcessed(state.iterations() * PackBytes());
}

void ReadPack(benchmark::State& state) {
  const std::string path = PackPath();
  for (auto _ : state) {
    V_IDataFile in(path.c_str(), kBinary);
    uint32_t count = 0;
    in >> count;
    for (uint32_t i = 0; i < count; ++i) {
      std::unique_ptr<V_Resource> r(ReadResource(in, 2));
      if (!r) state.SkipWithError("a record could not be read");
      benchmark::DoNotOptimize(r.get());
    }
  }
  state.SetBytesProcessed(state.iterations() * PackBytes());
}

// Locating reads the heads only; every texture is then loaded on first use,
// each from its own opening of the file.
void LocateAndLoad(benchmark::State& state) {
  const std::string path = PackPath();
  for (auto _ : state) {
    V_ResourceManager manager;
    manager.LocateResourcesIn(path.c_str());
    for (unsigned i = 0; i < kTextures; ++i) {
      if (!manager.GetResourceByIndex(2, i)) state.SkipWithError("a texture could not be loaded");
    }
  }
  state.SetBytesProcessed(state.iterations() * PackBytes());
}

void PlainCopy(benchmark::State& state) {
  const std::string from = PackPath();
  const std::string to = PackPath("resources_bench_copy.mmp");
  std::vector<char> block(1 << 20);
  for (auto _ : state) {
    const int in = open(from.c_str(), O_RDONLY);
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    for (ssize_t n; (n = read(in, block.data(), block.size())) > 0;) {
      if (write(out, block.data(), static_cast<size_t>(n)) != n) state.SkipWithError("write failed");
    }
    close(in);
    close(out);
  }
  state.SetBytesProcessed(state.iterations() * PackBytes());
}

// The write comes first: the others use the file it leaves.
BENCHMARK(WritePack)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadPack)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LocateAndLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The textures are made before any timing starts.
  Textures();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
