// Mip maps of a 24-bit image: the image itself (the base) and a chain of
// box-filtered reductions of 1 x 1, 2 x 2, 4 x 4 ... up to 128 x 128 texels,
// each texel the truncated mean of its block of source texels. The texture
// tool counts the texels of an image and of all its reductions into its
// colour histogram.
//
// The reductions come from summed-area tables, one per channel, which exist
// only while the constructor runs: every reduced texel costs four table reads
// and one division, whatever its block size. A MipMap24 is built whole and
// then only read.
#pragma once

#include "base/BITMAP24/bitmap24.h"

class MipMap24 : public V_BitMap24 {
public:
  static constexpr int kLevelSlots = 16;
  // Levels of a square image of at least 128 x 128 texels.
  static constexpr int kLevels = 8;

  // Copies the source and builds its levels. A rectangular or empty image is
  // refused with a message and gets no levels. A square image smaller than
  // 128 x 128 gets the levels no larger than itself. A failed allocation is
  // reported and leaves the levels built until then. The object is usable in
  // every case.
  explicit MipMap24(const V_BitMap24& source);
  ~MipMap24() override;
  MipMap24(const MipMap24&) = delete;
  MipMap24& operator=(const MipMap24&) = delete;

  // Level index of 2^index x 2^index texels; index GetnMipMaps() is the full
  // image (this object). An index outside 0 .. GetnMipMaps() fails an
  // assertion.
  V_BitMap24* GetMipMap(int index);
  // The number of reduced levels: a caller visits every level and the full
  // image with the indices 0 .. GetnMipMaps() inclusive.
  int GetnMipMaps() const { return nMipMaps; }

  // Allocates and fills the three summed-area tables for the levels
  // 0 .. nMipMaps - 1; 0 (and no table) when an allocation fails.
  int BuildTables();
  void FreeTables();
  // Builds level n from the tables; 0 when its image cannot be allocated.
  int BuildLevel(int n);
  // The three bytes of texel (x, y) of level n; a level or texel that does
  // not exist fails an assertion.
  unsigned char* GetTexel(int n, int x, int y);
  // The last source column (or row) covered by reduced column (or row) i.
  static int BlockEnd(int i, int block) { return block * i + block - 1; }
  // The truncated mean of one channel over the source block of texel (x, y)
  // of level n.
  unsigned char BlockMean(int channel, int x, int y, int n) const;

  // Level n, owned, of 2^n x 2^n texels; null when not built.
  V_BitMap24* MipMaps[kLevelSlots];
  // Per channel, the summed-area table T(x, y) = the sum of the channel over
  // the texels (i, j) with i <= x and j <= y: whole numbers, exact in double
  // precision. Only the columns and rows that a level reads (the last of each
  // of its blocks) are kept, so a table holds at most 255 x 255 values
  // whatever the size of the image: T(x, y) is at
  // SampleIndex[y] * nSamples + SampleIndex[x]. Null outside construction.
  double* SumTables[3];
  // Per source column (and row): its place among the kept ones, or -1.
  int* SampleIndex;
  int nSamples;
  int nMipMaps;
};
