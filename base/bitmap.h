// Engine bitmaps.
//
// V_BitMap holds one of five texel formats, rows top to bottom, texels left
// to right. The paletted formats (1 and 3) always carry a V_Pal; the others
// never do. Its stream form is the payload of a texture record in a texture
// pack:
//   uint32 type, uint32 width, uint32 height,
//   width x height x BytesPerTexel() texel bytes,
//   768 palette bytes (types 1 and 3 only).
#pragma once

#include "base/api.h"
#include "base/color.h"

#include <cstdint>

class V_BitMap24;
class V_IDataFile;
class V_ODataFile;

enum BitMapType : int32_t {
  V_BMT_None = 0,             // an empty bitmap
  V_BMT_Palette = 1,          // palette index
  V_BMT_Alpha = 2,            // alpha (or grey) value
  V_BMT_PaletteAlpha = 3,     // palette index, alpha
  V_BMT_TrueColour = 4,       // r, g, b
  V_BMT_TrueColourAlpha = 5,  // r, g, b, alpha
};

class VELTO_BASE_API V_BitMap {
public:
  V_BitMap();
  // A w x h bitmap whose texels the caller fills. Types 1 and 3 get a copy of
  // pal, or a black palette when pal is null; other types ignore pal. A type
  // outside 1 .. 5 gets no texel storage; so does a bitmap whose storage
  // cannot be allocated, which is left empty (type 0, 0 x 0).
  V_BitMap(BitMapType t, unsigned int w, unsigned int h, const V_Pal* pal);
  // Type 2: the first byte (red) of each source texel; type 4: the source's
  // bytes; any other type gives an empty bitmap.
  V_BitMap(BitMapType t, const V_BitMap24& src);
  V_BitMap(const V_BitMap& other);
  V_BitMap& operator=(const V_BitMap& other);
  virtual ~V_BitMap();

  // 1, 1, 2, 3 or 4 for the types 1 .. 5; 0 for any other type.
  int BytesPerTexel() const;

  BitMapType type;
  uint32_t width;
  uint32_t height;
  unsigned char* pixels;  // owned; null when there are no texels
  V_Pal* palette;         // owned; present exactly for types 1 and 3

private:
  friend VELTO_BASE_API V_IDataFile& operator>>(V_IDataFile& f, V_BitMap& b);

  void Release();  // back to an empty bitmap
  void CopyFrom(const V_BitMap& other);
};

VELTO_BASE_API V_ODataFile& operator<<(V_ODataFile& f, const V_BitMap& b);
// A type outside 1 .. 5 (or none, at the end of the file) leaves an empty
// bitmap of type 0 with the width and height read, and the file right after
// the 12-byte head. A bitmap whose texels are not all in the file (or whose
// size overflows) is rejected: it keeps its earlier content. Palette bytes
// that a short file lacks are black.
VELTO_BASE_API V_IDataFile& operator>>(V_IDataFile& f, V_BitMap& b);
