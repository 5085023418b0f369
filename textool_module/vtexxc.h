// The scripting module Vtexxc: job records (BitmapData) for scripts and the
// five calls into the texture tool. The module binds to the tool's exports by
// name when it starts, so it loads only inside the program Vtex (or a test
// program that exports the same five names).
#pragma once

#include "base/script/python.h"

extern "C" {
PyMODINIT_FUNC PyInit_Vtexxc();
}

namespace vtexxc {
// The module's function table, for tests that call a function directly.
extern PyMethodDef kFunctions[];
}  // namespace vtexxc
