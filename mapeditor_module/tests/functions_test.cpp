// The module's 103 rows: what a script passes, what the editor receives, and
// what the script gets back.
#include "mapeditor_module/functions.h"
#include "mapeditor_module/tests/cartox_fixture.h"
#include "testing/scratch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using cartox::testing::CartoxTest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using velto::testing::PyRef;
using velto::testing::TakeError;

// The rows in registration order: each function, then its short name.
struct Row {
  const char* name;
  // Null for the nine rows without a short name; the other 47 rows add one name each, so the 56
  // rows give 56 + 47 = 103 names.
  const char* short_name;  // null: none
};

// Must match the method table entry for entry: the first test flattens it into the expected
// registration order, and the second maps each case's function back to its row.
constexpr Row kRows[] = {
    {"About", nullptr}, {"Sector", nullptr}, {"NumSectors", "NS"},
    {"NumSelectedSectors", "NSS"}, {"SelectSector", "SS"}, {"SelectSectorsInRect", "SSIR"},
    {"SelectLastSector", "SLS"}, {"SelectAllSectors", "SAS"},
    {"SelectSectorsByTexture", "SSBT"}, {"SelectEdgesByTexture", "SEBT"},
    {"SubstituteAtmosphere", "SA"}, {"AddVertex", "AV"}, {"AddSpot", "AS"},
    {"CloseSector", "CS"}, {"PurgeSector", "PS"}, {"CenterMapView", "CMV"},
    {"SetZoomMapView", "SZMV"}, {"SetRootName", "SRN"}, {"MessageBox", "MB"},
    {"ShowTexturesWindow", "STW"}, {"ShowAtmospheresWindow", "SAW"},
    {"ShowOpenGLWindow", "SOW"}, {"ShowMapWindow", "SMW"}, {"MoveTexturesWindow", "MTW"},
    {"MoveAtmospheresWindow", "MAW"}, {"MoveOpenGLWindow", "MOW"}, {"MoveMapWindow", "MMW"},
    {"NumberOfDocs", "NOD"}, {"NumberOfMapViews", "NOMV"}, {"ViewGrid", "VG"},
    {"ActivateGrid", "AG"}, {"GridSize", "GS"}, {"MoveGrid", "MG"}, {"SelectTool", "ST"},
    {"SetScript", "SSc"}, {"RunScript", "RS"}, {"Input", "In"},
    {"UseSelectionRadius", "USR"}, {"ViewSpots", "VS"}, {"SetSelectionSize", "SSS"},
    {"GetSelectionSize", "GSS"}, {"SetToolBarState", "STBS"}, {"SaveINISettings", "SIS"},
    {"LoadINISettings", "LIS"}, {"GetDocumentTitle", "GDT"}, {"GetDocumentPath", "GDP"},
    {"ActivateDocument", "AD"}, {"AddAtmosphere", "AA"}, {"SetGammaCorrection", "SGC"},
    {"UpdateViews", nullptr}, {"GetCurrentDirectory", nullptr},
    {"GetInitialDirectory", nullptr}, {"GetIndexSelectedSector", nullptr},
    {"AddParticleGType", nullptr}, {"SetParticleGVal", nullptr}, {"ReadBitMap", nullptr},
};

// Scans linearly up to the sentinel entry whose ml_name is null and returns the first entry with
// that name, or null when none matches.
const PyMethodDef* FindRow(std::string_view name) {
  for (const PyMethodDef* row = cartox::MethodTable(); row->ml_name; ++row) {
    if (name == row->ml_name) return row;
  }
  return nullptr;
}

