/*
 * Builds inputs for the resource tests. Bytes appends little-endian fields so a test can assemble
 * a pack by hand, and BitmapRecord adds a whole bitmap record. BitmapBytes gets a bitmap's stream
 * form by writing it to a scratch file and reading it back; BitmapRecord and SameBitmap both
 * depend on it. PatternBitmap makes bitmaps that differ by seed, and WritePack writes a count and
 * then each resource.
 */
#include "resources/tests/resource_test_support.h"

#include "base/datafile.h"
#include "resources/resourcefile.h"
#include "testing/scratch.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace velto::testing {

// Low byte first: 0x1234 appends 0x34, then 0x12.
Bytes& Bytes::U16(uint16_t v) {
  data.push_back(static_cast<unsigned char>(v));
  data.push_back(static_cast<unsigned char>(v >> 8));
  return *this;
}

Bytes& Bytes::U32(uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) data.push_back(static_cast<unsigned char>(v >> shift));
  return *this;
}

Bytes& Bytes::Raw(const std::string& s) {
  data.insert(data.end(), s.begin(), s.end());
  return *this;
}

Bytes& Bytes::BitmapRecord(const std::string& name, uint32_t checksum, const V_BitMap& b) {
  const std::vector<unsigned char> body = BitmapBytes(b);
  // Record head order: type 2, the checksum, the body length, then the name as a length-prefixed
  // string.
  U16(2).U32(checksum).U32(static_cast<uint32_t>(body.size())).Name(name);
  data.insert(data.end(), body.begin(), body.end());
  return *this;
}

std::vector<unsigned char> BitmapBytes(const V_BitMap& b) {
  const std::string path = "bitmap-bytes.bin";
  {
    // The inner scope closes the writer before the file is read back.
    V_ODataFile out(path.c_str(), 0x8000);
    out << b;
  }
  std::vector<unsigned char> bytes = ReadFileBytes(path);
  std::remove(path.c_str());
  return bytes;
}

V_BitMap PatternBitmap(BitMapType t, unsigned int w, unsigned int h, unsigned char seed) {
  V_Pal pal;
  for (unsigned int i = 0; i < V_Pal::kEntries; ++i) {
    // Each channel is reduced modulo 64, so it stays within 0..63.
    pal.SetRed(i, static_cast<unsigned char>((i + seed) % 64));
    pal.SetGreen(i, static_cast<unsigned char>((i * 3) % 64));
    pal.SetBlue(i, static_cast<unsigned char>(63 - i % 64));
  }
  V_BitMap b(t, w, h, &pal);
  const size_t n = size_t{b.width} * b.height * b.BytesPerTexel();
  // Texel values wrap at 256: seed 250 gives 250..255, then 0, 1.
  for (size_t i = 0; i < n; ++i) b.pixels[i] = static_cast<unsigned char>(seed + i);
  return b;
}

void WritePack(const std::string& path, const std::vector<V_BitmapResource*>& resources) {
  V_ODataFile out(path.c_str(), 0x8000);
  // A failed ASSERT returns from this void function, so nothing is written.
  ASSERT_TRUE(out.OK()) << path;
  out << static_cast<uint32_t>(resources.size());
  for (V_BitmapResource* r : resources) WriteResource(out, *r);
}

::testing::AssertionResult SameBitmap(const V_BitMap& a, const V_BitMap& b) {
  if (a.type != b.type || a.width != b.width || a.height != b.height) {
    return ::testing::AssertionFailure() << "type/size " << a.type << " " << a.width << "x"
                                         << a.height << " vs " << b.type << " " << b.width
                                         << "x" << b.height;
  }
  // The stream forms hold the palette as well as the texels.
  if (BitmapBytes(a) != BitmapBytes(b)) {
    return ::testing::AssertionFailure() << "texels or palette differ";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace velto::testing
