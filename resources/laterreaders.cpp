// The later base library locates images for the widget library and loads
// them itself: bitmap records of texture packs (type 2), BMP files (type 3)
// and font images (type 4), all as bitmap resources.
#include "resources/resourcefile.h"

namespace {

const bool kReadersRegistered = [] {
  SetResourceReader(2, ReadBitmapRecord);
  SetResourceReader(3, ReadBitmapFile);
  SetResourceReader(4, ReadBitmapFile);
  return true;
}();

}  // namespace
