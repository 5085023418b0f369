// Resources: named objects that a resource pack stores and the resource
// manager finds again by type and name.
//
// Every resource has a type id (1 the object descriptor, 2 the bitmap; the
// manager also locates BMP files as 3 and font images as 4), a checksum of
// its body and the byte size of the body as a pack stores it after the name.
#pragma once

#include "base/api.h"
#include "base/bitmap.h"
#include "base/name.h"

#include <cstdint>

class V_IDataFile;
class V_ODataFile;

// The resource code is built into several programs; the later base library
// exports it, the static archives keep it to the program that carries them.
#define VELTO_RESOURCES_API VELTO_BASE_API

class VELTO_RESOURCES_API V_Resource : public V_NamedObj {
public:
  V_Resource() = default;
  explicit V_Resource(const V_Name& name) : V_NamedObj(name) {}
  ~V_Resource() override;

  virtual unsigned short GetType() const = 0;
  // Unsigned 32-bit checksum of the body (sums wrap at 2^32).
  virtual uint32_t GetChecksum() const = 0;
  // Byte size of the stored body that follows the name in a pack record.
  virtual uint32_t GetSize() const = 0;
};

// A bitmap resource (type 2): a name and an engine bitmap held by value. Its
// body in a pack is the bitmap's stream form.
class VELTO_RESOURCES_API V_BitmapResource : public V_Resource {
public:
  static constexpr unsigned short kType = 2;

  V_BitmapResource() = default;  // empty name, empty bitmap (the reader's start)
  V_BitmapResource(const V_BitMap& b, const V_Name& name);
  ~V_BitmapResource() override;

  V_BitMap& GetBitmap() { return bitmap; }
  const V_BitMap& GetBitmap() const { return bitmap; }

  unsigned short GetType() const override { return kType; }
  // The sum of type, width and height, of every texel byte and of the 768
  // palette bytes where the stream writes a palette (types 1 and 3).
  uint32_t GetChecksum() const override;
  // Exactly the bytes of the bitmap's stream form: 12, the texels, and 768
  // for the palette of types 1 and 3.
  uint32_t GetSize() const override;

  // The name (uint32 length, characters), then the bitmap's stream form.
  static void Write(V_ODataFile& file, const V_BitmapResource& r);
  static void Read(V_IDataFile& file, V_BitmapResource& r);

private:
  V_BitMap bitmap;
};
