#include "platform/crt/crt.h"

#include "platform/crt/internal.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace crt {
namespace internal {

namespace {

DescriptorTable* g_table = nullptr;

void TableBeforeFork() {
  CommitterBeforeFork();
  g_table->mutex.lock();
}
void TableAfterForkInParent() {
  g_table->mutex.unlock();
  CommitterAfterForkInParent();
}
void TableAfterForkInChild() {
  g_table->mutex.unlock();
  CommitterAfterForkInChild();
}

}  // namespace

DescriptorTable& Descriptors() {
  static DescriptorTable* table = [] {
    g_table = new DescriptorTable;
    // Handlers of a library go with it when it is unloaded.
    ::pthread_atfork(TableBeforeFork, TableAfterForkInParent, TableAfterForkInChild);
    return g_table;
  }();
  return *table;
}

bool Fails(Call call, Fault& fault) {
  for (Fault::Plan& plan : fault.plans) {
    if (plan.call != call || plan.callsLeft <= 0 || --plan.callsLeft != 0) continue;
    errno = plan.error;
    return true;
  }
  return false;
}

bool WriteAll(int fd, const char* data, size_t count) {
  while (count > 0) {
    ssize_t n = ::write(fd, data, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

bool ValidArguments(const char* path, int flags, int permission) {
  constexpr int kKnownFlags = kWriteOnly | kReadWrite | kAppend | kCreate | kTruncate |
                              kExclusive | kText | kBinary;
  const bool text = (flags & kText) != 0;
  const int access = flags & (kWriteOnly | kReadWrite);
  return path != nullptr && (flags & ~kKnownFlags) == 0 && !(text && (flags & kBinary)) &&
         access != (kWriteOnly | kReadWrite) && !(text && access == 0) &&
         (permission & ~(kPermissionRead | kPermissionWrite)) == 0;
}

int InMode(int fd, bool text) {
  if (fd < 0 || !text) return fd;
  try {
    std::lock_guard<std::mutex> lock(Descriptors().mutex);
    Descriptors().fds[fd].text = true;
  } catch (const std::bad_alloc&) {
    ::close(fd);
    errno = ENOMEM;
    return -1;
  }
  return fd;
}

}  // namespace internal

using namespace internal;

namespace {

// Each system write ends after a line feed where the buffer holds one, so
// that another writer appending to the same file (the log of another library
// or process) never lands inside a line.
int WriteText(int fd, const char* data, unsigned int count) {
  char out[8192];
  size_t used = 0;
  size_t lineEnd = 0;  // bytes of out up to its last line feed
  for (unsigned int i = 0; i < count; ++i) {
    if (used + 2 > sizeof out) {
      const size_t now = lineEnd > 0 ? lineEnd : used;
      if (!WriteAll(fd, out, now)) return -1;
      std::memmove(out, out + now, used - now);
      used -= now;
      lineEnd = 0;
    }
    if (data[i] == '\n') out[used++] = '\r';
    out[used++] = data[i];
    if (data[i] == '\n') lineEnd = used;
  }
  if (used > 0 && !WriteAll(fd, out, used)) return -1;
  return static_cast<int>(count);
}

}  // namespace

void InstallForkHandlers() { Descriptors(); }

int _open(const char* path, int flags, int permission) {
  if (!ValidArguments(path, flags, permission)) {
    errno = EINVAL;
    return -1;
  }
  const bool text = (flags & kText) != 0;
  const int access = flags & (kWriteOnly | kReadWrite);
  int posix = O_CLOEXEC;
  posix |= access == kWriteOnly ? O_WRONLY : access == kReadWrite ? O_RDWR : O_RDONLY;
  if (flags & kAppend) posix |= O_APPEND;
  if (flags & kCreate) posix |= O_CREAT;
  if (flags & kTruncate) posix |= O_TRUNC;
  if (flags & kExclusive) posix |= O_EXCL;
  // The system takes the umask off.
  const mode_t mode = (permission & kPermissionWrite) ? 0666 : 0444;

  int fd;
  do {
    fd = ::open(path, posix, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  return InMode(fd, text);
}

int _close(int fd) {
  ForgetCommitSoon(fd);
  bool abandoned = false;
  int folder = -1;
  char temporary[NAME_MAX + 1];
  {
    std::lock_guard<std::mutex> lock(Descriptors().mutex);
    auto it = Descriptors().fds.find(fd);
    if (it != Descriptors().fds.end()) {
      // A new file without a name goes with its descriptor.
      abandoned = it->second.replacing == Replacing::kWaiting && it->second.named;
      if (abandoned) std::memcpy(temporary, it->second.temporary, sizeof temporary);
      folder = it->second.folder;
      Descriptors().fds.erase(it);
    }
  }
  const int result = ::close(fd) == 0 ? 0 : -1;
  const int closeError = errno;
  if (abandoned) ::unlinkat(folder, temporary, 0);
  if (folder >= 0) ::close(folder);
  errno = closeError;
  return result;
}

// A system read may deliver less than asked (a pipe, a socket, a signal)
// without the data having ended; callers take a short count for the end of
// the file, so the read goes on until the count is complete or nothing more
// comes. An error after some bytes gives those bytes (the next call sees it).
int _read(int fd, void* buffer, unsigned int count) {
  if (count > INT_MAX) count = INT_MAX;
  char* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(fd, out + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (done == 0) return -1;
      break;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int>(done);
}

int _write(int fd, const void* buffer, unsigned int count) {
  if (count > INT_MAX) {
    errno = EINVAL;
    return -1;
  }
  const char* data = static_cast<const char*>(buffer);
  bool text = false, placed = false;
  {
    std::lock_guard<std::mutex> lock(Descriptors().mutex);
    auto it = Descriptors().fds.find(fd);
    if (it != Descriptors().fds.end()) {
      if (Fails(Call::kWrite, it->second.fault)) return -1;
      text = it->second.text;
      placed = it->second.replacing == Replacing::kPlaced;
    }
  }
  // What follows a commit waits for the next one.
  if (placed && !StartNextRound(fd)) return -1;
  if (text) return WriteText(fd, data, count);
  return WriteAll(fd, data, count) ? static_cast<int>(count) : -1;
}

int32_t _lseek(int fd, int32_t offset, int origin) {
  if (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END) {
    errno = EINVAL;
    return -1;
  }
  off_t position = ::lseek(fd, offset, origin);
  if (position < 0) return -1;
  if (position > INT32_MAX) {
    errno = EOVERFLOW;
    return -1;
  }
  return static_cast<int32_t>(position);
}

int32_t _filelength(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return -1;
  if (info.st_size > INT32_MAX) {
    errno = EOVERFLOW;
    return -1;
  }
  return static_cast<int32_t>(info.st_size);
}

int _commit(int fd) {
  if (::fsync(fd) == 0) return 0;
  // A pipe, socket or character device cannot be synced (EINVAL, or
  // ENOTSUP on some), yet every byte written to it has gone out: nothing is
  // left to commit. A regular file that cannot be synced keeps its failure.
  if (errno == EINVAL || errno == ENOTSUP) {
    const int syncError = errno;
    struct stat info;
    if (::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) return 0;
    errno = syncError;
  }
  return -1;
}

std::FILE* OpenForReading(const char* path, const char* mode) {
  std::FILE* file = std::fopen(path, mode);
  if (!file) return nullptr;
  struct stat info;
  if (::fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(file);
    errno = EISDIR;
    return nullptr;
  }
  return file;
}

}  // namespace crt
