// Mip-map construction from summed-area tables: every reduced texel costs
// four table reads and one division, whatever the block size.
#include "textool/MIPMAP24/mipmap24.h"

#include "base/DEBUG/message.h"
#include "base/DEBUG/vassert.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace {

// At most 1 + 2 + ... + 128 columns are kept: the ends of every level's blocks.
constexpr int kMaxSamples = (1 << MipMap24::kLevels) - 1;

#if defined(__x86_64__)
// A channel sum kept as two 64-bit parts; the sum is their total.
using ChannelSum = __m128i;
inline ChannelSum Plus(ChannelSum a, ChannelSum b) { return _mm_add_epi64(a, b); }
inline int64_t Total(ChannelSum a) {
  return _mm_cvtsi128_si64(a) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(a, a));
}
inline ChannelSum FromTotal(int64_t total) { return _mm_cvtsi64_si128(total); }
#else
using ChannelSum = int64_t;
inline ChannelSum Plus(ChannelSum a, ChannelSum b) { return a + b; }
inline int64_t Total(ChannelSum a) { return a; }
inline ChannelSum FromTotal(int64_t total) { return total; }
#endif

// Adds the channel sums of count texels (r, g, b bytes) from p to sum.
__attribute__((always_inline)) inline void AddTexels(const unsigned char* p, int count,
                                                     ChannelSum sum[3]) {
  int64_t tail[3] = {0, 0, 0};
  int done = 0;
#if defined(__x86_64__)
  // Sixteen texels are 48 bytes, three vectors, in which the bytes of each
  // channel sit at the same places every time: mask a channel out of each
  // vector and add its bytes up in eight-byte groups.
  const __m128i first = _mm_setr_epi8(-1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1);
  const __m128i second = _mm_setr_epi8(0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0);
  const __m128i third = _mm_setr_epi8(0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0);
  // Byte j of vector k is byte 16 k + j of the stretch, of channel
  // (k + j) mod 3: channel c of vector k is picked by mask (c - k) mod 3.
  const __m128i masks[3][3] = {{first, third, second}, {second, first, third},
                               {third, second, first}};
  const __m128i zero = _mm_setzero_si128();
  for (; count - done >= 16; done += 16, p += 48) {
    const __m128i v[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32))};
    for (int c = 0; c < 3; ++c) {
      for (int k = 0; k < 3; ++k) {
        sum[c] = _mm_add_epi64(sum[c], _mm_sad_epu8(_mm_and_si128(v[k], masks[c][k]), zero));
      }
    }
  }
#endif
  for (; done < count; ++done, p += 3) {
    tail[0] += p[0];
    tail[1] += p[1];
    tail[2] += p[2];
  }
  for (int c = 0; c < 3; ++c) sum[c] = Plus(sum[c], FromTotal(tail[c]));
}

}  // namespace

MipMap24::MipMap24(const V_BitMap24& source)
    : V_BitMap24(source), MipMaps{}, SumTables{}, SampleIndex(nullptr), nSamples(0), nMipMaps(0) {
  if (Ancho != Alto) {
    mout << "No se soportan bitmaps rectangulares.";
    return;
  }
  if (Ancho == 0) {
    mout << "No se soportan bitmaps nulos.";
    return;
  }
  // A level needs at least one source texel per reduced texel: images
  // smaller than 128 x 128 get only the levels no larger than themselves.
  int levels = 0;
  while (levels < kLevels && (1 << levels) <= Ancho) ++levels;
  nMipMaps = levels;

  if (!BuildTables()) {
    nMipMaps = 0;
    mout << "Fallo al crear la tabla RGB.";
    return;
  }
  for (int n = 0; n < levels; ++n) {
    if (!BuildLevel(n)) {
      // Callers visit 0 .. GetnMipMaps(): only the levels that exist.
      nMipMaps = n;
      mout << "Fallo al crear MipMap.";
      break;
    }
  }
  FreeTables();
}

MipMap24::~MipMap24() {
  FreeTables();
  for (V_BitMap24*& level : MipMaps) {
    delete level;
    level = nullptr;
  }
}

V_BitMap24* MipMap24::GetMipMap(int index) {
  V_ASSERT(index>=0);
  V_ASSERT(index<=nMipMaps);
  return index == nMipMaps ? this : MipMaps[index];
}

