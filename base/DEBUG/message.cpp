#include "base/DEBUG/message.h"

#include "base/DEBUG/vassert.h"
#include "base/ptrarray.h"
#include "platform/crt/crt.h"
#include "platform/win32/win32.h"

#include <algorithm>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <pthread.h>
#include <thread>
#include <vector>

namespace {

// --- the manager's lock ------------------------------------------------------
//
// Serialises every caller of the manager. Recursive, so that a channel may
// log through mout from inside its own Message. A thread that is about to
// wait for another thread's window (a cross-thread SendMessageA) gives the
// lock up completely and takes it back afterwards: the window's thread may be
// waiting for the lock right then, and it must not wait for us while we wait
// for it.
class ManagerLock {
public:
  void Lock() {
    std::unique_lock<std::mutex> guard(mutex_);
    const std::thread::id me = std::this_thread::get_id();
    free_.wait(guard, [&] { return depth_ == 0 || owner_ == me; });
    owner_ = me;
    ++depth_;
  }

  void Unlock() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (--depth_ == 0) {
      owner_ = std::thread::id();
      free_.notify_one();
    }
  }

  // Gives the lock up when the calling thread holds it; returns how deeply
  // it was held (0: not held).
  intptr_t ReleaseAll() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (depth_ == 0 || owner_ != std::this_thread::get_id()) return 0;
    const intptr_t held = depth_;
    depth_ = 0;
    owner_ = std::thread::id();
    free_.notify_one();
    return held;
  }

  // Fork: the forking thread takes the lock before (waiting for any other
  // caller to leave the manager) and gives it back after, in the parent and
  // in the child. The child has no other thread, so none waits on its
  // condition, which starts afresh there.
  void BeforeFork() {
    Lock();
    mutex_.lock();
  }
  void AfterForkInParent() {
    mutex_.unlock();
    Unlock();
  }
  void AfterForkInChild() {
    new (&free_) std::condition_variable;  // no waiter of the parent's threads
    mutex_.unlock();
    Unlock();
  }

  void Reacquire(intptr_t held) {
    if (held == 0) return;
    std::unique_lock<std::mutex> guard(mutex_);
    free_.wait(guard, [&] { return depth_ == 0; });
    owner_ = std::this_thread::get_id();
    depth_ = static_cast<unsigned>(held);
  }

private:
  std::mutex mutex_;
  std::condition_variable free_;
  std::thread::id owner_;
  unsigned depth_ = 0;
};

// Never destroyed: the early build deletes its channels at unload, and they
// may still log.
ManagerLock& TheLock() {
  static ManagerLock* lock = new ManagerLock;
  return *lock;
}

