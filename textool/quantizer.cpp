// Median-cut colour quantizer: histogram walk, box splitting, palette means
// and the nearest-entry index table.
#include "textool/quantizer.h"

#include "textool/quantizer_internal.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace quantizer_internal {

uint16_t usedKeys[kColourKeys];
ColourBox boxes[kMaxColours];
int splitChannel = 0;

}  // namespace quantizer_internal

using namespace quantizer_internal;

namespace {

// The box to split next: among the boxes of more than one key whose level is
// below 255, the one of the smallest level, the first in the table among
// equals; -1 when there is none.
int ChooseBox(int nBoxes) {
  int chosen = -1;
  for (int b = 0; b < nBoxes; ++b) {
    const ColourBox& box = boxes[b];
    if (box.first == box.last || box.level >= 255) continue;
    if (chosen < 0 || box.level < boxes[chosen].level) chosen = b;
  }
  return chosen;
}

// The channel of the widest range; ties go to the later channel.
int ChooseSplitChannel(const ColourBox& box) {
  const int range0 = box.max0 - box.min0;
  const int range1 = box.max1 - box.min1;
  const int range2 = box.max2 - box.min2;
  int channel = 0;
  if (range0 >= range1 && range0 >= range2) channel = 0;
  if (range1 >= range0 && range1 >= range2) channel = 1;
  if (range2 >= range0 && range2 >= range1) channel = 2;
  return channel;
}

// Sorts the stretch first .. last of the used-key list in the order of
// CompareColours. The sort is stable (a counting sort over the 32 values of
// the split channel): keys of equal value keep their order, so a histogram
// gives the same palette on every run and machine.
void SortBySplitChannel(int first, int last) {
  static uint16_t sorted[kColourKeys];
  const int shift = 5 * splitChannel;
  int start[33] = {};
  for (int i = first; i <= last; ++i) ++start[((usedKeys[i] >> shift) & 31) + 1];
  for (int v = 1; v <= 32; ++v) start[v] += start[v - 1];
  for (int i = first; i <= last; ++i) sorted[start[(usedKeys[i] >> shift) & 31]++] = usedKeys[i];
  std::copy(sorted, sorted + (last - first + 1), usedKeys + first);
}

void WriteProgressDot() { std::fputc('.', stderr); }

// The nearest-entry search works on the 32 x 32 x 32 grid of keys in cells
// of 4 x 4 x 4 keys.
constexpr int kCell = 4;
constexpr int kCellSpan = (kCell - 1) * 8;  // channel-value span of a cell

// Palette components by channel, for the per-cell bounds.
struct PaletteChannels {
  int n;
  int value[3][kMaxColours];
};

// The entries, in index order, that can be nearest to a key of the cell whose
// smallest channel values are low. Each key of the cell lies within the
// largest distance from the cell of every entry, so the smallest of those
// distances bounds each key's nearest distance: an entry whose smallest
// distance to the cell is above the bound is nearest to no key of the cell.
int CellCandidates(const PaletteChannels& palette, const int low[3], unsigned char* candidates) {
  int minDistance[kMaxColours];
  int bound = INT_MAX;
  for (int e = 0; e < palette.n; ++e) {
    int nearDistance = 0, farDistance = 0;
    for (int c = 0; c < 3; ++c) {
      const int value = palette.value[c][e], high = low[c] + kCellSpan;
      const int outside = std::max(low[c] - value, 0) + std::max(value - high, 0);
      const int far = std::max(value - low[c], high - value);
      nearDistance += outside * outside;
      farDistance += far * far;
    }
    minDistance[e] = nearDistance;
    bound = std::min(bound, farDistance);
  }
  int nCandidates = 0;
  for (int e = 0; e < palette.n; ++e) {
    if (minDistance[e] <= bound) candidates[nCandidates++] = static_cast<unsigned char>(e);
  }
  return nCandidates;
}

// Writes the nearest candidate of each key of the cell into table[key]. The
// candidates are tried in index order, each against the cell's 64 keys at
// once, and only a strictly smaller distance replaces the best so far: the
// first of equally near entries wins.
void NearestInCell(const PaletteEntry* palette, const unsigned char* candidates, int nCandidates,
                   const int low[3], ColourTable table) {
  int best[kCell][kCell][kCell], bestIndex[kCell][kCell][kCell];
  std::fill(&best[0][0][0], &best[0][0][0] + kCell * kCell * kCell, INT_MAX);
  std::fill(&bestIndex[0][0][0], &bestIndex[0][0][0] + kCell * kCell * kCell, 0);
  for (int i = 0; i < nCandidates; ++i) {
    const int e = candidates[i];
    int square[3][kCell];
    for (int c = 0; c < 3; ++c) {
      for (int k = 0; k < kCell; ++k) {
        const int d = palette[e][c] - (low[c] + 8 * k);
        square[c][k] = d * d;
      }
    }
    for (int k2 = 0; k2 < kCell; ++k2) {
      for (int k1 = 0; k1 < kCell; ++k1) {
        const int row = square[2][k2] + square[1][k1];
        int* rowBest = best[k2][k1];
        int* rowIndex = bestIndex[k2][k1];
        for (int k0 = 0; k0 < kCell; ++k0) {  // branch-free, so that it vectorises
          const int distance = row + square[0][k0];
          const bool closer = distance < rowBest[k0];
          rowBest[k0] = closer ? distance : rowBest[k0];
          rowIndex[k0] = closer ? e : rowIndex[k0];
        }
      }
    }
  }
  for (int k2 = 0; k2 < kCell; ++k2) {
    for (int k1 = 0; k1 < kCell; ++k1) {
      for (int k0 = 0; k0 < kCell; ++k0) {
        const int key = (low[0] / 8 + k0) | ((low[1] / 8 + k1) << 5) | ((low[2] / 8 + k2) << 10);
        table[key] = static_cast<uint32_t>(bestIndex[k2][k1][k0]);
      }
    }
  }
}

// Writes every key's nearest palette entry (the smallest squared distance,
// the lowest index among equals) into table[key]: the same answer as trying
// every entry for every key, with far fewer tries.
void FindNearestEntries(const PaletteEntry* palette, int n, ColourTable table) {
  PaletteChannels channels;
  channels.n = n;
  for (int e = 0; e < n; ++e) {
    for (int c = 0; c < 3; ++c) channels.value[c][e] = palette[e][c];
  }
  unsigned char candidates[kMaxColours];
  for (int v2 = 0; v2 < 256; v2 += kCell * 8) {
    for (int v1 = 0; v1 < 256; v1 += kCell * 8) {
      for (int v0 = 0; v0 < 256; v0 += kCell * 8) {
        const int low[3] = {v0, v1, v2};
        const int nCandidates = CellCandidates(channels, low, candidates);
        NearestInCell(palette, candidates, nCandidates, low, table);
      }
    }
  }
}

}  // namespace

