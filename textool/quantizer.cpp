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

void WriteProgressDot() { std::fputc('.', stderr); }

// Finds the nearest palette entry of a key: the smallest squared distance,
// the lowest index among equals. The entries are visited in order of channel
// 0, outwards from the key's own channel-0 value, and each direction stops
// once channel 0 alone is farther than the best distance found, which gives
// the same answer as trying every entry.
class NearestEntrySearch {
public:
  NearestEntrySearch(const PaletteEntry* palette, int n) : n_(n) {
    for (int i = 0; i < n; ++i) order_[i] = static_cast<unsigned char>(i);
    std::stable_sort(order_, order_ + n, [palette](unsigned char a, unsigned char b) {
      return palette[a][0] < palette[b][0];
    });
    for (int i = 0; i < n; ++i) {
      const unsigned char* entry = palette[order_[i]];
      c0_[i] = entry[0];
      c1_[i] = entry[1];
      c2_[i] = entry[2];
    }
    // start_[v] is the first position whose channel 0 is at least the channel
    // value 8 * v.
    int pos = 0;
    for (int v = 0; v < 32; ++v) {
      while (pos < n && c0_[pos] < v * 8) ++pos;
      start_[v] = pos;
    }
  }

  unsigned char Find(uint16_t key) const {
    const int v0 = ChannelValue(key, 0), v1 = ChannelValue(key, 1), v2 = ChannelValue(key, 2);
    int best = INT_MAX;
    int bestIndex = 0;
    auto consider = [&](int pos, int d0) {
      const int d1 = c1_[pos] - v1, d2 = c2_[pos] - v2;
      const int distance = d0 * d0 + d1 * d1 + d2 * d2;
      const int index = order_[pos];
      if (distance < best || (distance == best && index < bestIndex)) {
        best = distance;
        bestIndex = index;
      }
    };
    int up = start_[v0 >> 3], down = up - 1;
    while (up < n_ || down >= 0) {
      if (up < n_) {
        const int d0 = c0_[up] - v0;
        if (d0 * d0 > best) {
          up = n_;
        } else {
          consider(up, d0);
          ++up;
        }
      }
      if (down >= 0) {
        const int d0 = v0 - c0_[down];
        if (d0 * d0 > best) {
          down = -1;
        } else {
          consider(down, d0);
          --down;
        }
      }
    }
    return static_cast<unsigned char>(bestIndex);
  }

private:
  int n_;
  unsigned char order_[kMaxColours];
  int c0_[kMaxColours], c1_[kMaxColours], c2_[kMaxColours];
  int start_[32];
};

}  // namespace

void ClearColourTable(ColourTable table) { std::fill(table, table + kColourKeys, 0u); }

int CompareColours(uint16_t a, uint16_t b) {
  return ChannelValue(a, splitChannel) - ChannelValue(b, splitChannel);
}

void ComputeBoxBounds(ColourBox& box) {
  int min[3] = {255, 255, 255}, max[3] = {0, 0, 0};
  for (int i = box.first; i <= box.last; ++i) {
    for (int c = 0; c < 3; ++c) {
      const int value = ChannelValue(usedKeys[i], c);
      min[c] = std::min(min[c], value);
      max[c] = std::max(max[c], value);
    }
  }
  box.min0 = static_cast<unsigned char>(min[0]);
  box.max0 = static_cast<unsigned char>(max[0]);
  box.min1 = static_cast<unsigned char>(min[1]);
  box.max1 = static_cast<unsigned char>(max[1]);
  box.min2 = static_cast<unsigned char>(min[2]);
  box.max2 = static_cast<unsigned char>(max[2]);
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
    // A stable sort: keys of equal channel value keep their order, so a
    // histogram gives the same palette on every run and machine.
    std::stable_sort(usedKeys + box.first, usedKeys + box.last + 1,
                     [](uint16_t a, uint16_t b) { return CompareColours(a, b) < 0; });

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
    for (int c = 0; c < 3; ++c) {
      palette[b][c] = static_cast<unsigned char>(static_cast<uint64_t>(sum[c]) / box.weight);
    }
  }
  if (n == 0) return;

  const NearestEntrySearch search(palette, n);
  // Keys that were not counted are mapped too, so that a colour counted with
  // weight 0 (or not at all) still finds its nearest entry instead of entry 0.
  // Their entries are 0 until now; the counted keys follow box by box.
  for (int key = 0; key < kColourKeys; ++key) {
    if (table[key] == 0) table[key] = search.Find(static_cast<uint16_t>(key));
  }
  for (int b = 0; b < n; ++b) {
    const ColourBox& box = boxes[b];
    for (int i = box.first; i <= box.last; ++i) table[usedKeys[i]] = search.Find(usedKeys[i]);
    if (b % 10 == 0) WriteProgressDot();
  }
}
