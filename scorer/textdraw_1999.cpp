// Earlier build: text widgets are always sized to their text and draw every
// line centred, without background, scale, flags or clipping. The rectangle
// part is drawn twice in every frame, as the earlier library did (kept: it
// changes only how a translucent rectangle blends).
#include "base/DEBUG/message.h"
#include "scorer/int_range.h"
#include "scorer/rasterdevice.h"
#include "scorer/textwidget.h"
#include "scorer/widgetwalk.h"

void V_TextWidget::DefDraw(int px, int py, float t) {
  if (!Visible) return;
  velto::scorer::WidgetWalk walk;
  V_RectWidget::DefDraw(px, py, t);
  switch (orientation) {
    case V_TEXT_Horizontal: DrawHorizontalText(px, py, t); break;
    case V_TEXT_Vertical: DrawVerticalText(px, py, t); break;
    default: mout << "Error V_TextWidget::Draw() -> Undefined case.\n";
  }
}

using velto::scorer::ClampToInt;

void V_TextWidget::DrawHorizontalText(int px, int py, float) {
  DrawRectangle(px, py, ClampToInt(static_cast<double>(px) + width),
                ClampToInt(static_cast<double>(py) + height));
  if (!font) return;
  V_3D_raster_device->SetFont(font);
  V_3D_raster_device->SetTextColor(color);
  V_3D_raster_device->SetTextAlpha(alpha);
  const int lineHeight = font->GetHeight('H');
  for (uint32_t i = 0; i < lines.nelements; ++i) {
    const V_Name& line = *lines[i];
    const float lx = static_cast<float>(px) + static_cast<float>(width - LineWidth(line)) * 0.5f;
    V_3D_raster_device->MoveTo(ClampToInt(lx),
                               ClampToInt(static_cast<double>(py) + static_cast<double>(i) * lineHeight));
    V_3D_raster_device->DrawText(line.String());
  }
}
