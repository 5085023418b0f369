// The export plug-in's null renderer device (nulldevice.h).
#include "maxexport/nulldevice.h"

#include "maxexport/ownedlist.h"

NullTextureEntry::~NullTextureEntry() = default;
NullTextureList::~NullTextureList() = default;

// For each list, 16 is the grow step and 1 makes it owning, so DeleteAll and the destructor free
// the entries.
NullRasterDevice::NullRasterDevice() : textures(16, 1), extras(16, 1) {}

// Frees the entries of both lists before the list members themselves are destroyed.
NullRasterDevice::~NullRasterDevice() { ReleaseAll(); }

void NullRasterDevice::SetDeviceValue(int value) { deviceValue = value; }

// The bitmap is ignored and only the name is kept. Adding the same name twice gives the same
// index, the one from the first add.
uint32_t NullRasterDevice::AddTexture(const V_BitMap*, const V_Name& name) {
  const int found = textures.IndexByName(name);
  if (found >= 0) return static_cast<uint32_t>(found);
  // If the list cannot grow, AppendOwned frees the new entry and std::bad_alloc goes on to the
  // caller.
  return AppendOwned(textures, std::make_unique<NullTextureEntry>(name));
}

// There is no duplicate check: each call appends, so a name added twice gets two indices. Both
// size arguments are ignored.
uint32_t NullRasterDevice::AddExtra(const V_Name& name, int32_t, int32_t) {
  return AppendOwned(extras, std::make_unique<NullTextureEntry>(name));
}

uint32_t NullRasterDevice::GetTextureHandle(const char*) { return 0; }

// An absent name gives -1 from IndexByName, which turns into 0xFFFFFFFF in the unsigned result.
uint32_t NullRasterDevice::FindExtra(const V_Name& name) {
  return static_cast<uint32_t>(extras.IndexByName(name));
}

// A handle that was never issued used to be read past the end of the list;
// it names nothing, and the contract gives never a null name.
const char* NullRasterDevice::GetTextureName(uint32_t handle) {
  // A handle at or past the count, or a null slot, gives the empty string and never null.
  if (handle >= textures.nelements || !textures[handle]) return "";
  return textures[handle]->Id().String();
}

V_Name NullRasterDevice::GetExtraName(int index) {
  // The negative check comes before the unsigned cast, so -1 cannot wrap to a large value and be
  // used as an index.
  if (index < 0 || static_cast<uint32_t>(index) >= extras.nelements || !extras[index])
    return V_Name("");
  return extras[static_cast<uint32_t>(index)]->Id();
}

void NullRasterDevice::ReleaseAll() {
  textures.DeleteAll(1);
  extras.DeleteAll(1);
}

void NullRasterDevice::ReleaseExtras() { extras.DeleteAll(1); }
void NullRasterDevice::ReleaseTextures() { textures.DeleteAll(1); }

void NullRasterDevice::SetTexture(uint32_t) {}
void NullRasterDevice::SetClipping(int) {}
void NullRasterDevice::DrawLine(int, int, int, int) {}
void NullRasterDevice::FillRect(int, int, int, int) {}
void NullRasterDevice::DrawTexturedRect(int, int, int, int, float, float, float, float) {}
void NullRasterDevice::SetColor(const V_Color&) {}
void NullRasterDevice::SetFillColor(const V_Color&) {}
void NullRasterDevice::SetAlpha(float) {}
float NullRasterDevice::GetAlpha() { return 0.0f; }
void NullRasterDevice::SetTextColor(const V_Color&) {}
void NullRasterDevice::SetTextAlpha(float) {}
V_Color NullRasterDevice::GetTextColor() { return V_Color(0, 0, 0); }
void NullRasterDevice::DrawChar(V_Font::V_CharData, float, float, int) {}
void NullRasterDevice::DrawBitmap(uint32_t, int, int) {}

// This is the same lookup as AddTexture's duplicate check, but -1 stays signed here.
int NullRasterDevice::FindTexture(const V_Name& name) { return textures.IndexByName(name); }

const char* NullRasterDevice::GetName() { return "RNULL"; }
