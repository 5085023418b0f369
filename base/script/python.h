// The one way the system includes the interpreter's C interface: sizes of
// parsed buffers are Py_ssize_t everywhere.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>
