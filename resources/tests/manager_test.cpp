// Resource locations and the manager: locating packs and single-resource
// files, loading on first use, use counts, release, duplicates, missing files
// and damaged packs.
#include "base/datafile.h"
#include "resources/resourcefile.h"
#include "resources/resourcemanager.h"
#include "resources/tests/resource_test_support.h"
#include "testing/scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using velto::testing::Bytes;
using velto::testing::CapturedMessages;
using velto::testing::PatternBitmap;
using velto::testing::SameBitmap;
using velto::testing::WriteFileBytes;
using velto::testing::WritePack;

namespace {

// The warning LocateResourcesIn prints once for each record whose name is already located in its
// type.
const char kDuplicate[] =
    "Warning: V_ResourceManager::LocateResourcesIn() -> Duplicate resource, omitted. \n";

class ResourceManagerTest : public ::testing::Test {
protected:
  // "pack.mmp": the textures "red", "green" and "blue" of different types;
  // offsets[i] is the position of record i.
  void WriteThreeTextures() {
    Add(PatternBitmap(V_BMT_Palette, 2, 2, 1), "red");
    Add(PatternBitmap(V_BMT_TrueColour, 3, 1, 2), "green");
    Add(PatternBitmap(V_BMT_Alpha, 1, 5, 3), "blue");
    std::vector<V_BitmapResource*> pointers;
    // Records start after the 4-byte count; each takes a 10-byte head, a 4-byte name length, the
    // name's characters and the body. red, 2 x 2 paletted, has a body of 12 + 4 + 768 = 784 and a
    // record of 801, so green starts at 805; green's 3 x 1 true-colour body of 21 bytes makes its
    // record 40, so blue starts at 845.
    int32_t offset = 4;
    for (const auto& t : textures) {
      pointers.push_back(t.get());
      offsets.push_back(offset);
      offset += static_cast<int32_t>(10 + 4 + t->Id().Length() + t->GetSize());
    }
    WritePack("pack.mmp", pointers);
  }

  // The unique_ptr keeps each written resource alive for the whole test, to compare with what the
  // manager loads.
  void Add(const V_BitMap& b, const char* name) {
    textures.push_back(std::make_unique<V_BitmapResource>(b, name));
  }

  // GetResourceIndex gives -1 for an unknown name or a type without a list; that becomes null here
  // rather than an index.
  const V_ResourceLocation* Location(unsigned short type, const char* name) const {
    const int i = manager.GetResourceIndex(type, name);
    return i < 0 ? nullptr : manager.GetLocation(type, static_cast<unsigned>(i));
  }

