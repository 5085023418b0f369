#include "base/datafile.h"

#include "base/DEBUG/message.h"
#include "platform/crt/crt.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <new>

static_assert(std::endian::native == std::endian::little,
              "the stream forms are the raw little-endian bytes of each value");
static_assert(V_IDataFile::kBinary == crt::kBinary && V_ODataFile::kBinary == crt::kBinary &&
              V_ODataFile::kText == crt::kText);

namespace {

char* CopyName(const char* name) {
  const size_t n = name ? std::strlen(name) : 0;
  char* copy = new char[n + 1];
  if (n) std::memcpy(copy, name, n);
  copy[n] = '\0';
  return copy;
}

}  // namespace

// --- V_IDataFile -----------------------------------------------------------

V_IDataFile::V_IDataFile(const char* fileName, int flags)
    : fd(-1), name(CopyName(fileName)), length(0), blockStart(-kCacheSize),
      offset(kCacheSize) {
  // Only the data files' own flag opens: another value (Linux's O_RDONLY,
  // 0, or O_ flags meant for open()) would otherwise fail or open in a mode
  // nobody asked for without a word.
  if (flags != kBinary) {
    mout << vararg("V_IDataFile: %s not opened: 0x%X is not a data file's open flag "
                   "(V_IDataFile::kBinary, 0x8000).\n", name, static_cast<unsigned>(flags));
    return;
  }
  fd = crt::_open(name, flags);
  if (fd < 0) return;
  length = crt::_filelength(fd);
  if (length < 0) {  // larger than the 32-bit positions can address
    crt::_close(fd);
    fd = -1;
    length = 0;
    return;
  }
  ReadCacheBlock();
}

V_IDataFile::~V_IDataFile() {
  delete[] name;
  if (fd >= 0) crt::_close(fd);
}

// The descriptor stands at the end of the cached block whenever the file
// holds bytes beyond it.
unsigned int V_IDataFile::ReadCacheBlock() {
  if (fd < 0 || static_cast<int64_t>(blockStart) + kCacheSize >= length) return 0;
  const int32_t wanted = std::min<int32_t>(length - blockStart - kCacheSize, kCacheSize);
  const int got = crt::_read(fd, cache, static_cast<unsigned int>(wanted));
  blockStart += kCacheSize;
  offset = 0;
  if (got < wanted) length = blockStart + std::max(got, 0);  // the file shrank
  return 1;
}

// The read position becomes pos, at or past the end of the file: the cached
// block starts there and so holds no byte of the file.
void V_IDataFile::CacheNothingAt(int32_t pos) {
  blockStart = pos;
  offset = 0;
}

void V_IDataFile::ReadThrough(void* dst, unsigned int len) {
  const int64_t left = BytesLeft();
  if (len > left) len = static_cast<unsigned int>(left);
  unsigned char* out = static_cast<unsigned char*>(dst);
  while (len > 0) {
    const unsigned int inCache = static_cast<unsigned int>(kCacheSize - offset);
    if (len < inCache) {
      std::memcpy(out, cache + offset, len);
      offset += static_cast<int32_t>(len);
      return;
    }
    std::memcpy(out, cache + offset, inCache);
    out += inCache;
    len -= inCache;
    offset = kCacheSize;
    // Whole blocks beyond the next one go straight to the destination; the
    // last block still passes through the cache, which then holds it.
    if (len >= 2u * kCacheSize) {
      const unsigned int direct = (len / kCacheSize - 1) * kCacheSize;
      const int got = crt::_read(fd, out, direct);
      if (got != static_cast<int>(direct)) {  // the file shrank underneath
        // What did arrive was delivered; the file ends behind it.
        length = blockStart + kCacheSize + std::max(got, 0);
        CacheNothingAt(length);
        return;
      }
      out += direct;
      len -= direct;
      blockStart += static_cast<int32_t>(direct);
    }
    if (!ReadCacheBlock()) return;
    // A block cut short by a file that shrank underneath ends the read.
    len = static_cast<unsigned int>(std::min<int64_t>(len, BytesLeft()));
  }
}

int32_t V_IDataFile::Seek(int32_t pos, int whence) {
  int64_t target;
  switch (whence) {
    case 0: target = pos; break;
    case 1: target = static_cast<int64_t>(Tell()) + pos; break;
    case 2: target = static_cast<int64_t>(Length()) + pos; break;
    default: return -1;
  }
  if (target < 0 || target > INT32_MAX) return -1;
  if (target >= blockStart && target < static_cast<int64_t>(blockStart) + kCacheSize) {
    offset = static_cast<int32_t>(target - blockStart);
    return static_cast<int32_t>(target);
  }
  // Nothing of the target's block is cached: refill from there. A target at
  // or past the end caches nothing, so that a later seek back into the block
  // it would have started never takes the bytes of an earlier block for it.
  blockStart = static_cast<int32_t>(target - kCacheSize);
  offset = kCacheSize;
  if (fd >= 0 && crt::_lseek(fd, static_cast<int32_t>(target), 0) >= 0 && !ReadCacheBlock()) {
    CacheNothingAt(static_cast<int32_t>(target));
  }
  return static_cast<int32_t>(target);
}

unsigned char V_IDataFile::Peek() {
  if (Eof()) return 0;
  unsigned char byte = 0;
  Read(&byte, 1);
  Seek(-1, 1);
  return byte;
}

