// Median-cut colour quantizer of the texture tool.
//
// Turns a weighted histogram of 15-bit colours into a palette of at most 256
// colours, then rewrites the same table so that it gives, for every 15-bit
// colour, the index of its nearest palette entry. The calling order is:
//
//   ClearColourTable, any number of AddColour, one MedianCut, then any number
//   of GetColourIndex.
//
// The colour table is the caller's. MedianCut works in process-wide tables
// (the used-key list, the box table and the split channel), so only one
// MedianCut may run at a time in a process. Nothing is allocated and nothing
// is reported to mout; progress dots go to standard error.
#pragma once

#include <cstdint>

// A colour key holds a 24-bit colour reduced to 5 bits per channel: bits 0-4
// are channel 0 (red) >> 3, bits 5-9 channel 1 (green) >> 3, bits 10-14
// channel 2 (blue) >> 3. The channel value of a key is its 5-bit field times 8
// (0, 8, ..., 248); every comparison, range, mean and distance of the
// quantizer works on channel values.
inline constexpr int kColourKeys = 32768;
// The size of the box table, and so of the palette.
inline constexpr int kMaxColours = 256;

// One entry per key. While counting, an entry is the weighted count of its key
// modulo 2^32 (a count of exactly 0 means the key is not used). After
// MedianCut, every entry holds the index of its key's nearest palette entry.
using ColourTable = uint32_t[kColourKeys];

// 8-bit means per channel, channel 0 first.
using PaletteEntry = unsigned char[3];

// A stretch [first, last] of the used-key list with its summed weight, the
// number of splits that produced it and the channel-value bounds of its keys.
struct ColourBox {
  uint16_t first;
  uint16_t last;
  // Sums of 32-bit counts need more than 32 bits.
  uint64_t weight;
  int32_t level;
  unsigned char min0, max0, min1, max1, min2, max2;
};

inline uint16_t ColourKey(unsigned char c0, unsigned char c1, unsigned char c2) {
  return static_cast<uint16_t>((c0 >> 3) | ((c1 >> 3) << 5) | ((c2 >> 3) << 10));
}

// The channel value (0, 8, ..., 248) of channel 0, 1 or 2 of a key.
inline int ChannelValue(uint16_t key, int channel) {
  return ((key >> (5 * channel)) & 31) << 3;
}

void ClearColourTable(ColourTable table);

// Adds weight to the count of the colour's key; a negative weight subtracts.
inline void AddColour(ColourTable table, unsigned char c0, unsigned char c1,
                      unsigned char c2, int32_t weight) {
  table[ColourKey(c0, c1, c2)] += static_cast<uint32_t>(weight);
}

// Cuts the histogram into at most maxColours boxes (a maximum above 256 is
// taken as 256), writes one palette entry per box, turns the table into the
// index table and returns the number of colours. Palette entries from that
// number up are left as they were. An empty histogram gives 0 colours and
// leaves the table and the palette as they were.
uint16_t MedianCut(ColourTable table, PaletteEntry* palette, int maxColours);

// The palette index of a colour, once MedianCut has run.
inline unsigned char GetColourIndex(const ColourTable table, unsigned char c0,
                                    unsigned char c1, unsigned char c2) {
  return static_cast<unsigned char>(table[ColourKey(c0, c1, c2)] & 0xFF);
}

// Sets the six bounds of a box from the keys between its first and last index
// in the used-key list.
void ComputeBoxBounds(ColourBox& box);

// Writes the means of the first n boxes into palette[0 .. n-1] (black for a
// box of weight 0), then maps every key of the table to its nearest entry:
// the lowest index among the entries at the smallest squared distance.
void BuildPalette(ColourTable table, PaletteEntry* palette, int n);

// The sort order of a split: the channel value of a minus that of b, for the
// current split channel.
int CompareColours(uint16_t a, uint16_t b);
