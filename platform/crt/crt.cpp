#include "platform/crt/crt.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <atomic>
#include <mutex>
#include <new>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace crt {
namespace {

constexpr int kKnownFlags = kWriteOnly | kReadWrite | kAppend | kCreate | kTruncate |
                            kExclusive | kText | kBinary;

enum class Call { kNone, kCreate, kWrite, kCommit, kRename };

// A fault planned through VELTO_CRT_FAULT for one descriptor.
struct Fault {
  Call call = Call::kNone;
  int callsLeft = 0;  // the call that brings this to 0 fails
  int error = 0;
};

// What the stand-in keeps about a descriptor beyond the system's own: text
// mode, and for a new file that waits to replace its target, both paths.
struct Descriptor {
  bool text = false;
  bool waiting = false;
  std::string temporary;
  std::string target;
  Fault fault;
};

// Files are opened and closed from static constructors and destructors of
// the libraries (the log file), so the table is built on first use and never
// destroyed.
struct DescriptorTable {
  std::mutex mutex;
  std::unordered_map<int, Descriptor> fds;
};

DescriptorTable& Descriptors() {
  static DescriptorTable* table = new DescriptorTable;
  return *table;
}

// True (errno set) when the planned fault of fd is this call.
bool Fails(Call call, Fault& fault) {
  if (fault.call != call || fault.callsLeft <= 0 || --fault.callsLeft != 0) return false;
  errno = fault.error;
  return true;
}

bool FailsOn(int fd, Call call) {
  std::lock_guard<std::mutex> lock(Descriptors().mutex);
  auto it = Descriptors().fds.find(fd);
  return it != Descriptors().fds.end() && Fails(call, it->second.fault);
}

Fault PlannedFault() {
  Fault fault;
  const char* plan = std::getenv(kFaultVariable);
  if (plan == nullptr) return fault;
  char name[16] = {};
  int nth = 0, error = 0;
  if (std::sscanf(plan, "%15[a-z]:%d:%d", name, &nth, &error) != 3 || nth < 1 || error < 1) {
    return fault;
  }
  const std::string call = name;
  fault.call = call == "create"   ? Call::kCreate
               : call == "write"  ? Call::kWrite
               : call == "commit" ? Call::kCommit
               : call == "rename" ? Call::kRename
                                  : Call::kNone;
  fault.callsLeft = nth;
  fault.error = error;
  return fault;
}

bool IsText(int fd) {
  std::lock_guard<std::mutex> lock(Descriptors().mutex);
  auto it = Descriptors().fds.find(fd);
  return it != Descriptors().fds.end() && it->second.text;
}

// Writes all of [data, data + count); false on error.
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

int WriteText(int fd, const char* data, unsigned int count) {
  char out[8192];
  size_t used = 0;
  for (unsigned int i = 0; i < count; ++i) {
    if (used + 2 > sizeof out) {
      if (!WriteAll(fd, out, used)) return -1;
      used = 0;
    }
    if (data[i] == '\n') out[used++] = '\r';
    out[used++] = data[i];
  }
  if (used > 0 && !WriteAll(fd, out, used)) return -1;
  return static_cast<int>(count);
}

bool ValidArguments(const char* path, int flags, int permission) {
  const bool text = (flags & kText) != 0;
  const int access = flags & (kWriteOnly | kReadWrite);
  return path != nullptr && (flags & ~kKnownFlags) == 0 && !(text && (flags & kBinary)) &&
         access != (kWriteOnly | kReadWrite) && !(text && access == 0) &&
         (permission & ~(kPermissionRead | kPermissionWrite)) == 0;
}

}  // namespace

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
  if (text) {
    try {
      std::lock_guard<std::mutex> lock(Descriptors().mutex);
      Descriptors().fds[fd].text = true;
    } catch (const std::bad_alloc&) {
      ::close(fd);
      errno = ENOMEM;
      return -1;
    }
  }
  return fd;
}

int _close(int fd) {
  std::string abandoned;
  {
    std::lock_guard<std::mutex> lock(Descriptors().mutex);
    auto it = Descriptors().fds.find(fd);
    if (it != Descriptors().fds.end()) {
      if (it->second.waiting) abandoned = std::move(it->second.temporary);
      Descriptors().fds.erase(it);
    }
  }
  const int result = ::close(fd) == 0 ? 0 : -1;
  if (!abandoned.empty()) {
    const int closeError = errno;
    ::unlink(abandoned.c_str());
    errno = closeError;
  }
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
  if (FailsOn(fd, Call::kWrite)) return -1;
  if (IsText(fd)) return WriteText(fd, data, count);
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

// --- saving without loss -------------------------------------------------------

namespace {

// Follows path through symbolic links as long as its last component is one
// (the folders on the way are the system's to resolve). False, errno set,
// for a loop or a link that cannot be read.
bool FollowLinks(std::string& path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n < 0) return false;
    if (static_cast<size_t>(n) >= link.size()) {
      errno = ENAMETOOLONG;
      return false;
    }
    link.resize(static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    path = link[0] == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
  }
  errno = ELOOP;
  return false;
}

std::string RandomSuffix() {
  static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static std::atomic<uint64_t> counter{0};
  uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    bits = (static_cast<uint64_t>(::getpid()) << 32) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15u);
  }
  std::string suffix;
  for (int i = 0; i < 8; ++i, bits /= 36) suffix += kDigits[bits % 36];
  return suffix;
}

