// The module's functions in an embedded interpreter, bound to fake exports of
// this test program that record what they were given.
#include "textool_module/vtexxc.h"

#include "testing/embedded_python.h"
#include "textool/bitmapdata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the fake _ProcessBitmaps saw, copied before it returns.
struct SeenRecord {
  // The two names are copied into std::string while the tool's pointers are still valid; a null
  // BMPName2 is kept as "" with bmpName2Null set, so null and empty stay distinguishable.
  std::string internalName, bmpName, bmpName2;
  bool bmpName2Null;
  int32_t weight;
  // The defaulted comparison lets EXPECT_EQ compare whole vectors of records field by field.
  bool operator==(const SeenRecord&) const = default;
};
// Each field starts at a value no fake writes, so a test can tell whether a fake ran: n stays -1
// and shown stays -1 until their fakes are called.
struct Calls {
  int n = -1;
  std::vector<SeenRecord> records;
  bool terminated = false;  // the list ends with a null pointer
  std::string format;
  // _ProcessBitmaps returns this, so a test can see the tool's result come back unchanged; a test
  // may set it to another value first.
  int processResult = 7;
  int shown = -1;
  std::string saved, loaded;
} calls;

}  // namespace

// C linkage keeps the names unmangled, and default visibility with used keeps them in the
// program's symbol table, where the module's dlsym(RTLD_DEFAULT, ...) looks them up at import.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default"), used))

// The module frees its records once this returns, so everything needed later is copied here.
FAKE_EXPORT int _ProcessBitmaps(int n, BitmapData** list, const char* format) {
  calls.n = n;
  calls.records.clear();
  for (int i = 0; i < n; ++i) {
    const BitmapData& r = *list[i];
    calls.records.push_back({r.InternalName, r.BMPName, r.BMPName2 ? r.BMPName2 : "",
                             r.BMPName2 == nullptr, r.Weight});
  }
  // The module puts a null pointer after the n records; this reads that extra entry.
  calls.terminated = list[n] == nullptr;
  calls.format = format;
  return calls.processResult;
}
FAKE_EXPORT int _ShowBitmaps(int show) {
  calls.shown = show;
  return 1;
}
// A fixed count, so the test can check that nBitmaps passes the tool's number through.
FAKE_EXPORT int _nBitmaps() { return 42; }
FAKE_EXPORT int _SaveFile(const char* path) {
  calls.saved = path;
  return 1;
}
FAKE_EXPORT int _LoadFile(const char* path) {
  calls.loaded = path;
  // Returns 0 where the others return 1, so a forwarder that always answered 1 would fail the
  // test.
  return 0;
}

