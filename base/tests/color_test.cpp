/*
 * Tests V_Color, an RGB colour of three byte components with wrapping arithmetic and a squared
 * distance, and V_Pal, a palette of 256 entries with a nearest-colour lookup, together with their
 * binary stream form. Colours are checked component by component through ExpectColor, and palettes
 * through the Ramp palette, whose entries differ in every channel. The stream test writes with
 * V_ODataFile and reads back with V_IDataFile.
 */
#include "base/color.h"
#include "base/datafile.h"
#include "testing/scratch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using velto::testing::ReadFileBytes;
using velto::testing::WriteFileBytes;

namespace {

// Open flag for binary data files.
constexpr int kBinary = 0x8000;

// what names the failing case in each failure message.
void ExpectColor(const V_Color& c, int r, int g, int b, const char* what) {
  EXPECT_EQ(c.r, r) << what;
  EXPECT_EQ(c.g, g) << what;
  EXPECT_EQ(c.b, b) << what;
}

TEST(Color, ConstructionAndSetColor) {
  ExpectColor(V_Color(), 0, 0, 0, "default");
  V_Color c(1, 2, 3);
  ExpectColor(c, 1, 2, 3, "components");
  c.MakeCons();  // a byte is always in range
  ExpectColor(c, 1, 2, 3, "MakeCons");
  c.SetColor(250, 251, 252);
  ExpectColor(c, 250, 251, 252, "SetColor");
  V_Color copy(c), assigned;
  assigned = c;
  ExpectColor(copy, 250, 251, 252, "copy");
  ExpectColor(assigned, 250, 251, 252, "assigned");
}

// Each component keeps the low 8 bits of its integer result; products and
// quotients are truncated toward zero first.
TEST(Color, ArithmeticWrapsAndTruncates) {
  const V_Color c(10, 20, 30);
  struct Case { V_Color result; int r, g, b; const char* what; };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Worked cases: 200 + 100 = 300, whose low byte is 44; 10 * -1 = -10, which is 246 as a byte; 30
  // * -0.5 = -15, truncated toward zero, gives 241; division by zero, NaN and products beyond the
  // int range all give 0.
  const Case cases[] = {
      {V_Color(200, 100, 50) + V_Color(100, 100, 100), 44, 200, 150, "sum wraps"},
      {V_Color(255, 0, 1) + V_Color(1, 0, 255), 0, 0, 0, "sum to 256"},
      {c * 1.5f, 15, 30, 45, "times 1.5"},
      {c * 0.99f, 9, 19, 29, "times 0.99 truncates"},
      {c * 100.0f, 1000 & 255, 2000 & 255, 3000 & 255, "product wraps"},
      {c * -1.0f, 246, 236, 226, "negative product: low 8 bits"},
      {c * -0.5f, 251, 246, 241, "negative product truncates toward zero"},
      {c / 4.0f, 2, 5, 7, "divided by 4"},
      {c / 0.1f, 100, 200, 300 & 255, "divided by 0.1"},
      {c / 0.0f, 0, 0, 0, "divided by zero"},
      {c * nan, 0, 0, 0, "not a number"},
      {c * 1e30f, 0, 0, 0, "beyond the integers"},
  };
  for (const Case& k : cases) ExpectColor(k.result, k.r, k.g, k.b, k.what);
}

TEST(Color, EqualityAndDistance) {
  struct Case { V_Color a, b; unsigned eq; float distance; };
  // Distance is the squared Euclidean one and symmetric: 1 + 4 + 9 = 14 for the first case, 3 *
  // 255 * 255 = 195075 for the last.
  const Case cases[] = {
      {V_Color(0, 0, 0), V_Color(1, 2, 3), 0, 14.0f},
      {V_Color(1, 2, 3), V_Color(1, 2, 3), 1, 0.0f},
      {V_Color(1, 2, 3), V_Color(1, 2, 4), 0, 1.0f},
      {V_Color(9, 2, 3), V_Color(1, 2, 3), 0, 64.0f},
      {V_Color(255, 0, 0), V_Color(0, 255, 255), 0, 195075.0f},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(k.a == k.b, k.eq);
    EXPECT_EQ(k.a != k.b, 1u - k.eq);
    EXPECT_EQ(k.a.DistanceTo(k.b), k.distance);
    EXPECT_EQ(k.b.DistanceTo(k.a), k.distance);
  }
}

// Red rises, green falls and blue steps by 7 modulo 256, so entry 5 is (5, 250, 35), as the stream
// test reads back.
V_Pal Ramp() {
  V_Pal pal;
  for (unsigned i = 0; i < 256; ++i) {
    pal.SetRed(i, static_cast<unsigned char>(i));
    pal.SetGreen(i, static_cast<unsigned char>(255 - i));
    pal.SetBlue(i, static_cast<unsigned char>(i * 7));
  }
  return pal;
}

TEST(Pal, EntriesCopiesAndId) {
  const V_Pal zero;
  for (unsigned i = 0; i < 256; ++i) {
    // A default palette is all zero.
    ASSERT_EQ(zero.GetRed(i) | zero.GetGreen(i) | zero.GetBlue(i), 0) << i;
  }
  const V_Pal ramp = Ramp();
  EXPECT_EQ(ramp.GetRed(200), 200);
  EXPECT_EQ(ramp.GetGreen(200), 55);
  EXPECT_EQ(ramp.GetBlue(200), (200 * 7) & 255);
  V_Pal copy(ramp), assigned;
  assigned = ramp;
  // Changing the copy leaves the source and the assigned palette as they were.
  copy.SetRed(200, 1);
  EXPECT_EQ(ramp.GetRed(200), 200);
  EXPECT_EQ(assigned.GetRed(200), 200);
  EXPECT_EQ(assigned.GetBlue(255), (255 * 7) & 255);
  // Id returns the palette itself.
  EXPECT_EQ(&ramp.Id(), &ramp);
}

TEST(Pal, GetIndexFindsTheNearestFromStart) {
  V_Pal pal;  // all black
  for (unsigned i = 0; i < 256; ++i) pal.SetRed(i, 100);
  pal.SetRed(3, 10);
  pal.SetGreen(3, 20);
  pal.SetBlue(3, 30);
  pal.SetRed(7, 10);
  pal.SetGreen(7, 20);
  pal.SetBlue(7, 30);
  pal.SetRed(9, 12);   // distance 4 + 0 + 0 from (10, 20, 30)
  pal.SetGreen(9, 20);
  pal.SetBlue(9, 30);
  struct Case { unsigned char r, g, b; unsigned start, index; };
  // The search starts at start and never looks below it, and ties go to the lowest index. Entry 9
  // is (12, 20, 30), at distance 4 from (10, 20, 30).
  const Case cases[] = {
      {10, 20, 30, 0, 3},     // two exact matches: the lowest index
      {10, 20, 30, 4, 7},     // entry 3 lies before the start
      {10, 20, 30, 8, 9},     // the nearest after the start
      {12, 20, 30, 0, 9},     // exact match at 9 beats 3 and 7
      {100, 0, 0, 0, 0},      // every other entry ties: the first
      {100, 0, 0, 255, 255},  // the start alone
      {11, 20, 30, 0, 3},     // 3, 7 and 9 all at distance 1: the first
  };
  for (const Case& k : cases) {
    EXPECT_EQ(pal.GetIndex(k.r, k.g, k.b, k.start), k.index)
        << int(k.r) << "," << int(k.g) << "," << int(k.b) << " from " << k.start;
  }
}

TEST(ColorStream, ThreeBytesAndTheWholePalette) {
  const V_Pal ramp = Ramp();
  {
    V_ODataFile out("c.bin", kBinary);
    out << V_Color(1, 2, 3) << ramp;
  }
  const auto bytes = ReadFileBytes("c.bin");
  // Three bytes for the colour, then 256 entries of three bytes each in r, g, b order, with no
  // header.
  ASSERT_EQ(bytes.size(), 3u + 768u);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 2);
  EXPECT_EQ(bytes[2], 3);
  EXPECT_EQ(bytes[3 + 3 * 5], 5);        // entry 5: r
  EXPECT_EQ(bytes[3 + 3 * 5 + 1], 250);  // g
  EXPECT_EQ(bytes[3 + 3 * 5 + 2], 35);   // b

  V_IDataFile in("c.bin", kBinary);
  V_Color c;
  V_Pal pal;
  in >> c >> pal;
  ExpectColor(c, 1, 2, 3, "read");
  for (unsigned i = 0; i < 256; ++i) {
    ASSERT_EQ(pal.GetRed(i), ramp.GetRed(i)) << i;
    ASSERT_EQ(pal.GetGreen(i), ramp.GetGreen(i)) << i;
    ASSERT_EQ(pal.GetBlue(i), ramp.GetBlue(i)) << i;
  }
  // Reading all 256 entries leaves the reader at the end of the file.
  EXPECT_TRUE(in.Eof());
}

}  // namespace
