#include "base/BITMAP24/bitmap24.h"
#include "base/color.h"
#include "base/datafile.h"
#include "testing/bmp_fixture.h"
#include "testing/scratch.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using velto::testing::BmpFixture;
using velto::testing::BmpRgb;
using velto::testing::FileExists;
using velto::testing::MakeBmp;
using velto::testing::ReadFileBytes;
using velto::testing::WriteFileBytes;

namespace {

constexpr int kBinary = 0x8000;
using Bytes = std::vector<unsigned char>;

// Texel i of a w x h test image is (i, 100 + i, 200 + i), low 8 bits.
V_BitMap24 Image(int w, int h) {
  V_BitMap24 image(w, h);
  for (int i = 0; i < w * h; ++i) {
    image.bits[3 * i] = static_cast<unsigned char>(i);
    image.bits[3 * i + 1] = static_cast<unsigned char>(100 + i);
    image.bits[3 * i + 2] = static_cast<unsigned char>(200 + i);
  }
  return image;
}

Bytes Texels(const V_BitMap24& b) {
  if (!b.bits) return {};
  return {b.bits, b.bits + size_t(b.Ancho) * b.Alto * 3};
}

// The BMP form through the stream operator (every build has it).
Bytes Written(const V_BitMap24& image) {
  {
    V_ODataFile out("w.bmp", kBinary);
    out << image;
  }
  return ReadFileBytes("w.bmp");
}

int Decode(const Bytes& file, V_BitMap24& image) {
  WriteFileBytes("in.bmp", file);
  V_IDataFile in("in.bmp", kBinary);
  return image.LoadBMP(in);
}

// Writes v little-endian at offset at of a file made by MakeBmp.
void Patch32(Bytes& file, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

void ExpectUnchanged(const V_BitMap24& b, const V_BitMap24& before, unsigned char* bits,
                     const std::string& what) {
  EXPECT_EQ(b.Ancho, before.Ancho) << what;
  EXPECT_EQ(b.Alto, before.Alto) << what;
  EXPECT_EQ(b.bits, bits) << what;
  EXPECT_EQ(Texels(b), Texels(before)) << what;
}

// --- the image ---------------------------------------------------------------

TEST(BitMap24, ConstructionCopiesAndAssignment) {
  const V_BitMap24 empty;
  EXPECT_EQ(empty.Ancho, 0);
  EXPECT_EQ(empty.Alto, 0);
  EXPECT_EQ(empty.bits, nullptr);
  for (auto [w, h] : {std::pair{-1, 4}, {4, -1}, {0x10000, 0x10000}}) {
    const V_BitMap24 refused(w, h);
    EXPECT_EQ(refused.Ancho, 0) << w << "x" << h;
    EXPECT_EQ(refused.bits, nullptr) << w << "x" << h;
  }
  const V_BitMap24 image = Image(3, 2);
  V_BitMap24 copy(image);
  EXPECT_EQ(copy.Ancho, 3);
  EXPECT_EQ(copy.Alto, 2);
  EXPECT_NE(copy.bits, image.bits);
  EXPECT_EQ(Texels(copy), Texels(image));
  V_BitMap24 assigned(5, 5), same(3, 2);
  unsigned char* const sameBits = same.bits;
  assigned = image;
  same = image;  // same size: the storage is reused
  EXPECT_EQ(Texels(assigned), Texels(image));
  EXPECT_EQ(Texels(same), Texels(image));
  EXPECT_EQ(same.bits, sameBits);
  copy.bits[0] = 99;
  EXPECT_EQ(image.bits[0], 0);
}

TEST(BitMap24, GetPixelAtChecksBothAxes) {
  const V_BitMap24 image = Image(3, 2);
  struct Case { int x, y; unsigned result; int texel; };
  const Case cases[] = {{0, 0, 1, 0},  {2, 0, 1, 2},  {0, 1, 1, 3},   {2, 1, 1, 5},
                        {3, 0, 0, -1}, {0, 2, 0, -1}, {-1, 0, 0, -1}, {0, -1, 0, -1}};
  for (const Case& c : cases) {
    V_Color colour(7, 7, 7);
    EXPECT_EQ(image.GetPixelAt(c.x, c.y, colour), c.result) << c.x << "," << c.y;
    if (c.texel < 0) {
      EXPECT_TRUE(colour == V_Color(7, 7, 7)) << "unchanged";
    } else {
      EXPECT_TRUE(colour == V_Color(c.texel, 100 + c.texel, 200 + c.texel)) << c.x << "," << c.y;
    }
  }
}

TEST(BitMap24, ChangeRGBOrderSwapsFirstAndThird) {
  V_BitMap24 image = Image(2, 1);
  image.ChangeRGBOrder();
  EXPECT_EQ(Texels(image), (Bytes{200, 100, 0, 201, 101, 1}));
  image.ChangeRGBOrder();
  EXPECT_EQ(Texels(image), Texels(Image(2, 1)));
}

TEST(BitMap24, RawFileHoldsTheTexelsOnly) {
  Image(3, 2).EscribeArchivoRAW("image.raw");
  EXPECT_EQ(ReadFileBytes("image.raw"), Texels(Image(3, 2)));
  V_BitMap24().EscribeArchivoRAW("empty.raw");
  EXPECT_TRUE(FileExists("empty.raw"));
  EXPECT_TRUE(ReadFileBytes("empty.raw").empty());
  Image(1, 1).EscribeArchivoRAW("no/such/dir.raw");  // nothing to do
}

#ifndef VELTO_EARLY_BUILD
TEST(BitMap24, SetBitsAcceptsRGBOnly) {
  V_BitMap24 image = Image(2, 1);
  const char data[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  for (const char* format : {"BGR", "rgb", "RGBA", "", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(image.SetBits(2, 2, data, format), 0u) << (format ? format : "null");
    EXPECT_EQ(Texels(image), Texels(Image(2, 1)));
  }
  EXPECT_EQ(image.SetBits(2, 2, data, "RGB"), 1u);
  int w = 0, h = 0;
  image.GetDimension(w, h);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(Bytes(image.GetBits(), image.GetBits() + 12), Bytes(data, data + 12));
  EXPECT_EQ(image.SetBits(1, 1, data + 9, "RGB"), 1u);
  EXPECT_EQ(Texels(image), (Bytes{10, 11, 12}));
  EXPECT_EQ(image.SetBits(-1, 1, data, "RGB"), 0u);
  EXPECT_EQ(image.Ancho, 1);
}
#endif

// --- writing -----------------------------------------------------------------

TEST(BmpWriter, ThreeByTwoIsFiftyThreeBytes) {
  const Bytes expected = {
      'B', 'M',                // magic
      0, 0, 0, 0,              // file size: written as 0
      0, 0, 0, 0,              // two reserved words
      29, 0, 0, 0,             // offset of the pixel data
      12, 0, 0, 0,             // core header size
      3, 0, 2, 0,              // width, height (16 bits each)
      1, 0, 24, 0,             // planes, bits per pixel
      0, 0, 0,                 // three zero bytes
      203, 103, 3, 204, 104, 4, 205, 105, 5, 0, 0, 0,  // bottom row (y = 1), b g r, filler
      200, 100, 0, 201, 101, 1, 202, 102, 2, 0, 0, 0,  // top row (y = 0)
  };
  EXPECT_EQ(Written(Image(3, 2)), expected);
}

// Every row is 3 x width bytes plus width mod 4 zero bytes.
TEST(BmpWriter, RowFillerForWidthsOneToFive) {
  struct Case { int width; size_t rowBytes; };
  const Case cases[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}};
  for (const Case& c : cases) {
    const Bytes file = Written(Image(c.width, 2));
    ASSERT_EQ(file.size(), 29 + 2 * c.rowBytes) << c.width;
    for (int row = 0; row < 2; ++row) {
      const size_t start = 29 + row * c.rowBytes;
      const int y = 1 - row;
      for (int x = 0; x < c.width; ++x) {
        const int i = y * c.width + x;
        EXPECT_EQ(file[start + 3 * x], static_cast<unsigned char>(200 + i)) << c.width;
        EXPECT_EQ(file[start + 3 * x + 2], static_cast<unsigned char>(i)) << c.width;
      }
      for (size_t k = 3 * c.width; k < c.rowBytes; ++k) EXPECT_EQ(file[start + k], 0) << c.width;
    }
  }
}

TEST(BmpWriter, StreamWriterRefusesSizesTheCoreHeaderCannotHold) {
  for (auto [w, h] : {std::pair{0x10000, 1}, {1, 0x10000}}) {
    EXPECT_TRUE(Written(V_BitMap24(w, h)).empty()) << w << "x" << h;
  }
  EXPECT_EQ(Written(V_BitMap24(0xFFFF, 1)).size(), 29u + 3 * 0xFFFF + 3);
}

#ifndef VELTO_EARLY_BUILD
TEST(BmpWriter, SaveToBMPWritesTheStreamForm) {
  const V_BitMap24 image = Image(5, 3);
  EXPECT_EQ(image.SaveToBMP("saved.bmp"), 1);
  EXPECT_EQ(ReadFileBytes("saved.bmp"), Written(image));
}

TEST(BmpWriter, SaveToBMPFailures) {
  EXPECT_EQ(Image(2, 2).SaveToBMP("no/such/dir.bmp"), 0);
  // A full device: the lost bytes are reported, not counted as success.
  if (FileExists("/dev/full")) {
    EXPECT_EQ(Image(64, 64).SaveToBMP("/dev/full"), 0);
  }
  // Too wide for the 16-bit width: nothing is written, an existing file stays.
  WriteFileBytes("kept.bmp", {1, 2, 3});
  EXPECT_EQ(V_BitMap24(0x10000, 1).SaveToBMP("kept.bmp"), 0);
  EXPECT_EQ(ReadFileBytes("kept.bmp"), (Bytes{1, 2, 3}));
  EXPECT_EQ(V_BitMap24(1, 0x10000).SaveToBMP("new.bmp"), 0);
  EXPECT_FALSE(FileExists("new.bmp"));
}

TEST(BmpReader, ReadFromBMPReportsOnlyWhetherTheFileOpened) {
  V_BitMap24 image = Image(2, 1);
  unsigned char* const bits = image.bits;
  EXPECT_EQ(image.ReadFromBMP("missing.bmp"), 0);
  WriteFileBytes("text.bmp", {'n', 'o', 't', ' ', 'a', ' ', 'b', 'm', 'p'});
  EXPECT_EQ(image.ReadFromBMP("text.bmp"), 1);
  ExpectUnchanged(image, Image(2, 1), bits, "not a BMP");
  ASSERT_EQ(Image(3, 4).SaveToBMP("image.bmp"), 1);
  EXPECT_EQ(image.ReadFromBMP("image.bmp"), 1);
  EXPECT_EQ(Texels(image), Texels(Image(3, 4)));
}
#endif

#ifdef VELTO_EARLY_BUILD
// The early build writes into a file its caller opened and returns nothing:
// the bytes of the stream form, behind what the file already holds.
TEST(BmpWriter, SaveToBMPWritesIntoAnOpenFile) {
  static_assert(std::is_void_v<decltype(V_BitMap24().SaveToBMP(std::declval<V_ODataFile&>()))>);
  const V_BitMap24 image = Image(5, 3);
  const Bytes form = Written(image);
  {
    V_ODataFile out("saved.bmp", kBinary);
    out << 'x';
    image.SaveToBMP(out);
    V_BitMap24(0x10000, 1).SaveToBMP(out);  // too wide for the header: nothing
    image.SaveToBMP(out);
  }
  Bytes expected = {'x'};
  expected.insert(expected.end(), form.begin(), form.end());
  expected.insert(expected.end(), form.begin(), form.end());
  EXPECT_EQ(ReadFileBytes("saved.bmp"), expected);
}
#endif

// --- reading -----------------------------------------------------------------

TEST(BmpReader, RoundTripOfTheWrittenForm) {
  for (int w = 1; w <= 6; ++w) {
    for (int h = 1; h <= 3; ++h) {
      const V_BitMap24 image = Image(w, h);
      Written(image);
      V_IDataFile in("w.bmp", kBinary);
      V_BitMap24 read;
      in >> read;
      EXPECT_EQ(read.Ancho, w);
      EXPECT_EQ(read.Alto, h);
      EXPECT_EQ(Texels(read), Texels(image)) << w << "x" << h;
      EXPECT_EQ(in.Tell(), 26) << "after the headers (no colour table)";
    }
  }
}

// The expected image of a fixture: texel values through the colour table
// (1, 4, 8 bits), as 5-5-5 words (16 bits) or as 0xRRGGBB (24 bits).
Bytes Expected(const BmpFixture& f) {
  Bytes out;
  for (uint32_t v : f.texels) {
    if (f.bitCount <= 8) {
      const BmpRgb c = v < f.colourTable.size() ? f.colourTable[v] : BmpRgb{0, 0, 0};
      out.insert(out.end(), {c.r, c.g, c.b});
    } else if (f.bitCount == 16) {
      auto widen = [](unsigned c) { return static_cast<unsigned char>((c << 3) | (c >> 2)); };
      out.insert(out.end(), {widen((v >> 10) & 31), widen((v >> 5) & 31), widen(v & 31)});
    } else {
      out.insert(out.end(), {static_cast<unsigned char>(v >> 16),
                             static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)});
    }
  }
  return out;
}

BmpFixture Fixture(uint16_t bitCount, int32_t width, int32_t height, uint32_t headerSize) {
  BmpFixture f;
  f.bitCount = bitCount;
  f.width = width;
  f.height = height;
  f.headerSize = headerSize;
  const int64_t n = static_cast<int64_t>(width) * std::abs(height);
  if (bitCount <= 8) {
    for (int i = 0; i < (1 << bitCount); ++i) {
      f.colourTable.push_back({static_cast<unsigned char>(i * 3 + 1),
                               static_cast<unsigned char>(255 - i),
                               static_cast<unsigned char>(i * 11)});
    }
  }
  for (int64_t i = 0; i < n; ++i) {
    switch (bitCount) {
      case 1: f.texels.push_back((i * 5 / 3) & 1); break;
      case 4: f.texels.push_back((i * 7 + 3) & 15); break;
      case 8: f.texels.push_back((i * 37 + 11) & 255); break;
      case 16: f.texels.push_back(static_cast<uint32_t>(i * 0x1357 + 0x8421) & 0xFFFF); break;
      default: f.texels.push_back(static_cast<uint32_t>(i * 0x010203 + 0x405060) & 0xFFFFFF);
    }
  }
  return f;
}

// Every bit depth under every header kind, bottom-up and top-down, at
// widths that end a row inside a byte, a word and on a 4-byte boundary.
TEST(BmpReader, EveryDepthAndHeaderKind) {
  for (uint16_t bits : {1, 4, 8, 16, 24}) {
    for (uint32_t header : {12u, 16u, 40u, 52u, 64u, 108u, 124u}) {
      for (int32_t width : {1, 3, 9, 17}) {
        for (int32_t height : {2, -2, 5}) {
          if (height < 0 && header <= 12) continue;  // 16-bit sizes are unsigned
          const BmpFixture f = Fixture(bits, width, height, header);
          const std::string what = std::to_string(bits) + " bits, header " +
                                   std::to_string(header) + ", " + std::to_string(width) + "x" +
                                   std::to_string(height);
          V_BitMap24 image;
          ASSERT_EQ(Decode(MakeBmp(f), image), V_BitMap24::kLoaded) << what;
          EXPECT_EQ(image.Ancho, width) << what;
          EXPECT_EQ(image.Alto, std::abs(height)) << what;
          EXPECT_EQ(Texels(image), Expected(f)) << what;
        }
      }
    }
  }
}

// The 40-byte header with a 256-entry table of 4-byte entries: the bytes of
// the fixture and the place the stream is left at, spelled out.
TEST(BmpReader, EightBitWindowsFileLeavesTheStreamAfterTheTable) {
  BmpFixture f = Fixture(8, 2, 1, 40);
  f.texels = {255, 1};
  const Bytes file = MakeBmp(f);
  ASSERT_EQ(file.size(), 14u + 40 + 1024 + 4);
  EXPECT_EQ(file[10], (14 + 40 + 1024) & 0xff);             // data offset
  EXPECT_EQ(file[11], (14 + 40 + 1024) >> 8);
  EXPECT_EQ(file[14 + 40 + 4 * 255], (255 * 11) & 0xff);   // entry 255: blue first
  EXPECT_EQ(file[14 + 40 + 4 * 255 + 2], (255 * 3 + 1) & 0xff);
  EXPECT_EQ(file[14 + 40 + 1024], 255);                    // the texels
  WriteFileBytes("in.bmp", file);
  V_IDataFile in("in.bmp", kBinary);
  V_BitMap24 image;
  in >> image;
  EXPECT_EQ(Texels(image), (Bytes{(255 * 3 + 1) & 0xff, 0, (255 * 11) & 0xff, 4, 254, 11}));
  EXPECT_EQ(in.Tell(), 14 + 40 + 1024);
}

TEST(BmpReader, SixteenBitsAreFiveFiveFive) {
  BmpFixture f = Fixture(16, 6, 1, 40);
  f.texels = {0x7FFF, 0x7C00, 0x03E0, 0x001F, 0x4210, 0x8000};
  V_BitMap24 image;
  ASSERT_EQ(Decode(MakeBmp(f), image), V_BitMap24::kLoaded);
  EXPECT_EQ(Texels(image), (Bytes{255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255,
                                  132, 132, 132, 0, 0, 0}));
}

// Entries of the colour table that lie beyond the end of the file are black.
TEST(BmpReader, ColourTableBeyondTheFileIsBlack) {
  // A 2 x 1, 8-bit file whose only row (texels 1 and 8, then filler) is also
  // the second and last colour-table entry in the file: b 1, g 8, r 0.
  BmpFixture f = Fixture(8, 2, 1, 40);
  f.colourTable = {{1, 2, 3}, {7, 7, 7}};
  f.dataOffset = 14 + 40 + 4;
  f.texels = {1, 8};
  const Bytes file = MakeBmp(f);
  ASSERT_EQ(file.size(), 14u + 40 + 8);
  V_BitMap24 image;
  ASSERT_EQ(Decode(file, image), V_BitMap24::kLoaded);
  EXPECT_EQ(Texels(image), (Bytes{0, 8, 1, 0, 0, 0}));
}

// A file that ends inside the row filler still holds every texel; one that
// ends in the last texels gives them black.
TEST(BmpReader, ShortPixelDataIsBlackWhereTheFileEnds) {
  BmpFixture f = Fixture(24, 1, 2, 40);  // rows of 3 texel bytes and 1 filler
  f.texels = {0x010203, 0x040506};
  const Bytes full = MakeBmp(f);
  struct Case { size_t cut; Bytes texels; };
  const Case cases[] = {
      {1, {1, 2, 3, 4, 5, 6}},  // the last filler byte
      {2, {0, 0, 0, 4, 5, 6}},  // the top row (last in the file) loses a byte
  };
  for (const Case& c : cases) {
    V_BitMap24 image;
    ASSERT_EQ(Decode(Bytes(full.begin(), full.end() - c.cut), image), V_BitMap24::kLoaded);
    EXPECT_EQ(Texels(image), c.texels) << c.cut;
  }
}

TEST(BmpReader, OnlyBMIsDecodedByTheStreamOperator) {
  for (const char* magic : {"CI", "CP", "XY", "B"}) {
    BmpFixture f = Fixture(24, 2, 1, 40);
    f.magic = magic;
    WriteFileBytes("in.bmp", MakeBmp(f));
    V_IDataFile in("in.bmp", kBinary);
    in.Seek(0, 0);
    V_BitMap24 image = Image(1, 1);
    unsigned char* const bits = image.bits;
    in >> image;
    ExpectUnchanged(image, Image(1, 1), bits, magic);
    EXPECT_EQ(in.Tell(), 0) << magic;
  }
  // LoadBMP itself takes the other two magics of the format.
  for (const char* magic : {"CI", "CP"}) {
    BmpFixture f = Fixture(24, 2, 1, 40);
    f.magic = magic;
    V_BitMap24 image;
    EXPECT_EQ(Decode(MakeBmp(f), image), V_BitMap24::kLoaded) << magic;
    EXPECT_EQ(Texels(image), Expected(f)) << magic;
  }
  V_BitMap24 image;
  EXPECT_EQ(Decode({}, image), V_BitMap24::kBadMagic);
}

// Each damaged or unsupported header gives its code and leaves the image
// exactly as it was. The files start as a 3 x 2, 24-bit file with the
// 40-byte header.
TEST(BmpReader, RejectionsLeaveTheImageUnchanged) {
  struct Case {
    const char* what;
    void (*change)(BmpFixture&);
    void (*patch)(Bytes&);  // applied to the bytes, after the change
    int code;
  };
  auto none = [](BmpFixture&) {};
  auto keep = [](Bytes&) {};
  const Case cases[] = {
      {"magic", [](BmpFixture& f) { f.magic = "MB"; }, keep, V_BitMap24::kBadMagic},
      {"planes x bits above 32", [](BmpFixture& f) { f.planes = 2; }, keep,
       V_BitMap24::kBadHeader},
      {"compression 5", [](BmpFixture& f) { f.compression = 5; }, keep, V_BitMap24::kBadHeader},
      {"recording", [](BmpFixture& f) { f.headerSize = 64, f.recording = 1; }, keep,
       V_BitMap24::kBadHeader},
      {"colour encoding", [](BmpFixture& f) { f.headerSize = 64, f.colourEncoding = 1; }, keep,
       V_BitMap24::kBadHeader},
      {"width 0", [](BmpFixture& f) { f.width = 0; }, keep, V_BitMap24::kBadHeader},
      {"negative width", [](BmpFixture& f) { f.width = -3; }, keep, V_BitMap24::kBadHeader},
      {"height 0", [](BmpFixture& f) { f.height = 0; }, keep, V_BitMap24::kBadHeader},
      {"run-length", [](BmpFixture& f) { f.compression = 1; }, keep, V_BitMap24::kUnsupported},
      {"bit fields", [](BmpFixture& f) { f.compression = 3; }, keep, V_BitMap24::kUnsupported},
      {"two planes of 8 bits", [](BmpFixture& f) { f.planes = 2, f.bitCount = 8; }, keep,
       V_BitMap24::kUnsupported},
      {"32 bits", [](BmpFixture& f) { f.bitCount = 32; }, keep, V_BitMap24::kUnsupported},
      {"2 bits", [](BmpFixture& f) { f.bitCount = 2; }, keep, V_BitMap24::kUnsupported},
      {"0 bits", [](BmpFixture& f) { f.bitCount = 0; }, keep, V_BitMap24::kUnsupported},
      // 18 texel bytes are needed; 17 are left.
      {"texels beyond the file", none, [](Bytes& b) { b.resize(14 + 40 + 17); },
       V_BitMap24::kBadHeader},
      {"data offset beyond the file", none, [](Bytes& b) { Patch32(b, 10, 1000); },
       V_BitMap24::kBadHeader},
      {"data offset beyond 2 GiB", none, [](Bytes& b) { Patch32(b, 10, 0xFFFFFFF0); },
       V_BitMap24::kBadHeader},
      {"height beyond the file", none, [](Bytes& b) { Patch32(b, 22, 0x7FFFFFFF); },
       V_BitMap24::kNoImageStorage},
      {"storage above 2 GiB", none,
       [](Bytes& b) { Patch32(b, 18, 30000), Patch32(b, 22, static_cast<uint32_t>(-30000)); },
       V_BitMap24::kNoImageStorage},
      {"one bit per texel, more texels than bytes",
       [](BmpFixture& f) { f.bitCount = 1, f.colourTable.resize(2), f.width = 64; },
       [](Bytes& b) { Patch32(b, 22, 8 * (b.size() - (14 + 40 + 8)) / 64 + 1); },
       V_BitMap24::kBadHeader},
  };
  for (const Case& c : cases) {
    BmpFixture f = Fixture(24, 3, 2, 40);
    c.change(f);
    Bytes file = MakeBmp(f);
    c.patch(file);
    V_BitMap24 image = Image(2, 1);
    unsigned char* const bits = image.bits;
    EXPECT_EQ(Decode(file, image), c.code) << c.what;
    ExpectUnchanged(image, Image(2, 1), bits, c.what);
  }
}

// The header sizes that are not those of a known version: the fields that fit
// are read, the bytes of a longer header are skipped.
TEST(BmpReader, HeaderSizesOfAnyLength) {
  for (uint32_t header : {16u, 20u, 24u, 41u, 44u, 45u, 63u, 65u, 200u, 1000u}) {
    const BmpFixture f = Fixture(8, 3, -2, header);
    V_BitMap24 image;
    ASSERT_EQ(Decode(MakeBmp(f), image), V_BitMap24::kLoaded) << header;
    EXPECT_EQ(Texels(image), Expected(f)) << header;
  }
  // Too short to hold planes and bit count: planes read as 0.
  V_BitMap24 image;
  EXPECT_EQ(Decode(MakeBmp(Fixture(24, 3, 2, 8)), image), V_BitMap24::kUnsupported);
  EXPECT_EQ(Decode(MakeBmp(Fixture(24, 3, 2, 4)), image), V_BitMap24::kBadHeader);  // width 0
}

// Windows V4 and V5 headers carry colour masks and a colour space where the
// OS/2 layout has its recording and encoding fields: they decode all the same.
TEST(BmpReader, WindowsV4AndV5Headers) {
  for (uint32_t header : {108u, 124u}) {
    const BmpFixture f = Fixture(24, 3, 2, header);
    Bytes file = MakeBmp(f);
    Patch32(file, 14 + 40, 0x00FF0000);  // red mask
    Patch32(file, 14 + 44, 0x0000FF00);  // green mask
    Patch32(file, 14 + 48, 0x000000FF);  // blue mask
    Patch32(file, 14 + 56, 0x73524742);  // colour space "sRGB"
    V_BitMap24 image;
    ASSERT_EQ(Decode(file, image), V_BitMap24::kLoaded) << header;
    EXPECT_EQ(Texels(image), Expected(f)) << header;
  }
}

// The fixture generator's own bytes, field by field, for a small file.
TEST(BmpFixture, CoreHeaderFourBitFile) {
  BmpFixture f;
  f.bitCount = 4;
  f.width = 3;
  f.height = -1;
  f.headerSize = 12;
  f.colourTable = {{1, 2, 3}, {4, 5, 6}};
  f.texels = {1, 0, 1};
  const Bytes expected = {
      'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0,
      32, 0, 0, 0,              // data offset: 14 + 12 + 2 x 3
      12, 0, 0, 0,              // header size
      3, 0, 0xff, 0xff,         // width 3, height -1 (16 bits)
      1, 0, 4, 0,               // planes, bit count
      3, 2, 1, 6, 5, 4,         // colour table: b, g, r
      0x10, 0x10, 0, 0,         // texels 1, 0 | 1, filler
  };
  EXPECT_EQ(MakeBmp(f), expected);
}

}  // namespace

namespace {

// Wide and tall images: texels are swapped several at a time, rows move in
// blocks of many rows, and a file that ends inside a later block (short by
// no more than the row filler, which is all the reader accepts) still gives
// every byte it holds and black after it.
TEST(BmpReader, WideImagesInBlocksOfRowsAndShortFiles) {
  struct Case { int32_t width, height; int64_t cut; };
  const Case cases[] = {
      {7, 3, 0}, {16, 2, 0}, {33, 5, 0}, {40, -4, 0},  // top-down too
      {4001, 100, 0},                                   // 12004-byte rows: 87 rows a block
      {4001, 100, 100},                                 // the last row loses 33 texels
      {4001, -100, 50},
  };
  for (const Case& c : cases) {
    const BmpFixture f = Fixture(24, c.width, c.height, 40);
    const Bytes full = MakeBmp(f);
    const Bytes file(full.begin(), full.end() - c.cut);
    Bytes expected = Expected(f);
    const int64_t rows = std::abs(c.height), rowBytes = (c.width * 3 + 3) / 4 * 4;
    const int64_t dataOffset = static_cast<int64_t>(full.size()) - rows * rowBytes;
    for (int64_t fileRow = 0; fileRow < rows; ++fileRow) {
      const int64_t imageRow = c.height < 0 ? fileRow : rows - 1 - fileRow;
      for (int64_t x = 0; x < c.width; ++x) {
        if (dataOffset + fileRow * rowBytes + 3 * x + 3 <= static_cast<int64_t>(file.size())) {
          continue;
        }
        for (int k = 0; k < 3; ++k) expected[(imageRow * c.width + x) * 3 + k] = 0;
      }
    }
    V_BitMap24 image;
    ASSERT_EQ(Decode(file, image), V_BitMap24::kLoaded) << c.width;
    EXPECT_TRUE(Texels(image) == expected) << c.width << " x " << c.height << " cut " << c.cut;
  }
}

TEST(BmpWriter, WideImagesRoundTripByteForByte) {
  for (const auto& [w, h] : {std::pair{7, 3}, {33, 5}, {4001, 100}}) {
    V_BitMap24 image(w, h);
    for (int64_t i = 0; i < int64_t{w} * h * 3; ++i) image.bits[i] = static_cast<unsigned char>(i * 7 + i / 5);
    const Bytes file = Written(image);
    const int64_t rowBytes = 3 * int64_t{w} + w % 4;
    ASSERT_EQ(file.size(), static_cast<size_t>(29 + h * rowBytes));
    bool same = true;
    for (int64_t y = 0; y < h; ++y) {
      const unsigned char* row = file.data() + 29 + (h - 1 - y) * rowBytes;
      for (int64_t x = 0; x < w; ++x) {
        const unsigned char* texel = image.bits + (y * w + x) * 3;
        same = same && row[3 * x] == texel[2] && row[3 * x + 1] == texel[1] &&
               row[3 * x + 2] == texel[0];
      }
      for (int64_t k = 3 * int64_t{w}; k < rowBytes; ++k) same = same && row[k] == 0;
    }
    EXPECT_TRUE(same) << w << " x " << h;
    V_IDataFile in("w.bmp", kBinary);
    V_BitMap24 read;
    in >> read;
    EXPECT_TRUE(Texels(read) == Texels(image)) << w << " x " << h;
  }
}

// The VmFlags of the mapping that holds address p ("" when none is found).
std::string MappingFlags(const void* p) {
  std::ifstream smaps("/proc/self/smaps");
  const auto address = reinterpret_cast<uintptr_t>(p);
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    uintptr_t start = 0, end = 0;
    if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " ", &start, &end) == 2 &&
        line.find('-') < line.find(' ')) {
      inside = start <= address && address < end;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return "";
}

// Texel storage lies in memory advised for huge pages, whichever way the
// image was made, so that a fresh load is not paid for page by page: mid-size
// blocks too (a 256 x 256 texture) outside the sanitizer builds, where the
// sanitizers' own allocators keep the small ones and large blocks are 2 MiB
// aligned instead, their rounding poisoned.
TEST(BitMap24, TexelStorageIsAdvisedForHugePages) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  constexpr bool kSanitized = true;
#else
  constexpr bool kSanitized = false;
#endif
  const bool hugePages = FileExists("/sys/kernel/mm/transparent_hugepage/enabled");
  V_BitMap24 made(1024, 1024);  // 3 MiB
  const V_BitMap24 copy(made);
  const V_BitMap24 texture(256, 256);  // 192 KiB
  const V_BitMap24 small(16, 16);
  std::vector<const V_BitMap24*> advised{&made, &copy};
  if (!kSanitized) advised.push_back(&texture);
  for (const V_BitMap24* image : advised) {
    ASSERT_NE(image->bits, nullptr);
    if (kSanitized) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(image->bits) % (uintptr_t{2} << 20), 0u);
    }
    if (hugePages) {
      EXPECT_NE(MappingFlags(image->bits).find(" hg"), std::string::npos) << image->Ancho;
    }
  }
  EXPECT_NE(texture.bits, nullptr);
  EXPECT_NE(small.bits, nullptr);
}


#if defined(__SANITIZE_ADDRESS__)
#define VELTO_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTO_TEST_ADDRESS_SANITIZER 1
#endif
#endif

// The address sanitizer sees a texel written past the image also when the
// storage is a large block rounded up to whole huge pages: from the first
// byte behind the image to the last byte of the rounded block.
TEST(BitMap24, WritesPastLargeStorageAreSeenByTheAddressSanitizer) {
#ifndef VELTO_TEST_ADDRESS_SANITIZER
  GTEST_SKIP() << "built without the address sanitizer";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  constexpr int64_t kBytes = 1024 * 1024 * 3;  // 3 MiB, rounded up to 4 MiB
  for (const int64_t past : {kBytes, kBytes + 4095, (int64_t{4} << 20) - 1}) {
    EXPECT_DEATH(
        {
          V_BitMap24 image(1024, 1024);
          volatile unsigned char* bits = image.bits;
          bits[past] = 1;
        },
        "AddressSanitizer")
        << "byte " << past;
  }
#endif
}

}  // namespace