  // Declared before manager: built first and destroyed after it.
  CapturedMessages messages;
  V_ResourceManager manager;
  std::vector<std::unique_ptr<V_BitmapResource>> textures;
  std::vector<int32_t> offsets;
};

TEST_F(ResourceManagerTest, LocatesEveryRecordOfAPack) {
  WriteThreeTextures();
  // One Opening line for the whole pack and nothing per record.
  EXPECT_EQ(manager.LocateResourcesIn("pack.mmp"), 1u);
  EXPECT_EQ(messages.Take(), "Opening resource pack.mmp\n");
  ASSERT_EQ(manager.GetResourceCount(2), 3u);
  for (unsigned i = 0; i < 3; ++i) {
    const V_ResourceLocation* location = manager.GetLocation(2, i);
    ASSERT_NE(location, nullptr);
    // Locations follow the record order of the file, and GetResourceIndex finds each at that same
    // position.
    EXPECT_STREQ(location->Id(), textures[i]->Id());
    EXPECT_STREQ(location->GetFile(), "pack.mmp");
    EXPECT_EQ(location->GetOffset(), offsets[i]);
    EXPECT_EQ(location->GetCount(), 0u);
    EXPECT_EQ(location->GetLoaded(), nullptr);  // nothing is loaded by locating
    EXPECT_EQ(manager.GetResourceIndex(2, textures[i]->Id()), static_cast<int>(i));
  }

  // Again: every name is located already; nothing changes.
  EXPECT_EQ(manager.LocateResourcesIn("pack.mmp"), 0u);
  // Three warnings, one per record, and 0 because nothing was added.
  EXPECT_EQ(messages.Take(), std::string("Opening resource pack.mmp\n") + kDuplicate +
                                 kDuplicate + kDuplicate);
  EXPECT_EQ(manager.GetResourceCount(2), 3u);
}

// Duplicates are found by name only, inside one pack and across packs, and
// neither load nor count the resource already located.
TEST_F(ResourceManagerTest, DuplicateNamesKeepTheFirstLocation) {
  WriteThreeTextures();
  ASSERT_EQ(manager.LocateResourcesIn("pack.mmp"), 1u);
  V_BitmapResource again(PatternBitmap(V_BMT_TrueColourAlpha, 1, 1, 9), "green");
  V_BitmapResource fresh(PatternBitmap(V_BMT_TrueColourAlpha, 1, 1, 9), "white");
  // green is written twice, so the second pack holds a duplicate of pack.mmp's green and another
  // inside itself; white is new.
  WritePack("second.mmp", {&again, &fresh, &again});
  messages.Take();
  // 1 because white was added; each of the two greens gives a warning.
  EXPECT_EQ(manager.LocateResourcesIn("second.mmp"), 1u);
  EXPECT_EQ(messages.Take(),
            std::string("Opening resource second.mmp\n") + kDuplicate + kDuplicate);
  EXPECT_EQ(manager.GetResourceCount(2), 4u);
  // The first location of a name wins: green still points into pack.mmp, and the duplicates
  // neither loaded nor counted it.
  EXPECT_STREQ(Location(2, "green")->GetFile(), "pack.mmp");
  EXPECT_STREQ(Location(2, "white")->GetFile(), "second.mmp");
  EXPECT_EQ(Location(2, "green")->GetCount(), 0u);
}

TEST_F(ResourceManagerTest, LoadsOnFirstUseAndCountsUsers) {
  WriteThreeTextures();
  ASSERT_EQ(manager.LocateResourcesIn("pack.mmp"), 1u);
  const V_ResourceLocation* green = Location(2, "green");

  // The first use opens pack.mmp at green's offset and reads its record; the bitmap must equal the
  // one written.
  V_Resource* first = manager.GetResource(2, "green");
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->GetType(), 2);
  EXPECT_STREQ(first->Id(), "green");
  EXPECT_TRUE(SameBitmap(static_cast<V_BitmapResource*>(first)->GetBitmap(),
                         textures[1]->GetBitmap()));
  EXPECT_EQ(manager.GetResource(2, "green"), first);  // shared, not read again
  EXPECT_EQ(green->GetCount(), 2u);
  EXPECT_EQ(green->GetLoaded(), first);

  // The first release only lowers the count; the resource stays loaded while a user is left.
  manager.FreeResource(first);
  EXPECT_EQ(green->GetCount(), 1u);
  EXPECT_EQ(green->GetLoaded(), first);
  manager.FreeResource(first);
  EXPECT_EQ(green->GetCount(), 0u);
  EXPECT_EQ(green->GetLoaded(), nullptr);  // the last release deleted it

  // After deletion a use reads the record from the file again and starts the count at 1.
  V_Resource* reloaded = manager.GetResource(2, "green");
  ASSERT_NE(reloaded, nullptr);
  EXPECT_EQ(green->GetCount(), 1u);
  EXPECT_TRUE(SameBitmap(static_cast<V_BitmapResource*>(reloaded)->GetBitmap(),
                         textures[1]->GetBitmap()));
  // The only message is the one from locating: loading, sharing and releasing print nothing while
  // the file is there.
  EXPECT_EQ(messages.Take(), "Opening resource pack.mmp\n");
  // The manager deletes what is still loaded when it goes.
}

TEST_F(ResourceManagerTest, LookUpByIndex) {
  WriteThreeTextures();
  ASSERT_EQ(manager.LocateResourcesIn("pack.mmp"), 1u);
  // Index 2 is blue, the third record; a use by index counts a user just as a use by name does, so
  // the count is 2 after both.
  V_Resource* blue = manager.GetResourceByIndex(2, 2);
  ASSERT_NE(blue, nullptr);
  EXPECT_STREQ(blue->Id(), "blue");
  EXPECT_EQ(manager.GetResource(2, "blue"), blue);
  EXPECT_EQ(Location(2, "blue")->GetCount(), 2u);
  // Index 3 is one past the end, 0xFFFFFFFF far past it, and type 7 has no list; each gives null.
  EXPECT_EQ(manager.GetResourceByIndex(2, 3), nullptr);
  EXPECT_EQ(manager.GetResourceByIndex(2, 0xFFFFFFFFu), nullptr);
  EXPECT_EQ(manager.GetResourceByIndex(7, 0), nullptr);
}

