// The module's functions: 56 editor commands, 47 of them also under a short
// name, each parsing its arguments, making one call into the editor and
// passing its answer on.
//
// Index of this file:
//   - result helpers
//   - doc strings
//   - the functions, in registration order
//   - the table of rows
#include "mapeditor_module/functions.h"

#include "base/script/args.h"
#include "base/script/latin1.h"
#include "mapeditor_module/host.h"
#include "mapeditor_module/objects.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <string>
#include <unistd.h>

namespace cartox {
namespace {

using velto::script::Latin1ToStr;
using velto::script::ParseArgs;

// ---------------------------------------------------------------- results

PyObject* Int(long value) { return PyLong_FromLong(value); }

// A flag reaches the editor as 1 or 0.
int32_t Normalised(int flag) { return flag != 0 ? 1 : 0; }

// A character travels as its code, 0 to 255.
int32_t CharacterCode(char character) { return static_cast<unsigned char>(character); }

// Single precision as the editor takes it; a value beyond the float range
// becomes an infinity, as the hardware conversion gives.
float Single(double value) {
  // Comparing before the cast keeps it defined: 1e39 gives HUGE_VALF and -1e39 gives -HUGE_VALF,
  // while a NaN fails both tests and is cast as it is.
  if (value > FLT_MAX) return HUGE_VALF;
  if (value < -FLT_MAX) return -HUGE_VALF;
  return static_cast<float>(value);
}

// ---------------------------------------------------------------- doc strings

#define CARTOX_SHOW_MODES                                                  \
  " El parámetro Mode es opcional y es 1 (SW_SHOWNORMAL) por defecto.\n"  \
  " Puede tomar los siguientes valores:\n"                                 \
  "    SW_HIDE             0\n"                                            \
  "    SW_SHOWNORMAL       1\n"                                            \
  "    SW_NORMAL           1\n"                                            \
  "    SW_SHOWMINIMIZED    2\n"                                            \
  "    SW_SHOWMAXIMIZED    3\n"                                            \
  "    SW_MAXIMIZE         3\n"                                            \
  "    SW_SHOWNOACTIVATE   4\n"                                            \
  "    SW_SHOW             5\n"                                            \
  "    SW_MINIMIZE         6\n"                                            \
  "    SW_SHOWMINNOACTIVE  7\n"                                            \
  "    SW_SHOWNA           8\n"                                            \
  "    SW_RESTORE          9\n"                                            \
  "    SW_SHOWDEFAULT      10\n"                                           \
  "    SW_MAX              10\n"

// Each doc string's first line gives the call form with its short name in brackets; the same
// pointer serves both the full-name row and the short-name row.
constexpr const char kSelectSectorDoc[] =
    "SelectSector(SectorName [,Sel=1])    (SS)\n"
    " Selecciona el Sector con nombre SectorName.\n"
    " El parámetro Sel es opcional, si es 1 selecciona y si es 0 deselecciona.\n";
constexpr const char kCenterMapViewDoc[] =
    "CenterMapView(x,y)    (CMV)\n"
    " Centra la vista de mapa actual en (x,y).\n";
constexpr const char kSetZoomMapViewDoc[] =
    "SetZoomMapView(z)    (SZMV)\n"
    " Hace que el zoom de la vista de mapa actual sea z.\n";
// The shared mode list is joined by literal concatenation, so the three Show*Window texts end
// identically.
constexpr const char kShowTexturesWindowDoc[] =
    "ShowTexturesWindow([Mode=1])    (STW)\n"
    " Muestra/oculta la ventana de texturas.\n" CARTOX_SHOW_MODES;
constexpr const char kShowAtmospheresWindowDoc[] =
    "ShowAtmospheresWindow([Mode=1])    (SAW)\n"
    " Muestra/oculta la ventana de atmósferas.\n" CARTOX_SHOW_MODES;
constexpr const char kShowOpenGLWindowDoc[] =
    "ShowOpenGLWindow([Mode=1])    (SOW)\n"
    " Muestra/oculta la ventana con la vista 3D.\n" CARTOX_SHOW_MODES;
// The text lists View before Mode, which is the order ShowMapWindow parses them in.
constexpr const char kShowMapWindowDoc[] =
    "ShowMapWindow([View=0][,Mode=1])    (SMW)\n"
    " Muestra/oculta la ventana con la vista del mapa.\n"
    " El parámetro View es opcional y es 0 (la primera vista) por defecto.\n"
    " (Por el momento, este parámetro se ignora).\n" CARTOX_SHOW_MODES;
constexpr const char kUpdateViewsDoc[] =
    "UpdateViews()  \n"
    " Actualiza las vistas del Carto.\n";
constexpr const char kGetCurrentDirectoryDoc[] =
    "GetCurrentDirectory(void) \n"
    " Devuelve el directorio actual.\n";
constexpr const char kGetInitialDirectoryDoc[] =
    "GetInitialDirectory(void) \n"
    " Devuelve el directorio del Carto.\n";
constexpr const char kGetIndexSelectedSectorDoc[] =
    "GetIndexSelectedSector(int index)\n"
    " Devuelve 1 y el índice del siguiente sector seleccionado después de index si existe.\n"
    " Si no hay un siguiente sector seleccionado devuelve 0 e index.\n";
constexpr const char kReadBitMapDoc[] =
    "ReadBitMap(string file_name,string internal_name) \n"
    " Lee de disco una textura.\n";
constexpr const char kAddParticleGTypeDoc[] =
    "AddParticleGType(name, texture, count, kind)\n"
    " Añade un tipo de generador de partículas.\n";
constexpr const char kSetParticleGValDoc[] =
    "SetParticleGVal(name, v0, v1, v2, v3, v4, value)\n"
    " Da valores al tipo de generador de partículas name.\n";

#undef CARTOX_SHOW_MODES

// ---------------------------------------------------------------- functions

PyObject* About(PyObject*, PyObject* args) {
  // A failed parse returns null so that the Python error the parser set reaches the caller; every
  // function below follows this. About answers 1 whatever the editor does.
  if (!ParseArgs(args, "")) return nullptr;
  Host().About();
  return Int(1);
}

// Sector(name) or Sector(index): a new sector object, or None when the
// editor has no such sector.
PyObject* Sector(PyObject*, PyObject* args) {
  const char* name = nullptr;
  // The parses are tried in order. Sector("A") matches "s" and asks by name; Sector(3) fails "s",
  // is not a str, so its error is cleared and "i" asks for index 3.
  if (ParseArgs(args, "s", &name)) return NewSectorOrNone(Host().Sector(name));
  // A str refused as a name (a character above U+00FF, a NUL inside) keeps
  // that error rather than the int attempt's.
  if (PyTuple_GET_SIZE(args) == 1 && PyUnicode_Check(PyTuple_GET_ITEM(args, 0))) return nullptr;
  PyErr_Clear();
  int index = 0;
  if (!ParseArgs(args, "i", &index)) return nullptr;
  // Sector() or Sector(1, 2) fails both parses and raises the error from the int attempt.
  return NewSectorOrNone(Host().SectorI(index));
}

PyObject* NumSectors(PyObject*, PyObject* args) {
  if (!ParseArgs(args, "")) return nullptr;
  return Int(Host().NumSectors());
}

PyObject* NumSelectedSectors(PyObject*, PyObject* args) {
  if (!ParseArgs(args, "")) return nullptr;
  return Int(Host().NumSelectedSectors());
}

PyObject* SelectSector(PyObject*, PyObject* args) {
  const char* name = nullptr;
  int select = 1;
  if (!ParseArgs(args, "s|i", &name, &select)) return nullptr;
  // The flag is reduced to 1 or 0, so SelectSector("A", 5) passes 1 to the editor.
  return Int(Host().SelectSector(name, Normalised(select)));
}

PyObject* SelectSectorsInRect(PyObject*, PyObject* args) {
  double x0, y0, x1, y1;
  int select = 1;
  if (!ParseArgs(args, "dddd|i", &x0, &y0, &x1, &y1, &select)) return nullptr;
  // The editor's answer is dropped here: SelectSectorsInRect and SelectLastSector always answer 0.
  Host().SelectSectorsInRect(x0, y0, x1, y1, Normalised(select));
  return Int(0);
}

PyObject* SelectLastSector(PyObject*, PyObject* args) {
  int select = 1;
  if (!ParseArgs(args, "|i", &select)) return nullptr;
  Host().SelectLastSector(Normalised(select));
  return Int(0);
}

PyObject* SelectAllSectors(PyObject*, PyObject* args) {
  int select = 1;
  if (!ParseArgs(args, "|i", &select)) return nullptr;
  return Int(Host().SelectAllSectors(Normalised(select)));
}

PyObject* SelectSectorsByTexture(PyObject*, PyObject* args) {
  int surface;
  const char* texture = nullptr;
  int select = 1;
  if (!ParseArgs(args, "is|i", &surface, &texture, &select)) return nullptr;
  // select reaches the editor as given, without Normalised, so 5 arrives as 5;
  // SelectEdgesByTexture does the same.
  return Int(Host().SelectSectorsByTexture(surface, texture, select));
}

PyObject* SelectEdgesByTexture(PyObject*, PyObject* args) {
  const char* texture = nullptr;
  int select = 1;
  if (!ParseArgs(args, "s|i", &texture, &select)) return nullptr;
  return Int(Host().SelectEdgesByTexture(texture, select));
}

PyObject* SubstituteAtmosphere(PyObject*, PyObject* args) {
  const char* old_name = nullptr;
  const char* new_name = nullptr;
  if (!ParseArgs(args, "ss", &old_name, &new_name)) return nullptr;
  return Int(Host().SubstituteAtmosphere(old_name, new_name));
}

PyObject* AddVertex(PyObject*, PyObject* args) {
  double x, y;
  if (!ParseArgs(args, "dd", &x, &y)) return nullptr;
  return Int(Host().AddVertex(x, y));
}

PyObject* AddSpot(PyObject*, PyObject* args) {
  int serial, kind;
  double x, y, z, intensity;
  char r, g, b;
  // The format's order is serial, then x, y, z, then the colour channels r, g, b as single
  // characters, then kind and intensity.
  if (!ParseArgs(args, "idddcccid", &serial, &x, &y, &z, &r, &g, &b, &kind, &intensity))
    return nullptr;
  // CharacterCode goes through unsigned char, so a channel of code 200 reaches the editor as 200
  // and not as the negative value a signed char holds.
  return Int(Host().AddSpot(serial, x, y, z, CharacterCode(r), CharacterCode(g),
                            CharacterCode(b), kind, intensity));
}

PyObject* CloseSector(PyObject*, PyObject* args) {
  if (!ParseArgs(args, "")) return nullptr;
  return Int(Host().CloseSector());
}

PyObject* PurgeSector(PyObject*, PyObject* args) {
  if (!ParseArgs(args, "")) return nullptr;
  return Int(Host().PurgeSector());
}

PyObject* CenterMapView(PyObject*, PyObject* args) {
  double x, y;
  if (!ParseArgs(args, "dd", &x, &y)) return nullptr;
  return Int(Host().CenterMapView(x, y));
}

PyObject* SetZoomMapView(PyObject*, PyObject* args) {
  double zoom;
  if (!ParseArgs(args, "d", &zoom)) return nullptr;
  return Int(Host().SetZoomMapView(zoom));
}

PyObject* SetRootName(PyObject*, PyObject* args) {
  const char* root = nullptr;
  if (!ParseArgs(args, "s", &root)) return nullptr;
  return Int(Host().SetRootName(root));
}

PyObject* MessageBox(PyObject*, PyObject* args) {
  const char* text = nullptr;
  int type = 0;
  if (!ParseArgs(args, "s|i", &text, &type)) return nullptr;
  return Int(Host().CartoMessageBox(text, type));
}

// Show*Window([Mode=1]): the mode goes to the editor unchanged.
template <auto HostApi::*kShow>
PyObject* ShowWindow(PyObject*, PyObject* args) {
  // Each instantiation is a separate function with the PyCFunction signature, bound at compile
  // time to one HostApi member, so three window rows share this body.
  int mode = 1;
  if (!ParseArgs(args, "|i", &mode)) return nullptr;
  return Int((Host().*kShow)(mode));
}

PyObject* ShowMapWindow(PyObject*, PyObject* args) {
  int view = 0;
  int mode = 1;
  // Arguments fill in order, so ShowMapWindow(2) sets view 2 and keeps mode 1; a mode cannot be
  // given without a view.
  if (!ParseArgs(args, "|ii", &view, &mode)) return nullptr;
  return Int(Host().ShowMapWindow(view, mode));
}

// Move*Window(x, y, w, h [, repaint=1]).
template <auto HostApi::*kMove>
PyObject* MoveWindow(PyObject*, PyObject* args) {
  int x, y, w, h;
  int repaint = 1;
  if (!ParseArgs(args, "iiii|i", &x, &y, &w, &h, &repaint)) return nullptr;
  // Only repaint is normalised; the position and size go through unchanged.
  return Int((Host().*kMove)(x, y, w, h, Normalised(repaint)));
}

PyObject* MoveMapWindow(PyObject*, PyObject* args) {
  int x, y, w, h;
  int view = 0;
  int repaint = 1;
  // view comes before repaint and is passed as given, so MoveMapWindow(0, 0, 640, 480, 1, 7) moves
  // view 1 with repaint 1.
  if (!ParseArgs(args, "iiii|ii", &x, &y, &w, &h, &view, &repaint)) return nullptr;
  return Int(Host().MoveMapWindow(x, y, w, h, view, Normalised(repaint)));
}

PyObject* NumberOfDocs(PyObject*, PyObject* args) {
  if (!ParseArgs(args, "")) return nullptr;
  return Int(Host().NumberOfDocs());
}

PyObject* NumberOfMapViews(PyObject*, PyObject* args) {
  if (!ParseArgs(args, "")) return nullptr;
  return Int(Host().NumberOfMapWindows());
}

// A setting with an optional int whose command always answers 1.
template <auto HostApi::*kSet, int kDefault>
PyObject* SetOption(PyObject*, PyObject* args) {
  // kDefault comes from each row: ViewGrid, ActivateGrid and ViewSpots default to 1, and
  // UseSelectionRadius to 0. The value is not normalised and the editor's answer is discarded.
  int value = kDefault;
  if (!ParseArgs(args, "|i", &value)) return nullptr;
  (Host().*kSet)(value);
  return Int(1);
}

PyObject* GridSize(PyObject*, PyObject* args) {
  double size;
  if (!ParseArgs(args, "d", &size)) return nullptr;
  // The negated comparison also sends NaN here: GridSize(-2) or GridSize(nan) answers 0 and the
  // editor is not called.
  if (!(size > 0.0)) return Int(0);  // zero, negative or not a number
  // Single narrows to float, so 0.5 stays 0.5 and 1e40 reaches the editor as an infinity.
  Host().GridSize(Single(size));
  return Int(1);
}

PyObject* MoveGrid(PyObject*, PyObject* args) {
  double x = 0.0;
  double y = 0.0;
  // Both offsets default to 0, so MoveGrid() passes (0, 0) and MoveGrid(3) moves only x.
  if (!ParseArgs(args, "|dd", &x, &y)) return nullptr;
  Host().MoveGrid(x, y);
  return Int(1);
}

PyObject* SelectTool(PyObject*, PyObject* args) {
  int tool = 0;
  // SelectTool() with no argument passes tool 0.
  if (!ParseArgs(args, "|i", &tool)) return nullptr;
  return Int(Host().SelectTool(tool));
}

PyObject* SetScript(PyObject*, PyObject* args) {
  int slot;
  const char* text = nullptr;
  if (!ParseArgs(args, "is", &slot, &text)) return nullptr;
  return Int(Host().SetScript(slot, text));
}

PyObject* RunScript(PyObject*, PyObject* args) {
  int slot;
  if (!ParseArgs(args, "i", &slot)) return nullptr;
  return Int(Host().RunScript(slot));
}

PyObject* Input(PyObject*, PyObject* args) {
  const char* prompt = nullptr;
  const char* initial = "";
  const char* caption = "Entrada de datos";
  if (!ParseArgs(args, "s|ss", &prompt, &initial, &caption)) return nullptr;
  // Input(prompt) shows an empty field under the caption "Entrada de datos"; the editor's text
  // comes back through Latin1ToStr.
  return Latin1ToStr(Host().Input(prompt, initial, caption));
}

PyObject* SetSelectionSize(PyObject*, PyObject* args) {
  int size;
  if (!ParseArgs(args, "i", &size)) return nullptr;
  return Int(Host().SetSelectionSize(size));
}

PyObject* GetSelectionSize(PyObject*, PyObject* args) {
  if (!ParseArgs(args, "")) return nullptr;
  return Int(Host().GetSelectionSize());
}

PyObject* SetToolBarState(PyObject*, PyObject* args) {
  int s[8];
  if (!ParseArgs(args, "iiiiiiii", &s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &s[6], &s[7]))
    return nullptr;
  return Int(Host().SetToolBarState(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]));
}

// A command without arguments whose answer is always 1.
template <auto HostApi::*kCommand>
PyObject* Command(PyObject*, PyObject* args) {
  if (!ParseArgs(args, "")) return nullptr;
  (Host().*kCommand)();
  return Int(1);
}

// A command without arguments that answers a text, or None.
template <auto HostApi::*kText>
PyObject* TextQuery(PyObject*, PyObject* args) {
  if (!ParseArgs(args, "")) return nullptr;
  return Latin1ToStr((Host().*kText)());
}

PyObject* ActivateDocument(PyObject*, PyObject* args) {
  int index;
  if (!ParseArgs(args, "i", &index)) return nullptr;
  return Int(Host().ActivateDoc(index));
}

PyObject* AddAtmosphere(PyObject*, PyObject* args) {
  const char* name = nullptr;
  char r = 0, g = 0, b = 0;
  double density = 1.0;
  if (!ParseArgs(args, "s|cccd", &name, &r, &g, &b, &density)) return nullptr;
  // Channels left out default to 0 and density to 1.0; density is narrowed by Single, so 1e39
  // reaches the editor as an infinity.
  return Int(Host().AddAtmosphere(name, CharacterCode(r), CharacterCode(g), CharacterCode(b),
                                  Single(density)));
}

PyObject* SetGammaCorrection(PyObject*, PyObject* args) {
  double gamma;
  if (!ParseArgs(args, "d", &gamma)) return nullptr;
  // gamma goes to the editor as the parsed double and is not passed through Single.
  return Int(Host().SetGammaCorrection(gamma));
}

PyObject* UpdateViews(PyObject*, PyObject* args) {
  if (!ParseArgs(args, "")) return nullptr;
  return Int(Host().UpdateViews());
}

// The process's current directory, whole, however long it is.
PyObject* GetCurrentDirectory(PyObject*, PyObject* args) {
  if (!ParseArgs(args, "")) return nullptr;
  std::string buffer(300, '\0');
  // getcwd needs room for the path and its terminating NUL; ERANGE means the buffer is too small,
  // so it doubles from 300 to 600 to 1200 until the path fits.
  while (!getcwd(buffer.data(), buffer.size())) {
    // Any other failure raises OSError from errno, and the null that PyErr_SetFromErrno returns
    // becomes this function's result.
    if (errno != ERANGE) return PyErr_SetFromErrno(PyExc_OSError);
    buffer.resize(buffer.size() * 2);
  }
  // c_str stops at the NUL that getcwd wrote, so the zero padding of the larger buffer never
  // reaches the string.
  return Latin1ToStr(buffer.c_str());
}

PyObject* GetIndexSelectedSector(PyObject*, PyObject* args) {
  int index;
  if (!ParseArgs(args, "i", &index)) return nullptr;
  // next is seeded with index so that, if the editor leaves it untouched, the tuple still carries
  // index back; GetIndexSelectedSector(4) answers (1, 7) when sector 7 is the next selected one.
  int32_t next = index;
  const int32_t found = Host().GetIndexSelectedSector(&next);
  // The answer is a two-int tuple (found, next) rather than the single int the other functions
  // give.
  return Py_BuildValue("(ii)", found, next);
}

PyObject* AddParticleGType(PyObject*, PyObject* args) {
  const char* name = nullptr;
  const char* texture = nullptr;
  int count, kind;
  if (!ParseArgs(args, "ssii", &name, &texture, &count, &kind)) return nullptr;
  return Int(Host().AddParticleGType(name, texture, count, kind));
}

PyObject* SetParticleGVal(PyObject*, PyObject* args) {
  const char* name = nullptr;
  int v[5];
  double value;
  // The format "siiiiid" reads the name, the five ints v0 to v4, and then the double value.
  if (!ParseArgs(args, "siiiiid", &name, &v[0], &v[1], &v[2], &v[3], &v[4], &value))
    return nullptr;
  return Int(Host().SetParticleGVal(name, v[0], v[1], v[2], v[3], v[4], value));
}

// The editor's answer is not passed on: a script learns of a missing
// texture from the textures window.
PyObject* ReadBitMap(PyObject*, PyObject* args) {
  const char* file_name = nullptr;
  const char* internal_name = nullptr;
  if (!ParseArgs(args, "ss", &file_name, &internal_name)) return nullptr;
  Host().ReadBitMap(file_name, internal_name);
  // Py_RETURN_NONE hands the caller its own reference to None.
  Py_RETURN_NONE;
}

// ---------------------------------------------------------------- rows

struct Function {
  const char* name;
  const char* short_name;  // null: none
  // Both rows of a function share this pointer, and every entry takes (self, args) as METH_VARARGS
  // requires.
  PyCFunction call;
  // The short-name row shares this text too, so SS shows SelectSector's help.
  const char* doc;         // null: none
};

// Rows are in registration order; MethodTable expands each one into its full name and, when
// short_name is set, a second row right after it.
constexpr Function kFunctions[] = {
    {"About", nullptr, About, nullptr},
    {"Sector", nullptr, Sector, nullptr},
    {"NumSectors", "NS", NumSectors, nullptr},
    {"NumSelectedSectors", "NSS", NumSelectedSectors, nullptr},
    {"SelectSector", "SS", SelectSector, kSelectSectorDoc},
    {"SelectSectorsInRect", "SSIR", SelectSectorsInRect, nullptr},
    {"SelectLastSector", "SLS", SelectLastSector, nullptr},
    {"SelectAllSectors", "SAS", SelectAllSectors, nullptr},
    {"SelectSectorsByTexture", "SSBT", SelectSectorsByTexture, nullptr},
    {"SelectEdgesByTexture", "SEBT", SelectEdgesByTexture, nullptr},
    {"SubstituteAtmosphere", "SA", SubstituteAtmosphere, nullptr},
    {"AddVertex", "AV", AddVertex, nullptr},
    {"AddSpot", "AS", AddSpot, nullptr},
    {"CloseSector", "CS", CloseSector, nullptr},
    {"PurgeSector", "PS", PurgeSector, nullptr},
    {"CenterMapView", "CMV", CenterMapView, kCenterMapViewDoc},
    {"SetZoomMapView", "SZMV", SetZoomMapView, kSetZoomMapViewDoc},
    {"SetRootName", "SRN", SetRootName, nullptr},
    {"MessageBox", "MB", MessageBox, nullptr},
    {"ShowTexturesWindow", "STW", ShowWindow<&HostApi::ShowTexturesWindow>,
     kShowTexturesWindowDoc},
    {"ShowAtmospheresWindow", "SAW", ShowWindow<&HostApi::ShowAtmospheresWindow>,
     kShowAtmospheresWindowDoc},
    {"ShowOpenGLWindow", "SOW", ShowWindow<&HostApi::ShowOpenGLWindow>, kShowOpenGLWindowDoc},
    {"ShowMapWindow", "SMW", ShowMapWindow, kShowMapWindowDoc},
    {"MoveTexturesWindow", "MTW", MoveWindow<&HostApi::MoveTexturesWindow>, nullptr},
    {"MoveAtmospheresWindow", "MAW", MoveWindow<&HostApi::MoveAtmospheresWindow>, nullptr},
    {"MoveOpenGLWindow", "MOW", MoveWindow<&HostApi::MoveOpenGLWindow>, nullptr},
    {"MoveMapWindow", "MMW", MoveMapWindow, nullptr},
    {"NumberOfDocs", "NOD", NumberOfDocs, nullptr},
    {"NumberOfMapViews", "NOMV", NumberOfMapViews, nullptr},
    {"ViewGrid", "VG", SetOption<&HostApi::ViewGrid, 1>, nullptr},
    {"ActivateGrid", "AG", SetOption<&HostApi::ActivateGrid, 1>, nullptr},
    {"GridSize", "GS", GridSize, nullptr},
    {"MoveGrid", "MG", MoveGrid, nullptr},
    {"SelectTool", "ST", SelectTool, nullptr},
    {"SetScript", "SSc", SetScript, nullptr},
    {"RunScript", "RS", RunScript, nullptr},
    {"Input", "In", Input, nullptr},
    {"UseSelectionRadius", "USR", SetOption<&HostApi::UseSelectionRadius, 0>, nullptr},
    {"ViewSpots", "VS", SetOption<&HostApi::ViewSpots, 1>, nullptr},
    {"SetSelectionSize", "SSS", SetSelectionSize, nullptr},
    {"GetSelectionSize", "GSS", GetSelectionSize, nullptr},
    {"SetToolBarState", "STBS", SetToolBarState, nullptr},
    {"SaveINISettings", "SIS", Command<&HostApi::SaveINISettings>, nullptr},
    {"LoadINISettings", "LIS", Command<&HostApi::LoadINISettings>, nullptr},
    {"GetDocumentTitle", "GDT", TextQuery<&HostApi::GetDocumentTitle>, nullptr},
    {"GetDocumentPath", "GDP", TextQuery<&HostApi::GetDocumentPath>, nullptr},
    {"ActivateDocument", "AD", ActivateDocument, nullptr},
    {"AddAtmosphere", "AA", AddAtmosphere, nullptr},
    {"SetGammaCorrection", "SGC", SetGammaCorrection, nullptr},
    {"UpdateViews", nullptr, UpdateViews, kUpdateViewsDoc},
    {"GetCurrentDirectory", nullptr, GetCurrentDirectory, kGetCurrentDirectoryDoc},
    {"GetInitialDirectory", nullptr, TextQuery<&HostApi::GetInitialDirectory>,
     kGetInitialDirectoryDoc},
    {"GetIndexSelectedSector", nullptr, GetIndexSelectedSector, kGetIndexSelectedSectorDoc},
    {"AddParticleGType", nullptr, AddParticleGType, kAddParticleGTypeDoc},
    {"SetParticleGVal", nullptr, SetParticleGVal, kSetParticleGValDoc},
    {"ReadBitMap", nullptr, ReadBitMap, kReadBitMapDoc},
};
// This pins the number of functions at 56, so a row added or removed without changing it stops the
// build.
static_assert(std::size(kFunctions) == 56);

// Counts method rows: 9 functions without a short name give 9 rows and 47 with one give 94, so 103
// in all, which must equal kRowCount for the table below to be exactly full.
constexpr size_t CountRows() {
  size_t rows = 0;
  for (const Function& function : kFunctions) rows += function.short_name ? 2 : 1;
  return rows;
}
static_assert(CountRows() == kRowCount);

}  // namespace

PyMethodDef* MethodTable() {
  // The one row beyond kRowCount stays zeroed, because a null ml_name ends a PyMethodDef array.
  // The array is static because Python keeps pointing into it after the module is created.
  static PyMethodDef table[kRowCount + 1] = {};
  // An unfilled table has a null first name, so the rows are built on the first call only and
  // later calls return the same array.
  if (!table[0].ml_name) {
    size_t row = 0;
    for (const Function& function : kFunctions) {
      // Every row uses METH_VARARGS, so args always arrives as a tuple, which the PyTuple macros
      // in Sector depend on.
      table[row++] = {function.name, function.call, METH_VARARGS, function.doc};
      if (function.short_name)
        table[row++] = {function.short_name, function.call, METH_VARARGS, function.doc};
    }
  }
  return table;
}

}  // namespace cartox
