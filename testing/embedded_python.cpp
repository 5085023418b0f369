/*
 * Keeps one embedded interpreter per test program and gives GoogleTest fixtures that run code in
 * it. AddBuiltinModule queues modules that StartInterpreter hands to the inittab, so every
 * registration must happen before the first start; after that, StartInterpreter does nothing. Each
 * EmbeddedPythonTest gets a fresh globals dict, and Run and Eval execute in it. Errors become text
 * through TakeError, which also clears them, so TearDown can require that none is left.
 * ModuleFunctionTest imports its module in SetUp and calls the module's C functions through
 * ModuleFunction and CallDirect with an argument tuple evaluated from a Python expression.
 */
#include "testing/embedded_python.h"

#include <cstdlib>
#include <vector>

namespace velto::testing {
namespace {

struct BuiltinModule {
  const char* name;
  PyObject* (*init)();
};

// A function-local static, so registrations made by namespace-scope constants in other files find
// it built, whatever the order of static initialisation.
std::vector<BuiltinModule>& PendingModules() {
  static std::vector<BuiltinModule> modules;
  return modules;
}

void FinalizeInterpreter() {
  if (Py_IsInitialized()) Py_FinalizeEx();
}

}  // namespace

bool AddBuiltinModule(const char* name, PyObject* (*init)()) {
  // The inittab is read only when the interpreter starts, so a module added later could never be
  // imported. The call records a test failure and returns false.
  if (Py_IsInitialized()) {
    ADD_FAILURE() << "module " << name << " registered after the interpreter started";
    return false;
  }
  PendingModules().push_back({name, init});
  return true;
}

void StartInterpreter() {
  if (Py_IsInitialized()) return;
  for (const BuiltinModule& module : PendingModules()) {
    // A nonzero return means the entry could not be added; the program aborts because the tests
    // could not import the module.
    if (PyImport_AppendInittab(module.name, module.init) != 0) {
      std::fprintf(stderr, "cannot register the built-in module %s\n", module.name);
      std::abort();
    }
  }
  PyConfig config;
  PyConfig_InitIsolatedConfig(&config);
  const PyStatus status = Py_InitializeFromConfig(&config);
  // The config is cleared whether or not initialisation succeeded; on failure,
  // Py_ExitStatusException ends the process.
  PyConfig_Clear(&config);
  if (PyStatus_Exception(status)) Py_ExitStatusException(status);
  // Registered once, because later calls return at the first line.
  std::atexit(FinalizeInterpreter);
}

std::string TakeError() {
  if (!PyErr_Occurred()) return "";
  const velto::script::FetchedError error = velto::script::FetchError();
  // The type's name, e.g. "TypeError", followed by ": " and str() of the value. When str() fails,
  // only the type name is given.
  std::string text = reinterpret_cast<PyTypeObject*>(error.type.get())->tp_name;
  PyRef message(error.value ? PyObject_Str(error.value.get()) : nullptr);
  const char* utf8 = message ? PyUnicode_AsUTF8(message.get()) : nullptr;
  if (utf8) text += std::string(": ") + utf8;
  // Also clears any exception raised by PyObject_Str or PyUnicode_AsUTF8 above.
  PyErr_Clear();
  return text;
}

std::string Repr(PyObject* object) {
  if (!object) return "<null>";
  PyRef repr(PyObject_Repr(object));
  const char* utf8 = repr ? PyUnicode_AsUTF8(repr.get()) : nullptr;
  // A failing repr() leaves an exception pending, which TakeError folds into the text and clears.
  if (!utf8) return "<repr failed: " + TakeError() + ">";
  return utf8;
}

std::string ReprOrError(const PyRef& result) {
  return result ? Repr(result.get()) : TakeError();
}

void EmbeddedPythonTest::SetUpTestSuite() { StartInterpreter(); }

void EmbeddedPythonTest::SetUp() {
  StartInterpreter();
  // A new dict per test, so names one test defines never reach the next.
  globals_.reset(PyDict_New());
  ASSERT_TRUE(globals_);
  // Gives the test's code the built-in names and import.
  ASSERT_EQ(PyDict_SetItemString(globals_.get(), "__builtins__", PyEval_GetBuiltins()), 0);
}

void EmbeddedPythonTest::TearDown() {
  // TakeError also clears the exception, so the next test starts without one.
  EXPECT_EQ(TakeError(), "") << "an exception was left pending";
  // Clearing first breaks cycles such as a function defined here whose globals point back at this
  // dict.
  if (globals_) PyDict_Clear(globals_.get());
  globals_.reset();
}

::testing::AssertionResult EmbeddedPythonTest::Run(const std::string& code) {
  // Py_file_input runs a sequence of statements; the result is None when they succeed.
  PyRef result(PyRun_String(code.c_str(), Py_file_input, globals_.get(), globals_.get()));
  if (!result) return ::testing::AssertionFailure() << TakeError() << "\nin:\n" << code;
  return ::testing::AssertionSuccess();
}

PyRef EmbeddedPythonTest::Eval(const std::string& expression) {
  return PyRef(PyRun_String(expression.c_str(), Py_eval_input, globals_.get(), globals_.get()));
}

PyRef EmbeddedPythonTest::CallDirect(PyCFunction function, const std::string& arguments) {
  PyRef tuple = Eval(arguments);
  if (!tuple) return tuple;
  // PyErr_Format sets the TypeError, which is left pending like any other error from this call.
  if (!PyTuple_Check(tuple.get())) {
    PyErr_Format(PyExc_TypeError, "CallDirect needs a tuple, not %s", Repr(tuple.get()).c_str());
    return PyRef();
  }
  // Called with null self and the tuple as args, the way a METH_VARARGS function receives them.
  return PyRef(function(nullptr, tuple.get()));
}

PyCFunction EmbeddedPythonTest::ModuleFunction(const std::string& name) {
  PyRef function = Eval(name);
  return function ? PyCFunction_GetFunction(function.get()) : nullptr;
}

std::string EmbeddedPythonTest::CallModuleFunction(const std::string& name,
                                                   const std::string& arguments) {
  PyCFunction function = ModuleFunction(name);
  // ModuleFunction leaves its exception pending, and it is returned here as text.
  if (!function) return TakeError();
  return ReprOrError(CallDirect(function, arguments));
}

void ModuleFunctionTest::SetUp() {
  EmbeddedPythonTest::SetUp();
  // registered_ is what AddBuiltinModule returned; when it is false, the import below cannot
  // succeed.
  ASSERT_TRUE(registered_);
  ASSERT_TRUE(Run("import " + module_));
}

PyCFunction ModuleFunctionTest::Function(const char* name) {
  return ModuleFunction(module_ + "." + name);
}

std::string ModuleFunctionTest::Call(const char* name, const std::string& arguments) {
  return CallModuleFunction(module_ + "." + name, arguments);
}

void ModuleFunctionTest::Keep(const char* as, const char* name, const std::string& arguments) {
  PyRef result = CallDirect(Function(name), arguments);
  ASSERT_TRUE(result) << TakeError();
  // Stored in this test's globals, so later Run or Eval code can use the result by name.
  ASSERT_EQ(PyDict_SetItemString(globals(), as, result.get()), 0);
}

}  // namespace velto::testing
