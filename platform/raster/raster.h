// Stand-in for the renderer library Raster (libRaster_d.so in the later
// family, libRaster.so in the earlier one).
//
// What it fakes: the library's one export, the current renderer device
// V_3D_raster_device, and a device to put there. The device is a software
// device of our own (softdevice.h): it draws into an RGBA canvas of a
// settable size that can be saved as a 24-bit BMP file. It is installed when
// the library loads, so a host that does nothing else can draw.
//
// What it never does: no window, no hardware, no depth buffer, no 3-D
// projection (triangles are filled in x and y only), no render-mode effects.
//
// The plain C functions below let test programs and scripts (through ctypes)
// drive the software device.
#pragma once

#define VELTO_RASTER_C_API extern "C" __attribute__((visibility("default")))

// Gives the canvas w x h texels, all black, and makes the whole canvas the
// clip rectangle. 0 (nothing changed) for a size below 1 or above 16384.
VELTO_RASTER_C_API int VRaster_SetCanvasSize(int w, int h);
VELTO_RASTER_C_API int VRaster_GetCanvasWidth();
VELTO_RASTER_C_API int VRaster_GetCanvasHeight();
// Fills the whole canvas with one colour.
VELTO_RASTER_C_API void VRaster_Clear(int r, int g, int b);
// The canvas texel at (x, y) into rgb[0..2]; 0 when outside the canvas.
VELTO_RASTER_C_API int VRaster_GetPixel(int x, int y, unsigned char* rgb);
// Writes the canvas as a 24-bit BMP file; 1 when written.
VELTO_RASTER_C_API int VRaster_SaveBMP(const char* path);
// Makes the software device the current device (as at load time).
VELTO_RASTER_C_API void VRaster_InstallSoftwareDevice();
// Forgets every texture of the software device.
VELTO_RASTER_C_API void VRaster_ReleaseTextures();
