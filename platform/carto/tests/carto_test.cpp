/*
 * Exercises the module only through its exported functions. SetUp resets the shared Host before
 * every test, and sectors are built through AddVertex and CloseSector. The first test finds the
 * loaded library that defines About and checks that each of the 63 export names resolves there,
 * while one of the editor's C++ symbols does not. Later tests check integer, text and float
 * answers for property codes, selection, purging, editing, windows, documents and dialogs, plus
 * the text of the call log. The last test shows that forced answers replace only the named
 * export's result, and that reset drops them along with the map and the log.
 */
#include "platform/carto/carto.h"
#include "platform/carto/carto_test.h"
#include "testing/scratch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace {

using carto::testing::CallLines;
using ::testing::ElementsAre;

// Maps null to a marker, so a result that may be null can be compared with an expectation that may
// be null, and a mismatch prints readably.
std::string TextOrNull(const char* text) { return text ? text : "<null>"; }

class Carto : public ::testing::Test {
protected:
  // The Host lives for the whole process. Each test therefore starts from an empty map, an empty
  // log and no forced answers.
  void SetUp() override { CartoTest_Reset(); }

  // A closed polygon through the given corners; returns the new serial.
  static int32_t MakeSector(const std::vector<std::pair<double, double>>& corners) {
    // The corners are added in the order given. With fewer than three corners CloseSector answers
    // 0, so this helper returns 0 too.
    for (const auto& [x, y] : corners) AddVertex(x, y);
    return CloseSector();
  }
  // The corners run counter-clockwise from (x, y). For example, MakeSquare(0, 10, 5) spans x 0..5
  // and y 10..15.
  static int32_t MakeSquare(double x, double y, double side) {
    return MakeSector({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}});
  }
};

TEST_F(Carto, ExportsEveryFunctionTheModuleBindsTo) {
  const char* names[] = {
      "Sector", "SectorI", "GetIntPropertyBySerial", "SetIntPropertyBySerial",
      "GetTextPropertyBySerial", "GetFloatPropertyBySerial", "SetFloatPropertyBySerial",
      "SelectSectorBySerial", "SetSurfacePlane", "SelectSector", "SelectSectorsInRect",
      "SelectLastSector", "SelectAllSectors", "SelectSectorsByTexture", "SelectEdgesByTexture",
      "NumSectors", "NumSelectedSectors", "GetIndexSelectedSector", "AddVertex", "CloseSector",
      "PurgeSector", "AddSpot", "AddAtmosphere", "SubstituteAtmosphere", "SetRootName",
      "ReadBitMap", "AddParticleGType", "SetParticleGVal", "SetGammaCorrection",
      "CenterMapView", "SetZoomMapView", "UpdateViews", "ShowTexturesWindow",
      "ShowAtmospheresWindow", "ShowOpenGLWindow", "ShowMapWindow", "MoveTexturesWindow",
      "MoveAtmospheresWindow", "MoveOpenGLWindow", "MoveMapWindow", "NumberOfMapWindows",
      "ViewGrid", "ActivateGrid", "GridSize", "MoveGrid", "ViewSpots", "UseSelectionRadius",
      "SetSelectionSize", "GetSelectionSize", "SelectTool", "SetToolBarState", "NumberOfDocs",
      "ActivateDoc", "GetDocumentTitle", "GetDocumentPath", "GetInitialDirectory", "SetScript",
      "RunScript", "Input", "CartoMessageBox", "About", "SaveINISettings", "LoadINISettings"};
  // Guards the list itself: adding or dropping a name without updating the count fails here,
  // before any lookup.
  ASSERT_EQ(std::size(names), 63u);
  Dl_info info{};
  // dladdr reports the file that defines About, so the check runs against whichever library the
  // test actually linked.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&About), &info), 0);
  // RTLD_NOLOAD only returns a handle to a copy that is already loaded; it never loads a second
  // one. The dlclose below drops the reference taken here.
  void* library = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr) << info.dli_fname;
  for (const char* name : names) EXPECT_NE(dlsym(library, name), nullptr) << name;
  // A C++ member of the editor must not resolve, while every extern export above must.
  EXPECT_EQ(dlsym(library, "_ZN5carto6Editor9AddVertexEdd"), nullptr) << "internals stay hidden";
  dlclose(library);
}

