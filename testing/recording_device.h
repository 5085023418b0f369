// Renderer devices for tests.
//
// RecordingRasterDevice logs every call made to it, by name with its exact
// arguments, in the order made (calls that the device's own built-in bodies
// make, such as DrawText's DrawChar calls, included). Each entry is a text:
//   "MoveTo(3,4)"          int form        "MoveTo(3.5f,4f)"   float form
//   "SetColor(255,0,0)"    colours as r,g,b
//   "SetAlpha(0.5)"        floats as %g
//   "DrawChar(0.00390625,0.00390625,0.03125,0.046875,1,1,0)"  u,v,w,h,sx,sy,flags
//   "DrawText(\"Hi\")"     texts in double quotes, bytes above 126 as \xNN
// Getters are logged too ("GetPosition()", "GetTextColor()").
//
// Textures: a name-to-handle table numbered from 0 in the order names are
// added (AddTexture of a known name gives its handle again), which a test
// can preload with Preload. GetTextureHandle gives kNoTexture for a name not
// in the table; GetTextureName gives "" for a handle never issued.
//
// DrawChar moves the position right by the cell's w x 256 x sx, truncated,
// as every device must. Colours, alphas and the clipping flag are stored and
// given back.
//
// ScopedRasterDevice makes a device current for its lifetime and puts the
// previous one back at the end (also when given null).
#pragma once

#include "scorer/rasterdevice.h"

#include <string>
#include <vector>

namespace velto::testing {

class RecordingRasterDevice : public V_3DRasterDevice {
public:
  RecordingRasterDevice() = default;

  const std::vector<std::string>& Calls() const { return calls_; }
  // The calls whose name (the text before "(") is name.
  std::vector<std::string> CallsNamed(const std::string& name) const;
  // The calls so far, which are then forgotten.
  std::vector<std::string> Take();
  void Clear() { calls_.clear(); }

  // Adds a name to the texture table without logging; gives its handle.
  uint32_t Preload(const std::string& name);
  const std::vector<std::string>& TextureNames() const { return textures_; }

  void SetDeviceValue(int value) override;
  int GetDeviceValue() override;
  uint32_t AddTexture(const V_BitMap* bitmap, const V_Name& name) override;
  uint32_t AddExtra(const V_Name& name, int32_t a, int32_t b) override;
  uint32_t GetTextureHandle(const char* name) override;
  uint32_t FindExtra(const V_Name& name) override;
  const char* GetTextureName(uint32_t handle) override;
  V_Name GetExtraName(int index) override;

  void BeginDraw() override;
  void EndDraw() override;
  void DrawTriangle(float x0, float y0, float z0, float x1, float y1, float z1, float x2,
                    float y2, float z2, float r, float g, float b,
                    const V_TexMapping* mapping) override;
  void ReleaseAll() override;
  void ReleaseExtras() override;
  void ReleaseTextures() override;

  void SetTexture(uint32_t handle) override;
  void SetRenderMode(int mode) override;
  void SetClipRect(int x, int y, int w, int h) override;
  void GetClipRect(int* x, int* y, int* w, int* h) override;
  void SetClipping(int on) override;
  int GetClipping() override;

  void DrawLine(int x0, int y0, int x1, int y1) override;
  void LineTo(int x, int y) override;
  void DrawRect(int x0, int y0, int x1, int y1) override;
  void FillRect(int x0, int y0, int x1, int y1) override;
  void DrawTexturedRect(int x0, int y0, int x1, int y1, float u0, float v0, float u1,
                        float v1) override;
  void MoveTo(int x, int y) override;
  void MoveTo(float x, float y) override;
  void GetPosition(int* x, int* y) override;

  void SetColor(const V_Color& c) override;
  void SetFillColor(const V_Color& c) override;
  void SetAlpha(float alpha) override;
  float GetAlpha() override;

  void SetFont(V_Font* font) override;
  V_Font* GetFont() override;
  void SetTextFlags(int flags) override;
  int GetTextFlags() override;
  void SetTextValue(int value) override;
  int GetTextValue() override;
  void SetTextShadowOffset(int dx, int dy) override;
  void GetTextShadowOffset(int* dx, int* dy) override;
  void SetTextScale(float sx, float sy) override;
  void GetTextScale(float* sx, float* sy) override;
  void SetFourValues(int a, int b, int c, int d) override;
  void GetFourValues(int* a, int* b, int* c, int* d) override;
  void SetTextColor(const V_Color& c) override;
  void SetTextAlpha(float alpha) override;
  V_Color GetTextColor() override;

  void DrawChar(V_Font::V_CharData cell, float sx, float sy, int flags) override;
  int DrawText(const char* text) override;
  void DrawBitmap(uint32_t handle, int w, int h) override;

  // The stored values, read without logging.
  V_Color Color() const { return color_; }
  V_Color FillColor() const { return fillColor_; }
  V_Color TextColor() const { return textColor_; }
  float Alpha() const { return alpha_; }
  float TextAlpha() const { return textAlpha_; }
  uint32_t Texture() const { return texture_; }
  int RenderMode() const { return renderMode_; }
  int PositionX() const { return positionX; }
  int PositionY() const { return positionY; }

private:
  void Log(std::string call) { calls_.push_back(std::move(call)); }

  std::vector<std::string> calls_;
  std::vector<std::string> textures_;
  std::vector<std::string> extras_;
  V_Color color_;
  V_Color fillColor_;
  V_Color textColor_;
  float alpha_ = 1.0f;
  float textAlpha_ = 1.0f;
  uint32_t texture_ = kNoTexture;
  int renderMode_ = 0;
};

// Formats used in the log, for tests that build expected entries.
std::string FormatFloat(float v);
std::string QuoteText(const char* text);

class ScopedRasterDevice {
public:
  explicit ScopedRasterDevice(V_3DRasterDevice* device) : previous_(V_3D_raster_device) {
    V_3D_raster_device = device;
  }
  ~ScopedRasterDevice() { V_3D_raster_device = previous_; }
  ScopedRasterDevice(const ScopedRasterDevice&) = delete;
  ScopedRasterDevice& operator=(const ScopedRasterDevice&) = delete;

  V_3DRasterDevice* Previous() const { return previous_; }

private:
  V_3DRasterDevice* previous_;
};

}  // namespace velto::testing
