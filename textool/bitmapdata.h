// One job record of the texture tool: the layout that the scripting module
// Vtexxc builds and that the tool's processing operations read (and copy
// before they return). The three texts live on the C heap.
#pragma once

#include <cstdint>

extern "C" {

struct BitmapData {
  char* InternalName;  // the name the resulting bitmap resource gets
  char* BMPName;       // path of the 24-bit source image
  char* BMPName2;      // path of the image whose first channel becomes alpha; may be null
  int32_t Weight;      // weight of the image's colours when a palette is cut
};

}
