// Bar and stacked-bar widgets (barwidget.h).
#include "scorer/barwidget.h"

#include "base/DEBUG/message.h"
#include "scorer/int_range.h"
#include "scorer/rasterdevice.h"
#include "scorer/widgetwalk.h"

#include <vector>

namespace {
// A float pixel value as an int (truncated; held at the int range).
int T(float v) { return velto::scorer::ClampToInt(v); }
// x + d without leaving the int range.
int Add(int x, int d) { return velto::scorer::ClampToInt(static_cast<double>(x) + d); }
}  // namespace

V_BarWidget::V_BarWidget(V_Widget* parentWidget, const char* name, int w, int h)
    : V_RectWidget(parentWidget, name, w, h),
      lower(0),
      upper(100),
      position(100),
      percentage(1.0f),
      orientation(V_BAR_Horizontal),
      movementMode(V_BAR_Fordward),
      backgroundColor(128, 128, 128),
      backgroundAlpha(0.0f) {
  Solid = 1;
}

V_BarWidget::~V_BarWidget() {
  if (stack) stack->ForgetBar(this);
}

unsigned V_BarWidget::AcceptsFocus() { return 0; }

void V_BarWidget::SetLimits(int lo, int up) {
  lower = lo;
  upper = up;
}

void V_BarWidget::GetLimits(int& lo, int& up) {
  lo = lower;
  up = upper;
}

int V_BarWidget::GetValue() {
  // Limits further apart than the int range give the largest span.
  return velto::scorer::ClampToInt(static_cast<double>(upper) - lower);
}

void V_BarWidget::SetValue(int v) {
  if (v >= 0 && v <= GetValue()) SetPosition(lower + v);
}

unsigned V_BarWidget::SetPosition(int p) {
  if (p < lower || p > upper) return 0;
  position = p;
  // Equal limits used to divide by zero; the differences are taken wide, as
  // limits far apart overflowed an int.
  percentage = upper == lower ? 0.0f
                              : static_cast<float>(int64_t{p} - lower) /
                                    static_cast<float>(int64_t{upper} - lower);
  return 1;
}

int V_BarWidget::GetPosition() { return position; }

unsigned V_BarWidget::SetPositionPercentage(float f) {
  if (!(f >= 0.0f && f <= 1.0f)) return 0;
  percentage = f;
  return 1;
}

float V_BarWidget::GetPositionPercentage() { return percentage; }
void V_BarWidget::SetBackgroundColor(const V_Color& c) { backgroundColor = c; }

void V_BarWidget::SetBackgroundColor(int r, int g, int b) {
  backgroundColor = V_Color(static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                            static_cast<unsigned char>(b));
}

void V_BarWidget::GetBackgroundColor(int* r, int* g, int* b) const {
  *r = backgroundColor.r;
  *g = backgroundColor.g;
  *b = backgroundColor.b;
}

V_Color V_BarWidget::GetBackgroundColor() const { return backgroundColor; }
void V_BarWidget::SetBackgroundAlpha(float a) { backgroundAlpha = a; }
float V_BarWidget::GetBackgroundAlpha() const { return backgroundAlpha; }
void V_BarWidget::SetOrientation(V_Orientation o) { orientation = o; }
void V_BarWidget::SetMovementMode(V_MovementMode m) { movementMode = m; }

void V_BarWidget::DrawFill(float ua, float va, float ub, float vb, int x0, int y0, int x1,
                           int y1) {
  SetBitmapCoords(ua, va, ub, vb);
  DrawRectangle(x0, y0, x1, y1);
}

void V_BarWidget::DrawHorizontalBar(int x, int y, float) {
  const float p = percentage;
  const float fx = static_cast<float>(x);
  const float fy = static_cast<float>(y);
  const int hw = T(width * 0.5f);
  const float cx = static_cast<float>(Add(x, hw));
  switch (movementMode) {
    case V_BAR_Fordward: DrawFill(0, 0, p, 1, x, y, T(fx + p * width), T(fy + height)); break;
    case V_BAR_Backward: DrawFill(p, 0, 1, 1, T(fx + p * width), y, T(fx + width), T(fy + height)); break;
    case V_BAR_Expand:
      DrawFill(p * 0.5f, 0, 1 - p * 0.5f, 1, T(cx - static_cast<float>(hw) * p), y,
               T(cx + static_cast<float>(hw) * p), T(fy + height));
      break;
    default: mout << "Error V_BarWidget::DrawHorizontalBar() -> Undefined case.\n";
  }
}

