// One full repaint of the texture tool's frame, on the user-interface
// thread: every window of the frame invalidated, then the frame painted and
// presented (UpdateWindow). Headless by default; with DISPLAY set the frame
// is on the screen:
//   VELTO_DISPLAY=none build/default/bin/frame_repaint_bench
//   source testing/xvfb.sh; velto_start_xvfb
//   DISPLAY=$VELTO_TEST_DISPLAY build/default/bin/frame_repaint_bench; velto_stop_xvfb
// The document holds a 256 x 256 bitmap, picked, and the top pane shows a
// result of that size. The counters give the pixels copied per repaint:
// "blitted_px" from one context to another (BitBlt), "presented_px" from
// the frame's canvas to its display window.
#include "base/BITMAP24/bitmap24.h"
#include "base/bitmap.h"
#include "base/color.h"
#include "bench/textool_window.h"
#include "platform/win32/win32_test.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

constexpr int kSize = 256;

V_BitMap PaletteBitmap() { return GradientBitmap(kSize); }

// Every window of the tree, through the framework where it is one of its
// windows (so that a framework that keeps its own pictures draws them
// again), else through the window system.
void InvalidateTree(HWND hwnd) {
  if (CWnd* wnd = CWnd::FromHandle(hwnd)) {
    wnd->Invalidate();
  } else {
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  for (HWND child : win32::test::Children(hwnd)) InvalidateTree(child);
}

void FullRepaint(benchmark::State& state) {
  TextoolWindow w;
  w.doc->AddBitmap(new V_BitmapResource(PaletteBitmap(), V_Name("picked")));
  AfxPumpMessages();
  CSelectBitmapHint select(0);
  w.frame->GetBitmapsFrame()->GetBitmapView()->OnUpdate(nullptr, kHintSelectBitmap, &select);
  V_BitMap24 source(kSize, kSize);
  for (size_t k = 0; k < static_cast<size_t>(kSize) * kSize * 3; ++k) {
    source.bits[k] = static_cast<unsigned char>(k * 7);
  }
  w.frame->PostResult(std::make_unique<V_BitMap24>(source), std::make_unique<V_BitMap>(PaletteBitmap()));
  AfxPumpMessages();
  UpdateWindow(w.frame->m_hWnd);
  win32::test::TakePixelCopies();
  for (auto _ : state) {
    InvalidateTree(w.frame->m_hWnd);
    UpdateWindow(w.frame->m_hWnd);
  }
  const win32::test::PixelCopies copies = win32::test::TakePixelCopies();
  const double repaints = static_cast<double>(state.iterations());
  state.counters["blitted_px"] = static_cast<double>(copies.blitted) / repaints;
  state.counters["presented_px"] = static_cast<double>(copies.presented) / repaints;
}

BENCHMARK(FullRepaint)->Name("frame/full_repaint")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
