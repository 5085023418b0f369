// Stand-in for the renderer library Raster (libRaster_d.so in the later
// family, libRaster.so in the earlier one).
//
// What it fakes: the library's one export, the current renderer device
// V_3D_raster_device, and a device to put there. The device is a software
// device of our own (softdevice.h): it draws into an RGBA canvas of a
// settable size that can be saved as a 24-bit BMP file. It is installed when
// the library loads, so a host that does nothing else can draw.
//
// What it never does: no hardware, no depth buffer, no 3-D projection
// (triangles are filled in x and y only), no render-mode effects. Its one
// window is the one VRaster_Present shows the canvas in, on a display only.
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

// --- the canvas on the display (present.cpp) --------------------------------
// 1 when a display is in use (VRaster_Present shows windows), else 0.
VELTO_RASTER_C_API int VRaster_DisplayAvailable();
// Why a display that was asked for (DISPLAY, WAYLAND_DISPLAY or
// VELTO_DISPLAY=screen) could not be opened, naming it; empty when it was,
// or when none was asked for.
VELTO_RASTER_C_API const char* VRaster_DisplayError();
// Shows the canvas as it is now in the raster's window, one texel to a pixel,
// the window's client area sized to the canvas (the window opens at the
// first call and follows later canvas sizes). 1 when shown; 0 without a
// display, where nothing happens; -1 when the person has closed the window
// (it is gone; a later call opens a new one). Pumps the display's events.
VELTO_RASTER_C_API int VRaster_Present();
// The display's number of the window (for DInput_SetDisplayWindow), and its
// X window id (for tools that drive it from outside); 0 while there is none.
VELTO_RASTER_C_API unsigned int VRaster_PresentWindow();
VELTO_RASTER_C_API unsigned long long VRaster_PresentNativeId();
// 1 while the window has the display's keyboard focus.
VELTO_RASTER_C_API int VRaster_PresentFocused();
// Closes the window, if any.
VELTO_RASTER_C_API void VRaster_ClosePresent();
