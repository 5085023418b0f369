// Widgets: the base of every on-screen element.
//
// A widget is a named rectangle with a size, a position inside its parent
// frame, a colour and an alpha, visibility and clipping flags, an auto-scale
// rule, nine optional label frames around it and three optional script
// objects (a draw function, a size-changed function, a data object). A host
// draws a tree by calling Draw on its root with a screen position and the
// time; everything is drawn through V_3D_raster_device, read before every
// device call.
//
// Numbers: sizes and positions are floats; a sum of an int position and a
// float size is formed in float; every float-to-int conversion truncates
// toward zero.
//
// Ownership: a widget owns its label frames and its references to the script
// objects; it never owns its parent. Not thread safe: one caller at a time.
#pragma once

#include "base/color.h"
#include "base/name.h"
#include "scorer/api.h"

#include <cstdint>
#include <vector>

struct _object;
typedef _object PyObject;

class V_FrameWidget;
namespace velto::scorer {
class WidgetWalk;
}

// Sizes are floats in the later build and whole pixels in the earlier one
// (VELTO_EARLIER_HUD), which also passes sizes, not ratios, on a size change.
#ifdef VELTO_EARLIER_HUD
using V_WidgetSize = int;
#else
using V_WidgetSize = float;
#endif

class VELTO_SCORER_API V_Widget : public V_NamedObj {
public:
  // Fixed int types: scripts and files may hold any value, which the frame
  // reports and places by a fallback.
  enum PosHIndicator : int { V_FR_AbsoluteLeft = 0, V_FR_AbsoluteRight = 1, V_FR_HRelative = 2 };
  enum PosHAnchor : int { V_FR_Left = 0, V_FR_Right = 1, V_FR_HCenter = 2 };
  enum PosVIndicator : int { V_FR_AbsoluteTop = 0, V_FR_AbsoluteBottom = 1, V_FR_VRelative = 2 };
  enum PosVAnchor : int { V_FR_Top = 0, V_FR_Bottom = 1, V_FR_VCenter = 2 };
  enum LabelHPos : int { V_LAB_Left = 0, V_LAB_Right = 1, V_LAB_HCenter = 2 };
  enum LabelVPos : int { V_LAB_Top = 0, V_LAB_Bottom = 1, V_LAB_VCenter = 2 };

  static constexpr int kLabelSlots = 9;  // slot = row x 3 + column

  // The last two values are the horizontal and vertical resolution, which
  // only the earlier build keeps.
  V_Widget(V_Widget* parent, const char* name, int w, int h, int hres, int vres);
  // Leaves every frame that holds it, deletes the label frames and releases
  // the script objects.
  ~V_Widget() override;
  V_Widget(const V_Widget&) = delete;
  V_Widget& operator=(const V_Widget&) = delete;

  virtual unsigned SetSize(V_WidgetSize w, V_WidgetSize h);  // the base changes nothing: 0
  virtual unsigned GetSize(V_WidgetSize& w, V_WidgetSize& h) const;
#ifdef VELTO_EARLIER_HUD
  virtual unsigned SetHResolution(int r);
  virtual unsigned SetVResolution(int r);
#endif
  virtual unsigned ProcessCommand(const char* command);
  virtual void Draw(int x, int y, float t);
  virtual void DefDraw(int x, int y, float t);
#ifdef VELTO_EARLIER_HUD
  // The new size (w, h); the script function receives it as two ints.
  virtual void SizeChanged(int w, int h);
  virtual void DefSizeChanged(int w, int h);  // nothing
#else
  // The ratios new / old; the script function receives them as floats.
  virtual void DefSizeChanged(float sx, float sy);
  virtual void SizeChanged(float sx, float sy);
  virtual void SetAutoScale(int mode);
  virtual int GetAutoScale();
#endif
  virtual void SetDrawFunc(PyObject* function);
  virtual void SetSizeChangedFunc(PyObject* function);
  virtual void SetData(PyObject* data);
  virtual void SetColor(int r, int g, int b);
  virtual void SetColor(const V_Color& c);
  virtual void GetColor(int* r, int* g, int* b) const;
  virtual V_Color GetColor() const;
  virtual void SetAlpha(float a);
  virtual float GetAlpha() const;
  virtual void MultiplyAlpha(float f);
  virtual void AddAlpha(float d);
  virtual void SetVisible(unsigned v);
  virtual unsigned GetVisible();
#ifndef VELTO_EARLIER_HUD
  virtual void SetClipDraw(unsigned c);
  virtual unsigned GetClipDraw();
#endif
  virtual void SetClipChildren(unsigned c);
  virtual unsigned GetClipChildren();
  virtual unsigned SetHasFocus(unsigned f);
  virtual unsigned GetHasFocus();
  virtual unsigned AcceptsFocus();

