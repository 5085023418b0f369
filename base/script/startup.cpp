// Start-up of the modules that pass objects as pointer strings.
#include "base/script/binding.h"

#include "base/script/module.h"

#include <vector>

namespace velto::script {

namespace {
// Each module of this runtime copy: its global-variables object, made at its
// first start-up (nothing links a variable into it and nothing else reads
// it), and whether its equivalences are registered. A module normally has a
// copy of its own, but a test program may hold two modules over one copy.
struct Started {
  const PyModuleDef* definition;
  PyObject* globalVariables;
  bool equivalencesRegistered;
};
std::vector<Started>& StartedModules() {
  static std::vector<Started> started;
  return started;
}
}  // namespace

PyObject* CreateBindingModule(PyModuleDef* definition, const TypeEquivalence* equivalences,
                              size_t count) {
  std::vector<Started>& started = StartedModules();
  size_t index = 0;
  while (index < started.size() && started[index].definition != definition) ++index;
  if (index == started.size()) {
    PyObject* variables = NewGlobalVariables();
    if (!variables) return nullptr;
    started.push_back({definition, variables, false});
  }
  PyObject* module = AddVersion(PyModule_Create(definition));
  if (!module) return nullptr;
  if (!started[index].equivalencesRegistered) {
    started[index].equivalencesRegistered = true;
    for (size_t i = 0; i < count; ++i)
      RegisterTypeMapping(equivalences[i].expected, equivalences[i].accepted);
  }
  return module;
}

}  // namespace velto::script
