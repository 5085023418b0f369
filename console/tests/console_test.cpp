#include "console/tests/console_fixture.h"

#include "testing/recording_channel.h"
#include "testing/scratch.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace console_test;
using velto::testing::CapturedMessages;
using velto::testing::PyRef;

// A console without a window, for the history alone.
class BareConsole : public V_Console {
public:
  explicit BareConsole(const char* name) : V_Console(V_Name(name)) {}
  int Show() override { return 1; }
  int Hide() override { return 1; }
  int IsVisible() override { return 0; }
};

std::string Previous(V_Console& c) { return static_cast<const char*>(c.PreviousInHistory()); }
std::string Next(V_Console& c) { return static_cast<const char*>(c.NextInHistory()); }

// The history is shared by every console of the process, so these tests run
// in order on one table, first in the program: each fills the slots it reads
// (the first reads the table while it is still empty).
TEST(ConsoleHistory, EmptyTableRecallsSlotZero) {
  BareConsole c("h0");
  EXPECT_EQ(Previous(c), "");
  EXPECT_EQ(Next(c), "");
}

TEST(ConsoleHistory, UpWalksBackAndStartsAgainDownStopsAtTheNewest) {
  BareConsole c("h1");
  for (const char* line : {"A", "B", "C"}) c.AddToHistory(line);
  // Right after a line, Down shows the newest.
  EXPECT_EQ(Next(c), "C");
  std::vector<std::string> up;
  for (int i = 0; i < 4; ++i) up.push_back(Previous(c));
  EXPECT_EQ(up, (std::vector<std::string>{"B", "A", "C", "B"}));
  EXPECT_EQ(Previous(c), "A");
  std::vector<std::string> down;
  for (int i = 0; i < 3; ++i) down.push_back(Next(c));
  EXPECT_EQ(down, (std::vector<std::string>{"B", "C", "C"}));
}

TEST(ConsoleHistory, FreshCursorUpGivesNewestThenOlder) {
  BareConsole c("h2");
  for (const char* line : {"A", "B", "C"}) c.AddToHistory(line);
  std::vector<std::string> up;
  for (int i = 0; i < 4; ++i) up.push_back(Previous(c));
  EXPECT_EQ(up, (std::vector<std::string>{"C", "B", "A", "C"}));
}

TEST(ConsoleHistory, TheTwentySixthLineWrapsAndTheRingTurns) {
  BareConsole c("h3");
  for (int i = 0; i < 25; ++i) c.AddToHistory(("L" + std::to_string(i)).c_str());
  // The 25th line filled slot 24 and wrapped: head is 0 again.
  EXPECT_EQ(Previous(c), "L24");  // cursor 0 - 1 wraps to 24
  c.AddToHistory("L25");           // slot 0
  EXPECT_EQ(Previous(c), "L25");   // cursor 1 - 1 = slot 0
  EXPECT_EQ(Previous(c), "L24");   // from slot 0 round to 24
  EXPECT_EQ(Next(c), "L25");       // 25 > 24 wraps to slot 0
  EXPECT_EQ(Next(c), "L1");        // slot 1, beyond head, stays in the ring
}

TEST(ConsoleHistory, TwoConsolesShareTheSlots) {
  BareConsole a("ha");
  BareConsole b("hb");
  a.AddToHistory("from a");  // slot 0 (a's head)
  EXPECT_EQ(Previous(b), "from a");  // b's table is empty: slot 0
}

class Console : public ConsoleTest {};

TEST_F(Console, TheBannerOpensTheOutputPaneButReachesNeitherMoutNorTheDebugger) {
  CapturedMessages log;
  V_Console* c = Make("Banner");
  ASSERT_NE(c, nullptr);
  const std::string pane = TextOf(AsWindow(c)->GetOutputPane());
  EXPECT_EQ(pane.substr(0, 21), "Velto script console\n");
  const std::string version = std::string("Python ") + Py_GetVersion() + "\n";
  const std::string tail = version + Py_GetCopyright() + "\n\n\n";
  ASSERT_GE(pane.size(), tail.size());
  EXPECT_EQ(pane.substr(pane.size() - tail.size()), tail);
  // Line two: "Mmm dd yyyy  hh:mm:ss\n".
  const std::string date = pane.substr(21, pane.find('\n', 21) - 21);
  EXPECT_EQ(date.size(), 21u) << date;
  EXPECT_EQ(date.substr(11, 2), "  ");
  EXPECT_EQ(log.Take(), "");
  EXPECT_EQ(win32::test::TakeDebugOutput(), "");
  EXPECT_EQ(DestroyConsole(c), 1);
}

