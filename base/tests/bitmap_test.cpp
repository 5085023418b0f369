/*
 * Tests a bitmap type: texel sizes per type, construction with and without palettes, deep copies,
 * binary writing and reading, refusal of impossible sizes on read, and conversion to and from a
 * 24-bit image. The helpers build predictable texels and palettes, and ExpectSame compares type,
 * size, texels and palette in one call. Tests that write through V_ODataFile keep the writer in an
 * inner scope, so it is destroyed before the scratch file "b.bin" is read back. The expected file
 * layout is a 12-byte head of type, width and height, each four bytes low byte first, then the
 * texels, then 768 palette bytes for paletted types. Palette and alpha conversion expectations
 * depend on kEarlyBuild.
 */
#include "base/BITMAP24/bitmap24.h"
#include "base/bitmap.h"
#include "base/datafile.h"
#include "base/tests/early_build.h"
#include "testing/scratch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using velto::testing::ReadFileBytes;
using velto::testing::WriteFileBytes;

namespace {

// Mode passed to every data file opened in these tests, so the writer and the reader use the same
// one.
constexpr int kBinary = 0x8000;

// Returns width * height * BytesPerTexel bytes, widened to size_t before multiplying. A null pixel
// pointer gives an empty vector, so bitmaps of an unknown type compare as having no texels.
std::vector<unsigned char> Texels(const V_BitMap& b) {
  if (!b.pixels) return {};
  return {b.pixels, b.pixels + size_t{b.width} * b.height * b.BytesPerTexel()};
}

// Byte i becomes seed + 3i, truncated to 8 bits, so seed 7 gives 7, 10, 13 and so on. The caller
// must ensure pixels is non-null; tests on odd types check that first.
void Fill(V_BitMap& b, unsigned char seed) {
  const size_t n = size_t{b.width} * b.height * b.BytesPerTexel();
  for (size_t i = 0; i < n; ++i) b.pixels[i] = static_cast<unsigned char>(seed + i * 3);
}

// Keeps every component below 64. Entry i is (i % 64, (i+1) % 64, (i+2) % 64), so entry 5 is (5,
// 6, 7), which the stream test finds in the file, and entry 0 has red 0, which the copy test
// relies on.
V_Pal SixBitPalette() {
  V_Pal pal;
  for (unsigned i = 0; i < 256; ++i) {
    pal.SetRed(i, static_cast<unsigned char>(i % 64));
    pal.SetGreen(i, static_cast<unsigned char>((i + 1) % 64));
    pal.SetBlue(i, static_cast<unsigned char>((i + 2) % 64));
  }
  return pal;
}

bool SamePalette(const V_Pal& a, const V_Pal& b) {
  for (unsigned i = 0; i < 256; ++i) {
    if (a.GetRed(i) != b.GetRed(i) || a.GetGreen(i) != b.GetGreen(i) ||
        a.GetBlue(i) != b.GetBlue(i)) {
      return false;
    }
  }
  return true;
}

// The ASSERT returns early when only one side has a palette, so the comparison below never
// dereferences a missing one.
void ExpectSame(const V_BitMap& a, const V_BitMap& b, const char* what) {
  EXPECT_EQ(a.type, b.type) << what;
  EXPECT_EQ(a.width, b.width) << what;
  EXPECT_EQ(a.height, b.height) << what;
  EXPECT_EQ(Texels(a), Texels(b)) << what;
  ASSERT_EQ(a.palette != nullptr, b.palette != nullptr) << what;
  if (a.palette) {
    EXPECT_TRUE(SamePalette(*a.palette, *b.palette)) << what;
  }
}

// Types 1 and 2 take one byte per texel, 3 takes two, 4 three and 5 four. Any other value, such as
// 0, 6, 9 or -1, gives 0. A default-constructed bitmap is of type None with no storage.
TEST(BitMap, BytesPerTexel) {
  struct Case { int type, bytes; };
  const Case cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 0}, {9, 0}, {-1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(V_BitMap(static_cast<BitMapType>(c.type), 0, 0, nullptr).BytesPerTexel(), c.bytes)
        << c.type;
  }
  const V_BitMap empty;
  EXPECT_EQ(empty.type, V_BMT_None);
  EXPECT_EQ(empty.BytesPerTexel(), 0);
  EXPECT_EQ(empty.pixels, nullptr);
  EXPECT_EQ(empty.palette, nullptr);
}

