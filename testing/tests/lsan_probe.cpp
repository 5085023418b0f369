// A program that embeds the interpreter as the test programs do and runs the
// script given as its argument, with a built-in module "leaky" whose
// records(n) allocates n records of 32 bytes and forgets them. Started by
// lsan_python_test under the leak checker with the interpreter's suppressions.
#include "base/script/python.h"

#include <cstdio>

namespace {

struct LeakedRecord {
  char bytes[32];
};

// Named so that the leak report can be recognised.
[[gnu::noinline]] void LeakRecords(long n) {
  for (long i = 0; i < n; ++i) {
    LeakedRecord* volatile record = new LeakedRecord{};
    (void)record;
  }
}

PyObject* Records(PyObject*, PyObject* arg) {
  const long n = PyLong_AsLong(arg);
  if (n == -1 && PyErr_Occurred()) return nullptr;
  LeakRecords(n);
  Py_RETURN_NONE;
}

PyMethodDef kMethods[] = {{"records", Records, METH_O, nullptr}, {nullptr, nullptr, 0, nullptr}};
PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "leaky", nullptr, -1, kMethods,
                       nullptr, nullptr, nullptr, nullptr};

PyObject* InitLeaky() { return PyModule_Create(&kModule); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lsan_probe SCRIPT_TEXT\n");
    return 2;
  }
  if (PyImport_AppendInittab("leaky", InitLeaky) != 0) return 2;
  PyConfig config;
  PyConfig_InitIsolatedConfig(&config);
  const PyStatus status = Py_InitializeFromConfig(&config);
  PyConfig_Clear(&config);
  if (PyStatus_Exception(status)) Py_ExitStatusException(status);
  const int failed = PyRun_SimpleString(argv[1]);
  if (Py_FinalizeEx() < 0) return 3;
  return failed ? 1 : 0;
}
