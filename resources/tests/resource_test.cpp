// Bitmap resources and pack records: checksums, sizes, the record bytes, the
// reader registry and damaged records.
#include "base/datafile.h"
#include "resources/resource.h"
#include "resources/resourcefile.h"
#include "resources/tests/resource_test_support.h"
#include "testing/scratch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using velto::testing::BitmapBytes;
using velto::testing::Bytes;
using velto::testing::CapturedMessages;
using velto::testing::PatternBitmap;
using velto::testing::ReadFileBytes;
using velto::testing::SameBitmap;
using velto::testing::WriteFileBytes;
using velto::testing::WritePack;

namespace {

// The mode flag these tests pass to every V_IDataFile and V_ODataFile they open.
constexpr int kBinary = 0x8000;

// The constructor, given no palette, provides the three texel bytes that are then set.
V_BitMap TrueColourTexel(unsigned char r, unsigned char g, unsigned char b) {
  V_BitMap bitmap(V_BMT_TrueColour, 1, 1, nullptr);
  bitmap.pixels[0] = r;
  bitmap.pixels[1] = g;
  bitmap.pixels[2] = b;
  return bitmap;
}

// A resource of another type: its record is the head alone.
class OtherResource : public V_Resource {
public:
  explicit OtherResource(const V_Name& name) : V_Resource(name) {}
  unsigned short GetType() const override { return 1; }
  // Type 1 with a size of 0, so its record is the 10-byte head alone; the distinct bytes of this
  // checksum show their order in the output.
  uint32_t GetChecksum() const override { return 0x01020304; }
  uint32_t GetSize() const override { return 0; }
};

TEST(BitmapResource, ChecksumAndSize) {
  V_BitMap paletted(V_BMT_Palette, 2, 2, nullptr);  // indices 0, black palette
  for (int i = 0; i < 4; ++i) paletted.pixels[i] = 0;
  V_BitMap palettedAlpha = PatternBitmap(V_BMT_PaletteAlpha, 2, 1, 10);
  // The 256 palette entries' red, green and blue, summed the way a palette-alpha bitmap's checksum
  // counts them.
  uint32_t paletteSum = 0;
  for (unsigned i = 0; i < 256; ++i) {
    paletteSum += palettedAlpha.palette->GetRed(i) + palettedAlpha.palette->GetGreen(i) +
                  palettedAlpha.palette->GetBlue(i);
  }
  // A palette hung on a type that does not stream one counts nowhere: the
  // size stays the bytes the record occupies.
  V_BitMap alphaWithPalette = PatternBitmap(V_BMT_Alpha, 3, 1, 7);
  alphaWithPalette.palette = new V_Pal(*palettedAlpha.palette);
  // The sum wraps at 2^32.
  V_BitMap wide;
  // A head with no texels: type 0, width 0xFFFFFFFF and height 2; 0 + 0xFFFFFFFF + 2 wraps to 1.
  wide.width = 0xFFFFFFFFu;
  wide.height = 2;

  struct Case {
    const char* what;
    const V_BitMap& bitmap;
    uint32_t checksum, size;
  };
  const V_BitMap texel = TrueColourTexel(1, 2, 3);
  const V_BitMap empty;
  // Checksum: the bitmap type code plus width plus height plus every texel byte, and for palette
  // alpha the palette too. Size: 12 for type, width and height, the texel bytes, and 768 for a
  // paletted type's palette. The true-colour texel gives 4 + 1 + 1 + 1 + 2 + 3 = 12 and 12 + 3 =
  // 15.
  const Case cases[] = {
      {"1 x 1 true colour (1, 2, 3)", texel, 4 + 1 + 1 + 1 + 2 + 3, 12 + 3},
      {"2 x 2 paletted, zeros", paletted, 1 + 2 + 2, 12 + 4 + 768},
      {"empty", empty, 0, 12},
      {"paletted with alpha", palettedAlpha, 3 + 2 + 1 + 10 + 11 + 12 + 13 + paletteSum,
       12 + 4 + 768},
      {"alpha with a stray palette", alphaWithPalette, 2 + 3 + 1 + 7 + 8 + 9, 12 + 3},
      {"wrapping head", wide, 1, 12},
  };
  for (const Case& c : cases) {
    const V_BitmapResource r(c.bitmap, "r");
    EXPECT_EQ(r.GetType(), 2) << c.what;
    EXPECT_EQ(r.GetChecksum(), c.checksum) << c.what;
    EXPECT_EQ(r.GetSize(), c.size) << c.what;
    // BitmapBytes gives the body bytes the tests expect; their length must equal GetSize.
    EXPECT_EQ(BitmapBytes(c.bitmap).size(), c.size) << c.what;
  }
  // A default resource has an empty bitmap and an empty name: checksum 0, size 12.
  const V_BitmapResource defaulted;
  EXPECT_EQ(defaulted.GetType(), 2);
  EXPECT_EQ(defaulted.GetChecksum(), 0u);
  EXPECT_EQ(defaulted.GetSize(), 12u);
  EXPECT_STREQ(defaulted.Id(), "");
}

TEST(BitmapResource, TexelSumWrapsAt32Bits) {
  // 2400 x 2400 x 3 = 17,280,000 bytes of 0xFF sum to 4,406,400,000, past 2^32; with the head 4 +
  // 2400 + 2400 the checksum is 4,406,404,804 - 4,294,967,296 = 111,437,508.
  V_BitMap b(V_BMT_TrueColour, 2400, 2400, nullptr);
  const uint64_t n = 2400ull * 2400 * 3;
  for (uint64_t i = 0; i < n; ++i) b.pixels[i] = 0xFF;
  const V_BitmapResource r(b, "big");
  EXPECT_EQ(r.GetChecksum(), static_cast<uint32_t>((4 + 2400 + 2400 + n * 255) % (1ull << 32)));
}

TEST(BitmapResource, CopiesTheBitmap) {
  V_BitMap b = PatternBitmap(V_BMT_Palette, 2, 2, 5);
  // The resource keeps its own copy: changing b's texel and palette afterwards leaves it equal to
  // a fresh pattern from 5.
  const V_BitmapResource r(b, "copy");
  b.pixels[0] = 99;
  b.palette->SetRed(0, 63);
  EXPECT_STREQ(r.Id(), "copy");
  EXPECT_EQ(r.GetBitmap().pixels[0], 5);
  EXPECT_TRUE(SameBitmap(r.GetBitmap(), PatternBitmap(V_BMT_Palette, 2, 2, 5)));
}

// The pack of one true-colour texel named "a", field by field.
TEST(PackFile, OneRecordIsThirtyFourBytes) {
  // The checksum 12 in the dump is 4 + 1 + 1 + 1 + 2 + 3, the size 15 is the 12-byte bitmap head
  // and three texel bytes, and every number is little-endian.
  V_BitmapResource a(TrueColourTexel(1, 2, 3), "a");
  WritePack("a.mmp", {&a});
  const std::vector<unsigned char> expected = {
      0x01, 0x00, 0x00, 0x00,                          // record count
      0x02, 0x00,                                      // type
      0x0C, 0x00, 0x00, 0x00,                          // checksum 12
      0x0F, 0x00, 0x00, 0x00,                          // size 15
      0x01, 0x00, 0x00, 0x00, 0x61,                    // name "a"
      0x04, 0x00, 0x00, 0x00,                          // bitmap type 4
      0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // 1 x 1
      0x01, 0x02, 0x03,                                // the texel
  };
  EXPECT_EQ(ReadFileBytes("a.mmp"), expected);
}

TEST(PackFile, OtherTypesWriteTheHeadAlone) {
  // Type 1, the checksum low byte first and size 0, with nothing after: no name is written for
  // this type.
  OtherResource other("model");
  {
    V_ODataFile out("other.bin", kBinary);
    WriteResource(out, other);
  }
  const std::vector<unsigned char> expected = {0x01, 0x00, 0x04, 0x03, 0x02, 0x01,
                                               0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(ReadFileBytes("other.bin"), expected);
}

TEST(PackFile, EmptyPackIsItsCount) {
  // An empty list writes only a count of 0.
  WritePack("empty.mmp", {});
  EXPECT_EQ(ReadFileBytes("empty.mmp"), (std::vector<unsigned char>{0, 0, 0, 0}));
}

// Every bitmap type, in order, with its record taking 10 + 4 + n + size bytes.
TEST(PackFile, RoundTripOfAllBitmapTypes) {
  const BitMapType types[] = {V_BMT_Palette, V_BMT_Alpha, V_BMT_PaletteAlpha, V_BMT_TrueColour,
                              V_BMT_TrueColourAlpha};
  std::vector<std::unique_ptr<V_BitmapResource>> written;
  std::vector<V_BitmapResource*> pointers;
  // t is the bitmap type and, through 3 + t and t * 40, its width and pattern, so every record
  // differs in size and content.
  uint64_t expectedBytes = 4;
  for (BitMapType t : types) {
    const std::string name = "texture" + std::to_string(t);
    written.push_back(std::make_unique<V_BitmapResource>(
        PatternBitmap(t, 3 + t, 2, static_cast<unsigned char>(t * 40)), name.c_str()));
    pointers.push_back(written.back().get());
    expectedBytes += 10 + 4 + name.size() + written.back()->GetSize();
  }
  WritePack("all.mmp", pointers);
  EXPECT_EQ(ReadFileBytes("all.mmp").size(), expectedBytes);

  V_IDataFile in("all.mmp", kBinary);
  ASSERT_TRUE(in.OK());
  uint32_t count = 0;
  in >> count;
  ASSERT_EQ(count, 5u);
  for (const auto& w : written) {
    // Each call with type 2 reads the next record of the stream, so the five come back in the
    // order written.
    std::unique_ptr<V_Resource> r(ReadResource(in, 2));
    ASSERT_NE(r, nullptr) << w->Id();
    ASSERT_EQ(r->GetType(), 2);
    auto& read = static_cast<V_BitmapResource&>(*r);
    EXPECT_STREQ(read.Id(), w->Id());
    EXPECT_TRUE(SameBitmap(read.GetBitmap(), w->GetBitmap())) << w->Id();
    EXPECT_EQ(read.GetChecksum(), w->GetChecksum());
  }
  // Five reads consume the file exactly.
  EXPECT_TRUE(in.Eof());
}

TEST(PackFile, ReadAndWriteOfTheResourceForm) {
  V_BitmapResource a(PatternBitmap(V_BMT_TrueColourAlpha, 2, 2, 1), "named");
  {
    V_ODataFile out("form.bin", kBinary);
    // Write puts the name and the bitmap body without the 10-byte head; Read takes that form back
    // into an existing resource.
    V_BitmapResource::Write(out, a);
  }
  Bytes expected;
  expected.Name("named");
  const std::vector<unsigned char> body = BitmapBytes(a.GetBitmap());
  expected.data.insert(expected.data.end(), body.begin(), body.end());
  EXPECT_EQ(ReadFileBytes("form.bin"), expected.data);

  V_BitmapResource b;
  V_IDataFile in("form.bin", kBinary);
  V_BitmapResource::Read(in, b);
  EXPECT_STREQ(b.Id(), "named");
  EXPECT_TRUE(SameBitmap(b.GetBitmap(), a.GetBitmap()));
}

TEST(PackFile, TypesWithoutAReaderReadNothing) {
  V_BitmapResource a(TrueColourTexel(1, 2, 3), "a");
  WritePack("a.mmp", {&a});
  V_IDataFile in("a.mmp", kBinary);
  // Past the count, at the first record.
  in.Seek(4, 0);
  // None of these types has a reader here, and 256 and above have no slot; ReadResource returns
  // null without consuming any byte, so the position stays 4.
  for (unsigned short type : {0, 1, 5, 255, 256, 1000, 65535}) {
    EXPECT_EQ(ReadResource(in, type), nullptr) << type;
    EXPECT_EQ(in.Tell(), 4) << type;
  }
}

TEST(PackFile, ReaderRegistry) {
  // This reader ignores the stream and names the resource from the name it is given.
  auto reader = [](V_IDataFile&, const V_Name& name) -> V_Resource* {
    return new V_BitmapResource(V_BitMap(), name);
  };
  // SetResourceReader returns the reader it replaces, none at first.
  EXPECT_EQ(SetResourceReader(200, reader), nullptr);
  EXPECT_EQ(GetResourceReader(200), reader);
  WriteFileBytes("x", {});
  V_IDataFile in("x", kBinary);
  // The name passed to ReadResource reaches the reader; the empty file x is not read by it.
  std::unique_ptr<V_Resource> r(ReadResource(in, 200, "given"));
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->Id(), "given");
  // Clearing the slot returns the reader removed and leaves type 200 without one for later tests.
  EXPECT_EQ(SetResourceReader(200, nullptr), reader);
  EXPECT_EQ(GetResourceReader(200), nullptr);
  // Types above the slots have no reader and take none.
  EXPECT_EQ(SetResourceReader(256, reader), nullptr);
  EXPECT_EQ(GetResourceReader(256), nullptr);
}

// A reader stops at damage with a message and gives no resource: a loader
// that stops at the first null never appends a record that is not there.
TEST(PackFile, DamagedRecordsAreRefused) {
  const V_BitMap texel = TrueColourTexel(1, 2, 3);
  // One record: the 4-byte count, a 10-byte head with checksum 12, 5 bytes of name a and a 15-byte
  // body, 34 bytes.
  const std::vector<unsigned char> whole = Bytes().U32(1).BitmapRecord("a", 12, texel).data;
  // cut(n) keeps the first n bytes: 4 ends before the record, 9 inside the head, 17 inside the
  // name, 33 one texel byte short.
  auto cut = [&](size_t n) { return std::vector<unsigned char>(whole.begin(), whole.begin() + n); };
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    std::string message;
  };
  const std::string prefix = "ReadResource() -> ERROR: damaged pack pack.mmp: the record at byte 4 ";
  // The record starts at byte 4, so that is the byte reported. A name length of 0xFFFFFFF0 or a
  // size of 0x7FFFFFFF past the file counts as cut short, a type-7 record cannot be skipped, and a
  // size that disagrees with the bitmap is refused: 15 against 16, or a 100 x 100 true-colour
  // bitmap of 12 + 30,000 = 30,012 against 12.
  const Case cases[] = {
      {"no record", cut(4), prefix + "is missing.\n"},
      {"head cut", cut(9), prefix + "is cut short.\n"},
      {"name cut", cut(17), prefix + "is cut short.\n"},
      {"body cut", cut(33), prefix + "is cut short.\n"},
      {"name longer than the file", Bytes().U32(1).U16(2).U32(0).U32(3).U32(0xFFFFFFF0).Raw("ab").data,
       prefix + "is cut short.\n"},
      {"size past the end", Bytes().U32(1).U16(2).U32(0).U32(0x7FFFFFFF).Name("a").Raw("xyz").data,
       prefix + "is cut short.\n"},
      {"other type", Bytes().U32(1).U16(7).U32(0).U32(0).Raw("more bytes here").data,
       prefix + "has type 7 and cannot be read past.\n"},
      {"size larger than the bitmap",
       Bytes().U32(1).U16(2).U32(12).U32(16).Name("a").Raw(std::string(
           reinterpret_cast<const char*>(BitmapBytes(texel).data()), 15)).Raw("!").data,
       prefix + "holds a bitmap of 15 bytes where its head says 16.\n"},
      {"texels past the body",
       Bytes().U32(1).U16(2).U32(0).U32(12).Name("a").U32(4).U32(100).U32(100).data,
       prefix + "holds a bitmap of 30012 bytes where its head says 12.\n"},
  };
  CapturedMessages messages;
  for (const Case& c : cases) {
    WriteFileBytes("pack.mmp", c.bytes);
    V_IDataFile in("pack.mmp", kBinary);
    // Each case opens the file anew and starts at the first record.
    in.Seek(4, 0);
    EXPECT_EQ(ReadResource(in, 2), nullptr) << c.what;
    EXPECT_EQ(messages.Take(), c.message) << c.what;
  }
}

}  // namespace
