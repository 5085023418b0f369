/*
 * Checks that MipMap24 builds levels 0 up to at most 7 from a square image, where level n is 2^n
 * texels a side and each texel is the truncated per-channel mean of a block x block square, with
 * block = width / 2^n. BruteForceLevel computes that definition directly, and ExpectLevels
 * compares every built level with it. The tests also cover refused shapes, small and odd sizes,
 * asserting index checks, and BlockEnd.
 */
#include "textool/MIPMAP24/mipmap24.h"

#include "base/DEBUG/message.h"
#include "testing/recording_channel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Each test reads what the constructor logged through this capture. Log reads the accumulated text
// without clearing it, so cases that share a fixture call messages.Take() first.
class MipMap24Test : public ::testing::Test {
protected:
  std::string Log() const { return messages.Text(); }

  velto::testing::CapturedMessages messages;
};

// The seed fixes the bytes, so a failing image can be rebuilt. The top 8 bits of each 32-bit draw
// give 0..255, and the byte count is computed in 64 bits.
V_BitMap24 RandomImage(int w, int h, unsigned seed) {
  V_BitMap24 image(w, h);
  std::mt19937 random(seed);
  for (int64_t i = 0; i < static_cast<int64_t>(w) * h * 3; ++i) {
    image.bits[i] = static_cast<unsigned char>(random() >> 24);
  }
  return image;
}

// Rows are taken as packed, Ancho * 3 bytes each with no padding, so two images compare as one
// vector.
std::vector<unsigned char> Bytes(const V_BitMap24& image) {
  return std::vector<unsigned char>(image.bits, image.bits + static_cast<size_t>(image.Ancho) * image.Alto * 3);
}

// Level n straight from its definition: each texel is the mean, rounded
// down, of the block x block source texels from column block * x and row
// block * y on, with block = width / 2^n.
std::vector<unsigned char> BruteForceLevel(const V_BitMap24& image, int n) {
  // block is the integer quotient, so leftover columns and rows are never read: a 200-wide image
  // at n = 6 has block 3 and covers only 192 x 192.
  const int size = 1 << n, block = image.Ancho / size;
  std::vector<unsigned char> level;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      for (int c = 0; c < 3; ++c) {
        int64_t sum = 0;
        for (int j = block * y; j < block * y + block; ++j) {
          for (int i = block * x; i < block * x + block; ++i) {
            sum += image.bits[(static_cast<int64_t>(j) * image.Ancho + i) * 3 + c];
          }
        }
        // Integer division truncates: a sum of 510 over a block of 4 gives 127.
        level.push_back(static_cast<unsigned char>(sum / (static_cast<int64_t>(block) * block)));
      }
    }
  }
  return level;
}

// Every level has its size, matches the brute-force block means, and index
// GetnMipMaps() is the full image; the tables are gone.
void ExpectLevels(MipMap24& mip, const V_BitMap24& source, int expectedLevels) {
  ASSERT_EQ(mip.GetnMipMaps(), expectedLevels);
  for (int n = 0; n < expectedLevels; ++n) {
    V_BitMap24* level = mip.GetMipMap(n);
    ASSERT_NE(level, nullptr) << n;
    ASSERT_EQ(level->Ancho, 1 << n);
    ASSERT_EQ(level->Alto, 1 << n);
    EXPECT_EQ(Bytes(*level), BruteForceLevel(source, n)) << "level " << n;
  }
  // Index GetnMipMaps() returns the MipMap24 itself, so the full image serves as the top level.
  EXPECT_EQ(mip.GetMipMap(expectedLevels), &mip);
  EXPECT_EQ(Bytes(mip), Bytes(source));
  // Tables used while building must have been released by the time the constructor returns.
  for (const double* table : mip.SumTables) EXPECT_EQ(table, nullptr);
}