TEST_F(CartoxTest, RowsAreRegisteredInOrderAndShortNamesShareTheirFunction) {
  // Flattened as each full name followed by its short name, e.g. "About", "Sector", "NumSectors",
  // "NS", "NumSelectedSectors", "NSS".
  std::vector<std::string> expected;
  for (const Row& row : kRows) {
    expected.push_back(row.name);
    if (row.short_name) expected.push_back(row.short_name);
  }
  // A row added to kRows without changing this count stops the test here.
  ASSERT_EQ(expected.size(), 103u);
  std::vector<std::string> registered;
  for (const PyMethodDef* row = cartox::MethodTable(); row->ml_name; ++row) {
    registered.push_back(row->ml_name);
    // METH_VARARGS alone means every entry takes a positional tuple and no keywords.
    EXPECT_EQ(row->ml_flags, METH_VARARGS) << row->ml_name;
  }
  EXPECT_THAT(registered, ElementsAreArray(expected));

  // A short name must be an alias: the same C function pointer and the same doc pointer, since
  // EXPECT_EQ on two const char* compares addresses, not text.
  for (const Row& row : kRows) {
    if (!row.short_name) continue;
    const PyMethodDef* full = FindRow(row.name);
    const PyMethodDef* brief = FindRow(row.short_name);
    ASSERT_TRUE(full && brief) << row.name;
    EXPECT_EQ(full->ml_meth, brief->ml_meth) << row.name;
    EXPECT_EQ(full->ml_doc, brief->ml_doc) << row.name;
  }
  // The module holds the functions and nothing else of its own.
  std::string names = "[";
  // Builds a Python list literal such as ['About','Sector',...,]; the trailing comma is valid
  // Python.
  for (const std::string& name : expected) names += "'" + name + "',";
  names += "]";
  // Dunder names are dropped, so anything else the module defines, such as a constant or a type,
  // makes the two sorted lists differ; both sides pass through Outcome, so their reprs are
  // compared.
  EXPECT_EQ(Outcome("sorted(n for n in dir(Cartox) if not n.startswith('__'))"),
            Outcome("sorted(" + names + ")"));
  // The module itself carries no doc string; only its functions do.
  EXPECT_EQ(Outcome("Cartox.__doc__"), "None");
}

// One call of a function. The editor's answer is forced for the first call
// expected: 77 from an int command, "Respuesta" (or null) from a text
// command, 0 from the sector look-ups, so that a script sees whether the
// answer is passed on or replaced by the function's fixed result.
struct Case {
  const char* function;
  const char* arguments;        // a Python tuple
  // Call-log lines in order; empty when the function fails before reaching the editor or answers
  // without it, as GridSize does for a refused size and GetCurrentDirectory always does.
  std::vector<const char*> calls;  // what the editor receives
  // A value starting with '!' is compared as written; anything else is evaluated by Outcome in the
  // interpreter to get the expected repr.
  const char* result;           // a Python expression for the result, or "!Type: text"
  // Read only by ForceAnswer for text commands; a null answer exercises the path where the
  // function returns None.
  bool null_text = false;       // the text command answers null
};

// Commands the editor answers with text; ForceAnswer forces a string for these and an int for
// every other command.
const std::set<std::string_view> kTextCommands = {"Input", "GetDocumentTitle",
                                                  "GetDocumentPath", "GetInitialDirectory"};

// Takes the editor command from the first expected call line, e.g. "SelectSector(\"Sala\", 1)"
// gives SelectSector, which is then forced to answer 77. Sector and SectorI get 0, and serial 0
// gives None, which is why every Sector case expects None.
void ForceAnswer(const Case& c) {
  // Cases with no editor call force nothing.
  if (c.calls.empty()) return;
  const std::string_view first = c.calls.front();
  const std::string host(first.substr(0, first.find('(')));
  if (kTextCommands.count(host)) {
    CartoTest_ForceText(host.c_str(), c.null_text ? nullptr : "Respuesta");
  } else {
    CartoTest_ForceInt(host.c_str(), host == "Sector" || host == "SectorI" ? 0 : 77);
  }
}

