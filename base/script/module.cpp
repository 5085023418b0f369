#include "base/script/module.h"

#include "base/script/pyref.h"

namespace velto::script {

void InitModuleForHost(const char* name, PyObject* (*create)()) {
  if (!Py_IsInitialized()) return;
  PyRef module(create());
  if (!module) return;
  PyDict_SetItemString(PyImport_GetModuleDict(), name, module.get());
}

}  // namespace velto::script
