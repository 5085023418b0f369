// The module glue: owned references, Latin-1 text and argument parsing, seen
// from scripts through a small probe module.
#include "base/script/args.h"
#include "base/script/latin1.h"
#include "base/script/module.h"
#include "base/script/pyref.h"
#include "base/version.h"
#include "testing/embedded_python.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using velto::script::Latin1ToStr;
using velto::script::Latin1View;
using velto::script::ParseArgs;
using velto::script::PyRef;
using velto::testing::EmbeddedPythonTest;
using velto::testing::ReprOrError;
using velto::testing::TakeError;

// probe.text(s [, i]) -> (s, i); the int defaults to 7.
PyObject* ProbeText(PyObject*, PyObject* args) {
  // Both outputs get values beforehand. The int keeps 7 when the call gives only the string, as
  // the case probe.text('a') giving ('a', 7) shows.
  const char* text = nullptr;
  int number = 7;
  // Codes before "|" are required and codes after it are optional. The name after ":" is the one
  // used in error messages, as in "text() takes at least 1 argument".
  if (!ParseArgs(args, "s|i:text", &text, &number)) return nullptr;
  // "N" puts Latin1ToStr's new reference into the tuple without adding another one, so nothing
  // leaks here.
  return Py_BuildValue("(Ni)", Latin1ToStr(text), number);
}

// probe.every(s, i, l, h, f, d, c, O) -> the values as parsed.
PyObject* ProbeEvery(PyObject*, PyObject* args) {
  const char* text;
  int i;
  long l;
  short h;
  float f;
  double d;
  char c;
  PyObject* object;
  // The codes in order are: s text, i int, l long, h short, f float, d double, c one character,
  // and O any object. Every code is required, which is why the locals above start without values.
  if (!ParseArgs(args, "silhfdcO:every", &text, &i, &l, &h, &f, &d, &c, &object))
    return nullptr;
  // The float is widened for "d", and the character becomes a one-character str. "O" adds a
  // reference to the object, so the tuple holds its own.
  return Py_BuildValue("(NilhddNO)", Latin1ToStr(text), i, l, h, static_cast<double>(f), d,
                       Latin1ToStr(std::string_view(&c, 1)), object);
}

// probe.unnamed(i, i): a format without a function name.
PyObject* ProbeUnnamed(PyObject*, PyObject* args) {
  int a, b;
  // The format has no ":" name, so count errors say "function takes exactly 2 arguments" instead
  // of naming the call.
  if (!ParseArgs(args, "ii", &a, &b)) return nullptr;
  return Py_BuildValue("(ii)", a, b);
}

// probe.nothing(): no arguments.
PyObject* ProbeNothing(PyObject*, PyObject* args) {
  // A format with only a name accepts no arguments; any argument raises "nothing() takes exactly 0
  // arguments".
  if (!ParseArgs(args, ":nothing")) return nullptr;
  Py_RETURN_NONE;
}

// probe.optional([i, i]): everything optional.
PyObject* ProbeOptional(PyObject*, PyObject* args) {
  int a = 0, b = 0;
  // A leading "|" makes every argument optional, so missing ones keep their 0.
  if (!ParseArgs(args, "|ii:optional", &a, &b)) return nullptr;
  return Py_BuildValue("(ii)", a, b);
}

