// The fuzz input as a named file: the readers open files by name, so each
// input is put into one in-memory file that is reached through /proc. A
// writer's output can be caught the same way (PathToWrite, then Size).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

class FuzzFile {
public:
  FuzzFile() : fd_(memfd_create("velto-fuzz", 0)), path_("/proc/self/fd/" + std::to_string(fd_)) {}
  ~FuzzFile() { close(fd_); }

  // Replaces the contents with the input and returns the file's name.
  const char* Hold(const uint8_t* data, size_t size) {
    if (ftruncate(fd_, 0) != 0) __builtin_trap();
    for (size_t done = 0; done < size;) {
      ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) __builtin_trap();
      done += static_cast<size_t>(n);
    }
    return path_.c_str();
  }

  // The file's name, for a reader.
  const char* Path() const { return path_.c_str(); }

  // Empties the file and returns its name, for a writer: a name that leads
  // to an open descriptor is written at that descriptor's position, so the
  // position goes back to the start too.
  const char* PathToWrite() {
    if (ftruncate(fd_, 0) != 0 || lseek(fd_, 0, SEEK_SET) != 0) __builtin_trap();
    return path_.c_str();
  }

  // The file's length now.
  uint64_t Size() const {
    struct stat info {};
    if (fstat(fd_, &info) != 0) __builtin_trap();
    return static_cast<uint64_t>(info.st_size);
  }

private:
  int fd_;
  std::string path_;
};