namespace {

// Runs during static initialization, so the module is registered as built in before any test
// starts the interpreter.
const bool kVtexxc = velto::testing::AddBuiltinModule("Vtexxc", PyInit_Vtexxc);

class VtexxcTest : public velto::testing::EmbeddedPythonTest {
protected:
  // Resets the recorded calls, so no test sees what an earlier one left, then imports the module
  // as V for every test.
  void SetUp() override {
    EmbeddedPythonTest::SetUp();
    calls = Calls();
    ASSERT_TRUE(Run("import Vtexxc as V"));
  }
  // Gives the repr of the result, or "Type: message" when the expression raised, which is the form
  // the expected error strings use.
  std::string Value(const std::string& expression) {
    return velto::testing::ReprOrError(Eval(expression));
  }
};

// The names must come out in the order of the module's function table, and the module must have no
// docstring.
TEST_F(VtexxcTest, TheFunctionsAreRegisteredInOrder) {
  EXPECT_EQ(
      "['BitmapData___str__', 'BitmapData_Weight_get', 'BitmapData_Weight_set', "
      "'BitmapData_BMPName2_get', 'BitmapData_BMPName2_set', 'BitmapData_BMPName_get', "
      "'BitmapData_BMPName_set', 'BitmapData_InternalName_get', "
      "'BitmapData_InternalName_set', 'delete_BitmapData', 'new_BitmapData', 'LoadFile', "
      "'SaveFile', 'nBitmaps', 'ShowBitmaps', 'ProcessBitmaps']",
      Value("[n for n in V.__dict__ if not n.startswith('__')]"));
  EXPECT_EQ("None", Value("V.__doc__"));
}

TEST_F(VtexxcTest, RecordsAreMadeReadWrittenAndDeleted) {
  ASSERT_TRUE(Run("r = V.new_BitmapData('a', 'b.bmp', 3)"));
  // A record crosses as a pointer string that begins with '_' and ends with the record tag.
  EXPECT_EQ("True", Value("r.startswith('_') and r.endswith('_BitmapData_p')"));
  // Made without a fourth argument, the record's BMPName2 is the empty string.
  EXPECT_EQ("''", Value("V.BitmapData_BMPName2_get(r)"));
  // The string form shows InternalName, BMPName and Weight only, never BMPName2.
  EXPECT_EQ("'[ a, b.bmp, 3 ]'", Value("V.BitmapData___str__(r)"));
  // Each setter answers with the value it stored.
  EXPECT_EQ("7", Value("V.BitmapData_Weight_set(r, 7)"));
  EXPECT_EQ("7", Value("V.BitmapData_Weight_get(r)"));
  EXPECT_EQ("'alpha.bmp'", Value("V.BitmapData_BMPName2_set(r, 'alpha.bmp')"));
  EXPECT_EQ("'alpha.bmp'", Value("V.BitmapData_BMPName2_get(r)"));
  EXPECT_EQ("'c.bmp'", Value("V.BitmapData_BMPName_set(r, 'c.bmp')"));
  EXPECT_EQ("'c.bmp'", Value("V.BitmapData_BMPName_get(r)"));
  // Latin-1 both ways (repr shows U+00E1 as UTF-8 here).
  EXPECT_EQ("'\xC3\xA1rbol'", Value("V.BitmapData_InternalName_set(r, '\\xe1rbol')"));
  // 225 is U+00E1: the name was stored as one Latin-1 byte and read back as that character.
  EXPECT_EQ("225", Value("ord(V.BitmapData_InternalName_get(r)[0])"));
  EXPECT_EQ("'[ \xC3\xA1rbol, c.bmp, 7 ]'", Value("V.BitmapData___str__(r)"));
  ASSERT_TRUE(Run("s = V.new_BitmapData('n', 'm.bmp', 1, 'x.bmp')"));
  EXPECT_EQ("'x.bmp'", Value("V.BitmapData_BMPName2_get(s)"));
  EXPECT_EQ("None", Value("V.delete_BitmapData(s)"));
  EXPECT_EQ("None", Value("V.delete_BitmapData(r)"));
  // Only delete accepts the text NULL.
  EXPECT_EQ("None", Value("V.delete_BitmapData('NULL')"));
}

// Every record function is tried with a pointer string of another tag and with NULL; each must
// raise TypeError naming itself.
TEST_F(VtexxcTest, WrongTagsAndNullRecordsAreRefused) {
  ASSERT_TRUE(Run("r = V.new_BitmapData('a', 'b.bmp', 3)"));
  struct Case {
    const char* call;
    const char* function;
  };
  const Case cases[] = {
      {"BitmapData___str__('%s')", "BitmapData___str__"},
      {"BitmapData_Weight_get('%s')", "BitmapData_Weight_get"},
      {"BitmapData_Weight_set('%s', 1)", "BitmapData_Weight_set"},
      {"BitmapData_BMPName2_get('%s')", "BitmapData_BMPName2_get"},
      {"BitmapData_BMPName2_set('%s', 'x')", "BitmapData_BMPName2_set"},
      {"BitmapData_BMPName_get('%s')", "BitmapData_BMPName_get"},
      {"BitmapData_BMPName_set('%s', 'x')", "BitmapData_BMPName_set"},
      {"BitmapData_InternalName_get('%s')", "BitmapData_InternalName_get"},
      {"BitmapData_InternalName_set('%s', 'x')", "BitmapData_InternalName_set"},
      {"delete_BitmapData('%s')", "delete_BitmapData"},
  };
  for (const Case& c : cases) {
    for (const char* text : {"_10_V_BitMap24_p", "NULL"}) {
      // delete_BitmapData accepts NULL, so that pair is skipped.
      if (std::string(text) == "NULL" && std::string(c.function) == "delete_BitmapData") continue;
      char call[200];
      std::snprintf(call, sizeof call, c.call, text);
      EXPECT_EQ(std::string("TypeError: Type error in argument 1 of ") + c.function +
                    ". Expected _BitmapData_p.",
                Value(std::string("V.") + call))
          << call;
    }
  }
  // The class form of the tag is accepted.
  EXPECT_EQ("3", Value("V.BitmapData_Weight_get(r.replace('_BitmapData_p', '_class_BitmapData_p'))"));
  // The argument count is checked before the record is looked at.
  EXPECT_EQ("TypeError: BitmapData_Weight_get() takes exactly 1 argument (2 given)",
            Value("V.BitmapData_Weight_get(r, 1)"));
  // Frees r so the test leaves no record behind.
  ASSERT_TRUE(Run("V.delete_BitmapData(r)"));
}

// A job object as scripts define it.
const char kJobClass[] = R"(
class Job:
    def __init__(self, name, path, weight, alpha=None):
        self.InternalName, self.BMPName, self.Weight, self.BMPName2 = name, path, weight, alpha
)";