// With METH_VARARGS, each function gets its positional arguments as a tuple, which is what
// ParseArgs reads.
PyMethodDef kProbeMethods[] = {
    {"text", ProbeText, METH_VARARGS, nullptr},
    {"every", ProbeEvery, METH_VARARGS, nullptr},
    {"unnamed", ProbeUnnamed, METH_VARARGS, nullptr},
    {"nothing", ProbeNothing, METH_VARARGS, nullptr},
    {"optional", ProbeOptional, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef kProbeModule = {PyModuleDef_HEAD_INIT, "probe", nullptr, -1, kProbeMethods,
                            nullptr, nullptr, nullptr, nullptr};

PyObject* PyInit_probe() { return PyModule_Create(&kProbeModule); }

// This runs during static initialisation, before any test. SetUp asserts the result, so a failed
// registration stops every test at the same point.
const bool kProbeRegistered = velto::testing::AddBuiltinModule("probe", PyInit_probe);

class GlueTest : public EmbeddedPythonTest {
protected:
  void SetUp() override {
    EmbeddedPythonTest::SetUp();
    ASSERT_TRUE(kProbeRegistered);
    // Each test starts with probe imported into the fixture's globals, so the calls below can name
    // it.
    ASSERT_TRUE(Run("import probe"));
  }

  // repr() of the call's result, or "Kind: text" of what it raised.
  std::string Outcome(const std::string& call) { return ReprOrError(Eval(call)); }
};

struct ParseCase {
  const char* call;
  const char* outcome;
  // Lets gtest show a failing parameter by its call text instead of raw bytes.
  friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.call; }
};

class ParseArgsTest : public GlueTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ParseArgsTest, ResultOrError) {
  EXPECT_EQ(Outcome(GetParam().call), GetParam().outcome) << GetParam().call;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ParseArgsTest,
    ::testing::Values(
        // Every code, with its value as parsed.
        ParseCase{"probe.every('ab', -5, 2**40, -300, 0.5, 1e300, 'x', None)",
                  "('ab', -5, 1099511627776, -300, 0.5, 1e+300, 'x', None)"},
        ParseCase{"probe.every('', 2**31-1, -2**63, 32767, 3, 2, '\\xff', [1])",
                  "('', 2147483647, -9223372036854775808, 32767, 3.0, 2.0, 'ÿ', [1])"},
        // Optional arguments keep their defaults.
        ParseCase{"probe.text('a')", "('a', 7)"},
        ParseCase{"probe.text('a', 3)", "('a', 3)"},
        ParseCase{"probe.optional()", "(0, 0)"},
        ParseCase{"probe.optional(4)", "(4, 0)"},
        ParseCase{"probe.nothing()", "None"},
        // Latin-1 text crosses unchanged.
        ParseCase{"probe.text('\\xe9t\\xe9\\xb4')", "('été´', 7)"},
        // Counts.
        ParseCase{"probe.text()", "TypeError: text() takes at least 1 argument (0 given)"},
        ParseCase{"probe.text('a', 1, 2)", "TypeError: text() takes at most 2 arguments (3 given)"},
        ParseCase{"probe.unnamed(1)", "TypeError: function takes exactly 2 arguments (1 given)"},
        ParseCase{"probe.nothing(1)", "TypeError: nothing() takes exactly 0 arguments (1 given)"},
        ParseCase{"probe.optional(1, 2, 3)",
                  "TypeError: optional() takes at most 2 arguments (3 given)"},
        // Kinds.
        ParseCase{"probe.text(1)", "TypeError: text() argument 1 must be str, not int"},
        ParseCase{"probe.text(b'a')", "TypeError: text() argument 1 must be str, not bytes"},
        ParseCase{"probe.text('a', 'b')",
                  "TypeError: 'str' object cannot be interpreted as an integer"},
        ParseCase{"probe.text('a', 1.5)",
                  "TypeError: 'float' object cannot be interpreted as an integer"},
        ParseCase{"probe.unnamed('a', 1)",
                  "TypeError: 'str' object cannot be interpreted as an integer"},
        ParseCase{"probe.every('a', 1, 1, 1, 'x', 1, 'c', 0)",
                  "TypeError: must be real number, not str"},
        ParseCase{"probe.every('a', 1, 1, 1, 1, None, 'c', 0)",
                  "TypeError: must be real number, not NoneType"},
        ParseCase{"probe.every('a', 1, 1, 1, 1, 1, 'cd', 0)",
                  "TypeError: every() argument 7 must be a str of length 1, not a str of length 2"},
        ParseCase{"probe.every('a', 1, 1, 1, 1, 1, 99, 0)",
                  "TypeError: every() argument 7 must be a str of length 1, not int"},
        // Ranges.
        ParseCase{"probe.text('a', 2**31)",
                  "OverflowError: signed integer is greater than maximum"},
        ParseCase{"probe.text('a', -2**31-1)",
                  "OverflowError: signed integer is less than minimum"},
        ParseCase{"probe.text('a', 2**70)",
                  "OverflowError: Python int too large to convert to C long"},
        ParseCase{"probe.every('a', 1, 2**63, 1, 1, 1, 'c', 0)",
                  "OverflowError: Python int too large to convert to C long"},
        ParseCase{"probe.every('a', 1, 1, 32768, 1, 1, 'c', 0)",
                  "OverflowError: signed short integer is greater than maximum"},
        ParseCase{"probe.every('a', 1, 1, -32769, 1, 1, 'c', 0)",
                  "OverflowError: signed short integer is less than minimum"},
        // Text rules: no NUL inside, nothing above U+00FF, with the argument named.
        ParseCase{"probe.text('a\\0b')", "ValueError: embedded null character"},
        ParseCase{"probe.text('ab\\u20ac')",
                  "UnicodeEncodeError: 'latin-1' codec can't encode character '\\u20ac' in "
                  "position 2: text() argument 1 takes characters up to U+00FF only"},
        ParseCase{"probe.every('a', 1, 1, 1, 1, 1, '\\u0100', 0)",
                  "UnicodeEncodeError: 'latin-1' codec can't encode character '\\u0100' in "
                  "position 0: every() argument 7 takes characters up to U+00FF only"},
        ParseCase{"probe.unnamed(1, 2)", "(1, 2)"}));

// U+1F600 is refused as a UnicodeEncodeError. That is a subclass of ValueError, so a script
// catching ValueError also catches refused text.
TEST_F(GlueTest, RefusedTextIsAlsoAValueError) {
  EXPECT_TRUE(Run("try:\n"
                  "    probe.text('\\U0001F600')\n"
                  "    raise AssertionError('accepted')\n"
                  "except ValueError as e:\n"
                  "    assert isinstance(e, UnicodeEncodeError)\n"));
}

