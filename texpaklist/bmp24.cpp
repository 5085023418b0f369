#include "texpaklist/bmp24.h"

#include "platform/crt/crt.h"

#include <vector>

namespace texpaklist {
namespace {

constexpr uint32_t kHeaderBytes = 54;
constexpr uint32_t kInfoHeaderBytes = 40;

void Put16(unsigned char* at, uint32_t value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
}

void Put32(unsigned char* at, uint32_t value) {
  Put16(at, value);
  Put16(at + 2, value >> 16);
}

}  // namespace

BmpResult WriteBmp24(const char* name, const unsigned char* texels, uint32_t width,
                     uint32_t height) {
  const uint64_t row_bytes = (uint64_t{width} * 3 + 3) & ~uint64_t{3};
  const uint64_t file_bytes = kHeaderBytes + row_bytes * height;
  if (file_bytes > UINT32_MAX) return BmpResult::kTooLarge;

  unsigned char header[kHeaderBytes] = {'B', 'M'};
  Put32(header + 2, static_cast<uint32_t>(file_bytes));
  Put32(header + 10, kHeaderBytes);  // offset of the pixel data
  Put32(header + 14, kInfoHeaderBytes);
  Put32(header + 18, width);
  Put32(header + 22, height);  // positive: rows stored bottom to top
  Put16(header + 26, 1);       // planes
  Put16(header + 28, 24);      // bits per texel
  // The rest stays zero: no compression, no image size, no resolutions, no
  // colour counts.

  // The BMP file replaces a file of that name only once it is whole and on
  // disk: a failed write leaves the old one as it was.
  const int file = crt::_open_replacing(name, crt::kBinary | crt::kWriteOnly | crt::kCreate |
                                                  crt::kTruncate,
                                        crt::kPermissionRead | crt::kPermissionWrite);
  if (file < 0) return BmpResult::kNotCreated;
  bool ok = crt::_write(file, header, sizeof header) == static_cast<int>(sizeof header);

  // An image without rows may be wider than memory; it needs no row buffer.
  std::vector<unsigned char> row(height != 0 ? row_bytes : 0, 0);  // padding stays zero
  for (uint32_t y = height; ok && !row.empty() && y-- > 0;) {
    const unsigned char* source = texels + uint64_t{y} * width * 3;
    for (uint32_t x = 0; x < width; ++x, source += 3) {
      row[x * 3 + 0] = source[2];
      row[x * 3 + 1] = source[1];
      row[x * 3 + 2] = source[0];
    }
    ok = crt::_write(file, row.data(), static_cast<unsigned int>(row.size())) ==
         static_cast<int>(row.size());
  }
  // Closing without a commit drops the new file.
  if (ok && crt::_commit_replacing(file) != 0) ok = false;
  if (crt::_close(file) != 0) ok = false;
  return ok ? BmpResult::kWritten : BmpResult::kNotWritten;
}

}  // namespace texpaklist
