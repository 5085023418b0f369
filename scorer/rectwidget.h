// Rectangle widgets: a widget that fills its area with its colour or with a
// texture of the renderer device and outlines it in a border colour. Frames,
// grids, text and bar widgets derive from it and share its rectangle drawing.
#pragma once

#include "scorer/widget.h"

class VELTO_SCORER_API V_RectWidget : public V_Widget {
public:
  static constexpr uint32_t kNoBitmap = 0xFFFFFFFFu;

  V_RectWidget(V_Widget* parent, const char* name, int w, int h);
  ~V_RectWidget() override;

  // Stores the size; calls no size-changed operation.
  unsigned SetSize(V_WidgetSize w, V_WidgetSize h) override;
  // Labels first, then the rectangle over (x, y, x + width, y + height).
  void DefDraw(int x, int y, float t) override;

  // The device's texture of that name; 0 with a message (and the old bitmap
  // kept) when the device does not know it.
  virtual unsigned SetBitmap(const char* name);
  // Unchecked; kNoBitmap returns to the plain fill.
  virtual unsigned SetBitmapIndex(unsigned long handle);
  virtual void SetBitmapCoords(float ua, float va, float ub, float vb);
  virtual void SetBorderColor(const V_Color& c);
  virtual void SetBorderColor(int r, int g, int b);
  virtual void GetBorderColor(int* r, int* g, int* b) const;
  virtual V_Color GetBorderColor() const;
  virtual void SetBorder(int b);
  virtual int GetBorder() const;
  virtual void SetSolid(int s);
  virtual int GetSolid() const;

  uint32_t GetBitmap() const { return bitmap; }
  void GetBitmapCoords(float& ua, float& va, float& ub, float& vb) const;

protected:
  // The rectangle from (x0, y0) to (x1, y1): fill (plain or textured) in the
  // widget's colour and alpha when Solid, then the outline when Border.
  void DrawRectangle(int x0, int y0, int x1, int y1);

  V_Color borderColor;
  int Border;
  int Solid;
  uint32_t bitmap;
  float coords[4];  // ua, va, ub, vb
};

#ifndef VELTO_EARLIER_HUD
VELTO_SCORER_API V_RectWidget* CreateRectWidgetFromPtr(unsigned long p);
#endif
