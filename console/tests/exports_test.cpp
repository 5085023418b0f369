// The exports for hosts and the module Console, started as a host starts it
// (initConsole), in the embedded interpreter.
#include "console/tests/console_fixture.h"

#include "base/script/pyref.h"
#include "testing/recording_channel.h"
#include "testing/scratch.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using namespace console_test;
using velto::script::PyRef;
using velto::testing::CapturedMessages;
using velto::testing::ReprOrError;

#ifdef VELTO_EARLY_BUILD
constexpr bool kEarlyBuild = true;
#else
constexpr bool kEarlyBuild = false;
#endif

// The library opened "DefCh.txt" in the directory the program started in.
const std::string g_defaultLog = (std::filesystem::current_path() / "DefCh.txt").string();

class Exports : public ConsoleTest {
protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    static const bool started = [] {
      initConsole();
      return !PyErr_Occurred();
    }();
    ASSERT_TRUE(started);
    ASSERT_TRUE(Run("import Console"));
  }
  std::string Call(const std::string& expression) { return ReprOrError(Eval(expression)); }
  void ExpectAScriptThreadLeavesTheInterpreterFree(V_Console* c, const std::string& write);
};

TEST_F(Exports, TheModuleHasItsThreeFunctionsWithTheirDocStrings) {
  EXPECT_EQ(Call("Console.ShowConsole.__doc__"), "'ShowConsole(int sw) \\n Muestra/oculta la consola.\\n'");
  EXPECT_EQ(Call("Console.ConsoleVisible.__doc__"),
            "'ConsoleVisible() \\n Indica si la consola es visible.\\n'");
  EXPECT_EQ(Call("Console.ConsoleOutput.__doc__"),
            "'ConsoleOutput(string texto) \\n Muestra texto por la consola.\\n'");
  EXPECT_EQ(Call("sorted(n for n in dir(Console) if not n.startswith('_'))"),
            "['ConsoleOutput', 'ConsoleVisible', 'ShowConsole']");
  EXPECT_EQ(Call("Console.__doc__"), "None");
}

TEST_F(Exports, WithoutACurrentConsoleShowDoesNothingAndVisibleIsZero) {
  V_Console* c = Make("Gone");
  DestroyConsole(c);
  EXPECT_EQ(Call("Console.ShowConsole(1)"), "None");
  EXPECT_EQ(Call("Console.ConsoleVisible()"), "0");
  CapturedMessages log;
  EXPECT_EQ(Call("Console.ConsoleOutput('still logged\\n')"), "1");
  EXPECT_EQ(log.Take(), "still logged\n");
}

TEST_F(Exports, ShowConsoleHidesAndShowsTheCurrentConsoleOnly) {
  V_Console* first = Make("First");
  V_Console* second = Make("Second");  // now current
  mout.Add(second);
  mout.OpenChannel(V_Name("Second"));
  EXPECT_EQ(Call("Console.ConsoleVisible()"), "1");
  EXPECT_EQ(Call("Console.ShowConsole(0)"), "None");
  EXPECT_EQ(Call("Console.ConsoleVisible()"), "0");
  EXPECT_TRUE(first->IsVisible());
  // Hidden, the channel stays open and collects text.
  EXPECT_EQ(Call("Console.ConsoleOutput('hidden\\n')"), "1");
  EXPECT_EQ(Output(second), "hidden\n");
  EXPECT_EQ(Call("Console.ShowConsole(7)"), "None");
  EXPECT_EQ(Call("Console.ConsoleVisible()"), "1");
  // Destroying a console that is not current leaves the current one.
  DestroyConsole(first);
  EXPECT_EQ(Call("Console.ShowConsole(0)"), "None");
  EXPECT_FALSE(second->IsVisible());
  mout.DisconnectChannel(V_Name("Second"));
  DestroyConsole(second);
  EXPECT_EQ(Call("Console.ConsoleVisible()"), "0");
}

