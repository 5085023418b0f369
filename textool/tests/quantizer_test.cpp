#include "textool/quantizer.h"

#include "textool/quantizer_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using quantizer_internal::boxes;
using quantizer_internal::splitChannel;
using quantizer_internal::usedKeys;

// A colour table and a palette whose entries start at a marker value.
struct Quantizer {
  static constexpr unsigned char kUntouched = 0xAB;
  ColourTable table;
  PaletteEntry palette[kMaxColours];
  std::string dots;

  Quantizer() {
    ClearColourTable(table);
    std::memset(palette, kUntouched, sizeof palette);
  }
  // Counts the key's channel values (the 8-bit colour whose low bits are 0).
  void Count(uint16_t key, int32_t weight) {
    AddColour(table, static_cast<unsigned char>(ChannelValue(key, 0)),
              static_cast<unsigned char>(ChannelValue(key, 1)),
              static_cast<unsigned char>(ChannelValue(key, 2)), weight);
  }
  // MedianCut, keeping what it wrote to standard error in dots.
  uint16_t Cut(int maxColours) {
    ::testing::internal::CaptureStderr();
    const uint16_t n = MedianCut(table, palette, maxColours);
    dots = ::testing::internal::GetCapturedStderr();
    return n;
  }
  unsigned char Index(uint16_t key) const { return static_cast<unsigned char>(table[key] & 0xFF); }
};

uint16_t Key(int v0, int v1, int v2) {  // from channel values (multiples of 8)
  return ColourKey(static_cast<unsigned char>(v0), static_cast<unsigned char>(v1),
                   static_cast<unsigned char>(v2));
}

int Distance(const PaletteEntry& entry, uint16_t key) {
  int d = 0;
  for (int c = 0; c < 3; ++c) d += (entry[c] - ChannelValue(key, c)) * (entry[c] - ChannelValue(key, c));
  return d;
}

// The exhaustive nearest-entry search: the first of the nearest entries.
int BruteForceNearest(const PaletteEntry* palette, int n, uint16_t key) {
  int best = INT_MAX, bestIndex = 0;
  for (int i = 0; i < n; ++i) {
    const int d = Distance(palette[i], key);
    if (d < best) {
      best = d;
      bestIndex = i;
    }
  }
  return bestIndex;
}

// n different keys drawn at random.
std::vector<uint16_t> DistinctKeys(std::mt19937& random, int n) {
  std::vector<uint16_t> keys(kColourKeys);
  for (int k = 0; k < kColourKeys; ++k) keys[k] = static_cast<uint16_t>(k);
  std::shuffle(keys.begin(), keys.end(), random);
  keys.resize(n);
  return keys;
}

TEST(ColourKey, LayoutFiveBitsPerChannelRedLowest) {
  struct Case { int c0, c1, c2; uint16_t key; };
  const Case cases[] = {
      {0, 0, 0, 0x0000},       {255, 0, 0, 0x001F},    {0, 255, 0, 0x03E0},
      {0, 0, 255, 0x7C00},     {255, 255, 255, 0x7FFF}, {7, 8, 16, (1 << 5) | (2 << 10)},
      {0x48, 0x90, 0xF8, 9 | (18 << 5) | (31 << 10)},
  };
  for (const Case& c : cases) {
    const uint16_t key = ColourKey(static_cast<unsigned char>(c.c0), static_cast<unsigned char>(c.c1),
                                   static_cast<unsigned char>(c.c2));
    EXPECT_EQ(key, c.key) << c.c0 << "," << c.c1 << "," << c.c2;
    EXPECT_EQ(ChannelValue(key, 0), c.c0 & 0xF8);
    EXPECT_EQ(ChannelValue(key, 1), c.c1 & 0xF8);
    EXPECT_EQ(ChannelValue(key, 2), c.c2 & 0xF8);
  }
}

TEST(AddColour, WeightsAddPerKeyAndNegativeWeightsSubtract) {
  ColourTable table;
  ClearColourTable(table);
  AddColour(table, 10, 20, 30, 3);
  AddColour(table, 15, 23, 31, 4);  // the same 15-bit colour
  AddColour(table, 16, 20, 30, 1);  // the next red value
  EXPECT_EQ(table[ColourKey(10, 20, 30)], 7u);
  EXPECT_EQ(table[ColourKey(16, 20, 30)], 1u);
  AddColour(table, 10, 20, 30, -7);
  EXPECT_EQ(table[ColourKey(10, 20, 30)], 0u);
  EXPECT_EQ(std::count(table, table + kColourKeys, 0u), kColourKeys - 1);

  ClearColourTable(table);
  EXPECT_EQ(std::count(table, table + kColourKeys, 0u), kColourKeys);
}

