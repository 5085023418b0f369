// Running a script file as python3 runs one: the whole file is read and
// compiled before any of it runs, so a file that cannot be read, a NUL byte
// or a bad encoding (a SyntaxError, as python3 gives) runs nothing of the
// script. The encoding is found as python3 finds it (UTF-8, a byte order mark
// or a coding line).
//
// For the hosts that run scripts (the map editor's, the texture tool, the
// console host); header only, so that each program keeps its own copy.
#pragma once

#include "base/script/pyref.h"
#include "base/script/python.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <string>

namespace velto::script {

// Runs the open file (its name for messages and __file__ is path) in
// globals. Returns the result of the run, or null with the error set: OSError
// when the file cannot be read, SyntaxError when it cannot be compiled, or
// what the script raised. The caller holds the interpreter and closes the
// file.
inline PyObject* RunScriptFile(std::FILE* file, const char* path, PyObject* globals) {
  std::string source;
  char block[16384];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) source.append(block, got);
  if (std::ferror(file)) {
    const int error = errno;
    const PyRef name(PyUnicode_DecodeFSDefault(path));
    errno = error;
    return PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, name.get());
  }
  const PyRef name(PyUnicode_DecodeFSDefault(path));
  if (!name) return nullptr;
  // Older interpreters stop reading a file at its first NUL byte and run
  // what came before: the byte is refused here, with its line, as python3
  // refuses it now.
  if (const size_t nul = source.find('\0'); nul != std::string::npos) {
    const auto line =
        1 + std::count(source.begin(), source.begin() + static_cast<ptrdiff_t>(nul), '\n');
    const PyRef details(Py_BuildValue("(OnOO)", name.get(), static_cast<Py_ssize_t>(line),
                                      Py_None, Py_None));
    const PyRef error(details ? Py_BuildValue("(sO)", "source code cannot contain null bytes",
                                              details.get())
                              : nullptr);
    if (error) PyErr_SetObject(PyExc_SyntaxError, error.get());
    return nullptr;
  }
  PyObject* builtins = PyEval_GetBuiltins();  // borrowed
  PyObject* compile = builtins ? PyDict_GetItemString(builtins, "compile") : nullptr;  // borrowed
  if (!compile && !PyErr_Occurred()) PyErr_SetString(PyExc_RuntimeError, "no builtins");
  if (!compile) return nullptr;
  // The bytes themselves: compile() reads the encoding as python3 does.
  const PyRef bytes(
      PyBytes_FromStringAndSize(source.data(), static_cast<Py_ssize_t>(source.size())));
  if (!bytes) return nullptr;
  const PyRef code(
      PyObject_CallFunction(compile, "OOsii", bytes.get(), name.get(), "exec", 0, 1));
  if (!code) return nullptr;
  return PyEval_EvalCode(code.get(), globals, globals);
}

// Puts folder first on the module path (sys.path), so that a host's scripts
// import the modules there before any other of the same name. The caller
// holds the interpreter; a failure leaves the path as it was.
inline void PrependToModulePath(const char* folder) {
  PyObject* path = PySys_GetObject("path");  // borrowed
  const PyRef entry(PyUnicode_DecodeFSDefault(folder));
  if (path && entry && PyList_Check(path)) PyList_Insert(path, 0, entry.get());
  PyErr_Clear();
}

// The status a SystemExit being raised asks for, taken off the interpreter
// as python3 takes it when it exits: 0 for no code, the number for a number,
// and 1 for anything else, whose text goes to standard error.
inline int TakeExitStatus() {
  PyObject *type, *value, *traceback;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  const PyRef heldType(type), heldValue(value), heldTraceback(traceback);
  const PyRef code(value ? PyObject_GetAttrString(value, "code") : nullptr);
  PyErr_Clear();
  if (!code || code.get() == Py_None) return 0;
  if (PyLong_Check(code.get())) {
    const long status = PyLong_AsLong(code.get());
    PyErr_Clear();
    return static_cast<int>(status);
  }
  const PyRef text(PyObject_Str(code.get()));
  const char* utf8 = text ? PyUnicode_AsUTF8(text.get()) : nullptr;
  PyErr_Clear();
  if (utf8) std::fprintf(stderr, "%s\n", utf8);
  return 1;
}

}  // namespace velto::script
