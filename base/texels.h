// Internal to the base library: the one allocation path of pixel and texel
// buffers (24-bit images, engine bitmaps, and so every bitmap a resource
// load or a mip-map chain makes).
//
// Blocks of every size are carved out of large regions that take 2 MiB
// pages, and freed blocks are kept for the next image: a fresh load of a
// pack pays a few dozen page faults instead of one for every 4 KiB of
// texels. Under the sanitizers the blocks come from the allocators they
// watch instead, with the rounding of large blocks poisoned. A block from
// AllocateTexels goes back through FreeTexels and nothing else.
#pragma once

#include <cstdint>

namespace velto::texels {

// Blocks of at least this many bytes are rounded to whole huge pages under
// the sanitizers; no block may come within it of the address space's end.
inline constexpr uint64_t kLargeBlock = uint64_t{2} << 20;

// n bytes, uninitialised; null for n == 0 or when the storage cannot be had.
unsigned char* AllocateTexels(uint64_t n);
// Frees a block of AllocateTexels; null does nothing.
void FreeTexels(unsigned char* block);

}  // namespace velto::texels
