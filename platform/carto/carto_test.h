// Hooks of the map-editor stand-in for tests and demo hosts.
//
// C linkage so that a script can reach them too (through ctypes). Every
// exported editor call is recorded as one line of the call log, for example
//   SelectSector("Hall", 1)
//   GridSize(0.5f)
//   GetIndexSelectedSector(&3)
// Integers print in decimal, doubles in their shortest exact form with a
// decimal point, single-precision values with an "f", texts quoted (with
// backslash escapes for quote, backslash and bytes outside printable ASCII;
// NULL for a null pointer), and a pointer argument as "&" and the value it
// points at on entry.
#pragma once

#include "platform/carto/carto.h"

#include <string>
#include <vector>

// Forgets everything: one empty document "Mapa 1", default settings, an empty
// call log, no forced results, serial numbers from 1 again.
CARTO_API void CartoTest_Reset();

// The call log, one line per call, each ending in a line feed. The text stays
// valid until the next call of any editor function.
CARTO_API const char* CartoTest_CallLog();
CARTO_API void CartoTest_ClearCallLog();

// From now on the named export answers `value` (or `text`; null for a null
// text) instead of its own result; the call still does its work. Each
// export that gives a result can be forced: ints with ForceInt, texts with
// ForceText, reals (GetFloatPropertyBySerial) with ForceFloat.
CARTO_API void CartoTest_ForceInt(const char* function, int32_t value);
CARTO_API void CartoTest_ForceText(const char* function, const char* text);
CARTO_API void CartoTest_ForceFloat(const char* function, double value);
CARTO_API void CartoTest_ClearForced();

// Opens another document (empty map) and makes it the active one; returns its
// index.
CARTO_API int32_t CartoTest_AddDocument(const char* title, const char* path);

// Sets a value that no export writes: int property 2 to 11 of a sector (the
// spot count excepted). Returns 0 when there is no such sector or code.
CARTO_API int32_t CartoTest_SetSectorInt(int32_t serial, int32_t code, int32_t value);

// Takes the last vertex (and edge) off a sector, as deleting a vertex in the
// editor does. Returns 0 when there is no such sector or it has no vertex.
CARTO_API int32_t CartoTest_RemoveLastVertex(int32_t serial);

namespace carto::testing {

// The call log as lines, without their line feeds.
inline std::vector<std::string> CallLines() {
  std::vector<std::string> lines;
  std::string line;
  for (const char* p = CartoTest_CallLog(); *p; ++p) {
    if (*p == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += *p;
    }
  }
  return lines;
}

}  // namespace carto::testing
