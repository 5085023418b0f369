// The texture tool's hot paths on the seeded test images: counting texels
// into the colour table, cutting the palette (MedianCut, which also builds
// the index table), mapping texels through the table, and building the mip
// maps, beside a plain repeated 2 x 2 average.
//
// Names read "<case>/<image>/<size>"; textool_compare.py prints the tables.
#include "base/BITMAP24/bitmap24.h"
#include "bench/textool_images.h"
#include "textool/MIPMAP24/mipmap24.h"
#include "textool/quantizer.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using velto::bench::ImageKind;
using velto::bench::QuietStderr;

namespace {

// Each (kind, size) image is made on its first request and kept for the rest of the process. A
// benchmark function asks for its image before its timed loop, so the generation is never timed.
// The reference stays valid because each image sits in its own heap object.
const V_BitMap24& Image(ImageKind kind, int size) {
  static std::map<std::pair<ImageKind, int>, std::unique_ptr<V_BitMap24>> cache;
  std::unique_ptr<V_BitMap24>& image = cache[{kind, size}];
  if (!image) image = std::make_unique<V_BitMap24>(velto::bench::MakeImage(kind, size));
  return *image;
}

int64_t Texels(const V_BitMap24& image) { return static_cast<int64_t>(image.Ancho) * image.Alto; }

// Shared by every case: Count refills it, and CutPalette and MapTexels then work on what Count
// left there.
ColourTable table;

// Counts every texel with weight 1 after a clear, so each call starts from an empty table.
void Count(const V_BitMap24& image) {
  ClearColourTable(table);
  const unsigned char* rgb = image.bits;
  for (int64_t i = 0; i < Texels(image); ++i, rgb += 3) AddColour(table, rgb[0], rgb[1], rgb[2], 1);
}

void CountTexels(benchmark::State& state, ImageKind kind, int size) {
  const V_BitMap24& image = Image(kind, size);
  for (auto _ : state) {
    Count(image);
    benchmark::DoNotOptimize(table);
  }
  state.SetItemsProcessed(state.iterations() * Texels(image));
}

// MedianCut changes the table it cuts, so each iteration restores the snapshot in counts, with
// timing paused. Only the cut itself is timed.
void CutPalette(benchmark::State& state, ImageKind kind, int size) {
  Count(Image(kind, size));
  static ColourTable counts;
  std::copy(table, table + kColourKeys, counts);
  PaletteEntry palette[kMaxColours];
  const QuietStderr quiet;
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(counts, counts + kColourKeys, table);
    state.ResumeTiming();
    benchmark::DoNotOptimize(MedianCut(table, palette, kMaxColours));
  }
}

// The palette is cut once before timing, so the timed loop measures only the lookups through the
// table that MedianCut built.
void MapTexels(benchmark::State& state, ImageKind kind, int size) {
  const V_BitMap24& image = Image(kind, size);
  Count(image);
  PaletteEntry palette[kMaxColours];
  {
    const QuietStderr quiet;
    MedianCut(table, palette, kMaxColours);
  }
  std::vector<unsigned char> indices(static_cast<size_t>(Texels(image)));
  for (auto _ : state) {
    const unsigned char* rgb = image.bits;
    for (unsigned char& index : indices) {
      index = GetColourIndex(table, rgb[0], rgb[1], rgb[2]);
      rgb += 3;
    }
    benchmark::DoNotOptimize(indices.data());
  }
  state.SetItemsProcessed(state.iterations() * Texels(image));
}

void BuildMipMap24(benchmark::State& state, ImageKind kind, int size) {
  const V_BitMap24& image = Image(kind, size);
  for (auto _ : state) {
    MipMap24 mip(image);
    // Passing level 0's bits keeps the whole construction from being optimised away.
    benchmark::DoNotOptimize(mip.GetMipMap(0)->bits);
  }
  state.SetItemsProcessed(state.iterations() * Texels(image));
}

// The plain way: each level the 2 x 2 mean (rounded down) of the one above,
// from the image down to 1 x 1.
void Average2x2(benchmark::State& state, ImageKind kind, int size) {
  const V_BitMap24& image = Image(kind, size);
  for (auto _ : state) {
    std::vector<std::unique_ptr<V_BitMap24>> levels;
    const V_BitMap24* above = &image;
    // Levels halve until the width is 1. The images are square powers of two, so size 256 gives 8
    // levels, 128 down to 1.
    while (above->Ancho > 1) {
      const int half = above->Ancho / 2, stride = above->Ancho * 3;
      levels.push_back(std::make_unique<V_BitMap24>(half, half));
      unsigned char* out = levels.back()->bits;
      for (int y = 0; y < half; ++y) {
        // top is row 2y of the level above and bottom is row 2y+1. Each step moves 6 bytes, one
        // pair of texels. For example, channel values 10, 11, 12 and 12 sum to 45, and 45 >> 2
        // gives 11.
        const unsigned char* top = above->bits + static_cast<int64_t>(2 * y) * stride;
        const unsigned char* bottom = top + stride;
        for (int x = 0; x < half * 3; x += 3, top += 6, bottom += 6) {
          for (int c = 0; c < 3; ++c) {
            *out++ = static_cast<unsigned char>((top[c] + top[c + 3] + bottom[c] + bottom[c + 3]) >> 2);
          }
        }
      }
      above = levels.back().get();
    }
    benchmark::DoNotOptimize(above->bits);
  }
  state.SetItemsProcessed(state.iterations() * Texels(image));
}

}  // namespace

// Registers every case for every image kind at four sizes, named as "MedianCut/plasma/512";
// CutPalette runs under the name MedianCut.
int main(int argc, char** argv) {
  using Case = void (*)(benchmark::State&, ImageKind, int);
  const std::pair<const char*, Case> cases[] = {
      {"CountTexels", CountTexels}, {"MedianCut", CutPalette}, {"MapTexels", MapTexels},
      {"MipMap24", BuildMipMap24},  {"Average2x2", Average2x2}};
  for (const auto& [name, run] : cases) {
    for (ImageKind kind : velto::bench::kImageKinds) {
      for (int size : {256, 512, 1024, 2048}) {
        const std::string full =
            std::string(name) + "/" + velto::bench::ImageKindName(kind) + "/" + std::to_string(size);
        benchmark::RegisterBenchmark(full.c_str(), run, kind, size)->Unit(benchmark::kMillisecond);
      }
    }
  }
  benchmark::Initialize(&argc, argv);
  // Arguments left over after Initialize end the run with exit status 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