// --- V_ODataFile -----------------------------------------------------------

V_ODataFile::V_ODataFile(const char* fileName, int flags)
    : fd(-1), name(CopyName(fileName)), blockStart(0), offset(0), writeFailed(0),
      exceptionsAtOpen(std::uncaught_exceptions()) {
  // As for reading; the flags that are added anyway may be given too.
  const int mode = flags & ~(crt::kWriteOnly | crt::kCreate | crt::kTruncate);
  if (mode != kBinary && mode != kText) {
    mout << vararg("V_ODataFile: %s not opened: 0x%X is not a data file's open flag "
                   "(V_ODataFile::kBinary, 0x8000, or V_ODataFile::kText, 0x4000).\n",
                   name, static_cast<unsigned>(flags));
    return;
  }

  const int openFlags = flags | crt::kWriteOnly | crt::kCreate | crt::kTruncate;
  const int permission = crt::kPermissionRead | crt::kPermissionWrite;
  // The log is emptied at the open and appended to from then on: another
  // writer of the same file (the other base library of a process, another
  // process in the folder) never overwrites a line, wherever its offset stands.
  fd = (flags & crt::kText) ? crt::_open(name, openFlags | crt::kAppend, permission)
                            : crt::_open_replacing(name, openFlags, permission);
  // Memory that ran out while the file was opened ends the writer as any
  // other allocation that fails would.
  if (fd < 0 && errno == ENOMEM) {
    delete[] name;
    throw std::bad_alloc();
  }
}

// A writer left by an exception, or after a failed write, wrote part of its
// file only: its pending bytes are dropped, and closing without a commit
// leaves the target as it was.
V_ODataFile::~V_ODataFile() {
  if (fd >= 0) {
    if (!writeFailed && std::uncaught_exceptions() <= exceptionsAtOpen) Commit();
    crt::_close(fd);
  }
  delete[] name;
}

unsigned int V_ODataFile::Commit() {
  WriteCacheBlock();
  if (fd < 0 || writeFailed) {
    writeFailed = 1;
  } else if (crt::_commit_replacing(fd) != 0) {
    writeFailed = 1;
    // A file written in place whose copy failed halfway: its new content is
    // kept, and the user learns where.
    char kept[PATH_MAX];
    if (crt::KeptCopy(fd, kept, sizeof kept)) {
      mout << vararg("V_ODataFile: %s could not be written whole; its new content is kept in %s\n",
                     name, kept);
    }
  }
  return writeFailed ? 0 : 1;
}

void V_ODataFile::WriteCacheBlock() {
  if (offset == 0) return;
  if (fd < 0 || crt::_write(fd, cache, static_cast<unsigned int>(offset)) != offset) {
    writeFailed = 1;
  }
  blockStart += offset;
  offset = 0;
}

void V_ODataFile::WriteThrough(const void* src, unsigned int len) {
  const unsigned char* in = static_cast<const unsigned char*>(src);
  while (len > 0) {
    const unsigned int room = static_cast<unsigned int>(kCacheSize - offset);
    if (len < room) {
      std::memcpy(cache + offset, in, len);
      offset += static_cast<int32_t>(len);
      return;
    }
    std::memcpy(cache + offset, in, room);
    in += room;
    len -= room;
    offset = kCacheSize;
    WriteCacheBlock();
    // Whole blocks go to the descriptor straight from the caller's bytes.
    if (len >= static_cast<unsigned int>(kCacheSize)) {
      const unsigned int direct = len / kCacheSize * kCacheSize;
      if (fd < 0 || crt::_write(fd, in, direct) != static_cast<int>(direct)) writeFailed = 1;
      blockStart += static_cast<int32_t>(direct);
      in += direct;
      len -= direct;
    }
  }
}

int32_t V_ODataFile::Seek(int32_t pos) {
  if (pos < 0) return -1;
  WriteCacheBlock();
  if (fd < 0 || crt::_lseek(fd, pos, 0) != pos) writeFailed = 1;
  blockStart = pos;
  return pos;
}

#ifndef VELTO_EARLY_BUILD
void V_ODataFile::Flush() { Commit(); }

void V_ODataFile::FlushSoon() {
  WriteCacheBlock();
  if (fd >= 0 && !writeFailed && crt::_commit_soon(fd) != 0) writeFailed = 1;
}
#endif

// --- stream operators ------------------------------------------------------

V_ODataFile& operator<<(V_ODataFile& f, const char* s) {
  f.Write(s, static_cast<unsigned int>(std::strlen(s)));
  return f;
}

V_ODataFile& operator<<(V_ODataFile& f, const V_Name& name) {
  f << name.Length();
  f.Write(static_cast<const char*>(name), name.Length());
  return f;
}

V_IDataFile& operator>>(V_IDataFile& f, V_Name& name) {
  uint32_t n = 0;  // a name at the end of the file reads as empty
  f >> n;
  if (n > f.BytesLeft()) n = static_cast<uint32_t>(f.BytesLeft());
  name.Assign(nullptr, n);
  f.Read(name.text, n);
  return f;
}

V_ODataFile& operator<<(V_ODataFile& f, const V_NamedObj& object) { return f << object.Id(); }

V_IDataFile& operator>>(V_IDataFile& f, V_NamedObj& object) { return f >> object.id; }
