// The software renderer device of the Raster stand-in (raster.h).
//
// Draws into an RGBA canvas, rows top to bottom. Colours blend as
//   out = dst + (src - dst) x alpha, rounded to the nearest byte,
// with alpha limited to 0 .. 1. Textures are copied in as RGBA when they are
// added: palette components are multiplied by 4, a type-2 texel v becomes
// (v, v, v) with alpha v, types without alpha are opaque. Sampling takes the
// nearest texel (texel centres). Glyphs are drawn in the text colour, their
// coverage being the texel's alpha (types 2, 3, 5) or its red byte (types 1
// and 4, whose font images are white glyphs on black).
//
// A rectangle's outline is the border of the texels its fill covers
// (x0 .. x1 - 1, y0 .. y1 - 1). Clipping cuts every primitive to the clip
// rectangle while it is on; the canvas always cuts. Handles are indexes into
// the texture table.
#pragma once

#include "scorer/rasterdevice.h"

#include <cstdint>
#include <string>
#include <vector>

class VELTO_RASTER_API SoftRasterDevice : public V_3DRasterDevice {
public:
  static constexpr int kMaxCanvas = 16384;

  SoftRasterDevice(int w = 640, int h = 480);
  ~SoftRasterDevice() override;

  // The canvas becomes w x h black texels and the clip rectangle the whole
  // canvas; false (nothing changed) for a size outside 1 .. kMaxCanvas.
  bool SetCanvasSize(int w, int h);
  int CanvasWidth() const { return canvasW; }
  int CanvasHeight() const { return canvasH; }
  void Clear(const V_Color& c);
  // The canvas's texels, r, g, b, a each, rows top to bottom.
  const unsigned char* CanvasTexels() const { return canvas.data(); }
  // r, g, b, a of the texel at (x, y); false outside the canvas.
  bool GetPixel(int x, int y, unsigned char rgba[4]) const;
  // The canvas as a 24-bit BMP file; 1 when written.
  int SaveBMP(const char* path) const;

  void SetDeviceValue(int value) override;
  uint32_t AddTexture(const V_BitMap* bitmap, const V_Name& name) override;
  uint32_t AddExtra(const V_Name& name, int32_t a, int32_t b) override;
  uint32_t GetTextureHandle(const char* name) override;
  uint32_t FindExtra(const V_Name& name) override;
  const char* GetTextureName(uint32_t handle) override;
  V_Name GetExtraName(int index) override;

  void DrawTriangle(float x0, float y0, float z0, float x1, float y1, float z1, float x2,
                    float y2, float z2, float r, float g, float b,
                    const V_TexMapping* mapping) override;
  void ReleaseAll() override;
  void ReleaseExtras() override;
  void ReleaseTextures() override;

  void SetTexture(uint32_t handle) override;
  void SetRenderMode(int mode) override;
  void SetClipping(int on) override;

  void DrawLine(int x0, int y0, int x1, int y1) override;
  // The outline of what FillRect covers: x0 .. x1 - 1 and y0 .. y1 - 1.
  void DrawRect(int x0, int y0, int x1, int y1) override;
  void FillRect(int x0, int y0, int x1, int y1) override;
  void DrawTexturedRect(int x0, int y0, int x1, int y1, float u0, float v0, float u1,
                        float v1) override;

  void SetColor(const V_Color& c) override;
  void SetFillColor(const V_Color& c) override;
  void SetAlpha(float alpha) override;
  float GetAlpha() override;
  void SetTextColor(const V_Color& c) override;
  void SetTextAlpha(float alpha) override;
  V_Color GetTextColor() override;

  void DrawChar(V_Font::V_CharData cell, float sx, float sy, int flags) override;
  void DrawBitmap(uint32_t handle, int w, int h) override;

  int GetRenderMode() const { return renderMode; }
  uint32_t TextureCount() const { return static_cast<uint32_t>(textures.size()); }

private:
  struct Texture {
    std::string name;
    int w = 0;
    int h = 0;
    bool hasAlpha = false;  // types 2, 3 and 5
    std::vector<unsigned char> rgba;  // w x h x 4
  };

  // A name the device does not know, looked up where the build finds images
  // (the resource manager in the later family) and added; kNoTexture when
  // nothing has it.
  uint32_t LoadUnknown(const char* name);
  const Texture* Find(uint32_t handle) const;
  const unsigned char* Texel(const Texture& t, int x, int y) const;
  bool Visible(int x, int y) const;
  void Plot(int x, int y, const unsigned char rgb[3], float alpha);

  int canvasW = 0;
  int canvasH = 0;
  std::vector<unsigned char> canvas;  // canvasW x canvasH x 4
  std::vector<Texture> textures;
  std::vector<std::string> extras;
  uint32_t texture = kNoTexture;
  int renderMode = 0;
  V_Color color;
  V_Color fillColor;
  V_Color textColor;
  float alpha = 1.0f;
  float textAlpha = 1.0f;
};

// The library's own software device (the one installed at load time).
VELTO_RASTER_API SoftRasterDevice& SoftwareDevice();
