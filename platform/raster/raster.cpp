// The Raster stand-in's export and its C functions (raster.h).
#include "platform/raster/raster.h"

#include "platform/raster/softdevice.h"

namespace {
SoftRasterDevice soft_device;
}  // namespace

// The address is a constant, so the software device is current before any
// initialiser of a library that links this one can draw.
V_3DRasterDevice* V_3D_raster_device = &soft_device;

SoftRasterDevice& SoftwareDevice() { return soft_device; }

int VRaster_SetCanvasSize(int w, int h) { return soft_device.SetCanvasSize(w, h) ? 1 : 0; }
int VRaster_GetCanvasWidth() { return soft_device.CanvasWidth(); }
int VRaster_GetCanvasHeight() { return soft_device.CanvasHeight(); }

void VRaster_Clear(int r, int g, int b) {
  soft_device.Clear(V_Color(static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                            static_cast<unsigned char>(b)));
}

int VRaster_GetPixel(int x, int y, unsigned char* rgb) {
  unsigned char rgba[4];
  if (!rgb || !soft_device.GetPixel(x, y, rgba)) return 0;
  rgb[0] = rgba[0];
  rgb[1] = rgba[1];
  rgb[2] = rgba[2];
  return 1;
}

int VRaster_SaveBMP(const char* path) { return path ? soft_device.SaveBMP(path) : 0; }
void VRaster_InstallSoftwareDevice() { V_3D_raster_device = &soft_device; }
void VRaster_ReleaseTextures() { soft_device.ReleaseTextures(); }
