// The later base library's LocateResourceIn (file, name, type): one record
// of a texture pack (2), a BMP file (3) or a font image (4), each loaded on
// first use as a bitmap resource.
#include "resources/resourcefile.h"
#include "resources/resourcemanager.h"
#include "resources/tests/resource_test_support.h"
#include "testing/bmp_fixture.h"
#include "testing/scratch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using velto::testing::BmpFixture;
using velto::testing::CapturedMessages;
using velto::testing::MakeBmp;
using velto::testing::PatternBitmap;
using velto::testing::SameBitmap;
using velto::testing::WriteFileBytes;
using velto::testing::WritePack;

namespace {

// The warning LocateResourceIn prints for a name already located in the asked type; its text ends
// in a space before the newline, and the expectations compare it byte for byte.
const char kDuplicate[] =
    "Warning: V_ResourceManager::LocateResourceIn() -> Duplicate resource, omitted. \n";

// A 2 x 1 image: red then a blue-green.
void WriteTwoTexelBmp(const char* path) {
  // Each texel is given as 0xRRGGBB; MakeBmp turns the fixture into the bytes of a BMP file and
  // WriteFileBytes stores them at path.
  BmpFixture bmp;
  bmp.width = 2;
  bmp.height = 1;
  bmp.texels = {0xFF0000, 0x0080FF};
  WriteFileBytes(path, MakeBmp(bmp));
}

// The type is checked as 2 before the cast to V_BitmapResource that the callers rely on.
const V_BitMap& BitmapOf(V_Resource* r) {
  EXPECT_EQ(r->GetType(), 2);
  return static_cast<V_BitmapResource*>(r)->GetBitmap();
}

// messages is declared before manager, so it is constructed first and destroyed after it; each
// test gets its own manager.
class LocateFileTest : public ::testing::Test {
protected:
  CapturedMessages messages;
  V_ResourceManager manager;
};

// In this build types 2, 3 and 4 have bitmap readers, the record reader for 2 and one BMP file
// reader shared by 3 and 4; type 1 has none.
TEST(LaterBuild, RegistersTheBitmapReaders) {
  EXPECT_EQ(GetResourceReader(2), &ReadBitmapRecord);
  EXPECT_EQ(GetResourceReader(3), &ReadBitmapFile);
  EXPECT_EQ(GetResourceReader(4), &ReadBitmapFile);
  EXPECT_EQ(GetResourceReader(1), nullptr);
}

// Three records, two of them named b: locating by name must take the first b, whose bitmap differs
// from the second's in type and size.
TEST_F(LocateFileTest, OneRecordOfATexturePack) {
  V_BitmapResource a(PatternBitmap(V_BMT_Alpha, 2, 2, 1), "a");
  V_BitmapResource b(PatternBitmap(V_BMT_TrueColourAlpha, 1, 3, 2), "b");
  V_BitmapResource b2(PatternBitmap(V_BMT_Palette, 1, 1, 3), "b");
  WritePack("pack.MMP", {&a, &b, &b2});
  const V_Name name("b");
  EXPECT_EQ(manager.LocateResourceIn("pack.MMP", &name, 2), 1u);
  EXPECT_EQ(messages.Take(), "Opening resource pack.MMP\n");
  ASSERT_EQ(manager.GetResourceCount(2), 1u);  // only the named record
  // The first b's record starts after 4 bytes of count, the 10-byte head of a, 5 bytes of its name
  // (length word and one character) and a's body; a is 2 x 2 alpha, 12 + 4 = 16 bytes, so the
  // offset is 35.
  EXPECT_EQ(manager.GetLocation(2, 0)->GetOffset(), static_cast<int32_t>(4 + 10 + 5 + a.GetSize()));
  V_Resource* r = manager.GetResource(2, "b");
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(SameBitmap(BitmapOf(r), b.GetBitmap()));  // the first of that name

  // Locating the same name in type 2 again still opens the pack, then refuses the record as a
  // duplicate.
  EXPECT_EQ(manager.LocateResourceIn("pack.MMP", &name, 2), 0u);
  EXPECT_EQ(messages.Take(), std::string("Opening resource pack.MMP\n") + kDuplicate);

  // A name no record carries gives an error after the pack is opened and leaves the one location
  // as it was.
  const V_Name missing("c");
  EXPECT_EQ(manager.LocateResourceIn("pack.MMP", &missing, 2), 0u);
  EXPECT_EQ(messages.Take(), "Opening resource pack.MMP\n"
                             "V_ResourceManager::LocateResourceIn() -> ERROR: no resource c in "
                             "pack.MMP\n");
  EXPECT_EQ(manager.GetResourceCount(2), 1u);
}

TEST_F(LocateFileTest, RecordBehindDamageIsNotFound) {
  V_BitmapResource a(PatternBitmap(V_BMT_Alpha, 1, 1, 1), "a");
  WritePack("pack.mmp", {&a});
  std::vector<unsigned char> bytes = velto::testing::ReadFileBytes("pack.mmp");
  // The record count is little-endian, so byte 0 is its low byte: 1 becomes 2 while only one
  // record follows.
  bytes[0] = 2;  // a second record that is not there
  WriteFileBytes("pack.mmp", bytes);
  const V_Name name("z");
  // The search for z reads up to the damage, reports it, then reports the name as not found.
  EXPECT_EQ(manager.LocateResourceIn("pack.mmp", &name, 2), 0u);
  EXPECT_EQ(messages.Take(),
            "Opening resource pack.mmp\n"
            "V_ResourceManager::LocateResourceIn() -> ERROR: damaged pack pack.mmp: record 2 of 2 "
            "is missing.\n"
            "V_ResourceManager::LocateResourceIn() -> ERROR: no resource z in pack.mmp\n");
}

// Types 3 and 4 load the BMP file as a true-colour bitmap under the given
// name, or under the file name when none is given.
TEST_F(LocateFileTest, BmpFilesAndFontImages) {
  // Every case locates the same file; the four locations differ by type or name, so none is a
  // duplicate.
  WriteTwoTexelBmp("image.Bmp");
  struct Case {
    int type;
    const V_Name* name;
    const char* locatedAs;
  };
  const V_Name given("logo");
  // With no name the location is filed under the file name exactly as given, case included.
  const Case cases[] = {{3, &given, "logo"}, {3, nullptr, "image.Bmp"}, {4, &given, "logo"},
                        {4, nullptr, "image.Bmp"}};
  for (const Case& c : cases) {
    EXPECT_EQ(manager.LocateResourceIn("image.Bmp", c.name, c.type), 1u) << c.locatedAs;
    EXPECT_EQ(messages.Take(), "Opening resource image.Bmp\n");
    const unsigned short type = static_cast<unsigned short>(c.type);
    const int index = manager.GetResourceIndex(type, c.locatedAs);
    ASSERT_GE(index, 0) << c.locatedAs;
    const V_ResourceLocation* location = manager.GetLocation(type, static_cast<unsigned>(index));
    // Locating loads nothing: the location holds no resource, and offset 0 stands for the whole
    // file.
    EXPECT_EQ(location->GetLoaded(), nullptr);
    EXPECT_EQ(location->GetOffset(), 0);

    V_Resource* r = manager.GetResource(type, c.locatedAs);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->Id(), c.locatedAs);
    const V_BitMap& b = BitmapOf(r);
    EXPECT_EQ(b.type, V_BMT_TrueColour);
    ASSERT_EQ(b.width, 2u);
    ASSERT_EQ(b.height, 1u);
    // Three bytes per texel in R, G, B order: 0xFF0000 gives FF 00 00 and 0x0080FF gives 00 80 FF.
    EXPECT_EQ(std::vector<unsigned char>(b.pixels, b.pixels + 6),
              (std::vector<unsigned char>{0xFF, 0x00, 0x00, 0x00, 0x80, 0xFF}));
    // A second use returns the same object and raises the count to 2, so two releases are needed
    // before it is deleted.
    EXPECT_EQ(manager.GetResource(type, c.locatedAs), r);
    EXPECT_EQ(location->GetCount(), 2u);
    // Released in the list it was located in, though it is a type-2 resource.
    manager.FreeResource(r);
    manager.FreeResource(r);
    EXPECT_EQ(location->GetLoaded(), nullptr);
    EXPECT_EQ(location->GetCount(), 0u);
  }
  // The loaded resources are of type 2, yet none is located in list 2; lists 3 and 4 each hold the
  // logo location and the file-name location.
  EXPECT_EQ(manager.GetResourceCount(2), 0u);
  EXPECT_EQ(manager.GetResourceCount(3), 2u);
  EXPECT_EQ(manager.GetResourceCount(4), 2u);

