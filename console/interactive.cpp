// The runner of typed lines, and the execfile builtin that the dropped-file
// line calls.
#include "console/console_internal.h"

#include "base/script/pyref.h"

#include <cctype>
#include <cstring>
#include <string>

using velto::script::PyRef;

namespace {

// execfile(filename, globals=None, locals=None): runs a script file in
// __main__'s namespace (or the given ones), read and compiled whole first as
// python3 reads a file: a NUL byte is a SyntaxError (older interpreters
// would run what stood before it) and runs nothing. A str file name is taken
// as the Latin-1 bytes of the path, as all text of the system is.
const char kExecfileSource[] =
    "def execfile(filename, globals=None, locals=None):\n"
    "    if globals is None:\n"
    "        import __main__\n"
    "        globals = __main__.__dict__\n"
    "    if locals is None:\n"
    "        locals = globals\n"
    "    path = filename\n"
    "    if isinstance(path, str):\n"
    "        try:\n"
    "            path = path.encode('latin-1')\n"
    "        except UnicodeEncodeError:\n"
    "            pass\n"
    "    with open(path, 'rb') as f:\n"
    "        source = f.read()\n"
    "    if b'\\0' in source:\n"
    "        line = source.count(b'\\n', 0, source.index(b'\\0')) + 1\n"
    "        raise SyntaxError('source code cannot contain null bytes',\n"
    "                          (str(filename), line, None, None))\n"
    "    exec(compile(source, filename, 'exec'), globals, locals)\n";

// Puts execfile among the builtins unless something named so is there.
bool InstallExecfile() {
  PyObject* builtins = PyEval_GetBuiltins();  // borrowed
  if (!builtins) return false;
  if (PyDict_GetItemString(builtins, "execfile")) return true;
  PyRef scope(PyDict_New());
  if (!scope || PyDict_SetItemString(scope.get(), "__builtins__", builtins) < 0) return false;
  PyRef ran(PyRun_String(kExecfileSource, Py_file_input, scope.get(), scope.get()));
  if (!ran) return false;
  PyObject* function = PyDict_GetItemString(scope.get(), "execfile");  // borrowed
  return function && PyDict_SetItemString(builtins, "execfile", function) == 0;
}

bool NothingToRun(const char* line) {
  const char* p = line;
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  return *p == '\0' || *p == '#';
}

// Prints the pending error. SystemExit is shown like any other error: the
// interpreter's own print would end the process.
void ReportError() {
  if (!PyErr_ExceptionMatches(PyExc_SystemExit)) {
    PyErr_Print();
    return;
  }
  const velto::script::FetchedError error = velto::script::FetchError();
  if (error.traceback) PyException_SetTraceback(error.value.get(), error.traceback.get());
  PyErr_Display(error.type.get(), error.value.get(), error.traceback.get());
  PyErr_Clear();
}

int Run(const char* line) {
  if (!InstallExecfile()) {
    ReportError();
    return -1;
  }
  PyObject* main = PyImport_AddModule("__main__");  // borrowed
  if (!main) {
    ReportError();
    return -1;
  }
  PyObject* globals = PyModule_GetDict(main);  // borrowed
  if (!PyDict_GetItemString(globals, "__builtins__") &&
      PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins()) < 0) {
    ReportError();
    return -1;
  }
  // The line's bytes are Latin-1 characters.
  PyRef source(PyUnicode_DecodeLatin1(line, static_cast<Py_ssize_t>(std::strlen(line)), nullptr));
  PyRef filename(PyUnicode_FromString("<stdin>"));
  const char* utf8 = source ? PyUnicode_AsUTF8(source.get()) : nullptr;
  if (!utf8 || !filename) {
    ReportError();
    return -1;
  }
  // The line is compiled with the line feed that ended it, as an interactive
  // interpreter does: without it a complete one-line compound statement
  // ("for i in range(2): print(i)") is a syntax error.
  const std::string text = std::string(utf8) + "\n";
  PyCompilerFlags flags = _PyCompilerFlags_INIT;
  flags.cf_flags = PyCF_IGNORE_COOKIE;
  PyRef code(Py_CompileStringObject(text.c_str(), filename.get(), Py_single_input, &flags, -1));
  PyRef result(code ? PyEval_EvalCode(code.get(), globals, globals) : nullptr);
  if (!result) {
    ReportError();
    return -1;
  }
  return 0;
}

}  // namespace

extern "C" int PyRun_InteractiveString(const char* line) {
  if (!line || NothingToRun(line)) return 0;
  if (!Py_IsInitialized()) return -1;
  const PyGILState_STATE gil = PyGILState_Ensure();
  const int result = Run(line);
  PyGILState_Release(gil);
  return result;
}
