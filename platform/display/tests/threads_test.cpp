// Which thread reads the screen's events: the one that owns the windows on
// it. A thread that only passes through the display (a worker waiting in a
// send) never takes the role; when the owner's windows are gone, or it ends,
// the maker of the next window alive has it. The role is decided the same
// way whichever driver serves, so this runs headless.
#include "platform/display/display.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Turns taken by the test's threads, in order.
class Turns {
public:
  void Await(int turn) {
    while (turn_.load() < turn) std::this_thread::yield();
  }
  void Pass() { ++turn_; }

private:
  std::atomic<int> turn_{0};
};

display::WindowId MakeWindow() {
  display::WindowSpec spec;
  spec.width = 20;
  spec.height = 10;
  return display::CreateWindow(spec);
}

TEST(EventThread, BelongsToTheThreadThatOwnsTheWindows) {
  // Nobody owns a window yet: a thread that asks takes nothing.
  bool workerReads = true;
  std::thread([&] { workerReads = display::IsEventThread(); }).join();
  EXPECT_FALSE(workerReads);
  EXPECT_FALSE(display::IsEventThread());

  Turns turns;
  bool firstReads = false, firstReadsAfterSecond = false;
  bool secondReadsWhileFirst = true, secondReadsAfterFirst = false;
  bool mainReads = true;
  std::thread first([&] {
    const display::WindowId window = MakeWindow();
    firstReads = display::IsEventThread();
    turns.Pass();  // 1
    turns.Await(3);
    firstReadsAfterSecond = display::IsEventThread();
    display::DestroyWindow(window);
    turns.Pass();  // 4
  });
  std::thread second([&] {
    turns.Await(1);
    const display::WindowId window = MakeWindow();
    secondReadsWhileFirst = display::IsEventThread();
    turns.Pass();  // 2
    turns.Await(4);
    secondReadsAfterFirst = display::IsEventThread();
    display::DestroyWindow(window);
  });
  turns.Await(2);
  mainReads = display::IsEventThread();
  turns.Pass();  // 3
  first.join();
  second.join();
  EXPECT_TRUE(firstReads);
  EXPECT_FALSE(secondReadsWhileFirst);
  EXPECT_TRUE(firstReadsAfterSecond);
  EXPECT_FALSE(mainReads);
  EXPECT_TRUE(secondReadsAfterFirst);
  // Every window gone: nobody reads.
  EXPECT_FALSE(display::IsEventThread());
}

// A thread that made a window and ended without destroying it leaves the
// role to the maker of the next window alive.
TEST(EventThread, PassesOnWhenItsThreadEnds) {
  Turns turns;
  display::WindowId left = 0;
  bool leaverReads = false;
  std::thread leaver([&] {
    left = MakeWindow();
    leaverReads = display::IsEventThread();
    turns.Pass();  // 1
    turns.Await(2);
  });
  turns.Await(1);
  const display::WindowId mine = MakeWindow();
  EXPECT_FALSE(display::IsEventThread());
  turns.Pass();  // 2
  leaver.join();
  EXPECT_TRUE(leaverReads);
  EXPECT_TRUE(display::IsEventThread());
  display::DestroyWindow(mine);
  display::DestroyWindow(left);
  EXPECT_FALSE(display::IsEventThread());
}

}  // namespace
