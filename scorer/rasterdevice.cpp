// The renderer device's own state and built-in bodies (rasterdevice.h).
#include "scorer/rasterdevice.h"

#include "scorer/int_range.h"

// With only V_TEXT_Plain set, a new device's DrawText makes one unscaled pass in the text colour.
// The shadow offset and the text scale matter only after SetTextFlags adds V_TEXT_Shadow or
// V_TEXT_Scaled.
V_3DRasterDevice::V_3DRasterDevice()
    : deviceValue(0),
      positionX(0),
      positionY(0),
      font(nullptr),
      textFlags(V_TEXT_Plain),
      textValue(0),
      shadowDx(2),
      shadowDy(2),
      scaleX(1.0f),
      scaleY(1.0f),
      fourValues{3, 3, 3, 3},
      clipX(0),
      clipY(0),
      clipW(0),
      clipH(0),
      clipping(0) {}

// Only the class's own (empty) ReleaseAll would run here: a derived device
// is already gone, so it releases its resources in its own destructor.
V_3DRasterDevice::~V_3DRasterDevice() {}

int V_3DRasterDevice::GetDeviceValue() { return deviceValue; }

void V_3DRasterDevice::BeginDraw() {}
void V_3DRasterDevice::EndDraw() {}
void V_3DRasterDevice::DrawTriangle(float, float, float, float, float, float, float, float,
                                    float, float, float, float, const V_TexMapping*) {}
void V_3DRasterDevice::ReleaseAll() {}
void V_3DRasterDevice::SetRenderMode(int) {}

void V_3DRasterDevice::SetClipRect(int x, int y, int w, int h) {
  clipX = x;
  clipY = y;
  clipW = w;
  clipH = h;
}

void V_3DRasterDevice::GetClipRect(int* x, int* y, int* w, int* h) {
  *x = clipX;
  *y = clipY;
  *w = clipW;
  *h = clipH;
}

int V_3DRasterDevice::GetClipping() { return clipping; }

// DrawLine must read the old position before MoveTo overwrites it. Going through the virtual
// MoveTo lets a derived device that overrides it see every move.
void V_3DRasterDevice::LineTo(int x, int y) {
  DrawLine(positionX, positionY, x, y);
  MoveTo(x, y);
}

// LineTo moves the position at each corner, so it is saved first and restored last. DrawRect(0, 0,
// 10, 5) draws (0,0)-(10,0), (10,0)-(10,5), (10,5)-(0,5) and (0,5)-(0,0).
void V_3DRasterDevice::DrawRect(int x0, int y0, int x1, int y1) {
  int keptX = 0;
  int keptY = 0;
  GetPosition(&keptX, &keptY);
  MoveTo(x0, y0);
  LineTo(x1, y0);
  LineTo(x1, y1);
  LineTo(x0, y1);
  LineTo(x0, y0);
  MoveTo(keptX, keptY);
}

void V_3DRasterDevice::MoveTo(int x, int y) {
  positionX = x;
  positionY = y;
}

// Forwards to the virtual int overload, so a derived device that overrides only that one still
// receives float moves.
void V_3DRasterDevice::MoveTo(float x, float y) {
  MoveTo(velto::scorer::ClampToInt(x), velto::scorer::ClampToInt(y));
}

void V_3DRasterDevice::GetPosition(int* x, int* y) {
  *x = positionX;
  *y = positionY;
}

void V_3DRasterDevice::SetFont(V_Font* f) { font = f; }
V_Font* V_3DRasterDevice::GetFont() { return font; }
void V_3DRasterDevice::SetTextFlags(int flags) { textFlags = flags; }
int V_3DRasterDevice::GetTextFlags() { return textFlags; }
void V_3DRasterDevice::SetTextValue(int value) { textValue = value; }
int V_3DRasterDevice::GetTextValue() { return textValue; }

void V_3DRasterDevice::SetTextShadowOffset(int dx, int dy) {
  shadowDx = dx;
  shadowDy = dy;
}

void V_3DRasterDevice::GetTextShadowOffset(int* dx, int* dy) {
  *dx = shadowDx;
  *dy = shadowDy;
}

void V_3DRasterDevice::SetTextScale(float sx, float sy) {
  scaleX = sx;
  scaleY = sy;
}

void V_3DRasterDevice::GetTextScale(float* sx, float* sy) {
  *sx = scaleX;
  *sy = scaleY;
}

void V_3DRasterDevice::SetFourValues(int a, int b, int c, int d) {
  fourValues[0] = a;
  fourValues[1] = b;
  fourValues[2] = c;
  fourValues[3] = d;
}

void V_3DRasterDevice::GetFourValues(int* a, int* b, int* c, int* d) {
  *a = fourValues[0];
  *b = fourValues[1];
  *c = fourValues[2];
  *d = fourValues[3];
}

// The loop stops at the first NUL. cells must hold an entry for every byte value the text
// contains, up to index 255.
void V_3DRasterDevice::DrawGlyphs(const V_Font::V_CharData* cells, const char* text, float sx,
                                  float sy, int flags) {
  // Characters index the cells as unsigned bytes, so 128 .. 255 are glyphs too.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    DrawChar(cells[*p], sx, sy, flags);
}

// With flags Shadow | Plain (3) at (x, y), the black pass runs at (x + 2, y + 2), the position
// goes back to (x, y), and the plain pass leaves it after the text.
int V_3DRasterDevice::DrawText(const char* text) {
  if (!font) return 0;
  // A null text draws nothing but still selects the texture, calls BeginDraw and EndDraw, and
  // returns 1.
  if (!text) text = "";
  const V_Font::V_CharData* cells = font->GetChars();
  SetTexture(font->GethBitmap());
  float sx = 1.0f;
  float sy = 1.0f;
  if (textFlags & V_TEXT_Scaled) {
    sx = scaleX;
    sy = scaleY;
  }
  BeginDraw();
  // The shadow and flag passes put the position back, so every pass starts
  // at the same point.
  if (textFlags & V_TEXT_Shadow) {
    const V_Color kept = GetTextColor();
    int x = 0;
    int y = 0;
    GetPosition(&x, &y);
    // The sum is formed in double so that position plus offset cannot overflow int before
    // ClampToInt converts it.
    MoveTo(velto::scorer::ClampToInt(static_cast<double>(x) + shadowDx),
           velto::scorer::ClampToInt(static_cast<double>(y) + shadowDy));
    // The shadow is always black; the caller's text colour is put back right after, so the later
    // passes use it.
    SetTextColor(V_Color(0, 0, 0));
    SetRenderMode(V_RENDER_Bitmap);
    DrawGlyphs(cells, text, sx, sy, 0);
    MoveTo(x, y);
    SetTextColor(kept);
  }
  if (textFlags & V_TEXT_FlagPass) {
    int x = 0;
    int y = 0;
    GetPosition(&x, &y);
    SetRenderMode(V_RENDER_Bitmap);
    // Only this pass hands the text flags to DrawChar; the shadow and plain passes give 0.
    DrawGlyphs(cells, text, sx, sy, textFlags);
    MoveTo(x, y);
  }
  // Only the plain pass leaves the position advanced; without V_TEXT_Plain, DrawText ends where it
  // began.
  if (textFlags & V_TEXT_Plain) {
    SetRenderMode(V_RENDER_Bitmap);
    DrawGlyphs(cells, text, sx, sy, 0);
  }
  EndDraw();
  return 1;
}
