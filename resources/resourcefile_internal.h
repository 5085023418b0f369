// Internal to the resource code: the checked walk over pack records that
// the record reader and the resource manager share, and the size of a
// bitmap's stream form.
#pragma once

#include "base/name.h"

#include <cstdint>

class V_IDataFile;

struct V_RecordHead {
  int32_t position;  // of the record's first byte
  uint16_t type;
  uint32_t checksum;
  uint32_t size;
  V_Name name;
};

enum class V_RecordFault {
  kNone,
  kMissing,      // the file ends where the record should start
  kCutShort,     // head, name or body run past the end of the file
  kUnskippable,  // not a bitmap record: its length cannot be told
};

// Reads the head and the name of the record at the read position and checks
// that the body lies in the file; the stream then stands at the body. On a
// fault the stream position is unspecified and the walk must stop.
V_RecordFault ReadRecordHead(V_IDataFile& file, V_RecordHead& head);

// The bytes of the stream form of a bitmap of that head: 12, the texels and
// the palette of types 1 and 3; UINT64_MAX when that does not fit 64 bits.
uint64_t BitmapStreamSize(uint32_t type, uint32_t width, uint32_t height);

// The end of a line that says why a walk stopped: "is cut short.\n" etc.
const char* DescribeFault(V_RecordFault fault, const V_RecordHead& head);