TEST_F(Console, MessageWhileClosedIsRefusedAndWhileOpenAppendsVerbatimWithADebuggerCopy) {
  V_Console* c = Make("Out");
  EXPECT_EQ(c->Message("early\n"), 0u);
  EXPECT_EQ(Output(c), "");
  mout.Add(c);
  EXPECT_EQ(mout.OpenChannel(V_Name("Out")), 1u);
  mout << "one\n" << "two\r\nthree";
  EXPECT_EQ(Output(c), "one\ntwo\r\nthree");
  EXPECT_EQ(win32::test::TakeDebugOutput(), "one\ntwo\r\nthree");
  EXPECT_EQ(mout.CloseChannel(V_Name("Out")), 1u);
  EXPECT_FALSE(AsWindow(c)->IsVisible());
  mout << "gone";
  EXPECT_EQ(Output(c), "one\ntwo\r\nthree");
  EXPECT_EQ(mout.DisconnectChannel(V_Name("Out")), c);
  DestroyConsole(c);
}

TEST_F(Console, EnterRunsTheLineInMainAndStoresIt) {
  V_Console* c = Make("Enter");
  Type(c, "velto_typed = 6 * 7\n");
  EXPECT_EQ(TextOf(AsWindow(c)->GetInputPane()), "");
  PyRef value = Eval("__import__('__main__').velto_typed");
  EXPECT_EQ(velto::testing::ReprOrError(value), "42");
  EXPECT_EQ(Previous(*c), "velto_typed = 6 * 7");
  EXPECT_TRUE(Run("del __import__('__main__').velto_typed"));
  DestroyConsole(c);
}

TEST_F(Console, CreateMakesTheCurrentConsoleAndDestroyForgetsIt) {
  EXPECT_EQ(DestroyConsole(nullptr), 1);
  V_Console* first = Make("First");
  V_Console* second = Make("Second");
  HWND window = AsWindow(second)->GetWindow();
  EXPECT_EQ(FindConsole(window), second);
  EXPECT_EQ(DestroyConsole(second), 1);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(FindConsole(window), nullptr);
  EXPECT_EQ(DestroyConsole(first), 1);
}

// The console under test, opened in mout, and what the interpreter printed.
class Typed : public ConsoleTest {
protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ASSERT_TRUE(Run("import sys, io\n"
                    "saved = (sys.stdout, sys.stderr)\n"
                    "sys.stdout, sys.stderr = io.StringIO(), io.StringIO()\n"));
    console = Make("Typed");
    ASSERT_NE(console, nullptr);
  }
  void TearDown() override {
    DestroyConsole(console);
    EXPECT_TRUE(Run("sys.stdout, sys.stderr = saved"));
    EXPECT_TRUE(Run("import __main__\n"
                    "for n in [n for n in vars(__main__) if n.startswith('typed_')]:\n"
                    "    delattr(__main__, n)\n"));
    ConsoleTest::TearDown();
  }
  // What the interpreter wrote to one stream since the last call.
  std::string Stream(const char* name) {
    PyRef text = Eval(std::string("sys.") + name + ".getvalue()");
    EXPECT_TRUE(Run(std::string("sys.") + name + ".seek(0); sys." + name + ".truncate()"));
    return text ? PyUnicode_AsUTF8(text.get()) : "<error " + velto::testing::TakeError() + ">";
  }
  std::string Main(const char* name) {
    return velto::testing::ReprOrError(Eval(std::string("getattr(__import__('__main__'), '") +
                                            name + "', None)"));
  }
  HWND InputPane() const { return AsWindow(console)->GetInputPane(); }

  V_Console* console = nullptr;
};