TEST_F(Carto, CallLogShowsEachArgumentAsReceived) {
  // The name holds a quote, a backslash, byte 0xE1 and a newline, one for each escape. The
  // expected string doubles each backslash again because it is itself a C++ literal.
  SelectSector("Hall \"A\"\\\xE1\n", 1);
  GridSize(0.5f);
  AddVertex(1.0, -0.1);
  // to_chars writes these as 1e+300 and 2.5e-07. Both already contain an 'e', so no ".0" is added.
  MoveGrid(1e300, 2.5e-7);
  SetRootName(nullptr);
  int32_t index = 3;
  // Logged as &3, the value the cursor held when the call arrived.
  GetIndexSelectedSector(&index);
  // 1.0f logs as "1.0f": to_chars gives "1", ".0" is added because there is no point, and then the
  // 'f' suffix.
  AddAtmosphere("Niebla", 0, 255, 7, 1.0f);
  About();
  EXPECT_THAT(CallLines(), ElementsAre("SelectSector(\"Hall \\\"A\\\"\\\\\\xE1\\x0A\", 1)",
                                       "GridSize(0.5f)", "AddVertex(1.0, -0.1)",
                                       "MoveGrid(1e+300, 2.5e-07)", "SetRootName(NULL)",
                                       "GetIndexSelectedSector(&3)",
                                       "AddAtmosphere(\"Niebla\", 0, 255, 7, 1.0f)", "About()"));
  CartoTest_ClearCallLog();
  EXPECT_STREQ(CartoTest_CallLog(), "");
}

TEST_F(Carto, ClosingASectorGivesItANewSerialAndName) {
  EXPECT_EQ(AddVertex(0, 0), 1);
  EXPECT_EQ(AddVertex(1, 0), 2);
  // The two pending vertices survive the failed close, which is why the next AddVertex counts 3.
  EXPECT_EQ(CloseSector(), 0) << "two vertices make no sector";
  EXPECT_EQ(AddVertex(1, 1), 3);
  EXPECT_EQ(CloseSector(), 1);
  // The root applies only to sectors closed afterwards, combined with the serial. Sector 1 keeps
  // "Sector1", the new square becomes "Room2", and "Room1" matches nothing.
  EXPECT_EQ(SetRootName("Room"), 1);
  EXPECT_EQ(MakeSquare(5, 5, 1), 2);
  EXPECT_EQ(NumSectors(), 2);
  EXPECT_EQ(Sector("Sector1"), 1);
  EXPECT_EQ(Sector("Room2"), 2);
  EXPECT_EQ(Sector("Room1"), 0);
  EXPECT_EQ(SectorI(0), 1);
  EXPECT_EQ(SectorI(1), 2);
  EXPECT_EQ(SectorI(2), 0);
  EXPECT_EQ(SectorI(-1), 0);
  // Code 1 reads the vertex count: 3 for the triangle and 4 for the square.
  EXPECT_EQ(GetIntPropertyBySerial(1, 1, 0), 3);
  EXPECT_EQ(GetIntPropertyBySerial(1, 2, 0), 4);
}