// Only the paletted types carry a palette, and a paletted bitmap built
// without one gets a black one instead of a missing palette.
TEST(BitMap, ConstructionAndPalettes) {
  const V_Pal pal = SixBitPalette();
  struct Case { BitMapType type; const V_Pal* pal; bool hasPalette, blackPalette; };
  const Case cases[] = {
      {V_BMT_Palette, &pal, true, false},   {V_BMT_Palette, nullptr, true, true},
      {V_BMT_PaletteAlpha, &pal, true, false}, {V_BMT_PaletteAlpha, nullptr, true, true},
      {V_BMT_Alpha, &pal, false, false},    {V_BMT_TrueColour, nullptr, false, false},
      {V_BMT_TrueColourAlpha, &pal, false, false},
  };
  for (const Case& c : cases) {
    V_BitMap b(c.type, 3, 2, c.pal);
    EXPECT_EQ(b.type, c.type);
    EXPECT_EQ(b.width, 3u);
    EXPECT_EQ(b.height, 2u);
    EXPECT_NE(b.pixels, nullptr) << c.type;
    ASSERT_EQ(b.palette != nullptr, c.hasPalette) << c.type;
    if (!c.hasPalette) continue;
    // The bitmap holds its own palette, not the caller's pointer.
    EXPECT_NE(b.palette, c.pal) << "a copy";
    EXPECT_TRUE(SamePalette(*b.palette, c.blackPalette ? V_Pal() : pal)) << c.type;
  }
  // An unknown type keeps its value but gets neither pixels nor a palette, even when a palette is
  // offered.
  const V_BitMap odd(static_cast<BitMapType>(9), 4, 4, &pal);
  EXPECT_EQ(odd.type, 9);
  EXPECT_EQ(odd.pixels, nullptr);
  EXPECT_EQ(odd.palette, nullptr);
}

// For each type, copying and assigning must give equal content in separate storage. Changing the
// original's first texel and its palette red 0 to 63 must not reach the copy, whose red 0 stays 0.
TEST(BitMap, CopiesAreDeep) {
  const V_Pal pal = SixBitPalette();
  for (BitMapType t : {V_BMT_Palette, V_BMT_Alpha, V_BMT_PaletteAlpha, V_BMT_TrueColour,
                       V_BMT_TrueColourAlpha}) {
    V_BitMap original(t, 3, 2, &pal);
    Fill(original, 7);
    V_BitMap copy(original);
    ExpectSame(copy, original, "copy");
    EXPECT_NE(copy.pixels, original.pixels);
    // The target starts with a different type and a 9 x 9 size, so assignment must replace its
    // storage and its palette state.
    V_BitMap assigned(V_BMT_TrueColour, 9, 9, nullptr);
    assigned = original;
    ExpectSame(assigned, original, "assigned");
    assigned = assigned;
    ExpectSame(assigned, original, "self-assigned");
    original.pixels[0] ^= 0xff;
    if (original.palette) original.palette->SetRed(0, 63);
    EXPECT_NE(copy.pixels[0], original.pixels[0]);
    if (copy.palette) {
      EXPECT_EQ(copy.palette->GetRed(0), 0);
    }
  }
}

