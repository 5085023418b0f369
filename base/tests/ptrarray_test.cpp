#include "base/datafile.h"
#include "base/ptrarray.h"
#include "testing/scratch.h"

#include <gtest/gtest.h>

#include <vector>

using velto::testing::ReadFileBytes;
using velto::testing::WriteFileBytes;

namespace {

// A named element that counts its destructions.
struct Item : V_NamedObj {
  static int destroyed;
  Item() = default;
  explicit Item(const char* name) : V_NamedObj(V_Name(name)) {}
  ~Item() override { ++destroyed; }
};
int Item::destroyed = 0;

TEST(PtrArray, GrowsByStep) {
  PtrArray<Item> array(16, 1);
  EXPECT_EQ(array.elements, nullptr);
  EXPECT_EQ(array.Add(new Item), 0u);
  EXPECT_EQ(array.capacity, 16u);
  for (unsigned i = 1; i < 16; ++i) EXPECT_EQ(array.Add(new Item), i);
  EXPECT_EQ(array.capacity, 16u);
  EXPECT_EQ(array.Add(nullptr), 16u);  // null elements are stored as given
  EXPECT_EQ(array.capacity, 32u);
  EXPECT_EQ(array.nelements, 17u);
  EXPECT_EQ(array[16], nullptr);
}

TEST(PtrArray, RemoveShrinksWhenAWholeStepIsFree) {
  struct Case { unsigned count, remove, capacityAfter; };
  const Case cases[] = {{17, 0, 16}, {17, 16, 16}, {18, 5, 32}, {2, 1, 16}};
  for (const Case& c : cases) {
    PtrArray<Item> array(16, 1);
    std::vector<Item*> items;
    for (unsigned i = 0; i < c.count; ++i) items.push_back(new Item);
    for (Item* item : items) array.Add(item);
    array.Remove(c.remove, 1);
    EXPECT_EQ(array.capacity, c.capacityAfter) << c.count;
    ASSERT_EQ(array.nelements, c.count - 1) << c.count;
    items.erase(items.begin() + c.remove);
    for (unsigned i = 0; i < array.nelements; ++i) EXPECT_EQ(array[i], items[i]) << c.count;
  }
}

TEST(PtrArray, RemovingTheOnlyElementFreesTheStorage) {
  PtrArray<Item> array(16, 1);
  Item keep;
  array.Add(&keep);
  array.Remove(1, 1);  // n == nelements: nothing happens
  EXPECT_EQ(array.nelements, 1u);
  array.Remove(0, 0);  // the caller keeps the element
  EXPECT_EQ(array.nelements, 0u);
  EXPECT_EQ(array.capacity, 0u);
  EXPECT_EQ(array.elements, nullptr);
}

TEST(PtrArray, OwnershipDecidesWhatDestructionDeletes) {
  Item::destroyed = 0;
  Item* kept = new Item;
  {
    PtrArray<Item> owning(16, 1);
    owning.Add(new Item);
    owning.Add(new Item);
    owning.Add(nullptr);
    PtrArray<Item> borrowing(16, 0);
    borrowing.Add(kept);
  }
  EXPECT_EQ(Item::destroyed, 2);
  delete kept;
  Item::destroyed = 0;
  PtrArray<Item> array(16, 0);
  array.Add(new Item);
  array.Add(new Item);
  array.Remove(0, 1);
  array.DeleteAll(1);
  EXPECT_EQ(Item::destroyed, 2);
  EXPECT_EQ(array.capacity, 0u);
}

TEST(NamedPtrArray, FindsTheFirstElementOfAName) {
  NamedPtrArray<Item> array(16, 1);
  array.Add(new Item("a"));
  Item* b = new Item("b");
  array.Add(b);
  array.Add(new Item("b"));
  EXPECT_EQ(array.IndexByName("b"), 1);
  EXPECT_EQ(array.FindByName("b"), b);
  EXPECT_EQ(array.IndexByName("B"), -1);
  EXPECT_EQ(array.FindByName("c"), nullptr);
}

TEST(PtrArrayStream, RoundTripsCountAndElements) {
  {
    NamedPtrArray<Item> array(16, 1);
    array.Add(new Item("x"));
    array.Add(new Item("yz"));
    V_ODataFile out("array.bin", 0x8000);
    out << array;
  }
  const std::vector<unsigned char> expected = {
      0x02, 0x00, 0x00, 0x00,                 // count
      0x01, 0x00, 0x00, 0x00, 'x',            // element 0
      0x02, 0x00, 0x00, 0x00, 'y', 'z'};      // element 1
  EXPECT_EQ(ReadFileBytes("array.bin"), expected);

  Item::destroyed = 0;
  NamedPtrArray<Item> array(16, 0);
  array.Add(new Item("old"));
  V_IDataFile in("array.bin", 0x8000);
  in >> array;
  EXPECT_EQ(Item::destroyed, 1);  // old elements go whatever owns says
  ASSERT_EQ(array.nelements, 2u);
  EXPECT_EQ(array.capacity, 16u);
  EXPECT_STREQ(array[0]->Id(), "x");
  EXPECT_STREQ(array[1]->Id(), "yz");
  array.DeleteAll(1);
}

// A stored count, then n elements named "a" (5 bytes each).
std::vector<unsigned char> Elements(uint32_t count, int n) {
  std::vector<unsigned char> bytes = {static_cast<unsigned char>(count),
                                      static_cast<unsigned char>(count >> 8), 0, 0};
  for (int i = 0; i < n; ++i) bytes.insert(bytes.end(), {1, 0, 0, 0, 'a'});
  return bytes;
}

TEST(PtrArrayStream, CapacityAndDamagedCounts) {
  struct Case { std::vector<unsigned char> bytes; unsigned nelements, capacity; };
  std::vector<unsigned char> seventeen = {17, 0, 0, 0};
  for (int i = 0; i < 17; ++i) seventeen.insert(seventeen.end(), {1, 0, 0, 0, 'a'});
  const Case cases[] = {
      {{0, 0, 0, 0}, 0, 0},
      {{}, 0, 0},                                   // no count at all
      {seventeen, 17, 32},
      {{0xe8, 0x03, 0, 0, 1, 0, 0, 0, 'a'}, 1, 16},  // 1000 claimed, 1 present
      {{0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0}, 1, 16},  // huge count, a short element
      // The storage grows with the elements read, not with the count or the
      // bytes left: 1000 claimed, 40 or 100 elements of 5 bytes present.
      {Elements(1000, 40), 40, 64},
      {Elements(1000, 100), 100, 128},
      {Elements(100, 100), 100, 112},  // an honest count: rounded up to the step
  };
  for (const Case& c : cases) {
    WriteFileBytes("case.bin", c.bytes);
    NamedPtrArray<Item> array(16, 1);
    V_IDataFile in("case.bin", 0x8000);
    in >> array;
    EXPECT_EQ(array.nelements, c.nelements) << c.bytes.size();
    EXPECT_EQ(array.capacity, c.capacity) << c.bytes.size();
    EXPECT_EQ(array.elements == nullptr, c.capacity == 0) << c.bytes.size();
  }
}

// A null element is written as the element type's empty form, so that the
// count stays true and the array reads back with a (default) element there.
TEST(PtrArrayStream, NullElementsWriteTheEmptyForm) {
  {
    NamedPtrArray<Item> array(16, 1);
    array.Add(nullptr);
    array.Add(new Item("x"));
    V_ODataFile out("nulls.bin", 0x8000);
    out << array;
  }
  const std::vector<unsigned char> expected = {
      0x02, 0x00, 0x00, 0x00,       // count
      0x00, 0x00, 0x00, 0x00,       // element 0: the empty name
      0x01, 0x00, 0x00, 0x00, 'x'}; // element 1
  EXPECT_EQ(ReadFileBytes("nulls.bin"), expected);
  NamedPtrArray<Item> array(16, 1);
  V_IDataFile in("nulls.bin", 0x8000);
  in >> array;
  ASSERT_EQ(array.nelements, 2u);
  EXPECT_STREQ(array[0]->Id(), "");
  EXPECT_STREQ(array[1]->Id(), "x");
}

}  // namespace
