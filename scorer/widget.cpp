// Widgets (widget.h): state, colour, alpha, focus, script objects and labels.
// Drawing and size changes are in widgetdraw.cpp.
#include "scorer/widget.h"

#include "base/DEBUG/message.h"
#include "scorer/barwidget.h"
#include "scorer/framewidget.h"
#include "scorer/int_range.h"
#include "scorer/scriptcall.h"
#include "scorer/widgetwalk.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

using velto::scorer::ClampToInt;
using velto::scorer::ReplaceScriptRef;

namespace {

// Within 0.0 to 1.0; a value that is not a number becomes 0.0.
float Clamp01(float a) { return a > 1.0f ? 1.0f : (a >= 0.0f ? a : 0.0f); }

}  // namespace

V_Widget::V_Widget(V_Widget* parentWidget, const char* name, int w, int h,
                   [[maybe_unused]] int hres, [[maybe_unused]] int vres)
    : V_NamedObj(V_Name(name ? name : "")),
      width(static_cast<V_WidgetSize>(w)),
      height(static_cast<V_WidgetSize>(h)),
      initWidth(static_cast<V_WidgetSize>(w)),
      initHeight(static_cast<V_WidgetSize>(h)),
      posX(0.0f),
      posY(0.0f),
      ClipDraw(0),
      parent(parentWidget),
      Visible(1),
      ClipChildren(0),
      color(0, 0, 0),
      baseAlpha(0.0f),
      alpha(0.0f),
      HasFocus(0),
      AutoScale(0),
      scaleX(1.0f),
      scaleY(1.0f),
#ifdef VELTO_EARLIER_HUD
      hResolution(hres),
      vResolution(vres),
#endif
      Labels{},
      DrawFunc(nullptr),
      SizeChangedFunc(nullptr),
      Data(nullptr) {}

V_Widget::~V_Widget() {
  // Taken out of the frames that hold it (a bar has already left its stack
  // in its own destructor).
  LeaveContainers();
  for (V_FrameWidget*& label : Labels) {
    delete label;
    label = nullptr;
  }
  ReplaceScriptRef(DrawFunc, nullptr);
  ReplaceScriptRef(SizeChangedFunc, nullptr);
  ReplaceScriptRef(Data, nullptr);
}

unsigned V_Widget::SetSize(V_WidgetSize, V_WidgetSize) { return 0; }

unsigned V_Widget::GetSize(V_WidgetSize& w, V_WidgetSize& h) const {
  w = width;
  h = height;
  return 1;
}

unsigned V_Widget::ProcessCommand(const char*) { return 0; }

void V_Widget::SetDrawFunc(PyObject* function) { ReplaceScriptRef(DrawFunc, function); }
void V_Widget::SetSizeChangedFunc(PyObject* function) {
  ReplaceScriptRef(SizeChangedFunc, function);
}
void V_Widget::SetData(PyObject* data) { ReplaceScriptRef(Data, data); }

void V_Widget::SetColor(int r, int g, int b) {
  color = V_Color(static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                  static_cast<unsigned char>(b));
}

void V_Widget::SetColor(const V_Color& c) { color = c; }

void V_Widget::GetColor(int* r, int* g, int* b) const {
  *r = color.r;
  *g = color.g;
  *b = color.b;
}

V_Color V_Widget::GetColor() const { return color; }

void V_Widget::SetAlpha(float a) {
  baseAlpha = Clamp01(a);
  alpha = baseAlpha;
  for (V_FrameWidget* label : Labels)
    if (label) label->SetAlpha(a);
}

float V_Widget::GetAlpha() const { return alpha; }

void V_Widget::MultiplyAlpha(float f) {
  alpha = Clamp01(f * baseAlpha);
  for (V_FrameWidget* label : Labels)
    if (label) label->MultiplyAlpha(f);
}

void V_Widget::AddAlpha(float d) {
  alpha = Clamp01(d + baseAlpha);
  for (V_FrameWidget* label : Labels)
    if (label) label->AddAlpha(d);
}

void V_Widget::SetVisible(unsigned v) { Visible = v; }
unsigned V_Widget::GetVisible() { return Visible; }
void V_Widget::SetClipChildren(unsigned c) { ClipChildren = c; }
unsigned V_Widget::GetClipChildren() { return ClipChildren; }

unsigned V_Widget::SetHasFocus(unsigned f) {
  if (!AcceptsFocus()) return 0;
  HasFocus = f;
  return 1;
}

unsigned V_Widget::GetHasFocus() { return HasFocus; }
unsigned V_Widget::AcceptsFocus() { return 1; }

namespace {

// One side of the search of V_Widget::Holds: the widgets found so far, each
// once however many paths lead to it (a walk per path doubled with every
// level of sharing), and those whose neighbours are still to be looked at.
struct Reach {
  explicit Reach(const V_Widget* start) : pending{start}, seen{start} {}
  void Add(const V_Widget* next) {
    if (next && seen.insert(next).second) pending.push_back(next);
  }
  std::vector<const V_Widget*> pending;
  std::unordered_set<const V_Widget*> seen;
};

}  // namespace

