// One job record of the texture tool: the layout that the scripting module
// Vtexxc builds and that the tool's processing operations read (and copy
// before they return). The three texts live on the C heap.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" {

struct BitmapData {
  char* InternalName;  // the name the resulting bitmap resource gets
  char* BMPName;       // path of the 24-bit source image
  char* BMPName2;      // path of the image whose first channel becomes alpha; may be null
  int32_t Weight;      // weight of the image's colours when a palette is cut
};

}

// The tool and the module make and free records the same way: C-heap copies
// of the texts.
inline void FreeBitmapData(BitmapData* record) {
  if (!record) return;
  std::free(record->InternalName);
  std::free(record->BMPName);
  std::free(record->BMPName2);
  std::free(record);
}

// A record of copies of the texts (a null text stays null); null when the
// heap refuses.
inline BitmapData* NewBitmapData(const char* internalName, const char* bmpName, int32_t weight,
                                 const char* bmpName2) {
  auto* record = static_cast<BitmapData*>(std::calloc(1, sizeof(BitmapData)));
  if (!record) return nullptr;
  record->InternalName = internalName ? strdup(internalName) : nullptr;
  record->BMPName = bmpName ? strdup(bmpName) : nullptr;
  record->Weight = weight;
  record->BMPName2 = bmpName2 ? strdup(bmpName2) : nullptr;
  if ((internalName && !record->InternalName) || (bmpName && !record->BMPName) ||
      (bmpName2 && !record->BMPName2)) {
    FreeBitmapData(record);
    return nullptr;
  }
  return record;
}
