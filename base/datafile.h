// Buffered binary data files and their stream operators.
//
// Every binary file of the system is read through V_IDataFile and written
// through V_ODataFile: a C runtime descriptor with a 16384-byte cache. Values
// are the little-endian bytes of the original 32-bit representation, field by
// field, with no tags and no padding. `long` of the original is 32-bit, so the
// operators take int32_t / uint32_t; streaming a 64-bit long does not compile.
#pragma once

#include "base/api.h"
#include "base/name.h"

#include <cstdint>

class VELTO_BASE_API V_IDataFile {
public:
  static constexpr int32_t kCacheSize = 16384;
  // The open flag of a data file read: the C runtime's value for binary.
  static constexpr int kBinary = 0x8000;

  // flags: kBinary. Any other value (a Linux O_ flag among them) opens
  // nothing: OK() is 0 and the log names the file and the flags.
  V_IDataFile(const char* name, int flags);
  ~V_IDataFile();
  V_IDataFile(const V_IDataFile&) = delete;
  V_IDataFile& operator=(const V_IDataFile&) = delete;

  unsigned int OK() const { return fd >= 0; }
  int32_t Length() const { return fd >= 0 ? length : 0; }
  const char* GetFileName() const { return name; }

  // Copies up to len bytes from the read position; bytes past the end of the
  // file are not delivered and leave the destination as it was.
  void Read(void* dst, unsigned int len) {
    if (offset < 0 || offset > kCacheSize) __builtin_unreachable();
    if (len < static_cast<unsigned int>(kCacheSize - offset) &&
        static_cast<int64_t>(blockStart) + offset + len <= length) {
      __builtin_memcpy(dst, cache + offset, len);  // the common case: all cached
      offset += static_cast<int32_t>(len);
      return;
    }
    ReadThrough(dst, len);
  }
  // whence 0: from the start, 1: from the read position, 2: from the end.
  // Returns the new read position, or -1 (position unchanged) for a target
  // before the start of the file, beyond 2 GiB - 1 or an unknown whence.
  int32_t Seek(int32_t pos, int whence);
  int32_t Tell() const { return blockStart + offset; }
  int Eof() const { return Tell() >= Length(); }
  unsigned char Peek();

  // The bytes between the read position and the end of the file (0 at or
  // past the end); readers check counts and lengths against it.
  int64_t BytesLeft() const {
    int64_t left = static_cast<int64_t>(Length()) - Tell();
    return left > 0 ? left : 0;
  }

private:
  void ReadThrough(void* dst, unsigned int len);
  unsigned int ReadCacheBlock();
  void CacheNothingAt(int32_t pos);

  int fd;
  char* name;
  int32_t length;
  unsigned char cache[kCacheSize];
  int32_t blockStart;
  int32_t offset;
};

class VELTO_BASE_API V_ODataFile {
public:
  static constexpr int32_t kCacheSize = 16384;
  // The open flags of a data file written, the C runtime's values: binary
  // for data files, text (a line feed becomes CR LF) for the log.
  static constexpr int kBinary = 0x8000;
  static constexpr int kText = 0x4000;

  // flags: kBinary or kText (the C runtime's write-only, create and truncate
  // flags, 0x301, may be added: they are added anyway). Any other value (a
  // Linux O_ flag among them) opens nothing: OK() is 0 and the log names the
  // file and the flags. The file is created (mode 0666 less the umask) or
  // emptied.
  //
  // A binary file never loses its old content to a failed save: the bytes go
  // to a new file beside it, which takes its place only once every byte was
  // written and committed (Commit, Flush, or the destructor when nothing
  // failed). A write that failed, Discard, or an exception leaving the
  // writer's scope leave the old file as it was and remove the new one; after
  // a commit, they leave what was committed. What cannot be replaced is
  // written in place: a pipe, /dev/null and standard output at once; a
  // writable file in a folder that takes no new file, a file with hard links
  // or one that cannot be renamed over at the commit, its bytes waiting until
  // then. Such a commit fails on a full disk
  // with the file as it was; a device error during its copy damages the file,
  // and the message names the file that keeps the new content.
  // The log (text) is written in place: emptied at the open, then every
  // write goes to the end of the file, so that other writers of the same
  // file (another library or process) lose no line to it.
  // Memory that runs out while the file is opened throws std::bad_alloc.
  V_ODataFile(const char* name, int flags);
  ~V_ODataFile();
  V_ODataFile(const V_ODataFile&) = delete;
  V_ODataFile& operator=(const V_ODataFile&) = delete;

