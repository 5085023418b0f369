// Later build: bitmap widgets find their texture by name, or have the
// resource manager locate the file, and draw the labels over the image.
#include "base/DEBUG/message.h"
#include "resources/resourcemanager.h"
#include "scorer/bitmapwidget.h"
#include "scorer/int_range.h"
#include "scorer/rasterdevice.h"
#include "scorer/widgetwalk.h"

#include <cctype>
#include <cstring>

namespace {

// Whether the file name ends in ext (four characters), without regard to case.
bool EndsWith(const V_Name& file, const char* ext) {
  const size_t n = std::strlen(file.String());
  if (n < 4) return false;
  const char* tail = file.String() + n - 4;
  for (int i = 0; i < 4; ++i)
    if (std::tolower(static_cast<unsigned char>(tail[i])) != ext[i]) return false;
  return true;
}

}  // namespace

V_BitmapWidget::V_BitmapWidget(V_Widget* parentWidget, const char* name, int w, int h,
                               const V_Name& bitmapName, const V_Name& file)
    : V_Widget(parentWidget, name, w, h, -1, -1), bitmap(kNoBitmap) {
  baseAlpha = 1.0f;
  bitmap = V_3D_raster_device->GetTextureHandle(bitmapName);
  if (file.String()[0] == '\0' || bitmap != kNoBitmap) return;
  int type = 0;
  if (EndsWith(file, ".bmp")) {
    type = 3;
  } else if (EndsWith(file, ".mmp")) {
    type = 2;
  } else {
    mout << "V_BitmapWidget::V_BitmapWidget() -> Error recognising filetype.\n";
    return;
  }
  V_resource_manager.LocateResourceIn(file, &bitmapName, type);
  bitmap = V_3D_raster_device->GetTextureHandle(bitmapName);
}

void V_BitmapWidget::DefDraw(int px, int py, float t) {
  if (!Visible) return;
  velto::scorer::WidgetWalk walk;
  V_3D_raster_device->MoveTo(static_cast<float>(px), static_cast<float>(py));
  V_3D_raster_device->SetColor(color);
  V_3D_raster_device->SetAlpha(alpha);
  V_3D_raster_device->SetRenderMode(V_RENDER_Bitmap);
  V_3D_raster_device->DrawBitmap(bitmap, velto::scorer::ClampToInt(width), velto::scorer::ClampToInt(height));
  V_Widget::DefDraw(px, py, t);
}
