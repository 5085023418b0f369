// Rectangle widgets (rectwidget.h).
#include "scorer/rectwidget.h"

#include "base/DEBUG/message.h"
#include "scorer/int_range.h"
#include "scorer/rasterdevice.h"
#include "scorer/widgetwalk.h"

// Border and Solid both start at 0, so DrawRectangle draws nothing until SetSolid or SetBorder
// turns a part on. The coordinates 0, 0, 1, 1 map the whole texture.
V_RectWidget::V_RectWidget(V_Widget* parentWidget, const char* name, int w, int h)
    : V_Widget(parentWidget, name, w, h, -1, -1),
      borderColor(255, 255, 255),
      Border(0),
      Solid(0),
      bitmap(kNoBitmap),
      coords{0.0f, 0.0f, 1.0f, 1.0f} {}

V_RectWidget::~V_RectWidget() = default;

unsigned V_RectWidget::SetSize(V_WidgetSize w, V_WidgetSize h) {
  width = w;
  height = h;
  return 1;
}

// At (10, 20), a 30 x 5 widget passes (10, 20, 40, 25), which FillRect covers as [10, 40) x [20,
// 25). A hidden widget draws neither its labels nor its rectangle.
void V_RectWidget::DefDraw(int px, int py, float t) {
  velto::scorer::WidgetWalk walk;
  if (!Visible) return;
  V_Widget::DefDraw(px, py, t);
  DrawRectangle(px, py, velto::scorer::ClampToInt(static_cast<float>(px) + width),
                velto::scorer::ClampToInt(static_cast<float>(py) + height));
}

// The outline is drawn after the fill so it stays on top. SetAlpha is called only for the fill, so
// the border uses whatever alpha the device last had.
void V_RectWidget::DrawRectangle(int x0, int y0, int x1, int y1) {
  if (Solid) {
    V_3D_raster_device->SetAlpha(alpha);
    V_3D_raster_device->SetFillColor(color);
    if (bitmap == kNoBitmap) {
      V_3D_raster_device->FillRect(x0, y0, x1, y1);
    } else {
      V_3D_raster_device->SetTexture(bitmap);
      // A textured fill switches the device to V_RENDER_Textured and does not switch it back.
      V_3D_raster_device->SetRenderMode(V_RENDER_Textured);
      V_3D_raster_device->DrawTexturedRect(x0, y0, x1, y1, coords[0], coords[1], coords[2],
                                           coords[3]);
    }
  }
  if (Border) {
    V_3D_raster_device->SetColor(borderColor);
    V_3D_raster_device->DrawRect(x0, y0, x1, y1);
  }
}

// A null name is looked up, and reported, as an empty string.
unsigned V_RectWidget::SetBitmap(const char* name) {
  const uint32_t handle = V_3D_raster_device->GetTextureHandle(name ? name : "");
  if (handle == kNoBitmap) {
    mout << vararg("V_RectWidget::SetBitmap() -> Error locating bitmap %s.\n", name ? name : "");
    return 0;
  }
  bitmap = handle;
  return 1;
}

unsigned V_RectWidget::SetBitmapIndex(unsigned long handle) {
  bitmap = static_cast<uint32_t>(handle);
  return 1;
}

void V_RectWidget::SetBitmapCoords(float ua, float va, float ub, float vb) {
  coords[0] = ua;
  coords[1] = va;
  coords[2] = ub;
  coords[3] = vb;
}

void V_RectWidget::GetBitmapCoords(float& ua, float& va, float& ub, float& vb) const {
  ua = coords[0];
  va = coords[1];
  ub = coords[2];
  vb = coords[3];
}

void V_RectWidget::SetBorderColor(const V_Color& c) { borderColor = c; }

// Each component is converted to unsigned char, so values outside 0 to 255 wrap modulo 256: 256
// becomes 0 and -1 becomes 255.
void V_RectWidget::SetBorderColor(int r, int g, int b) {
  borderColor = V_Color(static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                        static_cast<unsigned char>(b));
}

void V_RectWidget::GetBorderColor(int* r, int* g, int* b) const {
  *r = borderColor.r;
  *g = borderColor.g;
  *b = borderColor.b;
}

V_Color V_RectWidget::GetBorderColor() const { return borderColor; }
void V_RectWidget::SetBorder(int b) { Border = b; }
int V_RectWidget::GetBorder() const { return Border; }
void V_RectWidget::SetSolid(int s) { Solid = s; }
int V_RectWidget::GetSolid() const { return Solid; }

#ifndef VELTO_EARLIER_HUD
V_RectWidget* CreateRectWidgetFromPtr(unsigned long p) {
  return reinterpret_cast<V_RectWidget*>(p);
}
#endif