TEST_F(MipMap24Test, Image128GivesEightLevelsEndingInTheImage) {
  const V_BitMap24 source = RandomImage(128, 128, 7);
  MipMap24 mip(source);
  ExpectLevels(mip, source, 8);
  EXPECT_EQ(Bytes(*mip.GetMipMap(7)), Bytes(source));  // block 1: a copy
  // Level 0: the truncated mean of all texels, per channel.
  for (int c = 0; c < 3; ++c) {
    int64_t sum = 0;
    for (int i = 0; i < 128 * 128; ++i) sum += source.bits[i * 3 + c];
    // The sum over 16384 texels is divided with truncation, as the level's definition requires.
    EXPECT_EQ(mip.GetMipMap(0)->bits[c], sum / (128 * 128)) << c;
  }
  EXPECT_EQ(Log(), "");
}

TEST_F(MipMap24Test, Checkerboard256AveragesTo127) {
  V_BitMap24 source(256, 256);
  for (int y = 0; y < 256; ++y) {
    // Texels where x + y is odd are white. Every block from 2 x 2 up to 256 x 256 holds equal
    // numbers of 0 and 255, so the mean 127.5 truncates to 127 at every level.
    for (int x = 0; x < 256; ++x) std::memset(source.bits + (y * 256 + x) * 3, (x + y) % 2 ? 255 : 0, 3);
  }
  MipMap24 mip(source);
  // A 256 image still gets only 8 levels, so the top stored level is 128, with block 2.
  ASSERT_EQ(mip.GetnMipMaps(), 8);
  for (int n = 0; n < 8; ++n) {
    const std::vector<unsigned char> level = Bytes(*mip.GetMipMap(n));
    EXPECT_EQ(level, std::vector<unsigned char>(level.size(), 127)) << "level " << n;
  }
}

// 200 / 128 = 1 and 200 / 64 = 3, so level 7 reads 128 x 128 texels and level 6 reads 192 x 192.
TEST_F(MipMap24Test, Image200UsesOnlyWholeBlocks) {
  const V_BitMap24 source = RandomImage(200, 200, 11);
  MipMap24 mip(source);
  ExpectLevels(mip, source, 8);
  // Level 7 (block 1) copies the top-left 128 x 128 texels.
  const V_BitMap24* level7 = mip.GetMipMap(7);
  for (int y = 0; y < 128; ++y) {
    ASSERT_EQ(std::memcmp(level7->bits + y * 128 * 3, source.bits + y * 200 * 3, 128 * 3), 0) << y;
  }
  // Level 6 (block 3) covers the top-left 192 x 192: the rest changes nothing.
  V_BitMap24 changed(source);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) {
      // Whiten every texel outside 192 x 192. Level 6 must come out identical because those texels
      // are never read.
      if (x >= 192 || y >= 192) std::memset(changed.bits + (y * 200 + x) * 3, 255, 3);
    }
  }
  MipMap24 changedMip(changed);
  EXPECT_EQ(Bytes(*changedMip.GetMipMap(6)), Bytes(*mip.GetMipMap(6)));
}

TEST_F(MipMap24Test, RectangularAndEmptyImagesAreRefused) {
  struct Case { int w, h; const char* message; };
  const Case cases[] = {
      {256, 128, "No se soportan bitmaps rectangulares."},
      {128, 256, "No se soportan bitmaps rectangulares."},
      {0, 5, "No se soportan bitmaps rectangulares."},
      {0, 0, "No se soportan bitmaps nulos."},
  };
  for (const Case& c : cases) {
    // Clears the previous case's message so Log shows only this case.
    messages.Take();
    // {0, 5} is reported as rectangular, not null: the null message appears only when both sides
    // are zero.
    const V_BitMap24 source = RandomImage(c.w, c.h, 3);
    MipMap24 mip(source);
    EXPECT_EQ(Log(), c.message) << c.w << " x " << c.h;
    EXPECT_EQ(mip.GetnMipMaps(), 0);
    EXPECT_EQ(mip.GetMipMap(0), &mip);
    EXPECT_EQ(mip.Ancho, c.w);
    EXPECT_EQ(mip.Alto, c.h);
    // A refused image still keeps its size and bytes. With zero texels there are no bytes to
    // compare.
    if (c.w * c.h > 0) {
      EXPECT_EQ(Bytes(mip), Bytes(source));
    }
    for (const V_BitMap24* level : mip.MipMaps) EXPECT_EQ(level, nullptr);
  }
}

