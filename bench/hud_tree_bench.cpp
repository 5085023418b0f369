// Widget trees built and torn down in bulk (the widget library, later build):
//   DeleteChildren      a frame's children, added one by one, deleted one by
//                       one, first added first (arg first_added_first=1) or
//                       last added first (0); the slot list is a pointer array
//                       that shifts its tail on every removal;
//   ChainBottomUp       a chain of frames built from the bottom: each new frame
//                       takes the previous one, checked against a cycle;
//   ChainTopDown        the same from the top: each new frame goes into the
//                       one made before it;
//   LabelsInOneSlot     widgets added as labels to one slot of a widget, the
//                       widget drawn once, the labels deleted.
// Figures: the time of the whole step per iteration (build and tear-down).
#include "scorer/framewidget.h"
#include "scorer/rasterdevice.h"

#include <benchmark/benchmark.h>


#include <string>
#include <vector>

namespace {

using Frames = std::vector<V_FrameWidget*>;

void DeleteChildren(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const bool firstAddedFirst = state.range(1) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    V_FrameWidget frame(nullptr, "F", 10, 10);
    std::vector<V_Widget*> children;
    children.reserve(count);
    for (int i = 0; i < count; ++i) {
      children.push_back(new V_RectWidget(nullptr, "C", 1, 1));
      frame.AddWidget(children.back(), 0.0f, 0.0f, V_Widget::V_FR_AbsoluteLeft,
                      V_Widget::V_FR_Left, V_Widget::V_FR_AbsoluteTop, V_Widget::V_FR_Top);
    }
    state.ResumeTiming();
    if (firstAddedFirst) {
      for (V_Widget* w : children) DeleteWidget(w);
    } else {
      for (auto w = children.rbegin(); w != children.rend(); ++w) DeleteWidget(*w);
    }
  }
  state.counters["children"] = count;
}

void Chain(benchmark::State& state, bool bottomUp) {
  const int count = static_cast<int>(state.range(0));
  int added = 0;
  for (auto _ : state) {
    Frames frames;
    frames.reserve(count);
    added = 0;
    for (int i = 0; i < count; ++i) {
      frames.push_back(new V_FrameWidget(nullptr, "F", 10, 10));
      if (i == 0) continue;
      V_FrameWidget* upper = bottomUp ? frames[i] : frames[i - 1];
      V_FrameWidget* lower = bottomUp ? frames[i - 1] : frames[i];
      added += upper->AddWidget(lower, 0.0f, 0.0f, V_Widget::V_FR_AbsoluteLeft,
                                V_Widget::V_FR_Left, V_Widget::V_FR_AbsoluteTop,
                                V_Widget::V_FR_Top);
    }
    state.PauseTiming();
    for (V_FrameWidget* f : frames) DeleteWidget(f);
    state.ResumeTiming();
  }
  state.counters["frames"] = count;
  state.counters["added"] = added;
}

void ChainBottomUp(benchmark::State& state) { Chain(state, true); }
void ChainTopDown(benchmark::State& state) { Chain(state, false); }

void LabelsInOneSlot(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    V_Widget host(nullptr, "Host", 10, 10, 0, 0);
    std::vector<V_Widget*> labels;
    labels.reserve(count);
    for (int i = 0; i < count; ++i) {
      labels.push_back(new V_RectWidget(nullptr, "L", 1, 1));
      host.AddLabel(labels.back(), 0.0f, 0.0f, V_Widget::V_LAB_Left, V_Widget::V_LAB_Top,
                    V_Widget::V_FR_AbsoluteRight, V_Widget::V_FR_Left,
                    V_Widget::V_FR_AbsoluteBottom, V_Widget::V_FR_Top);
    }
    host.Draw(20, 20, 0.0f);
    for (V_Widget* w : labels) DeleteWidget(w);
  }
  state.counters["labels"] = count;
}

BENCHMARK(DeleteChildren)
    ->Args({20000, 1})->Args({80000, 1})->Args({20000, 0})->Args({80000, 0})
    ->ArgNames({"children", "first_added_first"})->Unit(benchmark::kMillisecond);
BENCHMARK(ChainBottomUp)->Arg(2000)->Arg(8000)->ArgName("frames")->Unit(benchmark::kMillisecond);
BENCHMARK(ChainTopDown)->Arg(2000)->Arg(8000)->ArgName("frames")->Unit(benchmark::kMillisecond);
BENCHMARK(LabelsInOneSlot)->Arg(80000)->ArgName("labels")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
