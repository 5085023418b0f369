// The export plug-in's renderer device, which draws nothing.
//
// Inside the modeller there is no engine renderer, yet the model library
// turns texture names into handles and back through the current device.
// NullRasterDevice keeps only names: AddTexture registers a material name and
// gives its index in the texture list (a name already there gives its first
// index), GetTextureName gives the name back. A second list (AddExtra,
// FindExtra, GetExtraName) keeps names without looking for duplicates.
// Every drawing operation does nothing; getters give 0, 0.0 or black.
#pragma once

#include "base/ptrarray.h"
#include "scorer/rasterdevice.h"

#define VELTO_MAXEXPORT_API __attribute__((visibility("default")))

class VELTO_MAXEXPORT_API NullTextureEntry : public V_NamedObj {
public:
  explicit NullTextureEntry(const V_Name& name) : V_NamedObj(name) {}
  ~NullTextureEntry() override;
};

class VELTO_MAXEXPORT_API NullTextureList : public NamedPtrArray<NullTextureEntry> {
public:
  NullTextureList(unsigned int growStep, int owning)
      : NamedPtrArray<NullTextureEntry>(growStep, owning) {}
  ~NullTextureList() override;
};

class VELTO_MAXEXPORT_API NullRasterDevice : public V_3DRasterDevice {
public:
  NullRasterDevice();
  ~NullRasterDevice() override;

  void SetDeviceValue(int value) override;
  uint32_t AddTexture(const V_BitMap* bitmap, const V_Name& name) override;
  uint32_t AddExtra(const V_Name& name, int32_t a, int32_t b) override;
  // 0 for every name: the plug-in never looks names up this way.
  uint32_t GetTextureHandle(const char* name) override;
  uint32_t FindExtra(const V_Name& name) override;
  // "" for a handle never issued.
  const char* GetTextureName(uint32_t handle) override;
  // "" for an index never issued.
  V_Name GetExtraName(int index) override;

  void ReleaseAll() override;
  void ReleaseExtras() override;
  void ReleaseTextures() override;

  void SetTexture(uint32_t handle) override;
  void SetClipping(int on) override;
  void DrawLine(int x0, int y0, int x1, int y1) override;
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

  // The texture list index of the name, or -1 when absent.
  virtual int FindTexture(const V_Name& name);
  virtual const char* GetName();  // "RNULL"

  const NullTextureList& Textures() const { return textures; }
  const NullTextureList& Extras() const { return extras; }

private:
  NullTextureList textures;
  NullTextureList extras;
};
