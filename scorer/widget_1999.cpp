// Earlier build: widgets draw whatever their visible flag says (the flag is
// tested by the derived classes), have no clipping of their own, and pass
// the new size, not ratios, on a size change.
#include "scorer/framewidget.h"
#include "scorer/scriptcall.h"
#include "scorer/widget.h"
#include "scorer/widgetwalk.h"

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
  velto::scorer::WidgetWalk walk;
  const velto::scorer::Nesting level;
  if (level.TooDeep()) {
    velto::scorer::ReportTooDeep("V_Widget::Draw()", Id().String());
    return;
  }
  if (DrawFunc) {
    CallScript(DrawFunc, "(iid)", px, py, static_cast<double>(t));
    return;
  }
  DefDraw(px, py, t);
}

void V_Widget::DefDraw(int px, int py, float t) { DrawLabels(px, py, t); }

void V_Widget::SizeChanged(int w, int h) {
  velto::scorer::WidgetWalk walk;
  const velto::scorer::Nesting level;
  if (level.TooDeep()) {
    velto::scorer::ReportTooDeep("V_Widget::SizeChanged()", Id().String());
    return;
  }
  if (SizeChangedFunc) {
    CallScript(SizeChangedFunc, "(ii)", w, h);
    return;
  }
  DefSizeChanged(w, h);
}

void V_Widget::DefSizeChanged(int, int) {}
