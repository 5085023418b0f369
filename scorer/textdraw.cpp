// Later build: text widgets with a background, justification, a text
// origin and automatic sizing, drawn with the device's text flags.
#include "base/DEBUG/message.h"
#include "scorer/int_range.h"
#include "scorer/rasterdevice.h"
#include "scorer/textwidget.h"
#include "scorer/widgetwalk.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kEpsilon = 0.000001f;
}  // namespace

using velto::scorer::ClampToInt;

// Reports the widget's text size, as SplitLines last recorded it in initWidth and initHeight,
// times the current scale factors. It always returns 1.
unsigned V_TextWidget::GetSize(float& w, float& h) const {
  w = initWidth * scaleX;
  h = initHeight * scaleY;
  return 1;
}

// Factors below kEpsilon, and a pair within kEpsilon of 1 on both axes, change nothing. The walk
// object spans the re-split and the base resize, so a widget that a size-changed script deletes
// meanwhile is freed only when the walk ends.
void V_TextWidget::DefSizeChanged(float sx, float sy) {
  if (sx < kEpsilon || sy < kEpsilon) return;
  if (std::fabs(sx - 1.0f) < kEpsilon && std::fabs(sy - 1.0f) < kEpsilon) return;
  velto::scorer::WidgetWalk walk;
  SplitLines();
  V_Widget::DefSizeChanged(sx, sy);
}


void V_TextWidget::SetBackgroundColor(const V_Color& c) { backgroundColor = c; }

// Each value is converted to unsigned char, which wraps it modulo 256: 300 becomes 44, and -1
// becomes 255.
void V_TextWidget::SetBackgroundColor(int r, int g, int b) {
  backgroundColor = V_Color(static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                            static_cast<unsigned char>(b));
}

void V_TextWidget::GetBackgroundColor(int* r, int* g, int* b) const {
  *r = backgroundColor.r;
  *g = backgroundColor.g;
  *b = backgroundColor.b;
}

V_Color V_TextWidget::GetBackgroundColor() const { return backgroundColor; }
void V_TextWidget::SetBackgroundAlpha(float a) { backgroundAlpha = a; }
float V_TextWidget::GetBackgroundAlpha() const { return backgroundAlpha; }
void V_TextWidget::SetJustification(V_HJustification j) { justification = j; }
V_TextWidget::V_HJustification V_TextWidget::GetJustification() const { return justification; }

// The line's drawn width is lineWidth times scaleX. For example, with x 10, width 100 and a
// 40-pixel line at scale 1, centring gives 10 + 30 = 40 and right justification gives 70.
int V_TextWidget::GetXPos(int x, int lineWidth) {
  const float drawn = static_cast<float>(lineWidth) * scaleX;
  switch (justification) {
    case V_TEXT_Left: return x;
    case V_TEXT_HCenter: return ClampToInt(static_cast<float>(x) + (width - drawn) * 0.5f);
    case V_TEXT_Right: return ClampToInt(static_cast<float>(x) + width - drawn);
    default:
      // Placed as V_TEXT_Left.
      mout << "Error V_TextWidget::GetXPos() -> Undefined case.\n";
      return x;
  }
}

// This centres textHeight in the widget height: y 5, height 50 and textHeight 30 give 15.
// DrawHorizontalText passes the height itself, so there it returns y.
int V_TextWidget::GetYPos(int y, int textHeight) {
  return ClampToInt(static_cast<float>(y) + (height - static_cast<float>(textHeight)) * 0.5f);
}

// The background is drawn by the rectangle base, with color and alpha swapped for the background
// ones and then restored. The default background alpha of 0 makes that rectangle invisible, and
// the text still uses the widget's own color and alpha.
void V_TextWidget::DefDraw(int px, int py, float t) {
  if (!Visible) return;
  velto::scorer::WidgetWalk walk;
  const V_Color keptColor = color;
  const float keptAlpha = alpha;
  color = backgroundColor;
  alpha = backgroundAlpha * alpha;
  V_RectWidget::DefDraw(px, py, t);
  color = keptColor;
  alpha = keptAlpha;
  switch (orientation) {
    case V_TEXT_Horizontal: DrawHorizontalText(px, py, t); break;
    case V_TEXT_Vertical: DrawVerticalText(px, py, t); break;
    default: mout << "Error V_TextWidget::Draw() -> Undefined case.\n";
  }
}

void V_TextWidget::DrawHorizontalText(int px, int py, float) {
  if (!font) return;
  int cx = 0, cy = 0, cw = 0, ch = 0;
  if (!AutoSize) {
    // Without AutoSize the device clip is saved here, narrowed to the widget, and put back after
    // the lines.
    V_3D_raster_device->GetClipRect(&cx, &cy, &cw, &ch);
    V_3D_raster_device->SetClipRect(px, py, ClampToInt(width), ClampToInt(height));
  }
  const int top = GetYPos(py, ClampToInt(height));
  V_3D_raster_device->SetFont(font);
  V_3D_raster_device->SetTextColor(color);
  V_3D_raster_device->SetTextAlpha(alpha);
  V_3D_raster_device->SetTextScale(scaleX, scaleY);
  V_3D_raster_device->SetTextFlags(7);
  // Rows are spaced by the font height scaled by scaleY, and the same value measures how many rows
  // fit.
  const int lineHeight = ClampToInt(static_cast<float>(font->GetHeight()) * scaleY);
  const int64_t count = lines.nelements;
  int64_t first = 0;
  int64_t end = count;
  if (!AutoSize) {
    // A line height of 0 shows no line; a negative origin leaves the rows
    // above the first line empty. The count saturates at the number of
    // lines: a size change can make the height too large for any integer.
    const double rows = lineHeight > 0 ? static_cast<double>(height) / lineHeight : 0.0;
    const int64_t visible =
        rows >= static_cast<double>(count) ? count : (rows >= 1.0 ? static_cast<int64_t>(rows) : 0);
    first = originY;
    end = std::min<int64_t>(count, first + visible);
    if (first < 0) first = 0;
  }
  // With AutoSize, originY is ignored and every line is drawn from the top.
  const int64_t rowBase = AutoSize ? 0 : originY;
  for (int64_t k = first; k < end; ++k) {
    const V_Name& line = *lines[static_cast<unsigned>(k)];
    const int lx = GetXPos(px, LineWidth(line));
    const int64_t ly = top + (k - rowBase) * lineHeight;
    V_3D_raster_device->MoveTo(static_cast<float>(lx), static_cast<float>(ly));
    V_3D_raster_device->DrawText(line.String());
  }
  if (!AutoSize) V_3D_raster_device->SetClipRect(cx, cy, cw, ch);
}

// This turns an address held as an integer back into a widget pointer. The value must be the
// address of a live V_TextWidget.
V_TextWidget* CreateTextWidgetFromPtr(unsigned long p) {
  return reinterpret_cast<V_TextWidget*>(p);
}