// 12-byte head, texels, and the palette for types 1 and 3.
TEST(BitMapStream, BytesOfEachType) {
  const V_Pal pal = SixBitPalette();
  struct Case { int type; size_t bytes; };
  // A 2 x 2 bitmap has 4 texels: 4 bytes for types 1 and 2, 8 for type 3, 12 for type 4 and 16 for
  // type 5. Type 9 has no texels and writes only the head.
  const Case cases[] = {{1, 12 + 4 + 768}, {2, 12 + 4}, {3, 12 + 8 + 768},
                        {4, 12 + 12},      {5, 12 + 16}, {9, 12}};
  for (const Case& c : cases) {
    V_BitMap b(static_cast<BitMapType>(c.type), 2, 2, &pal);
    if (b.pixels) Fill(b, 1);
    {
      V_ODataFile out("b.bin", kBinary);
      out << b;
    }
    const auto bytes = ReadFileBytes("b.bin");
    ASSERT_EQ(bytes.size(), c.bytes) << c.type;
    const std::vector<unsigned char> head = {static_cast<unsigned char>(c.type), 0, 0, 0,
                                             2, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 12), head);
    const std::vector<unsigned char> texels(bytes.begin() + 12,
                                            bytes.begin() + 12 + Texels(b).size());
    EXPECT_EQ(texels, Texels(b)) << c.type;
    if (b.palette) {
      // Palette bytes follow the texels as red, green, blue per entry. Entry 5's blue sits at
      // offset 3*5+2 and equals (5+2) % 64 = 7.
      EXPECT_EQ(bytes[12 + texels.size() + 3 * 5 + 2], 7) << "entry 5, blue";
    }
  }
}

TEST(BitMapStream, RoundTripOfEveryType) {
  const V_Pal pal = SixBitPalette();
  for (BitMapType t : {V_BMT_Palette, V_BMT_Alpha, V_BMT_PaletteAlpha, V_BMT_TrueColour,
                       V_BMT_TrueColourAlpha}) {
    V_BitMap written(t, 5, 3, &pal);
    Fill(written, static_cast<unsigned char>(t));
    // A zero width means no texel bytes. The second record checks that such a bitmap round-trips
    // and that reading resumes right after the first record.
    const V_BitMap empty(V_BMT_Alpha, 0, 7, nullptr);
    {
      V_ODataFile out("b.bin", kBinary);
      out << written << empty;
    }
    V_IDataFile in("b.bin", kBinary);
    // The read target starts as a 1 x 1 true-colour bitmap, showing that reading replaces earlier
    // content. The default-constructed second one shows reading into an empty bitmap.
    V_BitMap read(V_BMT_TrueColour, 1, 1, nullptr), second;
    in >> read >> second;
    ExpectSame(read, written, "read back");
    ExpectSame(second, empty, "empty");
    // End of file after two records shows nothing extra was written.
    EXPECT_TRUE(in.Eof());
  }
}

TEST(BitMapStream, UnknownTypeReadsOnlyTheHead) {
  // The head names type 9 with width 4 and height 3. Reading sets the type to None but keeps that
  // width and height, drops the old pixels and palette, and stops at offset 12.
  WriteFileBytes("b.bin", {9, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0, 0xaa, 0xbb});
  V_IDataFile in("b.bin", kBinary);
  V_BitMap b(V_BMT_Palette, 2, 2, nullptr);
  in >> b;
  EXPECT_EQ(b.type, V_BMT_None);
  EXPECT_EQ(b.width, 4u);
  EXPECT_EQ(b.height, 3u);
  EXPECT_EQ(b.pixels, nullptr);
  EXPECT_EQ(b.palette, nullptr);
  EXPECT_EQ(in.Tell(), 12);

  in >> b;  // two bytes left: no type can be read
  // The failed head read leaves the bitmap without a type or texels.
  EXPECT_EQ(b.type, V_BMT_None);
  EXPECT_EQ(b.pixels, nullptr);
}

