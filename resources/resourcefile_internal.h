// Internal to the resource code: the checked walk over pack records that
// the record reader and the resource manager share, and the size of a
// bitmap's stream form.
#pragma once

#include "base/name.h"

#include <cstdint>

class V_IDataFile;

struct V_RecordHead {
  int32_t position = 0;  // of the record's first byte
  uint16_t type = 0;
  uint32_t checksum = 0;
  uint32_t size = 0;
  V_Name name;
  uint64_t bitmapBytes = 0;  // what the body's own bitmap head says it takes
};

enum class V_RecordFault {
  kNone,
  kMissing,      // the file ends where the record should start
  kCutShort,     // head, name or body run past the end of the file
  kUnskippable,  // not a bitmap record: its length cannot be told
  kMismatched,   // the body's bitmap does not take the size the head says
};

// Reads the head and the name of the record at the read position and checks
// that the body lies in the file and that its bitmap head agrees with the
// size (the size is where every reader finds the next record); the stream
// then stands at the body. On a
// fault the stream position is unspecified and the walk must stop.
V_RecordFault ReadRecordHead(V_IDataFile& file, V_RecordHead& head);

// The bytes of the stream form of a bitmap of that head: 12, the texels and
// the palette of types 1 and 3; UINT64_MAX when that does not fit 64 bits.
uint64_t BitmapStreamSize(uint32_t type, uint32_t width, uint32_t height);

// The end of a line that says why a walk stopped: "is cut short.\n" etc.
const char* DescribeFault(V_RecordFault fault, const V_RecordHead& head);
