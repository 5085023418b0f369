// Internal to the base library: the one allocation path of pixel and texel
// buffers (24-bit images, engine bitmaps, and so every bitmap a resource
// load or a mip-map chain makes).
//
// Small blocks come from operator new[] as any other buffer. Large ones (2 MiB
// and more) are 2 MiB aligned, rounded up to whole 2 MiB, and advised for
// transparent huge pages before anything touches them: the first touch of a
// fresh 48 MiB image then costs a few dozen page faults instead of
// thousands. FreeTexels tells the two kinds apart by itself; a block from
// AllocateTexels goes back through FreeTexels and nothing else.
#pragma once

#include <cstdint>

namespace velto::texels {

// Blocks of at least this many bytes take the huge-page path.
inline constexpr uint64_t kLargeBlock = uint64_t{2} << 20;

// n bytes, uninitialised; null for n == 0 or when the storage cannot be had.
unsigned char* AllocateTexels(uint64_t n);
// Frees a block of AllocateTexels; null does nothing.
void FreeTexels(unsigned char* block);

}  // namespace velto::texels
