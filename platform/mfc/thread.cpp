// Worker threads started through the framework.
#include "platform/mfc/internal.h"
#include "platform/mfc/mfc.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {
// While set through mfc::test::FailThreadStarts, AfxBeginThread returns nullptr at once and starts
// nothing, so callers' failure paths can be exercised.
std::atomic<bool> failThreadStarts{false};
std::mutex threadsLock;
// Nothing here removes entries, and unique_ptr keeps each CWinThread in place as the vector grows,
// so the pointers AfxBeginThread returns stay valid.
std::vector<std::unique_ptr<CWinThread>> threads;
}  // namespace

void mfc::test::FailThreadStarts(bool fail) { failThreadStarts = fail; }

void CWinThread::Join() {
  std::lock_guard<std::mutex> lock(lock_);
  if (thread_.joinable()) thread_.join();
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, void* parameter) {
  if (failThreadStarts) return nullptr;
  std::thread thread;
  try {
    thread = std::thread([proc, parameter] { proc(parameter); });
  } catch (const std::system_error&) {
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(threadsLock);
  threads.push_back(std::make_unique<CWinThread>(std::move(thread)));
  return threads.back().get();
}

void AfxJoinAllThreads() {
  std::vector<CWinThread*> started;
  {
    std::lock_guard<std::mutex> lock(threadsLock);
    for (auto& t : threads) started.push_back(t.get());
  }
  // Joining happens outside threadsLock, so a worker may still call AfxBeginThread; threads
  // started after the copy is taken are not joined.
  for (CWinThread* t : started) t->Join();
}
