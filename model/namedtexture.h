// A named texture of the renderer device with a table of entries.
#pragma once

#include "base/name.h"
#include "model/valuearray.h"

#include <cstdint>

// One entry: four bytes, then a float (8 bytes).
struct V_NamedTextureEntry {
  unsigned char Bytes[4];
  float Value;
};

class V_NamedTextureEntries : public ValueArray<V_NamedTextureEntry> {
public:
  V_NamedTextureEntries() : ValueArray<V_NamedTextureEntry>(1) {}
};

class V_NamedTexture : public V_NamedObj, public V_NamedTextureEntries {
public:
  // n + 1 entries, each (255, 255, 255, 255, 50.0); Texture is the current
  // device's handle for the texture's name (unknown, 0xFFFFFFFF, while no
  // device is installed). extra is kept, not interpreted.
  V_NamedTexture(const V_Name& name, const V_Name& texture, unsigned extra, unsigned n);
  ~V_NamedTexture() override;
  V_NamedTexture(const V_NamedTexture&) = delete;
  V_NamedTexture& operator=(const V_NamedTexture&) = delete;

  uint32_t Count;
  uint32_t Texture;
  uint32_t Extra;
};