TEST(GetColourIndex, ReadsTheLowEightBitsOfTheEntry) {
  ColourTable table;
  ClearColourTable(table);
  table[ColourKey(200, 100, 50)] = 0x1234;
  EXPECT_EQ(GetColourIndex(table, 200, 100, 50), 0x34);
  EXPECT_EQ(GetColourIndex(table, 207, 103, 55), 0x34);
  EXPECT_EQ(GetColourIndex(table, 208, 100, 50), 0);
}

TEST(CompareColours, OrdersByTheSplitChannelValue) {
  const uint16_t a = Key(8, 128, 248), b = Key(16, 128, 0);
  struct Case { int channel; int expected; };
  const Case cases[] = {{0, 8 - 16}, {1, 0}, {2, 248 - 0}};
  for (const Case& c : cases) {
    splitChannel = c.channel;
    EXPECT_EQ(CompareColours(a, b), c.expected) << c.channel;
    EXPECT_EQ(CompareColours(b, a), -c.expected) << c.channel;
  }
}

TEST(ComputeBoxBounds, CoversOnlyTheBoxStretch) {
  const uint16_t keys[] = {Key(248, 248, 248), Key(16, 200, 64), Key(96, 8, 64), Key(40, 120, 248),
                           Key(0, 0, 0)};
  std::copy(std::begin(keys), std::end(keys), usedKeys);
  ColourBox box{1, 3, 0, 0, 0, 0, 0, 0, 0, 0};
  ComputeBoxBounds(box);
  EXPECT_EQ(box.min0, 16);
  EXPECT_EQ(box.max0, 96);
  EXPECT_EQ(box.min1, 8);
  EXPECT_EQ(box.max1, 200);
  EXPECT_EQ(box.min2, 64);
  EXPECT_EQ(box.max2, 248);
}

TEST(MedianCut, OneKeyGivesOneUnsplitColour) {
  Quantizer q;
  AddColour(q.table, 203, 101, 55, 5);  // key channel values 200, 96, 48
  EXPECT_EQ(q.Cut(256), 1);
  EXPECT_EQ(q.dots, ".");  // mapping box 0
  EXPECT_EQ(q.palette[0][0], 200);
  EXPECT_EQ(q.palette[0][1], 96);
  EXPECT_EQ(q.palette[0][2], 48);
  EXPECT_EQ(boxes[0].first, 0);
  EXPECT_EQ(boxes[0].last, 0);
  EXPECT_EQ(boxes[0].weight, 5u);
  EXPECT_EQ(boxes[0].level, 0);
  for (int key = 0; key < kColourKeys; ++key) ASSERT_EQ(q.table[key], 0u) << key;
}

TEST(MedianCut, EmptyHistogramGivesNoColoursAndChangesNothing) {
  Quantizer q;
  AddColour(q.table, 1, 2, 3, 4);
  AddColour(q.table, 1, 2, 3, -4);  // counted, then taken away again
  EXPECT_EQ(q.Cut(256), 0);
  EXPECT_EQ(q.dots, "");
  EXPECT_EQ(std::count(q.table, q.table + kColourKeys, 0u), kColourKeys);
  for (const PaletteEntry& e : q.palette) {
    ASSERT_EQ(e[0], Quantizer::kUntouched);
    ASSERT_EQ(e[2], Quantizer::kUntouched);
  }
}

TEST(MedianCut, AtMost256KeysMapToThemselves) {
  for (int nKeys : {2, 3, 100, 256}) {
    std::mt19937 random(nKeys);
    const std::vector<uint16_t> keys = DistinctKeys(random, nKeys);

    Quantizer q;
    for (uint16_t key : keys) q.Count(key, static_cast<int32_t>(random() % 1000 + 1));
    ASSERT_EQ(q.Cut(256), nKeys);
    for (uint16_t key : keys) {
      const PaletteEntry& entry = q.palette[q.Index(key)];
      EXPECT_EQ(Distance(entry, key), 0) << nKeys << " keys, key " << key;
    }
    // Entries from the colour count up are not written.
    for (int i = nKeys; i < kMaxColours; ++i) {
      ASSERT_EQ(q.palette[i][0], Quantizer::kUntouched) << i;
      ASSERT_EQ(q.palette[i][1], Quantizer::kUntouched) << i;
      ASSERT_EQ(q.palette[i][2], Quantizer::kUntouched) << i;
    }
  }
}

