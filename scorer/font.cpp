// Bitmap fonts (font.h).
#include "scorer/font.h"

#include "scorer/int_range.h"

#include <cstring>

V_Font::V_Font(const V_Name& name, uint32_t handle, V_CharData* cells, int bmpW, int bmpH,
               int firstCode, int lastCode)
    : V_NamedObj(name),
      hBitmap(handle),
      bitmapWidth(bmpW),
      bitmapHeight(bmpH),
      first(firstCode),
      last(lastCode),
      refCount(1),
      height(0),
      chars(cells) {
  // Only codes inside both first..last and 0..255 are looked at; a negative first starts at 0, and
  // a first above last leaves the height at 0. A cell h of 0.125 gives 32 pixels.
  if (chars) {
    for (int c = first < 0 ? 0 : first; c <= last && c < kCells; ++c) {
      const int h = velto::scorer::ClampToInt(chars[c].h * 256.0f);
      if (h > height) height = h;
    }
  }
}

V_Font::V_CharData* V_Font::CopyCells(const V_CharData* cells) {
  if (!cells) return nullptr;
  // Exactly kCells cells are copied, so the source must hold all 256.
  V_CharData* copy = new V_CharData[kCells];
  std::memcpy(copy, cells, sizeof(V_CharData) * kCells);
  return copy;
}

V_Font::V_Font(const V_Font& other)
    : V_NamedObj(other),
      hBitmap(other.hBitmap),
      bitmapWidth(other.bitmapWidth),
      bitmapHeight(other.bitmapHeight),
      first(other.first),
      last(other.last),
      refCount(other.refCount),
      height(other.height),
      chars(CopyCells(other.chars)) {
}

V_Font& V_Font::operator=(const V_Font& other) {
  if (this == &other) return *this;
  // Copying before freeing leaves this font's cells untouched if the allocation throws.
  V_CharData* copy = CopyCells(other.chars);
  delete[] chars;
  chars = copy;
  V_NamedObj::operator=(other);
  hBitmap = other.hBitmap;
  bitmapWidth = other.bitmapWidth;
  bitmapHeight = other.bitmapHeight;
  first = other.first;
  last = other.last;
  refCount = other.refCount;
  height = other.height;
  return *this;
}

V_Font::~V_Font() { delete[] chars; }

int V_Font::GetHeight(char c) const {
  if (!chars) return 0;
  // Through unsigned char, a char of -1 reads cell 255 rather than a negative index.
  return velto::scorer::ClampToInt(chars[static_cast<unsigned char>(c)].h * 256.0f);
}

int V_Font::GetTextWidth(const V_Name& text) const {
  if (!chars) return 0;
  float width = 0.0f;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.String());
  // The sum ends at Length or the first zero byte; widths 0.25 and 0.125 sum to 0.375, giving 96
  // pixels.
  for (unsigned int i = 0; i < text.Length() && p[i]; ++i) width += chars[p[i]].w;
  return velto::scorer::ClampToInt(width * 256.0f);
}
