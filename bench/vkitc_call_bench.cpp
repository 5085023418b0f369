// The cost of one call into the module Vkitc from a script: a loop of
// V_BitMap24_GetDimension on a pointer string, beside the same loop calling a
// plain Python function that does the same tuple work (a look-up of the
// bitmap by its text and a (width, height) tuple). vkitc_compare.sh prints
// the ratio.
#include "base/script/pyref.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

extern "C" PyObject* PyInit_Vkitc();

namespace {

using velto::script::PyRef;

constexpr int kCallsPerLoop = 1000;

const char kSetup[] = R"(
import Vkitc
bitmap = Vkitc.new_V_BitMap24(4, 2)
module_call = Vkitc.V_BitMap24_GetDimension
_sizes = {bitmap: (4, 2)}

def python_call(text):
    width, height = _sizes[text]
    return (width, height)

def loop(call, text, n=1000):
    for _ in range(n):
        call(text)
)";

PyObject* g_namespace = nullptr;

void StartInterpreter() {
  if (g_namespace) return;
  if (PyImport_AppendInittab("Vkitc", PyInit_Vkitc) != 0) std::abort();
  Py_InitializeEx(0);
  g_namespace = PyDict_New();
  PyDict_SetItemString(g_namespace, "__builtins__", PyEval_GetBuiltins());
  PyRef done(PyRun_String(kSetup, Py_file_input, g_namespace, g_namespace));
  if (!done) {
    PyErr_Print();
    std::abort();
  }
}

void RunLoop(benchmark::State& state, const char* callee) {
  StartInterpreter();
  PyObject* loop = PyDict_GetItemString(g_namespace, "loop");
  PyObject* call = PyDict_GetItemString(g_namespace, callee);
  PyObject* bitmap = PyDict_GetItemString(g_namespace, "bitmap");
  for (auto _ : state) {
    PyRef result(PyObject_CallFunctionObjArgs(loop, call, bitmap, nullptr));
    if (!result) {
      PyErr_Print();
      state.SkipWithError("the loop raised");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
}

void ModuleCall(benchmark::State& state) { RunLoop(state, "module_call"); }
void PythonCall(benchmark::State& state) { RunLoop(state, "python_call"); }

BENCHMARK(ModuleCall);
BENCHMARK(PythonCall);

}  // namespace

BENCHMARK_MAIN();