int MipMap24::BuildTables() {
  FreeTables();
  // The columns that the levels read; the image is square, so the rows are
  // the same.
  SampleIndex = new (std::nothrow) int[Ancho];
  if (SampleIndex == nullptr) return 0;
  std::fill(SampleIndex, SampleIndex + Ancho, -1);
  for (int n = 0; n < nMipMaps; ++n) {
    const int size = 1 << n, block = Ancho / size;
    for (int i = 0; i < size; ++i) SampleIndex[BlockEnd(i, block)] = 0;
  }
  nSamples = 0;
  int last = 0;
  for (int x = 0; x < Ancho; ++x) {
    if (SampleIndex[x] < 0) continue;
    SampleIndex[x] = nSamples++;
    last = x;
  }
  if (nSamples == 0) return 1;  // no level: nothing to sum

  for (double*& table : SumTables) {
    table = new (std::nothrow) double[static_cast<size_t>(nSamples) * nSamples];
    if (table == nullptr) {
      FreeTables();
      return 0;
    }
  }

  // One pass over the texels up to the last kept column and row. For each
  // channel, row holds the sum of the current row up to x, and column[s] the
  // sum of the rows so far up to kept column s, which is T(x_s, y).
  // The texels between two kept columns are summed as one stretch.
  int keptColumns[kMaxSamples];
  for (int x = 0, s = 0; x <= last; ++x) {
    if (SampleIndex[x] >= 0) keptColumns[s++] = x;
  }
  ChannelSum column[3][kMaxSamples] = {};
  for (int y = 0; y <= last; ++y) {
    const unsigned char* rowTexels = bits + static_cast<int64_t>(y) * Ancho * 3;
    ChannelSum row[3] = {};
    for (int s = 0, x = 0; s < nSamples; ++s) {
      AddTexels(rowTexels + static_cast<int64_t>(x) * 3, keptColumns[s] + 1 - x, row);
      x = keptColumns[s] + 1;
      for (int c = 0; c < 3; ++c) column[c][s] = Plus(column[c][s], row[c]);
    }
    if (SampleIndex[y] < 0) continue;
    for (int c = 0; c < 3; ++c) {
      double* out = SumTables[c] + static_cast<size_t>(SampleIndex[y]) * nSamples;
      for (int s = 0; s < nSamples; ++s) out[s] = static_cast<double>(Total(column[c][s]));
    }
  }
  return 1;
}

void MipMap24::FreeTables() {
  for (double*& table : SumTables) {
    delete[] table;
    table = nullptr;
  }
  delete[] SampleIndex;
  SampleIndex = nullptr;
  nSamples = 0;
}

int MipMap24::BuildLevel(int n) {
  V_ASSERT(n<nMipMaps);
  V_ASSERT(n>=0);
  const int size = 1 << n;
  V_BitMap24* level = new (std::nothrow) V_BitMap24(size, size);
  if (level == nullptr || level->bits == nullptr) {
    delete level;
    return 0;
  }
  delete MipMaps[n];
  MipMaps[n] = level;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      unsigned char* texel = GetTexel(n, x, y);
      for (int c = 0; c < 3; ++c) texel[c] = BlockMean(c, x, y, n);
    }
  }
  return 1;
}

unsigned char* MipMap24::GetTexel(int n, int x, int y) {
  V_ASSERT(n<nMipMaps);
  V_ASSERT(n>=0);
  V_ASSERT(x>=0);
  V_ASSERT(x<MipMaps[n]->Ancho);
  V_ASSERT(y>=0);
  V_ASSERT(y<MipMaps[n]->Alto);
  return MipMaps[n]->bits + (static_cast<int64_t>(MipMaps[n]->Ancho) * y + x) * 3;
}

unsigned char MipMap24::BlockMean(int channel, int x, int y, int n) const {
  const int block = Ancho / (1 << n);
  auto T = [this, channel](int column, int row) {
    return SumTables[channel][static_cast<size_t>(SampleIndex[row]) * nSamples + SampleIndex[column]];
  };
  const int x1 = BlockEnd(x, block), y1 = BlockEnd(y, block);
  const int x0 = BlockEnd(x - 1, block), y0 = BlockEnd(y - 1, block);
  double sum = T(x1, y1);
  if (x > 0) sum -= T(x0, y1);
  if (y > 0) sum -= T(x1, y0);
  if (x > 0 && y > 0) sum += T(x0, y0);
  return static_cast<unsigned char>(sum / (static_cast<double>(block) * block));
}
