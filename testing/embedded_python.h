// The embedded interpreter for GoogleTest programs.
//
// One interpreter per test program: it starts on first use (StartInterpreter,
// or the suite set-up of EmbeddedPythonTest), isolated from the environment's
// Python variables, and is finalised when the program exits. A module under
// test is linked into the program and registered as a built-in module before
// the start, at namespace scope of a test file:
//
//   static const bool kVkitc = velto::testing::AddBuiltinModule("Vkitc", PyInit_Vkitc);
//
// Leaks: under the sanitizer preset, the blocks the interpreter's own code
// allocated and keeps until exit are suppressed (testing/lsan_python.supp);
// what a module allocates is checked, also when a script called it.
// CallDirect calls a module function through its table entry without the
// interpreter.
#pragma once

#include "base/script/pyref.h"

#include <gtest/gtest.h>

#include <string>

namespace velto::testing {

using velto::script::PyRef;

// Registers a built-in module; only before the interpreter starts. Returns
// true so that it can initialise a namespace-scope constant.
bool AddBuiltinModule(const char* name, PyObject* (*init)());

// Starts the program's interpreter when it is not running yet.
void StartInterpreter();

// "TypeError: text" for the pending exception, which is cleared; "" when no
// exception is set.
std::string TakeError();

// repr() of an object as text ("<null>" for null).
std::string Repr(PyObject* object);

// What a call gave: repr() of its result, or, for a null result, the pending
// exception as TakeError() gives it (which clears it).
std::string ReprOrError(const PyRef& result);

// Tests that run script code: each test has a fresh namespace of its own in
// which the built-in modules can be imported.
class EmbeddedPythonTest : public ::testing::Test {
protected:
  static void SetUpTestSuite();
  void SetUp() override;
  // Fails the test when an exception is still pending.
  void TearDown() override;

  // Runs statements in this test's namespace; fails with the exception text.
  ::testing::AssertionResult Run(const std::string& code);

  // Evaluates an expression in this test's namespace; null when it raised,
  // with the exception left pending for TakeError().
  PyRef Eval(const std::string& expression);

  // Calls a module function as the interpreter would, but directly: the
  // argument tuple is evaluated from a Python expression ("(1, 'a')"). Null
  // when the function raised, with the exception left pending.
  PyRef CallDirect(PyCFunction function, const std::string& arguments);

  // The C function behind a function of an imported module
  // ("Vkitc.new_V_BitMap24"); null, with the exception pending, when none.
  PyCFunction ModuleFunction(const std::string& name);

  // CallDirect of a module function; its result as repr(), or its error.
  std::string CallModuleFunction(const std::string& name, const std::string& arguments);

  PyObject* globals() const { return globals_.get(); }

private:
  PyRef globals_;
};

// Tests of one built-in module's functions called directly through its
// table: the module (registered by the test file, which passes on what
// AddBuiltinModule gave) is imported into each test's namespace, and the
// names below are of functions inside it.
class ModuleFunctionTest : public EmbeddedPythonTest {
protected:
  ModuleFunctionTest(const char* module, bool registered)
      : module_(module), registered_(registered) {}

  void SetUp() override;

  // The C function behind a function of the module.
  PyCFunction Function(const char* name);

  // Calls a function of the module directly; its result as repr(), or its
  // error.
  std::string Call(const char* name, const std::string& arguments);

  // Calls a function of the module directly and keeps its result in this
  // test's namespace under `as`.
  void Keep(const char* as, const char* name, const std::string& arguments);

private:
  std::string module_;
  bool registered_;
};

}  // namespace velto::testing
