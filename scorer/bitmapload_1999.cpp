// Earlier build: bitmap widgets read a missing image themselves and register
// it with the renderer device (no resource manager); labels lie under the
// image.
#include "base/BITMAP24/bitmap24.h"
#include "base/DEBUG/message.h"
#include "base/bitmap.h"
#include "base/datafile.h"
#include "scorer/bitmapwidget.h"
#include "scorer/rasterdevice.h"
#include "scorer/widgetwalk.h"

V_BitmapWidget::V_BitmapWidget(V_Widget* parentWidget, const char* name, int w, int h,
                               const V_Name& bitmapName, const V_Name& file)
    : V_Widget(parentWidget, name, w, h, -1, -1), bitmap(kNoBitmap) {
  baseAlpha = 1.0f;
  bitmap = V_3D_raster_device->GetTextureHandle(bitmapName);
  if (file.String()[0] == '\0' || bitmap != kNoBitmap) return;
  V_IDataFile f(file, 0x8000);
  if (!f.OK()) {
    // The handle used to become 0 here, which names the device's first
    // texture: a picture that is not this widget's. It stays unknown.
    mout << "V_BitmapWidget::V_BitmapWidget() -> Error opening file.\n";
    return;
  }
  V_BitMap24 image(0, 0);
  f >> image;
  const V_BitMap texels(V_BMT_TrueColour, image);
  bitmap = V_3D_raster_device->AddTexture(&texels, bitmapName);
}

void V_BitmapWidget::DefDraw(int px, int py, float t) {
  if (!Visible) return;
  velto::scorer::WidgetWalk walk;
  V_Widget::DefDraw(px, py, t);
  V_3D_raster_device->MoveTo(px, py);
  V_3D_raster_device->SetColor(color);
  V_3D_raster_device->SetAlpha(alpha);
  V_3D_raster_device->DrawBitmap(bitmap, width, height);
}
