// Internal to the widget library: how a font image reaches the renderer
// device, which differs between the builds (fontimage.cpp in the later one).
#pragma once

#include <cstdint>
#include <vector>

class V_BitMap24;
class V_Name;
class V_TextWidget;

namespace velto::scorer {

// Called with the image read, before the handle is asked for.
void RegisterFontImage(const V_Name& name, const V_BitMap24& image);
// The device's texture handle for the font image.
uint32_t FontTextureHandle(const V_Name& name);

// Every text widget alive. A widget may draw with a font from any server
// (SetFont), so a server asks them all before a font of its own goes.
std::vector<V_TextWidget*>& LiveTextWidgets();

}  // namespace velto::scorer
