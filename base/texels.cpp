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
// The sanitizers must see every allocation and free: the thread sanitizer
// would take a freed block that mimalloc hands out again for a data race.
#if defined(VELTO_TEXELS_ADDRESS_SANITIZER) || defined(__SANITIZE_THREAD__)
#define VELTO_TEXELS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELTO_TEXELS_SANITIZED 1
#endif
#endif

#ifdef VELTO_TEXELS_SANITIZED
#ifdef VELTO_TEXELS_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif
#else
#include <mimalloc.h>
#endif

namespace velto::texels {

#ifndef VELTO_TEXELS_SANITIZED

// Texels come from mimalloc, which carves blocks of every size out of large
// regions and keeps what is freed for the next image. With large OS pages
// enabled it advises its regions for transparent huge pages, so a fresh
// 192 KiB texture costs no page faults of its own once its region is touched,
// and a whole pack loads with a few dozen faults instead of thousands. No
// other code of the process uses mimalloc, so its options are ours to set;
// they must be set before its first allocation.
namespace {

void EnableLargePages() {
  static const bool enabled = [] {
    mi_option_enable(mi_option_large_os_pages);
    // A thread's first region is committed (and advised) at once as well.
    mi_option_set(mi_option_eager_commit_delay, 0);
    return true;
  }();
  (void)enabled;
}

}  // namespace

unsigned char* AllocateTexels(uint64_t n) {
  if (n == 0 || n > SIZE_MAX - kLargeBlock) return nullptr;
  EnableLargePages();
  return static_cast<unsigned char*>(mi_malloc(static_cast<size_t>(n)));
}

void FreeTexels(unsigned char* block) { mi_free(block); }

#else  // VELTO_TEXELS_SANITIZED

// Under the sanitizers texels keep to the C++ and C allocators, which they
// watch, so that an overrun is reported: small blocks from operator new[] (the sanitizer's red
// zones lie right behind them), large ones (2 MiB and more) 2 MiB aligned,
// rounded up to whole 2 MiB and the rounding poisoned.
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

#endif  // VELTO_TEXELS_SANITIZED

}  // namespace velto::texels
