// The input library and the HUD on a display (run it under X, e.g. Xvfb with
// a window manager: testing/with_display.sh build/default/bin/input_hud_bench):
//   KeyEventToScriptListener  a key event entering the display's queue until a
//                             script listener's callable on the keyboard has
//                             run (the display's pump, the DirectInput record,
//                             the keyboard's read and the listener), per event;
//   PresentCanvas640x480      showing a 640 x 480 canvas of the renderer
//                             stand-in in its window;
//   HudDemoFrame              one whole frame of the HUD demo: the input read,
//                             the script's HUD drawn through the software
//                             device, the canvas shown.
// The interpreter runs the demo's own scripts (scorer/demo, input/demo) with
// the build's lib folder on its path.
#include "base/script/pyref.h"
#include "input/inputmanager.h"
#include "platform/display/display.h"
#include "platform/display/key_inject.h"
#include "platform/raster/raster.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using velto::script::PyRef;

constexpr int kScancodeA = 4;  // the display's scan code of the A key

PyObject* g_namespace = nullptr;
bool g_ready = false;
std::string g_error;

bool Run(const char* code) {
  PyRef done(PyRun_String(code, Py_file_input, g_namespace, g_namespace));
  if (done) return true;
  PyErr_Print();
  return false;
}

long Global(const char* name) {
  PyObject* value = PyDict_GetItemString(g_namespace, name);  // borrowed
  return value ? PyLong_AsLong(value) : -1;
}

// The HUD demo's window in front, its host on the display, a listener that
// counts the keyboard's events, and the demo's game bound on the host.
bool SetUp() {
  if (g_ready) return true;
  if (!g_error.empty()) return false;
  g_error = "needs a display (DISPLAY set, VELTO_DISPLAY not none)";
  if (!display::Start() || display::CurrentMode() != display::Mode::Screen) return false;
  Py_InitializeEx(0);
  g_namespace = PyDict_New();
  PyDict_SetItemString(g_namespace, "__builtins__", PyEval_GetBuiltins());
  g_error = "the demo's scripts did not start";
  const std::string path = "import sys\nsys.path[:0] = ['" VELTO_BENCH_LIB "', '" VELTO_BENCH_SCORER_DEMO
                           "', '" VELTO_BENCH_INPUT_DEMO "']\n";
  if (!Run(path.c_str())) return false;
  if (!Run(R"(
import tempfile, time
import Vctrlc
import hud_demo
from vctrlc_host import LiveHost

work = tempfile.mkdtemp(prefix="input_hud_bench")
hud = hud_demo.Hud(work)
hud.draw()
hud.lib.VRaster_Present()
deadline = time.monotonic() + 5
while not hud.lib.VRaster_PresentFocused() and time.monotonic() < deadline:
    time.sleep(0.02)
    hud.lib.VRaster_Present()
host = LiveHost(hud.lib.VRaster_PresentWindow())
game = hud_demo.HudGame(host, hud)
heard = 0

def listener(name, a, b):
    global heard
    heard += 1

manager = Vctrlc.GetInputManager()
keyboard = Vctrlc.V_InputManager_GetAttachedDevice(manager, "Keyboard")
counter = Vctrlc.new_V_InputListener("Counter")
Vctrlc.V_InputListener_SetPythonFunc(counter, listener)
Vctrlc.V_InputDevice_AddListener(keyboard, counter)
focused = hud.lib.VRaster_PresentFocused()

def frame():
    host.frame(16)
    hud.draw(0.016)
    hud.lib.VRaster_Present()
)"))
    return false;
  if (Global("focused") != 1) {
    g_error = "the HUD window did not get the keyboard focus";
    return false;
  }
  g_ready = true;
  g_error.clear();
  return true;
}

void KeyEventToScriptListener(benchmark::State& state) {
  if (!SetUp()) {
    state.SkipWithError(g_error.c_str());
    return;
  }
  InputManager->ProcessInput(0.001f);
  const long before = Global("heard");
  bool down = true;
  for (auto _ : state) {
    display::InjectKey(kScancodeA, down);
    InputManager->ProcessInput(0.001f);
    down = !down;
  }
  if (!down) {  // leave the key up
    display::InjectKey(kScancodeA, false);
    InputManager->ProcessInput(0.001f);
  }
  const long heard = Global("heard") - before;
  if (heard < static_cast<long>(state.iterations()))
    state.SkipWithError("the listener missed key events");
}
BENCHMARK(KeyEventToScriptListener)->Unit(benchmark::kMicrosecond);

void PresentCanvas640x480(benchmark::State& state) {
  if (!SetUp()) {
    state.SkipWithError(g_error.c_str());
    return;
  }
  VRaster_SetCanvasSize(640, 480);
  VRaster_Clear(40, 80, 120);
  VRaster_Present();
  for (auto _ : state) {
    if (VRaster_Present() != 1) state.SkipWithError("the window is gone");
  }
  VRaster_SetCanvasSize(320, 120);
}
BENCHMARK(PresentCanvas640x480)->Unit(benchmark::kMillisecond);

void HudDemoFrame(benchmark::State& state) {
  if (!SetUp()) {
    state.SkipWithError(g_error.c_str());
    return;
  }
  PyObject* frame = PyDict_GetItemString(g_namespace, "frame");  // borrowed
  for (auto _ : state) {
    PyRef done(PyObject_CallNoArgs(frame));
    if (!done) {
      PyErr_Print();
      state.SkipWithError("the frame raised");
      break;
    }
  }
}
BENCHMARK(HudDemoFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_ready) {
    Run("host.stop()\nhud.lib.VRaster_ClosePresent()\nhud.close()\n");
  }
  return 0;
}