// Where the result differs from the forced 77, the function replaces the answer: 1 for About,
// ViewGrid, ActivateGrid, GridSize, MoveGrid, UseSelectionRadius, ViewSpots and the INI functions,
// 0 for SelectSectorsInRect and SelectLastSector. Some optional flags shrink to 0 or 1
// (SelectSector 5 → 1, MoveTexturesWindow -5 → 1), others pass unchanged (SelectSectorsByTexture
// 5). GridSize answers 0 with no call for 0, negatives and NaN, while 1e300 reaches the editor as
// a float inf. One-character strings cross as Latin-1 codes ('a' → 97, '\xff' → 255).
const Case kCases[] = {
    {"About", "()", {"About()"}, "1"},
    {"Sector", "('Sala',)", {"Sector(\"Sala\")"}, "None"},
    {"Sector", "(3,)", {"SectorI(3)"}, "None"},
    {"Sector", "([3],)", {}, "!TypeError: 'list' object cannot be interpreted as an integer"},
    {"Sector", "('Sal\\u0101',)", {},
     "!UnicodeEncodeError: 'latin-1' codec can't encode character '\\u0101' in position 3: "
     "argument 1 takes characters up to U+00FF only"},
    {"Sector", "()", {}, "!TypeError: function takes exactly 1 argument (0 given)"},
    {"NumSectors", "()", {"NumSectors()"}, "77"},
    {"NumSectors", "(1,)", {}, "!TypeError: function takes exactly 0 arguments (1 given)"},
    {"NumSelectedSectors", "()", {"NumSelectedSectors()"}, "77"},
    {"SelectSector", "('Sala',)", {"SelectSector(\"Sala\", 1)"}, "77"},
    {"SelectSector", "('Sala', 5)", {"SelectSector(\"Sala\", 1)"}, "77"},
    {"SelectSector", "('Sala', 0)", {"SelectSector(\"Sala\", 0)"}, "77"},
    {"SelectSector", "('Sal\\xf3n',)", {"SelectSector(\"Sal\\xF3n\", 1)"}, "77"},
    {"SelectSector", "()", {}, "!TypeError: function takes at least 1 argument (0 given)"},
    {"SelectSector", "('a\\x00b',)", {}, "!ValueError: embedded null character"},
    {"SelectSectorsInRect", "(1, 2, 3.5, -4)",
     {"SelectSectorsInRect(1.0, 2.0, 3.5, -4.0, 1)"}, "0"},
    {"SelectSectorsInRect", "(1, 2, 3, 4, -3)", {"SelectSectorsInRect(1.0, 2.0, 3.0, 4.0, 1)"},
     "0"},
    {"SelectSectorsInRect", "(1, 2, 3, 4, 0)", {"SelectSectorsInRect(1.0, 2.0, 3.0, 4.0, 0)"},
     "0"},
    {"SelectSectorsInRect", "(1, 2, 3, 'x')", {},
     "!TypeError: must be real number, not str"},
    {"SelectLastSector", "()", {"SelectLastSector(1)"}, "0"},
    {"SelectLastSector", "(9,)", {"SelectLastSector(1)"}, "0"},
    {"SelectLastSector", "(0,)", {"SelectLastSector(0)"}, "0"},
    {"SelectAllSectors", "()", {"SelectAllSectors(1)"}, "77"},
    {"SelectAllSectors", "(0,)", {"SelectAllSectors(0)"}, "77"},
    {"SelectSectorsByTexture", "(1, 'piedra')", {"SelectSectorsByTexture(1, \"piedra\", 1)"},
     "77"},
    {"SelectSectorsByTexture", "(1, 'piedra', 5)",
     {"SelectSectorsByTexture(1, \"piedra\", 5)"}, "77"},
    {"SelectEdgesByTexture", "('piedra',)", {"SelectEdgesByTexture(\"piedra\", 1)"}, "77"},
    {"SelectEdgesByTexture", "('piedra', 4)", {"SelectEdgesByTexture(\"piedra\", 4)"}, "77"},
    {"SubstituteAtmosphere", "('Niebla', 'Humo')",
     {"SubstituteAtmosphere(\"Niebla\", \"Humo\")"}, "77"},
    {"AddVertex", "(1.5, -2)", {"AddVertex(1.5, -2.0)"}, "77"},
    {"AddVertex", "(1.5,)", {}, "!TypeError: function takes exactly 2 arguments (1 given)"},
    {"AddSpot", "(3, 1, 2.5, 3, 'a', '\\xff', '\\x00', 4, 0.5)",
     {"AddSpot(3, 1.0, 2.5, 3.0, 97, 255, 0, 4, 0.5)"}, "77"},
    {"AddSpot", "(3, 1, 2, 3, 'ab', 'b', 'c', 4, 0.5)", {},
     "!TypeError: argument 5 must be a str of length 1, not a str of length 2"},
    {"AddSpot", "(3, 1, 2, 3, 97, 'b', 'c', 4, 0.5)", {},
     "!TypeError: argument 5 must be a str of length 1, not int"},
    {"AddSpot", "(3, 1, 2, 3, '\\u20ac', 'b', 'c', 4, 0.5)", {},
     "!UnicodeEncodeError: 'latin-1' codec can't encode character '\\u20ac' in position 0: "
     "argument 5 takes characters up to U+00FF only"},
    {"CloseSector", "()", {"CloseSector()"}, "77"},
    {"PurgeSector", "()", {"PurgeSector()"}, "77"},
    {"CenterMapView", "(10, 20.25)", {"CenterMapView(10.0, 20.25)"}, "77"},
    {"SetZoomMapView", "(2,)", {"SetZoomMapView(2.0)"}, "77"},
    {"SetRootName", "('Sala',)", {"SetRootName(\"Sala\")"}, "77"},
    {"SetRootName", "(b'Sala',)", {}, "!TypeError: argument 1 must be str, not bytes"},
    {"MessageBox", "('Hola',)", {"CartoMessageBox(\"Hola\", 0)"}, "77"},
    {"MessageBox", "('Hola', 4)", {"CartoMessageBox(\"Hola\", 4)"}, "77"},
    {"ShowTexturesWindow", "()", {"ShowTexturesWindow(1)"}, "77"},
    {"ShowTexturesWindow", "(7,)", {"ShowTexturesWindow(7)"}, "77"},
    {"ShowAtmospheresWindow", "()", {"ShowAtmospheresWindow(1)"}, "77"},
    {"ShowAtmospheresWindow", "(0,)", {"ShowAtmospheresWindow(0)"}, "77"},
    {"ShowOpenGLWindow", "()", {"ShowOpenGLWindow(1)"}, "77"},
    {"ShowOpenGLWindow", "(3,)", {"ShowOpenGLWindow(3)"}, "77"},
    {"ShowMapWindow", "()", {"ShowMapWindow(0, 1)"}, "77"},
    {"ShowMapWindow", "(2,)", {"ShowMapWindow(2, 1)"}, "77"},
    {"ShowMapWindow", "(2, 6)", {"ShowMapWindow(2, 6)"}, "77"},
    {"MoveTexturesWindow", "(1, 2, 3, 4)", {"MoveTexturesWindow(1, 2, 3, 4, 1)"}, "77"},
    {"MoveTexturesWindow", "(1, 2, 3, 4, -5)", {"MoveTexturesWindow(1, 2, 3, 4, 1)"}, "77"},
    {"MoveAtmospheresWindow", "(1, 2, 3, 4)", {"MoveAtmospheresWindow(1, 2, 3, 4, 1)"}, "77"},
    {"MoveAtmospheresWindow", "(1, 2, 3, 4, 0)", {"MoveAtmospheresWindow(1, 2, 3, 4, 0)"},
     "77"},
    {"MoveOpenGLWindow", "(1, 2, 3, 4)", {"MoveOpenGLWindow(1, 2, 3, 4, 1)"}, "77"},
    {"MoveOpenGLWindow", "(1, 2, 3, 4, 2)", {"MoveOpenGLWindow(1, 2, 3, 4, 1)"}, "77"},
    {"MoveOpenGLWindow", "(1, 2, 3)", {}, "!TypeError: function takes at least 4 arguments (3 given)"},
    {"MoveMapWindow", "(1, 2, 3, 4)", {"MoveMapWindow(1, 2, 3, 4, 0, 1)"}, "77"},
    {"MoveMapWindow", "(1, 2, 3, 4, 7, 9)", {"MoveMapWindow(1, 2, 3, 4, 7, 1)"}, "77"},
    {"MoveMapWindow", "(1, 2, 3, 4, 7, 0)", {"MoveMapWindow(1, 2, 3, 4, 7, 0)"}, "77"},
    {"MoveMapWindow", "(1, 2, 3, 4, 5, 6, 7)", {},
     "!TypeError: function takes at most 6 arguments (7 given)"},
    {"NumberOfDocs", "()", {"NumberOfDocs()"}, "77"},
    {"NumberOfMapViews", "()", {"NumberOfMapWindows()"}, "77"},
    {"ViewGrid", "()", {"ViewGrid(1)"}, "1"},
    {"ViewGrid", "(0,)", {"ViewGrid(0)"}, "1"},
    {"ViewGrid", "(5,)", {"ViewGrid(5)"}, "1"},
    {"ActivateGrid", "()", {"ActivateGrid(1)"}, "1"},
    {"ActivateGrid", "(0,)", {"ActivateGrid(0)"}, "1"},
    {"GridSize", "(0.5,)", {"GridSize(0.5f)"}, "1"},
    {"GridSize", "(0.1,)", {"GridSize(0.1f)"}, "1"},
    {"GridSize", "(1e300,)", {"GridSize(inff)"}, "1"},
    {"GridSize", "(0.0,)", {}, "0"},
    {"GridSize", "(-1.0,)", {}, "0"},
    {"GridSize", "(float('nan'),)", {}, "0"},
    {"GridSize", "('x',)", {}, "!TypeError: must be real number, not str"},
    {"MoveGrid", "()", {"MoveGrid(0.0, 0.0)"}, "1"},
    {"MoveGrid", "(1, -2.5)", {"MoveGrid(1.0, -2.5)"}, "1"},
    {"SelectTool", "()", {"SelectTool(0)"}, "77"},
    {"SelectTool", "(4,)", {"SelectTool(4)"}, "77"},
    {"SetScript", "(2, 'print(1)')", {"SetScript(2, \"print(1)\")"}, "77"},
    {"RunScript", "(2,)", {"RunScript(2)"}, "77"},
    {"RunScript", "(2**31,)", {}, "!OverflowError: signed integer is greater than maximum"},
    {"Input", "('Altura',)", {"Input(\"Altura\", \"\", \"Entrada de datos\")"}, "'Respuesta'"},
    {"Input", "('a', 'b', 'c')", {"Input(\"a\", \"b\", \"c\")"}, "'Respuesta'"},
    {"Input", "('Altura',)", {"Input(\"Altura\", \"\", \"Entrada de datos\")"}, "None", true},
    {"UseSelectionRadius", "()", {"UseSelectionRadius(0)"}, "1"},
    {"UseSelectionRadius", "(3,)", {"UseSelectionRadius(3)"}, "1"},
    {"ViewSpots", "()", {"ViewSpots(1)"}, "1"},
    {"ViewSpots", "(0,)", {"ViewSpots(0)"}, "1"},
    {"SetSelectionSize", "(5,)", {"SetSelectionSize(5)"}, "77"},
    {"GetSelectionSize", "()", {"GetSelectionSize()"}, "77"},
    {"SetToolBarState", "(1, 2, 3, 4, 5, 6, 7, -8)", {"SetToolBarState(1, 2, 3, 4, 5, 6, 7, -8)"},
     "77"},
    {"SaveINISettings", "()", {"SaveINISettings()"}, "1"},
    {"LoadINISettings", "()", {"LoadINISettings()"}, "1"},
    {"GetDocumentTitle", "()", {"GetDocumentTitle()"}, "'Respuesta'"},
    {"GetDocumentTitle", "()", {"GetDocumentTitle()"}, "None", true},
    {"GetDocumentPath", "()", {"GetDocumentPath()"}, "'Respuesta'"},
    {"GetDocumentPath", "()", {"GetDocumentPath()"}, "None", true},
    {"ActivateDocument", "(1,)", {"ActivateDoc(1)"}, "77"},
    {"AddAtmosphere", "('Niebla',)", {"AddAtmosphere(\"Niebla\", 0, 0, 0, 1.0f)"}, "77"},
    {"AddAtmosphere", "('Niebla', 'a', 'b', '\\xe9', 0.25)",
     {"AddAtmosphere(\"Niebla\", 97, 98, 233, 0.25f)"}, "77"},
    {"AddAtmosphere", "('Niebla', 'a')", {"AddAtmosphere(\"Niebla\", 97, 0, 0, 1.0f)"}, "77"},
    {"SetGammaCorrection", "(1.2,)", {"SetGammaCorrection(1.2)"}, "77"},
    {"UpdateViews", "()", {"UpdateViews()"}, "77"},
    {"GetCurrentDirectory", "()", {}, "__import__('os').getcwd()"},
    {"GetInitialDirectory", "()", {"GetInitialDirectory()"}, "'Respuesta'"},
    {"GetInitialDirectory", "()", {"GetInitialDirectory()"}, "None", true},
    {"GetIndexSelectedSector", "(3,)", {"GetIndexSelectedSector(&3)"}, "(77, 3)"},
    {"AddParticleGType", "('humo', 'smoke', 10, 1)",
     {"AddParticleGType(\"humo\", \"smoke\", 10, 1)"}, "77"},
    {"SetParticleGVal", "('humo', 1, 2, 3, 4, 5, 0.5)",
     {"SetParticleGVal(\"humo\", 1, 2, 3, 4, 5, 0.5)"}, "77"},
    {"ReadBitMap", "('a.bmp', 'a')", {"ReadBitMap(\"a.bmp\", \"a\")"}, "None"},
};

