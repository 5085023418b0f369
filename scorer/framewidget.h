// Frames: containers of the widget tree with anchored placement.
//
// A frame keeps one slot per child: the requested ("given") position, two
// indicators saying how the given x and y are measured, two anchors saying
// which point of the child sits there, and the computed ("current")
// position. It draws its children relative to its own position, the last
// added first (so the first added ends on top), and passes alpha and size
// changes on to them. A frame owns its slot records, never its children.
#pragma once

#include "base/ptrarray.h"
#include "scorer/rectwidget.h"

class VELTO_SCORER_API FrameSlot : public V_NamedObj {
public:
  FrameSlot(V_Widget* w, float x, float y, V_Widget::PosHIndicator hi, V_Widget::PosHAnchor ha,
            V_Widget::PosVIndicator vi, V_Widget::PosVAnchor va);
  ~FrameSlot() override;

  float currentX, currentY;
  float givenX, givenY;
  V_Widget::PosHIndicator hIndicator;
  V_Widget::PosVIndicator vIndicator;
  V_Widget::PosHAnchor hAnchor;
  V_Widget::PosVAnchor vAnchor;
  V_Widget* widget;  // not owned
};

class VELTO_SCORER_API V_FrameWidget : public V_RectWidget {
public:
  V_FrameWidget(V_Widget* parent, const char* name, int w, int h);
  // Deletes the slot records; the children live on.
  ~V_FrameWidget() override;

  // 0 when the size is the current one; otherwise SizeChanged (later build:
  // with the ratios new / old, then the new size is stored; an axis whose
  // old or new size is 0 passes the ratio 1.0. Earlier build: with the new
  // size, which DefSizeChanged stores), and 1.
  unsigned SetSize(V_WidgetSize w, V_WidgetSize h) override;
  void DefDraw(int x, int y, float t) override;
#ifdef VELTO_EARLIER_HUD
  void DefSizeChanged(int w, int h) override;
#else
  void DefSizeChanged(float sx, float sy) override;
  void SetAlpha(float a) override;
#endif
  void MultiplyAlpha(float f) override;
  void AddAlpha(float d) override;

  // Appends a slot for w and places it. Refused with a message (0) for a
  // null widget, a widget given to DeleteWidget, and for the frame itself or
  // a widget whose tree holds the frame (drawing would never end).
  unsigned AddWidget(V_Widget* w, float x, float y, PosHIndicator hi, PosHAnchor ha,
                     PosVIndicator vi, PosVAnchor va);
  // The slot record goes with del or without it: nothing else can reach it.
  // The child is never deleted.
  unsigned RemoveWidget(const char* name, unsigned del);
  V_Widget* GetWidget(const char* name) const;
  unsigned MoveWidgetTo(const char* name, float x, float y);
#ifndef VELTO_EARLIER_HUD
  unsigned RemoveWidget_Idx(int i, unsigned del);
  V_Widget* GetWidget_Idx(int i) const;
  int nWidgets() const { return static_cast<int>(slots.nelements); }
  unsigned GetWidgetPosition(const char* name, double& x, double& y) const;
  unsigned MoveWidgetTo_Idx(int i, float x, float y);
  unsigned MoveWidgetRel(const char* name, float dx, float dy);
  unsigned MoveWidgetRel_Idx(int i, float dx, float dy);
  // V_Widget::RecalcLayout on the frame, then each child placed again and
  // given V_Widget::RecalcLayout.
  void RecalcLayout();
#else
  // Every child placed again from its given position (labels are not re-laid).
  void RecalcLayout();
  // The keyboard focus among the children (earlier build only).
  unsigned SetFocus(const char* name);
  unsigned SetFocus(const V_Widget* child);  // changes nothing: 0
  V_Widget* GetFocus() const;
  unsigned NextFocus();
  unsigned PrevFocus();
  int SlotCount() const { return static_cast<int>(slots.nelements); }
#endif

  const FrameSlot* GetSlot(int i) const {
    return i >= 0 && static_cast<uint32_t>(i) < slots.nelements ? slots[i] : nullptr;
  }

  // Drops the count slots of w without calling into it (w is going).
  void ForgetWidget(const V_Widget* w, uint32_t count);

protected:
  friend class V_Widget;

  // The placements of a slot, in float: an unknown indicator is measured as
  // V_FR_AbsoluteLeft (Top), an unknown anchor taken as V_FR_Left (Top), each
  // with a message.
  unsigned SetWidgetHPosition(FrameSlot* slot);
  unsigned SetWidgetVPosition(FrameSlot* slot);
  int SlotIndex(const char* name) const;
  unsigned Place(int i);
  void ReleaseHolder(V_Widget* child);
  unsigned RemoveAt(int i);
  // Slot i and its record go; the focus index follows the slots.
  void DropSlot(int i);
  V_Widget* WidgetAt(int i) const;
#ifdef VELTO_EARLIER_HUD
  unsigned MoveFocus(int step);
#endif

  NamedPtrArray<FrameSlot> slots;
  int focus;  // the earlier build's keyboard focus; -1
};

#ifndef VELTO_EARLIER_HUD
VELTO_SCORER_API V_FrameWidget* CreateFrameWidgetFromPtr(unsigned long p);
#endif