void V_BarWidget::DrawVerticalBar(int x, int y, float) {
  const float p = percentage;
  const float fx = static_cast<float>(x);
  const float fy = static_cast<float>(y);
  const int hh = T(height * 0.5f);
  const float cy = static_cast<float>(Add(y, hh));
  switch (movementMode) {
    case V_BAR_Fordward: DrawFill(0, 0, 1, p, x, y, T(fx + width), T(fy + p * height)); break;
    case V_BAR_Backward: DrawFill(0, p, 1, 1, x, T(fy + p * height), T(fx + width), T(fy + height)); break;
    case V_BAR_Expand:
      DrawFill(0, p * 0.5f, 1, 1 - p * 0.5f, x, T(cy - static_cast<float>(hh) * p), T(fx + width),
               T(cy + static_cast<float>(hh) * p));
      break;
    default: mout << "Error V_BarWidget::DrawHorizontalBar() -> Undefined case.\n";
  }
}

void V_BarWidget::DrawBothBar(int x, int y, float) {
  const float p = percentage;
  const float fx = static_cast<float>(x);
  const float fy = static_cast<float>(y);
  const int hw = T(width * 0.5f);
  const int hh = T(height * 0.5f);
  const float cx = static_cast<float>(Add(x, hw));
  const float cy = static_cast<float>(Add(y, hh));
  switch (movementMode) {
    case V_BAR_Fordward: DrawFill(0, 0, p, p, x, y, T(fx + p * width), T(fy + p * height)); break;
    case V_BAR_Backward:
      DrawFill(p, p, 1, 1, Add(x, T(p * width)), T(fy + p * height), T(fx + width), T(fy + height));
      break;
    case V_BAR_Expand:
      DrawFill(p * 0.5f, p * 0.5f, 1 - p * 0.5f, 1 - p * 0.5f, T(cx - static_cast<float>(hw) * p),
               T(cy - static_cast<float>(hh) * p), T(cx + static_cast<float>(hw) * p),
               T(cy + static_cast<float>(hh) * p));
      break;
    default: mout << "Error V_BarWidget::DrawHorizontalBar() -> Undefined case.\n";
  }
}

void V_BarWidget::DefDraw(int x, int y, float t) {
  if (!Visible) return;
  velto::scorer::WidgetWalk walk;
#ifdef VELTO_EARLIER_HUD
  V_Widget::DefDraw(x, y, t);  // labels under the bar
#endif
  if (backgroundAlpha != 0.0f) {
    V_3D_raster_device->SetAlpha(backgroundAlpha);
    V_3D_raster_device->SetFillColor(backgroundColor);
    V_3D_raster_device->FillRect(x, y, T(static_cast<float>(x) + width),
                                 T(static_cast<float>(y) + height));
  }
  switch (orientation) {
    case V_BAR_Horizontal: DrawHorizontalBar(x, y, t); break;
    case V_BAR_Vertical: DrawVerticalBar(x, y, t); break;
    case V_BAR_Both: DrawBothBar(x, y, t); break;
    default: mout << "Error V_BarWidget::Draw() -> Undefined case.\n";
  }
#ifndef VELTO_EARLIER_HUD
  V_Widget::DefDraw(x, y, t);  // labels over the bar
#endif
}

V_StackBarWidget::V_StackBarWidget(V_Widget* parentWidget, const char* name, int w, int h)
    : V_Widget(parentWidget, name, w, h, -1, -1),
      orientation(V_BarWidget::V_BAR_Horizontal),
      movementMode(V_BarWidget::V_BAR_Fordward),
      bars(16, 1),
      total(0),
      position(0),
      current(0),
      percentage(0.0f) {}

V_StackBarWidget::~V_StackBarWidget() {
  // Deleted without DeleteWidget: out of the tree before the bars go, since
  // freeing a bar may run a script (its released data) that draws the tree.
  LeaveContainers();
  GiveUpBars();
}

void V_StackBarWidget::GiveUpBars() {
  if (bars.nelements == 0) return;
  std::vector<V_BarWidget*> given;
  given.reserve(bars.nelements);
  for (uint32_t i = 0; i < bars.nelements; ++i) {
    given.push_back(bars[i]);
    bars[i]->stack = nullptr;
  }
  bars.DeleteAll(0);
  total = 0;
  position = 0;
  current = 0;
  percentage = 0.0f;
  for (V_BarWidget* bar : given) DeleteWidget(bar);
}

void V_StackBarWidget::ForgetBar(V_BarWidget* bar) {
  const int i = [&] {
    for (uint32_t k = 0; k < bars.nelements; ++k)
      if (bars[k] == bar) return static_cast<int>(k);
    return -1;
  }();
  if (i < 0) return;
  bar->stack = nullptr;
  bars.Remove(static_cast<unsigned>(i), 0);
  total = 0;
  for (uint32_t k = 0; k < bars.nelements; ++k) total = Add(total, bars[k]->GetValue());
  if (current >= static_cast<int>(bars.nelements)) current = static_cast<int>(bars.nelements) - 1;
  SetPosition(position);
}

unsigned V_StackBarWidget::SetSize(V_WidgetSize w, V_WidgetSize h) {
  width = w;
  height = h;
  return 1;
}

unsigned V_StackBarWidget::AcceptsFocus() { return 0; }