  // A name already in list 3 is refused; the file is still opened before the check.
  EXPECT_EQ(manager.LocateResourceIn("image.Bmp", &given, 3), 0u);
  EXPECT_EQ(messages.Take(), std::string("Opening resource image.Bmp\n") + kDuplicate);
}

TEST_F(LocateFileTest, RefusedFilesAndTypes) {
  // A file that exists but does not start as a BMP file.
  WriteFileBytes("not.bmp", {'P', 'K', 3, 4});
  const V_Name name("n");
  struct Case {
    const char* file;
    int type;
    std::string message;
  };
  // Missing files fail when opened; types 1, 5 and -1 are refused before any file is opened, so
  // those messages have no Opening line.
  const Case cases[] = {
      {"absent.bmp", 3, "Opening resource absent.bmp\nERROR opening file absent.bmp\n"},
      {"absent.mmp", 2, "Opening resource absent.mmp\nERROR opening file absent.mmp\n"},
      {"not.bmp", 3,
       "Opening resource not.bmp\nV_ResourceManager::LocateResourceIn() -> ERROR: not.bmp is not a "
       "BMP file.\n"},
      {"not.bmp", 4,
       "Opening resource not.bmp\nV_ResourceManager::LocateResourceIn() -> ERROR: not.bmp is not a "
       "BMP file.\n"},
      {"not.bmp", 1,
       "V_ResourceManager::LocateResourceIn() -> ERROR: cannot locate resources of type 1.\n"},
      {"not.bmp", 5,
       "V_ResourceManager::LocateResourceIn() -> ERROR: cannot locate resources of type 5.\n"},
      {"not.bmp", -1,
       "V_ResourceManager::LocateResourceIn() -> ERROR: cannot locate resources of type -1.\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(manager.LocateResourceIn(c.file, &name, c.type), 0u) << c.file << c.type;
    EXPECT_EQ(messages.Take(), c.message) << c.file << c.type;
  }
  // No case leaves a location in any of the 256 lists.
  for (unsigned short type = 0; type < 256; ++type) EXPECT_EQ(manager.GetResourceCount(type), 0u);
}

// A file that starts like a BMP file but holds no image is located, and
// gives no resource when used.
TEST_F(LocateFileTest, DamagedImageGivesNoResource) {
  // B and M followed by three bytes: enough for the check made when locating, too few for an
  // image.
  WriteFileBytes("broken.bmp", {'B', 'M', 1, 2, 3});
  EXPECT_EQ(manager.LocateResourceIn("broken.bmp", nullptr, 3), 1u);
  messages.Take();
  // The failure shows only at use, as the BMP reader's error.
  EXPECT_EQ(manager.GetResource(3, "broken.bmp"), nullptr);
  EXPECT_EQ(messages.Take(),
            "ReadResource() -> ERROR: no BMP image could be read from broken.bmp\n");
}

}  // namespace
