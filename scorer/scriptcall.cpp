// Script objects held by widgets (scriptcall.h).
#include "scorer/scriptcall.h"

#include <cstdarg>

namespace velto::scorer {

namespace {

class InterpreterLock {
public:
  InterpreterLock() : state_(PyGILState_Ensure()) {}
  ~InterpreterLock() { PyGILState_Release(state_); }
  InterpreterLock(const InterpreterLock&) = delete;
  InterpreterLock& operator=(const InterpreterLock&) = delete;

private:
  PyGILState_STATE state_;
};

// Prints and clears the pending error. PyErr_Print would end the process on
// SystemExit, so that one is displayed without being handled.
void ReportScriptError() {
  if (!PyErr_Occurred()) return;
  if (!PyErr_ExceptionMatches(PyExc_SystemExit)) {
    PyErr_Print();
    return;
  }
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  PyErr_Display(type, value, traceback);
  Py_XDECREF(type);
  Py_XDECREF(value);
  Py_XDECREF(traceback);
}

// Script calls running on this thread, the outermost first.
thread_local int callsRunning = 0;

}  // namespace

void ReplaceScriptRef(PyObject*& slot, PyObject* value) {
  if (!slot && !value) return;
  // Objects outlive a finalised interpreter only in a host that ends; there
  // is nothing left to release them to.
  if (!Py_IsInitialized()) {
    slot = nullptr;
    return;
  }
  InterpreterLock lock;
  Py_XINCREF(value);
  PyObject* old = slot;
  slot = value;
  Py_XDECREF(old);
}

void CallScript(PyObject* function, const char* format, ...) {
  if (!function || !Py_IsInitialized()) return;
  InterpreterLock lock;
  // An error left for a calling script: no script runs until it is raised.
  if (PyErr_Occurred()) return;
  // The function may drop the widget's own reference to itself (by setting
  // another one); it stays alive for the call.
  Py_INCREF(function);
  va_list values;
  va_start(values, format);
  PyObject* arguments = Py_VaBuildValue(format, values);
  va_end(values);
  if (arguments) {
    ++callsRunning;
    PyObject* result = PyObject_CallObject(function, arguments);
    --callsRunning;
    Py_XDECREF(result);
    Py_DECREF(arguments);
  }
  // A script that calls back into its own widget without end runs out of
  // recursion depth far from where it began, too deep even to print the
  // error. The error is left to the calling script, whose call into the
  // module raises it, up to the outermost call, which prints it once.
  if (callsRunning > 0 && PyErr_Occurred() && PyErr_ExceptionMatches(PyExc_RecursionError)) {
    Py_DECREF(function);
    return;
  }
  ReportScriptError();
  Py_DECREF(function);
}

}  // namespace velto::scorer