void ClearColourTable(ColourTable table) { std::fill(table, table + kColourKeys, 0u); }

int CompareColours(uint16_t a, uint16_t b) {
  return ChannelValue(a, splitChannel) - ChannelValue(b, splitChannel);
}

void ComputeBoxBounds(ColourBox& box) {
  // On the 5-bit fields; channel values are the fields times 8.
  int min0 = 31, max0 = 0, min1 = 31, max1 = 0, min2 = 31, max2 = 0;
  for (int i = box.first; i <= box.last; ++i) {
    const int key = usedKeys[i];
    const int f0 = key & 31, f1 = (key >> 5) & 31, f2 = key >> 10;
    min0 = std::min(min0, f0);
    max0 = std::max(max0, f0);
    min1 = std::min(min1, f1);
    max1 = std::max(max1, f1);
    min2 = std::min(min2, f2);
    max2 = std::max(max2, f2);
  }
  if (box.first > box.last) {  // no key: the bounds keep their start values
    box.min0 = box.min1 = box.min2 = 255;
    box.max0 = box.max1 = box.max2 = 0;
    return;
  }
  box.min0 = static_cast<unsigned char>(min0 * 8);
  box.max0 = static_cast<unsigned char>(max0 * 8);
  box.min1 = static_cast<unsigned char>(min1 * 8);
  box.max1 = static_cast<unsigned char>(max1 * 8);
  box.min2 = static_cast<unsigned char>(min2 * 8);
  box.max2 = static_cast<unsigned char>(max2 * 8);
}

