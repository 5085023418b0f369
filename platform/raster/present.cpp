// The raster's window on the display (raster.h): the software canvas shown
// one texel to a pixel. The window belongs to the thread that opened it,
// which pumps its events in VRaster_Present.
#include "platform/display/display.h"
#include "platform/raster/raster.h"
#include "platform/raster/softdevice.h"

#include <cstddef>
#include <string>

namespace {

struct PresentWindow {
  display::WindowId window = 0;
  int width = 0;
  int height = 0;
  // Set by OnWindowEvent; VRaster_Present then reports -1 once and Close resets it.
  bool closed = false;  // the person pressed the close button
  // Kept between calls and reallocated only when the canvas size changes.
  display::Canvas pixels;
};

PresentWindow& ThePresentWindow() {
  // One window for the whole process, shared by every VRaster_ function below.
  static PresentWindow present;
  return present;
}

void OnWindowEvent(const display::Event& e, void* context) {
  if (e.kind == display::EventKind::Close) static_cast<PresentWindow*>(context)->closed = true;
}

void Close(PresentWindow& p) {
  if (p.window) {
    // The handler, whose context is this PresentWindow, is detached before the window goes.
    display::SetWindowHandler(p.window, nullptr, nullptr);
    display::DestroyWindow(p.window);
  }
  p.window = 0;
  p.width = p.height = 0;
  // Clearing the flag and the window lets the next VRaster_Present open a fresh window.
  p.closed = false;
}

bool Open(PresentWindow& p, int w, int h) {
  display::WindowSpec spec;
  spec.title = "Velto";
  spec.x = 64;
  spec.y = 64;
  spec.width = w;
  spec.height = h;
  spec.visible = true;
  spec.resizable = false;
  p.window = display::CreateWindow(spec);
  if (!p.window) return false;
  p.width = w;
  p.height = h;
  display::SetWindowHandler(p.window, OnWindowEvent, &p);
  display::RaiseWindow(p.window);
  display::FocusWindow(p.window);
  return true;
}

}  // namespace

int VRaster_DisplayAvailable() {
  display::Start();
  return display::CurrentMode() == display::Mode::Screen ? 1 : 0;
}

const char* VRaster_DisplayError() {
  // The display chooses its driver once: the reason never changes.
  static const std::string error = display::StartError();
  return error.c_str();
}

int VRaster_Present() {
  if (!VRaster_DisplayAvailable()) return 0;
  PresentWindow& p = ThePresentWindow();
  // Pumped before drawing, so a close pressed since the last call is seen first.
  display::Pump();
  if (p.closed) {
    Close(p);
    return -1;
  }
  const SoftRasterDevice& device = SoftwareDevice();
  const int w = device.CanvasWidth(), h = device.CanvasHeight();
  if (!p.window) {
    // A failed open returns 0, as without a display; the next call tries again.
    if (!Open(p, w, h)) return 0;
  } else if (w != p.width || h != p.height) {
    display::Rect r = display::GetWindowRect(p.window);
    r.width = w;
    r.height = h;
    // The window follows the canvas size, keeping its position from GetWindowRect.
    display::SetWindowRect(p.window, r);
    p.width = w;
    p.height = h;
  }
  if (p.pixels.width != w || p.pixels.height != h) p.pixels.Resize(w, h, 0);
  const unsigned char* texel = device.CanvasTexels();
  const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  uint32_t* out = p.pixels.pixels.data();
  // Texels are four bytes, RGBA, and the alpha byte is dropped; a 640 x 480 canvas reads 307200
  // texels, 1228800 bytes.
  for (std::size_t i = 0; i < count; ++i, texel += 4)
    out[i] = display::Rgb(texel[0], texel[1], texel[2]);
  display::Present(p.window, p.pixels, p.pixels.Bounds());
  return 1;
}

unsigned int VRaster_PresentWindow() { return ThePresentWindow().window; }

unsigned long long VRaster_PresentNativeId() {
  const PresentWindow& p = ThePresentWindow();
  return p.window ? display::NativeId(p.window) : 0;
}

int VRaster_PresentFocused() {
  const PresentWindow& p = ThePresentWindow();
  // 0 while there is no window, even when the display has a keyboard focus.
  return p.window && display::KeyboardFocus() == p.window ? 1 : 0;
}

void VRaster_ClosePresent() { Close(ThePresentWindow()); }