bool V_Widget::Holds(const V_Widget* w) const {
  // Every widget that drawing reaches from here (the label frames, a frame's
  // children, a stacked bar's bars), searched from both ends a step at a
  // time: down from here and up from w (the frames holding it, the widget
  // whose label frame it is, a bar's stack). The search ends with the side
  // that runs out first, so adding a widget to a new frame or a new widget
  // to a deep tree costs little, however large the other side (a chain of
  // frames built either way used to be walked whole at every addition).
  if (!w) return false;
  Reach down(this), up(w);
  for (;;) {
    if (down.pending.empty()) return false;
    const V_Widget* at = down.pending.back();
    down.pending.pop_back();
    if (at == w || up.seen.count(at)) return true;
    for (const V_FrameWidget* label : at->Labels) down.Add(label);
    if (const auto* frame = dynamic_cast<const V_FrameWidget*>(at)) {
      for (uint32_t i = 0; i < frame->slots.nelements; ++i) down.Add(frame->slots[i]->widget);
    } else if (const auto* stack = dynamic_cast<const V_StackBarWidget*>(at)) {
      for (uint32_t i = 0; i < stack->bars.nelements; ++i) down.Add(stack->bars[i]);
    }

    if (up.pending.empty()) return false;
    at = up.pending.back();
    up.pending.pop_back();
    if (at == this || down.seen.count(at)) return true;
    for (const V_FrameWidget* frame : at->holders) up.Add(frame);
    if (const V_Widget* owner = at->parent) {
      for (const V_FrameWidget* label : owner->Labels)
        if (label == at) up.Add(owner);
    }
    if (const auto* bar = dynamic_cast<const V_BarWidget*>(at)) up.Add(bar->stack);
  }
}

int V_Widget::LabelSlot(LabelHPos hp, LabelVPos vp) {
  int column = 0;
  switch (hp) {
    case V_LAB_Left: column = 0; break;
    case V_LAB_Right: column = 2; break;
    case V_LAB_HCenter: column = 1; break;
    default: mout << "V_Widget::AddLabel() -> Label with unknown LabelHPos mode.\n";
  }
  int row = 0;
  switch (vp) {
    case V_LAB_Top: row = 0; break;
    case V_LAB_Bottom: row = 2; break;
    case V_LAB_VCenter: row = 1; break;
    default: mout << "V_Widget::AddLabel() -> Label with unknown LabelVPos mode.\n";
  }
  return row * 3 + column;
}

void V_Widget::AddLabel(V_Widget* label, float lx, float ly, LabelHPos hp, LabelVPos vp,
                        PosHIndicator hi, PosHAnchor ha, PosVIndicator vi, PosVAnchor va) {
  if (label && label->GivenUp()) {
    mout << vararg("V_Widget::AddLabel() -> Error: label %s has been deleted.\n",
                   label->Id().String());
    return;
  }
  if (label && label->Holds(this)) {
    mout << vararg("V_Widget::AddLabel() -> Error: label %s holds widget %s.\n",
                   label->Id().String(), Id().String());
    return;
  }
  int column = 0;
  switch (hp) {
    case V_LAB_Left:
      if (hi != V_FR_AbsoluteRight) {
#ifdef VELTO_EARLIER_HUD
        mout << "V_Widget::AddLabel() -> Warning Label with incorrect PosHIndicator.\n";
#else
        mout << "V_Widget::AddLabel() -> Warning Label " << (label ? label->Id().String() : "")
             << " with incorrect PosHIndicator.\n";
#endif
        mout << " Switching to AbsoluteRight.\n";
        hi = V_FR_AbsoluteRight;
      }
      column = 0;
      break;
    case V_LAB_Right:
      if (hi != V_FR_AbsoluteLeft) {
        mout << "V_Widget::AddLabel() -> Warning Label with incorrect PosHIndicator.\n"
             << " Switching to AbsoluteLeft.\n";
        hi = V_FR_AbsoluteLeft;
      }
      column = 2;
      break;
    case V_LAB_HCenter: column = 1; break;
    default: mout << "V_Widget::AddLabel() -> Label with unknown LabelHPos mode.\n";
  }
  int row = 0;
  switch (vp) {
    case V_LAB_Top:
      if (vi != V_FR_AbsoluteBottom) {
        mout << "V_Widget::AddLabel() -> Warning Label with incorrect PosVIndicator.\n"
             << " Switching to Bottom.\n";
        vi = V_FR_AbsoluteBottom;
      }
      row = 0;
      break;
    case V_LAB_Bottom:
      if (vi != V_FR_AbsoluteTop) {
        mout << "V_Widget::AddLabel() -> Warning Label with incorrect PosVIndicator.\n"
             << " Switching to Top.\n";
        vi = V_FR_AbsoluteTop;
      }
      row = 2;
      break;
    case V_LAB_VCenter: row = 1; break;
    default: mout << "V_Widget::AddLabel() -> Label with unknown LabelVPos mode.\n";
  }
  const int slot = row * 3 + column;
  if (!Labels[slot]) {
    // Built without a fixed buffer: a long widget name once overflowed it.
    const std::string name = "LabelFrame" + std::string(Id().String()) + std::to_string(slot);
    Labels[slot] = new V_FrameWidget(this, name.c_str(), ClampToInt(width),
                                     ClampToInt(height));
  }
  Labels[slot]->AddWidget(label, lx, ly, hi, ha, vi, va);
}