uint16_t MedianCut(ColourTable table, PaletteEntry* palette, int maxColours) {
  // The box table holds 256 boxes, no more.
  maxColours = std::min(maxColours, kMaxColours);

  int nUsed = 0;
  uint64_t total = 0;
  for (int key = 0; key < kColourKeys; ++key) {
    if (table[key] == 0) continue;
    usedKeys[nUsed++] = static_cast<uint16_t>(key);
    total += table[key];
  }
  // Nothing was counted: there is nothing to cut and no entry to map to.
  if (nUsed == 0) return 0;

  boxes[0] = ColourBox{0, static_cast<uint16_t>(nUsed - 1), total, 0, 0, 0, 0, 0, 0, 0};
  ComputeBoxBounds(boxes[0]);
  int nBoxes = 1;

  while (nBoxes < maxColours) {
    const int chosen = ChooseBox(nBoxes);
    if (chosen < 0) break;
    ColourBox& box = boxes[chosen];

    splitChannel = ChooseSplitChannel(box);
    SortBySplitChannel(box.first, box.last);

    // Both halves are non-empty: every key of the box counts at least 1.
    const uint64_t half = box.weight >> 1;
    uint64_t lowerWeight = 0;
    int cut = box.first;
    while (cut <= box.last - 1 && lowerWeight < half) {
      lowerWeight += table[usedKeys[cut]];
      ++cut;
    }

    ColourBox upper{static_cast<uint16_t>(cut), box.last, box.weight - lowerWeight,
                    box.level + 1, 0, 0, 0, 0, 0, 0};
    box.last = static_cast<uint16_t>(cut - 1);
    box.weight = lowerWeight;
    box.level += 1;
    ComputeBoxBounds(box);
    ComputeBoxBounds(upper);
    boxes[nBoxes++] = upper;
    if (nBoxes % 10 == 0) WriteProgressDot();
  }

  BuildPalette(table, palette, nBoxes);
  return static_cast<uint16_t>(nBoxes);
}

void BuildPalette(ColourTable table, PaletteEntry* palette, int n) {
  n = std::clamp(n, 0, kMaxColours);
  for (int b = 0; b < n; ++b) {
    const ColourBox& box = boxes[b];
    // Single-precision sums, rounded after each addition. Every product and
    // every sum is a whole number, so the mean truncates exactly.
    float sum[3] = {0.0f, 0.0f, 0.0f};
    for (int i = box.first; i <= box.last; ++i) {
      const uint16_t key = usedKeys[i];
      const uint64_t count = table[key];
      for (int c = 0; c < 3; ++c) {
        sum[c] = sum[c] + static_cast<float>(static_cast<uint64_t>(ChannelValue(key, c)) * count);
      }
    }
    // A box of no weight is one no cut made (BuildPalette called on its own,
    // before a cut or beyond its box count): black, not a division by zero.
    for (int c = 0; c < 3; ++c) {
      palette[b][c] = box.weight == 0
                          ? 0
                          : static_cast<unsigned char>(static_cast<uint64_t>(sum[c]) / box.weight);
    }
  }
  if (n == 0) return;

  // Every key is mapped, counted or not, so that a colour counted with
  // weight 0 (or not at all) still finds its nearest entry instead of entry 0.
  // The means are taken above: the counts are no longer needed.
  FindNearestEntries(palette, n, table);
  // One progress dot per ten boxes mapped: after boxes 0, 10, 20, ...
  for (int b = 0; b < n; b += 10) WriteProgressDot();
}
