#include "base/DEBUG/message.h"
#include "base/DEBUG/vassert.h"
#include "testing/recording_channel.h"
#include "platform/win32/win32.h"
#include "testing/scratch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

using velto::testing::ReadFileText;

using velto::testing::RecordingChannel;
using velto::testing::ScopedChannel;

namespace {

// The library opened "DefCh.txt" in the directory the program started in,
// before any test moved into its scratch directory.
const std::string g_defaultLog = (std::filesystem::current_path() / "DefCh.txt").string();

// Takes the default channel out of mout for a test that needs a list of its
// own channels, and puts it back (as the only channel besides the test's
// own, which the test takes out first).
class WithoutDefaultChannel {
public:
  WithoutDefaultChannel() : channel_(mout.DisconnectChannel(V_Name("DefaultChannel"))) {}
  ~WithoutDefaultChannel() { mout.Add(channel_); }

private:
  V_MessageChannel* channel_;
};

TEST(Mout, TextReachesTheDefaultLogAsCarriageReturnLineFeed) {
  ASSERT_TRUE(velto::testing::FileExists(g_defaultLog));
  const std::string before = ReadFileText(g_defaultLog);
  mout << "x\n";
  const std::string after = ReadFileText(g_defaultLog);
#ifdef VELTO_EARLY_BUILD
  // The early build writes the log in blocks: nothing is on disk yet.
  EXPECT_EQ(after, before);
#else
  EXPECT_EQ(after, before + "x\r\n");
#endif
}

TEST(Mout, RoutingOverOpenClosedNamedAndMissingChannels) {
  WithoutDefaultChannel alone;
  EXPECT_EQ(mout.Message("t"), 0u);  // empty list

  auto* closed = new RecordingChannel("Closed", false);
  auto* open = new RecordingChannel("Open");
  mout.Add(closed);
  EXPECT_EQ(mout.Message("t"), 0u);  // only closed channels
  mout.Add(open);
  EXPECT_EQ(mout.Message("a"), 1u);
  EXPECT_EQ(mout.Message("b", V_Name("Closed")), 0u);
  EXPECT_EQ(mout.Message("c", V_Name("Open")), 1u);
  EXPECT_EQ(mout.Message("d", V_Name("None")), 0u);
  EXPECT_EQ(mout.Message('e'), 1u);
  EXPECT_EQ(mout.Message('f', V_Name("Open")), 1u);
  mout << "g" << 'h';  // two messages
  EXPECT_EQ(open->Texts(), (std::vector<std::string>{"a", "c", "e", "f", "g", "h"}));
  EXPECT_TRUE(closed->Texts().empty());

  EXPECT_EQ(mout.OpenChannel(V_Name("None")), 0u);
  EXPECT_EQ(mout.CloseChannel(V_Name("None")), 0u);
  EXPECT_EQ(mout.DisconnectChannel(V_Name("None")), nullptr);
  EXPECT_EQ(mout.CloseChannel(V_Name("Open")), 1u);
  EXPECT_EQ(mout.Message("i"), 0u);
  EXPECT_EQ(mout.OpenChannel(V_Name("Closed")), 1u);
  EXPECT_EQ(mout.Message("j"), 1u);
  EXPECT_EQ(closed->Texts(), std::vector<std::string>{"j"});

  // A disconnected channel gets nothing more, and deleting it leaves mout working.
  EXPECT_EQ(mout.DisconnectChannel(V_Name("Closed")), closed);
  delete closed;
  mout.OpenChannel(V_Name("Open"));
  EXPECT_EQ(mout.Message("k"), 1u);
  EXPECT_EQ(open->Texts().back(), "k");
  EXPECT_EQ(mout.DisconnectChannel(V_Name("Open")), open);
  delete open;
  EXPECT_EQ(mout.Message("l"), 0u);
}

TEST(Mout, ANameReachesOnlyTheFirstChannelWithIt) {
  ScopedChannel<RecordingChannel> first("Twin");
  ScopedChannel<RecordingChannel> second("Twin");
  mout.Message("one", V_Name("Twin"));
  mout << "all";
  EXPECT_EQ(first->Texts(), (std::vector<std::string>{"one", "all"}));
  EXPECT_EQ(second->Texts(), (std::vector<std::string>{"all"}));
}

TEST(MessageChannel, BaseChannelDoesNothing) {
  V_MessageChannel plain(V_Name("Plain"));
  EXPECT_EQ(plain.Open(), 0u);
  EXPECT_EQ(plain.Close(), 0u);
  EXPECT_EQ(plain.Message("x"), 0u);
  EXPECT_EQ(V_MessageChannel().Id(), V_Name(""));
#ifndef VELTO_EARLY_BUILD
  EXPECT_EQ(plain == V_MessageChannel(V_Name("Plain")), 1u);
  EXPECT_EQ(plain == V_MessageChannel(V_Name("Other")), 0u);
#endif
}

TEST(ChannelOFile, WritesTextModeWhileOpen) {
  {
    V_ChannelOFile file(V_Name("F"), "log.txt");
    EXPECT_EQ(file.Message("a\nb"), 1u);  // open from the start
    EXPECT_EQ(file.Close(), 1u);
    EXPECT_EQ(file.Message("lost"), 0u);
    EXPECT_EQ(file.Open(), 1u);
    EXPECT_EQ(file.Message("\n"), 1u);
#ifndef VELTO_EARLY_BUILD
    EXPECT_EQ(ReadFileText("log.txt"), "a\r\nb\r\n");  // flushed per message
#endif
  }
  EXPECT_EQ(ReadFileText("log.txt"), "a\r\nb\r\n");
}

// A log file that cannot be created loses its messages without a report.
TEST(ChannelOFile, UncreatableFileLosesMessagesQuietly) {
  std::filesystem::create_directory("dir");
  V_ChannelOFile file(V_Name("F"), "dir");
  EXPECT_EQ(file.Message("x\n"), 1u);
  EXPECT_TRUE(std::filesystem::is_directory("dir"));
}

// A channel may log through mout from inside its own Message, and may change
// the list while mout delivers: every other channel still gets the text once.
class ReentrantChannel : public RecordingChannel {
public:
  using RecordingChannel::RecordingChannel;
  unsigned int Message(const char* text) override {
    if (!RecordingChannel::Message(text)) return 0;
    if (std::strcmp(text, "leave") == 0) {
      delete mout.DisconnectChannel(Id());  // takes itself out: nothing of it is used afterwards
      return 1;
    }
    if (std::strcmp(text, "nested") != 0) mout.Message("nested", V_Name("Tail"));
    return 1;
  }
};

TEST(Mout, ChannelsMayLogAndLeaveFromInsideMessage) {
  WithoutDefaultChannel alone;
  auto* head = new RecordingChannel("Head");
  auto* reentrant = new ReentrantChannel("Reentrant");
  auto* tail = new RecordingChannel("Tail");
  mout.Add(head);
  mout.Add(reentrant);
  mout.Add(tail);
  mout << "t";
  EXPECT_EQ(reentrant->Texts(), std::vector<std::string>{"t"});
  EXPECT_EQ(tail->Texts(), (std::vector<std::string>{"nested", "t"}));
  mout << "leave";
  EXPECT_EQ(head->Texts(), (std::vector<std::string>{"t", "leave"}));
  EXPECT_EQ(tail->Texts(), (std::vector<std::string>{"nested", "t", "leave"}));
  EXPECT_EQ(mout.DisconnectChannel(V_Name("Reentrant")), nullptr);
  delete mout.DisconnectChannel(V_Name("Head"));
  delete mout.DisconnectChannel(V_Name("Tail"));
}

TEST(Vararg, FormatsWholeTextsOfAnyLength) {
  EXPECT_STREQ(vararg("%s-%d-%c", "ab", 42, 'z'), "ab-42-z");
  // Around the first buffer's size, and far beyond it: the line feed that
  // ends a diagnostic is never lost.
  for (size_t length : {1022u, 1023u, 1024u, 1100u, 2000u, 100000u, 5u}) {
    const std::string path(length, 'q');
    const std::string result = vararg("ReadCSV() -> No se ha podido abrir el archivo %s.\n",
                                      path.c_str());
    EXPECT_EQ(result, "ReadCSV() -> No se ha podido abrir el archivo " + path + ".\n") << length;
  }
}

TEST(Vararg, TheThreadsLastResultMayBeAnArgument) {
  const std::string long_text(3000, 'w');
  const char* first = vararg("<%s>", long_text.c_str());
  EXPECT_EQ(std::string(vararg("%s and %d", first, 7)), "<" + long_text + "> and 7");
  const char* shortText = vararg("%s", "x");
  EXPECT_STREQ(vararg("[%s][%s]", shortText, shortText), "[x][x]");
}

TEST(Vararg, ALongDiagnosticReachesTheChannelWhole) {
  WithoutDefaultChannel alone;
  ScopedChannel<RecordingChannel> log("LongLog");
  const std::string name(1100, 'f');
  mout << vararg("Vtexxc -> Unknown format %s\n", name.c_str());
  mout << "next line\n";
  EXPECT_EQ(log->Texts(), (std::vector<std::string>{"Vtexxc -> Unknown format " + name + "\n",
                                                     "next line\n"}));
}

TEST(Vararg, EachThreadHasItsOwnBuffer) {
  const char* mine = vararg("main %d", 1);
  std::string theirs;
  std::thread([&theirs, mine] {
    const char* result = vararg("worker %d", 2);
    EXPECT_NE(result, mine);
    theirs = result;
  }).join();
  EXPECT_STREQ(mine, "main 1");
  EXPECT_EQ(theirs, "worker 2");
}

TEST(OutputWin32Error, SendsTheTextAndTheSystemMessage) {
  WithoutDefaultChannel alone;
  ScopedChannel<RecordingChannel> log("Win32Log");
  SetLastError(ENOENT);
  OutputWin32Error("open: ");
  SetLastError(0x7fff0000);  // no text for this code
  OutputWin32Error("odd: ");
  EXPECT_EQ(log->Texts(),
            (std::vector<std::string>{"open: ", "No such file or directory\n", "odd: "}));
}

TEST(DebugAssertion, NamesTheConditionFileAndLine) {
  // The default death test style forks: a re-executed test program would
  // load the library again and truncate this program's log.
  const void* db = nullptr;
  const int line = __LINE__ + 1;
  EXPECT_DEATH(V_ASSERT(db!=NULL),
               "Assertion failed: db!=NULL, file .*message_test\\.cpp, line " + std::to_string(line));
}

// Several threads log through mout at once; every line arrives whole, in
// each thread's order.
TEST(Mout, LinesFromManyThreadsStayWhole) {
  constexpr int kThreads = 6;
  constexpr int kLines = 300;
  {
    ScopedChannel<V_ChannelOFile> file("ThreadLog", "threads.txt");
    std::vector<std::thread> threads;
    std::promise<void> start;
    std::shared_future<void> go = start.get_future().share();
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([t, go] {
        go.wait();
        for (int i = 0; i < kLines; ++i) {
          mout << vararg("thread %d line %03d %s\n", t, i, "the quick brown fox jumps over");
        }
      });
    }
    start.set_value();
    for (auto& thread : threads) thread.join();
  }  // the channel is taken out and deleted: the early build writes it out now

  const std::string log = ReadFileText("threads.txt");
  std::map<int, int> nextLine;
  size_t at = 0;
  int lines = 0;
  while (at < log.size()) {
    const size_t end = log.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "unterminated tail: " << log.substr(at);
    const std::string line = log.substr(at, end - at);
    int t = -1, i = -1;
    char rest[64] = {};
    ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d %63[^\r\n]", &t, &i, rest), 3) << line;
    EXPECT_EQ(line, std::string(vararg("thread %d line %03d %s", t, i, "the quick brown fox jumps over")));
    EXPECT_EQ(i, nextLine[t]++) << line;
    at = end + 2;
    ++lines;
  }
  EXPECT_EQ(lines, kThreads * kLines);
}

}  // namespace
