// Entry points of the module Cartox.
//
//   PyInit_Cartox  the interpreter's import entry;
//   initCartox     for a host that loads the module itself: it makes the
//                  module and files it under "Cartox" in the interpreter's
//                  modules, so that scripts import it by name. The host's
//                  interpreter must already run; when the module cannot
//                  start, the exception is left set for the host to print.
#pragma once

#include "base/script/python.h"

extern "C" __attribute__((visibility("default"))) PyObject* PyInit_Cartox();
extern "C" __attribute__((visibility("default"))) void initCartox();
