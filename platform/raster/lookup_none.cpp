// Earlier family: no resource manager; the widget library registers its
// images itself, so an unknown name stays unknown.
#include "platform/raster/softdevice.h"

uint32_t SoftRasterDevice::LoadUnknown(const char*) { return kNoTexture; }
