// Start-up of the modules that pass objects as pointer strings.
#include "base/script/binding.h"

namespace velto::script {

namespace {
// The module's global-variables object: nothing links a variable into it and
// nothing else reads it.
PyObject* g_global_variables = nullptr;
bool g_equivalences_registered = false;
}  // namespace

PyObject* CreateBindingModule(PyModuleDef* definition, const TypeEquivalence* equivalences,
                              size_t count) {
  if (!g_global_variables) {
    g_global_variables = NewGlobalVariables();
    if (!g_global_variables) return nullptr;
  }
  PyObject* module = PyModule_Create(definition);
  if (!module) return nullptr;
  if (!g_equivalences_registered) {
    g_equivalences_registered = true;
    for (size_t i = 0; i < count; ++i)
      RegisterTypeMapping(equivalences[i].expected, equivalences[i].accepted);
  }
  return module;
}

}  // namespace velto::script
