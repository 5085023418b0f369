// Earlier build: frames pass the new size (not ratios) to their children as
// resolutions, move a keyboard focus among them; grids
// resize their cells; lists grow with their children.
#include "scorer/framewidget.h"
#include "scorer/gridwidget.h"
#include "scorer/int_range.h"
#include "scorer/widgetwalk.h"

unsigned V_FrameWidget::SetSize(V_WidgetSize w, V_WidgetSize h) {
  // Sizes compare exactly; the new size itself, not a ratio, is passed on, and DefSizeChanged
  // stores it.
  if (w == width && h == height) return 0;
  SizeChanged(w, h);
  return 1;
}

void V_FrameWidget::DefSizeChanged(int w, int h) {
  velto::scorer::WidgetWalk walk;
  // The old size is kept so that each child is positioned against the new size while the frame
  // keeps the old one between slots.
  const int keptWidth = width;
  const int keptHeight = height;
  for (uint32_t i = 0; i < slots.nelements; ++i) {
    FrameSlot* slot = slots[i];
    if (w != keptWidth) {
      slot->widget->SetHResolution(w);
      // A child's resolution change may shrink the list, so the loop stops here and the slot is
      // read again by index.
      if (i >= slots.nelements) break;
      width = w;
      SetWidgetHPosition(slots[i]);
      width = keptWidth;
    }
    if (h != keptHeight) {
      slots[i]->widget->SetVResolution(h);
      if (i >= slots.nelements) break;
      height = h;
      SetWidgetVPosition(slots[i]);
      height = keptHeight;
    }
  }
  width = w;
  height = h;
}

void V_FrameWidget::RecalcLayout() {
  // Only positions are recomputed; the children's own layouts are left as they are.
  for (uint32_t i = 0; i < slots.nelements; ++i) Place(static_cast<int>(i));
}

V_Widget* V_FrameWidget::GetFocus() const { return WidgetAt(focus); }

unsigned V_FrameWidget::SetFocus(const char* name) {
  const int i = SlotIndex(name);
  if (i < 0 || !slots[i]->widget->AcceptsFocus()) return 0;
  V_Widget* previous = GetFocus();
  focus = i;
  V_Widget* next = slots[i]->widget;
  // The flags change only when focus passes to another widget, with the new one set before the old
  // one is cleared.
  if (next != previous) {
    next->SetHasFocus(1);
    if (previous) previous->SetHasFocus(0);
  }
  return 1;
}

unsigned V_FrameWidget::SetFocus(const V_Widget*) { return 0; }

unsigned V_FrameWidget::MoveFocus(int step) {
  const int n = static_cast<int>(slots.nelements);
  if (n == 0) return 0;
  const int f = focus;
  // The loop tries the n - 1 other positions and never the current one: with 4 slots, focus 3 and
  // step 1, it tries slots 0, 1 and 2 in that order.
  for (int i = 1; i < n; ++i) {
    // From "no focus" (-1) the walk starts as if from the position before 0.
    const int k = (((f + step * i) % n) + n) % n;
    if (!slots[k]->widget->AcceptsFocus()) continue;
    if (V_Widget* previous = GetFocus()) previous->SetHasFocus(0);
    focus = k;
    slots[k]->widget->SetHasFocus(1);
    return 1;
  }
  return 0;
}

unsigned V_FrameWidget::NextFocus() { return MoveFocus(1); }
unsigned V_FrameWidget::PrevFocus() { return MoveFocus(-1); }

void V_GridWidget::DefSizeChanged(int w, int h) {
  if (w == width && h == height) return;
  velto::scorer::WidgetWalk walk;
  V_Widget::DefSizeChanged(w, h);
  if (!cells) return;  // a grid without cells has nothing to resize
  // Integer division drops the remainder: 100 wide over 3 columns gives cells 33 wide.
  const int cellW = static_cast<int>(static_cast<unsigned>(w) / columns);
  const int cellH = static_cast<int>(static_cast<unsigned>(h) / rows);
  for (unsigned i = 0; i < columns; ++i)
    for (unsigned j = 0; j < rows; ++j) cells[j * columns + i]->SetSize(cellW, cellH);
}

unsigned V_ListWidget::AddWidget(V_Widget* w) {
  if (!V_FrameWidget::AddWidget(w, 0.0f, static_cast<float>(height), V_FR_AbsoluteLeft,
                                V_FR_Left, V_FR_AbsoluteTop, V_FR_Top))
    return 0;
  int cw = 0, ch = 0;
  w->GetSize(cw, ch);
  // The list grows down by each child's height and out to its widest child.
  height = velto::scorer::ClampToInt(static_cast<double>(height) + ch);
  if (cw > width) width = cw;
  return 1;
}
