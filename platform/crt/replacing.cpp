// Saving without loss: _open_replacing and _commit_replacing (crt.h).
//
// A save writes a new file and, at the commit, puts it in its target's place.
// The new file is made in the target's folder without a name where the file
// system allows (a save killed on the way leaves nothing behind), else with a
// hidden name beside the target; at the commit it gets a hidden name (if it
// had none) and is renamed over the target. The folder is held by a
// descriptor from the open on, so the names are fixed then: a change of the
// current folder before the commit does not move the save.
//
// What may be written but not replaced is written in place at the commit:
// the bytes wait in the new file (made elsewhere when the target's folder
// takes none) until the commit, which makes room in the target first and
// then copies them into it. That is the case of a folder that takes no new
// file, an owner, group or extended attribute the new file could not take,
// a file with more than one link, and a rename that is refused. What is no
// regular file, and an open descriptor's link, are written in place at once.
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
#include <sys/mman.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <vector>
#include <unistd.h>

namespace crt {

using namespace internal;

namespace {

// "<call>:<n>:<errno>", several separated by commas.
Fault PlannedFault() {
  Fault fault;
  const char* plan = std::getenv(kFaultVariable);
  for (int i = 0; plan != nullptr && *plan != '\0' && i < Fault::kPlans; ++i) {
    char name[16] = {};
    int nth = 0, error = 0;
    if (std::sscanf(plan, "%15[a-z]:%d:%d", name, &nth, &error) != 3 || nth < 1 || error < 1) {
      break;
    }
    const std::string call = name;
    Fault::Plan& p = fault.plans[i];
    p.call = call == "create"       ? Call::kCreate
             : call == "chown"      ? Call::kChown
             : call == "attributes" ? Call::kAttributes
             : call == "write"      ? Call::kWrite
             : call == "commit"     ? Call::kCommit
             : call == "rename"     ? Call::kRename
             : call == "reserve"    ? Call::kReserve
             : call == "copy"       ? Call::kCopy
                                    : Call::kNone;
    p.callsLeft = nth;
    p.error = error;
    plan = std::strchr(plan, ',');
    if (plan != nullptr) ++plan;
  }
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

// A file system without files that have no name.
bool NoUnnamedFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT;
}

// A new file in folder, without a name where the file system allows (named
// is then false), else named in temporary. Allocates nothing.
int CreateNew(int folder, const char* target, mode_t mode, char* temporary, bool& named) {
  const int fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  named = fd < 0 && NoUnnamedFiles(errno);
  if (!named) return fd;
  return CreateBeside(folder, target, mode, temporary);
}

// Gives fd, a file without a name, the name temporary in folder (a hidden
// name beside target). Allocates nothing.
bool LinkBeside(int fd, int folder, const char* target, char* temporary) {
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    TemporaryName(target, temporary);
    if (::linkat(AT_FDCWD, self, folder, temporary, AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST && errno != EINTR) return false;
  }
  return false;
}

// Where the bytes of a file written in place at the commit wait when its
// folder takes no new file: a file without a name in the folder for
// temporary files, else in memory.
int CreateElsewhere() {
  const char* tmp = std::getenv("TMPDIR");
  for (const char* folder : {tmp, "/tmp"}) {
    if (folder == nullptr || *folder == '\0') continue;
    const int fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
  }
  return ::memfd_create("velto-save", MFD_CLOEXEC);
}

// Gives the new file fd the owner and mode of the file it replaces. The new
// file's own owner and group are compared with the old one's (a folder with
// the set-group-ID bit gives new files its own group). An owner it cannot
// take (a file of another user, a group the process is not in) is a failure:
// the old file would lose its owner.
bool TakeOwnerAndMode(int fd, const struct stat& old, Fault& fault) {
  struct stat made;
  if (::fstat(fd, &made) != 0) return false;
  if (old.st_uid != made.st_uid || old.st_gid != made.st_gid) {
    if (Fails(Call::kChown, fault) || ::fchown(fd, old.st_uid, old.st_gid) != 0) return false;
  }
  return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// Copies the extended attributes (user attributes, access control lists) of
// the file at path, or of the descriptor from when path is null, to the new
// file to. False, errno set, when one cannot be read or given.
bool CopyAttributes(const char* path, int from, int to, Fault& fault) try {
  if (Fails(Call::kAttributes, fault)) return false;
  auto list = [&](char* names, size_t size) {
    return path ? ::listxattr(path, names, size) : ::flistxattr(from, names, size);
  };
  const ssize_t length = list(nullptr, 0);
  if (length < 0) return errno == ENOTSUP;  // a file system without them
  if (length == 0) return true;
  std::vector<char> names(static_cast<size_t>(length));
  const ssize_t got = list(names.data(), names.size());
  if (got < 0) return false;
  std::vector<char> value;
  for (size_t at = 0; at < static_cast<size_t>(got); at += std::strlen(&names[at]) + 1) {
    const char* name = &names[at];
    auto get = [&](void* into, size_t size) {
      return path ? ::getxattr(path, name, into, size) : ::fgetxattr(from, name, into, size);
    };
    const ssize_t size = get(nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<size_t>(size));
    const ssize_t read = get(value.data(), value.size());
    if (read < 0 || ::fsetxattr(to, name, value.data(), static_cast<size_t>(read), 0) != 0) {
      return false;
    }
  }
  return true;
} catch (const std::bad_alloc&) {
  errno = ENOMEM;
  return false;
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

// What the open decided for a regular file.
struct NewFile {
  int fd = -1;
  bool named = false;
  bool copyAtCommit = false;
  char temporary[NAME_MAX + 1] = {};
};

// The new file for a target that exists (old) or not; when
// the save cannot be made: false, errno set.
bool MakeNewFile(const Resolved& resolved, int folder, const char* name, bool exists,
                 const struct stat& old, int permission, Fault& fault, NewFile& out) {
  // A new file gets the mode _open would give it; one that replaces another
  // is private until it has taken the old one's owner and mode.
  const mode_t mode = exists ? 0600 : (permission & kPermissionWrite) ? 0666 : 0444;
  if (Fails(Call::kCreate, fault) ||
      (out.fd = CreateNew(folder, name, mode, out.temporary, out.named)) < 0) {
    // A file may be written where no new file can be put beside it: its
    // bytes wait elsewhere and are copied into it at the commit.
    if (!exists || !NoPlaceForANewFile(errno)) return false;
    out.named = false;
    out.copyAtCommit = true;
    out.fd = CreateElsewhere();
    return out.fd >= 0;
  }
  if (!exists) return true;
  // The new file must become the old one in every respect but its bytes;
  // where it cannot (an owner or attribute it may not take, other names of
  // the same file), the old file is written in place at the commit.
  if (!TakeOwnerAndMode(out.fd, old, fault) ||
      !CopyAttributes(resolved.path.c_str(), -1, out.fd, fault) || old.st_nlink > 1) {
    const int error = errno;
    if (old.st_nlink <= 1 && error != EPERM && error != EINVAL && error != ENOTSUP &&
        error != E2BIG && error != ENOSPC) {
      ::close(out.fd);
      if (out.named) ::unlinkat(folder, out.temporary, 0);
      errno = error;
      return false;
    }
    out.copyAtCommit = true;
    if (out.named) ::unlinkat(folder, out.temporary, 0);  // the bytes wait without a name
    out.named = false;
  }
  return true;
}

int OpenReplacing(const char* path, int flags, int permission) {
  Resolved resolved;
  if (!Resolve(path, resolved)) return -1;
  if (resolved.kind == Resolved::kOwnDescriptor) {
    return IntoDescriptor(path, resolved.descriptor, flags);
  }
  if (resolved.kind == Resolved::kProcessLink) return InPlace(path, flags, permission);

  struct stat old = {};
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
  NewFile made;
  if (!MakeNewFile(resolved, folder, name.c_str(), exists, old, permission, fault, made)) {
    const int error = errno;
    ::close(folder);
    errno = error;
    return -1;
  }
  const int fd = made.fd;
  try {
    std::lock_guard<std::mutex> lock(Descriptors().mutex);
    Descriptor& d = Descriptors().fds[fd];
    d.text = (flags & kText) != 0;
    d.replacing = Replacing::kWaiting;
    d.folder = folder;
    d.folderSyncable = syncable;
    std::memcpy(d.temporary, made.temporary, sizeof made.temporary);
    std::snprintf(d.target, sizeof d.target, "%s", name.c_str());
    d.named = made.named;
    d.copyAtCommit = made.copyAtCommit;
    d.fault = fault;
  } catch (const std::bad_alloc&) {
    ::close(fd);
    if (made.named) ::unlinkat(folder, made.temporary, 0);
    ::close(folder);
    errno = ENOMEM;
    return -1;
  }
  Record(made.copyAtCommit ? "in place" : "replace", path);
  return fd;
}

// Where a commit stands, copied out of the table so that no lock is held
// while the disk works.
struct Round {
  int folder = -1;
  bool folderSyncable = false;
  bool named = false;
  bool copyAtCommit = false;
  char temporary[NAME_MAX + 1];
  char target[NAME_MAX + 1];
};

void SetState(int fd, Replacing state) {
  std::lock_guard<std::mutex> lock(Descriptors().mutex);
  auto it = Descriptors().fds.find(fd);
  if (it != Descriptors().fds.end()) it->second.replacing = state;
}

// A named copy of the file of fd in folder (beside target), its name in
// temporary; false when none can be made.
bool CopyBeside(int fd, int folder, const char* target, char* temporary) {
  const int copy = CreateBeside(folder, target, 0600, temporary);
  if (copy < 0) return false;
  const bool copied = CopyWhole(fd, copy) && ::fsync(copy) == 0;
  ::close(copy);
  if (!copied) ::unlinkat(folder, temporary, 0);
  return copied;
}

// Gives the new file of fd, whose copy into the target failed halfway, a
// name where the user finds it: beside the target, else in the folder for
// temporary files; a file without a name that cannot take one (it had one
// before, or lies on another file system) is copied. The name goes into the
// descriptor (crt::KeptCopy).
void KeepNewFile(int fd, const Round& r) {
  char kept[PATH_MAX] = {};
  char temporary[NAME_MAX + 1];
  if (r.named) {
    std::snprintf(kept, sizeof kept, "%s", r.temporary);
  } else if (LinkBeside(fd, r.folder, r.target, temporary) ||
             CopyBeside(fd, r.folder, r.target, temporary)) {
    std::snprintf(kept, sizeof kept, "%s", temporary);
  } else {
    const char* tmp = std::getenv("TMPDIR");
    const char* folder = tmp && *tmp ? tmp : "/tmp";
    const int at = ::open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (at >= 0 && (LinkBeside(fd, at, r.target, temporary) ||
                    CopyBeside(fd, at, r.target, temporary))) {
      std::snprintf(kept, sizeof kept, "%s/%s", folder, temporary);
    }
    if (at >= 0) ::close(at);
  }
  if (kept[0] == '\0') return;
  // A name of the target's folder, as the user sees it: the folder's path.
  if (kept[0] != '/') {
    char folderPath[PATH_MAX] = {};
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", r.folder);
    const ssize_t n = ::readlink(self, folderPath, sizeof folderPath - 1);
    if (n > 0) {
      char full[PATH_MAX];
      std::snprintf(full, sizeof full, "%.*s/%s", static_cast<int>(n), folderPath, kept);
      std::memcpy(kept, full, sizeof kept);
    }
  }
  Record("kept", kept);
  std::lock_guard<std::mutex> lock(Descriptors().mutex);
  auto it = Descriptors().fds.find(fd);
  if (it != Descriptors().fds.end()) {
    std::memcpy(it->second.kept, kept, sizeof kept);
    it->second.named = false;  // closing leaves the kept file
  }
}

// The target is written in place: room for the new bytes is made in it
// first (a full disk fails here, the target as it was), then the new file is
// copied into it. A copy that fails halfway keeps the new file (KeepNewFile).
bool CopyIntoTarget(int fd, const Round& r, Fault& fault) {
  const int target = ::openat(r.folder, r.target, O_WRONLY | O_CLOEXEC);
  if (target < 0) return false;
  auto fail = [&](int error) {
    ::close(target);
    errno = error;
    return false;
  };
  struct stat staged, before;
  if (::fstat(fd, &staged) != 0 || ::fstat(target, &before) != 0) return fail(errno);
  if (staged.st_size > before.st_size) {
    int error = 0;
    if (Fails(Call::kReserve, fault)) {
      error = errno;
    } else {
      error = ::posix_fallocate(target, 0, staged.st_size);
    }
    if (error != 0) {
      struct stat now;
      if (::fstat(target, &now) == 0 && now.st_size != before.st_size) {
        (void)::ftruncate(target, before.st_size);
      }
      return fail(error);
    }
  }
  if (Fails(Call::kCopy, fault) || !CopyWhole(fd, target) || ::fsync(target) != 0) {
    const int error = errno;
    KeepNewFile(fd, r);
    return fail(error);
  }
  ::close(target);
  Record("in place at the commit", r.target);
  return true;
}

// CopyIntoTarget with the faults planned for fd.
bool CopyIntoTargetOf(int fd, const Round& r) {
  Fault fault;
  {
    std::lock_guard<std::mutex> lock(Descriptors().mutex);
    auto it = Descriptors().fds.find(fd);
    if (it != Descriptors().fds.end()) fault = it->second.fault;
  }
  const bool copied = CopyIntoTarget(fd, r, fault);
  const int error = errno;
  std::lock_guard<std::mutex> lock(Descriptors().mutex);
  auto it = Descriptors().fds.find(fd);
  if (it != Descriptors().fds.end()) it->second.fault = fault;
  errno = error;
  return copied;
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
    // Nothing was written since the file was placed and synced (a second
    // sync would cost the rename's journal entry again).
    if (it->second.replacing == Replacing::kPlaced) return 0;
    r.folder = it->second.folder;
    r.folderSyncable = it->second.folderSyncable;
    r.named = it->second.named;
    r.copyAtCommit = it->second.copyAtCommit;
    std::memcpy(r.temporary, it->second.temporary, sizeof r.temporary);
    std::memcpy(r.target, it->second.target, sizeof r.target);
  }
  auto failed = [&](int error) {
    if (r.named) ::unlinkat(r.folder, r.temporary, 0);
    SetState(fd, Replacing::kFailed);
    errno = error;
    return -1;
  };
  if (FailsOn(fd, Call::kCommit) || ::fsync(fd) != 0) return failed(errno);
  if (!r.copyAtCommit) {
    if (!r.named && !LinkBeside(fd, r.folder, r.target, r.temporary)) return failed(errno);
    r.named = true;
    if (!FailsOn(fd, Call::kRename) && ::renameat(r.folder, r.temporary, r.folder, r.target) == 0) {
      SetState(fd, Replacing::kPlaced);
      // The rename is durable once the folder is synced; a folder that cannot
      // be synced does not undo a rename that took place.
      if (r.folderSyncable) ::fsync(r.folder);
      return 0;
    }
    if (!RenameRefused(errno)) return failed(errno);
    // The target may be written but not renamed over: from now on it is
    // written in place at each commit, its bytes waiting without a name.
    ::unlinkat(r.folder, r.temporary, 0);
    r.named = false;
    r.copyAtCommit = true;
    std::lock_guard<std::mutex> lock(Descriptors().mutex);
    auto it = Descriptors().fds.find(fd);
    if (it != Descriptors().fds.end()) {
      it->second.named = false;
      it->second.copyAtCommit = true;
    }
  }
  // The new file stays as it is and waits for the next commit.
  if (!CopyIntoTargetOf(fd, r)) {
    const int error = errno;
    SetState(fd, Replacing::kFailed);
    errno = error;
    return -1;
  }
  return 0;
}

bool KeptCopy(int fd, char* path, size_t size) {
  std::lock_guard<std::mutex> lock(Descriptors().mutex);
  auto it = Descriptors().fds.find(fd);
  if (it == Descriptors().fds.end() || it->second.kept[0] == '\0' || size == 0) return false;
  std::snprintf(path, size, "%s", it->second.kept);
  return true;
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
  bool named = false;
  const int next = CreateNew(r.folder, r.target, 0600, r.temporary, named);
  if (next < 0) return false;
  const bool copied = TakeOwnerAndMode(next, placed, none) &&
                      CopyAttributes(nullptr, fd, next, none) && CopyWhole(fd, next);
  if (!copied) ::close(next);
  if (!copied || !TakePlace(fd, next)) {  // TakePlace closes next
    const int error = errno;
    if (named) ::unlinkat(r.folder, r.temporary, 0);
    errno = error;
    return false;
  }
  std::lock_guard<std::mutex> lock(Descriptors().mutex);
  auto it = Descriptors().fds.find(fd);
  if (it != Descriptors().fds.end()) {
    std::memcpy(it->second.temporary, r.temporary, sizeof r.temporary);
    it->second.named = named;
    it->second.replacing = Replacing::kWaiting;
  }
  return true;
}

}  // namespace internal
}  // namespace crt