TEST_F(VtexxcTest, ProcessBitmapsCopiesTheJobObjectsAndPassesTheResultThrough) {
  ASSERT_TRUE(Run(kJobClass));
  // Plain script objects with the four attributes are accepted, not only records from
  // new_BitmapData; the second job has a negative weight and a mask file.
  EXPECT_EQ("7", Value("V.ProcessBitmaps([Job('a', 'a.bmp', 2), Job('b', 'b.bmp', -1, 'm.bmp')])"));
  EXPECT_EQ(2, calls.n);
  EXPECT_TRUE(calls.terminated);
  // With no second argument the format is Palette.
  EXPECT_EQ("Palette", calls.format);
  const std::vector<SeenRecord> expected = {{"a", "a.bmp", "", true, 2},
                                            {"b", "b.bmp", "m.bmp", false, -1}};
  EXPECT_EQ(expected, calls.records);

  // A zero result comes back unchanged, and an empty list still reaches the tool with n 0 and the
  // null terminator.
  calls.processResult = 0;
  EXPECT_EQ("0", Value("V.ProcessBitmaps([], 'TrueColour')"));
  EXPECT_EQ(0, calls.n);
  EXPECT_TRUE(calls.terminated);
  EXPECT_EQ("TrueColour", calls.format);
}

TEST_F(VtexxcTest, ProcessBitmapsRefusesWhatIsNotAListOfJobs) {
  ASSERT_TRUE(Run(kJobClass));
  struct Case {
    const char* arguments;
    const char* error;
  };
  // A tuple is refused as not a list; an item without the attributes gets the BitmapData message;
  // a wrong type names the attribute and both types; 2**40 is beyond 32 bits.
  const Case cases[] = {
      {"(Job('a', 'a.bmp', 1),)", "TypeError: not a list"},
      {"['a.bmp']", "TypeError: list must contain BitmapData"},
      {"[Job('a', 'a.bmp', 1), 3]", "TypeError: list must contain BitmapData"},
      {"[Job(1, 'a.bmp', 1)]", "TypeError: ProcessBitmaps() attribute InternalName must be str, not int"},
      {"[Job('a', None, 1)]", "TypeError: ProcessBitmaps() attribute BMPName must be str, not NoneType"},
      {"[Job('a', 'a.bmp', '1')]", "TypeError: ProcessBitmaps() attribute Weight must be int, not str"},
      {"[Job('a', 'a.bmp', 1, 5)]", "TypeError: ProcessBitmaps() attribute BMPName2 must be str, not int"},
      {"[Job('a', 'a.bmp', 2**40)]", "OverflowError: ProcessBitmaps() attribute Weight is out of range"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error, Value(std::string("V.ProcessBitmaps(") + c.arguments + ")")) << c.arguments;
  }
  // Still -1 from SetUp: no case reached the tool.
  EXPECT_EQ(-1, calls.n);  // the tool was never called
}

