// The module file Console: what `import Console` loads. The module's
// functions and the current console they act on live in the library Console_d,
// which this file links.
#include "console/console_internal.h"

#include "base/script/module.h"

PyMODINIT_FUNC PyInit_Console() { return velto::console::NewModule(); }

extern "C" Py_EXPORTED_SYMBOL void initConsole() {
  velto::script::InitModuleForHost("Console", PyInit_Console);
}
