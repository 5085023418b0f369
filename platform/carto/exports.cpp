// Stand-in for the map editor Carto: its exported functions and test hooks.
//
// What it fakes: the editor program that hosts the scripting module. It keeps
// a small map in memory (see editor.h) and answers every export from it, and
// it records each call in a log that tests read. It shows no window, draws
// nothing, runs no script it is given, reads no settings file, and answers
// every dialog at once (a message box with its first button, an input box
// with the text it starts with), unless a test forces the answer. Not thread
// safe: the editor calls its module on one thread.
#include "platform/carto/carto.h"
#include "platform/carto/carto_test.h"
#include "platform/carto/editor.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

namespace {

// All mutable state of the module sits in this one Host: the active map, the text log that tests
// read, and the answers tests force for each export. The three forced maps are keyed by export
// name and use std::less<> so that a const char* name can be looked up without building a
// std::string.
struct Host {
  carto::Editor editor;
  std::string call_log;
  // Replaces an export's integer result. The key must equal the literal name that export passes to
  // Answer.
  std::map<std::string, int32_t, std::less<>> forced_ints;
  // An entry holding nullopt forces a null pointer to be returned. A missing entry cannot express
  // that, because a missing entry means the editor's own answer is used.
  std::map<std::string, std::optional<std::string>, std::less<>> forced_texts;
  std::map<std::string, double, std::less<>> forced_floats;
};

// A function-local static, so the Host is built on first use. CartoTest_Reset assigns a fresh Host
// into this same object, which means references to it stay bound to the same storage.
Host& TheHost() {
  static Host host;
  return host;
}

// Every export reaches the map through here, so the reassignment in CartoTest_Reset also empties
// the map.
carto::Editor& Editor() { return TheHost().editor; }

// ------------------------------------------------------------ the call log

void Append(std::string& out, int32_t value) { out += std::to_string(value); }

template <class Real>
void AppendReal(std::string& out, Real value) {
  // The buffer is large enough for the shortest form of any float or double, so result.ptr always
  // marks the end of the written text.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  const std::string text(buffer, result.ptr);
  out += text;
  if (text.find_first_of(".eEn") == std::string::npos) out += ".0";  // n: inf, nan
}

void Append(std::string& out, double value) { AppendReal(out, value); }

// Floats get the same text plus an 'f' suffix. The float overload of to_chars picks the shortest
// float text, so 0.5f logs as 0.5f and 1.0f logs as 1.0f, with no widened double digits.
void Append(std::string& out, float value) {
  AppendReal(out, value);
  out += 'f';
}

// Logs text as a C-style literal. Null becomes the bare word NULL. A quote or backslash gets a
// backslash in front. Control bytes, and bytes from 0x7F up, become \xHH with upper-case hex; for
// example, byte 0xE1 becomes \xE1 and a newline becomes \x0A. This keeps every logged call on one
// printable line.
void Append(std::string& out, const char* text) {
  if (!text) {
    out += "NULL";
    return;
  }
  out += '"';
  for (const char* p = text; *p; ++p) {
    // The cast to unsigned char makes bytes above 0x7F compare as 128–255 rather than as negative
    // values where char is signed.
    const auto byte = static_cast<unsigned char>(*p);
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += *p;
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escape[8];
      // "\xHH" is four characters plus the terminator, which fits in the eight-byte buffer.
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      out += escape;
    } else {
      out += *p;
    }
  }
  out += '"';
}

// An out-parameter is logged by the value it held on entry, prefixed by '&' (for example &3). A
// null pointer logs as NULL.
void Append(std::string& out, const int32_t* pointer) {
  if (!pointer) {
    out += "NULL";
    return;
  }
  out += '&';
  Append(out, *pointer);
}