TEST_F(ResourceManagerTest, TypesAndNamesWithoutLocations) {
  WriteThreeTextures();
  ASSERT_EQ(manager.LocateResourcesIn("pack.mmp"), 1u);
  struct Case { unsigned short type; const char* name; };
  // purple is unknown in type 2; types 0, 1 and 255 have no list, and 256 and 65535 lie past the
  // 256 lists, which the manager treats like a type without locations.
  const Case cases[] = {{2, "purple"}, {1, "red"}, {0, "red"}, {255, "red"},
                        {256, "red"}, {65535, "red"}};
  for (const Case& c : cases) {
    EXPECT_EQ(manager.GetResource(c.type, c.name), nullptr) << c.type << c.name;
    EXPECT_EQ(manager.GetResourceIndex(c.type, c.name), -1) << c.type << c.name;
    // Only list 2 has a location at index 0.
    EXPECT_EQ(manager.GetLocation(c.type, 0) != nullptr, c.type == 2) << c.type;
    if (c.type != 2) {
      EXPECT_EQ(manager.GetResourceCount(c.type), 0u) << c.type;
    }
  }
  EXPECT_EQ(messages.Take(), "Opening resource pack.mmp\n");
}

TEST_F(ResourceManagerTest, FreeingWhatNoLocationHolds) {
  WriteThreeTextures();
  ASSERT_EQ(manager.LocateResourcesIn("pack.mmp"), 1u);
  V_Resource* red = manager.GetResource(2, "red");
  ASSERT_NE(red, nullptr);
  messages.Take();

  // A null resource gives a warning and nothing else.
  manager.FreeResource(nullptr);
  EXPECT_EQ(messages.Take(),
            "V_ResourceManager::FreeResource() -> Warning, trying to free null resource.\n");
  // Same name as the loaded red but another object: release looks for the pointer a location
  // holds, so nothing changes and nothing is printed.
  V_BitmapResource stranger(PatternBitmap(V_BMT_Alpha, 1, 1, 0), "red");
  manager.FreeResource(&stranger);
  EXPECT_EQ(messages.Take(), "");
  EXPECT_EQ(Location(2, "red")->GetCount(), 1u);
  EXPECT_EQ(Location(2, "red")->GetLoaded(), red);

  // A location that was never used ignores a release.
  V_ResourceLocation idle("pack.mmp", 4, "red", 0);
  // With a count of 0 a release leaves the count at 0.
  idle.ReleaseResource();
  EXPECT_EQ(idle.GetCount(), 0u);
}

TEST_F(ResourceManagerTest, MissingFiles) {
  // A missing pack gives the open error and 0, and no list gets a location.
  EXPECT_EQ(manager.LocateResourcesIn("nowhere.mmp"), 0u);
  EXPECT_EQ(messages.Take(), "Opening resource nowhere.mmp\nERROR opening file nowhere.mmp\n");
  V_Name name("kept");
  // The single-file locator prints its own open error and leaves nameOut as it was.
  EXPECT_EQ(manager.LocateResourceIn("nowhere.vod", &name), 0u);
  EXPECT_EQ(messages.Take(), "Opening resource nowhere.vod\nError abriendo archivo:nowhere.vod\n");
  EXPECT_STREQ(name, "kept");
  EXPECT_EQ(manager.GetResourceCount(1), 0u);
  EXPECT_EQ(manager.GetResourceCount(2), 0u);

  // A located file that has gone: each use fails, and is counted.
  WriteThreeTextures();
  ASSERT_EQ(manager.LocateResourcesIn("pack.mmp"), 1u);
  // The pack is removed after locating, so the locations stay and every load has to fail.
  ASSERT_EQ(std::remove("pack.mmp"), 0);
  messages.Take();
  // Each failed use prints the error and still raises the count by one: 1 after the first try, 2
  // after the second.
  for (uint32_t use = 1; use <= 2; ++use) {
    EXPECT_EQ(manager.GetResource(2, "red"), nullptr);
    EXPECT_EQ(messages.Take(),
              "V_ResourceLocation::GetResource -> ERROR: No se ha podido abrir archivo:\n"
              "  pack.mmp\n");
    EXPECT_EQ(Location(2, "red")->GetCount(), use);
  }
}

