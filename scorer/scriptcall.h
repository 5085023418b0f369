// Internal to the widget library: the script objects a widget keeps (draw
// function, size-changed function, data) and the calls into them.
//
// Every call and every reference change holds the interpreter's lock, so a
// host may draw from any thread the interpreter knows. The library never
// starts the interpreter: a widget holds a script object only when a script
// gave it one.
#pragma once

#include "base/script/python.h"

namespace velto::scorer {

// Stores value in slot (a new reference; null allowed) and releases the
// reference held before, in that order, so setting the object the slot
// already holds never frees it.
void ReplaceScriptRef(PyObject*& slot, PyObject* value);

// Calls function with the argument tuple that Py_BuildValue makes of format
// and the values. The result is released. An error raised by the script is
// printed with the interpreter's traceback and cleared; SystemExit too, which
// must not end the host. A recursion error inside a call that another
// script call made (through the module) stays set instead, for the module
// function to raise in that script; the outermost call prints it. No script
// is called while an error is set.
void CallScript(PyObject* function, const char* format, ...);

}  // namespace velto::scorer
