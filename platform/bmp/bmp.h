// The 24-bit BMP files of pictures that the display and the framework
// stand-in save (screenshots, the texture tool's snapshots): one writer below
// both.
//
// Threads: WriteRgb may be called from any thread; it keeps no state of its
// own. The caller's pixels must not change while it runs. Two threads that
// write the same path at once each replace the file whole: the last to
// finish wins.
#pragma once

#include <cstdint>

namespace velto::bmp {

// Writes width x height pixels (0xRRGGBB, rows top to bottom) as a 24-bit BMP
// file: BITMAPINFOHEADER, rows bottom-up, each padded to 4 bytes. The file
// replaces one of that name only once it is whole and on disk (platform/crt's
// replacing writer): false, with the old file as it was, when it cannot be
// written.
bool WriteRgb(const char* path, const uint32_t* pixels, int width, int height);

}  // namespace velto::bmp