TEST(MedianCut, SplitChannelTiesGoToTheLaterChannel) {
  struct Case { uint16_t a, b; int channel; };
  const Case cases[] = {
      {Key(0, 0, 0), Key(248, 0, 0), 0},       // red widest
      {Key(0, 0, 0), Key(0, 8, 0), 1},         // green widest
      {Key(0, 0, 0), Key(0, 0, 8), 2},         // blue widest
      {Key(0, 0, 0), Key(248, 248, 248), 2},   // three equal ranges: blue
      {Key(0, 0, 0), Key(248, 248, 0), 1},     // red = green > blue: green
      {Key(0, 0, 0), Key(64, 0, 64), 2},       // red = blue > green: blue
      {Key(0, 0, 0), Key(8, 64, 64), 2},       // green = blue > red: blue
      {Key(8, 0, 0), Key(0, 64, 128), 2},
  };
  for (const Case& c : cases) {
    Quantizer q;
    q.Count(c.a, 1);
    q.Count(c.b, 1);
    ASSERT_EQ(q.Cut(2), 2);
    EXPECT_EQ(splitChannel, c.channel) << c.a << " " << c.b;
  }
}

TEST(MedianCut, CutWalkStopsOnceHalfTheWeightIsPassed) {
  // Three keys along red, sorted in that order along the split channel.
  struct Case { int32_t w0, w1, w2; int lowerLast; uint64_t lowerWeight; };
  const Case cases[] = {
      {1000, 1, 1, 0, 1000},  // the heavy key alone below, the two light ones above
      {1, 1, 1000, 1, 2},     // the walk never passes the last key
      {1, 1000, 1, 1, 1001},
      {2, 1, 1, 0, 2},        // 2 reaches half of 4
  };
  for (const Case& c : cases) {
    Quantizer q;
    q.Count(Key(0, 0, 0), c.w0);
    q.Count(Key(8, 0, 0), c.w1);
    q.Count(Key(16, 0, 0), c.w2);
    ASSERT_EQ(q.Cut(2), 2);
    const uint64_t total = static_cast<uint64_t>(c.w0) + c.w1 + c.w2;
    EXPECT_EQ(boxes[0].first, 0);
    EXPECT_EQ(boxes[0].last, c.lowerLast) << c.w0 << " " << c.w1 << " " << c.w2;
    EXPECT_EQ(boxes[0].weight, c.lowerWeight);
    EXPECT_EQ(boxes[0].level, 1);
    EXPECT_EQ(boxes[1].first, c.lowerLast + 1);
    EXPECT_EQ(boxes[1].last, 2);
    EXPECT_EQ(boxes[1].weight, total - c.lowerWeight);
    EXPECT_EQ(boxes[1].level, 1);
  }

  // 1000-1-1: the upper box's entry is the mean of red 8 and 16.
  Quantizer q;
  q.Count(Key(0, 0, 0), 1000);
  q.Count(Key(8, 0, 0), 1);
  q.Count(Key(16, 0, 0), 1);
  ASSERT_EQ(q.Cut(2), 2);
  EXPECT_EQ(q.palette[0][0], 0);
  EXPECT_EQ(q.palette[1][0], 12);
  EXPECT_EQ(q.Index(Key(0, 0, 0)), 0);
  EXPECT_EQ(q.Index(Key(8, 0, 0)), 1);
  EXPECT_EQ(q.Index(Key(16, 0, 0)), 1);
}

TEST(MedianCut, BoxesOfTheSmallestLevelSplitFirstInTableOrder) {
  // Four keys along green: the first split makes two boxes of level 1, both
  // split before any box of level 2.
  Quantizer q;
  for (int g = 0; g < 8; ++g) q.Count(Key(0, g * 8, 0), 1);
  ASSERT_EQ(q.Cut(4), 4);
  const int expected[4][3] = {{0, 1, 2}, {4, 5, 2}, {2, 3, 2}, {6, 7, 2}};  // first, last, level
  for (int b = 0; b < 4; ++b) {
    EXPECT_EQ(boxes[b].first, expected[b][0]) << b;
    EXPECT_EQ(boxes[b].last, expected[b][1]) << b;
    EXPECT_EQ(boxes[b].level, expected[b][2]) << b;
  }
}

