// A program that carries the resource archive registers its record readers:
// like the texture tool, these tests read bitmap records (type 2).
#include "resources/resourcefile.h"

namespace {
const bool kRegistered = (SetResourceReader(2, ReadBitmapRecord), true);
}  // namespace
