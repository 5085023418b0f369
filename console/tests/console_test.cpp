#include "console/tests/console_fixture.h"

#include "testing/recording_channel.h"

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
// in order on one table: each fills the slots it reads.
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

}  // namespace
