#include "resources/resource.h"

#include "base/datafile.h"
#include "resources/resourcefile_internal.h"

namespace {

// The stream form writes a palette for these types only, attached or not
// (a missing one is written black).
bool StreamsPalette(uint32_t type) { return type == V_BMT_Palette || type == V_BMT_PaletteAlpha; }

// The texel bytes the stream form writes: none without storage.
uint64_t StreamedTexelBytes(const V_BitMap& b) {
  if (!b.pixels) return 0;
  return static_cast<uint64_t>(b.width) * b.height * static_cast<uint64_t>(b.BytesPerTexel());
}

uint32_t SumBytes(const unsigned char* p, uint64_t n) {
  uint32_t sum = 0;
  for (uint64_t i = 0; i < n; ++i) sum += p[i];
  return sum;
}

}  // namespace

uint64_t BitmapStreamSize(uint32_t type, uint32_t width, uint32_t height) {
  V_BitMap probe;  // BytesPerTexel depends on the type alone
  probe.type = static_cast<BitMapType>(type);
  const uint64_t texelBytes = static_cast<uint64_t>(probe.BytesPerTexel());
  const uint64_t texels = static_cast<uint64_t>(width) * height;
  const uint64_t palette = StreamsPalette(type) ? 768 : 0;
  if (texelBytes && texels > (UINT64_MAX - 12 - palette) / texelBytes) return UINT64_MAX;
  return 12 + texels * texelBytes + palette;
}

V_Resource::~V_Resource() = default;

V_BitmapResource::V_BitmapResource(const V_BitMap& b, const V_Name& name)
    : V_Resource(name), bitmap(b) {}

V_BitmapResource::~V_BitmapResource() = default;

uint32_t V_BitmapResource::GetChecksum() const {
  uint32_t sum = static_cast<uint32_t>(bitmap.type) + bitmap.width + bitmap.height;
  sum += SumBytes(bitmap.pixels, StreamedTexelBytes(bitmap));
  if (StreamsPalette(bitmap.type) && bitmap.palette) {
    for (unsigned int i = 0; i < V_Pal::kEntries; ++i) {
      sum += bitmap.palette->GetRed(i);
      sum += bitmap.palette->GetGreen(i);
      sum += bitmap.palette->GetBlue(i);
    }
  }
  return sum;
}

uint32_t V_BitmapResource::GetSize() const {
  // The stream writes texels only where there is storage for them.
  const uint64_t size = bitmap.pixels ? BitmapStreamSize(bitmap.type, bitmap.width, bitmap.height)
                                      : BitmapStreamSize(bitmap.type, 0, 0);
  return static_cast<uint32_t>(size);  // a record never exceeds its 32-bit file
}

void V_BitmapResource::Write(V_ODataFile& file, const V_BitmapResource& r) {
  file << static_cast<const V_NamedObj&>(r) << r.bitmap;
}

void V_BitmapResource::Read(V_IDataFile& file, V_BitmapResource& r) {
  file >> static_cast<V_NamedObj&>(r) >> r.bitmap;
}