// A head whose texels cannot be in the file (or whose size overflows) is
// refused before anything is allocated; the bitmap keeps its content.
TEST(BitMapStream, ImpossibleSizesLeaveTheBitmapUnchanged) {
  // texelBytesPresent counts the bytes after the head. For example, type 1 at 65536 x 65536 needs
  // 2^32 bytes and type 3 at 1 x 2^31 needs 2 * 2^31, yet far fewer are present.
  struct Case { uint32_t type, width, height; size_t texelBytesPresent; const char* what; };
  const Case cases[] = {
      {4, 2, 2, 11, "one texel byte short"},
      {5, 0xFFFFFFFF, 0xFFFFFFFF, 16, "texel bytes beyond 64 bits"},
      {1, 0x10000, 0x10000, 64, "4 GiB of texels in a tiny file"},
      {3, 1, 0x80000000, 8, "2^32 texel bytes"},
  };
  const V_Pal pal = SixBitPalette();
  for (const Case& c : cases) {
    std::vector<unsigned char> bytes;
    // Each field is written as four bytes, low byte first, matching the head layout.
    for (uint32_t v : {c.type, c.width, c.height}) {
      for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    bytes.resize(12 + c.texelBytesPresent, 0x11);
    WriteFileBytes("b.bin", bytes);
    V_IDataFile in("b.bin", kBinary);
    // The target has texels and a palette, so any partial change shows in the comparison.
    V_BitMap b(V_BMT_Palette, 3, 1, &pal);
    Fill(b, 40);
    const V_BitMap before(b);
    unsigned char* const pixels = b.pixels;
    in >> b;
    ExpectSame(b, before, c.what);
    // An unchanged pointer shows the storage was neither freed nor reallocated.
    EXPECT_EQ(b.pixels, pixels) << c.what;
  }
}

TEST(BitMapStream, ShortPaletteIsBlackWhereTheFileEnds) {
  // A 1 x 1 type-1 bitmap with 6 of its 768 palette bytes.
  WriteFileBytes("b.bin", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 5, 10, 20, 30, 40, 50, 60});
  V_IDataFile in("b.bin", kBinary);
  V_BitMap b;
  in >> b;
  EXPECT_EQ(b.type, V_BMT_Palette);
  // The six bytes after texel 5 fill entries 0 (10, 20, 30) and 1 (40, 50, 60). Every later entry
  // reads as zero.
  EXPECT_EQ(Texels(b), std::vector<unsigned char>{5});
  ASSERT_NE(b.palette, nullptr);
  EXPECT_EQ(b.palette->GetRed(0), 10);
  EXPECT_EQ(b.palette->GetBlue(1), 60);
  for (unsigned i = 2; i < 256; ++i) {
    ASSERT_EQ(b.palette->GetRed(i) | b.palette->GetGreen(i) | b.palette->GetBlue(i), 0) << i;
  }
}

// Byte i is 10 * (i + 1), truncated, so a 2 x 1 image holds 10 to 60.
V_BitMap24 Image(int w, int h) {
  V_BitMap24 image(w, h);
  for (int i = 0; i < w * h * 3; ++i) image.bits[i] = static_cast<unsigned char>(10 * (i + 1));
  return image;
}

// Alpha keeps the first byte of each 24-bit texel, and true colour copies all three. Every other
// target type gives a None bitmap of width 0 with no storage.
TEST(BitMapFrom24, AlphaTakesRedTrueColourCopies) {
  const V_BitMap24 image = Image(2, 1);  // texels (10, 20, 30), (40, 50, 60)
  const V_BitMap alpha(V_BMT_Alpha, image);
  EXPECT_EQ(alpha.type, V_BMT_Alpha);
  EXPECT_EQ(alpha.width, 2u);
  EXPECT_EQ(alpha.height, 1u);
  EXPECT_EQ(Texels(alpha), (std::vector<unsigned char>{10, 40}));
  EXPECT_EQ(alpha.palette, nullptr);

  const V_BitMap colour(V_BMT_TrueColour, image);
  EXPECT_EQ(Texels(colour), (std::vector<unsigned char>{10, 20, 30, 40, 50, 60}));
  EXPECT_EQ(colour.palette, nullptr);

  for (BitMapType t : {V_BMT_None, V_BMT_Palette, V_BMT_PaletteAlpha, V_BMT_TrueColourAlpha}) {
    const V_BitMap other(t, image);
    EXPECT_EQ(other.type, V_BMT_None) << t;
    EXPECT_EQ(other.width, 0u) << t;
    EXPECT_EQ(other.pixels, nullptr) << t;
    EXPECT_EQ(other.palette, nullptr) << t;
  }
}