TEST(MedianCut, ProgressDotsPerTenBoxesAndPerTenthMappedBox) {
  // Cutting writes a dot when the box count reaches 10, 20, ...; mapping
  // writes one after boxes 0, 10, 20, ...
  struct Case { int maxColours; size_t dots; };
  const Case cases[] = {{1, 0 + 1}, {9, 0 + 1}, {10, 1 + 1}, {11, 1 + 2}, {25, 2 + 3}, {256, 25 + 26}};
  for (const Case& c : cases) {
    Quantizer q;
    for (int key = 0; key < kColourKeys; key += 7) q.Count(static_cast<uint16_t>(key), 1 + key % 5);
    EXPECT_EQ(q.Cut(c.maxColours), c.maxColours);
    EXPECT_EQ(q.dots, std::string(c.dots, '.')) << c.maxColours;
  }
}

TEST(MedianCut, MaximumAbove256IsTakenAs256) {
  Quantizer q;
  for (int key = 0; key < kColourKeys; key += 3) q.Count(static_cast<uint16_t>(key), 1);
  EXPECT_EQ(q.Cut(1000), 256);
}

TEST(MedianCut, CountsAreNotLostAt65536) {
  // One colour over 512 x 128 texels: 65536 counts must not wrap to "unused".
  Quantizer q;
  for (int i = 0; i < 512 * 128; ++i) AddColour(q.table, 90, 180, 250, 1);
  AddColour(q.table, 0, 0, 0, 3);
  EXPECT_EQ(q.table[ColourKey(90, 180, 250)], 65536u);
  ASSERT_EQ(q.Cut(256), 2);
  const unsigned char index = GetColourIndex(q.table, 90, 180, 250);
  EXPECT_EQ(q.palette[index][0], 88);
  EXPECT_EQ(q.palette[index][1], 176);
  EXPECT_EQ(q.palette[index][2], 248);
  EXPECT_EQ(boxes[0].weight + boxes[1].weight, 65539u);
}

TEST(MedianCut, UncountedKeysMapToTheirNearestEntry) {
  // Colours counted with weight 0 (or not at all) still find their nearest
  // entry rather than entry 0.
  Quantizer q;
  q.Count(Key(0, 0, 0), 10);
  q.Count(Key(248, 248, 248), 10);
  q.Count(Key(128, 0, 0), 0);
  ASSERT_EQ(q.Cut(256), 2);
  const int white = q.palette[0][0] == 248 ? 0 : 1;
  ASSERT_EQ(q.palette[white][2], 248);
  EXPECT_EQ(q.Index(Key(240, 240, 240)), white);
  EXPECT_EQ(q.Index(Key(8, 0, 0)), 1 - white);
  EXPECT_EQ(q.Index(Key(128, 0, 0)), 1 - white);
  EXPECT_EQ(q.Index(Key(128, 128, 128)), white);

  // Red 8 lies as near to entry 0 (red 0) as to entry 1 (red 16): the first wins.
  Quantizer tie;
  tie.Count(Key(0, 0, 0), 1);
  tie.Count(Key(16, 0, 0), 1);
  ASSERT_EQ(tie.Cut(256), 2);
  ASSERT_EQ(tie.palette[0][0], 0);
  ASSERT_EQ(tie.palette[1][0], 16);
  EXPECT_EQ(tie.Index(Key(8, 0, 0)), 0);
  EXPECT_EQ(tie.Index(Key(8, 8, 8)), 0);
}

TEST(MedianCut, MeansAreSinglePrecisionSumsTruncated) {
  // One box of two keys: red 240 counted once, red 248 counted 2^24 times.
  // The exact mean, 247.99999995, truncates to 247; the single-precision sum
  // rounds 248 * 2^24 + 240 up to 248 * 2^24 + 256, whose mean is 248.
  Quantizer q;
  q.Count(Key(240, 0, 0), 1);
  q.Count(Key(248, 0, 0), 1 << 24);
  ASSERT_EQ(q.Cut(1), 1);
  EXPECT_EQ(q.palette[0][0], 248);

  // Small sums are exact: (8 * 1 + 16 * 2) / 3 = 13.33 gives 13.
  Quantizer small;
  small.Count(Key(0, 8, 0), 1);
  small.Count(Key(0, 16, 0), 2);
  ASSERT_EQ(small.Cut(1), 1);
  EXPECT_EQ(small.palette[0][0], 0);
  EXPECT_EQ(small.palette[0][1], 13);
}