TEST_F(Typed, ExpressionsShowTheirValueThroughTheDisplayHook) {
  Type(console, "typed_a = [1, 2]\n");
  Type(console, "typed_a + [3]\n");
  EXPECT_EQ(Stream("stdout"), "[1, 2, 3]\n");
  EXPECT_EQ(Stream("stderr"), "");
  EXPECT_EQ(Main("typed_a"), "[1, 2]");
}

TEST_F(Typed, BlankAndCommentLinesDoNothingButAreStored) {
  for (const char* line : {"", "   ", "# just a note", "  # indented note"}) {
    Type(console, std::string(line) + "\n");
    EXPECT_EQ(Stream("stdout"), "") << line;
    EXPECT_EQ(Stream("stderr"), "") << line;
    EXPECT_EQ(static_cast<const char*>(console->PreviousInHistory()), std::string(line));
  }
}

TEST_F(Typed, ErrorsArePrintedWithTheirTracebackAndCleared) {
  Type(console, "1/0\n");
  EXPECT_EQ(Stream("stderr"),
            "Traceback (most recent call last):\n"
            "  File \"<stdin>\", line 1, in <module>\n"
            "ZeroDivisionError: division by zero\n");
  EXPECT_FALSE(PyErr_Occurred());
  Type(console, "for i in range(2):\n");  // a compound statement cannot open on one line
  const std::string err = Stream("stderr");
  const std::string last =
      "IndentationError: expected an indented block after 'for' statement on line 1\n";
  ASSERT_GE(err.size(), last.size()) << err;
  EXPECT_EQ(err.substr(err.size() - last.size()), last);
  Type(console, "typed_after = 'still running'\n");
  EXPECT_EQ(Main("typed_after"), "'still running'");
}

// A whole compound statement on one line runs as an interactive interpreter
// runs it; a line that only opens a block is an error, as it was.
TEST_F(Typed, OneLineCompoundStatementsRunAndLinesThatOnlyOpenABlockFail) {
  struct Case {
    const char* line;
    const char* out;       // what the interpreter printed
    const char* errorEnd;  // the end of the error report, "" for none
  };
  const Case cases[] = {
      {"for i in range(2): print(i)", "0\n1\n", ""},
      {"if 1: print(\"y\")", "y\n", ""},
      {"def typed_f(): return 7", "", ""},
      {"typed_f()", "7\n", ""},
      {"class typed_C: x = 3", "", ""},
      {"typed_C.x + 1", "4\n", ""},
      {"while 0: print('never')", "", ""},
      {"if 1:", "",
       "IndentationError: expected an indented block after 'if' statement on line 1\n"},
      {"def typed_g():", "",
       "IndentationError: expected an indented block after function definition on line 1\n"},
      {"typed_x = (1,", "", "SyntaxError: '(' was never closed\n"},
  };
  for (const Case& c : cases) {
    Type(console, std::string(c.line) + "\n");
    EXPECT_EQ(Stream("stdout"), c.out) << c.line;
    const std::string err = Stream("stderr");
    const std::string end = c.errorEnd;
    if (end.empty()) {
      EXPECT_EQ(err, "") << c.line;
    } else {
      ASSERT_GE(err.size(), end.size()) << c.line << "\n" << err;
      EXPECT_EQ(err.substr(err.size() - end.size()), end) << c.line;
    }
    EXPECT_FALSE(PyErr_Occurred()) << c.line;
  }
  EXPECT_EQ(Main("typed_g"), "None");
  EXPECT_EQ(Main("typed_x"), "None");
}

TEST_F(Typed, SystemExitIsReportedAndNeverEndsTheHost) {
  Type(console, "raise SystemExit(3)\n");
  const std::string err = Stream("stderr");
  EXPECT_NE(err.find("SystemExit: 3"), std::string::npos) << err;
  Type(console, "import sys; sys.exit('bye')\n");
  EXPECT_NE(Stream("stderr").find("SystemExit: bye"), std::string::npos);
  EXPECT_FALSE(PyErr_Occurred());
}

TEST_F(Typed, LatinOneTextCrossesAsItsCharacters) {
  Type(console, "typed_s = '\xB4\xE9'\n");
  EXPECT_EQ(Main("typed_s"), "'\xC2\xB4\xC3\xA9'");  // repr() in UTF-8
}

