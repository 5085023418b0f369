// Saving without loss: _open_replacing and _commit_replacing (crt.h).
//
// A save writes a new file beside its target, in the target's folder, and
// renames it over the target at the commit. The folder is held by a
// descriptor from the open on, so the names are fixed then: a change of the
// current folder before the commit does not move the save. What cannot be
// replaced is written in place, as the C runtime writes every file: what is
// not a regular file, an open descriptor's link, and a file that may be
// written where no file can be put in its place (a folder that takes no new
// file, a rename that is refused, an owner the new file could not keep).
#include "platform/crt/crt.h"

#include "platform/crt/internal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <mutex>
#include <new>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace crt {

using namespace internal;

namespace {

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
               : call == "chown"  ? Call::kChown
               : call == "write"  ? Call::kWrite
               : call == "commit" ? Call::kCommit
               : call == "rename" ? Call::kRename
                                  : Call::kNone;
  fault.callsLeft = nth;
  fault.error = error;
  return fault;
}

bool FailsOn(int fd, Call call) {
  std::lock_guard<std::mutex> lock(Descriptors().mutex);
  auto it = Descriptors().fds.find(fd);
  return it != Descriptors().fds.end() && Fails(call, it->second.fault);
}

// One line "<how> <path>" in the file that VELTO_CRT_RECORD names, if any.
// Allocates nothing and keeps errno: it runs in commits.
void Record(const char* how, const char* path) {
  const char* file = std::getenv(kRecordVariable);
  if (file == nullptr || *file == '\0') return;
  const int error = errno;
  const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd >= 0) {
    char line[PATH_MAX + 32];
    const int n = std::snprintf(line, sizeof line, "%s %s\n", how, path);
    if (n > 0) WriteAll(fd, line, std::min(static_cast<size_t>(n), sizeof line - 1));
    ::close(fd);
  }
  errno = error;
}

// --- where a path leads -------------------------------------------------------

struct Resolved {
  enum Kind {
    kFile,           // a file (or none yet) at `path`, whose last part is no link
    kOwnDescriptor,  // a link of /proc naming `descriptor` of this process
    kProcessLink,    // another link of /proc (another process's descriptor)
  } kind = kFile;
  std::string path;
  int descriptor = -1;
};

