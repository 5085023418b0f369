#include "base/bitmap.h"

#include "base/BITMAP24/bitmap24.h"
#include "base/datafile.h"
#include "base/texels.h"

#include <algorithm>
#include <cstring>
#include <new>

using velto::texels::AllocateTexels;

namespace {

int TexelBytes(BitMapType t) {
  switch (t) {
    case V_BMT_Palette:
    case V_BMT_Alpha: return 1;
    case V_BMT_PaletteAlpha: return 2;
    case V_BMT_TrueColour: return 3;
    case V_BMT_TrueColourAlpha: return 4;
    default: return 0;
  }
}

bool HasPalette(BitMapType t) { return t == V_BMT_Palette || t == V_BMT_PaletteAlpha; }

// Texel bytes of a w x h bitmap of type t; UINT64_MAX when that overflows.
uint64_t TexelStorage(BitMapType t, uint32_t w, uint32_t h) {
  const uint64_t texels = static_cast<uint64_t>(w) * h;  // below 2^64
  const uint64_t bytes = static_cast<uint64_t>(TexelBytes(t));
  return bytes && texels > UINT64_MAX / bytes ? UINT64_MAX : texels * bytes;
}

}  // namespace

V_BitMap::V_BitMap()
    : type(V_BMT_None), width(0), height(0), pixels(nullptr), palette(nullptr) {}

V_BitMap::V_BitMap(BitMapType t, unsigned int w, unsigned int h, const V_Pal* pal)
    : type(t), width(w), height(h), pixels(nullptr), palette(nullptr) {
  const uint64_t n = TexelStorage(t, w, h);
  pixels = AllocateTexels(n);
  if (n && !pixels) {
    type = V_BMT_None;
    width = height = 0;
    return;
  }
  // A paletted bitmap built without a palette gets a black one, so that
  // everything that reads the palette of types 1 and 3 finds one.
  if (HasPalette(t)) palette = pal ? new V_Pal(*pal) : new V_Pal;
}

V_BitMap::V_BitMap(BitMapType t, const V_BitMap24& src) : V_BitMap() {
  if (t != V_BMT_Alpha && t != V_BMT_TrueColour) return;
  const uint32_t w = static_cast<uint32_t>(std::max(src.Ancho, 0));
  const uint32_t h = static_cast<uint32_t>(std::max(src.Alto, 0));
  const uint64_t n = TexelStorage(t, w, h);
  if (n && !src.bits) return;
  pixels = AllocateTexels(n);
  if (n && !pixels) return;
  type = t;
  width = w;
  height = h;
  if (t == V_BMT_TrueColour) {
    if (n) std::memcpy(pixels, src.bits, n);
  } else {
    for (uint64_t i = 0; i < n; ++i) pixels[i] = src.bits[3 * i];
  }
}

V_BitMap::V_BitMap(const V_BitMap& other) : V_BitMap() { CopyFrom(other); }

V_BitMap& V_BitMap::operator=(const V_BitMap& other) {
  if (this != &other) {
    Release();
    CopyFrom(other);
  }
  return *this;
}

V_BitMap::~V_BitMap() { Release(); }

int V_BitMap::BytesPerTexel() const { return TexelBytes(type); }

void V_BitMap::Release() {
  velto::texels::FreeTexels(pixels);
  delete palette;
  pixels = nullptr;
  palette = nullptr;
  type = V_BMT_None;
  width = height = 0;
}

// Into an empty bitmap. A copy that cannot be allocated stays empty.
void V_BitMap::CopyFrom(const V_BitMap& other) {
  const uint64_t n = other.pixels ? TexelStorage(other.type, other.width, other.height) : 0;
  unsigned char* copy = AllocateTexels(n);
  if (n && !copy) return;
  if (n) std::memcpy(copy, other.pixels, n);
  type = other.type;
  width = other.width;
  height = other.height;
  pixels = copy;
  if (HasPalette(type)) palette = other.palette ? new V_Pal(*other.palette) : new V_Pal;
}

// --- stream form ---------------------------------------------------------------

V_ODataFile& operator<<(V_ODataFile& f, const V_BitMap& b) {
  f << static_cast<uint32_t>(b.type) << b.width << b.height;
  uint64_t left = b.pixels ? TexelStorage(b.type, b.width, b.height) : 0;
  for (const unsigned char* p = b.pixels; left > 0;) {
    const unsigned int chunk = static_cast<unsigned int>(std::min<uint64_t>(left, 1u << 30));
    f.Write(p, chunk);
    p += chunk;
    left -= chunk;
  }
  if (HasPalette(b.type)) f << (b.palette ? *b.palette : V_Pal());
  return f;
}

V_IDataFile& operator>>(V_IDataFile& f, V_BitMap& b) {
  uint32_t type = 0, width = 0, height = 0;
  f >> type >> width >> height;
  const BitMapType t = type >= 1 && type <= 5 ? static_cast<BitMapType>(type) : V_BMT_None;
  const uint64_t n = TexelStorage(t, width, height);
  // Sizes come from the file: texels that cannot be in it reject the bitmap
  // before anything is allocated, and the bitmap keeps what it held.
  if (n > static_cast<uint64_t>(f.BytesLeft())) return f;
  unsigned char* texels = AllocateTexels(n);
  if (n && !texels) return f;
  if (n) f.Read(texels, static_cast<unsigned int>(n));
  V_Pal* palette = nullptr;
  if (HasPalette(t)) {
    palette = new V_Pal;  // black where a short file ends
    f >> *palette;
  }
  b.Release();
  b.type = t;
  b.width = width;
  b.height = height;
  b.pixels = texels;
  b.palette = palette;
  return f;
}
