// Internal to the 24-bit image sources: sizes and storage.
#pragma once

#include "base/texels.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace velto::bitmap24 {

// Storage bytes of a w x h image, or -1 when a side is negative or the bytes
// exceed what an int can count (every user of the image indexes with ints).
inline int64_t ImageBytes(int64_t w, int64_t h) {
  if (w < 0 || h < 0) return -1;
  if (w != 0 && h > INT32_MAX / 3 / w) return -1;
  return w * h * 3;
}

// Null for an empty image or when the storage cannot be had; freed with
// velto::texels::FreeTexels.
inline unsigned char* AllocateImage(int64_t n) {
  return n > 0 ? velto::texels::AllocateTexels(static_cast<uint64_t>(n)) : nullptr;
}

}  // namespace velto::bitmap24