// A file that is one resource and begins with its name (type 1).
TEST_F(ResourceManagerTest, SingleResourceFile) {
  {
    // The file begins with the name Ship; the int and float after it are not needed for locating.
    V_ODataFile out("ship.vod", 0x8000);
    out << V_Name("Ship") << 1234 << 5.0f;
  }
  V_Name name;
  EXPECT_EQ(manager.LocateResourceIn("ship.vod", &name), 1u);
  EXPECT_STREQ(name, "Ship");
  // Locating a single-resource file prints the name it found, indented under the Opening line.
  EXPECT_EQ(messages.Take(), "Opening resource ship.vod\n  Ship\n");
  ASSERT_EQ(manager.GetResourceCount(1), 1u);
  // Offset 0: the resource is the whole file, name included.
  const V_ResourceLocation* ship = manager.GetLocation(1, 0);
  EXPECT_STREQ(ship->Id(), "Ship");
  EXPECT_STREQ(ship->GetFile(), "ship.vod");
  EXPECT_EQ(ship->GetOffset(), 0);

  // A null nameOut is allowed; the same file and the same name are refused as a duplicate.
  EXPECT_EQ(manager.LocateResourceIn("ship.vod", nullptr), 0u);
  EXPECT_EQ(messages.Take(),
            "Opening resource ship.vod\n  Ship\n"
            "Warning: V_ResourceManager::LocateResourceIn() -> Duplicate resource, omitted. \n");
  // The same name in another file is another location.
  {
    V_ODataFile out("copy.vod", 0x8000);
    out << V_Name("Ship");
  }
  // copy.vod holds only the name, which is all locating reads.
  EXPECT_EQ(manager.LocateResourceIn("copy.vod", nullptr), 1u);
  EXPECT_EQ(manager.GetResourceCount(1), 2u);

  // No record reader of type 1 is registered: using it gives nothing.
  EXPECT_EQ(manager.GetResource(1, "Ship"), nullptr);
  // The failed use still counts a user.
  EXPECT_EQ(ship->GetCount(), 1u);
}

// A damaged pack keeps what was located before the damage, says why it
// stopped and never locates a record that is not whole in the file.
TEST_F(ResourceManagerTest, DamagedPacksStopCleanly) {
  const V_BitMap one = PatternBitmap(V_BMT_TrueColour, 1, 1, 1);
  const V_BitMap two = PatternBitmap(V_BMT_Palette, 2, 1, 2);
  // Two whole records whose checksum field is 0; the cases below locate and load them all the
  // same.
  const Bytes twoRecords = Bytes().BitmapRecord("one", 0, one).BitmapRecord("two", 0, two);
  // Builds a pack whose count word says count, followed by the first keep bytes of the two
  // records; keep = all gives both whole.
  auto pack = [&](uint32_t count, size_t keep) {
    Bytes b = Bytes().U32(count);
    b.data.insert(b.data.end(), twoRecords.data.begin(), twoRecords.data.begin() + keep);
    return b.data;
  };
  const size_t all = twoRecords.Size();
  // Record one is 10 head bytes, 4 + 3 for the name and a 12-byte bitmap head with one 3-byte
  // texel, 32 bytes, so the second record starts at byte first of the records.
  const size_t first = 10 + 7 + 15;  // head, name "one", 1 x 1 true colour
  const std::string stop = "V_ResourceManager::LocateResourcesIn() -> ERROR: damaged pack p.mmp: ";
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    unsigned located;
    std::string message;
  };
  // Each case gives the bytes, how many records stay located and the message after the Opening
  // line. first + 3 ends inside the second head, first + 15 inside its 7-byte name, all - 1 inside
  // its body, and 20 inside the first body after its 17 bytes of head and name. A count above the
  // records stops at the first one not there; records of type 1 or 300 stop the scan, and a size
  // of 12 against a 15-byte bitmap is refused.
  const Case cases[] = {
      {"whole", pack(2, all), 2, ""},
      {"count too large", pack(5, all), 2, stop + "record 3 of 5 is missing.\n"},
      {"count of 2^32 - 1", pack(0xFFFFFFFFu, all), 2, stop + "record 3 of 4294967295 is missing.\n"},
      {"second body cut", pack(2, all - 1), 1, stop + "record 2 of 2 is cut short.\n"},
      {"second name cut", pack(2, first + 15), 1, stop + "record 2 of 2 is cut short.\n"},
      {"second head cut", pack(2, first + 3), 1, stop + "record 2 of 2 is cut short.\n"},
      {"first body cut", pack(2, 20), 0, stop + "record 1 of 2 is cut short.\n"},
      {"count cut", {1, 0}, 0, stop + "the record count is cut short.\n"},
      {"empty file", {}, 0, stop + "the record count is cut short.\n"},
      {"no records", pack(0, 0), 0, ""},
      {"record of another type",
       Bytes().U32(3).BitmapRecord("one", 0, one).U16(1).U32(0).U32(0)
           .BitmapRecord("two", 0, two).data,
       1, stop + "record 2 of 3 has type 1 and cannot be read past.\n"},
      {"size that disagrees with the bitmap",
       Bytes().U32(2).BitmapRecord("one", 0, one).U16(2).U32(0).U32(12).Name("two")
           .U32(4).U32(1).U32(1).Raw("rgb").data,
       1, stop + "record 2 of 2 holds a bitmap of 15 bytes where its head says 12.\n"},
      {"record of type 256 or more", Bytes().U32(1).U16(300).U32(0).U32(0).data, 0,
       stop + "record 1 of 1 has type 300 and cannot be read past.\n"},
  };
  for (const Case& c : cases) {
    // A new manager per case, so no location from an earlier case counts as a duplicate.
    V_ResourceManager fresh;
    WriteFileBytes("p.mmp", c.bytes);
    EXPECT_EQ(fresh.LocateResourcesIn("p.mmp"), c.located ? 1u : 0u) << c.what;
    EXPECT_EQ(messages.Take(), "Opening resource p.mmp\n" + c.message) << c.what;
    // The records before the damage stay located, and each loads with the bitmap that was written.
    EXPECT_EQ(fresh.GetResourceCount(2), c.located) << c.what;
    for (unsigned i = 0; i < c.located; ++i) {
      V_Resource* r = fresh.GetResourceByIndex(2, i);
      ASSERT_NE(r, nullptr) << c.what << i;
      EXPECT_TRUE(SameBitmap(static_cast<V_BitmapResource*>(r)->GetBitmap(), i ? two : one))
          << c.what << i;
    }
    // Damage never adds a location to another type's list.
    for (unsigned short type = 0; type < 256; ++type) {
      if (type != 2) {
        EXPECT_EQ(fresh.GetResourceCount(type), 0u) << c.what << type;
      }
    }
  }
}

