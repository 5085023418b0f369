// The runtime's interpreter side: output values, the global-variables object,
// pointer strings as results, and object arguments with their TypeError.
#include "base/script/binding.h"
#include "testing/embedded_python.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace velto::script;
using velto::testing::EmbeddedPythonTest;
using velto::testing::Repr;
using velto::testing::TakeError;

class BindingTest : public EmbeddedPythonTest {
protected:
  // Hands the evaluated object over as a raw new reference, for calls that take ownership of their
  // arguments, such as AppendOutputValue.
  PyObject* New(const char* expression) { return Eval(expression).release(); }
};

TEST_F(BindingTest, AppendOutputValueShapes) {
  struct Case {
    const char* result;  // null: no result yet
    const char* value;
    const char* shape;
  };
  // A result that is not a tuple, such as [1] or 3, becomes the first item. A tuple value is
  // nested as one item, not spread. An empty tuple takes the value as its only item.
  const Case cases[] = {
      {nullptr, "3", "3"},
      {"None", "3", "3"},
      {"3", "4", "(3, 4)"},
      {"(3, 4)", "5", "(3, 4, 5)"},
      {"()", "5", "(5,)"},
      {"[1]", "2", "([1], 2)"},
      {"3", "(4, 5)", "(3, (4, 5))"},
  };
  for (const Case& c : cases) {
    // AppendOutputValue takes over both references, so neither is released here; joined owns what
    // comes back.
    PyObject* result = c.result ? New(c.result) : nullptr;
    PyRef joined(AppendOutputValue(result, New(c.value)));
    EXPECT_EQ(Repr(joined.get()), c.shape) << (c.result ? c.result : "null") << " + " << c.value;
  }
}

TEST_F(BindingTest, OutputValuesStartingFromNone) {
  // The starting None needs a reference of its own, because AppendOutputValue takes over and drops
  // the result it is given. Traced: None plus 4 gives 4, and 4 plus 2 gives (4, 2).
  Py_INCREF(Py_None);
  PyObject* result = Py_None;
  result = AppendOutputValue(result, PyLong_FromLong(4));
  result = AppendOutputValue(result, PyLong_FromLong(2));
  PyRef owned(result);
  EXPECT_EQ(Repr(owned.get()), "(4, 2)");
}

TEST_F(BindingTest, AppendOutputValueOfAFailedValue) {
  PyErr_SetString(PyExc_MemoryError, "no value");
  // With a null value, the head tuple is released, null comes back, and the pending error is left
  // as it was set.
  EXPECT_EQ(AppendOutputValue(New("(1, 2)"), nullptr), nullptr);
  EXPECT_EQ(TakeError(), "MemoryError: no value");
}

TEST_F(BindingTest, GlobalVariables) {
  PyRef variables(NewGlobalVariables());
  ASSERT_TRUE(variables);
  // A count of 1 means the new object holds no extra reference beyond the one handed to the
  // caller.
  EXPECT_EQ(Py_REFCNT(variables.get()), 1);
  // Binding it as cvar in the test globals lets the script lines below reach it.
  ASSERT_EQ(PyDict_SetItemString(globals(), "cvar", variables.get()), 0);
  EXPECT_EQ(Repr(Eval("type(cvar).__name__").get()), "'varlink'");
  EXPECT_EQ(Repr(Eval("repr(cvar)").get()), "'<Global variables>'");
  // No variable is linked into it, so the listing between the braces is empty.
  EXPECT_EQ(Repr(Eval("str(cvar)").get()), "'Global variables {  }'");

  EXPECT_FALSE(Eval("cvar.width"));
  EXPECT_EQ(TakeError(), "NameError: C global variable width not found.");
  // An assignment statement to an unknown name fails as well.
  EXPECT_FALSE(Run("cvar.width = 3"));
  EXPECT_FALSE(Eval("setattr(cvar, 'height', 3)"));
  EXPECT_EQ(TakeError(), "NameError: C global variable height not found.");
  // Setting an unknown name from the C side returns -1 with the same NameError.
  EXPECT_EQ(PyObject_SetAttrString(variables.get(), "x", Py_None), -1);
  EXPECT_EQ(TakeError(), "NameError: C global variable x not found.");

  // Long names are not cut.
  const std::string name(200, 'v');
  // A 200-character name comes back whole in the message.
  EXPECT_FALSE(Eval("getattr(cvar, '" + name + "')"));
  EXPECT_EQ(TakeError(), "NameError: C global variable " + name + " not found.");
}

TEST_F(BindingTest, NewPointerString) {
  // Address 0xab0 becomes "_ab0", followed directly by the tag.
  PyRef text(NewPointerString(reinterpret_cast<void*>(0xab0), "_V_BitMap24_p"));
  EXPECT_EQ(Repr(text.get()), "'_ab0_V_BitMap24_p'");
  PyRef null(NewPointerString(nullptr, "_V_BitMap24_p"));
  EXPECT_EQ(Repr(null.get()), "'NULL'");
}