// Reading a job object's attributes runs script code, which may empty the
// list itself: the records come from the list as it was when the call began.
TEST_F(VtexxcTest, AJobObjectThatEmptiesTheListWhileItIsReadIsHarmless) {
  // Reading the first job's InternalName runs script code that clears jobs before the second job
  // has been read.
  ASSERT_TRUE(Run(R"(
class Emptying:
    def __init__(self, name):
        self.BMPName, self.Weight, self.BMPName2 = name + '.bmp', 1, None
    @property
    def InternalName(self):
        jobs.clear()
        return 'first'
class Plain:
    InternalName, BMPName, Weight, BMPName2 = 'second', 'second.bmp', 2, None
jobs = [Emptying('first'), Plain()]
)"));
  // jobs ends up empty, yet both jobs reach the tool, because the module reads them from the copy
  // it took when the call began.
  EXPECT_EQ("7", Value("V.ProcessBitmaps(jobs, 'Alpha')"));
  EXPECT_EQ("[]", Value("jobs"));
  EXPECT_EQ(2, calls.n);
  EXPECT_TRUE(calls.terminated);
  const std::vector<SeenRecord> expected = {{"first", "first.bmp", "", true, 1},
                                            {"second", "second.bmp", "", true, 2}};
  EXPECT_EQ(expected, calls.records);
}

TEST_F(VtexxcTest, TheOtherForwardersPassTheirArgumentsAndResults) {
  EXPECT_EQ("42", Value("V.nBitmaps()"));
  EXPECT_EQ("1", Value("V.ShowBitmaps(2)"));
  EXPECT_EQ(2, calls.shown);
  EXPECT_EQ("1", Value("V.SaveFile('out.mmp')"));
  EXPECT_EQ("out.mmp", calls.saved);
  EXPECT_EQ("0", Value("V.LoadFile('in.mmp')"));
  EXPECT_EQ("in.mmp", calls.loaded);
}

// Called past the interpreter, so that the sanitizer sees the module's own
// allocations: every record made for a refused call is freed.
TEST_F(VtexxcTest, RecordsMadeForARefusedCallAreFreed) {
  ASSERT_TRUE(Run(kJobClass));
  // The third item has none of the job attributes, so the call is refused after records for the
  // first two were made.
  ASSERT_TRUE(Run("jobs = [Job('a', 'a.bmp', 1), Job('b', 'b.bmp', 2), 'c']"));
  PyCFunction process = nullptr;
  // Walks the module's own table up to its entry with a null name.
  for (PyMethodDef* f = vtexxc::kFunctions; f->ml_name; ++f) {
    if (std::string(f->ml_name) == "ProcessBitmaps") process = f->ml_meth;
  }
  ASSERT_NE(nullptr, process);
  // The refused call must free the two records already made.
  EXPECT_EQ("TypeError: list must contain BitmapData",
            velto::testing::ReprOrError(CallDirect(process, "(jobs,)")));
  // The first two jobs alone are accepted; their records are freed after the tool returns.
  EXPECT_EQ("7", velto::testing::ReprOrError(CallDirect(process, "(jobs[:2], 'Alpha')")));
}

}  // namespace
