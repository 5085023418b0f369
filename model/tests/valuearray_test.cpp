#include "model/valuearray.h"
#include "model/matrix.h"
#include "model/plane.h"
#include "model/quaternion.h"
#include "model/tests/stream_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace velto::model_test;

namespace {

// Each use derives its own class that passes the step, as the records do.
class Numbers : public ValueArray<uint32_t> {
public:
  explicit Numbers(unsigned int step = 1) : ValueArray<uint32_t>(step) {}
};

std::vector<uint32_t> Contents(const ValueArray<uint32_t>& a) {
  return std::vector<uint32_t>(a.items, a.items + a.count);
}

void ExpectEmpty(const ValueArray<uint32_t>& a) {
  EXPECT_EQ(a.count, 0u);
  EXPECT_EQ(a.capacity, 0u);
  EXPECT_EQ(a.items, nullptr);
}

TEST(ValueArray, GrowsByItsStep) {
  const struct {
    unsigned step;
    std::vector<uint32_t> capacities;  // after each Add
  } cases[] = {
      {1, {1, 2, 3, 4, 5}},
      {4, {4, 4, 4, 4, 8, 8}},
      {128, {128, 128, 128}},
      {0, {1, 2}},  // a step of 0 would never grow: it counts as 1
  };
  for (const auto& c : cases) {
    Numbers a(c.step);
    ExpectEmpty(a);
    for (uint32_t i = 0; i < c.capacities.size(); ++i) {
      EXPECT_EQ(a.Add(100 + i), i) << c.step;
      EXPECT_EQ(a.capacity, c.capacities[i]) << c.step;
    }
    for (uint32_t i = 0; i < a.count; ++i) EXPECT_EQ(a[i], 100 + i);
  }
}

TEST(ValueArray, AddCopiesAnElementOfItsOwnWhenItGrows) {
  ValueArray<V_Matrix> a(1);
  a.Add(V_Matrix(V_Vector(1, 2, 3)));
  a.Add(a[0]);  // reallocates while v refers into the old block
  EXPECT_EQ(a[1].GetTranslation(), V_Vector(1, 2, 3));
}

TEST(ValueArray, Insert) {
  const struct {
    unsigned step;
    std::vector<uint32_t> before;
    unsigned at;
    unsigned capacityAfter;
    std::vector<uint32_t> after;
  } cases[] = {
      {1, {1, 2}, 0, 3, {9, 1, 2}},         // full: a new block
      {4, {1, 2}, 0, 4, {9, 1, 2}},         // room: in place
      {1, {1, 2, 3}, 2, 4, {1, 2, 9, 3}},
      {4, {1, 2, 3}, 1, 4, {1, 9, 2, 3}},
      {1, {1, 2}, 7, 3, {1, 2, 9}},         // beyond the end: appended
      {1, {}, 0, 1, {9}},
  };
  for (const auto& c : cases) {
    Numbers a(c.step);
    for (uint32_t v : c.before) a.Add(v);
    EXPECT_EQ(a.Insert(9, c.at), c.at);
    EXPECT_EQ(Contents(a), c.after);
    EXPECT_EQ(a.capacity, c.capacityAfter);
  }
  Numbers self(4);  // an element of the array itself, about to move
  for (uint32_t v : {1, 2, 3}) self.Add(v);
  self.Insert(self[1], 0);
  EXPECT_EQ(Contents(self), (std::vector<uint32_t>{2, 1, 2, 3}));
}

TEST(ValueArray, SetSize) {
  Numbers a(4);
  a.Add(1);
  a.Add(2);
  a.SetSize(5, 1);
  EXPECT_EQ(a.count, 5u);
  EXPECT_EQ(a.capacity, 8u);
  EXPECT_EQ(Contents(a), (std::vector<uint32_t>{1, 2, 0, 0, 0}));
  a[4] = 5;
  a.SetSize(3, 1);  // capacity 4: reallocated, the first three kept
  EXPECT_EQ(a.capacity, 4u);
  EXPECT_EQ(Contents(a), (std::vector<uint32_t>{1, 2, 0}));
  a[2] = 3;
  a.SetSize(2, 0);  // same capacity: nothing moves
  a.SetSize(4, 0);
  EXPECT_EQ(Contents(a), (std::vector<uint32_t>{1, 2, 3, 0}));
  a.SetSize(9, 0);  // a new block without the old elements
  EXPECT_EQ(a.capacity, 12u);
  EXPECT_EQ(a[0], 0u);
  a.SetSize(0, 1);
  ExpectEmpty(a);
  a.Free();
  ExpectEmpty(a);
}

TEST(ValueArray, NewBlocksAreDefaultConstructed) {
  ValueArray<V_Matrix> matrices(1);
  matrices.SetSize(2, 0);
  EXPECT_EQ(std::memcmp(matrices[1].m, V_Matrix().m, sizeof(V_Matrix().m)), 0);
  ValueArray<V_Plane> planes(128);  // a type with a virtual destructor
  planes.Add(V_Plane(2.0, V_Vector(0, 1, 0)));
  EXPECT_EQ(planes.capacity, 128u);
  EXPECT_EQ(planes[0].Distance(V_Vector(0, 3, 0)), 5);
  planes.SetSize(200, 1);
  EXPECT_EQ(planes.capacity, 256u);
  EXPECT_EQ(planes[0].d, 2);
  EXPECT_EQ(planes[199].n, V_Vector());
}

TEST(ValueArray, StreamFormIsTheCountThenTheElements) {
  ValueArray<V_Vector> vectors(1);
  vectors.Add(V_Vector(1, -2, 0.5));
  vectors.Add(V_Vector(0, 0, 3));
  EXPECT_EQ(WrittenBytes(vectors),
            Cat({{2, 0, 0, 0}, kD1, kDm2, kDHalf, kD0, kD0, kD3}));

  ValueArray<unsigned char> bytes(1);
  bytes.Add(7);
  bytes.Add(255);
  EXPECT_EQ(WrittenBytes(bytes), (Bytes{2, 0, 0, 0, 7, 255}));

  Numbers numbers;
  numbers.Add(0x01020304);
  EXPECT_EQ(WrittenBytes(numbers), (Bytes{1, 0, 0, 0, 4, 3, 2, 1}));

  EXPECT_EQ(WrittenBytes(Numbers()), (Bytes{0, 0, 0, 0}));
}

TEST(ValueArray, ReadingReplacesTheContents) {
  Numbers a(128);
  a.Add(42);
  ReadFromBytes({3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}, a);
  EXPECT_EQ(Contents(a), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(a.capacity, 128u);

  Numbers b;
  b.Add(42);
  ReadFromBytes({0, 0, 0, 0}, b);
  ExpectEmpty(b);

  // Quaternions are normalised as they are read, and a zero one stays zero.
  ValueArray<V_Quaternion> keys(1);
  ReadFromBytes(Cat({{2, 0, 0, 0}, kF2, kF0, kF0, kF0, kF0, kF0, kF0, kF0}), keys);
  ASSERT_EQ(keys.count, 2u);
  EXPECT_EQ(keys[0].w, 1.0f);
  EXPECT_EQ(keys[1].w, 0.0f);
  EXPECT_EQ(keys[1].x, 0.0f);
}

TEST(ValueArray, ADamagedCountAllocatesNoMoreThanTheFileHolds) {
  // 0xffffffff elements announced, two and a half present.
  Numbers a;
  ReadFromBytes({0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0}, a);
  EXPECT_LE(a.capacity, 10u);
  EXPECT_EQ(a.count, 3u);
  EXPECT_EQ(a[0], 1u);
  EXPECT_EQ(a[1], 2u);
  EXPECT_EQ(a[2], 3u);  // the part that was there; the rest as constructed

  ValueArray<V_Vector> vectors(1);
  ReadFromBytes({200, 0, 0, 0}, vectors);  // a count and nothing after it
  EXPECT_EQ(vectors.count, 0u);
  EXPECT_EQ(vectors.items, nullptr);
}

// The block follows the elements read, not the bytes left: 1000 numbers of
// four bytes behind a count of 2^32 - 1 must not take a block of 4000.
TEST(ValueArray, ADamagedCountAllocatesForTheElementsRead) {
  Bytes bytes = {0xff, 0xff, 0xff, 0xff};
  for (uint32_t i = 0; i < 1000; ++i) bytes.insert(bytes.end(), {static_cast<unsigned char>(i), 0, 0, 0});
  Numbers a;
  ReadFromBytes(bytes, a);
  ASSERT_EQ(a.count, 1000u);
  EXPECT_LE(a.capacity, 2 * a.count);
  for (uint32_t i = 0; i < 1000; ++i) ASSERT_EQ(a[i], i & 0xFF) << i;

  // A whole array grows to exactly its stored count, rounded up to the step.
  const struct {
    unsigned step;
    uint32_t stored;
    uint32_t capacity;
  } cases[] = {{1, 64, 64}, {1, 65, 65}, {1, 1000, 1000}, {128, 1000, 1024}, {5, 129, 130}};
  for (const auto& c : cases) {
    Bytes whole = {static_cast<unsigned char>(c.stored), static_cast<unsigned char>(c.stored >> 8), 0, 0};
    for (uint32_t i = 0; i < c.stored; ++i) whole.insert(whole.end(), {static_cast<unsigned char>(i), 1, 0, 0});
    Numbers b(c.step);
    ReadFromBytes(whole, b);
    ASSERT_EQ(b.count, c.stored) << c.step << " " << c.stored;
    EXPECT_EQ(b.capacity, c.capacity) << c.step << " " << c.stored;
    for (uint32_t i = 0; i < c.stored; ++i) ASSERT_EQ(b[i], 0x100u + (i & 0xFF)) << i;
  }
}

}  // namespace