// Seeded random histograms: the structural properties of the cut and the
// nearest-entry mapping of every key.
TEST(MedianCut, RandomHistogramProperties) {
  struct Case { unsigned seed; int nKeys; uint32_t maxWeight; int maxColours; };
  const Case cases[] = {
      {1, 300, 10, 256},     {2, 5000, 1000, 256}, {3, kColourKeys, 65535, 256},
      {4, 20000, 1, 256},    {5, 1000, 100000, 16}, {6, 700, 5, 1},
      {7, 12000, 3000000, 200}, {8, 257, 2, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "seed " << c.seed);
    std::mt19937 random(c.seed);
    const std::vector<uint16_t> keys = DistinctKeys(random, c.nKeys);

    Quantizer q;
    uint64_t total = 0;
    for (uint16_t key : keys) {
      const uint32_t w = random() % c.maxWeight + 1;
      q.Count(key, static_cast<int32_t>(w));
      total += w;
    }
    ColourTable counts;
    std::copy(q.table, q.table + kColourKeys, counts);

    const int n = q.Cut(c.maxColours);
    ASSERT_GE(n, 1);
    ASSERT_LE(n, std::min(c.maxColours, c.nKeys));

    // The boxes partition the used-key list; their weights add up to the total.
    std::vector<std::pair<int, int>> stretches;
    uint64_t sum = 0;
    for (int b = 0; b < n; ++b) {
      const ColourBox& box = boxes[b];
      stretches.emplace_back(box.first, box.last);
      uint64_t weight = 0;
      for (int i = box.first; i <= box.last; ++i) weight += counts[usedKeys[i]];
      EXPECT_EQ(box.weight, weight) << "box " << b;
      sum += box.weight;
    }
    EXPECT_EQ(sum, total);
    std::sort(stretches.begin(), stretches.end());
    int next = 0;
    for (const auto& [first, last] : stretches) {
      ASSERT_EQ(first, next);
      ASSERT_LE(first, last);
      next = last + 1;
    }
    ASSERT_EQ(next, c.nKeys);

    // Every key, counted or not, maps to its brute-force nearest entry.
    for (int key = 0; key < kColourKeys; ++key) {
      ASSERT_EQ(static_cast<int>(q.table[key]), BruteForceNearest(q.palette, n, static_cast<uint16_t>(key)))
          << "key " << key;
    }
  }
}

}  // namespace

namespace {

// BuildPalette called on its own, over boxes no cut filled (before any cut,
// or beyond the last cut's count): a box of weight 0 gives black instead of
// a division by zero, and the other boxes keep their means.
TEST(BuildPalette, BoxesOfNoWeightGiveBlack) {
  Quantizer q;
  const uint16_t red = Key(248, 0, 0), green = Key(0, 248, 0);
  q.Count(red, 5);
  q.Count(green, 3);
  usedKeys[0] = red;
  usedKeys[1] = green;
  boxes[0] = ColourBox{0, 0, 5, 0, 0, 0, 0, 0, 0, 0};
  boxes[1] = ColourBox{1, 1, 3, 0, 0, 0, 0, 0, 0, 0};
  boxes[2] = ColourBox{1, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // no key, no weight
  ::testing::internal::CaptureStderr();
  BuildPalette(q.table, q.palette, 3);
  ::testing::internal::GetCapturedStderr();
  const std::vector<std::vector<int>> expected = {{248, 0, 0}, {0, 248, 0}, {0, 0, 0}};
  for (int e = 0; e < 3; ++e) {
    EXPECT_EQ((std::vector<int>{q.palette[e][0], q.palette[e][1], q.palette[e][2]}), expected[e]) << e;
  }
  EXPECT_EQ(q.Index(red), 0);
  EXPECT_EQ(q.Index(green), 1);
  EXPECT_EQ(q.Index(Key(0, 0, 8)), 2);  // nearest to black

  Quantizer fresh;  // a box that holds keys of no weight
  boxes[0] = ColourBox{0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  ::testing::internal::CaptureStderr();
  BuildPalette(fresh.table, fresh.palette, 1);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ((std::vector<int>{fresh.palette[0][0], fresh.palette[0][1], fresh.palette[0][2]}),
            (std::vector<int>{0, 0, 0}));
}

}  // namespace
