/*
 * Implements the colour arithmetic, palette search and stream forms declared in color.h. Each
 * V_Color operator builds a default colour and fills it through SetColor, so every component ends
 * as one byte: sums wrap, and scaled values pass through ScaledComponent first. V_Pal keeps its
 * 768 bytes in one flat array, which copying, the nearest-entry search and streaming all use
 * directly.
 */
#include "base/color.h"

#include "base/datafile.h"

#include <cstdint>
#include <cstring>

namespace {

// A component scaled by a float: truncated toward zero, then its low 8 bits.
// A value that no 32-bit integer holds (infinite, NaN, huge) gives what the
// x86 conversion gives for it, the integer 0x80000000, whose low byte is 0.
unsigned char ScaledComponent(float value) {
  // The test is negated so that NaN, which fails both comparisons, also returns 0. For example,
  // 100 * 2.6f gives 260.0, which truncates to 260 and keeps its low byte, 4.
  if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
  return static_cast<unsigned char>(static_cast<int32_t>(value));
}

int Square(int v) { return v * v; }

}  // namespace

// --- V_Color -----------------------------------------------------------------

V_Color::V_Color(unsigned char red, unsigned char green, unsigned char blue)
    : r(red), g(green), b(blue) {
  // Inside a constructor this call always runs V_Color::MakeCons, even when the object being built
  // is of a derived class.
  MakeCons();
}

void V_Color::MakeCons() {}

V_Color V_Color::operator+(const V_Color& o) const {
  V_Color sum;
  sum.SetColor(static_cast<unsigned char>(r + o.r), static_cast<unsigned char>(g + o.g),
               static_cast<unsigned char>(b + o.b));
  return sum;
}

V_Color V_Color::operator*(float f) const {
  V_Color product;
  product.SetColor(ScaledComponent(r * f), ScaledComponent(g * f), ScaledComponent(b * f));
  return product;
}

V_Color V_Color::operator/(float f) const {
  V_Color quotient;
  quotient.SetColor(ScaledComponent(r / f), ScaledComponent(g / f), ScaledComponent(b / f));
  return quotient;
}

unsigned int V_Color::operator==(const V_Color& o) const {
  return r == o.r && g == o.g && b == o.b;
}

unsigned int V_Color::operator!=(const V_Color& o) const { return !(*this == o); }

float V_Color::DistanceTo(const V_Color& o) const {
  // Each square is at most 255 * 255 = 65025, so the sum (at most 195075) fits in an int before it
  // becomes a float.
  return static_cast<float>(Square(r - o.r) + Square(g - o.g) + Square(b - o.b));
}

// --- V_Pal -------------------------------------------------------------------

V_Pal::V_Pal() { std::memset(rgb, 0, sizeof rgb); }
V_Pal::V_Pal(const V_Pal& other) { std::memcpy(rgb, other.rgb, sizeof rgb); }

V_Pal& V_Pal::operator=(const V_Pal& other) {
  // memmove stays correct when a palette is assigned to itself.
  std::memmove(rgb, other.rgb, sizeof rgb);
  return *this;
}

unsigned int V_Pal::GetIndex(unsigned char r, unsigned char g, unsigned char b,
                             unsigned int start) const {
  auto distance = [&](unsigned int i) {
    return Square(GetRed(i) - r) + Square(GetGreen(i) - g) + Square(GetBlue(i) - b);
  };
  unsigned int best = start;
  int bestDistance = distance(start);
  for (unsigned int i = start + 1; i < kEntries; ++i) {
    const int d = distance(i);
    // The strict comparison keeps the earlier index on a tie. If entries 0 and 5 both match
    // exactly, index 0 is returned.
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

// --- stream forms ------------------------------------------------------------

V_ODataFile& operator<<(V_ODataFile& f, const V_Color& c) { return f << c.r << c.g << c.b; }
V_IDataFile& operator>>(V_IDataFile& f, V_Color& c) { return f >> c.r >> c.g >> c.b; }

V_ODataFile& operator<<(V_ODataFile& f, const V_Pal& pal) {
  f.Write(pal.rgb, sizeof pal.rgb);
  return f;
}

V_IDataFile& operator>>(V_IDataFile& f, V_Pal& pal) {
  f.Read(pal.rgb, sizeof pal.rgb);
  return f;
}
