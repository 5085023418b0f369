/*
 * Replaces the global allocation operators so that an armed ShortOfMemory refuses exactly one
 * block whose size lies in its range, after letting its skip count of such blocks through; the
 * throwing forms raise std::bad_alloc and the nothrow forms return null. All blocks come from
 * malloc and go back to free.
 */
#include "testing/short_of_memory.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> refuseAtLeast{0};  // 0: nothing is refused
std::atomic<size_t> refuseAtMost{0};
std::atomic<int> refuseSkip{0};  // such blocks let through before the one refused
std::atomic<int> refused{0};

void* Allocate(size_t size) {
  const size_t least = refuseAtLeast.load();
  // Only sizes in range count down the skip: with skip 2, the first two matching blocks take it
  // from 2 to 0, and the third is refused.
  if (least != 0 && size >= least && size <= refuseAtMost.load() &&
      refuseSkip.fetch_sub(1) == 0) {
    // Disarming here means at most one block is refused per ShortOfMemory.
    refuseAtLeast = 0;
    ++refused;
    return nullptr;
  }
  // A zero-byte request still gets a distinct, non-null block.
  return std::malloc(size ? size : 1);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace velto::testing {

ShortOfMemory::ShortOfMemory(size_t least, size_t most, int skip) {
  refused = 0;
  refuseSkip = skip;
  refuseAtMost = most;
  // Armed last, so Allocate never sees the new bounds with an old skip or maximum.
  refuseAtLeast = least;
}

ShortOfMemory::~ShortOfMemory() { refuseAtLeast = 0; }

int ShortOfMemory::Refused() { return refused.load(); }

}  // namespace velto::testing