class Locked {
public:
  Locked() { TheLock().Lock(); }
  ~Locked() { TheLock().Unlock(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

const bool g_waitHookInstalled = [] {
  win32::SetCrossThreadWaitHook(
      {[] { return TheLock().ReleaseAll(); }, [](intptr_t held) { TheLock().Reacquire(held); }});
  return true;
}();

// --- the channel list ---------------------------------------------------------

using ChannelList = NamedPtrArray<V_MessageChannel>;

// Counts changes of the list, so that a delivery loop notices a list that
// changed while a channel ran (the lock may have been given up meanwhile).
uint64_t g_listGeneration = 0;

#ifdef VELTO_EARLY_BUILD
// An object of the library, built before mout (same file, defined first) and
// destroyed at unload; being owning, it then deletes the channels still in it.
// It deletes them one at a time under the lock, each taken out of the list
// first, so that a thread still logging at process end, or a channel that
// logs from its destructor, never reaches a deleted channel.
class OwningChannelList : public ChannelList {
public:
  OwningChannelList() : ChannelList(16, 1) {}
  ~OwningChannelList() override {
    Locked locked;
    while (nelements > 0) {
      V_MessageChannel* c = elements[0];
      Remove(0, 0);
      ++g_listGeneration;
      delete c;
    }
  }
};

OwningChannelList g_channelList;
ChannelList& Channels() { return g_channelList; }
#else
ChannelList* g_channels = nullptr;
ChannelList& Channels() {
  if (!g_channels) {
    ChannelList* db = new (std::nothrow) ChannelList(16, 1);
    V_ASSERT(db!=NULL);
    g_channels = db;
  }
  return *g_channels;
}
#endif

// --- deliveries in flight -----------------------------------------------------
//
// A channel may give up the manager's lock inside its Message (while it waits
// for a window's thread). Meanwhile another caller may disconnect it, and then
// delete it: so a disconnect waits until no delivery to that channel is in
// flight, serving the sends made to its own thread meanwhile (the delivery may
// be waiting for exactly that thread).

struct Delivery {
  const V_MessageChannel* channel;
  std::thread::id thread;
};

// Never destroyed, as the lock: threads may log while the process ends.
struct Flights {
  std::mutex mutex;
  std::vector<Delivery> deliveries;
  int waiters = 0;  // threads in WaitUntilDelivered
};
Flights& TheFlights() {
  static Flights* flights = new Flights;
  return *flights;
}

// Whether another thread is delivering to c (a delivery on the calling
// thread's own stack, a channel disconnecting itself, is not waited for).
bool InFlightElsewhere(const V_MessageChannel* c) {
  Flights& f = TheFlights();
  std::lock_guard<std::mutex> guard(f.mutex);
  const std::thread::id me = std::this_thread::get_id();
  return std::any_of(f.deliveries.begin(), f.deliveries.end(),
                     [&](const Delivery& d) { return d.channel == c && d.thread != me; });
}

// Delivers text to c, marked in flight for the call's length.
unsigned int Deliver(V_MessageChannel* c, const char* text) {
  Flights& f = TheFlights();
  const std::thread::id me = std::this_thread::get_id();
  {
    std::lock_guard<std::mutex> guard(f.mutex);
    f.deliveries.push_back({c, me});
  }
  const unsigned int accepted = c->Message(text);
  bool waitedFor = false;
  {
    std::lock_guard<std::mutex> guard(f.mutex);
    auto it = std::find_if(f.deliveries.rbegin(), f.deliveries.rend(),
                           [&](const Delivery& d) { return d.channel == c && d.thread == me; });
    f.deliveries.erase(std::next(it).base());
    waitedFor = f.waiters > 0;
  }
  // A thread may wait for this delivery to end (WaitUntilDelivered).
  if (waitedFor) win32::WakeServingWaits();
  return accepted;
}

// A child forked while other threads were delivering has none of them.
void FlightsAfterForkInChild() {
  Flights& f = TheFlights();
  const std::thread::id me = std::this_thread::get_id();
  f.deliveries.erase(std::remove_if(f.deliveries.begin(), f.deliveries.end(),
                                    [&](const Delivery& d) { return d.thread != me; }),
                     f.deliveries.end());
  f.waiters = 0;
  f.mutex.unlock();
}

// Called with the manager's lock held, which is given up while waiting.
void WaitUntilDelivered(const V_MessageChannel* c) {
  if (!InFlightElsewhere(c)) return;
  const intptr_t held = TheLock().ReleaseAll();
  {
    std::lock_guard<std::mutex> guard(TheFlights().mutex);
    ++TheFlights().waiters;
  }
  win32::WaitServingSends(
      [](void* channel) {
        return !InFlightElsewhere(static_cast<const V_MessageChannel*>(channel));
      },
      const_cast<V_MessageChannel*>(c));
  {
    std::lock_guard<std::mutex> guard(TheFlights().mutex);
    --TheFlights().waiters;
  }
  TheLock().Reacquire(held);
}

int IndexOf(const ChannelList& channels, const V_MessageChannel* c) {
  for (uint32_t i = 0; i < channels.nelements; ++i) {
    if (channels[i] == c) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

// --- channels ----------------------------------------------------------------

V_MessageChannel::V_MessageChannel() : closed(1) {}
V_MessageChannel::V_MessageChannel(const V_Name& name) : V_NamedObj(name), closed(1) {}
V_MessageChannel::~V_MessageChannel() = default;
unsigned int V_MessageChannel::Open() { return 0; }
unsigned int V_MessageChannel::Close() { return 0; }
unsigned int V_MessageChannel::Message(const char*) { return 0; }

#ifndef VELTO_EARLY_BUILD
unsigned int V_MessageChannel::operator==(const V_MessageChannel& other) const {
  return id == other.id;
}
#endif

V_ChannelOFile::V_ChannelOFile(V_Name name, const char* fileName)
    : V_MessageChannel(name), file(new V_ODataFile(fileName, crt::kText)) {
  closed = 0;  // open as soon as the data file object exists
}

void V_ChannelOFile::ForgetPending() {
  if (file) file->ForgetPending();
}

V_ChannelOFile::~V_ChannelOFile() {
  delete file;
  closed = 1;
}

unsigned int V_ChannelOFile::Open() {
  if (!file) return 0;
  closed = 0;
  return 1;
}

unsigned int V_ChannelOFile::Close() {
  closed = 1;
  return 1;
}

unsigned int V_ChannelOFile::Message(const char* text) {
  if (closed) return 0;
  *file << text;
#ifndef VELTO_EARLY_BUILD
  // In the file at once, so the log is complete however the process ends; on
  // disk shortly after, so that printing never waits for the disk.
  file->FlushSoon();
#endif
  return 1;
}

// --- manager -----------------------------------------------------------------

V_MessageChannel* V_MessageManager::DefChannel = nullptr;

namespace {

// Fork: a child forked while another thread logs finds the manager free.
// Taken before the C runtime stand-in's locks (its handlers are installed
// first, so they run after these before the fork), since callers hold the
// manager while they write.
void ManagerBeforeFork() {
  TheLock().BeforeFork();
  TheFlights().mutex.lock();
}
void ManagerAfterForkInParent() {
  TheFlights().mutex.unlock();
  TheLock().AfterForkInParent();
}
void ManagerAfterForkInChild() {
  FlightsAfterForkInChild();
#ifdef VELTO_EARLY_BUILD
  // The file channels' caches hold text the parent writes out itself.
  ChannelList& channels = Channels();
  for (uint32_t i = 0; i < channels.nelements; ++i) {
    if (auto* file = dynamic_cast<V_ChannelOFile*>(channels[i])) file->ForgetPending();
  }
#endif
  TheLock().AfterForkInChild();
}

}  // namespace

V_MessageManager::V_MessageManager() {
  Locked locked;
  Channels();
  if (!DefChannel) {
    DefChannel = new (std::nothrow) V_ChannelOFile(V_Name("DefaultChannel"), "DefCh.txt");
    V_ASSERT(DefChannel!=NULL);
  }
  Add(DefChannel);
  OpenChannel(V_Name("DefaultChannel"));
  crt::InstallForkHandlers();
  ::pthread_atfork(ManagerBeforeFork, ManagerAfterForkInParent, ManagerAfterForkInChild);
}

#ifdef VELTO_EARLY_BUILD
// The channel list, an object of the library, deletes the channels at unload.
V_MessageManager::~V_MessageManager() = default;
#else
// Other channels are neither closed nor deleted: every message is in its
// file already, and what is still to be synced is synced as the process
// ends. The default channel goes with the library, so that a host that loads
// and unloads it keeps no descriptor of the log; later messages reach the
// other channels only.
V_MessageManager::~V_MessageManager() {
  Locked locked;
  const int at = IndexOf(Channels(), DefChannel);
  if (at >= 0) {
    Channels().Remove(static_cast<unsigned>(at), 0);
    ++g_listGeneration;
  }
  delete DefChannel;
  DefChannel = nullptr;
}
#endif

unsigned int V_MessageManager::Add(V_MessageChannel* c) {
  Locked locked;
  Channels().Add(c);
  ++g_listGeneration;
  return 1;
}

unsigned int V_MessageManager::OpenChannel(const V_Name& name) {
  Locked locked;
  V_MessageChannel* c = Channels().FindByName(name);
  return c ? c->Open() : 0;
}

unsigned int V_MessageManager::CloseChannel(const V_Name& name) {
  Locked locked;
  V_MessageChannel* c = Channels().FindByName(name);
  return c ? c->Close() : 0;
}

V_MessageChannel* V_MessageManager::DisconnectChannel(const V_Name& name) {
  Locked locked;
  const int i = Channels().IndexByName(name);
  if (i < 0) return nullptr;
  V_MessageChannel* c = Channels()[static_cast<unsigned>(i)];
  Channels().Remove(static_cast<unsigned>(i), 0);
  ++g_listGeneration;
  // The caller may delete c as soon as it has it back.
  WaitUntilDelivered(c);
  return c;
}

unsigned int V_MessageManager::Message(const char* text) {
  Locked locked;
  unsigned int accepted = 0;
  ChannelList& channels = Channels();
  uint64_t seen = g_listGeneration;
  for (uint32_t i = 0; i < channels.nelements;) {
    V_MessageChannel* c = channels[i];
    if (c && Deliver(c, text)) accepted = 1;
    if (g_listGeneration == seen) {
      ++i;
      continue;
    }
    // The list changed while c ran: go on behind c, or at c's old place when
    // c itself was taken out.
    seen = g_listGeneration;
    const int at = IndexOf(channels, c);
    if (at >= 0) i = static_cast<uint32_t>(at) + 1;
  }
  return accepted;
}

unsigned int V_MessageManager::Message(const char* text, const V_Name& name) {
  Locked locked;
  V_MessageChannel* c = Channels().FindByName(name);
  return c ? Deliver(c, text) : 0;
}

unsigned int V_MessageManager::Message(char c) {
  const char text[2] = {c, '\0'};
  return Message(text);
}

unsigned int V_MessageManager::Message(char c, const V_Name& name) {
  const char text[2] = {c, '\0'};
  return Message(text, name);
}

V_MessageManager& operator<<(V_MessageManager& m, const char* text) {
  m.Message(text);
  return m;
}

V_MessageManager& operator<<(V_MessageManager& m, char c) {
  m.Message(c);
  return m;
}

// --- helpers -----------------------------------------------------------------

namespace {

// One thread's two vararg results, used in turn: an argument may be the
// thread's previous result, which must stay intact while the next one is
// written. Each block grows to the longest text formatted into it. The
// record is trivially destructible, so vararg stays usable while the
// thread's and the program's destructors run (messages are written until
// the very end); VarargRelease gives the blocks back when the thread ends.
struct VarargBuffers {
  char* text[2];
  size_t capacity[2];
  unsigned next;
};
thread_local VarargBuffers vararg_buffers;  // all zero at first

struct VarargRelease {
  ~VarargRelease() {
    for (int i = 0; i < 2; ++i) {
      std::free(vararg_buffers.text[i]);
      vararg_buffers.text[i] = nullptr;
      vararg_buffers.capacity[i] = 0;
    }
  }
};

}  // namespace

const char* vararg(const char* format, ...) {
  thread_local VarargRelease release;
  (void)&release;
  VarargBuffers& b = vararg_buffers;
  const unsigned k = b.next;
  b.next ^= 1u;
  if (!b.text[k]) {
    b.text[k] = static_cast<char*>(std::malloc(1024));
    b.capacity[k] = b.text[k] ? 1024 : 0;
  }
  static char nothing[1] = "";
  if (!b.text[k]) return nothing;  // no memory: an empty text
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int length = std::vsnprintf(b.text[k], b.capacity[k], format, args);
  va_end(args);
  if (length < 0) {
    b.text[k][0] = '\0';  // a conversion the C library could not do
  } else if (static_cast<size_t>(length) >= b.capacity[k]) {
    // The whole text; should memory run out, the part that fitted stays.
    if (char* grown = static_cast<char*>(std::realloc(b.text[k], size_t(length) + 1))) {
      b.text[k] = grown;
      b.capacity[k] = size_t(length) + 1;
      std::vsnprintf(b.text[k], b.capacity[k], format, again);
    }
  }
  va_end(again);
  return b.text[k];
}

void OutputWin32Error(const char* text) {
  const DWORD code = GetLastError();
  mout << text;
  char* message = nullptr;
  if (FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code,
                     0x400, reinterpret_cast<LPSTR>(&message), 0, nullptr) &&
      message) {
    mout << message;
    LocalFree(message);
  }
}

V_MessageManager mout;
