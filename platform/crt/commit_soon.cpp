// _commit_soon (crt.h): commits on a thread of the stand-in, so that a
// caller who writes often (the log) never waits for the disk.
//
// The committing thread starts with the first commit asked for, syncs every
// descriptor asked for since its last round, and rests 100 ms after each
// round, so a descriptor is synced at most every 100 ms. It sleeps while
// nothing is due. When the process ends (or the library that holds this code
// is unloaded) an exit handler stops the thread, which syncs what is still
// due first; commits asked for after that are made at once.
//
// Fork: the child has no committing thread; the lock is held across the
// fork (internal::CommitterBeforeFork and the like, installed with the
// descriptor table's handlers), and the child starts a thread of its own
// when it first needs one.
#include "platform/crt/crt.h"

#include "platform/crt/internal.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <new>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace crt {
namespace {

constexpr int kRestMs = 100;

struct Due {
  int fd;
  bool dirty;    // written since its last sync began
  bool syncing;  // the thread is syncing it right now
};

// Never destroyed: descriptors are committed from destructors of the
// libraries, after the exit handler.
struct Committer {
  std::mutex mutex;
  std::vector<Due> due;
  int wake = -1;         // eventfd that ends the thread's sleep or rest
  bool running = false;  // this process has a committing thread
  bool idle = false;     // the thread sleeps until woken
  bool stopped = false;  // the process is ending: commit at once
  bool exitHandlerInstalled = false;
  pthread_t thread{};
};

Committer& TheCommitter() {
  static Committer* committer = new Committer;
  return *committer;
}

void Wake(int wake) {
  const uint64_t one = 1;
  while (::write(wake, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

// Waits until woken, or for ms milliseconds (-1: no limit).
void Sleep(int wake, int ms) {
  pollfd p{wake, POLLIN, 0};
  if (::poll(&p, 1, ms) > 0) {
    uint64_t count;
    while (::read(wake, &count, sizeof count) < 0 && errno == EINTR) {
    }
  }
}

long MillisecondsSince(const timespec& start) {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

void* CommitLoop(void*) {
  Committer& c = TheCommitter();
  std::vector<int> round;
  for (;;) {
    int wake;
    {
      std::unique_lock<std::mutex> lock(c.mutex);
      round.clear();
      for (Due& d : c.due) {
        if (!d.dirty) continue;
        d.dirty = false;
        d.syncing = true;
        round.push_back(d.fd);  // capacity kept from earlier rounds
      }
      wake = c.wake;
      if (round.empty()) {
        if (c.stopped) return nullptr;
        c.idle = true;
      }
    }
    if (round.empty()) {
      Sleep(wake, -1);
      continue;
    }
    timespec start;
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (int fd : round) _commit(fd);
    bool stopped;
    {
      std::lock_guard<std::mutex> lock(c.mutex);
      for (Due& d : c.due) d.syncing = false;
      stopped = c.stopped;
    }
    // Rest, unless the process is ending.
    for (long rested; !stopped && (rested = MillisecondsSince(start)) < kRestMs;) {
      Sleep(wake, static_cast<int>(kRestMs - rested));
      std::lock_guard<std::mutex> lock(c.mutex);
      stopped = c.stopped;
    }
  }
}

void StopCommitting() {
  Committer& c = TheCommitter();
  bool running;
  int wake;
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    c.stopped = true;
    running = c.running;
    wake = c.wake;
  }
  if (running) {
    Wake(wake);
    ::pthread_join(c.thread, nullptr);  // it syncs what is due before it ends
  }
  // The library may be unloaded now: its descriptor goes with it.
  std::lock_guard<std::mutex> lock(c.mutex);
  c.running = false;
  if (c.wake >= 0) ::close(c.wake);
  c.wake = -1;
}

// Called with the lock held; false when no thread could be started.
bool StartThread(Committer& c) {
  if (!c.exitHandlerInstalled) {
    if (std::atexit(StopCommitting) != 0) return false;
    c.exitHandlerInstalled = true;
  }
  if (c.wake < 0) c.wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (c.wake < 0) return false;
  // The thread takes no signals: they stay with the program's own threads.
  sigset_t all, before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &before);
  c.running = ::pthread_create(&c.thread, nullptr, CommitLoop, nullptr) == 0;
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return c.running;
}

}  // namespace

int _commit_soon(int fd) {
  Committer& c = TheCommitter();
  int wake = -1;
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.stopped) return _commit(fd);
    auto it = std::find_if(c.due.begin(), c.due.end(), [&](const Due& d) { return d.fd == fd; });
    if (it == c.due.end()) {
      try {
        c.due.push_back({fd, false, false});
      } catch (const std::bad_alloc&) {
        return _commit(fd);
      }
      it = c.due.end() - 1;
    }
    if (it->dirty && c.running) return 0;  // the next round takes it
    it->dirty = true;
    if (!c.running && !StartThread(c)) {
      it->dirty = false;
      return _commit(fd);
    }
    if (c.idle) {
      c.idle = false;
      wake = c.wake;
    }
  }
  if (wake >= 0) Wake(wake);
  return 0;
}

namespace internal {

void CommitterBeforeFork() { TheCommitter().mutex.lock(); }
void CommitterAfterForkInParent() { TheCommitter().mutex.unlock(); }
void CommitterAfterForkInChild() {
  Committer& c = TheCommitter();
  c.running = false;
  c.idle = false;
  for (Due& d : c.due) d.syncing = false;
  if (c.wake >= 0) ::close(c.wake);  // the parent's thread still uses its own
  c.wake = -1;
  c.mutex.unlock();
}

void ForgetCommitSoon(int fd) {
  Committer& c = TheCommitter();
  for (;;) {
    bool dirty = false;
    bool gone = false;
    {
      std::lock_guard<std::mutex> lock(c.mutex);
      auto it = std::find_if(c.due.begin(), c.due.end(), [&](const Due& d) { return d.fd == fd; });
      if (it == c.due.end()) return;
      if (!it->syncing) {
        dirty = it->dirty;
        c.due.erase(it);
        gone = true;
      }
    }
    if (gone) {
      if (!dirty) return;
      const int error = errno;
      _commit(fd);
      errno = error;
      return;
    }
    // The thread syncs fd right now; the descriptor stays open until it is
    // done.
    const timespec pause{0, 1000000};
    ::nanosleep(&pause, nullptr);
  }
}

}  // namespace internal
}  // namespace crt
