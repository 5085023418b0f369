// The global-variables object of a module: the place where linked C global
// variables would be reached by name. No module of the system links one, so
// every attribute is a NameError; the object is made at module start-up and
// kept aside, as a module of this kind does.
#include "base/script/binding.h"

namespace velto::script {
namespace {

struct GlobalVariables {
  PyObject_HEAD
};

PyObject* NotFound(PyObject* name) {
  PyErr_Format(PyExc_NameError, "C global variable %U not found.", name);
  return nullptr;
}

PyObject* GetAttribute(PyObject*, PyObject* name) { return NotFound(name); }

// Python 3 reports a failed attribute assignment with -1.
int SetAttribute(PyObject*, PyObject* name, PyObject*) {
  NotFound(name);
  return -1;
}

PyObject* Repr(PyObject*) { return PyUnicode_FromString("<Global variables>"); }

// What print shows: the variable names between the braces (none here).
PyObject* Str(PyObject*) { return PyUnicode_FromString("Global variables {  }"); }

PyTypeObject* GlobalVariablesType() {
  static PyTypeObject type = [] {
    PyTypeObject t{};
    Py_SET_REFCNT(reinterpret_cast<PyObject*>(&t), 1);  // as PyVarObject_HEAD_INIT does
    t.tp_name = "varlink";
    t.tp_basicsize = sizeof(GlobalVariables);
    t.tp_repr = Repr;
    t.tp_str = Str;
    t.tp_getattro = GetAttribute;
    t.tp_setattro = SetAttribute;
    t.tp_flags = Py_TPFLAGS_DEFAULT;
    return t;
  }();
  if (!(type.tp_flags & Py_TPFLAGS_READY) && PyType_Ready(&type) < 0) return nullptr;
  return &type;
}

}  // namespace

PyObject* NewGlobalVariables() {
  PyTypeObject* type = GlobalVariablesType();
  if (!type) return nullptr;
  return reinterpret_cast<PyObject*>(PyObject_New(GlobalVariables, type));
}

PyObject* CreateBindingModule(PyModuleDef* definition) {
  // This module's global-variables object: made once and kept here, where
  // nothing reads it (it is not in the module's namespace).
  static PyObject* globals = nullptr;
  if (!globals) {
    globals = NewGlobalVariables();
    if (!globals) return nullptr;
  }
  return PyModule_Create(definition);
}

}  // namespace velto::script
