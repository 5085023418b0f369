// Stand-in for the low-level file calls of the original C runtime.
//
// The system's data files were written against the C runtime's descriptor
// calls and pass that runtime's flag values. This stand-in gives the same calls
// over POSIX, in namespace crt, taking the original values:
//   0x8000 binary, 0x4000 text (on write a line feed becomes CR LF),
//   0x0001 write-only, 0x0002 read-write, 0x0008 append, 0x0100 create,
//   0x0200 truncate, 0x0400 exclusive; permission 0x0100 read, 0x0080 write.
// It never passes unknown flag bits through: they are refused with EINVAL.
// A file created with write permission gets mode 0666, one created with read
// permission alone 0444, each less the process's umask (the runtime's files
// are readable by everyone, its permission only says whether they may be
// written).
// Text mode is supported for writing only (the log channel's use); opening a
// file read-only in text mode is refused. Offsets and lengths are 32-bit as in
// the original: a file or position beyond 2 GiB - 1 is an error (EOVERFLOW).
// The calls are thread-safe, and a forked child may go on calling them.
#pragma once

#include <cstdint>
#include <cstdio>

namespace crt {

inline constexpr int kReadOnly = 0x0000;
inline constexpr int kWriteOnly = 0x0001;
inline constexpr int kReadWrite = 0x0002;
inline constexpr int kAppend = 0x0008;
inline constexpr int kCreate = 0x0100;
inline constexpr int kTruncate = 0x0200;
inline constexpr int kExclusive = 0x0400;
inline constexpr int kText = 0x4000;
inline constexpr int kBinary = 0x8000;

inline constexpr int kPermissionRead = 0x0100;
inline constexpr int kPermissionWrite = 0x0080;

// Each returns what its C runtime namesake returns: a descriptor, a count or
// 0 on success, -1 on failure with errno set. _read and _write deliver their
// whole count unless the data ends (or an error stops them): a short system
// call (a pipe, a signal) is continued.
int _open(const char* path, int flags, int permission = 0);
int _close(int fd);
int _read(int fd, void* buffer, unsigned int count);
// In text mode the result counts the caller's bytes, not the CRs added.
int _write(int fd, const void* buffer, unsigned int count);
int32_t _lseek(int fd, int32_t offset, int origin);
int32_t _filelength(int fd);
// Commits what was written to fd to the disk. A descriptor that is not a
// regular file and cannot be synced (a pipe, a socket, /dev/null) counts as
// committed; any other failure of the sync is -1.
int _commit(int fd);

// --- Saving without loss (an addition of ours; the runtime writes in place) --
//
// _open_replacing opens path as _open (path, flags, permission) would, with
// flags holding write-only, create and truncate (others are refused with
// EINVAL). When path is a regular file or does not exist yet, the descriptor
// writes a new file instead, and path keeps its old content until
// _commit_replacing has put the new bytes in its place: readers see the old
// file or the new one, never a mix. The new file is made in path's folder
// without a name where the file system allows (a process killed before the
// commit leaves nothing behind), else under a hidden name beside path
// (".<name>.<8 characters>", which a killed process leaves). At the commit it
// is renamed over the target. A file that is replaced keeps its owner, group,
// mode and extended attributes (user attributes, access control lists); a
// new one gets the mode of _open. A symbolic link is followed and the file it
// leads to is replaced. The folder and both names are fixed at the open: a
// change of the current folder before the commit changes nothing.
// A regular file that may be written but not replaced is written in place at
// the commit: its new bytes wait in the new file until then (made in the
// folder for temporary files, TMPDIR or /tmp, or in memory, when the
// target's folder takes none), the commit makes room in the target for them
// (a full disk fails the commit there, the target as it was) and copies them
// into it. Only a copy that fails after that (an error of the device) leaves
// the target damaged; the new file is then kept under a name (KeptCopy).
// That is the case of:
//   - a folder that takes no new file (EACCES, EPERM, EROFS);
//   - an owner, group or extended attribute the new file could not take;
//   - a file with more than one name (hard links), which all keep showing
//     the one file;
//   - a rename that is refused (a sticky folder, a bind-mounted file).
// What is no regular file (a pipe, a terminal, /dev/null) and a link of /proc
// that names another process's descriptor are written in place at once, as
// by _open.
// A link to a descriptor of this process (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N, or a link that leads to one) writes into that
// descriptor's file at its position, as writing to the descriptor would:
// nothing is emptied or replaced.
// Opening fails, as _open would, when path may not be written (errno EACCES
// and the like), when no new file can be made for another reason (ENOSPC),
// and with ENOMEM when memory runs out; nothing is left behind then. It
// throws nothing.
int _open_replacing(const char* path, int flags, int permission);
// Commits fd (_commit) and, when fd writes a new file waiting for its
// target, puts it in the target's place. 0 on success. -1 (errno set) when
// the commit, the rename or the copy failed: the waiting file is removed
// (kept when a copy failed halfway) and the target is as it was (damaged
// only by such a copy); what is written afterwards goes nowhere, and later
// commits fail. After a commit, what is written next goes into another new
// file, which starts as a copy of the target and waits for the next commit:
// nothing more reaches the target unless _commit_replacing is called again.
int _commit_replacing(int fd);
// _close also removes a new file that still waits for its target (never
// committed, or written since the last commit): a writer that gives up
// leaves the target as it was last committed.

// After a failed _commit_replacing whose copy into the target failed
// halfway: the path of the file that holds the bytes the target should have
// received, in path (size bytes), and true; false when there is none.
bool KeptCopy(int fd, char* path, size_t size);

// Commits fd (a descriptor that writes in place) on a committing thread of
// the stand-in instead of at once: the caller does not wait for the disk.
// The thread syncs each descriptor at most every 100 ms, the first time at
// once; what is still due is synced when the process ends normally, or by
// _close. What was written is in the file for every reader already; a
// failure of the later sync is not reported. 0; the commit itself (_commit)
// when no thread can be started or the process is ending.
int _commit_soon(int fd);

// Fork: the stand-in's locks are taken before a fork and released after it,
// in the parent and in the child, so a child forked while another thread is
// inside a call of the stand-in finds them free. A caller that holds a lock
// of its own around calls of the stand-in (the message manager) installs its
// fork handlers after calling this, so that its lock is taken first.
// Installing them again does nothing.
void InstallForkHandlers();

// Fault injection for tests. When the environment variable VELTO_CRT_FAULT
// holds "<call>:<n>:<errno>" (several separated by commas) as a file is
// opened with _open_replacing, the n-th such call (1 = the first) on that
// file's descriptor fails with that errno: <call> is "create" (the new file
// beside the target; only n 1), "chown" (giving the new file the old one's
// owner, attempted only where they differ; only n 1), "attributes" (copying
// the old file's extended attributes; only n 1), "write" (_write), "commit"
// (the sync of _commit_replacing), "rename", "reserve" (making room in a
// target written in place at the commit) or "copy" (the copy into it).
// The variable is read at every _open_replacing; it is meant for tests only.
inline constexpr const char* kFaultVariable = "VELTO_CRT_FAULT";

// The record, for tests: when the environment variable VELTO_CRT_RECORD
// names a file, every _open_replacing that opens appends one line to it:
// "replace <path>", "in place <path>" (written in place at the commit) or
// "descriptor <path>"; a commit that wrote in place "in place at the commit
// <name>", and one whose copy failed "kept <path of the kept file>".
inline constexpr const char* kRecordVariable = "VELTO_CRT_RECORD";

// fopen for reading a named file, except that a directory, which the C
// library opens for reading on Linux and then fails to read, is refused as
// _open refuses it: null with errno EISDIR.
std::FILE* OpenForReading(const char* path, const char* mode);

}  // namespace crt
