// BMP fixtures for tests, made in the test instead of binary files checked in.
//
// MakeBmp writes a BMP file image from a description: any information-header
// size (the fields of the 64-byte OS/2 2.x layout as far as the size reaches,
// 16-bit sizes for 12 bytes or less, zero bytes beyond 64), any bit count,
// a colour table, rows bottom-up or top-down (negative height), with or
// without row padding. Fields that a test wants wrong can be set directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velto::testing {

struct BmpRgb {
  unsigned char r, g, b;
  bool operator==(const BmpRgb&) const = default;
};

struct BmpFixture {
  // Texels top row first, left to right: a colour-table index (1, 4, 8
  // bits), the raw 16-bit word (16 bits) or 0xRRGGBB (24 and 32 bits).
  // Missing texels are 0.
  std::vector<uint32_t> texels;
  int32_t width = 1;
  int32_t height = 1;  // as written; negative: rows stored top to bottom
  uint16_t bitCount = 24;

  uint32_t headerSize = 40;
  // Written as b, g, r and, unless headerSize <= 12, a zero byte.
  std::vector<BmpRgb> colourTable;

  std::string magic = "BM";
  int16_t planes = 1;
  uint32_t compression = 0;
  uint16_t recording = 0;
  uint32_t colourEncoding = 0;
  // Default: right after the colour table.
  int64_t dataOffset = -1;
  // false: rows follow each other without filler bytes.
  bool padRows = true;
};

std::vector<unsigned char> MakeBmp(const BmpFixture& fixture);

// The bytes of one row as MakeBmp writes it.
int64_t BmpRowBytes(const BmpFixture& fixture);

}  // namespace velto::testing
