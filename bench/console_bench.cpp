// The script console's window on a display (run under an X server, e.g.
// testing/with_display.sh build/default/bin/console_bench):
//   BM_AppendLines   lines appended to the output pane as `mout` appends them,
//                    with the window's messages served (and so its repaints,
//                    at most one a frame) after every line: time per line;
//   BM_FullRepaint   the whole 800 x 600 console window painted and shown,
//                    with a full output pane: time per repaint;
//   BM_PrintWithLog  10,000 lines printed through `mout` into the console's
//                    output channel with the log "DefCh.txt" open (it lands in
//                    the current folder: run on the disk of interest), the
//                    window's messages served after every line: time per line.
// Without a display both run headless, where nothing is drawn.
#include "base/script/python.h"
#include "console/console.h"
#include "platform/display/display.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

void ServeMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

V_ConsoleWindow* OpenConsole(int width, int height) {
  V_Console* console = CreateConsole(nullptr, "Consola", 20, 20, width, height, 0);
  console->Open();  // the channel takes text once opened
  return static_cast<V_ConsoleWindow*>(console);
}

void BM_AppendLines(benchmark::State& state) {
  V_ConsoleWindow* console = OpenConsole(800, 600);
  char line[80];
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      std::snprintf(line, sizeof line, "line %d of the output, as a script would print it\n", i);
      if (!console->Message(line)) state.SkipWithError("the console took no text");
      ServeMessages();
    }
    UpdateWindow(console->GetWindow());  // the last lines shown too
    state.PauseTiming();
    state.counters["pane_bytes"] = GetWindowTextLengthA(console->GetOutputPane());
    SetWindowTextA(console->GetOutputPane(), "");
    state.ResumeTiming();
  }
  // Seconds per line (shown scaled, e.g. "11us").
  state.counters["per_line"] = benchmark::Counter(
      10000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  DestroyConsole(console);
}
BENCHMARK(BM_AppendLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FullRepaint(benchmark::State& state) {
  V_ConsoleWindow* console = OpenConsole(800, 600);
  for (int i = 0; i < 200; ++i) console->Message("a full pane of output text, line after line\n");
  UpdateWindow(console->GetWindow());
  for (auto _ : state) {
    InvalidateRect(console->GetWindow(), nullptr, TRUE);
    UpdateWindow(console->GetWindow());
  }
  DestroyConsole(console);
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_PrintWithLog(benchmark::State& state) {
  V_ConsoleWindow* console = OpenConsole(800, 600);
  mout.Add(console);
  mout.OpenChannel(V_Name("Consola"));
  char line[80];
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      std::snprintf(line, sizeof line, "line %d of the output, as a script would print it\n", i);
      if (!mout.Message(line)) state.SkipWithError("nothing took the text");
      ServeMessages();
    }
    state.PauseTiming();
    SetWindowTextA(console->GetOutputPane(), "");
    state.ResumeTiming();
  }
  state.counters["per_line"] = benchmark::Counter(
      10000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  DestroyConsole(console);  // takes the channel out of mout too
}
// Real time: waiting for the disk costs no processor time.
BENCHMARK(BM_PrintWithLog)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  Py_Initialize();
  std::fprintf(stderr, "display driver: %s\n", display::DriverName());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Py_FinalizeEx();
  return 0;
}
