// Frames and anchored placement (framewidget.h).
#include "scorer/framewidget.h"

#include "base/DEBUG/message.h"
#include "scorer/int_range.h"
#include "scorer/rasterdevice.h"
#include "scorer/widgetwalk.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr float kEpsilon = 0.000001f;
}  // namespace

FrameSlot::FrameSlot(V_Widget* w, float x, float y, V_Widget::PosHIndicator hi,
                     V_Widget::PosHAnchor ha, V_Widget::PosVIndicator vi, V_Widget::PosVAnchor va)
    : V_NamedObj(w ? w->Id() : V_Name("")),
      currentX(x),
      currentY(y),
      givenX(x),
      givenY(y),
      hIndicator(hi),
      vIndicator(vi),
      hAnchor(ha),
      vAnchor(va),
      widget(w) {}

FrameSlot::~FrameSlot() = default;

V_FrameWidget::V_FrameWidget(V_Widget* parentWidget, const char* name, int w, int h)
    : V_RectWidget(parentWidget, name, w, h), slots(16, 1), focus(-1) {}

V_FrameWidget::~V_FrameWidget() {
  for (uint32_t i = 0; i < slots.nelements; ++i) ReleaseHolder(slots[i]->widget);
}

// The child no longer counts this frame among its holders (once per slot).
void V_FrameWidget::ReleaseHolder(V_Widget* child) {
  std::vector<V_FrameWidget*>& h = child->holders;
  for (auto it = h.begin(); it != h.end(); ++it) {
    if (*it == this) {
      h.erase(it);
      return;
    }
  }
}

// The focus stays on its child, as RemoveAt keeps it (a deleted child used
// to pass the index on to the next one while the old holder kept the flag).
//
// The slots are searched from both ends at once and only until the count
// is found, so a child deleted near either end costs little: the children
// of a large frame deleted one by one, first or last added first, used to
// cost a look at every slot each.
void V_FrameWidget::ForgetWidget(const V_Widget* w, uint32_t count) {
  std::vector<uint32_t> found;
  for (uint32_t front = 0, back = slots.nelements; front < back && found.size() < count;) {
    if (slots[--back]->widget == w) found.push_back(back);
    if (front < back && found.size() < count && slots[front]->widget == w)
      found.push_back(front);
    ++front;
  }
  std::sort(found.begin(), found.end());
  for (auto i = found.rbegin(); i != found.rend(); ++i) DropSlot(static_cast<int>(*i));
}

void V_FrameWidget::DropSlot(int i) {
  slots.Remove(static_cast<unsigned>(i), 1);
#ifdef VELTO_EARLIER_HUD
  if (focus == i) focus = -1;
  else if (focus > i) --focus;
#endif
}

unsigned V_FrameWidget::AddWidget(V_Widget* w, float gx, float gy, PosHIndicator hi,
                                  PosHAnchor ha, PosVIndicator vi, PosVAnchor va) {
  if (!w) {
    mout << "V_FrameWidget::AddWidget() -> Error: no widget to add.\n";
    return 0;
  }
  // Freed when the running walk ends: this frame would keep it dangling.
  if (w->GivenUp()) {
    mout << vararg("V_FrameWidget::AddWidget() -> Error: widget %s has been deleted.\n",
                   w->Id().String());
    return 0;
  }
  if (w->Holds(this)) {
    mout << vararg("V_FrameWidget::AddWidget() -> Error: widget %s holds frame %s.\n",
                   w->Id().String(), Id().String());
    return 0;
  }
  FrameSlot* slot = new FrameSlot(w, gx, gy, hi, ha, vi, va);
  slots.Add(slot);
  w->holders.push_back(this);
#ifdef VELTO_EARLIER_HUD
  w->SetHResolution(width);
  w->SetVResolution(height);
#endif
  SetWidgetHPosition(slot);
  SetWidgetVPosition(slot);
#ifdef VELTO_EARLIER_HUD
  if (w->AcceptsFocus()) {
    if (V_Widget* previous = GetFocus()) previous->SetHasFocus(0);
    focus = static_cast<int>(slots.nelements) - 1;
    w->SetHasFocus(1);
  }
#endif
  return 1;
}

unsigned V_FrameWidget::SetWidgetHPosition(FrameSlot* slot) {
  V_WidgetSize cw = 0, ch = 0;
  slot->widget->GetSize(cw, ch);
  float px;
  switch (slot->hIndicator) {
    case V_FR_AbsoluteLeft: px = slot->givenX * scaleX; break;
    case V_FR_AbsoluteRight: px = width - slot->givenX * scaleX; break;
    case V_FR_HRelative: px = slot->givenX * width; break;
    default:
      mout << "V_FrameWidget::SetWidgetHPosition() -> Widget with unknown position mode.\n";
      px = slot->givenX * scaleX;
  }
  switch (slot->hAnchor) {
    case V_FR_Left: break;
    case V_FR_Right: px = px - cw; break;
    case V_FR_HCenter: px = px - cw * 0.5f; break;
    default: mout << "V_FrameWidget::SetWidgetHPosition() -> Widget with unknown anchor mode.\n";
  }
  slot->currentX = px;
  slot->widget->posX = std::trunc(px);
  return 1;
}

