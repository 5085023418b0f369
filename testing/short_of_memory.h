// A test program that links velto_short_of_memory replaces the global
// operator new and delete, so that a test can refuse one block, chosen by its
// size and place, as a host short of memory would: a refused block is never
// allocated, so asking for billions of bytes costs the test nothing.
// Unarmed, they allocate as usual (all through malloc and free, so that the
// sanitizer sees matching pairs).
#pragma once

#include <cstddef>
#include <cstdint>

namespace velto::testing {

// While it lives, refuses the block after the first skip blocks whose size
// lies in least .. most.
class ShortOfMemory {
public:
  explicit ShortOfMemory(size_t least, size_t most = SIZE_MAX, int skip = 0);
  ~ShortOfMemory();
  ShortOfMemory(const ShortOfMemory&) = delete;
  ShortOfMemory& operator=(const ShortOfMemory&) = delete;

  // How many blocks were refused since the last ShortOfMemory was made
  // (0 or 1).
  static int Refused();
};

}  // namespace velto::testing
