// The queue that carries log text from any thread to the console window's
// thread: order kept, writers never wait, nothing delivered off that thread.
#include "textool/queuedchannel.h"

#include "platform/mfc/mfc.h"
#include "testing/recording_channel.h"
#include "testing/scratch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using velto::testing::RecordingChannel;

// The window's channel: records its texts and any text handed to it off the
// user-interface thread.
class WindowChannel : public RecordingChannel {
public:
  WindowChannel() : RecordingChannel("Salida", /*open=*/false) {}
  unsigned int Message(const char* text) override {
    if (!AfxIsUiThread()) offThread.fetch_add(1);
    return RecordingChannel::Message(text);
  }
  std::atomic<int> offThread{0};
};

class QueuedChannelTest : public ::testing::Test {
protected:
  void SetUp() override {
    AfxSetUiThread();
    AfxPumpMessages();
    ASSERT_EQ(1u, channel.Open());
  }
  void TearDown() override { AfxPumpMessages(); }
  WindowChannel window;
  CQueuedChannel channel{&window};
};

TEST_F(QueuedChannelTest, TakesTheWindowsNameAndOpensAndClosesIt) {
  EXPECT_STREQ("Salida", static_cast<const char*>(channel.Id()));
  EXPECT_EQ(1u, channel.Message("shown\n"));
  EXPECT_EQ(1u, channel.Close());
  EXPECT_EQ(0u, channel.Message("not shown\n"));
  std::thread([&] { EXPECT_EQ(0u, channel.Message("nor this\n")); }).join();
  EXPECT_EQ(0, channel.Pending());
  AfxPumpMessages();
  EXPECT_EQ(std::vector<std::string>{"shown\n"}, window.Texts());
  EXPECT_EQ(1u, channel.Open());
  EXPECT_EQ(1u, channel.Message("again\n"));
  EXPECT_EQ((std::vector<std::string>{"shown\n", "again\n"}), window.Texts());
}

// A worker's text waits in the queue until the window's thread serves it;
// that thread's own text goes after what was queued before it.
TEST_F(QueuedChannelTest, OtherThreadsQueueAndTheWindowThreadKeepsTheOrder) {
  EXPECT_EQ(1u, channel.Message("ui 1\n"));
  std::thread worker([&] {
    EXPECT_EQ(1u, channel.Message("worker 1\n"));
    EXPECT_EQ(1u, channel.Message("worker 2\n"));
  });
  worker.join();  // ends without anyone serving this thread
  EXPECT_EQ(std::vector<std::string>{"ui 1\n"}, window.Texts());
  EXPECT_EQ(2, channel.Pending());
  EXPECT_EQ(1, AfxPendingCalls());  // one hand-over carries both texts

  EXPECT_EQ(1u, channel.Message("ui 2\n"));
  EXPECT_EQ(0, channel.Pending());
  EXPECT_EQ((std::vector<std::string>{"ui 1\n", "worker 1\n", "worker 2\n", "ui 2\n"}),
            window.Texts());
  // The hand-over still runs and finds nothing left.
  EXPECT_EQ(1, AfxPumpMessages());
  EXPECT_EQ(4u, window.Texts().size());
  EXPECT_EQ(0, window.offThread.load());
}

TEST_F(QueuedChannelTest, ThePostedHandOverDeliversWhenTheThreadPumps) {
  std::thread([&] {
    for (int i = 0; i < 3; ++i) channel.Message(("line " + std::to_string(i) + "\n").c_str());
  }).join();
  EXPECT_EQ(1, AfxPumpMessages());
  EXPECT_EQ((std::vector<std::string>{"line 0\n", "line 1\n", "line 2\n"}), window.Texts());
  // Drain off the window's thread hands nothing over.
  std::thread([&] {
    channel.Message("late\n");
    EXPECT_EQ(0, channel.Drain());
  }).join();
  EXPECT_EQ(1, channel.Pending());
  EXPECT_EQ(1, channel.Drain());
  EXPECT_EQ("late\n", window.Texts().back());
}

// Several writers at once while the window's thread serves them: each
// writer's lines arrive complete and in its order, all on the window's
// thread.
TEST_F(QueuedChannelTest, ManyWritersWhileTheWindowThreadServes) {
  constexpr int kWriters = 3, kLines = 300;
  std::atomic<int> running{kWriters};
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; i < kLines; ++i) {
        channel.Message((std::to_string(w) + ":" + std::to_string(i) + "\n").c_str());
      }
      running.fetch_sub(1);
    });
  }
  while (running.load() > 0) {
    AfxPumpMessages();
    channel.Message("ui\n");
  }
  for (std::thread& t : writers) t.join();
  AfxPumpMessages();
  EXPECT_EQ(0, channel.Pending());
  std::vector<int> next(kWriters, 0);
  int fromUi = 0;
  for (const std::string& text : window.Texts()) {
    if (text == "ui\n") {
      ++fromUi;
      continue;
    }
    const int w = std::stoi(text.substr(0, text.find(':')));
    ASSERT_EQ(std::to_string(w) + ":" + std::to_string(next[w]) + "\n", text);
    ++next[w];
  }
  EXPECT_EQ(std::vector<int>(kWriters, kLines), next);
  EXPECT_EQ(kWriters * kLines + fromUi, static_cast<int>(window.Texts().size()));
  EXPECT_EQ(0, window.offThread.load());
}

TEST(QueuedChannel, AHandOverPostedBeforeTheChannelWentDoesNothing) {
  AfxSetUiThread();
  WindowChannel window;
  {
    CQueuedChannel channel(&window);
    channel.Open();
    std::thread([&] { channel.Message("dropped\n"); }).join();
    EXPECT_EQ(1, AfxPendingCalls());
  }
  EXPECT_EQ(1, AfxPumpMessages());
  EXPECT_TRUE(window.Texts().empty());
}

// A program without a display shows its console's text on a stream too:
// exactly what the window accepted, in the window's order.
TEST(QueuedChannel, EchoGetsWhatTheWindowAccepted) {
  AfxSetUiThread();
  WindowChannel window;
  std::FILE* echo = std::fopen("echo.txt", "w+");
  ASSERT_NE(nullptr, echo);
  {
    CQueuedChannel channel(&window, echo);
    channel.Message("closed\n");
    channel.Open();
    std::thread([&] { channel.Message("from a worker\n"); }).join();
    channel.Message("from the window's thread\n");
  }
  AfxPumpMessages();  // the hand-over posted for the worker's text
  std::fclose(echo);
  EXPECT_EQ("from a worker\nfrom the window's thread\n", velto::testing::ReadFileText("echo.txt"));
}

}  // namespace