unsigned V_FrameWidget::SetWidgetVPosition(FrameSlot* slot) {
  V_WidgetSize cw = 0, ch = 0;
  slot->widget->GetSize(cw, ch);
  float py;
  switch (slot->vIndicator) {
    case V_FR_AbsoluteTop: py = slot->givenY * scaleY; break;
    case V_FR_AbsoluteBottom: py = height - slot->givenY * scaleY; break;
    case V_FR_VRelative: py = slot->givenY * height; break;
    default:
      mout << "V_FrameWidget::SetWidgetVPosition() -> Widget with unknown position mode.\n";
      py = slot->givenY * scaleY;
  }
  switch (slot->vAnchor) {
    case V_FR_Top: break;
    case V_FR_Bottom: py = py - ch; break;
    case V_FR_VCenter: py = py - ch * 0.5f; break;
    default: mout << "V_FrameWidget::SetWidgetVPosition() -> Widget with unknown anchor mode.\n";
  }
  slot->currentY = py;
  slot->widget->posY = std::trunc(py);
  return 1;
}

int V_FrameWidget::SlotIndex(const char* name) const {
  return name ? slots.IndexByName(V_Name(name)) : -1;
}

unsigned V_FrameWidget::Place(int i) {
  SetWidgetHPosition(slots[i]);
  SetWidgetVPosition(slots[i]);
  return 1;
}

unsigned V_FrameWidget::RemoveWidget(const char* name, unsigned) { return RemoveAt(SlotIndex(name)); }

// The record used to stay allocated when del was 0, reachable by nothing.
unsigned V_FrameWidget::RemoveAt(int i) {
  if (i < 0 || static_cast<uint32_t>(i) >= slots.nelements) return 0;
  ReleaseHolder(slots[i]->widget);
  DropSlot(i);
  return 1;
}

V_Widget* V_FrameWidget::GetWidget(const char* name) const { return WidgetAt(SlotIndex(name)); }

V_Widget* V_FrameWidget::WidgetAt(int i) const {
  if (i < 0 || static_cast<uint32_t>(i) >= slots.nelements) return nullptr;
  return slots[i]->widget;
}

unsigned V_FrameWidget::MoveWidgetTo(const char* name, float gx, float gy) {
  const int i = SlotIndex(name);
  if (i < 0) return 0;
  slots[i]->givenX = gx;
  slots[i]->givenY = gy;
  return Place(i);
}

void V_FrameWidget::DefDraw(int px, int py, float t) {
  if (!Visible) return;
  velto::scorer::WidgetWalk walk;
  V_RectWidget::DefDraw(px, py, t);
  // The last added first, so the first added ends on top.
  for (uint32_t n = slots.nelements; n > 0; --n) {
    if (n > slots.nelements) {
      n = slots.nelements + 1;  // the tree shrank under a script
      continue;
    }
    const FrameSlot* slot = slots[n - 1];
    V_Widget* child = slot->widget;
    const int cx = velto::scorer::ClampToInt(static_cast<float>(px) + slot->currentX);
    const int cy = velto::scorer::ClampToInt(static_cast<float>(py) + slot->currentY);
#ifdef VELTO_EARLIER_HUD
    // No clipping of the children in this build.
    child->Draw(cx, cy, t);
#else
    if (ClipDraw && (slot->currentX < 0.0f || slot->currentX > width ||
                     slot->currentY < 0.0f || slot->currentY > height))
      continue;
    const bool switchClipping = ClipDraw && V_3D_raster_device->GetClipping() == 0;
    if (switchClipping) V_3D_raster_device->SetClipping(1);
    child->Draw(cx, cy, t);
    if (switchClipping) V_3D_raster_device->SetClipping(0);
#endif
  }
}

void V_FrameWidget::MultiplyAlpha(float f) {
  V_Widget::MultiplyAlpha(f);
  for (uint32_t i = 0; i < slots.nelements; ++i) slots[i]->widget->MultiplyAlpha(f);
}

void V_FrameWidget::AddAlpha(float d) {
  V_Widget::AddAlpha(d);
  for (uint32_t i = 0; i < slots.nelements; ++i) slots[i]->widget->AddAlpha(d);
}

