// Internal to the widget library: walks of the widget tree that may run
// scripts (drawing, size changes, layout).
//
// A script called during a walk may delete any widget, the one being drawn
// and its ancestors included, while the walk still holds them. Every such
// operation opens a WidgetWalk for its lifetime; DeleteWidget (widget.h)
// takes a widget out of its frames and its stacked bar at once and leaves the
// deletion itself to the end of the outermost walk. So a walk never touches a
// freed widget, and a walk sees the tree as the script left it.
//
// Not thread safe: the widget library runs on its caller's thread.
#pragma once

namespace velto::scorer {

class WidgetWalk {
public:
  WidgetWalk();
  // The outermost walk deletes the widgets given to DeleteWidget meanwhile.
  ~WidgetWalk();
  WidgetWalk(const WidgetWalk&) = delete;
  WidgetWalk& operator=(const WidgetWalk&) = delete;
};

// Drawing and size changes follow the tree down by recursion, a few frames
// of the stack per level. A widget nested more than kMaxNesting levels below
// the outermost call is neither drawn nor resized (with a message) where the
// stack would run out.
constexpr int kMaxNesting = 10000;

class Nesting {
public:
  Nesting();
  ~Nesting();
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;
  // True for a call below kMaxNesting levels: the caller reports and returns.
  bool TooDeep() const;
};

// The message for a widget below kMaxNesting levels, e.g.
// "V_Widget::Draw() -> Error: widget F is nested more than 10000 levels deep; not reached.\n".
void ReportTooDeep(const char* operation, const char* widget);

}  // namespace velto::scorer
