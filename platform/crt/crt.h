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
// The calls are thread-safe.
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
// writes a new file in path's folder instead, and path keeps its old content
// until _commit_replacing has put the new file in its place with one atomic
// rename: readers see the old file or the new one, never a mix. A file that
// is replaced keeps its mode and its owner; a new one gets the mode of _open.
// A symbolic link is followed and the file it leads to is replaced. The
// folder and both names are fixed at the open: a change of the current
// folder before the commit changes nothing.
// What cannot be replaced is written in place, as by _open (truncated at the
// open, not atomic):
//   - a target that is not a regular file (a pipe, a terminal, /dev/null);
//   - a link of /proc that names another process's descriptor;
//   - a file that may be written but not replaced: no new file can be made
//     in its folder (EACCES, EPERM, EROFS), the new file could not take its
//     owner or group, or the rename is refused (a sticky folder, a
//     bind-mounted file): then the new file's bytes are copied into it at
//     the commit.
// A link to a descriptor of this process (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N, or a link that leads to one) writes into that
// descriptor's file at its position, as writing to the descriptor would:
// nothing is emptied or replaced.
// Opening fails, as _open would, when path may not be written (errno EACCES
// and the like), when no new file can be made beside it for another reason
// (ENOSPC), and with ENOMEM when memory runs out; nothing is left behind
// then. It throws nothing.
int _open_replacing(const char* path, int flags, int permission);
// Commits fd (_commit) and, when fd writes a new file waiting for its
// target, renames it over the target. 0 on success. -1 (errno set) when the
// commit or the rename failed: the waiting file is removed and the target is
// as it was; what is written afterwards goes nowhere, and later commits fail.
// After a commit, what is written next goes into another new file, which
// starts as a copy of the target and waits for the next commit: nothing more
// reaches the target unless _commit_replacing is called again.
int _commit_replacing(int fd);
// _close also removes a new file that still waits for its target (never
// committed, or written since the last commit): a writer that gives up
// leaves the target as it was last committed.

// Commits fd (a descriptor that writes in place) on a committing thread of
// the stand-in instead of at once: the caller does not wait for the disk.
// The thread syncs each descriptor at most every 100 ms, the first time at
// once; what is still due is synced when the process ends normally, or by
// _close. What was written is in the file for every reader already; a
// failure of the later sync is not reported. 0; the commit itself (_commit)
// when no thread can be started or the process is ending.
int _commit_soon(int fd);

// Fault injection for tests. When the environment variable VELTO_CRT_FAULT
// holds "<call>:<n>:<errno>" as a file is opened with _open_replacing, the
// n-th such call (1 = the first) on that file's descriptor fails with that
// errno: <call> is "create" (the new file beside the target; only n 1),
// "chown" (giving the new file the old one's owner, attempted only where
// they differ; only n 1), "write" (_write), "commit" (the sync of
// _commit_replacing) or "rename".
// The variable is read at every _open_replacing; it is meant for tests only.
inline constexpr const char* kFaultVariable = "VELTO_CRT_FAULT";

// The record, for tests: when the environment variable VELTO_CRT_RECORD
// names a file, every _open_replacing that opens appends one line to it:
// "replace <path>", "in place <path>" or "descriptor <path>", and a commit
// whose rename was refused "in place at the commit <name>".
inline constexpr const char* kRecordVariable = "VELTO_CRT_RECORD";

// fopen for reading a named file, except that a directory, which the C
// library opens for reading on Linux and then fails to read, is refused as
// _open refuses it: null with errno EISDIR.
std::FILE* OpenForReading(const char* path, const char* mode);

}  // namespace crt