TEST_F(Carto, PropertiesReadTheSectorTheSerialNames) {
  const int32_t serial = MakeSector({{0, 0}, {4, 0}, {4, 2}});
  ASSERT_EQ(serial, 1);
  ASSERT_EQ(CartoTest_SetSectorInt(serial, 7, 70), 1);
  // Code 2 reads the spot count. This hook refuses to write it, and after the one AddSpot below it
  // reads 1.
  EXPECT_EQ(CartoTest_SetSectorInt(serial, 2, 1), 0) << "the spot count is derived";
  EXPECT_EQ(AddSpot(serial, 1, 1, 1, 255, 0, 0, 2, 0.5), 1);

  struct IntCase { int32_t code, index, value; };
  const IntCase ints[] = {
      {0, 0, 0}, {1, 0, 3}, {2, 0, 1}, {3, 0, 128}, {4, 0, 128}, {5, 0, 128}, {6, 0, 0},
      {7, 0, 70}, {12, 1, 0}, {14, 2, 0}, {15, 0, 0}, {16, 0, 0}, {17, 0, 0}, {99, 0, 0}};
  for (const IntCase& c : ints) {
    EXPECT_EQ(GetIntPropertyBySerial(c.code, serial, c.index), c.value) << c.code;
  }

  struct TextCase { int32_t code, index; const char* value; };
  // For code 6 the index names an edge. An index equal to the vertex count wraps to edge 0, so 3
  // reads "wall" on the triangle. -1 and -2 name the floor and roof textures. 4 and -3 are out of
  // range and read null.
  const TextCase texts[] = {
      {0, 0, "floor"}, {1, 0, "roof"}, {2, 0, "Default"}, {3, 0, "Sector1"}, {4, 0, ""},
      {5, 0, ""}, {6, 0, "wall"}, {6, 3, "wall"}, {6, -1, "floor"}, {6, -2, "roof"},
      {6, 4, nullptr}, {6, -3, nullptr}, {7, 0, nullptr}};
  for (const TextCase& c : texts) {
    EXPECT_EQ(TextOrNull(GetTextPropertyBySerial(c.code, serial, c.index)), TextOrNull(c.value))
        << c.code << " " << c.index;
  }

  struct FloatCase { int32_t code, index; double value; };
  // Codes 6 and 7 read vertex x and y. Vertex 1 is (4, 0) and vertex 2 is (4, 2). Index 4 is past
  // the wrap and reads 0.0.
  const FloatCase floats[] = {
      {0, 0, 0.0}, {1, 0, 4.0}, {5, -1, 1.0}, {5, 2, 1.0}, {6, 1, 4.0}, {7, 2, 2.0},
      {6, 3, 0.0} /* the vertex count names vertex 0 */, {7, 4, 0.0}, {10, -1, 1.0},
      {10, -2, -1.0}, {8, 0, 0.0}};
  for (const FloatCase& c : floats) {
    EXPECT_EQ(GetFloatPropertyBySerial(c.code, serial, c.index), c.value)
        << c.code << " " << c.index;
  }
}

TEST_F(Carto, RemovingVerticesShrinksTheSector) {
  const int32_t serial = MakeSquare(0, 0, 1);
  // The square keeps three vertices. Index 3 now equals the count and wraps to vertex 0, and index
  // 4 reads null.
  EXPECT_EQ(CartoTest_RemoveLastVertex(serial), 1);
  EXPECT_EQ(GetIntPropertyBySerial(1, serial, 0), 3);
  EXPECT_EQ(GetFloatPropertyBySerial(7, serial, 3), 0.0) << "vertex 3 is vertex 0 now";
  EXPECT_EQ(GetTextPropertyBySerial(6, serial, 3), std::string("wall"));
  EXPECT_EQ(GetTextPropertyBySerial(6, serial, 4), nullptr);
  EXPECT_EQ(CartoTest_RemoveLastVertex(99), 0);
}

TEST_F(Carto, UnknownSerialsReadAsNothing) {
  MakeSquare(0, 0, 1);
  // Serial 0, a serial never handed out, and a negative serial all read as zero or null and refuse
  // writes.
  for (const int32_t serial : {0, 2, -1}) {
    EXPECT_EQ(GetTextPropertyBySerial(0, serial, 0), nullptr) << serial;
    EXPECT_EQ(GetIntPropertyBySerial(1, serial, 0), 0) << serial;
    EXPECT_EQ(GetFloatPropertyBySerial(1, serial, 0), 0.0) << serial;
    EXPECT_EQ(SetIntPropertyBySerial(0, 1, serial, 0), 0) << serial;
    EXPECT_EQ(SelectSectorBySerial(serial, 1, 1), 0) << serial;
  }
}

