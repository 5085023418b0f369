// Later build: frames resize their children by ratios, draw them with the
// clip-draw cull, re-lay their labels, and are reached by index.
#include "scorer/framewidget.h"
#include "scorer/gridwidget.h"
#include "scorer/int_range.h"
#include "scorer/rasterdevice.h"
#include "scorer/widgetwalk.h"

#include <cmath>

namespace {
// Changes of size or ratio smaller than this count as none.
constexpr float kEpsilon = 0.000001f;
}  // namespace

// The flag is ignored; the slot goes and the child stops counting this frame among its holders.
unsigned V_FrameWidget::RemoveWidget_Idx(int i, unsigned) { return RemoveAt(i); }
V_Widget* V_FrameWidget::GetWidget_Idx(int i) const { return WidgetAt(i); }

// The given position is stored unscaled; Place turns it into pixels through the slot's indicator
// and anchor.
unsigned V_FrameWidget::MoveWidgetTo_Idx(int i, float gx, float gy) {
  if (i < 0 || static_cast<uint32_t>(i) >= slots.nelements) return 0;
  slots[i]->givenX = gx;
  slots[i]->givenY = gy;
  return Place(i);
}

unsigned V_FrameWidget::GetWidgetPosition(const char* name, double& gx, double& gy) const {
  const int i = SlotIndex(name);
  if (i < 0) {
    gx = 0.0;
    gy = 0.0;
    return 0;
  }
  gx = slots[i]->givenX;
  gy = slots[i]->givenY;
  return 1;
}


unsigned V_FrameWidget::MoveWidgetRel(const char* name, float dx, float dy) {
  return MoveWidgetRel_Idx(SlotIndex(name), dx, dy);
}

unsigned V_FrameWidget::MoveWidgetRel_Idx(int i, float dx, float dy) {
  if (i < 0 || static_cast<uint32_t>(i) >= slots.nelements) return 0;
  // This adds to the given position, not the placed pixel one: with scaleX 2, a dx of 5 moves an
  // absolute-left child by 10 pixels.
  slots[i]->givenX = slots[i]->givenX + dx;
  slots[i]->givenY = slots[i]->givenY + dy;
  return Place(i);
}

void V_FrameWidget::RecalcLayout() {
  velto::scorer::WidgetWalk walk;
  V_Widget::RecalcLayout();
  // By index, the count read again each time: a script called on the way may
  // change the tree.
  for (uint32_t i = 0; i < slots.nelements; ++i) {
    Place(static_cast<int>(i));
    // The qualified call runs the base layout only, so a child frame's own override, and with it
    // the placing of that frame's slots, does not run here.
    if (i < slots.nelements) slots[i]->widget->V_Widget::RecalcLayout();
  }
}


unsigned V_FrameWidget::SetSize(V_WidgetSize w, V_WidgetSize h) {
  if (std::fabs(width - w) < kEpsilon && std::fabs(height - h) < kEpsilon) return 0;
  velto::scorer::WidgetWalk walk;
  // A zero size has no proportion to keep; dividing by it made the scale
  // factors infinite or undefined.
  const float sx = width == 0.0f || w == 0.0f ? 1.0f : w / width;
  const float sy = height == 0.0f || h == 0.0f ? 1.0f : h / height;
  // This is called before width and height change, so DefSizeChanged still sees the old size;
  // going from 200 to 300 wide gives sx 1.5.
  SizeChanged(sx, sy);
  width = w;
  height = h;
  return 1;
}

void V_FrameWidget::DefSizeChanged(float sx, float sy) {
  if (std::fabs(sx - 1.0f) < kEpsilon && std::fabs(sy - 1.0f) < kEpsilon) return;
  if (AutoScale == 0) return;
  velto::scorer::WidgetWalk walk;
  scaleX = scaleX * sx;
  scaleY = scaleY * sy;
  const int keptWidth = velto::scorer::ClampToInt(width);
  const int keptHeight = velto::scorer::ClampToInt(height);
  for (uint32_t i = 0; i < slots.nelements; ++i) {
    if (sx != 1.0f || sy != 1.0f) slots[i]->widget->SizeChanged(sx, sy);
    if (i >= slots.nelements) break;
    if (sx != 1.0f) {
      // Positions are worked out against the new width; the width then goes back to the old one,
      // truncated to int, before the next slot.
      width = sx * width;
      SetWidgetHPosition(slots[i]);
      width = static_cast<float>(keptWidth);
    }
    if (sy != 1.0f) {
      height = sy * height;
      SetWidgetVPosition(slots[i]);
      height = static_cast<float>(keptHeight);
    }
  }
  // The final size is the initial size times the accumulated scale: an initWidth of 100 after
  // scales of 2 and 1.5 gives 300.
  width = initWidth * scaleX;
  height = initHeight * scaleY;
}

void V_FrameWidget::SetAlpha(float a) {
  V_Widget::SetAlpha(a);
  for (uint32_t i = 0; i < slots.nelements; ++i) slots[i]->widget->SetAlpha(a);
}


V_FrameWidget* CreateFrameWidgetFromPtr(unsigned long p) {
  return reinterpret_cast<V_FrameWidget*>(p);
}

// Grids ignore size ratios in this build.
void V_GridWidget::DefSizeChanged(float, float) {}

unsigned V_ListWidget::AddWidget(V_Widget* w) {
  if (!V_FrameWidget::AddWidget(w, 0.0f, static_cast<float>(nextY), V_FR_AbsoluteLeft, V_FR_Left,
                                V_FR_AbsoluteTop, V_FR_Top))
    return 0;
  float cw = 0.0f, ch = 0.0f;
  w->GetSize(cw, ch);
  // Each child goes under the last one: with nextY starting at 0, children 20 and 30 high are
  // placed at 0 and 20, and the next one at 50.
  nextY = velto::scorer::ClampToInt(static_cast<float>(nextY) + ch);
  return 1;
}
