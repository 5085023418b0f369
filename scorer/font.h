// Bitmap fonts.
//
// A font is one image holding the glyphs of all 256 character codes; each
// glyph cell is four floats u, v, w, h (left edge, top edge, width, height),
// all in units of the image's height. The factor 256 turns a cell measure
// into pixels for an image 256 pixels high, which is the unit of the text
// widget's layout and of the renderer device's glyph drawing.
//
// The getters the renderer device needs (GetChars, GethBitmap) are inline, so
// the device libraries use fonts without linking the widget library.
#pragma once

#include "base/name.h"
#include "scorer/api.h"

#include <cstdint>

class V_FontServer;
template <class T>
class PtrArray;

class VELTO_SCORER_API V_Font : public V_NamedObj {
public:
  struct V_CharData {
    float u, v, w, h;
  };
  static_assert(sizeof(V_CharData) == 16);
  static constexpr int kCells = 256;

  // Copies get cells of their own (sharing them freed one array twice).
  V_Font(const V_Font& other);
  V_Font& operator=(const V_Font& other);

  uint32_t GethBitmap() const { return hBitmap; }
  const V_CharData* GetChars() const { return chars; }
  int GetBitmapWidth() const { return bitmapWidth; }
  int GetBitmapHeight() const { return bitmapHeight; }
  int GetFirst() const { return first; }
  int GetLast() const { return last; }
#ifndef VELTO_EARLIER_HUD
  // The largest glyph height in pixels over the codes first .. last.
  int GetHeight() const { return height; }
#endif
  // The cell height of c in pixels, truncated toward zero (held within the
  // int range).
  int GetHeight(char c) const;
  // The sum of the cell widths of the text's characters, formed in float,
  // in pixels, truncated toward zero (held within the int range).
  int GetTextWidth(const V_Name& text) const;

protected:
  friend class V_FontServer;
  template <class T>
  friend class PtrArray;  // the server's owning list deletes its fonts

  // Takes over chars (256 cells allocated with new[]); the use count is 1.
  V_Font(const V_Name& name, uint32_t hBitmap, V_CharData* chars, int bmpW, int bmpH,
         int first, int last);
  ~V_Font() override;

  uint32_t hBitmap;
  int32_t bitmapWidth;
  int32_t bitmapHeight;
  int32_t first;
  int32_t last;
  int32_t refCount;
  int32_t height;  // kept in both builds: the renderer libraries read the cells after it
  V_CharData* chars;  // owned; 256 cells

private:
  static V_CharData* CopyCells(const V_CharData* cells);
};
