// Font images made in the test: a grid of glyph cells between lines of pure
// green, saved as a BMP file with the base library's writer.
#pragma once

#include "base/BITMAP24/bitmap24.h"

#include <string>
#include <vector>

namespace velto::testing {

struct FontRow {
  int height;
  std::vector<int> widths;
};

// A w x h image, green except for the cells of the rows: each cell is white
// with a black first column when it is 3 or more wide, so glyph pixels are
// not all alike. A row whose
// cells reach the right edge gets no closing green column.
inline V_BitMap24 MakeFontImage(int w, int h, const std::vector<FontRow>& rows) {
  V_BitMap24 image(w, h);
  for (int i = 0; i < w * h; ++i) {
    image.bits[3 * i] = 0;
    image.bits[3 * i + 1] = 255;
    image.bits[3 * i + 2] = 0;
  }
  int y = 1;
  for (const FontRow& row : rows) {
    int x = 1;
    for (int cw : row.widths) {
      for (int j = y; j < y + row.height && j < h; ++j) {
        for (int i = x; i < x + cw && i < w; ++i) {
          unsigned char* p = image.bits + 3 * (j * w + i);
          const unsigned char v = i == x && cw >= 3 ? 0 : 255;
          p[0] = p[1] = p[2] = v;
        }
      }
      x += cw + 1;
    }
    y += row.height + 1;
  }
  return image;
}

inline bool SaveFontImage(const std::string& path, int w, int h, const std::vector<FontRow>& rows) {
  return MakeFontImage(w, h, rows).SaveToBMP(path.c_str()) == 1;
}

}  // namespace velto::testing