TEST_F(Exports, WrongArgumentsRaiseTheParsersErrorsAndChangeNothing) {
  V_Console* c = Make("Args");
  // The formats carry no function name, so neither do the texts.
  EXPECT_EQ(Call("Console.ShowConsole('0')"),
            "TypeError: 'str' object cannot be interpreted as an integer");
  EXPECT_TRUE(c->IsVisible());
  EXPECT_EQ(Call("Console.ShowConsole()"),
            "TypeError: function takes exactly 1 argument (0 given)");
  EXPECT_EQ(Call("Console.ConsoleVisible(1)"),
            "TypeError: function takes exactly 0 arguments (1 given)");
  EXPECT_EQ(Call("Console.ConsoleOutput(5)"),
            "TypeError: argument 1 must be str, not int");
  EXPECT_EQ(Call("Console.ConsoleOutput('\\u0100')").substr(0, 19), "UnicodeEncodeError:");
  DestroyConsole(c);
}

TEST_F(Exports, ConsoleOutputReachesEveryOpenChannelAndTheLog) {
  CapturedMessages log;
  EXPECT_EQ(Call("Console.ConsoleOutput('caf\\xe9 au log\\n')"), "1");
  EXPECT_EQ(log.Take(), "caf\xE9 au log\n");
  // The early build writes its log in blocks; the later one at once.
  if (!kEarlyBuild) {
    const std::string text = velto::testing::ReadFileText(g_defaultLog);
    const std::string line = "caf\xE9 au log\r\n";
    ASSERT_GE(text.size(), line.size());
    EXPECT_EQ(text.substr(text.size() - line.size()), line);
  }
}

TEST_F(Exports, AFailedWindowLeavesAConsoleThatCannotOpen) {
  // A parent that does not exist: no window.
  V_Console* c = Make("Broken", reinterpret_cast<HWND>(0xdead0));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(AsWindow(c)->GetWindow(), nullptr);
  EXPECT_EQ(c->Show(), 0);
  EXPECT_EQ(c->Hide(), 0);
  EXPECT_EQ(c->IsVisible(), 0);
  mout.Add(c);
  EXPECT_EQ(mout.OpenChannel(V_Name("Broken")), 0u);
  EXPECT_EQ(c->Message("x"), 0u);
  EXPECT_EQ(Call("Console.ConsoleVisible()"), "0");
  DestroyConsole(c);  // takes it out of mout too
  EXPECT_EQ(mout.DisconnectChannel(V_Name("Broken")), nullptr);
}

#ifndef VELTO_EARLY_BUILD
TEST_F(Exports, AChildConsoleStaysHiddenUntilItIsOpened) {
  HWND parent = CreateWindowA("edit", "host", WS_POPUP | WS_VISIBLE, 100, 100, 640, 480, nullptr,
                              nullptr, nullptr, nullptr);
  V_Console* c = CreateConsole(parent, "Child", 5, 6, 200, 100, 1);
  HWND window = AsWindow(c)->GetWindow();
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), WS_CHILD);
  EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongA(window, GWL_HWNDPARENT)), parent);
  EXPECT_EQ(c->IsVisible(), 0);
  mout.Add(c);
  EXPECT_EQ(mout.OpenChannel(V_Name("Child")), 1u);
  EXPECT_NE(c->IsVisible(), 0);
  RECT screen{};
  GetWindowRect(window, &screen);
  EXPECT_EQ(screen.left, 105);
  EXPECT_EQ(screen.top, 106);
  EXPECT_EQ(mout.CloseChannel(V_Name("Child")), 1u);
  EXPECT_EQ(c->IsVisible(), 0);
  mout.DisconnectChannel(V_Name("Child"));
  DestroyConsole(c);
  DestroyWindow(parent);
}
#endif

// A module function that logs through `mout` while it holds the interpreter,
// as library errors are reported from other modules' functions.
PyObject* LogHoldingTheInterpreter(PyObject*, PyObject* text) {
  const char* bytes = PyUnicode_AsUTF8(text);
  if (!bytes) return nullptr;
  mout << bytes;
  Py_RETURN_NONE;
}
PyMethodDef g_logHoldingTheInterpreter = {"log_holding_the_interpreter", LogHoldingTheInterpreter,
                                          METH_O, nullptr};