TEST_F(Carto, WritablePropertiesKeepWhatIsWritten) {
  const int32_t serial = MakeSquare(0, 0, 2);
  struct IntCase { int32_t code, index, value, read_back; };
  // Only code 0 reads back something other than what was written: 5 comes back as 1.
  const IntCase ints[] = {{0, 0, 5, 1}, {12, 2, -3, -3}, {13, 4, 7, 7} /* edge 4 is edge 0 */,
                          {14, 1, 1, 1}, {15, 3, 1, 1}, {16, 0, 0x88, 0x88}, {17, 0, 1, 1}};
  for (const IntCase& c : ints) {
    EXPECT_EQ(SetIntPropertyBySerial(c.code, c.value, serial, c.index), 1) << c.code;
    EXPECT_EQ(GetIntPropertyBySerial(c.code, serial, c.index), c.read_back) << c.code;
  }
  EXPECT_EQ(GetIntPropertyBySerial(13, serial, 0), 7);
  EXPECT_EQ(SetIntPropertyBySerial(1, 9, serial, 0), 0) << "the vertex count is read-only";
  // Index 5 lies beyond the wrap for a four-vertex square, so the write is refused.
  EXPECT_EQ(SetIntPropertyBySerial(12, 1, serial, 5), 0);

  struct FloatCase { int32_t code, index; double value; };
  const FloatCase floats[] = {{0, 0, -1.5}, {1, 0, 2.5}, {2, -1, 90.0}, {3, -2, 0.25},
                              {4, 1, 8.0}, {5, 0, 2.0}};
  for (const FloatCase& c : floats) {
    EXPECT_EQ(SetFloatPropertyBySerial(c.code, c.value, serial, c.index), 1) << c.code;
    EXPECT_EQ(GetFloatPropertyBySerial(c.code, serial, c.index), c.value) << c.code;
  }
  EXPECT_EQ(SetFloatPropertyBySerial(6, 1.0, serial, 0), 0) << "vertices do not move";

  // Arguments are serial, surface, point, normal and flag. The normal (0, 0, 2) reads back through
  // code 10 as 1.0.
  EXPECT_EQ(SetSurfacePlane(serial, -1, 0, 0, 1, 0, 0, 2, 1), 1);
  EXPECT_EQ(GetFloatPropertyBySerial(10, serial, -1), 1.0);
  EXPECT_EQ(SetSurfacePlane(serial, -2, 0, 0, 1, 3, 0, 4, 0), 1);
  // The normal (3, 0, 4) has length 5, so code 8 reads 3 / 5 = 0.6.
  EXPECT_EQ(GetFloatPropertyBySerial(8, serial, -2), 0.6);
  EXPECT_EQ(SetSurfacePlane(serial, -2, 0, 0, 1, 0, 0, 0, 0), 0) << "no normal";
  EXPECT_EQ(SetSurfacePlane(serial, 0, 0, 0, 1, 0, 0, 1, 0), 0) << "no surface";
}

TEST_F(Carto, SelectionCommands) {
  MakeSquare(0, 0, 1);   // 1
  MakeSquare(10, 0, 1);  // 2
  MakeSquare(0, 10, 5);  // 3
  // The corners are given top-left then bottom-right. Only square 1 is taken: square 2 lies at x
  // 10, and square 3 reaches x 5, past the right edge at 2.
  EXPECT_EQ(SelectSectorsInRect(-1, 11, 2, -1, 1), 1);
  EXPECT_EQ(NumSelectedSectors(), 1);
  EXPECT_EQ(SelectSector("Sector3", 1), 1);
  EXPECT_EQ(SelectSector("nothing", 1), 0);
  int32_t index = -1;
  EXPECT_EQ(GetIndexSelectedSector(&index), 1);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(GetIndexSelectedSector(&index), 1);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(GetIndexSelectedSector(&index), 0);
  // Sectors 0 and 2 are selected. From -1 the cursor goes to 0, then to 2, and the third call
  // answers 0 without moving it.
  EXPECT_EQ(index, 2) << "left as it was";
  index = 0x7FFFFFFF;
  // A cursor at the largest int32 value has no next sector and answers 0.
  EXPECT_EQ(GetIndexSelectedSector(&index), 0);

  // Answers 3, the number of sectors, although only two were selected.
  EXPECT_EQ(SelectAllSectors(0), 3);
  EXPECT_EQ(NumSelectedSectors(), 0);
  EXPECT_EQ(SelectLastSector(1), 1);
  // Code 0 reads 1 for sector 3, showing that SelectLastSector took the most recently closed
  // sector.
  EXPECT_EQ(GetIntPropertyBySerial(0, 3, 0), 1);
  EXPECT_EQ(SelectSectorBySerial(1, 1, 0), 1);
  EXPECT_EQ(NumSelectedSectors(), 1) << "the others were let go";
  EXPECT_EQ(SelectSectorBySerial(2, 1, 1), 1);
  EXPECT_EQ(NumSelectedSectors(), 2);

  SetFloatPropertyBySerial(0, 0.0, 2, 0);
  EXPECT_EQ(SelectSectorsByTexture(0, "floor", 0), 3);
  EXPECT_EQ(SelectSectorsByTexture(1, "floor", 1), 0);
  EXPECT_EQ(SelectSectorsByTexture(2, "roof", 1), 3);
  // Four wall edges on each of three squares gives 12.
  EXPECT_EQ(SelectEdgesByTexture("wall", 1), 12);
  EXPECT_EQ(GetIntPropertyBySerial(14, 3, 2), 1);
}

