// Bar and stacked-bar widgets.
//
// V_BarWidget shows a position between two integer limits as the filled
// part of its rectangle: growing from one side (forward), shrinking toward
// it (backward) or expanding from the centre, horizontally, vertically or
// both ways, over an optional background. The fill is the rectangle
// widget's (colour, or its bitmap with coordinates that follow the fill).
//
// V_StackBarWidget drives several bars as one gauge: the bars are layers at
// the same place, each covering its own span of the total, and one position
// fills them in turn. The stacked bar owns the bars added to it.
#pragma once

#include "base/ptrarray.h"
#include "scorer/rectwidget.h"

class V_StackBarWidget;

class VELTO_SCORER_API V_BarWidget : public V_RectWidget {
public:
  enum V_Orientation : int { V_BAR_Horizontal = 0, V_BAR_Vertical = 1, V_BAR_Both = 2 };
  enum V_MovementMode : int { V_BAR_Fordward = 0, V_BAR_Backward = 1, V_BAR_Expand = 2 };

  V_BarWidget(V_Widget* parent, const char* name, int w, int h);
  // A bar deleted while a stacked bar holds it leaves the stack first.
  ~V_BarWidget() override;

  void DefDraw(int x, int y, float t) override;
  unsigned AcceptsFocus() override;  // 0

  virtual void DrawHorizontalBar(int x, int y, float t);
  virtual void DrawVerticalBar(int x, int y, float t);
  virtual void DrawBothBar(int x, int y, float t);
  virtual void SetLimits(int lower, int upper);
  virtual void GetLimits(int& lower, int& upper);
  // The span: upper - lower.
  virtual void SetValue(int v);
  virtual int GetValue();
  // 0 (nothing changed) outside the limits. Equal limits give the
  // percentage 0.0.
  virtual unsigned SetPosition(int p);
  virtual int GetPosition();
  virtual unsigned SetPositionPercentage(float f);
  virtual float GetPositionPercentage();
  virtual void SetBackgroundColor(const V_Color& c);
  virtual void SetBackgroundColor(int r, int g, int b);
  virtual void GetBackgroundColor(int* r, int* g, int* b) const;
  virtual V_Color GetBackgroundColor() const;
  virtual void SetBackgroundAlpha(float a);
  virtual float GetBackgroundAlpha() const;
  virtual void SetOrientation(V_Orientation o);
  virtual void SetMovementMode(V_MovementMode m);

  V_Orientation GetOrientation() const { return orientation; }
  V_MovementMode GetMovementMode() const { return movementMode; }

protected:
  // The fill of one drawing: its bitmap coordinates, then the rectangle.
  void DrawFill(float ua, float va, float ub, float vb, int x0, int y0, int x1, int y1);

  int lower;
  int upper;
  int position;
  float percentage;
  V_Orientation orientation;
  V_MovementMode movementMode;
  V_Color backgroundColor;
  float backgroundAlpha;

private:
  friend class V_StackBarWidget;
  friend class V_Widget;  // a bar deleted during a walk leaves its stack at once
  V_StackBarWidget* stack = nullptr;  // the stacked bar that owns it
};

class VELTO_SCORER_API V_StackBarWidget : public V_Widget {
public:
  V_StackBarWidget(V_Widget* parent, const char* name, int w, int h);
  ~V_StackBarWidget() override;  // deletes the bars (DeleteWidget)

  unsigned SetSize(V_WidgetSize w, V_WidgetSize h) override;
  void DefDraw(int x, int y, float t) override;
  unsigned AcceptsFocus() override;  // 0

  // p limited to 0 .. total; fills the bars below p and makes the bar that
  // holds p current (the last bar when p is the total).
  virtual unsigned SetPosition(int p);
  virtual int GetPosition() const;
  virtual unsigned SetPositionPercentage(float f);
  virtual float GetPositionPercentage() const;
  virtual void AddValue(int d);
  virtual void SetOrientation(V_BarWidget::V_Orientation o);
  virtual void SetMovementMode(V_BarWidget::V_MovementMode m);

  // Takes the bar over and leaves the stack full; a null bar, a bar that
  // already belongs to a stack, a bar whose labels hold this stack, and a
  // bar or stack given to DeleteWidget are refused with a message.
  void AddBar(V_BarWidget* bar);
  V_BarWidget* GetBar(const V_Name& name) const { return bars.FindByName(name); }
  int GetnBars() const { return static_cast<int>(bars.nelements); }
  V_BarWidget::V_Orientation GetOrientation() const { return orientation; }
  V_BarWidget::V_MovementMode GetMovementMode() const { return movementMode; }
  int GetTotal() const { return total; }
  // Takes bar out of the stack without deleting it (it is going); the total
  // and the position follow.
  void ForgetBar(V_BarWidget* bar);
  int GetCurrentBar() const { return current; }
  // Empties the stack and gives each bar to DeleteWidget: the bars go with
  // the stack.
  void GiveUpBars();

protected:
  friend class V_Widget;  // its cycle check walks the bars

  V_BarWidget::V_Orientation orientation;
  V_BarWidget::V_MovementMode movementMode;
  NamedPtrArray<V_BarWidget> bars;
  int total;
  int position;  // 0 at first
  int current;
  float percentage;  // 0.0 at first; 0.0 for a total of 0
};
