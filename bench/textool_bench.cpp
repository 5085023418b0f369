// The texture tool's hot paths on the seeded test images: counting texels
// into the colour table, cutting the palette (MedianCut, which also builds
// the index table), and mapping texels through the table.
#include "bench/textool_images.h"
#include "textool/quantizer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using velto::bench::ImageKind;
using velto::bench::RgbImage;

namespace {

const RgbImage& Image(ImageKind kind, int size) {
  static std::vector<std::pair<std::pair<ImageKind, int>, RgbImage>> cache;
  for (const auto& [key, image] : cache) {
    if (key.first == kind && key.second == size) return image;
  }
  cache.emplace_back(std::make_pair(kind, size), velto::bench::MakeImage(kind, size));
  return cache.back().second;
}

ColourTable table;

void Count(const RgbImage& image) {
  ClearColourTable(table);
  const unsigned char* rgb = image.rgb.data();
  const size_t texels = image.rgb.size() / 3;
  for (size_t i = 0; i < texels; ++i, rgb += 3) AddColour(table, rgb[0], rgb[1], rgb[2], 1);
}

// MedianCut writes its progress dots to standard error.
uint16_t CutQuietly(PaletteEntry* palette) {
  std::fflush(stderr);
  FILE* saved = std::freopen("/dev/null", "w", stderr);
  const uint16_t n = MedianCut(table, palette, kMaxColours);
  (void)saved;
  return n;
}

void CountTexels(benchmark::State& state, ImageKind kind, int size) {
  const RgbImage& image = Image(kind, size);
  for (auto _ : state) {
    Count(image);
    benchmark::DoNotOptimize(table);
  }
  state.SetItemsProcessed(state.iterations() * image.width * image.height);
}

void CutPalette(benchmark::State& state, ImageKind kind, int size) {
  const RgbImage& image = Image(kind, size);
  Count(image);
  static ColourTable counts;
  std::copy(table, table + kColourKeys, counts);
  PaletteEntry palette[kMaxColours];
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(counts, counts + kColourKeys, table);
    state.ResumeTiming();
    benchmark::DoNotOptimize(CutQuietly(palette));
  }
}

void MapTexels(benchmark::State& state, ImageKind kind, int size) {
  const RgbImage& image = Image(kind, size);
  Count(image);
  PaletteEntry palette[kMaxColours];
  CutQuietly(palette);
  std::vector<unsigned char> indices(static_cast<size_t>(image.width) * image.height);
  for (auto _ : state) {
    const unsigned char* rgb = image.rgb.data();
    for (unsigned char& index : indices) {
      index = GetColourIndex(table, rgb[0], rgb[1], rgb[2]);
      rgb += 3;
    }
    benchmark::DoNotOptimize(indices.data());
  }
  state.SetItemsProcessed(state.iterations() * image.width * image.height);
}

}  // namespace

// Every benchmark runs on every test image; names read "<case>/<image>/<size>".
int main(int argc, char** argv) {
  using Case = void (*)(benchmark::State&, ImageKind, int);
  const std::pair<const char*, Case> cases[] = {
      {"CountTexels", CountTexels}, {"MedianCut", CutPalette}, {"MapTexels", MapTexels}};
  for (const auto& [name, run] : cases) {
    for (ImageKind kind : velto::bench::kImageKinds) {
      for (int size : {256, 512, 1024, 2048}) {
        const std::string full = std::string(name) + "/" + velto::bench::ImageKindName(kind) + "/" +
                                 std::to_string(size);
        benchmark::RegisterBenchmark(full.c_str(), run, kind, size)->Unit(benchmark::kMillisecond);
      }
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