TEST_F(MipMap24Test, SmallImagesGetTheLevelsNoLargerThanThemselves) {
  struct Case { int size, levels; };
  // The level count is floor(log2(size)) + 1: 3 gives levels 1 and 2, and 100 and 127 stop at 64,
  // giving 7.
  const Case cases[] = {{1, 1}, {2, 2}, {3, 2}, {4, 3}, {64, 7}, {100, 7}, {127, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const V_BitMap24 source = RandomImage(c.size, c.size, c.size);
    MipMap24 mip(source);
    ExpectLevels(mip, source, c.levels);
    for (int n = c.levels; n < MipMap24::kLevelSlots; ++n) EXPECT_EQ(mip.MipMaps[n], nullptr) << n;
  }
  EXPECT_EQ(Log(), "");
}

TEST_F(MipMap24Test, RandomImagesMatchTheBruteForceBlockMean) {
  // Every size from 128 up gives 8 levels. The non-powers of two leave remainders that no block
  // may read.
  for (int size : {129, 131, 256, 300, 513}) {
    SCOPED_TRACE(size);
    const V_BitMap24 source = RandomImage(size, size, 1000 + size);
    MipMap24 mip(source);
    ExpectLevels(mip, source, 8);
  }
  EXPECT_EQ(Log(), "");
}

// Large images: the stretches between the columns the levels read are
// 16 texels and more (2048: 16 each; 2200: 17, and 24 after the last
// block of level 7), which are summed sixteen texels at a time.
TEST_F(MipMap24Test, LargeImagesMatchTheBruteForceBlockMean) {
  for (int size : {2048, 2200}) {
    SCOPED_TRACE(size);
    const V_BitMap24 source = RandomImage(size, size, 2000 + size);
    MipMap24 mip(source);
    ExpectLevels(mip, source, 8);
  }
  EXPECT_EQ(Log(), "");
}

TEST_F(MipMap24Test, IndicesOutsideTheLevels) {
  const V_BitMap24 source = RandomImage(4, 4, 5);
  MipMap24 mip(source);
  ASSERT_EQ(mip.GetnMipMaps(), 3);
  // The threadsafe style re-executes the test binary for each death check instead of forking the
  // current process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // GetMipMap accepts 0 through nMipMaps inclusive, so for this 4 x 4 image -1 and 4 each fail an
  // assertion.
  EXPECT_DEATH(mip.GetMipMap(-1), "Assertion failed: index>=0, file .*mipmap24.cpp, line [0-9]+");
  EXPECT_DEATH(mip.GetMipMap(4), "Assertion failed: index<=nMipMaps, file .*mipmap24.cpp");
  // Level 2 is 4 texels wide, so x = 4 is past its last column.
  EXPECT_DEATH(mip.GetTexel(2, 4, 0), "Assertion failed: x<MipMaps\\[n\\]->Ancho");
  // GetTexel accepts only stored levels, so index 3, which GetMipMap maps to the full image, is
  // refused here.
  EXPECT_DEATH(mip.GetTexel(3, 0, 0), "Assertion failed: n<nMipMaps");
}

TEST(MipMap24BlockEnd, LastSourceColumnOfAReducedColumn) {
  struct Case { int i, block, end; };
  const Case cases[] = {{0, 1, 0}, {5, 1, 5}, {0, 3, 2}, {3, 3, 11}, {-1, 4, -1}, {127, 2, 255}};
  // Every case fits i * block + block - 1, the last source column of reduced column i: 3 and 3
  // give 11, and -1 and 4 give -1.
  for (const Case& c : cases) EXPECT_EQ(MipMap24::BlockEnd(c.i, c.block), c.end) << c.i << " " << c.block;
}

}  // namespace