// Records one call: its name and its arguments as the export received them.
template <class... Args>
void Record(const char* function, Args... args) {
  // Arguments arrive by value and are logged before the editor is called, so the log shows what
  // the caller sent, not what the editor later wrote back.
  std::string& log = TheHost().call_log;
  log += function;
  log += '(';
  // The fold below writes the separator before each argument and only then sets it to ", ", so the
  // first argument gets none. The maybe_unused attribute covers calls with no arguments, where the
  // fold is empty.
  [[maybe_unused]] const char* separator = "";
  ((log += separator, Append(log, args), separator = ", "), ...);
  log += ")\n";
}

// The editor call that produced result has already run by the time this is called. A forced answer
// therefore changes only what the caller sees; the map is still changed as usual.
int32_t Answer(const char* function, int32_t result) {
  const auto& forced = TheHost().forced_ints;
  const auto it = forced.find(function);
  return it == forced.end() ? result : it->second;
}

double AnswerFloat(const char* function, double result) {
  const auto& forced = TheHost().forced_floats;
  const auto it = forced.find(function);
  return it == forced.end() ? result : it->second;
}

// A forced text is returned as a pointer into the std::string held in the map. That pointer stays
// valid until the entry is replaced, or the forced answers are cleared or reset.
const char* AnswerText(const char* function, const char* result) {
  const auto& forced = TheHost().forced_texts;
  const auto it = forced.find(function);
  if (it == forced.end()) return result;
  return it->second ? it->second->c_str() : nullptr;
}

}  // namespace

// ------------------------------------------------------------ sector access

CARTO_API int32_t Sector(const char* name) {
  // Every export follows the same order: log the call, run it against the editor, then let Answer
  // swap in a forced result. The name given to Answer is the key that CartoTest_Force* must use.
  Record("Sector", name);
  return Answer("Sector", Editor().SerialByName(name));
}

CARTO_API int32_t SectorI(int32_t index) {
  Record("SectorI", index);
  // The index is zero-based over the current sectors. Any index out of range, including a negative
  // one, is expected to answer serial 0.
  return Answer("SectorI", Editor().SerialByIndex(index));
}

CARTO_API int32_t GetIntPropertyBySerial(int32_t code, int32_t serial, int32_t index) {
  Record("GetIntPropertyBySerial", code, serial, index);
  return Answer("GetIntPropertyBySerial", Editor().GetInt(code, serial, index));
}

CARTO_API int32_t SetIntPropertyBySerial(int32_t code, int32_t value, int32_t serial,
                                         int32_t index) {
  // The value comes before serial and index here, unlike in the matching Get export. Scripts that
  // swap them write to the wrong sector.
  Record("SetIntPropertyBySerial", code, value, serial, index);
  return Answer("SetIntPropertyBySerial", Editor().SetInt(code, value, serial, index));
}

CARTO_API const char* GetTextPropertyBySerial(int32_t code, int32_t serial, int32_t index) {
  Record("GetTextPropertyBySerial", code, serial, index);
  return AnswerText("GetTextPropertyBySerial", Editor().GetText(code, serial, index));
}

CARTO_API double GetFloatPropertyBySerial(int32_t code, int32_t serial, int32_t index) {
  Record("GetFloatPropertyBySerial", code, serial, index);
  return AnswerFloat("GetFloatPropertyBySerial", Editor().GetFloat(code, serial, index));
}

CARTO_API int32_t SetFloatPropertyBySerial(int32_t code, double value, int32_t serial,
                                           int32_t index) {
  Record("SetFloatPropertyBySerial", code, value, serial, index);
  return Answer("SetFloatPropertyBySerial", Editor().SetFloat(code, value, serial, index));
}

CARTO_API int32_t SelectSectorBySerial(int32_t serial, int32_t select, int32_t keep_others) {
  // Unlike the selection exports below, select and keep_others reach the editor as plain integers.
  // A keep_others of 0 lets the other sectors go.
  Record("SelectSectorBySerial", serial, select, keep_others);
  return Answer("SelectSectorBySerial", Editor().SelectBySerial(serial, select, keep_others));
}

