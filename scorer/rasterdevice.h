// The renderer device.
//
// V_3DRasterDevice is the drawing device that the widget library, the model
// library and the export plug-in draw through. The renderer library (Raster)
// exports one global, V_3D_raster_device, pointing at the current device;
// callers read it anew before every call and never test it, so a host
// installs a device before the first widget is created or drawn.
//
// The class keeps the text and position state itself and gives bodies to the
// state getters and setters, to the outlines (LineTo, DrawRect, built from
// DrawLine) and to DrawText, which draws glyph by glyph through DrawChar. A
// derived device supplies the rest. Texture handles are 32-bit; kNoTexture
// (all bits set) stands for a name the device does not know.
//
// Not thread safe: one caller at a time.
#pragma once

#include "base/color.h"
#include "base/name.h"
#include "scorer/font.h"

#include <cstdint>

#define VELTO_RASTER_API __attribute__((visibility("default")))

class V_BitMap;
class V_TexMapping;

// Text flags (SetTextFlags).
enum : int {
  V_TEXT_Shadow = 0x1,     // a black pass at the shadow offset first
  V_TEXT_Plain = 0x2,      // the text itself, leaving the position after it
  V_TEXT_Scaled = 0x4,     // glyphs use the text scale (else 1.0, 1.0)
  V_TEXT_FlagPass = 0x10,  // a pass that hands the flags to DrawChar
};

// Render modes (SetRenderMode).
enum : int {
  V_RENDER_Shadow = 2,      // a model's shadow pass
  V_RENDER_Textured = 3,    // textured rectangles and model faces
  V_RENDER_Bitmap = 0x200,  // bitmaps and glyphs
};

class VELTO_RASTER_API V_3DRasterDevice {
public:
  static constexpr uint32_t kNoTexture = 0xFFFFFFFFu;

  // Position (0, 0), no font, text flags 2, shadow offset (2, 2), scale
  // (1.0, 1.0), four values (3, 3, 3, 3), clipping off. The device value and
  // the clip rectangle start at 0 (a derived device sets its own rectangle).
  V_3DRasterDevice();
  // Releases nothing: a derived device releases its own resources.
  virtual ~V_3DRasterDevice();
  V_3DRasterDevice(const V_3DRasterDevice&) = delete;
  V_3DRasterDevice& operator=(const V_3DRasterDevice&) = delete;

  virtual void SetDeviceValue(int value) = 0;
  virtual int GetDeviceValue();

  // Textures. AddTexture registers an image under a name and gives its
  // handle; GetTextureHandle finds a name (kNoTexture when unknown);
  // GetTextureName gives a handle's name, never null ("" when unknown).
  virtual uint32_t AddTexture(const V_BitMap* bitmap, const V_Name& name) = 0;
  // A second list of names that only some devices keep.
  virtual uint32_t AddExtra(const V_Name& name, int32_t a, int32_t b) = 0;
  virtual uint32_t GetTextureHandle(const char* name) = 0;
  virtual uint32_t FindExtra(const V_Name& name) = 0;
  virtual const char* GetTextureName(uint32_t handle) = 0;
  virtual V_Name GetExtraName(int index) = 0;

  virtual void BeginDraw();
  virtual void EndDraw();
  // Three corners x, y, z; the light colour r, g, b; a texture mapping or null.
  virtual void DrawTriangle(float x0, float y0, float z0, float x1, float y1, float z1,
                            float x2, float y2, float z2, float r, float g, float b,
                            const V_TexMapping* mapping);
  virtual void ReleaseAll();
  virtual void ReleaseExtras() = 0;
  virtual void ReleaseTextures() = 0;

  virtual void SetTexture(uint32_t handle) = 0;
  virtual void SetRenderMode(int mode);

  // While clipping is on, later primitives are cut to the rectangle.
  virtual void SetClipRect(int x, int y, int w, int h);
  virtual void GetClipRect(int* x, int* y, int* w, int* h);
  virtual void SetClipping(int on) = 0;
  virtual int GetClipping();

  // Lines and outlines in the colour, both ends included.
  virtual void DrawLine(int x0, int y0, int x1, int y1) = 0;
  // DrawLine from the current position to (x, y), which becomes the position.
  virtual void LineTo(int x, int y);
  // Four LineTo calls round the rectangle; the position is kept.
  virtual void DrawRect(int x0, int y0, int x1, int y1);
  // [x0, x1) x [y0, y1) in the fill colour at the alpha.
  virtual void FillRect(int x0, int y0, int x1, int y1) = 0;
  // With the selected texture: u, v at the first corner, then at the second.
  virtual void DrawTexturedRect(int x0, int y0, int x1, int y1, float u0, float v0, float u1,
                                float v1) = 0;
  // The position: the earlier widget build and the plug-in give ints, the
  // later widget build floats (truncated toward zero here).
  virtual void MoveTo(int x, int y);
  virtual void MoveTo(float x, float y);
  virtual void GetPosition(int* x, int* y);

  virtual void SetColor(const V_Color& c) = 0;
  virtual void SetFillColor(const V_Color& c) = 0;
  virtual void SetAlpha(float alpha) = 0;
  virtual float GetAlpha() = 0;

  virtual void SetFont(V_Font* font);
  virtual V_Font* GetFont();
  virtual void SetTextFlags(int flags);
  virtual int GetTextFlags();
  virtual void SetTextValue(int value);
  virtual int GetTextValue();
  virtual void SetTextShadowOffset(int dx, int dy);
  virtual void GetTextShadowOffset(int* dx, int* dy);
  virtual void SetTextScale(float sx, float sy);
  virtual void GetTextScale(float* sx, float* sy);
  virtual void SetFourValues(int a, int b, int c, int d);
  virtual void GetFourValues(int* a, int* b, int* c, int* d);
  virtual void SetTextColor(const V_Color& c) = 0;
  virtual void SetTextAlpha(float alpha) = 0;
  virtual V_Color GetTextColor() = 0;

  // One glyph at the current position; must move the position right by the
  // cell's width w x 256 x sx (the measure of V_Font::GetTextWidth).
  virtual void DrawChar(V_Font::V_CharData cell, float sx, float sy, int flags) = 0;
  // The text in the current font, glyph by glyph through DrawChar: 0 without
  // a font (nothing drawn), else 1.
  virtual int DrawText(const char* text);
  // The texture, scaled to w x h, at the current position.
  virtual void DrawBitmap(uint32_t handle, int w, int h) = 0;

protected:
  int32_t deviceValue;
  int32_t positionX;
  int32_t positionY;
  V_Font* font;  // not owned
  int32_t textFlags;
  int32_t textValue;
  int32_t shadowDx;
  int32_t shadowDy;
  float scaleX;
  float scaleY;
  int32_t fourValues[4];
  int32_t clipX;
  int32_t clipY;
  int32_t clipW;
  int32_t clipH;
  int32_t clipping;

private:
  // One pass of DrawText: every character's glyph cell to DrawChar.
  void DrawGlyphs(const V_Font::V_CharData* cells, const char* text, float sx, float sy,
                  int flags);
};

// The current device of the process; defined by the renderer library.
VELTO_RASTER_API extern V_3DRasterDevice* V_3D_raster_device;
