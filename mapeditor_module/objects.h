// The module's object types: sector, edge, vertex, surface and texture.
//
// An object holds a sector's serial number and, except the sector, an index
// (edge or vertex index; -1 floor and -2 roof for surfaces and textures).
// Every attribute read or write is one property call into the editor, so an
// object always shows the editor's current state and turns invalid when its
// sector goes or loses vertices.
#pragma once

#include "base/script/python.h"

#include <cstdint>

namespace cartox {

// Completes the five types; false with an exception set on failure.
bool ReadyTypes();

// A new sector object for serial, or None for serial 0.
PyObject* NewSectorOrNone(int32_t serial);

}  // namespace cartox
