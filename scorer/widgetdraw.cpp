// Widgets (widget.h): drawing, clipping and size changes.
#include "scorer/widget.h"

#include "base/DEBUG/message.h"
#include "scorer/framewidget.h"
#include "scorer/int_range.h"
#include "scorer/rasterdevice.h"
#include "scorer/scriptcall.h"
#include "scorer/widgetwalk.h"

#include <cmath>
#include <cstdint>

using velto::scorer::CallScript;
using velto::scorer::ClampToInt;

namespace {

// 64-bit fields let x + w and y + h be summed from any int values without overflow.
struct ClipBox {
  int64_t x, y, w, h;
};

// Rectangles that only touch still meet.
bool Intersect(const ClipBox& a, const ClipBox& b, ClipBox* out) {
  // The tests use >, so edges that only touch give an empty overlap: a at {0, 0, 10, 10} and b at
  // {10, 0, 5, 5} yield x 10 and w 0.
  if (a.x > b.x + b.w || b.x > a.x + a.w || a.y > b.y + b.h || b.y > a.y + a.h) return false;
  out->x = a.x > b.x ? a.x : b.x;
  out->y = a.y > b.y ? a.y : b.y;
  const int64_t right = a.x + a.w < b.x + b.w ? a.x + a.w : b.x + b.w;
  const int64_t bottom = a.y + a.h < b.y + b.h ? a.y + a.h : b.y + b.h;
  out->w = right - out->x;
  out->h = bottom - out->y;
  return true;
}

// DefSizeChanged treats ratios below this as unusable and ratios within it of 1.0 as no change.
constexpr float kEpsilon = 0.000001f;

}  // namespace

void V_Widget::Draw(int px, int py, float t) {
  // An invisible widget skips even its draw script.
  if (!Visible) return;
  velto::scorer::WidgetWalk walk;
  const velto::scorer::Nesting level;
  if (level.TooDeep()) {
    velto::scorer::ReportTooDeep("V_Widget::Draw()", Id().String());
    return;
  }
  if (DrawFunc) {
    // The script takes over the widget's drawing, labels and children.
    CallScript(DrawFunc, "(iid)", px, py, static_cast<double>(t));
    return;
  }
  if (!ClipDraw) {
    DefDraw(px, py, t);
    return;
  }
  // The widget's rectangle is intersected with the device's current clip, so nested clipping
  // widgets only narrow it; with no overlap nothing is drawn.
  int cx = 0, cy = 0, cw = 0, ch = 0;
  V_3D_raster_device->GetClipRect(&cx, &cy, &cw, &ch);
  ClipBox overlap;
  if (!Intersect({px, py, ClampToInt(width), ClampToInt(height)}, {cx, cy, cw, ch},
                 &overlap))
    return;
  V_3D_raster_device->SetClipping(1);
  V_3D_raster_device->SetClipRect(static_cast<int>(overlap.x), static_cast<int>(overlap.y),
                                  static_cast<int>(overlap.w), static_cast<int>(overlap.h));
  DefDraw(px, py, t);
  // The outer clip rectangle is put back so whatever draws next is not clipped to this widget.
  V_3D_raster_device->SetClipRect(cx, cy, cw, ch);
}

void V_Widget::DefDraw(int px, int py, float t) {
  // DefDraw may be called apart from Draw, so it tests the flag again.
  if (!Visible) return;
  DrawLabels(px, py, t);
}

void V_Widget::SizeChanged(float sx, float sy) {
  velto::scorer::WidgetWalk walk;
  const velto::scorer::Nesting level;
  if (level.TooDeep()) {
    velto::scorer::ReportTooDeep("V_Widget::SizeChanged()", Id().String());
    return;
  }
  if (SizeChangedFunc) {
    CallScript(SizeChangedFunc, "(dd)", static_cast<double>(sx), static_cast<double>(sy));
    return;
  }
  DefSizeChanged(sx, sy);
}

void V_Widget::DefSizeChanged(float sx, float sy) {
  // Zero, negative or not-a-number ratios leave the scale alone.
  if (sx < kEpsilon || sy < kEpsilon) return;
  if (std::fabs(sx - 1.0f) < kEpsilon && std::fabs(sy - 1.0f) < kEpsilon) return;
  if (AutoScale == 0) return;
  velto::scorer::WidgetWalk walk;
  // The scale accumulates: AutoScale 1, scales 1, sx 2 and sy 1.5 give scaleX 2, scaleY 1.5, and
  // an initial width of 100 becomes 200; mode 2 makes scaleY 2.
  scaleX = scaleX * sx;
  // Mode 2 and above keeps the aspect: both axes follow the width.
  scaleY = AutoScale <= 1 ? scaleY * sy : scaleY * sx;
  // Sizes are derived from the initial size each time rather than multiplied in place, so repeated
  // changes do not compound rounding.
  width = initWidth * scaleX;
  height = initHeight * scaleY;
  for (V_FrameWidget* label : Labels)
    if (label) label->SizeChanged(sx, sy);
}

void V_Widget::RecalcLayout() {
  velto::scorer::WidgetWalk walk;
  float w = 0.0f, h = 0.0f;
  GetSize(w, h);
  // SetSize first receives a size that differs from the current one, then the original size, which
  // ends the layout pass where it began.
  SetSize(w + 10.0f, h + 10.0f);
  SetSize(w, h);
  RecalcLabelsLayout();
}

void V_Widget::SetAutoScale(int mode) {
  AutoScale = mode;
  for (V_FrameWidget* label : Labels)
    if (label) label->SetAutoScale(mode);
}

int V_Widget::GetAutoScale() { return AutoScale; }
void V_Widget::SetClipDraw(unsigned c) { ClipDraw = c; }
unsigned V_Widget::GetClipDraw() { return ClipDraw; }

void V_Widget::GetPosition(int& px, int& py) const {
  px = ClampToInt(posX);
  py = ClampToInt(posY);
}

void V_Widget::RecalcLabelLayout(LabelHPos hp, LabelVPos vp) {
  velto::scorer::WidgetWalk walk;
  const int slot = LabelSlot(hp, vp);
  if (Labels[slot]) Labels[slot]->RecalcLayout();
}

void V_Widget::RecalcLabelsLayout() {
  velto::scorer::WidgetWalk walk;
  for (V_FrameWidget* label : Labels)
    if (label) label->RecalcLayout();
}

// Any value is cast back without checking that it came from GetPointer.
V_Widget* CreateWidgetFromPtr(unsigned long p) { return reinterpret_cast<V_Widget*>(p); }
