// Colours and palettes.
//
// V_Color is the system's RGB colour: three bytes with wrapping arithmetic.
// V_Pal is a 256-entry RGB palette; the palettes of engine bitmaps hold 6-bit
// components (0 .. 63), which readers multiply by 4 to display.
#pragma once

#include "base/api.h"

class V_IDataFile;
class V_ODataFile;

class VELTO_BASE_API V_Color {
public:
  V_Color() : r(0), g(0), b(0) {}
  V_Color(unsigned char red, unsigned char green, unsigned char blue);
  V_Color(const V_Color& other) : r(other.r), g(other.g), b(other.b) {}
  V_Color& operator=(const V_Color& other) {
    r = other.r;
    g = other.g;
    b = other.b;
    return *this;
  }

  void SetColor(unsigned char red, unsigned char green, unsigned char blue) {
    r = red;
    g = green;
    b = blue;
  }

  // Each result component keeps the low 8 bits of its integer value: sums
  // wrap (200 + 100 gives 44), products and quotients are truncated toward
  // zero first.
  V_Color operator+(const V_Color& other) const;
  V_Color operator*(float f) const;
  V_Color operator/(float f) const;

  unsigned int operator==(const V_Color& other) const;
  unsigned int operator!=(const V_Color& other) const;

  // The squared distance (no square root), computed in integers.
  float DistanceTo(const V_Color& other) const;

  // Limits each component to its range; a byte always is in range, so the
  // base version changes nothing. The only virtual member (no virtual
  // destructor).
  virtual void MakeCons();

  unsigned char r, g, b;
};

class VELTO_BASE_API V_Pal {
public:
  static constexpr unsigned int kEntries = 256;

  V_Pal();  // every entry black
  V_Pal(const V_Pal& other);
  V_Pal& operator=(const V_Pal& other);

  // i is below 256 (not checked).
  unsigned char GetRed(unsigned int i) const { return rgb[3 * i]; }
  unsigned char GetGreen(unsigned int i) const { return rgb[3 * i + 1]; }
  unsigned char GetBlue(unsigned int i) const { return rgb[3 * i + 2]; }
  void SetRed(unsigned int i, unsigned char v) { rgb[3 * i] = v; }
  void SetGreen(unsigned int i, unsigned char v) { rgb[3 * i + 1] = v; }
  void SetBlue(unsigned int i, unsigned char v) { rgb[3 * i + 2] = v; }

  const V_Pal& Id() const { return *this; }

  // The entry nearest to (r, g, b) by squared distance among the entries
  // start .. 255; among equal distances the lowest index wins. start is
  // below 256.
  unsigned int GetIndex(unsigned char r, unsigned char g, unsigned char b,
                        unsigned int start) const;

private:
  friend VELTO_BASE_API V_ODataFile& operator<<(V_ODataFile& f, const V_Pal& pal);
  friend VELTO_BASE_API V_IDataFile& operator>>(V_IDataFile& f, V_Pal& pal);

  unsigned char rgb[3 * kEntries];  // entry i at byte 3i: r, g, b
};

// Stream forms: a colour is its three bytes r, g, b; a palette its 768 bytes.
VELTO_BASE_API V_ODataFile& operator<<(V_ODataFile& f, const V_Color& c);
VELTO_BASE_API V_IDataFile& operator>>(V_IDataFile& f, V_Color& c);
VELTO_BASE_API V_ODataFile& operator<<(V_ODataFile& f, const V_Pal& pal);
VELTO_BASE_API V_IDataFile& operator>>(V_IDataFile& f, V_Pal& pal);