TEST_F(BindingTest, ArgumentTypeErrorText) {
  // Returns null so that a binding can return its result directly as the failure of the call.
  EXPECT_EQ(ArgumentTypeError(1, "delete_V_BitMap24", "_V_BitMap24_p"), nullptr);
  EXPECT_EQ(TakeError(),
            "TypeError: Type error in argument 1 of delete_V_BitMap24. Expected _V_BitMap24_p.");
}

TEST_F(BindingTest, ObjectArguments) {
  // This registers in the table shared by the whole runtime. Because "_V_Thing_p" starts with
  // "_V_Thing", the text "_class_V_Thing_p" is accepted in its place.
  RegisterTypeMapping("_V_Thing", "_class_V_Thing");
  const char* const expected_error =
      "TypeError: Type error in argument 2 of V_Thing_Do. Expected _V_Thing_p.";
  struct Case {
    const char* text;
    NullObject null;
    bool accepted;
    uintptr_t address;
  };
  const Case cases[] = {
      {"_1f_V_Thing_p", NullObject::kRefused, true, 0x1f},
      {"_2f_class_V_Thing_p", NullObject::kRefused, true, 0x2f},
      {"_1f_V_Other_p", NullObject::kRefused, false, 0},
      {"NULL", NullObject::kAccepted, true, 0},
      // "NULL", or an address that reads as 0, is no object to call.
      {"NULL", NullObject::kRefused, false, 0},
      {"__V_Thing_p", NullObject::kRefused, false, 0},
      {"", NullObject::kAccepted, false, 0},
  };
  for (const Case& c : cases) {
    // A non-null start shows that an accepted parse really wrote the address, including an address
    // of 0.
    int* object = reinterpret_cast<int*>(0x99);
    const bool accepted = ObjectArgument(c.text, 2, "V_Thing_Do", "_V_Thing_p", &object, c.null);
    EXPECT_EQ(accepted, c.accepted) << c.text;
    if (accepted) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(object), c.address) << c.text;
      EXPECT_EQ(TakeError(), "") << c.text;
    } else {
      // Every refusal names argument 2, the function and the expected tag, whatever made the text
      // fail.
      EXPECT_EQ(TakeError(), expected_error) << c.text;
    }
  }
}

// Two modules over one copy of the runtime (as in a test program): each gets
// its module and its equivalences, also when it is started again.
TEST_F(BindingTest, ModuleStartUp) {
  // These are static because each created module keeps a pointer to its definition.
  static PyMethodDef kNoFunctions[] = {{nullptr, nullptr, 0, nullptr}};
  static PyModuleDef kFirst = {PyModuleDef_HEAD_INIT, "StartFirst", nullptr, -1, kNoFunctions,
                               nullptr, nullptr, nullptr, nullptr};
  static PyModuleDef kSecond = {PyModuleDef_HEAD_INIT, "StartSecond", nullptr, -1, kNoFunctions,
                                nullptr, nullptr, nullptr, nullptr};
  static constexpr TypeEquivalence kFirstEquivalences[] = {{"_V_Start1", "_class_V_Start1"}};
  static constexpr TypeEquivalence kSecondEquivalences[] = {{"_V_Start2", "_class_V_Start2"}};
  // In the second round, both definitions are already in the started list. So the existing entries
  // are reused, and the equivalences are not registered again.
  for (int round = 0; round < 2; ++round) {
    PyRef first(CreateBindingModule(&kFirst, kFirstEquivalences));
    PyRef second(CreateBindingModule(&kSecond, kSecondEquivalences));
    ASSERT_TRUE(first && second) << TakeError();
    EXPECT_STREQ(PyModule_GetName(first.get()), "StartFirst");
    EXPECT_STREQ(PyModule_GetName(second.get()), "StartSecond");
    void* p = nullptr;
    // A null return means the whole tag was accepted, here through the first module's equivalence.
    EXPECT_EQ(ParsePointerString("_1a_class_V_Start1_p", &p, "_V_Start1_p"), nullptr) << round;
    EXPECT_EQ(p, reinterpret_cast<void*>(0x1a));
    EXPECT_EQ(ParsePointerString("_2b_class_V_Start2_p", &p, "_V_Start2_p"), nullptr) << round;
    EXPECT_EQ(p, reinterpret_cast<void*>(0x2b));
    // The first module's equivalence does not cover the second module's tag. The tag text that did
    // not match comes back.
    EXPECT_STREQ(ParsePointerString("_2b_class_V_Start2_p", &p, "_V_Start1_p"),
                 "_class_V_Start2_p");
  }
}

}  // namespace