// A script thread's text waits for the window's thread; meanwhile that thread
// may need the interpreter (a typed line that sleeps or waits), so the writer
// must leave the interpreter free while it waits, whichever way its text
// reaches `mout`.
void Exports::ExpectAScriptThreadLeavesTheInterpreterFree(V_Console* c, const std::string& write) {
  SCOPED_TRACE(write);
  // The writer writes once it is told to, so that starting it cannot wait
  // for a writer that already waits.
  ASSERT_TRUE(Run("import threading\n"
                  "go = threading.Event()\n"
                  "def write():\n"
                  "    go.wait()\n"
                  "    " + write + "('from a script thread\\n')\n"
                  "writer = threading.Thread(target=write)\n"
                  "writer.start()\n"
                  "go.set()\n"));
  PyThreadState* self = PyEval_SaveThread();
  // The writer is inside the console's Message, waiting for this thread.
  win32::test::WaitForPendingSend();
  std::atomic<bool> interpreterTaken{false};
  std::thread other([&] {
    const PyGILState_STATE state = PyGILState_Ensure();
    interpreterTaken = true;
    PyGILState_Release(state);
  });
  // Without serving the send: the other thread gets the interpreter only when
  // the waiting writer does not hold it (bounded, so a fault fails, not hangs).
  for (int i = 0; i < 1000 && !interpreterTaken; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const bool takenWhileWriterWaited = interpreterTaken;
  // Now the text is taken in; then the writer ends on its own.
  win32::WaitServingSends(
      [](void* console) {
        return Output(static_cast<V_Console*>(console)) == "from a script thread\n";
      },
      c);
  other.join();
  PyEval_RestoreThread(self);
  ASSERT_TRUE(Run("writer.join()"));
  EXPECT_TRUE(takenWhileWriterWaited);
  EXPECT_EQ(Output(c), "from a script thread\n");
}

TEST_F(Exports, ConsoleOutputOfAScriptThreadLeavesTheInterpreterFree) {
  V_Console* c = Make("Threads");
  mout.Add(c);
  mout.OpenChannel(V_Name("Threads"));
  ExpectAScriptThreadLeavesTheInterpreterFree(c, "Console.ConsoleOutput");
  mout.DisconnectChannel(V_Name("Threads"));
  DestroyConsole(c);
}

// Not only ConsoleOutput: any function that logs while it holds the
// interpreter, called from a script thread.
TEST_F(Exports, AnyLogOfAScriptThreadLeavesTheInterpreterFree) {
  V_Console* c = Make("Threads");
  mout.Add(c);
  mout.OpenChannel(V_Name("Threads"));
  PyRef log(PyCFunction_New(&g_logHoldingTheInterpreter, nullptr));
  ASSERT_TRUE(log);
  ASSERT_EQ(PyDict_SetItemString(globals(), "log_holding_the_interpreter", log.get()), 0);
  ExpectAScriptThreadLeavesTheInterpreterFree(c, "log_holding_the_interpreter");
  mout.DisconnectChannel(V_Name("Threads"));
  DestroyConsole(c);
}

// A host's whole use of a console, as the texture tool makes it.
TEST_F(Exports, TheHostSequence) {
  V_Console* c = Make("Salida");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(mout.Add(c), 1u);
  EXPECT_EQ(mout.OpenChannel(V_Name("Salida")), 1u);
  mout << "host says hello\n";
  Type(c, "import Console\n");
  Type(c, "Console.ConsoleOutput('script says %d\\n' % (6 * 7))\n");
  EXPECT_EQ(Output(c), "host says hello\nscript says 42\n");
  EXPECT_EQ(win32::test::TakeDebugOutput(), "host says hello\nscript says 42\n");
  EXPECT_EQ(mout.DisconnectChannel(V_Name("Salida")), c);
  EXPECT_EQ(DestroyConsole(c), 1);
  EXPECT_EQ(Call("Console.ConsoleVisible()"), "0");
}

}  // namespace