// Every case runs under the row's full name and, when it has one, its short name, so each alias is
// held to the same calls and result. Some functions reach a command of another name (MessageBox
// calls CartoMessageBox, NumberOfMapViews calls NumberOfMapWindows, ActivateDocument calls
// ActivateDoc), and ForceAnswer follows the logged name.
TEST_F(CartoxTest, EveryRowPassesItsArgumentsAndAnswers) {
  std::set<std::string> covered;
  for (const Case& c : kCases) {
    const Row* row = nullptr;
    for (const Row& candidate : kRows) {
      if (std::strcmp(candidate.name, c.function) == 0) row = &candidate;
    }
    ASSERT_NE(row, nullptr) << c.function;
    for (const char* name : {row->name, row->short_name}) {
      if (!name) continue;
      covered.insert(name);
      const std::string what = std::string(name) + c.arguments;
      // Reset on every run, so sectors or forced answers from the previous case cannot carry over
      // into this one.
      CartoTest_Reset();
      ForceAnswer(c);
      // Cleared after forcing, so only calls made from here on are compared.
      CartoTest_ClearCallLog();
      const PyMethodDef* method = FindRow(name);
      ASSERT_NE(method, nullptr) << name;
      // Calls the row's C function with the argument tuple, so the result does not depend on how
      // Cartox resolves the attribute; a null result becomes the "!Type: text" of the raised
      // exception.
      const std::string outcome = Described(CallDirect(method->ml_meth, c.arguments));
      // The expected expression is evaluated after the call and before TakeCalls, so it must not
      // call the editor; e.g. "__import__('os').getcwd()" asks only the interpreter.
      const std::string expected = c.result[0] == '!' ? c.result : Outcome(c.result);
      EXPECT_EQ(outcome, expected) << what;
      EXPECT_THAT(TakeCalls(), ElementsAreArray(c.calls)) << what;
    }
  }
  // Each case's row adds its names, so 103 means every name, full and short, ran at least once.
  EXPECT_EQ(covered.size(), 103u);
}