// A loader that reads records with ReadResource until the count or the
// first null appends exactly the records that are in the file.
TEST_F(ResourceManagerTest, LoaderStopsAtTheFirstMissingRecord) {
  WriteThreeTextures();
  std::vector<unsigned char> bytes = velto::testing::ReadFileBytes("pack.mmp");
  // Low byte of the little-endian count: 3 becomes 9 while three records follow.
  bytes[0] = 9;  // the count says nine
  WriteFileBytes("pack.mmp", bytes);
  V_IDataFile in("pack.mmp", 0x8000);
  uint32_t count = 0;
  in >> count;
  std::vector<std::unique_ptr<V_Resource>> loaded;
  // Reads up to count records and stops at the first null.
  for (uint32_t i = 0; i < count; ++i) {
    V_Resource* r = ReadResource(in, 2);
    if (!r) break;
    loaded.emplace_back(r);
  }
  ASSERT_EQ(loaded.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_STREQ(loaded[i]->Id(), textures[i]->Id());
  // The fourth read starts at the end of the file, so the reported byte equals the file size.
  EXPECT_EQ(messages.Take(), "ReadResource() -> ERROR: damaged pack pack.mmp: the record at byte " +
                                 std::to_string(velto::testing::ReadFileBytes("pack.mmp").size()) +
                                 " is missing.\n");
}

TEST(GlobalResourceManager, IsOneManagerForTheProgram) {
  V_BitmapResource t(PatternBitmap(V_BMT_Alpha, 1, 1, 0), "global-texture");
  WritePack("global.mmp", {&t});
  // The global manager outlives this test, and its list keeps the location added here.
  EXPECT_EQ(V_resource_manager.LocateResourcesIn("global.mmp"), 1u);
  V_Resource* r = V_resource_manager.GetResource(2, "global-texture");
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->Id(), "global-texture");
  V_resource_manager.FreeResource(r);
  const int i = V_resource_manager.GetResourceIndex(2, "global-texture");
  ASSERT_GE(i, 0);
  // After the one release the location remains and holds nothing.
  EXPECT_EQ(V_resource_manager.GetLocation(2, static_cast<unsigned>(i))->GetLoaded(), nullptr);
}

}  // namespace