  unsigned long GetPointer() const { return reinterpret_cast<unsigned long>(this); }
#ifndef VELTO_EARLIER_HUD
  // The position inside the parent frame, truncated toward zero.
  void GetPosition(int& x, int& y) const;
  // Sets the size 10 larger and back through SetSize, then re-lays the labels.
  void RecalcLayout();
#endif

  // Refused with a message when the label has been given to DeleteWidget or
  // holds this widget (drawing would never end).
  void AddLabel(V_Widget* label, float x, float y, LabelHPos hp, LabelVPos vp, PosHIndicator hi,
                PosHAnchor ha, PosVIndicator vi, PosVAnchor va);
#ifndef VELTO_EARLIER_HUD
  void RecalcLabelLayout(LabelHPos hp, LabelVPos vp);
  void RecalcLabelsLayout();
#endif
#ifdef VELTO_EARLIER_HUD
  int GetHResolution() const { return hResolution; }
  int GetVResolution() const { return vResolution; }
#endif

  // The script objects, borrowed (null when none).
  PyObject* GetDrawFunc() const { return DrawFunc; }
  PyObject* GetSizeChangedFunc() const { return SizeChangedFunc; }
  PyObject* GetData() const { return Data; }
  V_Widget* GetParent() const { return parent; }
  V_FrameWidget* GetLabelFrame(int slot) const {
    return slot >= 0 && slot < kLabelSlots ? Labels[slot] : nullptr;
  }
  // True when w is this widget or drawing reaches it from here (labels, a
  // frame's children, a stacked bar's bars).
  bool Holds(const V_Widget* w) const;
  // True once the widget has been given to DeleteWidget (or belongs to a
  // stacked bar that has): it is out of every frame and stack and is freed
  // when the running walk ends, so it may be added nowhere.
  bool GivenUp() const { return givenUp; }

protected:
  friend class V_FrameWidget;

  // The label frames around the widget at (x, y), slots 0 to 8.
  void DrawLabels(int x, int y, float t);
  // The label slot of (hp, vp); unknown values take column or row 0 with a
  // message.
  static int LabelSlot(LabelHPos hp, LabelVPos vp);

  V_WidgetSize width, height;
  V_WidgetSize initWidth, initHeight;
  float posX, posY;
  unsigned ClipDraw;
  V_Widget* parent;  // not owned
  unsigned Visible;
  unsigned ClipChildren;
  V_Color color;
  float baseAlpha;
  float alpha;
  unsigned HasFocus;
  int AutoScale;
  float scaleX, scaleY;  // 1.0 for good in the earlier build
#ifdef VELTO_EARLIER_HUD
  int hResolution, vResolution;  // written, read nowhere
#endif
  V_FrameWidget* Labels[kLabelSlots];  // owned
  PyObject* DrawFunc;                   // owned references
  PyObject* SizeChangedFunc;
  PyObject* Data;

  // Out of every frame that holds it, and out of its stacked bar.
  void LeaveContainers();

private:
  friend void DeleteWidget(V_Widget* w);
  friend class velto::scorer::WidgetWalk;  // frees the widgets given up
  // Out of every frame and stack, marked and listed for deletion; a stacked
  // bar gives up its bars with it. Nothing for a widget given up before.
  void GiveUp();
  // Releases the script objects of the widget and of its label frames;
  // true when there were any.
  bool ReleaseScripts();

  // The frames whose slots hold this widget (once per slot): a widget that
  // goes takes itself out of them, so no frame keeps a dangling child.
  std::vector<V_FrameWidget*> holders;
  bool givenUp = false;
};

// Deletes w through its destructor (nothing for null). w (with a stacked
// bar's bars) first leaves its frames and its stacked bar, and is freed only
// then: at once outside a walk, or when the outermost drawing, size-change
// or layout walk ends when a script called from one deletes it. So no walk,
// and no script that a destructor runs (a released data object), reaches a
// freed widget; one given twice is deleted once.
VELTO_SCORER_API void DeleteWidget(V_Widget* w);
// Draws w at (x, y) at time t; a null widget is reported and nothing drawn.
VELTO_SCORER_API void Draw(V_Widget* w, int x, int y, float t);
VELTO_SCORER_API V_Widget* CreateNULLWidget();
#ifndef VELTO_EARLIER_HUD
// The inverse of GetPointer, unchecked.
VELTO_SCORER_API V_Widget* CreateWidgetFromPtr(unsigned long p);
#endif
