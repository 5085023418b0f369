// Later family: a texture name the device does not know is looked up in the
// resource manager, where the bitmap widget and the font server have located
// it (2 a texture-pack record, 3 a BMP file, 4 a font image), and added.
#include "platform/raster/softdevice.h"

#include "resources/resourcemanager.h"

uint32_t SoftRasterDevice::LoadUnknown(const char* name) {
  const V_Name key(name);
  for (unsigned short type : {2, 3, 4}) {
    if (V_resource_manager.GetResourceIndex(type, key) < 0) continue;
    V_Resource* resource = V_resource_manager.GetResource(type, key);
    if (!resource) continue;
    uint32_t handle = kNoTexture;
    if (auto* image = dynamic_cast<V_BitmapResource*>(resource))
      handle = AddTexture(&image->GetBitmap(), key);
    // The device keeps its own copy of the texels.
    V_resource_manager.FreeResource(resource);
    if (handle != kNoTexture) return handle;
  }
  return kNoTexture;
}
