// Earlier build: the font server registers the font image with the device
// itself, as an alpha image, and then asks the device for its handle.
#include "base/BITMAP24/bitmap24.h"
#include "base/bitmap.h"
#include "scorer/fontserver_internal.h"
#include "scorer/rasterdevice.h"

namespace velto::scorer {

void RegisterFontImage(const V_Name& name, const V_BitMap24& image) {
  const V_BitMap alpha(V_BMT_Alpha, image);
  V_3D_raster_device->AddTexture(&alpha, name);
}

uint32_t FontTextureHandle(const V_Name& name) {
  return V_3D_raster_device->GetTextureHandle(name);
}

}  // namespace velto::scorer
