#include "base/texels.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <unordered_set>

#if defined(__SANITIZE_ADDRESS__)
#define VELTO_TEXELS_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTO_TEXELS_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef VELTO_TEXELS_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace velto::texels {
namespace {

// The large blocks alive. Images are made and freed from static constructors
// and destructors too, so the table is built on first use and never
// destroyed.
struct LargeBlocks {
  std::mutex mutex;
  std::unordered_set<const void*> live;
};

LargeBlocks& Large() {
  static LargeBlocks* blocks = new LargeBlocks;
  return *blocks;
}

}  // namespace

unsigned char* AllocateTexels(uint64_t n) {
  if (n == 0 || n > SIZE_MAX - kLargeBlock) return nullptr;
  if (n < kLargeBlock) return new (std::nothrow) unsigned char[static_cast<size_t>(n)];
  const size_t rounded = static_cast<size_t>((n + kLargeBlock - 1) / kLargeBlock * kLargeBlock);
  void* block = nullptr;
  if (posix_memalign(&block, static_cast<size_t>(kLargeBlock), rounded) != 0) return nullptr;
  // Only advice: a kernel without huge pages keeps the small ones.
  madvise(block, rounded, MADV_HUGEPAGE);
#ifdef VELTO_TEXELS_ADDRESS_SANITIZER
  // The bytes behind the n asked for belong to no image: a texel read or
  // written there is an overrun, reported as any other (the allocator makes
  // them usable again when it hands the memory out anew).
  __asan_poison_memory_region(static_cast<unsigned char*>(block) + n, rounded - n);
#endif
  try {
    std::lock_guard<std::mutex> lock(Large().mutex);
    Large().live.insert(block);
  } catch (...) {  // no room to note it: the block cannot be told apart later
    std::free(block);
    return nullptr;
  }
  return static_cast<unsigned char*>(block);
}

void FreeTexels(unsigned char* block) {
  if (!block) return;
  bool large;
  {
    std::lock_guard<std::mutex> lock(Large().mutex);
    large = Large().live.erase(block) != 0;
  }
  if (large) {
    std::free(block);
  } else {
    delete[] block;
  }
}

}  // namespace velto::texels