TEST_F(GlueTest, ArgumentsMustBeATuple) {
  PyRef list = Eval("['a']");
  ASSERT_TRUE(list);
  // Calling the C function directly with a list instead of a tuple makes ParseArgs raise
  // SystemError rather than read the list.
  EXPECT_EQ(ProbeText(nullptr, list.get()), nullptr);
  EXPECT_EQ(TakeError(), "SystemError: new style getargs format but argument is not a tuple");
}

TEST_F(GlueTest, Latin1RoundTripOfEveryByte) {
  std::string bytes;
  // The bytes 1 to 255 go in order, so index i holds byte i + 1. Byte 0 is left out.
  for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
  PyRef str(Latin1ToStr(bytes));
  ASSERT_TRUE(str);
  EXPECT_EQ(PyUnicode_GET_LENGTH(str.get()), 255);
  // Index 0xE8 holds byte 0xE9, and its character is U+00E9: each byte maps to the character of
  // the same number.
  EXPECT_EQ(PyUnicode_READ_CHAR(str.get(), 0xE8), 0xE9u);
  std::string_view view;
  ASSERT_TRUE(Latin1View(str.get(), "text", &view));
  EXPECT_EQ(view, bytes);
  // The view reads the str's own storage, and that storage ends with a NUL just past the view.
  EXPECT_EQ(view.data()[view.size()], '\0');
}

TEST_F(GlueTest, Latin1ViewRefusals) {
  std::string_view view = "unchanged";
  PyRef number(PyLong_FromLong(3));
  EXPECT_FALSE(Latin1View(number.get(), "the name", &view));
  EXPECT_EQ(TakeError(), "TypeError: the name must be str, not int");
  PyRef wide = Eval("'\\u0101'");
  EXPECT_FALSE(Latin1View(wide.get(), "the name", &view));
  EXPECT_EQ(TakeError(), "UnicodeEncodeError: 'latin-1' codec can't encode character "
                         "'\\u0101' in position 0: the name takes characters up to U+00FF only");
  // Neither refusal writes to the view, so it keeps the value it had before.
  EXPECT_EQ(view, "unchanged");
}

TEST_F(GlueTest, NullTextBecomesNone) {
  // A null C string becomes None rather than an error or an empty str.
  PyRef none(Latin1ToStr(static_cast<const char*>(nullptr)));
  EXPECT_EQ(none.get(), Py_None);
}

TEST_F(GlueTest, HostStartUpEntersTheModule) {
  // The module is entered under the name given here, not under "probe". That is why a later import
  // of probe_for_host finds it in sys.modules.
  velto::script::InitModuleForHost("probe_for_host", PyInit_probe);
  ASSERT_EQ(TakeError(), "");
  EXPECT_TRUE(Run("import sys\n"
                  "assert 'probe_for_host' in sys.modules\n"
                  "import probe_for_host\n"
                  "assert probe_for_host.optional(1) == (1, 0)\n"));
}

TEST_F(GlueTest, ModulesCarryTheToolsVersion) {
  PyModuleDef definition = {PyModuleDef_HEAD_INIT, "probe_version", nullptr, -1, nullptr,
                            nullptr, nullptr, nullptr, nullptr};
  PyRef module(velto::script::AddVersion(PyModule_Create(&definition)));
  ASSERT_TRUE(module);
  // The version string is fixed when the program is built and is compared here as a repr.
  EXPECT_EQ(ReprOrError(PyRef(PyObject_GetAttrString(module.get(), "__version__"))),
            "'" VELTO_VERSION "'");
  // A module that could not be made stays null, with its error kept.
  PyErr_SetString(PyExc_ImportError, "not made");
  // A null module passes through AddVersion unchanged, and the ImportError already set is kept.
  EXPECT_EQ(velto::script::AddVersion(nullptr), nullptr);
  EXPECT_EQ(TakeError(), "ImportError: not made");
}

TEST_F(GlueTest, PyRefReleasesOnEveryPath) {
  PyObject* list = PyList_New(0);
  ASSERT_NE(list, nullptr);
  Py_INCREF(list);  // our own watcher reference
  // base counts the creation reference plus the watcher reference.
  const Py_ssize_t base = Py_REFCNT(list);
  {
    PyRef owner(list);  // steals the creation reference
    // Borrow adds a reference of its own, which brings the count to base + 1.
    PyRef borrowed = PyRef::Borrow(list);
    EXPECT_EQ(Py_REFCNT(list), base + 1);
    // A move hands the reference over without changing the count and leaves the source empty.
    PyRef moved = std::move(borrowed);
    EXPECT_FALSE(borrowed);
    EXPECT_EQ(Py_REFCNT(list), base + 1);
    moved.reset();
    EXPECT_EQ(Py_REFCNT(list), base);
    // After release, owner is empty, so its destructor does nothing. The Py_DECREF below drops the
    // creation reference.
    PyObject* handed_on = owner.release();
    EXPECT_FALSE(owner);
    Py_DECREF(handed_on);
  }
  // Only the watcher reference remains, and the last Py_DECREF gives it up.
  EXPECT_EQ(Py_REFCNT(list), base - 1);
  Py_DECREF(list);
}

}  // namespace
