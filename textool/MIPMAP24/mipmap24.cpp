// Mip-map construction from summed-area tables: every reduced texel costs
// four table reads and one division, whatever the block size.
#include "textool/MIPMAP24/mipmap24.h"

#include "base/DEBUG/message.h"

#include <cassert>
#include <cstdint>
#include <new>

// The debug assertions below name their conditions as written, without
// spaces.

MipMap24::MipMap24(const V_BitMap24& source)
    : V_BitMap24(source), MipMaps{}, SumTables{}, nMipMaps(0) {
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
  assert(index>=0);
  assert(index<=nMipMaps);
  if (index < 0 || index > nMipMaps) return nullptr;
  return index == nMipMaps ? this : MipMaps[index];
}

int MipMap24::BuildTables() {
  const int64_t texels = static_cast<int64_t>(Ancho) * Alto;
  for (double*& table : SumTables) {
    table = new (std::nothrow) double[texels];
    if (table == nullptr) {
      FreeTables();
      return 0;
    }
  }
  // Row by row: T(x, y) = T(x, y - 1) + the sum of row y up to x, which is
  // the same whole number as T(x - 1, y) + T(x, y - 1) + p(x, y) - T(x - 1, y - 1).
  for (int c = 0; c < 3; ++c) {
    double* table = SumTables[c];
    const unsigned char* texel = bits + c;
    for (int y = 0; y < Alto; ++y) {
      double* row = table + static_cast<int64_t>(y) * Ancho;
      const double* above = y > 0 ? row - Ancho : nullptr;
      double rowSum = 0.0;
      for (int x = 0; x < Ancho; ++x, texel += 3) {
        rowSum += *texel;
        row[x] = above ? above[x] + rowSum : rowSum;
      }
    }
  }
  return 1;
}

void MipMap24::FreeTables() {
  for (double*& table : SumTables) {
    delete[] table;
    table = nullptr;
  }
}

int MipMap24::BuildLevel(int n) {
  assert(n<nMipMaps);
  assert(n>=0);
  const int size = 1 << n;
  V_BitMap24* level = new (std::nothrow) V_BitMap24(size, size);
  if (level == nullptr || level->bits == nullptr) {
    delete level;
    return 0;
  }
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
  assert(n<nMipMaps);
  assert(n>=0);
  assert(x>=0);
  assert(x<MipMaps[n]->Ancho);
  assert(y>=0);
  assert(y<MipMaps[n]->Alto);
  return MipMaps[n]->bits + (static_cast<int64_t>(MipMaps[n]->Ancho) * y + x) * 3;
}

unsigned char MipMap24::BlockMean(int channel, int x, int y, int n) const {
  const double* table = SumTables[channel];
  const int block = Ancho / (1 << n);
  const int64_t x1 = BlockEnd(x, block), y1 = BlockEnd(y, block);
  const int64_t x0 = BlockEnd(x - 1, block), y0 = BlockEnd(y - 1, block);
  double sum = table[y1 * Ancho + x1];
  if (x > 0) sum -= table[y1 * Ancho + x0];
  if (y > 0) sum -= table[y0 * Ancho + x1];
  if (x > 0 && y > 0) sum += table[y0 * Ancho + x0];
  return static_cast<unsigned char>(sum / (static_cast<double>(block) * block));
}
