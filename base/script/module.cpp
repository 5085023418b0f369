/*
 * Helpers for module start-up: entering a created module in sys.modules for hosts, and adding its
 * version.
 */
#include "base/script/module.h"

#include "base/script/pyref.h"
#include "base/version.h"

namespace velto::script {

void InitModuleForHost(const char* name, PyObject* (*create)()) {
  // Without a running interpreter nothing is done and no error is raised.
  if (!Py_IsInitialized()) return;
  PyRef module(create());
  if (!module) return;
  PyDict_SetItemString(PyImport_GetModuleDict(), name, module.get());
}

PyObject* AddVersion(PyObject* module) {
  if (!module) return nullptr;
  if (PyModule_AddStringConstant(module, "__version__", VELTO_VERSION) < 0) {
    Py_DECREF(module);
    return nullptr;
  }
  return module;
}

}  // namespace velto::script