// Ancho * Alto texels of three bytes each; null bits give an empty vector.
std::vector<unsigned char> Bytes24(const V_BitMap24& b) {
  if (!b.bits) return {};
  return {b.bits, b.bits + size_t(b.Ancho) * b.Alto * 3};
}

TEST(BitMap24FromBitMap, TrueColourCopiesOtherTypesAreEmpty) {
  V_BitMap colour(V_BMT_TrueColour, 2, 1, nullptr);
  Fill(colour, 1);
  const V_BitMap24 image(colour);
  EXPECT_EQ(image.Ancho, 2);
  EXPECT_EQ(image.Alto, 1);
  EXPECT_EQ(Bytes24(image), Texels(colour));
  // Types 0, 3, 5 and 9 have no direct conversion and give a 0 x 0 image with null bits.
  for (int t : {0, 3, 5, 9}) {
    V_BitMap b(static_cast<BitMapType>(t), 2, 2, nullptr);
    if (b.pixels) Fill(b, 1);
    const V_BitMap24 empty(b);
    EXPECT_EQ(empty.Ancho, 0) << t;
    EXPECT_EQ(empty.Alto, 0) << t;
    EXPECT_EQ(empty.bits, nullptr) << t;
  }
}

// The later builds double each palette component (low 8 bits kept) and show
// alpha as grey; the early build copies the components unchanged and gives an
// empty image for alpha.
TEST(BitMap24FromBitMap, PaletteAndAlphaPerBuild) {
  V_Pal pal;
  pal.SetRed(1, 10);
  pal.SetGreen(1, 63);
  pal.SetBlue(1, 200);  // doubled: 400, low 8 bits 144
  pal.SetRed(0, 0);
  pal.SetGreen(0, 1);
  pal.SetBlue(0, 128);  // doubled: 256, low 8 bits 0
  V_BitMap indexed(V_BMT_Palette, 2, 1, &pal);
  indexed.pixels[0] = 1;
  indexed.pixels[1] = 0;
  const V_BitMap24 fromPalette(indexed);
  EXPECT_EQ(fromPalette.Ancho, 2);
  EXPECT_EQ(fromPalette.Alto, 1);
  // Texel 1 comes before texel 0. Doubling gives 10 to 20, 63 to 126, 200 to 400 (low byte 144), 1
  // to 2 and 128 to 256 (low byte 0).
  const std::vector<unsigned char> copied = {10, 63, 200, 0, 1, 128};
  const std::vector<unsigned char> doubled = {20, 126, 144, 0, 2, 0};
  EXPECT_EQ(Bytes24(fromPalette), kEarlyBuild ? copied : doubled);

  V_BitMap alpha(V_BMT_Alpha, 1, 2, nullptr);
  alpha.pixels[0] = 7;
  alpha.pixels[1] = 255;
  // Later builds repeat each alpha value into all three bytes, so 7 and 255 become grey texels.
  const V_BitMap24 grey(alpha);
  if (kEarlyBuild) {
    EXPECT_EQ(grey.Ancho, 0);
    EXPECT_EQ(grey.Alto, 0);
    EXPECT_EQ(grey.bits, nullptr);
  } else {
    EXPECT_EQ(grey.Ancho, 1);
    EXPECT_EQ(grey.Alto, 2);
    EXPECT_EQ(Bytes24(grey), (std::vector<unsigned char>{7, 7, 7, 255, 255, 255}));
  }
}

}  // namespace
