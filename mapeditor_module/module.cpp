// The module Cartox: scripts running inside the map editor Carto drive the
// editor through it. It keeps no state of its own; every function and every
// object attribute is a call into the editor's exports, bound by name when
// the module starts.
#include "mapeditor_module/cartox.h"

#include "base/script/module.h"
#include "mapeditor_module/functions.h"
#include "mapeditor_module/host.h"
#include "mapeditor_module/objects.h"

namespace {

PyModuleDef g_module = {
    PyModuleDef_HEAD_INIT,
    "Cartox",
    nullptr,  // no doc string
    -1,       // no per-module state
    nullptr,  // the table is filled in when the module starts
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

// Import entry: outside the editor the import fails, naming the first export
// that is not there.
PyObject* PyInit_Cartox() {
  if (const char* missing = cartox::BindHost()) {
    PyErr_Format(PyExc_ImportError,
                 "Cartox runs inside the map editor Carto: its export %s was not found", missing);
    return nullptr;
  }
  if (!cartox::ReadyTypes()) return nullptr;
  g_module.m_methods = cartox::MethodTable();
  return velto::script::AddVersion(PyModule_Create(&g_module));
}

void initCartox() { velto::script::InitModuleForHost("Cartox", PyInit_Cartox); }