CARTO_API int32_t SetSurfacePlane(int32_t serial, int32_t which, double px, double py,
                                  double pz, double nx, double ny, double nz, int32_t flag) {
  Record("SetSurfacePlane", serial, which, px, py, pz, nx, ny, nz, flag);
  return Answer("SetSurfacePlane",
                Editor().SetSurfacePlane(serial, which, {px, py, pz, nx, ny, nz}, flag));
}

// ------------------------------------------------------------ selection

CARTO_API int32_t SelectSector(const char* name, int32_t select) {
  Record("SelectSector", name, select);
  // select is narrowed to bool, so any nonzero value selects.
  return Answer("SelectSector", Editor().SelectByName(name, select != 0));
}

CARTO_API int32_t SelectSectorsInRect(double x0, double y0, double x1, double y1,
                                      int32_t select) {
  Record("SelectSectorsInRect", x0, y0, x1, y1, select);
  return Answer("SelectSectorsInRect", Editor().SelectInRect(x0, y0, x1, y1, select != 0));
}

CARTO_API int32_t SelectLastSector(int32_t select) {
  Record("SelectLastSector", select);
  return Answer("SelectLastSector", Editor().SelectLast(select != 0));
}

CARTO_API int32_t SelectAllSectors(int32_t select) {
  Record("SelectAllSectors", select);
  return Answer("SelectAllSectors", Editor().SelectAll(select != 0));
}

CARTO_API int32_t SelectSectorsByTexture(int32_t surface, const char* texture, int32_t select) {
  Record("SelectSectorsByTexture", surface, texture, select);
  return Answer("SelectSectorsByTexture",
                Editor().SelectByTexture(surface, texture, select != 0));
}

CARTO_API int32_t SelectEdgesByTexture(const char* texture, int32_t select) {
  Record("SelectEdgesByTexture", texture, select);
  return Answer("SelectEdgesByTexture", Editor().SelectEdgesByTexture(texture, select != 0));
}

CARTO_API int32_t NumSectors() {
  Record("NumSectors");
  return Answer("NumSectors", Editor().SectorCount());
}

CARTO_API int32_t NumSelectedSectors() {
  Record("NumSelectedSectors");
  return Answer("NumSelectedSectors", Editor().SelectedCount());
}

CARTO_API int32_t GetIndexSelectedSector(int32_t* index) {
  // The cast makes the deduced argument type const int32_t*, matching the Append overload that
  // logs the pointed-to value, or NULL.
  Record("GetIndexSelectedSector", static_cast<const int32_t*>(index));
  // A null cursor answers 0 without calling the editor, because the editor is handed the pointer
  // to read and advance.
  if (!index) return Answer("GetIndexSelectedSector", 0);
  // index works as a cursor. A value of -1 starts before the first sector. Each call that answers
  // 1 moves index to the next selected sector's zero-based index. An answer of 0 means no selected
  // sector remains, and index is left unchanged.
  return Answer("GetIndexSelectedSector", Editor().NextSelected(index));
}

// ------------------------------------------------------------ editing

CARTO_API int32_t AddVertex(double x, double y) {
  Record("AddVertex", x, y);
  return Answer("AddVertex", Editor().AddVertex(x, y));
}

CARTO_API int32_t CloseSector() {
  Record("CloseSector");
  return Answer("CloseSector", Editor().CloseSector());
}

CARTO_API int32_t PurgeSector() {
  Record("PurgeSector");
  return Answer("PurgeSector", Editor().PurgeSelected());
}

CARTO_API int32_t AddSpot(int32_t serial, double x, double y, double z, int32_t r, int32_t g,
                          int32_t b, int32_t kind, double intensity) {
  Record("AddSpot", serial, x, y, z, r, g, b, kind, intensity);
  // The spot is built in place from the arguments, with the three colour channels grouped in
  // order.
  return Answer("AddSpot", Editor().AddSpot(serial, {x, y, z, {r, g, b}, kind, intensity}));
}