TEST_F(CartoxTest, SectorMakesAnObjectForAKnownSector) {
  // Three vertices and CloseSector make one sector, which the editor names Sector1; the setup
  // calls are then discarded.
  ASSERT_TRUE(Run("for x, y in ((0, 0), (2, 0), (2, 2)): Cartox.AV(x, y)\n"
                  "Cartox.CS()\n"));
  TakeCalls();
  EXPECT_EQ(Outcome("type(Cartox.Sector('Sector1')).__name__"), "'sector'");
  // An int argument picks a sector by position: index 0 is the only sector, so index 1 and the
  // name Sector2 both give None.
  EXPECT_EQ(Outcome("str(Cartox.Sector(0))"), "'Sector: Sector1'");
  EXPECT_EQ(Outcome("Cartox.Sector(1)"), "None");
  EXPECT_EQ(Outcome("Cartox.Sector('Sector2')"), "None");
  // Each call builds a new object, so identity differs even for the same sector.
  EXPECT_EQ(Outcome("Cartox.Sector('Sector1') is Cartox.Sector('Sector1')"), "False");
}

TEST_F(CartoxTest, GetIndexSelectedSectorWalksTheSelection) {
  // Three triangles make Sector1 to Sector3 at indexes 0 to 2, and only Sector1 and Sector3 are
  // selected.
  ASSERT_TRUE(Run("for corner in range(3):\n"
                  "    for x, y in ((corner, 0), (corner + 1, 0), (corner + 1, 1)): Cartox.AV(x, y)\n"
                  "    Cartox.CS()\n"
                  "Cartox.SS('Sector1'); Cartox.SS('Sector3')\n"));
  // Trace: after -1 the next selected index is 0, giving (1, 0); after 0 it is 2, giving (1, 2);
  // after 2 there is none, so 0 comes back with the index unchanged.
  EXPECT_EQ(Outcome("Cartox.GetIndexSelectedSector(-1)"), "(1, 0)");
  EXPECT_EQ(Outcome("Cartox.GetIndexSelectedSector(0)"), "(1, 2)");
  EXPECT_EQ(Outcome("Cartox.GetIndexSelectedSector(2)"), "(0, 2)");
}