bool IsProcLink(const std::string& link) {
  const int fd = ::open(link.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct statfs fs;
  const bool proc = ::fstatfs(fd, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
  ::close(fd);
  return proc;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The descriptor of this process that a link of /proc names (its folder is
// the process's or the calling thread's descriptor folder, its name the
// number), when that descriptor is open for writing; -1 otherwise.
int OwnDescriptor(const std::string& link) {
  const size_t slash = link.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : link.substr(0, slash + 1);
  const std::string name = link.substr(slash == std::string::npos ? 0 : slash + 1);
  if (name.empty() || name.size() > 9 ||
      !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return -1;
  }
  struct stat linkFolder, own;
  if (::stat(folder.c_str(), &linkFolder) != 0) return -1;
  if (!((::stat("/proc/self/fd", &own) == 0 && SameFile(linkFolder, own)) ||
        (::stat("/proc/thread-self/fd", &own) == 0 && SameFile(linkFolder, own)))) {
    return -1;
  }
  const int descriptor = std::atoi(name.c_str());
  const int flags = ::fcntl(descriptor, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY ? descriptor : -1;
}

// Follows path through symbolic links as long as its last part is one (the
// folders on the way are the system's to resolve), and stops at a link of
// /proc: its text (a descriptor's file name, "pipe:[...]", "/memfd:x
// (deleted)") names no place to put a new file. False, errno set, for a loop
// or a link that cannot be read.
bool Resolve(const char* given, Resolved& out) {
  std::string path = given;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      out.kind = Resolved::kFile;
      out.path = std::move(path);
      return true;
    }
    if (IsProcLink(path)) {
      out.descriptor = OwnDescriptor(path);
      out.kind = out.descriptor >= 0 ? Resolved::kOwnDescriptor : Resolved::kProcessLink;
      return true;
    }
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

// --- the new file -------------------------------------------------------------

// ".<name>.<8 random characters>" in temporary (NAME_MAX + 1 bytes).
void TemporaryName(const char* target, char* temporary) {
  static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static std::atomic<uint64_t> counter{0};
  uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    bits = (static_cast<uint64_t>(::getpid()) << 32) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15u);
  }
  char suffix[9];
  for (int i = 0; i < 8; ++i, bits /= 36) suffix[i] = kDigits[bits % 36];
  suffix[8] = '\0';
  std::snprintf(temporary, NAME_MAX + 1, ".%.200s.%s", target, suffix);
}

// A new file beside target in folder, open for reading and writing (the
// next round after a commit copies from it), its name in temporary; -1,
// errno set, when none can be made. Allocates nothing.
int CreateBeside(int folder, const char* target, mode_t mode, char* temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    TemporaryName(target, temporary);
    const int fd = ::openat(folder, temporary, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || (errno != EEXIST && errno != EINTR)) return fd;
  }
  return -1;
}

// Gives the new file fd the owner and mode of the file it replaces. An
// owner it cannot take (a file of another user, a group the process is not
// in) is a failure: the old file would lose its owner.
bool TakeOwnerAndMode(int fd, const struct stat& old, Fault& fault) {
  if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
    if (Fails(Call::kChown, fault) || ::fchown(fd, old.st_uid, old.st_gid) != 0) return false;
  }
  return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// Copies the whole of the file of from into to, from their starts; false,
// errno set, on failure. Allocates nothing.
bool CopyWhole(int from, int to) {
  struct stat info;
  if (::fstat(from, &info) != 0) return false;
  off_t in = 0, out = 0;
  while (in < info.st_size) {
    const ssize_t n = ::copy_file_range(from, &in, to, &out, static_cast<size_t>(info.st_size - in), 0);
    if (n > 0) continue;
    if (n == 0) break;  // the file shrank underneath
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    // No copy inside the system between these two: by hand.
    char buffer[16384];
    for (;;) {
      const ssize_t got = ::pread(from, buffer, sizeof buffer, in);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return false;
      if (got == 0) break;
      for (ssize_t done = 0; done < got;) {
        const ssize_t put = ::pwrite(to, buffer + done, static_cast<size_t>(got - done), out);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return false;
        done += put;
        out += put;
      }
      in += got;
    }
    break;
  }
  return ::ftruncate(to, out) == 0;
}

// Puts the file of with in fd's place, at fd's position; with is closed in
// every case.
bool TakePlace(int fd, int with) {
  const off_t position = ::lseek(fd, 0, SEEK_CUR);
  const bool moved = position >= 0 && ::dup3(with, fd, O_CLOEXEC) == fd &&
                     ::lseek(fd, position, SEEK_SET) == position;
  const int error = errno;
  ::close(with);
  errno = error;
  return moved;
}

// The folder of a resolved path, held for the life of the descriptor: for
// reading where the process may (so that it can be synced), else only as a
// place to name files in.
int OpenFolder(const std::string& folder, bool& syncable) {
  const char* path = folder.empty() ? "." : folder.c_str();
  int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  syncable = fd >= 0;
  if (fd < 0 && errno == EACCES) fd = ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
  return fd;
}

// In place, as _open writes every file.
int InPlace(const char* path, int flags, int permission) {
  const int fd = _open(path, flags, permission);
  if (fd >= 0) Record("in place", path);
  return fd;
}

// Standard output and the like: what is written goes into that descriptor's
// file at its position, as if written to the descriptor itself; it neither
// empties nor replaces the file.
int IntoDescriptor(const char* path, int descriptor, int flags) {
  const int fd = InMode(::fcntl(descriptor, F_DUPFD_CLOEXEC, 0), (flags & kText) != 0);
  if (fd < 0) return -1;
  Record("descriptor", path);
  return fd;
}

// Where replacing is impossible but the file may be written in place.
bool NoPlaceForANewFile(int error) { return error == EACCES || error == EPERM || error == EROFS; }
bool RenameRefused(int error) {
  // EPERM: a sticky folder and a file of another user; EBUSY: a file mounted
  // over another (a bind mount); EXDEV: the same, seen from another mount.
  return error == EPERM || error == EACCES || error == EBUSY || error == EXDEV;
}

int OpenReplacing(const char* path, int flags, int permission) {
  Resolved resolved;
  if (!Resolve(path, resolved)) return -1;
  if (resolved.kind == Resolved::kOwnDescriptor) {
    return IntoDescriptor(path, resolved.descriptor, flags);
  }
  if (resolved.kind == Resolved::kProcessLink) return InPlace(path, flags, permission);

  struct stat old;
  const bool exists = ::stat(resolved.path.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return -1;
  // A pipe, a device or a folder: in place, or refused, as _open does.
  if (exists && !S_ISREG(old.st_mode)) return InPlace(path, flags, permission);
  // A file the process may not write is not replaced either.
  if (exists && ::faccessat(AT_FDCWD, resolved.path.c_str(), W_OK, AT_EACCESS) != 0) return -1;

  const size_t slash = resolved.path.rfind('/');
  const std::string folderPath = slash == std::string::npos ? "" : resolved.path.substr(0, slash + 1);
  const std::string name = resolved.path.substr(folderPath.size());
  if (name.empty() || name == "." || name == "..") return InPlace(path, flags, permission);
  if (name.size() > NAME_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  bool syncable = false;
  const int folder = OpenFolder(folderPath, syncable);
  if (folder < 0) return -1;

  Fault fault = PlannedFault();
  // A new file gets the mode _open would give it; one that replaces another
  // is private until it has taken the old one's owner and mode.
  const mode_t mode = exists ? 0600 : (permission & kPermissionWrite) ? 0666 : 0444;
  char temporary[NAME_MAX + 1];
  int fd = -1;
  if (Fails(Call::kCreate, fault) ||
      (fd = CreateBeside(folder, name.c_str(), mode, temporary)) < 0) {
    const int error = errno;
    ::close(folder);
    if (exists && NoPlaceForANewFile(error)) return InPlace(path, flags, permission);
    errno = error;
    return -1;
  }
  auto removeNewFile = [&] {
    const int error = errno;
    ::close(fd);
    ::unlinkat(folder, temporary, 0);
    ::close(folder);
    errno = error;
  };
  if (exists && !TakeOwnerAndMode(fd, old, fault)) {
    const bool ownerLost = errno == EPERM || errno == EINVAL;
    removeNewFile();
    if (ownerLost) return InPlace(path, flags, permission);
    return -1;
  }
  try {
    std::lock_guard<std::mutex> lock(Descriptors().mutex);
    Descriptor& d = Descriptors().fds[fd];
    d.text = (flags & kText) != 0;
    d.replacing = Replacing::kWaiting;
    d.folder = folder;
    d.folderSyncable = syncable;
    std::memcpy(d.temporary, temporary, sizeof temporary);
    std::snprintf(d.target, sizeof d.target, "%s", name.c_str());
    d.fault = fault;
  } catch (const std::bad_alloc&) {
    removeNewFile();
    errno = ENOMEM;
    return -1;
  }
  Record("replace", path);
  return fd;
}

// Where a commit stands, copied out of the table so that no lock is held
// while the disk works.
struct Round {
  int folder = -1;
  bool folderSyncable = false;
  char temporary[NAME_MAX + 1];
  char target[NAME_MAX + 1];
};

void SetState(int fd, Replacing state) {
  std::lock_guard<std::mutex> lock(Descriptors().mutex);
  auto it = Descriptors().fds.find(fd);
  if (it != Descriptors().fds.end()) it->second.replacing = state;
}

// The rename was refused: the new file's bytes are copied into the target,
// which is written in place from then on.
bool CopyIntoTarget(int fd, const Round& r) {
  const int target = ::openat(r.folder, r.target, O_WRONLY | O_CLOEXEC);
  if (target < 0) return false;
  if (!CopyWhole(fd, target) || ::fsync(target) != 0) {
    const int error = errno;
    ::close(target);
    errno = error;
    return false;
  }
  if (!TakePlace(fd, target)) return false;
  Record("in place at the commit", r.target);
  return true;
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

// Allocates nothing, so that it may run in destructors.
int _commit_replacing(int fd) {
  Round r;
  {
    std::lock_guard<std::mutex> lock(Descriptors().mutex);
    auto it = Descriptors().fds.find(fd);
    if (it == Descriptors().fds.end() || it->second.replacing == Replacing::kNo) {
      return _commit(fd);
    }
    if (it->second.replacing == Replacing::kFailed) {
      errno = EIO;  // what was written since the failure went nowhere
      return -1;
    }
    if (it->second.replacing == Replacing::kPlaced) return _commit(fd);
    r.folder = it->second.folder;
    r.folderSyncable = it->second.folderSyncable;
    std::memcpy(r.temporary, it->second.temporary, sizeof r.temporary);
    std::memcpy(r.target, it->second.target, sizeof r.target);
  }
  if (FailsOn(fd, Call::kCommit) || ::fsync(fd) != 0) {
    const int error = errno;
    ::unlinkat(r.folder, r.temporary, 0);
    SetState(fd, Replacing::kFailed);
    errno = error;
    return -1;
  }
  if (FailsOn(fd, Call::kRename) || ::renameat(r.folder, r.temporary, r.folder, r.target) != 0) {
    const bool inPlace = RenameRefused(errno) && CopyIntoTarget(fd, r);
    const int error = errno;
    ::unlinkat(r.folder, r.temporary, 0);
    SetState(fd, inPlace ? Replacing::kNo : Replacing::kFailed);
    errno = error;
    return inPlace ? 0 : -1;
  }
  SetState(fd, Replacing::kPlaced);
  // The rename is durable once the folder is synced; a folder that cannot be
  // synced does not undo a rename that took place.
  if (r.folderSyncable) ::fsync(r.folder);
  return 0;
}

namespace internal {

bool StartNextRound(int fd) {
  Round r;
  {
    std::lock_guard<std::mutex> lock(Descriptors().mutex);
    auto it = Descriptors().fds.find(fd);
    if (it == Descriptors().fds.end() || it->second.replacing != Replacing::kPlaced) return true;
    r.folder = it->second.folder;
    std::memcpy(r.target, it->second.target, sizeof r.target);
  }
  struct stat placed;
  if (::fstat(fd, &placed) != 0) return false;
  Fault none;
  const int next = CreateBeside(r.folder, r.target, 0600, r.temporary);
  if (next < 0) return false;
  const bool copied = TakeOwnerAndMode(next, placed, none) && CopyWhole(fd, next);
  if (!copied) ::close(next);
  if (!copied || !TakePlace(fd, next)) {  // TakePlace closes next
    const int error = errno;
    ::unlinkat(r.folder, r.temporary, 0);
    errno = error;
    return false;
  }
  std::lock_guard<std::mutex> lock(Descriptors().mutex);
  auto it = Descriptors().fds.find(fd);
  if (it != Descriptors().fds.end()) {
    std::memcpy(it->second.temporary, r.temporary, sizeof r.temporary);
    it->second.replacing = Replacing::kWaiting;
  }
  return true;
}

}  // namespace internal
}  // namespace crt
