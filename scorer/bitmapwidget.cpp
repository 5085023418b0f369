// Bitmap widgets (bitmapwidget.h): what both builds share.
#include "scorer/bitmapwidget.h"

#include "base/DEBUG/message.h"
#include "scorer/rasterdevice.h"

// An argument of -1 converts to kNoBitmap, so such a widget has no texture until SetBitmap
// succeeds.
V_BitmapWidget::V_BitmapWidget(V_Widget* parentWidget, const char* name, int w, int h, int handle)
    : V_Widget(parentWidget, name, w, h, -1, -1), bitmap(static_cast<uint32_t>(handle)) {
  baseAlpha = 1.0f;
  alpha = 1.0f;
}

V_BitmapWidget::~V_BitmapWidget() = default;

unsigned V_BitmapWidget::SetSize(V_WidgetSize w, V_WidgetSize h) {
  width = w;
  height = h;
  return 1;
}

unsigned V_BitmapWidget::SetBitmap(const char* name) {
  const uint32_t handle = V_3D_raster_device->GetTextureHandle(name ? name : "");
  // On a failed lookup the widget keeps the texture it had, and a null name is looked up as the
  // empty string.
  if (handle == kNoBitmap) {
    mout << vararg("V_BitmapWidget::SetBitmap() -> Error locating bitmap %s.\n", name ? name : "");
    return 0;
  }
  bitmap = handle;
  return 1;
}