TEST_F(CartoxTest, GetCurrentDirectoryReturnsPathsLongerThanTheOldBuffer) {
  std::string deep = ".";
  // Forty components of 13 or 14 characters ("/directorio_0" to "/directorio_39") make the
  // relative path 1 + 130 + 420 = 551 characters, so the absolute path is well over 300.
  for (int i = 0; i < 40; ++i) deep += "/directorio_" + std::to_string(i);
  ASSERT_TRUE(Run("import os\nos.makedirs('" + deep + "')\nos.chdir('" + deep + "')\n"));
  EXPECT_EQ(Outcome("len(Cartox.GetCurrentDirectory()) > 300"), "True");
  // Uses the os bound by the Run above; the module's answer must equal the interpreter's own
  // working directory exactly.
  EXPECT_EQ(Outcome("Cartox.GetCurrentDirectory() == os.getcwd()"), "True");
  // Restores the working directory to the scratch directory so later tests do not start inside the
  // deep tree.
  ASSERT_TRUE(Run("os.chdir('" + velto::testing::ScratchDirectory() + "')"));
}

// Doc strings are compared exactly, accents included; lookups through short names such as SS and
// SZMV show that an alias carries the full text.
TEST_F(CartoxTest, DocStrings) {
  struct DocCase { const char* function; const char* doc; };
  const DocCase docs[] = {
      {"SS", "SelectSector(SectorName [,Sel=1])    (SS)\n Selecciona el Sector con nombre "
             "SectorName.\n El parámetro Sel es opcional, si es 1 selecciona y si es 0 "
             "deselecciona.\n"},
      {"CenterMapView", "CenterMapView(x,y)    (CMV)\n Centra la vista de mapa actual en (x,y).\n"},
      {"SZMV", "SetZoomMapView(z)    (SZMV)\n Hace que el zoom de la vista de mapa actual sea z.\n"},
      {"UpdateViews", "UpdateViews()  \n Actualiza las vistas del Carto.\n"},
      {"GetCurrentDirectory", "GetCurrentDirectory(void) \n Devuelve el directorio actual.\n"},
      {"GetInitialDirectory", "GetInitialDirectory(void) \n Devuelve el directorio del Carto.\n"},
      {"GetIndexSelectedSector",
       "GetIndexSelectedSector(int index)\n Devuelve 1 y el índice del siguiente sector "
       "seleccionado después de index si existe.\n Si no hay un siguiente sector seleccionado "
       "devuelve 0 e index.\n"},
      {"ReadBitMap", "ReadBitMap(string file_name,string internal_name) \n Lee de disco una "
                     "textura.\n"},
      {"NumSectors", nullptr},
      {"About", nullptr},
  };
  for (const DocCase& d : docs) {
    PyRef doc = Eval(std::string("Cartox.") + d.function + ".__doc__");
    ASSERT_TRUE(doc) << TakeError();
    // A null expectation means __doc__ is the None object itself.
    if (!d.doc) {
      EXPECT_EQ(doc.get(), Py_None) << d.function;
    } else {
      ASSERT_TRUE(PyUnicode_Check(doc.get())) << d.function;
      // PyUnicode_AsUTF8 gives UTF-8 text, so characters such as á and í must match the expected
      // text exactly.
      EXPECT_EQ(PyUnicode_AsUTF8(doc.get()), std::string(d.doc)) << d.function;
    }
  }
  // Common tail of the four show-window doc strings: each is its own head followed directly by
  // this text, with no separator.
  const std::string modes =
      " El parámetro Mode es opcional y es 1 (SW_SHOWNORMAL) por defecto.\n"
      " Puede tomar los siguientes valores:\n"
      "    SW_HIDE             0\n    SW_SHOWNORMAL       1\n    SW_NORMAL           1\n"
      "    SW_SHOWMINIMIZED    2\n    SW_SHOWMAXIMIZED    3\n    SW_MAXIMIZE         3\n"
      "    SW_SHOWNOACTIVATE   4\n    SW_SHOW             5\n    SW_MINIMIZE         6\n"
      "    SW_SHOWMINNOACTIVE  7\n    SW_SHOWNA           8\n    SW_RESTORE          9\n"
      "    SW_SHOWDEFAULT      10\n    SW_MAX              10\n";
  const std::pair<const char*, std::string> show_docs[] = {
      {"STW", "ShowTexturesWindow([Mode=1])    (STW)\n Muestra/oculta la ventana de texturas.\n"},
      {"SAW", "ShowAtmospheresWindow([Mode=1])    (SAW)\n Muestra/oculta la ventana de "
              "atmósferas.\n"},
      {"SOW", "ShowOpenGLWindow([Mode=1])    (SOW)\n Muestra/oculta la ventana con la vista 3D.\n"},
      {"SMW", "ShowMapWindow([View=0][,Mode=1])    (SMW)\n Muestra/oculta la ventana con la "
              "vista del mapa.\n El parámetro View es opcional y es 0 (la primera vista) por "
              "defecto.\n (Por el momento, este parámetro se ignora).\n"},
  };
  for (const auto& [function, head] : show_docs) {
    PyRef doc = Eval(std::string("Cartox.") + function + ".__doc__");
    ASSERT_TRUE(doc) << TakeError();
    // Comparing a const char* with a std::string compares text, unlike the ml_doc pointer check in
    // the first test.
    EXPECT_EQ(PyUnicode_AsUTF8(doc.get()), head + modes) << function;
  }
}

}  // namespace