TEST_F(Carto, PurgingDeletesTheSelectedSectorsAndRetiresTheirSerials) {
  MakeSquare(0, 0, 1);
  MakeSquare(2, 0, 1);
  SelectSector("Sector1", 1);
  EXPECT_EQ(PurgeSector(), 1);
  EXPECT_EQ(NumSectors(), 1);
  EXPECT_EQ(GetTextPropertyBySerial(0, 1, 0), nullptr);
  EXPECT_EQ(SectorI(0), 2);
  // The purged serial 1 is not handed out again; the next sector gets 3.
  EXPECT_EQ(MakeSquare(4, 0, 1), 3);
}

TEST_F(Carto, EditingCommands) {
  const int32_t serial = MakeSquare(0, 0, 1);
  EXPECT_EQ(AddSpot(serial, 0, 0, 1, 1, 2, 3, 0, 1.0), 1);
  EXPECT_EQ(AddSpot(99, 0, 0, 1, 1, 2, 3, 0, 1.0), 0);
  EXPECT_EQ(GetIntPropertyBySerial(2, serial, 0), 1);
  // The answer of 2 counts Default plus Niebla.
  EXPECT_EQ(AddAtmosphere("Niebla", 1, 2, 3, 0.5f), 2);
  EXPECT_EQ(AddAtmosphere("Niebla", 1, 2, 3, 0.7f), 2) << "same name replaces";
  EXPECT_EQ(SubstituteAtmosphere("Default", "Niebla"), 1);
  EXPECT_STREQ(GetTextPropertyBySerial(2, serial, 0), "Niebla");
  EXPECT_EQ(AddParticleGType("humo", "smoke", 10, 1), 1);
  EXPECT_EQ(SetParticleGVal("humo", 1, 2, 3, 4, 5, 0.5), 1);
  EXPECT_EQ(SetParticleGVal("fuego", 1, 2, 3, 4, 5, 0.5), 0);
  EXPECT_EQ(SetGammaCorrection(1.2), 1);
  EXPECT_EQ(SetGammaCorrection(0.0), 0);

  velto::testing::WriteFileText("wall.bmp", "BM and the rest");
  velto::testing::WriteFileText("note.txt", "no bitmap");
  // A file starting with "BM" is accepted. Other content, or a missing file, answers 0.
  EXPECT_EQ(ReadBitMap("wall.bmp", "wall"), 1);
  EXPECT_EQ(ReadBitMap("note.txt", "note"), 0);
  EXPECT_EQ(ReadBitMap("missing.bmp", "missing"), 0);
}

