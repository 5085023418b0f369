// The lister's own 24-bit BMP writer.
#pragma once

#include <cstdint>

namespace texpaklist {

enum class BmpResult {
  kWritten,
  kNotCreated,  // the file could not be created; nothing was written
  kNotWritten,  // the file was created but a write or the close failed
  kTooLarge,    // the image does not fit the 32-bit sizes of a BMP file; no file
};

// Writes `texels` (width x height r, g, b triples, rows top to bottom) to the
// file `name` as an uncompressed 24-bit BMP: a 54-byte header holding the real
// file size, then the rows bottom to top, each texel b, g, r, each row padded
// with zeros to a multiple of 4 bytes.
BmpResult WriteBmp24(const char* name, const unsigned char* texels, uint32_t width,
                     uint32_t height);

}  // namespace texpaklist
