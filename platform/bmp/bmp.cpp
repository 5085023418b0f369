/*
 * Builds the 54-byte header in memory, then writes the picture bottom row first through one reused
 * buffer into a file from the replacing writer. The file is committed only after every write
 * succeeded; any failed step, the close included, returns false.
 */
#include "platform/bmp/bmp.h"

#include "platform/crt/crt.h"

#include <vector>

namespace velto::bmp {

bool WriteRgb(const char* path, const uint32_t* pixels, int width, int height) {
  if (width < 0 || height < 0) return false;
  // Each row takes 3 bytes per pixel, rounded up to a multiple of 4: width 2 gives (6 + 3) & ~3 =
  // 8.
  const uint64_t rowBytes = (static_cast<uint64_t>(width) * 3 + 3) & ~uint64_t{3};
  const uint64_t imageBytes = rowBytes * static_cast<uint64_t>(height);
  // The header stores sizes in 32 bits, so a picture whose file would exceed that is refused
  // before anything is opened.
  if (54 + imageBytes > UINT32_MAX) return false;
  // Bytes not set below stay zero: no compression, no resolution and no palette.
  unsigned char header[54] = {'B', 'M'};
  auto put32 = [&header](int at, uint32_t v) {
    for (int k = 0; k < 4; ++k) header[at + k] = static_cast<unsigned char>(v >> (8 * k));
  };
  put32(2, static_cast<uint32_t>(54 + imageBytes));  // file size
  put32(10, 54);                                      // where the pixels start
  put32(14, 40);                                      // info header size
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));  // bottom-up rows
  header[26] = 1;                            // planes
  header[28] = 24;                           // bits per pixel
  put32(34, static_cast<uint32_t>(imageBytes));

  const int file = crt::_open_replacing(path, crt::kBinary | crt::kWriteOnly | crt::kCreate | crt::kTruncate,
                                        crt::kPermissionRead | crt::kPermissionWrite);
  if (file < 0) return false;
  bool ok = crt::_write(file, header, sizeof header) == static_cast<int>(sizeof header);
  std::vector<unsigned char> row(static_cast<size_t>(rowBytes), 0);  // the padding stays zero
  for (int y = height - 1; ok && y >= 0; --y) {
    const uint32_t* from = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x) {
      // BMP stores each pixel as blue, green, red, so the low byte of 0xRRGGBB goes first.
      row[static_cast<size_t>(x) * 3 + 0] = static_cast<unsigned char>(from[x]);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<unsigned char>(from[x] >> 8);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<unsigned char>(from[x] >> 16);
    }
    // Width 0 leaves an empty row, which is not written.
    ok = row.empty() || crt::_write(file, row.data(), static_cast<unsigned int>(row.size())) ==
                            static_cast<int>(row.size());
  }
  // Closing without a commit drops the new file.
  if (ok && crt::_commit_replacing(file) != 0) ok = false;
  if (crt::_close(file) != 0) ok = false;
  return ok;
}

}  // namespace velto::bmp
