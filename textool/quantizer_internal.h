// Internal to the quantizer: its process-wide working tables, visible to
// quantizer.cpp and to the quantizer's tests only.
#pragma once

#include "textool/quantizer.h"

namespace quantizer_internal {

// The keys whose count is non-zero, in ascending order once MedianCut has
// walked the table; each split reorders its box's stretch in place.
extern uint16_t usedKeys[kColourKeys];
// The boxes of the last MedianCut, in box-table order.
extern ColourBox boxes[kMaxColours];
// The channel (0, 1 or 2) by which CompareColours orders keys.
extern int splitChannel;

}  // namespace quantizer_internal
