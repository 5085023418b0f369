/*
 * Builds BMP files byte by byte from a BmpFixture for tests, including malformed ones, since the
 * magic, header size, data offset, plane count and dimensions are all taken as given. MakeBmp
 * writes the file header, then the information header cut or padded to headerSize, then the colour
 * table. It then pads or cuts to the data offset and appends the texel rows, each BmpRowBytes
 * long. All multi-byte fields go through Bytes, which writes them little-endian.
 */
#include "testing/bmp_fixture.h"

#include <cstdlib>

namespace velto::testing {
namespace {

// Appends values to the caller's vector low byte first: U16(0x1234) pushes 0x34, then 0x12.
class Bytes {
public:
  explicit Bytes(std::vector<unsigned char>& out) : out_(out) {}
  void U8(uint32_t v) { out_.push_back(static_cast<unsigned char>(v)); }
  void U16(uint32_t v) { U8(v); U8(v >> 8); }
  void U32(uint32_t v) { U16(v); U16(v >> 16); }

private:
  std::vector<unsigned char>& out_;
};

}  // namespace

int64_t BmpRowBytes(const BmpFixture& f) {
  const int64_t bits = static_cast<int64_t>(f.width > 0 ? f.width : 0) * f.bitCount;
  // Padded rows round up to a multiple of 4 bytes: width 3 at 24 bits is 72 bits, giving 12 bytes
  // padded and 9 unpadded; a negative width gives 0.
  return f.padRows ? (bits + 31) / 32 * 4 : (bits + 7) / 8;
}

std::vector<unsigned char> MakeBmp(const BmpFixture& f) {
  std::vector<unsigned char> out;
  Bytes put(out);
  // A 12-byte core header uses 3-byte table entries (b, g, r); larger headers add a fourth zero
  // byte.
  const uint32_t entryBytes = f.headerSize <= 12 ? 3 : 4;
  const int64_t tableEnd = 14 + f.headerSize + entryBytes * f.colourTable.size();
  // A negative dataOffset places the texels right after the colour table.
  const int64_t dataOffset = f.dataOffset >= 0 ? f.dataOffset : tableEnd;

  // File header.
  put.U8(f.magic.size() > 0 ? f.magic[0] : 0);
  put.U8(f.magic.size() > 1 ? f.magic[1] : 0);
  put.U32(0);
  put.U16(0);
  put.U16(0);
  put.U32(static_cast<uint32_t>(dataOffset));

  // Information header, as far as its size reaches.
  std::vector<unsigned char> info;
  Bytes field(info);
  field.U32(f.headerSize);
  // The core header holds width and height in 16 bits, so larger values are cut to their low
  // halves.
  if (f.headerSize <= 12) {
    field.U16(static_cast<uint32_t>(f.width));
    field.U16(static_cast<uint32_t>(f.height));
  } else {
    field.U32(static_cast<uint32_t>(f.width));
    field.U32(static_cast<uint32_t>(f.height));
  }
  field.U16(static_cast<uint16_t>(f.planes));
  field.U16(f.bitCount);
  field.U32(f.compression);
  for (int i = 0; i < 5; ++i) field.U32(0);  // image size, resolutions, colours
  field.U16(0);                              // units
  field.U16(0);                              // reserved
  field.U16(f.recording);
  field.U16(0);  // rendering
  field.U32(0);  // size 1
  field.U32(0);  // size 2
  field.U32(f.colourEncoding);
  field.U32(0);  // identifier
  // Every field is written, then the buffer is cut or padded to headerSize: with 40, the fields up
  // to the colour counts are kept exactly.
  info.resize(f.headerSize, 0);
  out.insert(out.end(), info.begin(), info.end());

  for (const BmpRgb& c : f.colourTable) {
    put.U8(c.b);
    put.U8(c.g);
    put.U8(c.r);
    if (entryBytes == 4) put.U8(0);
  }
  // Pads with zeros up to the offset, or truncates the headers and table when the offset lies
  // before their end.
  out.resize(static_cast<size_t>(dataOffset), 0);

  // Rows in file order.
  const int64_t rows = std::llabs(static_cast<long long>(f.height));
  const int64_t rowBytes = BmpRowBytes(f);
  for (int64_t fileRow = 0; fileRow < rows; ++fileRow) {
    // A positive height stores rows bottom-up, so file row 0 holds image row rows - 1; a negative
    // height keeps top-down order.
    const int64_t y = f.height < 0 ? fileRow : rows - 1 - fileRow;
    std::vector<unsigned char> row(static_cast<size_t>(rowBytes), 0);
    for (int64_t x = 0; x < f.width; ++x) {
      const size_t k = static_cast<size_t>(y * f.width + x);
      // Texels missing from the fixture are written as 0.
      const uint32_t v = k < f.texels.size() ? f.texels[k] : 0;
      const int64_t bit = x * f.bitCount;
      switch (f.bitCount) {
        case 1:  // most significant bit first
          row[bit / 8] |= static_cast<unsigned char>((v & 1) << (7 - bit % 8));
          break;
        case 4:  // high half first
          // bit % 8 is 0 or 4 here, so an even x fills the high half of its byte.
          row[bit / 8] |= static_cast<unsigned char>((v & 15) << (bit % 8 == 0 ? 4 : 0));
          break;
        default:
          for (int i = 0; i < f.bitCount / 8; ++i) {
            // 24 and 32 bits store b, g, r(, x): the low byte first.
            row[bit / 8 + i] = static_cast<unsigned char>(v >> (8 * i));
          }
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace velto::testing