CARTO_API int32_t AddAtmosphere(const char* name, int32_t r, int32_t g, int32_t b,
                                float density) {
  Record("AddAtmosphere", name, r, g, b, density);
  // A null name is logged as NULL but stored as an empty name. The std::string is built here
  // because constructing one from a null pointer is undefined.
  const std::string text = name ? name : "";
  return Answer("AddAtmosphere", Editor().AddAtmosphere({text, {r, g, b}, density}));
}

CARTO_API int32_t SubstituteAtmosphere(const char* old_name, const char* new_name) {
  Record("SubstituteAtmosphere", old_name, new_name);
  return Answer("SubstituteAtmosphere", Editor().SubstituteAtmosphere(old_name, new_name));
}

CARTO_API int32_t SetRootName(const char* root) {
  Record("SetRootName", root);
  return Answer("SetRootName", Editor().SetRootName(root));
}

CARTO_API int32_t ReadBitMap(const char* file_name, const char* internal_name) {
  Record("ReadBitMap", file_name, internal_name);
  return Answer("ReadBitMap", Editor().ReadBitmap(file_name, internal_name));
}

CARTO_API int32_t AddParticleGType(const char* name, const char* texture, int32_t count,
                                   int32_t kind) {
  Record("AddParticleGType", name, texture, count, kind);
  // Filled field by field. Null name or texture become empty strings, the same way AddAtmosphere
  // handles its name.
  carto::ParticleType type;
  type.name = name ? name : "";
  type.texture = texture ? texture : "";
  type.count = count;
  type.kind = kind;
  return Answer("AddParticleGType", Editor().AddParticleType(type));
}

CARTO_API int32_t SetParticleGVal(const char* name, int32_t v0, int32_t v1, int32_t v2,
                                  int32_t v3, int32_t v4, double value) {
  Record("SetParticleGVal", name, v0, v1, v2, v3, v4, value);
  return Answer("SetParticleGVal", Editor().SetParticleValues(name, {v0, v1, v2, v3, v4}, value));
}

CARTO_API int32_t SetGammaCorrection(double gamma) {
  Record("SetGammaCorrection", gamma);
  return Answer("SetGammaCorrection", Editor().SetGamma(gamma));
}

// ------------------------------------------------------------ views

CARTO_API int32_t CenterMapView(double x, double y) {
  Record("CenterMapView", x, y);
  return Answer("CenterMapView", Editor().CenterMapView(x, y));
}

CARTO_API int32_t SetZoomMapView(double zoom) {
  Record("SetZoomMapView", zoom);
  return Answer("SetZoomMapView", Editor().SetZoom(zoom));
}

CARTO_API int32_t UpdateViews() {
  Record("UpdateViews");
  return Answer("UpdateViews", Editor().UpdateViews());
}

CARTO_API int32_t ShowTexturesWindow(int32_t mode) {
  Record("ShowTexturesWindow", mode);
  return Answer("ShowTexturesWindow", Editor().ShowTexturesWindow(mode));
}

CARTO_API int32_t ShowAtmospheresWindow(int32_t mode) {
  Record("ShowAtmospheresWindow", mode);
  return Answer("ShowAtmospheresWindow", Editor().ShowAtmospheresWindow(mode));
}

CARTO_API int32_t ShowOpenGLWindow(int32_t mode) {
  Record("ShowOpenGLWindow", mode);
  return Answer("ShowOpenGLWindow", Editor().ShowOpenGLWindow(mode));
}

// The editor has one map window; the view number is not looked at.
CARTO_API int32_t ShowMapWindow(int32_t view, int32_t mode) {
  Record("ShowMapWindow", view, mode);
  return Answer("ShowMapWindow", Editor().ShowMapWindow(mode));
}

CARTO_API int32_t MoveTexturesWindow(int32_t x, int32_t y, int32_t w, int32_t h,
                                     int32_t repaint) {
  // repaint reaches only the log, and the editor gets just the rectangle. The same holds for the
  // other Move*Window exports.
  Record("MoveTexturesWindow", x, y, w, h, repaint);
  return Answer("MoveTexturesWindow", Editor().MoveTexturesWindow({x, y, w, h}));
}