void V_StackBarWidget::AddBar(V_BarWidget* bar) {
  if (!bar) {
    mout << "V_StackBarWidget::AddBar() -> Error: no bar to add.\n";
    return;
  }
  // A widget given to DeleteWidget is freed when the walk ends: kept in a
  // stack it was freed twice, and a stack given up would free a bar that the
  // script still holds.
  if (bar->GivenUp() || GivenUp()) {
    mout << vararg("V_StackBarWidget::AddBar() -> Error: %s %s has been deleted.\n",
                   bar->GivenUp() ? "bar" : "stack",
                   (bar->GivenUp() ? bar : static_cast<V_Widget*>(this))->Id().String());
    return;
  }
  // A stack owns its bars: one added twice, here or to another stack, was
  // deleted twice.
  if (bar->stack) {
    mout << vararg("V_StackBarWidget::AddBar() -> Error: bar %s already belongs to stack %s.\n",
                   bar->Id().String(), bar->stack->Id().String());
    return;
  }
  // A bar whose labels reach this stack would draw itself without end.
  if (bar->Holds(this)) {
    mout << vararg("V_StackBarWidget::AddBar() -> Error: bar %s holds stack %s.\n",
                   bar->Id().String(), Id().String());
    return;
  }
  total = Add(total, bar->GetValue());
  bar->SetBackgroundAlpha(0.0f);
  bar->SetSize(width, height);
  bar->SetOrientation(orientation);
  bar->SetMovementMode(movementMode);
  bars.Add(bar);
  bar->stack = this;
  // The new bar is the topmost filled layer of the full stack (the index
  // used to stay one below it, so a full stack drew too little).
  current = static_cast<int>(bars.nelements) - 1;
  SetPosition(total);
}

unsigned V_StackBarWidget::SetPosition(int p) {
  if (p < 0) p = 0;
  if (p > total) p = total;
  int64_t acc = 0;
  bool found = false;
  for (uint32_t i = 0; i < bars.nelements; ++i) {
    const int span = bars[i]->GetValue();
    if (p < acc + span) {
      bars[i]->SetValue(static_cast<int>(p - acc));
      current = static_cast<int>(i);
      found = true;
      break;
    }
    acc += span;
  }
  if (!found) {
    for (uint32_t i = 0; i < bars.nelements; ++i) bars[i]->SetPositionPercentage(1.0f);
    // Full: the last layer is the topmost filled one, however the stack got
    // there (the index used to stay on a lower layer, which then drew alone).
    if (bars.nelements > 0) current = static_cast<int>(bars.nelements) - 1;
  } else {
    for (int i = 0; i < current; ++i) bars[static_cast<unsigned>(i)]->SetPositionPercentage(1.0f);
  }
  position = p;
  // A total of 0 used to divide by zero.
  percentage = total == 0 ? 0.0f : static_cast<float>(position) / static_cast<float>(total);
  return 1;
}

int V_StackBarWidget::GetPosition() const { return position; }

unsigned V_StackBarWidget::SetPositionPercentage(float f) {
  if (!(f >= 0.0f && f <= 1.0f)) return 0;
  percentage = f;
  // Formed in float as before, held within the stack's range: a total near
  // the int limit rounds up past it (1.0 of 2147483647 is 2147483648.0f).
  const float p = static_cast<float>(total) * f;
  SetPosition(p >= static_cast<float>(total) ? total : velto::scorer::ClampToInt(p));
  return 1;
}

float V_StackBarWidget::GetPositionPercentage() const { return percentage; }
void V_StackBarWidget::AddValue(int d) {
  SetPosition(static_cast<int>(static_cast<int64_t>(position) + d > INT32_MAX
                                   ? INT32_MAX
                                   : (static_cast<int64_t>(position) + d < INT32_MIN
                                          ? INT32_MIN
                                          : static_cast<int64_t>(position) + d)));
}

void V_StackBarWidget::SetOrientation(V_BarWidget::V_Orientation o) {
  orientation = o;
  for (uint32_t i = 0; i < bars.nelements; ++i) bars[i]->SetOrientation(o);
}

void V_StackBarWidget::SetMovementMode(V_BarWidget::V_MovementMode m) {
  movementMode = m;
  for (uint32_t i = 0; i < bars.nelements; ++i) bars[i]->SetMovementMode(m);
}

void V_StackBarWidget::DefDraw(int x, int y, float t) {
  if (!Visible) return;
  velto::scorer::WidgetWalk walk;
  V_Widget::DefDraw(x, y, t);
  if (current < 0 || static_cast<uint32_t>(current) >= bars.nelements) return;
  if (current > 0) bars[static_cast<unsigned>(current - 1)]->Draw(x, y, t);
  // A script called by that bar may have taken bars out of the stack.
  if (current < 0 || static_cast<uint32_t>(current) >= bars.nelements) return;
  bars[static_cast<unsigned>(current)]->Draw(x, y, t);
}
