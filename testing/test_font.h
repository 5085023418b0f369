// A font for tests, built from glyph cells given in the test (the font
// server is the only other maker of fonts).
#pragma once

#include "scorer/font.h"

#include <algorithm>

namespace velto::testing {

class TestFont : public V_Font {
public:
  // 256 cells, all zero except those the test sets through Cell().
  TestFont(const char* name, uint32_t handle, int bmpW = 256, int bmpH = 256)
      : V_Font(V_Name(name), handle, NewCells(), bmpW, bmpH, 0, 255) {}
  ~TestFont() override = default;

  V_CharData& Cell(unsigned char c) { return chars[c]; }

private:
  static V_CharData* NewCells() {
    V_CharData* cells = new V_CharData[kCells];
    std::fill(cells, cells + kCells, V_CharData{0.0f, 0.0f, 0.0f, 0.0f});
    return cells;
  }
};

}  // namespace velto::testing
