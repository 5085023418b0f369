// When the log reaches the disk. The later builds write every message out at
// once. The early build writes the log in blocks of the data file's cache
// (16384 bytes); its channel list is an object of the library that, when the
// library goes, deletes the channels still in it, and so writes out what
// their files hold.
#include "base/DEBUG/message.h"
#include "base/datafile.h"
#include "base/tests/early_build.h"
#include "testing/scratch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

using velto::testing::FileExists;
using velto::testing::ReadFileText;

extern char** environ;

namespace {

constexpr size_t kCache = V_ODataFile::kCacheSize;

TEST(ChannelOFile, TextReachesTheDiskAtOnceOrInBlocksPerBuild) {
  const std::string first(kCache - 1, 'a');
  {
    V_ChannelOFile channel(V_Name("F"), "log.txt");
    EXPECT_EQ(channel.Message(first.c_str()), 1u);
    EXPECT_EQ(ReadFileText("log.txt"), kEarlyBuild ? "" : first);
    // The cache is full with this byte: the early build writes out the block.
    EXPECT_EQ(channel.Message("b"), 1u);
    EXPECT_EQ(ReadFileText("log.txt"), first + "b");
    EXPECT_EQ(channel.Message("c\n"), 1u);
    EXPECT_EQ(ReadFileText("log.txt"), kEarlyBuild ? first + "b" : first + "bc\r\n");
  }
  EXPECT_EQ(ReadFileText("log.txt"), first + "bc\r\n");  // destroying the channel writes it out
}

// Two writers of one log in a process (the base libraries of the texture
// tool and of a module it imports): each empties the file at its open, and
// from then on every line goes to the end of the file, whatever the other
// wrote meanwhile. The early build writes its lines out when the channel goes.
TEST(ChannelOFile, TwoWritersOfOneFileAppendTheirLines) {
  {
    V_ChannelOFile first(V_Name("First"), "log.txt");
    EXPECT_EQ(first.Message("lost: the second open empties the file\n"), 1u);
    V_ChannelOFile* second = new V_ChannelOFile(V_Name("Second"), "log.txt");
    EXPECT_EQ(first.Message("one\n"), 1u);
    EXPECT_EQ(second->Message("two, a longer line\n"), 1u);
    EXPECT_EQ(first.Message("three\n"), 1u);
    delete second;
  }
  EXPECT_EQ(ReadFileText("log.txt"), kEarlyBuild
                                         ? "two, a longer line\r\n"
                                           "lost: the second open empties the file\r\none\r\nthree\r\n"
                                         : "one\r\ntwo, a longer line\r\nthree\r\n");
}

// Runs the child program of this build in the scratch directory, with a pipe
// each way; the child's pid, or -1.
struct Child {
  pid_t pid = -1;
  int input = -1;   // the child's standard input
  int output = -1;  // the child's standard output
};

Child StartChild(const char* lines = nullptr) {
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0) return {};
  if (pipe(fromChild) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, toChild[1]);
  posix_spawn_file_actions_addclose(&actions, fromChild[0]);
  char program[] = VELTO_LOG_CHILD;
  char count[16] = {};
  if (lines) std::snprintf(count, sizeof count, "%s", lines);
  char* argv[] = {program, lines ? count : nullptr, nullptr};
  Child child;
  if (posix_spawn(&child.pid, program, &actions, nullptr, argv, environ) != 0) child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(toChild[0]);
  close(fromChild[1]);
  child.input = toChild[1];
  child.output = fromChild[0];
  return child;
}

TEST(LogAtProcessEnd, PendingLogWrittenOutAndChannelsDeletedInTheEarlyBuild) {
  Child child = StartChild();
  ASSERT_GT(child.pid, 0);
  char byte = 0;
  ASSERT_EQ(read(child.output, &byte, 1), 1);
  ASSERT_EQ(byte, 'r');

  // The child has logged and waits.
  const std::string line = "pending line\r\n";
  EXPECT_EQ(ReadFileText("DefCh.txt"), kEarlyBuild ? "" : line);
  EXPECT_EQ(ReadFileText("extra.txt"), kEarlyBuild ? "" : line);
  EXPECT_FALSE(FileExists("channel-deleted"));

  ASSERT_EQ(write(child.input, "g", 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
  close(child.input);
  close(child.output);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // The process has ended: the log is whole in every build; only the early
  // build deleted the channels left in its list.
  EXPECT_EQ(ReadFileText("DefCh.txt"), line);
  EXPECT_EQ(ReadFileText("extra.txt"), line);
  EXPECT_EQ(ReadFileText("channel-deleted"), kEarlyBuild ? "deleted" : "");
}

// A process killed at any moment leaves every message it sent in the later
// builds' log (each is in the file before the call returns, though synced to
// disk only shortly after); the early build loses what its cache held.
TEST(LogAtProcessEnd, KilledProcessLeavesEveryMessage) {
  constexpr int kLines = 3000;
  Child child = StartChild("3000");
  ASSERT_GT(child.pid, 0);
  char byte = 0;
  ASSERT_EQ(read(child.output, &byte, 1), 1);
  ASSERT_EQ(byte, 'r');
  ASSERT_EQ(kill(child.pid, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
  close(child.input);
  close(child.output);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  std::string sent;
  for (int i = 1; i <= kLines; ++i) sent += "line " + std::to_string(i) + "\n";
  // The early build's whole cache blocks, of the texts as sent.
  if (kEarlyBuild) sent.resize(sent.size() / kCache * kCache);
  std::string inFile;
  for (char c : sent) inFile += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(ReadFileText("DefCh.txt"), inFile);
}

// A child forked while another thread logs (and so holds the manager and the
// C runtime stand-in's table) logs and saves on; the early build's child
// starts with an empty cache, so that what its parent still has to write is
// written once, by the parent.
TEST(LogAfterFork, ChildrenForkedWhileAnotherThreadLogsGoOn) {
  constexpr int kChildren = 20;
  mout.Add(new V_ChannelOFile(V_Name("Busy"), "busy.txt"));
  mout.Add(new V_ChannelOFile(V_Name("Forked"), "fork.txt"));
  mout.Message("parent\n", V_Name("Forked"));
  std::atomic<bool> stop{false};
  std::thread logger([&] {
    while (!stop) mout.Message("busy\n", V_Name("Busy"));
  });
  for (int i = 0; i < kChildren; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      mout.Message("child\n", V_Name("Forked"));
      delete mout.DisconnectChannel(V_Name("Forked"));  // writes out its file
      _exit(0);
    }
    ASSERT_GT(pid, 0);
    // A guard against a child that hangs, not a measure of time: a child
    // saves its file, whose flush to disk can take seconds on a busy machine.
    int status = -1;
    for (int waited = 0; waited < 12000 && waitpid(pid, &status, WNOHANG) == 0; ++waited) {
      usleep(10000);
    }
    if (!WIFEXITED(status)) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child " << i << " hung";
  }
  stop = true;
  logger.join();
  delete mout.DisconnectChannel(V_Name("Busy"));
  delete mout.DisconnectChannel(V_Name("Forked"));
  std::string children;
  for (int i = 0; i < kChildren; ++i) children += "child\r\n";
  EXPECT_EQ(ReadFileText("fork.txt"),
            kEarlyBuild ? children + "parent\r\n" : "parent\r\n" + children);
}

}  // namespace
