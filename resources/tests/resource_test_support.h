// Helpers of the resource tests: little-endian byte builders for packs made
// in the test (testing/recording_channel.h records what the code reports).
#pragma once

#include "testing/recording_channel.h"
#include "base/bitmap.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velto::testing {

// Little-endian fields appended to a byte vector.
struct Bytes {
  std::vector<unsigned char> data;

  Bytes& U16(uint16_t v);
  Bytes& U32(uint32_t v);
  Bytes& Raw(const std::string& s);
  Bytes& Name(const std::string& s) { return U32(static_cast<uint32_t>(s.size())).Raw(s); }
  // A whole bitmap record: head (checksum as given), name, the bitmap's form.
  Bytes& BitmapRecord(const std::string& name, uint32_t checksum, const V_BitMap& b);
  size_t Size() const { return data.size(); }
};

// The stream form of a bitmap, as V_BitMap writes it.
std::vector<unsigned char> BitmapBytes(const V_BitMap& b);

// A w x h bitmap of type t with texels seed, seed + 1, ... and, for the
// paletted types, a palette whose entries differ.
V_BitMap PatternBitmap(BitMapType t, unsigned int w, unsigned int h, unsigned char seed);

// Writes a pack of the resources, in order, with the system's writer.
void WritePack(const std::string& path, const std::vector<V_BitmapResource*>& resources);

// Compares type, size, texels and palette.
::testing::AssertionResult SameBitmap(const V_BitMap& a, const V_BitMap& b);

}  // namespace velto::testing
