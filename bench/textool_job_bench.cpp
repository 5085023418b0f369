// A paletted job of the texture tool from end to end: 32 seeded images of
// 256 x 256 (BMP files in a scratch folder) turned into one texture pack,
// and the same work split into its phases:
//   count     reading every image, building its mip maps, counting colours
//   cut       the median cut (with the index table it builds)
//   map       reading every image again and mapping its texels
//   write     saving the 32 paletted bitmaps as a pack
// beside the quantizer alone on the same images in memory (counting,
// cutting and mapping, no files and no mip maps). Every figure carries the
// time per image ("per_image").
#include "base/BITMAP24/bitmap24.h"
#include "base/datafile.h"
#include "bench/textool_images.h"
#include "platform/crt/crt.h"
#include "textool/bitmapdata.h"
#include "textool/quantizer.h"
#include "textool/vtexdoc.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using velto::bench::ImageKind;
using velto::bench::QuietStderr;

namespace {

constexpr int kImages = 32;
constexpr int kSize = 256;

// The images as files and as a job list, made once in a scratch folder that
// becomes the current directory (the log file lands there too).
struct JobImages {
  std::vector<std::string> names, paths;
  std::vector<BitmapData> records;
  std::vector<BitmapData*> list;
  std::vector<V_BitMap24> images;

  std::string folder;

  JobImages() {
    char pattern[] = "/tmp/textool_job_bench_XXXXXX";
    if (!mkdtemp(pattern) || chdir(pattern) != 0) std::abort();
    folder = pattern;
    for (int i = 0; i < kImages; ++i) {
      images.push_back(velto::bench::MakeImage(ImageKind::kPlasma, kSize, 1 + i));
      names.push_back("tex" + std::to_string(i));
      paths.push_back(names.back() + ".bmp");
      V_ODataFile file(paths.back().c_str(), crt::kBinary);
      images.back().SaveToBMP(file);
    }
    for (int i = 0; i < kImages; ++i) {
      records.push_back(BitmapData{names[i].data(), paths[i].data(), nullptr, 1});
    }
    for (BitmapData& r : records) list.push_back(&r);
  }
  ~JobImages() {
    if (chdir("/") == 0) std::filesystem::remove_all(folder);
  }
};

JobImages& Images() {
  static JobImages images;
  return images;
}

// Counts the job's colours and cuts its palette, quietly.
void CutJobPalette(CVtexDoc& doc, V_Pal& palette) {
  const QuietStderr quiet;
  doc.CountColours(kImages, Images().list.data());
  doc.CutPalette(palette);
}

void PerImage(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kImages);
  state.counters["per_image"] = benchmark::Counter(
      kImages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void WholeJob(benchmark::State& state) {
  JobImages& job = Images();
  const QuietStderr quiet;
  for (auto _ : state) {
    CVtexDoc doc;
    if (!doc.ProcessPalette(kImages, job.list.data())) state.SkipWithError("job refused");
    doc.JoinWorker();
    if (!doc.SaveFile("job.mmp")) state.SkipWithError("pack not written");
  }
  PerImage(state);
}

void Count(benchmark::State& state) {
  JobImages& job = Images();
  CVtexDoc doc;
  const QuietStderr quiet;
  for (auto _ : state) doc.CountColours(kImages, job.list.data());
  PerImage(state);
}

void Cut(benchmark::State& state) {
  JobImages& job = Images();
  CVtexDoc doc;
  V_Pal palette;
  const QuietStderr quiet;
  for (auto _ : state) {
    state.PauseTiming();
    doc.CountColours(kImages, job.list.data());
    state.ResumeTiming();
    benchmark::DoNotOptimize(doc.CutPalette(palette));
  }
  PerImage(state);
}

void Map(benchmark::State& state) {
  JobImages& job = Images();
  CVtexDoc doc;
  V_Pal palette;
  CutJobPalette(doc, palette);
  const QuietStderr quiet;
  for (auto _ : state) {
    for (int i = 0; i < kImages; ++i) {
      V_BitMap24 image;
      LoadBitmap24(job.paths[i].c_str(), image);
      std::unique_ptr<V_BitMap> b(doc.ConvertToPalette(image, &palette));
      benchmark::DoNotOptimize(b.get());
    }
  }
  PerImage(state);
}

void Write(benchmark::State& state) {
  JobImages& job = Images();
  CVtexDoc doc;
  V_Pal palette;
  CutJobPalette(doc, palette);
  for (int i = 0; i < kImages; ++i) {
    std::unique_ptr<V_BitMap> b(doc.ConvertToPalette(job.images[i], &palette));
    doc.AddBitmap(new V_BitmapResource(*b, V_Name(job.names[i].c_str())));
  }
  for (auto _ : state) {
    if (!doc.SaveFile("write.mmp")) state.SkipWithError("pack not written");
  }
  PerImage(state);
}

void QuantizerOnly(benchmark::State& state) {
  JobImages& job = Images();
  static ColourTable table;
  PaletteEntry entries[kMaxColours];
  std::vector<unsigned char> indices(kSize * kSize);
  const QuietStderr quiet;
  for (auto _ : state) {
    ClearColourTable(table);
    for (const V_BitMap24& image : job.images) {
      const unsigned char* rgb = image.bits;
      for (int k = 0; k < kSize * kSize; ++k, rgb += 3) AddColour(table, rgb[0], rgb[1], rgb[2], 1);
    }
    MedianCut(table, entries, kMaxColours);
    for (const V_BitMap24& image : job.images) {
      const unsigned char* rgb = image.bits;
      for (unsigned char& index : indices) {
        index = GetColourIndex(table, rgb[0], rgb[1], rgb[2]);
        rgb += 3;
      }
      benchmark::DoNotOptimize(indices.data());
    }
  }
  PerImage(state);
}

BENCHMARK(WholeJob)->Name("job/whole")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Count)->Name("job/count")->Unit(benchmark::kMillisecond);
BENCHMARK(Cut)->Name("job/cut")->Unit(benchmark::kMillisecond);
BENCHMARK(Map)->Name("job/map")->Unit(benchmark::kMillisecond);
BENCHMARK(Write)->Name("job/write")->Unit(benchmark::kMillisecond);
BENCHMARK(QuantizerOnly)->Name("quantizer_only")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
