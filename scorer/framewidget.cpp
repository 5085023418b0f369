// Frames and anchored placement (framewidget.h).
#include "scorer/framewidget.h"

#include "base/DEBUG/message.h"
#include "scorer/rasterdevice.h"

#include <cmath>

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

void V_FrameWidget::ForgetWidget(const V_Widget* w) {
  for (uint32_t i = slots.nelements; i > 0; --i)
    if (slots[i - 1]->widget == w) slots.Remove(i - 1, 1);
}

unsigned V_FrameWidget::AddWidget(V_Widget* w, float gx, float gy, PosHIndicator hi,
                                  PosHAnchor ha, PosVIndicator vi, PosVAnchor va) {
  if (!w) {
    mout << "V_FrameWidget::AddWidget() -> Error: no widget to add.\n";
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
  SetWidgetHPosition(slot);
  SetWidgetVPosition(slot);
  return 1;
}

unsigned V_FrameWidget::SetWidgetHPosition(FrameSlot* slot) {
  float cw = 0.0f, ch = 0.0f;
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
  float cw = 0.0f, ch = 0.0f;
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

unsigned V_FrameWidget::RemoveWidget(const char* name, unsigned del) {
  return RemoveWidget_Idx(SlotIndex(name), del);
}

// The record used to stay allocated when del was 0, reachable by nothing.
unsigned V_FrameWidget::RemoveWidget_Idx(int i, unsigned) {
  if (i < 0 || static_cast<uint32_t>(i) >= slots.nelements) return 0;
  ReleaseHolder(slots[i]->widget);
  slots.Remove(static_cast<unsigned>(i), 1);
  return 1;
}

V_Widget* V_FrameWidget::GetWidget(const char* name) const { return GetWidget_Idx(SlotIndex(name)); }

V_Widget* V_FrameWidget::GetWidget_Idx(int i) const {
  if (i < 0 || static_cast<uint32_t>(i) >= slots.nelements) return nullptr;
  return slots[i]->widget;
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

unsigned V_FrameWidget::MoveWidgetTo(const char* name, float gx, float gy) {
  return MoveWidgetTo_Idx(SlotIndex(name), gx, gy);
}

unsigned V_FrameWidget::MoveWidgetTo_Idx(int i, float gx, float gy) {
  if (i < 0 || static_cast<uint32_t>(i) >= slots.nelements) return 0;
  slots[i]->givenX = gx;
  slots[i]->givenY = gy;
  return Place(i);
}

unsigned V_FrameWidget::MoveWidgetRel(const char* name, float dx, float dy) {
  return MoveWidgetRel_Idx(SlotIndex(name), dx, dy);
}

unsigned V_FrameWidget::MoveWidgetRel_Idx(int i, float dx, float dy) {
  if (i < 0 || static_cast<uint32_t>(i) >= slots.nelements) return 0;
  slots[i]->givenX = slots[i]->givenX + dx;
  slots[i]->givenY = slots[i]->givenY + dy;
  return Place(i);
}

void V_FrameWidget::RecalcLayout() {
  V_Widget::RecalcLayout();
  // By index, the count read again each time: a script called on the way may
  // change the tree.
  for (uint32_t i = 0; i < slots.nelements; ++i) {
    Place(static_cast<int>(i));
    if (i < slots.nelements) slots[i]->widget->V_Widget::RecalcLayout();
  }
}

unsigned V_FrameWidget::SetSize(float w, float h) {
  if (std::fabs(width - w) < kEpsilon && std::fabs(height - h) < kEpsilon) return 0;
  // A zero size has no proportion to keep; dividing by it made the scale
  // factors infinite or undefined.
  const float sx = width == 0.0f || w == 0.0f ? 1.0f : w / width;
  const float sy = height == 0.0f || h == 0.0f ? 1.0f : h / height;
  SizeChanged(sx, sy);
  width = w;
  height = h;
  return 1;
}

void V_FrameWidget::DefSizeChanged(float sx, float sy) {
  if (std::fabs(sx - 1.0f) < kEpsilon && std::fabs(sy - 1.0f) < kEpsilon) return;
  if (AutoScale == 0) return;
  scaleX = scaleX * sx;
  scaleY = scaleY * sy;
  const int keptWidth = static_cast<int>(width);
  const int keptHeight = static_cast<int>(height);
  for (uint32_t i = 0; i < slots.nelements; ++i) {
    if (sx != 1.0f || sy != 1.0f) slots[i]->widget->SizeChanged(sx, sy);
    if (i >= slots.nelements) break;
    if (sx != 1.0f) {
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
  width = initWidth * scaleX;
  height = initHeight * scaleY;
}

void V_FrameWidget::DefDraw(int px, int py, float t) {
  if (!Visible) return;
  V_RectWidget::DefDraw(px, py, t);
  // The last added first, so the first added ends on top.
  for (uint32_t n = slots.nelements; n > 0; --n) {
    if (n > slots.nelements) {
      n = slots.nelements + 1;  // the tree shrank under a script
      continue;
    }
    const FrameSlot* slot = slots[n - 1];
    if (ClipDraw && (slot->currentX < 0.0f || slot->currentX > width ||
                     slot->currentY < 0.0f || slot->currentY > height))
      continue;
    V_Widget* child = slot->widget;
    const int cx = static_cast<int>(static_cast<float>(px) + slot->currentX);
    const int cy = static_cast<int>(static_cast<float>(py) + slot->currentY);
    const bool switchClipping = ClipDraw && V_3D_raster_device->GetClipping() == 0;
    if (switchClipping) V_3D_raster_device->SetClipping(1);
    child->Draw(cx, cy, t);
    if (switchClipping) V_3D_raster_device->SetClipping(0);
  }
}

void V_FrameWidget::SetAlpha(float a) {
  V_Widget::SetAlpha(a);
  for (uint32_t i = 0; i < slots.nelements; ++i) slots[i]->widget->SetAlpha(a);
}

void V_FrameWidget::MultiplyAlpha(float f) {
  V_Widget::MultiplyAlpha(f);
  for (uint32_t i = 0; i < slots.nelements; ++i) slots[i]->widget->MultiplyAlpha(f);
}

void V_FrameWidget::AddAlpha(float d) {
  V_Widget::AddAlpha(d);
  for (uint32_t i = 0; i < slots.nelements; ++i) slots[i]->widget->AddAlpha(d);
}

V_FrameWidget* CreateFrameWidgetFromPtr(unsigned long p) {
  return reinterpret_cast<V_FrameWidget*>(p);
}