TEST_F(Carto, ViewCommandsAnswerLikeTheWindowSystem) {
  // Show*Window answers the visibility before the call, so the second call sees the window the
  // first one hid.
  EXPECT_EQ(ShowTexturesWindow(0), 1) << "was visible";
  EXPECT_EQ(ShowTexturesWindow(5), 0) << "was hidden";
  EXPECT_EQ(ShowMapWindow(7, 0), 1);
  EXPECT_EQ(MoveOpenGLWindow(0, 0, 100, 50, 1), 1);
  EXPECT_EQ(MoveMapWindow(0, 0, -1, 50, 0, 1), 0);
  EXPECT_EQ(NumberOfMapWindows(), 1);
  // Answers the previous size, 4. The getter then reads the new size, 9.
  EXPECT_EQ(SetSelectionSize(9), 4);
  EXPECT_EQ(GetSelectionSize(), 9);
  // SelectTool also answers the previous tool: 0 at first, then 3.
  EXPECT_EQ(SelectTool(3), 0);
  EXPECT_EQ(SelectTool(1), 3);
  EXPECT_EQ(ViewGrid(0), 1);
  // UpdateViews answers a running count of its calls.
  EXPECT_EQ(UpdateViews(), 1);
  EXPECT_EQ(UpdateViews(), 2);
  EXPECT_EQ(SetZoomMapView(-1.0), 0);
}

TEST_F(Carto, DocumentsEachHoldTheirOwnMap) {
  MakeSquare(0, 0, 1);
  EXPECT_EQ(NumberOfDocs(), 1);
  EXPECT_STREQ(GetDocumentTitle(), "Mapa 1");
  // The added document becomes the active one, so the path and sector count that follow are read
  // from it.
  EXPECT_EQ(CartoTest_AddDocument("Castillo", "/maps/castillo.map"), 1);
  EXPECT_EQ(NumberOfDocs(), 2);
  EXPECT_STREQ(GetDocumentPath(), "/maps/castillo.map");
  EXPECT_EQ(NumSectors(), 0);
  EXPECT_EQ(GetTextPropertyBySerial(0, 1, 0), nullptr) << "serial 1 lives in the other map";
  // Serial 1 was used in the first map, so the new square gets 2. Serials are not restarted per
  // document.
  EXPECT_EQ(MakeSquare(0, 0, 1), 2);
  EXPECT_EQ(ActivateDoc(0), 1);
  EXPECT_EQ(ActivateDoc(2), 0);
  EXPECT_EQ(Sector("Sector1"), 1);
  EXPECT_NE(GetInitialDirectory(), nullptr);
}

TEST_F(Carto, DialogsAndScripts) {
  EXPECT_STREQ(Input("Altura", "2.5", "Entrada de datos"), "2.5");
  EXPECT_EQ(CartoMessageBox("Hola", 0), 1);
  // An empty slot does not run. Loading settings likewise fails until something has been saved.
  EXPECT_EQ(RunScript(2), 0);
  EXPECT_EQ(SetScript(2, "print(1)"), 1);
  EXPECT_EQ(RunScript(2), 1);
  EXPECT_EQ(LoadINISettings(), 0);
  EXPECT_EQ(SaveINISettings(), 1);
  EXPECT_EQ(LoadINISettings(), 1);
}

TEST_F(Carto, ForcedAnswersReplaceTheEditorsOwn) {
  MakeSquare(0, 0, 1);
  CartoTest_ForceInt("NumSectors", 42);
  CartoTest_ForceText("Input", nullptr);
  CartoTest_ForceText("GetDocumentTitle", "Forzado");
  // This write still reaches the map while answers are forced, as the read after ClearForced
  // shows.
  SetFloatPropertyBySerial(0, 1.5, 1, 0);  // the floor height
  CartoTest_ForceFloat("GetFloatPropertyBySerial", -2.25);
  EXPECT_EQ(GetFloatPropertyBySerial(0, 1, 0), -2.25);
  EXPECT_EQ(NumSectors(), 42);
  EXPECT_EQ(Input("a", "b", "c"), nullptr);
  EXPECT_STREQ(GetDocumentTitle(), "Forzado");
  // Forcing one export leaves the others untouched.
  EXPECT_EQ(NumSelectedSectors(), 0) << "only the named export is forced";
  CartoTest_ClearForced();
  EXPECT_EQ(NumSectors(), 1);
  EXPECT_STREQ(Input("a", "b", "c"), "b");
  EXPECT_EQ(GetFloatPropertyBySerial(0, 1, 0), 1.5);
  CartoTest_Reset();
  EXPECT_EQ(NumSectors(), 0);
  // Reset emptied the log as well, so only the call made after it remains.
  EXPECT_STREQ(CartoTest_CallLog(), "NumSectors()\n");
}

}  // namespace