V_Widget* CreateNULLWidget() { return nullptr; }

namespace {

int walkDepth = 0;      // walks running
int nesting = 0;        // drawing and size-change calls running
bool deleting = false;  // the outermost walk is deleting the widgets below
std::vector<V_Widget*> doomed;  // given up, waiting for the walk to end

}  // namespace

namespace velto::scorer {

WidgetWalk::WidgetWalk() { ++walkDepth; }

WidgetWalk::~WidgetWalk() {
  if (--walkDepth > 0 || deleting) return;
  // A destructor releases script objects, whose clean-up may run scripts
  // that delete more widgets: they join the list and go in the next round.
  deleting = true;
  while (!doomed.empty()) {
    std::vector<V_Widget*> round;
    round.swap(doomed);
    // The script objects go while every widget of the round is whole: a
    // data object's clean-up may call its own widget, which used to be half
    // destroyed by then. A clean-up may hand a widget another object; the
    // round is gone over until none holds any.
    for (bool released = true; released;) {
      released = false;
      for (V_Widget* w : round) released |= w->ReleaseScripts();
    }
    for (V_Widget* w : round) delete w;
  }
  deleting = false;
}

Nesting::Nesting() { ++nesting; }
Nesting::~Nesting() { --nesting; }
bool Nesting::TooDeep() const { return nesting > kMaxNesting; }

void ReportTooDeep(const char* operation, const char* widget) {
  mout << vararg("%s -> Error: widget %s is nested more than %d levels deep; not reached.\n",
                 operation, widget, kMaxNesting);
}

}  // namespace velto::scorer

// Each frame forgets its slots for this widget without calling into it.
void V_Widget::LeaveContainers() {
  std::vector<V_FrameWidget*> frames;
  frames.swap(holders);
  // A frame holds it once per slot: each frame is told how many.
  std::sort(frames.begin(), frames.end());
  for (size_t i = 0; i < frames.size();) {
    size_t next = i + 1;
    while (next < frames.size() && frames[next] == frames[i]) ++next;
    frames[i]->ForgetWidget(this, static_cast<uint32_t>(next - i));
    i = next;
  }
  if (auto* bar = dynamic_cast<V_BarWidget*>(this); bar && bar->stack)
    bar->stack->ForgetBar(bar);
}

bool V_Widget::ReleaseScripts() {
  bool released = false;
  for (PyObject** slot : {&DrawFunc, &SizeChangedFunc, &Data}) {
    if (!*slot) continue;
    ReplaceScriptRef(*slot, nullptr);
    released = true;
  }
  for (V_FrameWidget* label : Labels)
    if (label) released |= label->ReleaseScripts();
  return released;
}

void V_Widget::GiveUp() {
  // The mark, not a search of the list, keeps many deletions in one walk
  // linear.
  if (givenUp) return;
  givenUp = true;
  LeaveContainers();
  doomed.push_back(this);
  if (auto* stack = dynamic_cast<V_StackBarWidget*>(this)) stack->GiveUpBars();
}

void DeleteWidget(V_Widget* w) {
  if (!w) return;
  // Outside a walk this one frees w when it ends, after w has left the tree:
  // a stacked bar's bars used to be freed (their data released, running
  // scripts) while its frames still drew it.
  velto::scorer::WidgetWalk walk;
  w->GiveUp();
}

void V_Widget::DrawLabels(int px, int py, float t) {
  velto::scorer::WidgetWalk walk;
  for (int slot = 0; slot < kLabelSlots; ++slot) {
    if (!Labels[slot]) continue;
    const int column = slot % 3;
    const int row = slot / 3;
    if constexpr (std::is_same_v<V_WidgetSize, int>) {
      // Whole pixels, held within the int range (the sizes and the position
      // are any int a script passes).
      const double dx = column == 0 ? -static_cast<double>(width) : (column == 2 ? width : 0);
      const double dy = row == 0 ? -static_cast<double>(height) : (row == 2 ? height : 0);
      Labels[slot]->Draw(ClampToInt(px + dx), ClampToInt(py + dy), t);
    } else {
      const V_WidgetSize dx = column == 0 ? -width : (column == 2 ? width : 0);
      const V_WidgetSize dy = row == 0 ? -height : (row == 2 ? height : 0);
      // Formed in float from the int position and the float size.
      Labels[slot]->Draw(ClampToInt(static_cast<float>(px) + dx),
                         ClampToInt(static_cast<float>(py) + dy), t);
    }
  }
}

void Draw(V_Widget* w, int x, int y, float t) {
  if (!w) {
    mout << "Draw() -> Error: no widget to draw.\n";
    return;
  }
  w->Draw(x, y, t);
}
