// The texture tool's window showing large results, on the user-interface
// thread (headless by default; with DISPLAY set the window is on the screen):
//   show/picked   a 4096 x 4096 Palette bitmap picked in the list and shown in
//                 the picked-bitmap pane, the pane painted
//   show/result   a worker's 4096 x 4096 Palette result (with its source image)
//                 handed to the top pane and painted
//   show/8results eight such results posted at once, as a job delivers them;
//                 "longest_gap_ms" is the longest round of the user-interface
//                 thread's pump, during which no event of the display can be
//                 handled (a window that does not repaint, menus that do not
//                 open)
#include "base/BITMAP24/bitmap24.h"
#include "base/bitmap.h"
#include "base/color.h"
#include "bench/textool_window.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

constexpr int kSize = 4096;

V_BitMap PaletteBitmap() { return GradientBitmap(kSize); }

V_BitMap24 SourceImage() {
  V_BitMap24 image(kSize, kSize);
  for (size_t k = 0; k < static_cast<size_t>(kSize) * kSize * 3; ++k) {
    image.bits[k] = static_cast<unsigned char>(k * 7);
  }
  return image;
}

using Window = TextoolWindow;

Window& TheWindow() {
  static Window window;
  return window;
}

void ShowPicked(benchmark::State& state) {
  Window& w = TheWindow();
  if (w.doc->GetBitmapCount() == 0) {
    w.doc->AddBitmap(new V_BitmapResource(PaletteBitmap(), V_Name("big")));
    AfxPumpMessages();
  }
  CCurrentBitmapView* picked = w.frame->GetBitmapsFrame()->GetBitmapView();
  for (auto _ : state) {
    CSelectBitmapHint select(0);
    picked->OnUpdate(nullptr, kHintSelectBitmap, &select);
    UpdateWindow(w.frame->m_hWnd);
  }
}

void ShowResult(benchmark::State& state) {
  Window& w = TheWindow();
  const V_BitMap result = PaletteBitmap();
  const V_BitMap24 source = SourceImage();
  for (auto _ : state) {
    state.PauseTiming();
    // The copies a worker hands over are made on its own thread.
    auto s = std::make_unique<V_BitMap24>(source);
    auto r = std::make_unique<V_BitMap>(result);
    w.frame->PostResult(std::move(s), std::move(r));
    state.ResumeTiming();
    AfxPumpMessages();
    UpdateWindow(w.frame->m_hWnd);
  }
}

void EightResults(benchmark::State& state) {
  Window& w = TheWindow();
  const V_BitMap result = PaletteBitmap();
  const V_BitMap24 source = SourceImage();
  double longest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 8; ++i) {
      w.frame->PostResult(std::make_unique<V_BitMap24>(source), std::make_unique<V_BitMap>(result));
    }
    state.ResumeTiming();
    // Each round of the pump runs what was posted, then the window's events.
    for (int round = 0; round < 8; ++round) {
      const auto start = std::chrono::steady_clock::now();
      AfxPumpMessages();
      UpdateWindow(w.frame->m_hWnd);
      const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
      longest = std::max(longest, took.count());
    }
  }
  state.counters["longest_gap_ms"] = longest;
}

BENCHMARK(ShowPicked)->Name("show/picked")->Unit(benchmark::kMillisecond);
BENCHMARK(ShowResult)->Name("show/result")->Unit(benchmark::kMillisecond);
BENCHMARK(EightResults)->Name("show/8results")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
