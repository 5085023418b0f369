// 24-bit images: construction, conversion from engine bitmaps and texel
// access. The BMP form is in bmpfile.cpp.
#include "base/BITMAP24/bitmap24.h"

#include "base/BITMAP24/bitmap24_internal.h"

#include "base/bitmap.h"
#include "base/color.h"
#include "base/datafile.h"
#include "platform/crt/crt.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

using velto::bitmap24::AllocateImage;
using velto::bitmap24::ImageBytes;

namespace {

// Components of a type-1 bitmap's palette are scaled by this on conversion.
#ifdef VELTO_EARLY_BUILD
constexpr int kPaletteScale = 1;
#else
// Applied to each palette component before the cast to a byte, so only the low 8 bits survive: a
// component of 100 gives 200, while one of 130 gives 260, stored as 4.
constexpr int kPaletteScale = 2;
#endif

}  // namespace

// --- construction ------------------------------------------------------------

V_BitMap24::V_BitMap24(int w, int h) : Ancho(0), Alto(0), bits(nullptr) {
  // ImageBytes gives -1 for a negative side or more bytes than an int can count, and the image
  // then stays 0 x 0 with null bits.
  const int64_t n = ImageBytes(w, h);
  if (n < 0) return;
  bits = AllocateImage(n);
  // A zero size yields null storage without failing, so a 0 x 5 request keeps those sides with
  // null bits; only a nonzero size without storage is a failure.
  if (n && !bits) return;
  Ancho = w;
  Alto = h;
}

// Starts from the empty 0 x 0 state, so that operator= has something valid to replace or keep.
V_BitMap24::V_BitMap24(const V_BitMap24& other) : V_BitMap24() { *this = other; }

V_BitMap24::V_BitMap24(const V_BitMap& src) : V_BitMap24() {
  // Both sides must fit an int before the casts below, since ImageBytes and every index work in
  // ints.
  if (src.width > INT32_MAX || src.height > INT32_MAX) return;
  const int w = static_cast<int>(src.width), h = static_cast<int>(src.height);
  const int64_t n = ImageBytes(w, h);
  // Covers a zero side, a size that overflows and a source without pixels; each of these leaves 0
  // x 0.
  if (n <= 0 || !src.pixels) return;  // no storage: 0 x 0
  // One source byte per texel for the palette and alpha cases, so a 4 x 2 source gives n = 24 and
  // 8 texels.
  const int64_t texels = n / 3;
  unsigned char* out = nullptr;
  switch (src.type) {
    case V_BMT_Palette:
      if (!src.palette || !(out = AllocateImage(n))) break;
      for (int64_t i = 0; i < texels; ++i) {
        const unsigned int index = src.pixels[i];
        out[3 * i] = static_cast<unsigned char>(src.palette->GetRed(index) * kPaletteScale);
        out[3 * i + 1] = static_cast<unsigned char>(src.palette->GetGreen(index) * kPaletteScale);
        out[3 * i + 2] = static_cast<unsigned char>(src.palette->GetBlue(index) * kPaletteScale);
      }
      break;
#ifndef VELTO_EARLY_BUILD
    case V_BMT_Alpha:
      if (!(out = AllocateImage(n))) break;
      for (int64_t i = 0; i < texels; ++i) {
        out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = src.pixels[i];
      }
      break;
#endif
    case V_BMT_TrueColour:
      if (!(out = AllocateImage(n))) break;
      // The source bytes already are r, g, b triples, n of them.
      std::memcpy(out, src.pixels, static_cast<size_t>(n));
      break;
    default:
      // Returns before Adopt, so the image stays 0 x 0.
      return;
  }
  // out is null when the allocation failed or a palette was missing, which also leaves 0 x 0.
  if (out) Adopt(w, h, out);
}

V_BitMap24& V_BitMap24::operator=(const V_BitMap24& other) {
  if (this == &other) return *this;
  const int64_t n = ImageBytes(other.Ancho, other.Alto);
  if (n < 0) return *this;
  // Same sides reuse the present storage; only a size change allocates.
  if (other.Ancho != Ancho || other.Alto != Alto) {
    unsigned char* storage = AllocateImage(n);
    if (n && !storage) return *this;  // keeps its content
    Adopt(other.Ancho, other.Alto, storage);
  }
  // other.bits is null only when n is 0, so with equal sides this copies into storage of the same
  // length.
  if (n && other.bits) std::memcpy(bits, other.bits, static_cast<size_t>(n));
  return *this;
}

V_BitMap24::~V_BitMap24() { velto::texels::FreeTexels(bits); }

// Frees the old storage with FreeTexels, so the new block must come from AllocateImage; afterwards
// the image owns it.
void V_BitMap24::Adopt(int w, int h, unsigned char* storage) {
  velto::texels::FreeTexels(bits);
  Ancho = w;
  Alto = h;
  bits = storage;
}

// --- texels ------------------------------------------------------------------

#ifndef VELTO_EARLY_BUILD
void V_BitMap24::GetDimension(int& w, int& h) const {
  w = Ancho;
  h = Alto;
}

const unsigned char* V_BitMap24::GetBits() const { return bits; }

unsigned int V_BitMap24::SetBits(int w, int h, const char* data, const char* format) {
  if (!format || std::strcmp(format, "RGB") != 0) return 0;
  const int64_t n = ImageBytes(w, h);
  if (n < 0) return 0;
  if (w != Ancho || h != Alto) {
    unsigned char* storage = AllocateImage(n);
    if (n && !storage) return 0;
    // The data may be this image's own bytes: copy before the old ones go.
    if (n) std::memcpy(storage, data, static_cast<size_t>(n));
    Adopt(w, h, storage);
    return 1;
  }
  // memmove rather than memcpy, because data may overlap this image's own bytes.
  if (n) std::memmove(bits, data, static_cast<size_t>(n));
  return 1;
}
#endif

unsigned int V_BitMap24::GetPixelAt(int x, int y, V_Color& c) const {
  if (x < 0 || x >= Ancho || y < 0 || y >= Alto) return 0;
  // The index is computed in 64 bits; for x = 2, y = 1 and Ancho = 4 it is (1 * 4 + 2) * 3 = 18.
  const unsigned char* texel = bits + (static_cast<int64_t>(y) * Ancho + x) * 3;
  c.r = texel[0];
  c.g = texel[1];
  c.b = texel[2];
  return 1;
}

void V_BitMap24::ChangeRGBOrder() {
  const int64_t texels = static_cast<int64_t>(Ancho) * Alto;
  // Green, the middle byte, stays where it is; empty storage gives zero texels, so null bits are
  // never touched.
  for (int64_t i = 0; i < texels; ++i) std::swap(bits[3 * i], bits[3 * i + 2]);
}

// Through a data file, so that a failed write leaves an old file as it was.
void V_BitMap24::EscribeArchivoRAW(const char* path) const {
  V_ODataFile file(path, crt::kBinary);
  if (!file.OK()) return;
  // Write takes an unsigned int count, so the bytes go out in pieces of at most 1 GiB: 1.5 GiB
  // becomes 1 GiB, then 0.5 GiB.
  constexpr int64_t kPiece = int64_t{1} << 30;
  const unsigned char* at = bits;
  for (int64_t left = ImageBytes(Ancho, Alto); left > 0; left -= kPiece, at += kPiece) {
    file.Write(at, static_cast<unsigned int>(std::min(left, kPiece)));
  }
}