// The rename is durable once the folder is synced; a folder that cannot be
// synced does not undo a rename that took place. Allocates nothing: it runs
// in destructors.
void SyncFolderOf(std::string& path) {
  const size_t slash = path.rfind('/');
  int fd;
  if (slash == std::string::npos) {
    fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } else {
    path[slash + 1] = '\0';  // the folder with its slash ("/" for "/name")
    fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

int OpenReplacing(const char* path, int flags, int permission) {
  struct stat old;
  const bool exists = ::stat(path, &old) == 0;
  if (!exists && errno != ENOENT) return -1;
  // A pipe, a device or a folder: in place, or refused, as _open does.
  if (exists && !S_ISREG(old.st_mode)) return _open(path, flags, permission);
  // A file the process may not write is not replaced either.
  if (exists && ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0) return -1;

  std::string target = path;
  if (!FollowLinks(target)) return -1;
  // A link whose text does not lead back to the file it opens (the
  // /proc/self/fd links of an open descriptor, an in-memory file) names no
  // place to put a new file: it is written in place.
  if (exists) {
    struct stat linked;
    if (::stat(target.c_str(), &linked) != 0 || linked.st_dev != old.st_dev ||
        linked.st_ino != old.st_ino) {
      return _open(path, flags, permission);
    }
  }
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = target.substr(folder.size());
  if (name.empty() || name == "." || name == "..") return _open(path, flags, permission);

  Fault fault = PlannedFault();
  // A new file gets the mode _open would give it; one that replaces another
  // is private until it has taken the old one's owner and mode.
  const mode_t mode = exists ? 0600 : (permission & kPermissionWrite) ? 0666 : 0444;
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    if (Fails(Call::kCreate, fault)) return -1;
    temporary = folder + "." + name.substr(0, 200) + "." + RandomSuffix();
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST && errno != EINTR) return -1;
  }
  if (fd < 0) return -1;
  if (exists) {
    if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // An owner the process may not give: the new file stays the process's.
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(temporary.c_str());
      errno = error;
      return -1;
    }
  }
  try {
    std::lock_guard<std::mutex> lock(Descriptors().mutex);
    Descriptor& d = Descriptors().fds[fd];
    d.text = (flags & kText) != 0;
    d.waiting = true;
    d.temporary = std::move(temporary);
    d.target = std::move(target);
    d.fault = fault;
  } catch (const std::bad_alloc&) {
    ::close(fd);
    ::unlink(temporary.c_str());
    errno = ENOMEM;
    return -1;
  }
  return fd;
}

}  // namespace

// Memory that runs out while the paths are built fails the open (ENOMEM):
// callers of a C runtime call expect no exception.
int _open_replacing(const char* path, int flags, int permission) {
  constexpr int kRequired = kWriteOnly | kCreate | kTruncate;
  if (!ValidArguments(path, flags, permission) || (flags & kRequired) != kRequired ||
      (flags & (kAppend | kExclusive)) != 0) {
    errno = EINVAL;
    return -1;
  }
  try {
    return OpenReplacing(path, flags, permission);
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return -1;
  }
}

// Allocates nothing (the paths are moved out of the table), so that it may
// run in destructors.
int _commit_replacing(int fd) {
  std::string temporary, target;
  {
    std::lock_guard<std::mutex> lock(Descriptors().mutex);
    auto it = Descriptors().fds.find(fd);
    if (it == Descriptors().fds.end() || !it->second.waiting) return _commit(fd);
    temporary = std::move(it->second.temporary);
    target = std::move(it->second.target);
    it->second.waiting = false;  // from here this call removes a file that is not placed
  }
  const bool placed = !FailsOn(fd, Call::kCommit) && ::fsync(fd) == 0 &&
                      !FailsOn(fd, Call::kRename) &&
                      ::rename(temporary.c_str(), target.c_str()) == 0;
  const int error = errno;
  if (!placed) {
    ::unlink(temporary.c_str());
    errno = error;
    return -1;
  }
  SyncFolderOf(target);
  return 0;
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