TEST_F(Typed, LinesOf4095And4096Characters) {
  CapturedMessages log;
  // "typed_n = 1 + 0 + 0 ... " padded with blanks to the length wanted.
  auto line = [](size_t length, const char* value) {
    std::string text = std::string("typed_n = ") + value;
    text.resize(length, ' ');
    return text;
  };
  SendMessageA(InputPane(), EM_LIMITTEXT, 8000, 0);
  SetWindowTextA(InputPane(), line(4095, "4095").c_str());
  Type(console, "\n");
  EXPECT_EQ(Main("typed_n"), "4095");
  EXPECT_EQ(log.Take(), "");
  EXPECT_EQ(std::string(console->PreviousInHistory()).size(), 4095u);

  // One more: cut to 4095 (a blank goes), warned about, and still run.
  std::string longer = line(4095, "4096");
  longer += "#";
  SetWindowTextA(InputPane(), longer.c_str());
  Type(console, "\n");
  EXPECT_EQ(Main("typed_n"), "4096");
  EXPECT_EQ(log.Take(), "Texto demasiado largo.\n");
  EXPECT_EQ(std::string(console->PreviousInHistory()), longer.substr(0, 4095));
  EXPECT_EQ(TextOf(InputPane()), "");
}

TEST_F(Typed, EscEmptiesTheLineWithoutRunningIt) {
  Type(console, "typed_esc = 1");
  EXPECT_EQ(TextOf(InputPane()), "typed_esc = 1");
  win32::test::PressKey(VK_ESCAPE);
  EXPECT_EQ(TextOf(InputPane()), "");
  EXPECT_EQ(Main("typed_esc"), "None");
}

TEST_F(Typed, AltUpAndDownRecallLinesIntoTheInputPane) {
  for (const char* line : {"typed_1 = 1", "typed_2 = 2", "typed_3 = 3"}) {
    Type(console, std::string(line) + "\n");
  }
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    win32::test::PressKey(VK_UP, true);
    seen.push_back(TextOf(InputPane()));
  }
  for (int i = 0; i < 2; ++i) {
    win32::test::PressKey(VK_DOWN, true);
    seen.push_back(TextOf(InputPane()));
  }
  // This console wrote slots 0 to 2: up from the newest, round to the newest
  // again, and down stops there.
  EXPECT_EQ(seen, (std::vector<std::string>{"typed_3 = 3", "typed_2 = 2", "typed_1 = 1",
                                            "typed_3 = 3", "typed_3 = 3", "typed_3 = 3"}));
  // Other Alt keys reach the edit control and change nothing.
  win32::test::PressKey('X', true);
  EXPECT_EQ(TextOf(InputPane()), seen.back());
  // Enter on the recalled line runs it again.
  SetWindowTextA(InputPane(), "");
  win32::test::PressKey(VK_UP, true);
  Type(console, "\n");
  EXPECT_EQ(Main("typed_3"), "3");
}

// Ctrl+Enter breaks the line in the input pane (the edit control's line
// feed); Enter then runs the block as one statement.
TEST_F(Typed, ABlockTypedWithCtrlEnterBetweenItsLinesRunsOnEnter) {
  const auto ctrlEnter = [] {
    win32::test::HoldKey(VK_CONTROL, true);
    win32::test::PressKey(VK_RETURN);
    win32::test::HoldKey(VK_CONTROL, false);
  };
  Type(console, "for i in range(3):");
  ctrlEnter();
  Type(console, "    print(i * 10)");
  ctrlEnter();
  Type(console, "    typed_block = i");
  EXPECT_EQ(TextOf(InputPane()), "for i in range(3):\r\n    print(i * 10)\r\n    typed_block = i");
  EXPECT_EQ(Main("typed_block"), "None");  // nothing ran yet
  Type(console, "\n");
  EXPECT_EQ(Stream("stdout"), "0\n10\n20\n");
  EXPECT_EQ(Stream("stderr"), "");
  EXPECT_EQ(Main("typed_block"), "2");
  EXPECT_EQ(TextOf(InputPane()), "");
  // The block comes back whole, and runs again.
  win32::test::PressKey(VK_UP, true);
  EXPECT_EQ(TextOf(InputPane()), "for i in range(3):\r\n    print(i * 10)\r\n    typed_block = i");
  Type(console, "\n");
  EXPECT_EQ(Stream("stdout"), "0\n10\n20\n");
}