CARTO_API int32_t MoveAtmospheresWindow(int32_t x, int32_t y, int32_t w, int32_t h,
                                        int32_t repaint) {
  Record("MoveAtmospheresWindow", x, y, w, h, repaint);
  return Answer("MoveAtmospheresWindow", Editor().MoveAtmospheresWindow({x, y, w, h}));
}

CARTO_API int32_t MoveOpenGLWindow(int32_t x, int32_t y, int32_t w, int32_t h,
                                   int32_t repaint) {
  Record("MoveOpenGLWindow", x, y, w, h, repaint);
  return Answer("MoveOpenGLWindow", Editor().MoveOpenGLWindow({x, y, w, h}));
}

CARTO_API int32_t MoveMapWindow(int32_t x, int32_t y, int32_t w, int32_t h, int32_t view,
                                int32_t repaint) {
  Record("MoveMapWindow", x, y, w, h, view, repaint);
  // view and repaint are logged but not passed on, just as ShowMapWindow drops its view number.
  return Answer("MoveMapWindow", Editor().MoveMapWindow({x, y, w, h}));
}

CARTO_API int32_t NumberOfMapWindows() {
  Record("NumberOfMapWindows");
  return Answer("NumberOfMapWindows", Editor().MapWindowCount());
}

CARTO_API int32_t ViewGrid(int32_t show) {
  Record("ViewGrid", show);
  return Answer("ViewGrid", Editor().ViewGrid(show));
}

CARTO_API int32_t ActivateGrid(int32_t active) {
  Record("ActivateGrid", active);
  return Answer("ActivateGrid", Editor().ActivateGrid(active));
}

CARTO_API int32_t GridSize(float size) {
  Record("GridSize", size);
  // The size stays a float, so it is logged with the 'f' suffix.
  return Answer("GridSize", Editor().SetGridSize(size));
}

CARTO_API int32_t MoveGrid(double x, double y) {
  Record("MoveGrid", x, y);
  return Answer("MoveGrid", Editor().MoveGrid(x, y));
}

CARTO_API int32_t ViewSpots(int32_t show) {
  Record("ViewSpots", show);
  return Answer("ViewSpots", Editor().ViewSpots(show));
}

CARTO_API int32_t UseSelectionRadius(int32_t use) {
  Record("UseSelectionRadius", use);
  return Answer("UseSelectionRadius", Editor().UseSelectionRadius(use));
}

CARTO_API int32_t SetSelectionSize(int32_t size) {
  Record("SetSelectionSize", size);
  return Answer("SetSelectionSize", Editor().SetSelectionSize(size));
}

CARTO_API int32_t GetSelectionSize() {
  Record("GetSelectionSize");
  return Answer("GetSelectionSize", Editor().SelectionSize());
}

CARTO_API int32_t SelectTool(int32_t tool) {
  Record("SelectTool", tool);
  return Answer("SelectTool", Editor().SelectTool(tool));
}

CARTO_API int32_t SetToolBarState(int32_t s0, int32_t s1, int32_t s2, int32_t s3, int32_t s4,
                                  int32_t s5, int32_t s6, int32_t s7) {
  Record("SetToolBarState", s0, s1, s2, s3, s4, s5, s6, s7);
  // The eight states reach the editor as one list, in argument order.
  return Answer("SetToolBarState", Editor().SetToolBarState({s0, s1, s2, s3, s4, s5, s6, s7}));
}

// ------------------------------------------------------------ documents

CARTO_API int32_t NumberOfDocs() {
  Record("NumberOfDocs");
  return Answer("NumberOfDocs", Editor().DocumentCount());
}

CARTO_API int32_t ActivateDoc(int32_t index) {
  Record("ActivateDoc", index);
  return Answer("ActivateDoc", Editor().ActivateDocument(index));
}

