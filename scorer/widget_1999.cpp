// Earlier build: widgets draw whatever their visible flag says (the flag is
// tested by the derived classes), have no clipping of their own, and pass
// the new size, not ratios, on a size change.
#include "scorer/framewidget.h"
#include "scorer/scriptcall.h"
#include "scorer/widget.h"

using velto::scorer::CallScript;

unsigned V_Widget::SetHResolution(int r) {
  hResolution = r;
  return 1;
}

unsigned V_Widget::SetVResolution(int r) {
  vResolution = r;
  return 1;
}

void V_Widget::Draw(int px, int py, float t) {
  if (DrawFunc) {
    CallScript(DrawFunc, "(iid)", px, py, static_cast<double>(t));
    return;
  }
  DefDraw(px, py, t);
}

void V_Widget::DefDraw(int px, int py, float t) {
  for (int slot = 0; slot < kLabelSlots; ++slot) {
    if (!Labels[slot]) continue;
    const int column = slot % 3;
    const int row = slot / 3;
    const int dx = column == 0 ? -width : (column == 2 ? width : 0);
    const int dy = row == 0 ? -height : (row == 2 ? height : 0);
    Labels[slot]->Draw(px + dx, py + dy, t);
  }
}

void V_Widget::SizeChanged(int w, int h) {
  if (SizeChangedFunc) {
    CallScript(SizeChangedFunc, "(ii)", w, h);
    return;
  }
  DefSizeChanged(w, h);
}

void V_Widget::DefSizeChanged(int, int) {}
