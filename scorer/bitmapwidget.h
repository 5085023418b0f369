// Bitmap widgets: one texture of the renderer device at the widget's
// position and size. The texture is found by name; when the device does not
// know the name, the widget has the resource manager locate the file (a
// texture pack ".mmp" or a BMP file ".bmp") and asks the device again.
#pragma once

#include "scorer/widget.h"

class VELTO_SCORER_API V_BitmapWidget : public V_Widget {
public:
  static constexpr uint32_t kNoBitmap = 0xFFFFFFFFu;

  // Finds the texture; the drawing alpha stays 0.0 until an alpha operation
  // runs (the base alpha is 1.0).
  V_BitmapWidget(V_Widget* parent, const char* name, int w, int h, const V_Name& bitmapName,
                 const V_Name& file);
  // The handle unchecked; both alphas 1.0.
  V_BitmapWidget(V_Widget* parent, const char* name, int w, int h, int handle);
  ~V_BitmapWidget() override;

  unsigned SetSize(V_WidgetSize w, V_WidgetSize h) override;
  void DefDraw(int x, int y, float t) override;

  // The device's texture of that name; 0 with a message when unknown. Never
  // locates files.
  unsigned SetBitmap(const char* name);
  uint32_t GetBitmap() const { return bitmap; }

protected:
  uint32_t bitmap;
};
