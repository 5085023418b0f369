// Later build: the resource manager locates the font image (type 4) under
// the font's name, and the device loads it from there when asked.
#include "base/BITMAP24/bitmap24.h"
#include "resources/resourcemanager.h"
#include "scorer/fontserver_internal.h"
#include "scorer/rasterdevice.h"

namespace velto::scorer {

void RegisterFontImage(const V_Name& name, const V_BitMap24&) {
  V_resource_manager.LocateResourceIn(name, &name, 4);
}

uint32_t FontTextureHandle(const V_Name& name) {
  return V_3D_raster_device->GetTextureHandle(name);
}

}  // namespace velto::scorer