CARTO_API const char* GetDocumentTitle() {
  Record("GetDocumentTitle");
  return AnswerText("GetDocumentTitle", Editor().DocumentTitle());
}

CARTO_API const char* GetDocumentPath() {
  Record("GetDocumentPath");
  return AnswerText("GetDocumentPath", Editor().DocumentPath());
}

CARTO_API const char* GetInitialDirectory() {
  Record("GetInitialDirectory");
  return AnswerText("GetInitialDirectory", Editor().InitialDirectory());
}

CARTO_API int32_t SetScript(int32_t slot, const char* text) {
  Record("SetScript", slot, text);
  return Answer("SetScript", Editor().SetScript(slot, text));
}

CARTO_API int32_t RunScript(int32_t slot) {
  Record("RunScript", slot);
  return Answer("RunScript", Editor().RunScript(slot));
}

// Without a forced answer, the tests expect the initial text back. Forcing null makes this export
// return null.
CARTO_API const char* Input(const char* prompt, const char* initial, const char* caption) {
  Record("Input", prompt, initial, caption);
  return AnswerText("Input", Editor().Input(prompt, initial, caption));
}

CARTO_API int32_t CartoMessageBox(const char* text, int32_t type) {
  Record("CartoMessageBox", text, type);
  return Answer("CartoMessageBox", Editor().MessageBox(text, type));
}

CARTO_API int32_t About() {
  Record("About");
  // This is the only export that never consults the editor; it answers 1 unless a value is forced.
  return Answer("About", 1);
}

CARTO_API int32_t SaveINISettings() {
  Record("SaveINISettings");
  return Answer("SaveINISettings", Editor().SaveSettings());
}

CARTO_API int32_t LoadINISettings() {
  Record("LoadINISettings");
  return Answer("LoadINISettings", Editor().LoadSettings());
}

// ------------------------------------------------------------ test hooks

CARTO_API void CartoTest_Reset() { TheHost() = Host(); }

// The pointer refers to the log's buffer. Any later logged call or clear can reallocate it, so
// copy the text before calling another export.
CARTO_API const char* CartoTest_CallLog() { return TheHost().call_log.c_str(); }

// Empties only the log. The map and the forced answers stay.
CARTO_API void CartoTest_ClearCallLog() { TheHost().call_log.clear(); }

CARTO_API void CartoTest_ForceInt(const char* function, int32_t value) {
  // A null name is stored under the empty key, which no export looks up. This avoids building a
  // std::string from a null pointer.
  TheHost().forced_ints[function ? function : ""] = value;
}

CARTO_API void CartoTest_ForceText(const char* function, const char* text) {
  // Null text stores nullopt, which forces a null return. That is different from having no entry
  // at all.
  TheHost().forced_texts[function ? function : ""] =
      text ? std::optional<std::string>(text) : std::nullopt;
}

CARTO_API void CartoTest_ForceFloat(const char* function, double value) {
  TheHost().forced_floats[function ? function : ""] = value;
}

// Drops forced answers only. CartoTest_Reset also empties the map and the log.
CARTO_API void CartoTest_ClearForced() {
  TheHost().forced_ints.clear();
  TheHost().forced_texts.clear();
  TheHost().forced_floats.clear();
}

CARTO_API int32_t CartoTest_AddDocument(const char* title, const char* path) {
  // Hooks like this one neither log nor consult forced answers, so setup done through them stays
  // out of the call log.
  return Editor().AddDocument(title, path);
}

CARTO_API int32_t CartoTest_SetSectorInt(int32_t serial, int32_t code, int32_t value) {
  // Writes an integer code directly, without going through SetIntPropertyBySerial or the log.
  return Editor().SetSectorValue(serial, code, value);
}

CARTO_API int32_t CartoTest_RemoveLastVertex(int32_t serial) {
  // Returns 0 for an unknown serial.
  return Editor().RemoveLastVertex(serial);
}