  unsigned int OK() const { return fd >= 0; }
  const char* GetFileName() const { return name; }

  void Write(const void* src, unsigned int len) {
    if (offset < 0 || offset > kCacheSize) __builtin_unreachable();
    if (len < static_cast<unsigned int>(kCacheSize - offset)) {
      __builtin_memcpy(cache + offset, src, len);  // the common case: room in the cache
      offset += static_cast<int32_t>(len);
      return;
    }
    WriteThrough(src, len);
  }
  // Writes out the pending bytes and continues writing at pos from the start.
  // Returns pos, or -1 (nothing changed) for a negative pos.
  int32_t Seek(int32_t pos);
#ifndef VELTO_EARLY_BUILD
  // Writes out the pending bytes and commits the file to disk (Commit).
  void Flush();
  // For a file written in place (the log): writes out the pending bytes, so
  // that they are in the file for every reader and outlive the process, and
  // has the file committed to disk shortly after (within 100 ms, and when
  // the process ends) without waiting for the disk.
  void FlushSoon();
#endif
  // Writes out the pending bytes, commits the file to disk and, for a file
  // that replaces its target, puts it in the target's place; bytes written
  // later wait for the next commit as the first ones did. 1 when every byte
  // written so far is on disk in the target; 0 after any failure (the target
  // then keeps what it held, and WriteFailed is 1).
  unsigned int Commit();
  // Drops the pending bytes unwritten (a forked child's copy of a writer
  // whose parent writes them).
  void ForgetPending() {
    blockStart += offset;
    offset = 0;
  }
  // The writer gives up: nothing more reaches the target, which keeps what it
  // held (a binary file keeps its old content, or what was last committed).
  // WriteFailed becomes 1.
  void Discard() { writeFailed = 1; }

  // 1 once any write, seek or commit of this file has failed (sticky): bytes
  // handed to the file were lost. Pending bytes are only checked once they
  // are written out (when the cache fills, at Seek, at Flush).
  unsigned int WriteFailed() const { return writeFailed; }

private:
  void WriteThrough(const void* src, unsigned int len);
  void WriteCacheBlock();

  int fd;
  char* name;
  unsigned char cache[kCacheSize];
  int32_t blockStart;
  int32_t offset;
  unsigned int writeFailed;
  int exceptionsAtOpen;  // an exception beyond these at destruction abandons the file
};

// Scalars: the raw little-endian bytes of each value. Inline, so that a
// record of many small fields costs a copy per field.
#define VELTO_DATAFILE_SCALAR(T)                                   \
  inline V_ODataFile& operator<<(V_ODataFile& f, T v) {            \
    f.Write(&v, sizeof v);                                         \
    return f;                                                      \
  }                                                                \
  inline V_IDataFile& operator>>(V_IDataFile& f, T& v) {           \
    f.Read(&v, sizeof v);                                          \
    return f;                                                      \
  }
VELTO_DATAFILE_SCALAR(char)
VELTO_DATAFILE_SCALAR(unsigned char)
VELTO_DATAFILE_SCALAR(short)
VELTO_DATAFILE_SCALAR(unsigned short)
VELTO_DATAFILE_SCALAR(int)
VELTO_DATAFILE_SCALAR(unsigned int)
VELTO_DATAFILE_SCALAR(float)
VELTO_DATAFILE_SCALAR(double)
#undef VELTO_DATAFILE_SCALAR
V_ODataFile& operator<<(V_ODataFile& f, long v) = delete;
V_ODataFile& operator<<(V_ODataFile& f, unsigned long v) = delete;
V_IDataFile& operator>>(V_IDataFile& f, long& v) = delete;
V_IDataFile& operator>>(V_IDataFile& f, unsigned long& v) = delete;

// The characters of a C string, without length and without terminator.
VELTO_BASE_API V_ODataFile& operator<<(V_ODataFile& f, const char* s);

// Names: uint32 length, then the characters without terminator. A length
// larger than the bytes left in the file is cut to them.
VELTO_BASE_API V_ODataFile& operator<<(V_ODataFile& f, const V_Name& name);
VELTO_BASE_API V_IDataFile& operator>>(V_IDataFile& f, V_Name& name);
VELTO_BASE_API V_ODataFile& operator<<(V_ODataFile& f, const V_NamedObj& object);
VELTO_BASE_API V_IDataFile& operator>>(V_IDataFile& f, V_NamedObj& object);
