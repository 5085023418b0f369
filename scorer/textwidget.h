// Text widgets: a multi-line text in a bitmap font.
//
// The text is split into lines at line feeds. With AutoSize (the default)
// the widget takes the size of its text; without it the size stays, the text
// is clipped to it and scrolled by whole lines with the text origin y. Each
// line is placed by the horizontal justification and drawn through the
// device's text drawing over an optional background rectangle.
//
// The font comes from a font server, which gets it back when the widget
// goes. A widget whose font could not be had measures its text as 0 and
// draws no text.
#pragma once

#include "scorer/fontserver.h"
#include "scorer/rectwidget.h"

class VELTO_SCORER_API V_TextWidget : public V_RectWidget {
public:
  enum V_Orientation : int { V_TEXT_Horizontal = 0, V_TEXT_Vertical = 1 };
  enum V_HJustification : int { V_TEXT_Left = 0, V_TEXT_HCenter = 1, V_TEXT_Right = 2 };
  enum V_VJustification : int { V_TEXT_Top = 0, V_TEXT_VCenter = 1, V_TEXT_Bottom = 2 };

  V_TextWidget(V_Widget* parent, const char* name, const V_Name& text, V_FontServer* fontServer,
               const V_Name& fontName, const V_Name& fontFormat, float size);
  // Gives the font back to the font server.
  ~V_TextWidget() override;

  unsigned SetSize(V_WidgetSize w, V_WidgetSize h) override;  // the size follows the text: 0
  void DefDraw(int x, int y, float t) override;
#ifndef VELTO_EARLIER_HUD
  unsigned GetSize(float& w, float& h) const override;
  void DefSizeChanged(float sx, float sy) override;
#endif

  virtual void SplitLines();
  virtual void DrawHorizontalText(int x, int y, float t);
  virtual void DrawVerticalText(int x, int y, float t);
  virtual void SetText(const V_Name& text);
  virtual V_Name GetText();
  virtual const char* GetTextData();
  // The previous font, which the caller owns from then on.
  virtual V_Font* SetFont(V_Font* font);
  virtual void SetOrientation(V_Orientation o);
#ifndef VELTO_EARLIER_HUD
  virtual void SetBackgroundColor(const V_Color& c);
  virtual void SetBackgroundColor(int r, int g, int b);
  virtual void GetBackgroundColor(int* r, int* g, int* b) const;
  virtual V_Color GetBackgroundColor() const;
  virtual void SetBackgroundAlpha(float a);
  virtual float GetBackgroundAlpha() const;
  virtual void SetJustification(V_HJustification j);
  virtual V_HJustification GetJustification() const;

  void SetAutoSize(unsigned a) { AutoSize = a; }
  unsigned GetAutoSize() const { return AutoSize; }
  void SetTextOriginX(int x) { originX = x; }
  int GetTextOriginX() const { return originX; }
  void SetTextOriginY(int y) { originY = y; }
  int GetTextOriginY() const { return originY; }
  // Where a line of lineWidth pixels starts, by the justification.
  int GetXPos(int x, int lineWidth);
  // Where the text block of textHeight pixels starts.
  int GetYPos(int y, int textHeight);
#endif
  V_Orientation GetOrientation() const { return orientation; }

  V_Font* GetFont() const { return font; }
  int GetLineCount() const { return static_cast<int>(lines.nelements); }
  // The font server is going: no font any more.
  void ForgetFontServer();
  const V_Name* GetLine(int i) const {
    return i >= 0 && static_cast<uint32_t>(i) < lines.nelements ? lines[i] : nullptr;
  }

protected:
  // The width of a line in the font; 0 without a font.
  int LineWidth(const V_Name& line) const;

  V_Name text;
  PtrArray<V_Name> lines;
  V_Font* font;
  V_FontServer* fontServer;
  V_Orientation orientation;
  V_HJustification justification;
  int vJustification;
  V_Color backgroundColor;
  float backgroundAlpha;
  unsigned AutoSize;
  int originX;
  int originY;
};

#ifndef VELTO_EARLIER_HUD
VELTO_SCORER_API V_TextWidget* CreateTextWidgetFromPtr(unsigned long p);
#endif