// A recalled line is typed on at its end: the caret stands after it.
TEST_F(Typed, AltUpAndDownLeaveTheCaretAtTheEndOfTheRecalledLine) {
  Type(console, "typed_c = 1\n");
  Type(console, "typed_cc = 22\n");
  for (const WPARAM key : {VK_UP, VK_UP, VK_DOWN}) {
    win32::test::PressKey(key, true);
    const int length = GetWindowTextLengthA(InputPane());
    DWORD start = 0, end = 0;
    SendMessageA(InputPane(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, static_cast<DWORD>(length)) << TextOf(InputPane());
    EXPECT_EQ(end, static_cast<DWORD>(length)) << TextOf(InputPane());
  }
  Type(console, "3\n");  // typed after the recalled "typed_cc = 22"
  EXPECT_EQ(Main("typed_cc"), "223");
}

TEST_F(Typed, DroppedPyFilesBecomeAnExecfileLineThatEnterRuns) {
  velto::testing::WriteFileText("Job.PY", "typed_dropped = __name__\n");
  const std::string path = velto::testing::ScratchDirectory() + "/Job.PY";
  EXPECT_TRUE(win32::test::DropFiles(InputPane(), {path, "/elsewhere/other.py"}));
  EXPECT_EQ(TextOf(InputPane()), "execfile(\"" + path + "\")");
  EXPECT_EQ(Main("typed_dropped"), "None");  // not run yet
  Type(console, "\n");
  EXPECT_EQ(Stream("stderr"), "");
  EXPECT_EQ(Main("typed_dropped"), "'__main__'");
}

TEST_F(Typed, OtherDroppedFilesAndShortNamesChangeNothing) {
  SetWindowTextA(InputPane(), "typed_kept = 1");
  for (const char* path : {"/data/notes.txt", "py", "y", "", "/data/script.pyc"}) {
    EXPECT_TRUE(win32::test::DropFiles(InputPane(), {path}));
    EXPECT_EQ(TextOf(InputPane()), "typed_kept = 1") << path;
  }
  // A path longer than the 512-byte buffer would be cut: it is ignored.
  EXPECT_TRUE(win32::test::DropFiles(InputPane(), {"/" + std::string(520, 'd') + "/x.py"}));
  EXPECT_EQ(TextOf(InputPane()), "typed_kept = 1");
  // The output pane takes no files.
  EXPECT_FALSE(win32::test::DropFiles(AsWindow(console)->GetOutputPane(), {"/a/b.py"}));
}

// A drop without files leaves the line alone. The drop before it, on
// another console's pane, leaves a script's path where the path buffer lies:
// a drop that read the buffer without a file in it took that path up.
TEST_F(Typed, ADropWithoutFilesDoesNothing) {
  V_Console* other = Make("Other");
  HWND otherPane = AsWindow(other)->GetInputPane();
  SetWindowTextA(otherPane, "typed_kept = 1");
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(win32::test::DropFiles(InputPane(), {"/data/first.py"}));
    EXPECT_TRUE(win32::test::DropFiles(otherPane, {}));
    EXPECT_EQ(TextOf(otherPane), "typed_kept = 1");
  }
  EXPECT_EQ(TextOf(InputPane()), "execfile(\"/data/first.py\")");
  DestroyConsole(other);
}

TEST_F(Typed, ADroppedPathIsQuotedAsAStringLiteral) {
  const std::string dir = velto::testing::ScratchDirectory() + "/we\"ird\\dir";
  std::filesystem::create_directory(dir);
  velto::testing::WriteFileText(dir + "/it's.py", "typed_quoted = 'ran'\n");
  EXPECT_TRUE(win32::test::DropFiles(InputPane(), {dir + "/it's.py"}));
  EXPECT_EQ(TextOf(InputPane()),
            "execfile(\"" + velto::testing::ScratchDirectory() + "/we\\\"ird\\\\dir/it's.py\")");
  Type(console, "\n");
  EXPECT_EQ(Stream("stderr"), "");
  EXPECT_EQ(Main("typed_quoted"), "'ran'");
}

}  // namespace
