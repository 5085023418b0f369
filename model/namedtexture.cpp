/*
 * Builds a named texture: fills its n + 1 entries with defaults and, when a renderer device is
 * installed, looks up that device's handle for the texture's name.
 */
#include "model/namedtexture.h"

#include "scorer/rasterdevice.h"

V_NamedTexture::V_NamedTexture(const V_Name& name, const V_Name& texture, unsigned extra,
                               unsigned n)
    : V_NamedObj(name), Count(n), Texture(V_3DRasterDevice::kNoTexture), Extra(extra) {
  SetSize(n + 1, 0);
  for (uint32_t i = 0; i < count; ++i) {
    for (unsigned char& b : items[i].Bytes) b = 255;
    items[i].Value = 50.0f;
  }
  if (V_3D_raster_device) Texture = V_3D_raster_device->GetTextureHandle(texture);
}

V_NamedTexture::~V_NamedTexture() = default;
