// Module start-up for hosts.
//
// A module exports PyInit_<Name> for `import`, and init<Name> for programs
// that host the interpreter and start the module themselves, as hosts of the
// system have always done. init<Name> creates the module with the same
// function the import uses and enters it in sys.modules, so that a later
// `import <Name>` finds it.
#pragma once

#include "base/script/python.h"

namespace velto::script {

// Creates a module with create (its PyInit function) and enters it in
// sys.modules under name. The interpreter must be running. When creating
// fails, the exception is left set for the host to print.
void InitModuleForHost(const char* name, PyObject* (*create)());

// Gives a newly made module its __version__, the version of the Velto tools
// (base/version.h). Returns module, or null with the exception set (and the
// module released) when the attribute cannot be added; null stays null.
PyObject* AddVersion(PyObject* module);

}  // namespace velto::script
