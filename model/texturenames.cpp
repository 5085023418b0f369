// The texture-name link of VOD files to the installed renderer device.
#include "model/objdscr.h"
#include "model/objdscr_internal.h"
#include "scorer/rasterdevice.h"

namespace velto::model {

V_Name TextureNameOfHandle(uint32_t handle) {
  // The unknown handle has no name: asking the device for it would ask for
  // a name it never issued.
  V_3DRasterDevice* device = V_3D_raster_device;
  if (!device || handle == V_3DRasterDevice::kNoTexture) return V_Name();
  const char* name = device->GetTextureName(handle);
  return V_Name(name ? name : "");
}

uint32_t TextureHandleOfName(const V_Name& name) {
  V_3DRasterDevice* device = V_3D_raster_device;
  return device ? device->GetTextureHandle(name) : 0;
}

}  // namespace velto::model
