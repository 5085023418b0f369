// The object types: attribute routing to property codes and indexes, the
// texts of invalid objects and failed writes, group bits, tuples, methods and
// string forms.
#include "mapeditor_module/tests/cartox_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using cartox::testing::CartoxTest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// One sector "Sector1" (serial 1) with four vertices, and an object of every
// kind taken from it: s, edge 2 e, vertex 1 v, floor f, roof r, and the
// textures tf (floor), tr (roof) and te (edge 2).
class CartoxObjects : public CartoxTest {
protected:
  // Four vertices (0,0), (4,0), (4,3), (0,3) make a 4 by 3 rectangle, so v, vertex 1, sits at (4,
  // 0) and e is edge 2. Objects hold only a serial and an index, so taking them before the
  // overrides below changes nothing.
  void SetUp() override {
    CartoxTest::SetUp();
    ASSERT_TRUE(Run("for x, y in ((0, 0), (4, 0), (4, 3), (0, 3)): Cartox.AV(x, y)\n"
                    "Cartox.CS()\n"
                    "s = Cartox.Sector('Sector1')\n"
                    "e = s.Edge[2]; v = s.Vertex[1]; f = s.Floor; r = s.Roof\n"
                    "tf = f.Texture; tr = r.Texture; te = e.Texture\n"));
    // Sets codes 3 to 11 of sector 1 to ten times the code, so each read shows which code it used:
    // Ambient reads (30, 40, 50) from codes 3 to 5.
    for (int code = 3; code <= 11; ++code) CartoTest_SetSectorInt(1, code, code * 10);
    // Drops the setup's calls so each test sees only its own.
    TakeCalls();
  }

  // Deletes the sector in the editor.
  void DeleteSector() {
    // Selects Sector1 and purges it; every object made in SetUp then refers to a sector the editor
    // no longer has.
    ASSERT_TRUE(Run("Cartox.SS('Sector1'); Cartox.PS()"));
    TakeCalls();
  }
};

// The validity tests, as the editor sees them.
#define PROBE "GetTextPropertyBySerial(0, 1, 0)"
// Every access first makes the PROBE call. Edges, vertices and all textures, floor and roof
// included, also make the COUNT call, which reads the vertex count to check their index; sectors
// and surfaces make only PROBE.
#define COUNT "GetIntPropertyBySerial(1, 1, 0)"

struct ReadRoute {
  const char* expression;
  std::vector<const char*> calls;
  const char* value;  // repr
};

TEST_F(CartoxObjects, EveryAttributeReadsItsPropertyCodeAndIndex) {
  // Floor and roof differ by code for Height (0, 1) and Section (4, 5) at index 0, but by index
  // (-1, -2) for Normal and texture X and Zoom. len of a four-element tuple costs five PROBE,
  // COUNT pairs, and even __doc__ or taking Floor makes PROBE.
  const ReadRoute routes[] = {
      {"s.Atmosphere", {PROBE, "GetTextPropertyBySerial(2, 1, 0)"}, "'Default'"},
      {"s.NumVertex", {PROBE, COUNT}, "4"},
      {"s.NumSpots", {PROBE, "GetIntPropertyBySerial(2, 1, 0)"}, "0"},
      {"s.Name", {PROBE, "GetTextPropertyBySerial(3, 1, 0)"}, "'Sector1'"},
      {"s.Selected", {PROBE, "GetIntPropertyBySerial(0, 1, 0)"}, "0"},
      {"s.Hidden", {PROBE, "GetIntPropertyBySerial(17, 1, 0)"}, "0"},
      {"s.Ambient",
       {PROBE, "GetIntPropertyBySerial(3, 1, 0)", "GetIntPropertyBySerial(4, 1, 0)",
        "GetIntPropertyBySerial(5, 1, 0)"},
       "(30, 40, 50)"},
      {"s.External",
       {PROBE, "GetIntPropertyBySerial(6, 1, 0)", "GetIntPropertyBySerial(7, 1, 0)",
        "GetIntPropertyBySerial(8, 1, 0)"},
       "(60, 70, 80)"},
      {"s.Plane",
       {PROBE, "GetIntPropertyBySerial(9, 1, 0)", "GetIntPropertyBySerial(10, 1, 0)",
        "GetIntPropertyBySerial(11, 1, 0)"},
       "(90, 100, 110)"},
      {"type(s.Floor).__name__", {PROBE}, "'surface'"},
      {"type(s.Roof).__name__", {PROBE}, "'surface'"},
      {"len(s.Edge)", {PROBE, COUNT, PROBE, COUNT, PROBE, COUNT, PROBE, COUNT, PROBE, COUNT},
       "4"},
      {"len(s.Vertex)", {PROBE, COUNT, PROBE, COUNT, PROBE, COUNT, PROBE, COUNT, PROBE, COUNT},
       "4"},
      {"s.__doc__", {PROBE}, "'Objeto sector de un mapa de Velto.'"},
      {"type(e.Texture).__name__", {PROBE, COUNT}, "'texture'"},
      {"e.IncRoof", {PROBE, COUNT, "GetIntPropertyBySerial(13, 1, 2)"}, "0"},
      {"e.IncFloor", {PROBE, COUNT, "GetIntPropertyBySerial(12, 1, 2)"}, "0"},
      {"e.Selected", {PROBE, COUNT, "GetIntPropertyBySerial(14, 1, 2)"}, "0"},
      {"e.__doc__", {PROBE, COUNT}, "'Objeto lado de un mapa de Velto.'"},
      {"v.Selected", {PROBE, COUNT, "GetIntPropertyBySerial(15, 1, 1)"}, "0"},
      {"v.X", {PROBE, COUNT, "GetFloatPropertyBySerial(6, 1, 1)"}, "4.0"},
      {"v.Y", {PROBE, COUNT, "GetFloatPropertyBySerial(7, 1, 1)"}, "0.0"},
      {"v.__doc__", {PROBE, COUNT}, "'Objeto vértice de un mapa de Velto.'"},
      {"type(f.Texture).__name__", {PROBE}, "'texture'"},
      {"f.Height", {PROBE, "GetFloatPropertyBySerial(0, 1, 0)"}, "0.0"},
      {"r.Height", {PROBE, "GetFloatPropertyBySerial(1, 1, 0)"}, "4.0"},
      {"f.Section", {PROBE, "GetTextPropertyBySerial(4, 1, 0)"}, "''"},
      {"r.Section", {PROBE, "GetTextPropertyBySerial(5, 1, 0)"}, "''"},
      {"f.Normal",
       {PROBE, "GetFloatPropertyBySerial(8, 1, -1)", "GetFloatPropertyBySerial(9, 1, -1)",
        "GetFloatPropertyBySerial(10, 1, -1)"},
       "(0.0, 0.0, 1.0)"},
      {"r.Normal",
       {PROBE, "GetFloatPropertyBySerial(8, 1, -2)", "GetFloatPropertyBySerial(9, 1, -2)",
        "GetFloatPropertyBySerial(10, 1, -2)"},
       "(0.0, 0.0, -1.0)"},
      {"f.__doc__", {PROBE}, "'Objeto superficie de un mapa de Velto.'"},
      {"tf.Name", {PROBE, COUNT, "GetTextPropertyBySerial(0, 1, 0)"}, "'floor'"},
      {"tr.Name", {PROBE, COUNT, "GetTextPropertyBySerial(1, 1, 0)"}, "'roof'"},
      {"te.Name", {PROBE, COUNT, "GetTextPropertyBySerial(6, 1, 2)"}, "'wall'"},
      {"tf.Zoom", {PROBE, COUNT, "GetFloatPropertyBySerial(5, 1, -1)"}, "1.0"},
      {"tr.X", {PROBE, COUNT, "GetFloatPropertyBySerial(3, 1, -2)"}, "0.0"},
      {"te.Y", {PROBE, COUNT, "GetFloatPropertyBySerial(4, 1, 2)"}, "0.0"},
      {"te.Angle", {PROBE, COUNT, "GetFloatPropertyBySerial(2, 1, 2)"}, "0.0"},
      {"te.__doc__", {PROBE, COUNT}, "'Objeto textura de un mapa de Velto.'"},
  };
  // TakeCalls empties the log after each route, so every route's calls are compared exactly and in
  // order.
  for (const ReadRoute& route : routes) {
    EXPECT_EQ(Outcome(route.expression), route.value) << route.expression;
    EXPECT_THAT(TakeCalls(), ElementsAreArray(route.calls)) << route.expression;
  }
}

struct WriteRoute {
  const char* target;
  const char* value;
  // Arguments in order: property code, value, sector serial, index.
  const char* call;       // the setter call
  // What the editor reports afterwards, which need not be the value written: s.Selected = 7 reads
  // back 1.
  const char* read_back;  // repr of the attribute afterwards
};

TEST_F(CartoxObjects, EveryWritableAttributeWritesItsPropertyCodeAndIndex) {
  const WriteRoute routes[] = {
      {"s.Selected", "7", "SetIntPropertyBySerial(0, 7, 1, 0)", "1"},
      {"s.Hidden", "True", "SetIntPropertyBySerial(17, 1, 1, 0)", "1"},
      {"e.IncRoof", "-3", "SetIntPropertyBySerial(13, -3, 1, 2)", "-3"},
      {"e.IncFloor", "5", "SetIntPropertyBySerial(12, 5, 1, 2)", "5"},
      {"e.Selected", "1", "SetIntPropertyBySerial(14, 1, 1, 2)", "1"},
      {"v.Selected", "1", "SetIntPropertyBySerial(15, 1, 1, 1)", "1"},
      {"f.Height", "-1", "SetFloatPropertyBySerial(0, -1.0, 1, 0)", "-1.0"},
      {"r.Height", "2.5", "SetFloatPropertyBySerial(1, 2.5, 1, 0)", "2.5"},
      {"tf.Zoom", "2", "SetFloatPropertyBySerial(5, 2.0, 1, -1)", "2.0"},
      {"tr.X", "0.25", "SetFloatPropertyBySerial(3, 0.25, 1, -2)", "0.25"},
      {"te.Y", "8.5", "SetFloatPropertyBySerial(4, 8.5, 1, 2)", "8.5"},
      {"te.Angle", "90", "SetFloatPropertyBySerial(2, 90.0, 1, 2)", "90.0"},
  };
  for (const WriteRoute& route : routes) {
    const std::string target = route.target;
    // Targets not starting with s, f or r are e, v and the three textures, the objects that also
    // make the COUNT call.
    const bool part = target[0] != 's' && target[0] != 'f' && target[0] != 'r';
    ASSERT_TRUE(Run(target + " = " + route.value)) << target;
    std::vector<std::string> expected = {PROBE};
    if (part) expected.push_back(COUNT);
    expected.push_back(route.call);
    EXPECT_THAT(TakeCalls(), ElementsAreArray(expected)) << target;
    // Read back through the same object, which asks the editor again.
    EXPECT_EQ(Outcome(target), route.read_back) << target;
    // Drops the read-back's calls before the next route.
    TakeCalls();
  }
  // Fresh objects reached through s see the written values, so the writes reached the editor and
  // were not kept in the objects.
  EXPECT_EQ(Outcome("s.Edge[2].IncRoof, s.Floor.Height, s.Edge[2].Texture.Angle"),
            "(-3, -1.0, 90.0)");
}

TEST_F(CartoxObjects, InvalidObjectsReadAsTheirTextAndRefuseWrites) {
  DeleteSector();
  struct Case {
    const char* object;
    const char* read_text;
    const char* write_error;
    const char* delete_error;
    const char* writable;
    const char* value;
  };
  const Case cases[] = {
      {"s", "Invalid Sector.", "Invalid Sector.", "can't delete sector attributes", "Selected",
       "1"},
      {"e", "Invalid Edge.", "Invalid Edge.", "can't delete edge attributes", "IncRoof", "1"},
      {"v", "Invalid Vertex.", "Invalid vertex.", "can't delete vertex attributes", "Selected",
       "1"},
      {"f", "Invalid Surface.", "Invalid Surface.", "can't delete surface attributes", "Height",
       "1.0"},
      {"te", "Invalid Texture.", "Invalid Texture.", "Can't delete texture attributes", "Zoom",
       "1.0"},
  };
  for (const Case& c : cases) {
    const std::string object = c.object;
    const std::string read = "'" + std::string(c.read_text) + "'";
    // After deletion every read, even of an unknown name or __doc__, returns the invalid text as a
    // value instead of raising.
    for (const char* attribute : {"Name", c.writable, "Texture", "Nothing", "__doc__"}) {
      EXPECT_EQ(Outcome(object + "." + attribute), read) << object << "." << attribute;
    }
    TakeCalls();
    // Writes raise instead. The vertex write text is lower case "vertex", unlike its read text,
    // and both are held as they stand.
    const std::string invalid = std::string("!AttributeError: ") + c.write_error;
    EXPECT_EQ(Outcome("setattr(" + object + ", '" + c.writable + "', " + c.value + ")"),
              invalid);
    // An invalid object is told first, before a deletion or a bad value.
    EXPECT_EQ(Outcome("delattr(" + object + ", '" + c.writable + "')"), invalid);
    EXPECT_EQ(Outcome("setattr(" + object + ", 'Nothing', 'x')"), invalid);
    // Failed writes made no Set call; the log holds only validity checks.
    EXPECT_THAT(TakeCalls(), ::testing::Each(::testing::AnyOf(PROBE, COUNT))) << object;
  }
  // IsValid stays callable on an invalid sector and answers 0.
  EXPECT_EQ(Outcome("s.IsValid()"), "0");
  EXPECT_EQ(Outcome("str(s)"), "'Invalid Sector.'");
}

TEST_F(CartoxObjects, WriteFailuresComeInTheirOrder) {
  struct Case {
    const char* statement;
    const char* error;
  };
  // Order of checks on a valid object: deletion is refused first, even for an unknown name; then a
  // writable attribute with a bad value (a str, a float, or 2**40) gives Invalid Param.; then a
  // read-only or unknown attribute gives Not implemented. s.Name answers by the value's type: a
  // str gives Invalid Param., an int Not implemented.
  const Case cases[] = {
      {"del s.Selected", "can't delete sector attributes"},
      {"del s.Nothing", "can't delete sector attributes"},
      {"s.Selected = 'x'", "Invalid Param."},
      {"s.Selected = 1.5", "Invalid Param."},
      {"s.Selected = 2**40", "Invalid Param."},
      {"s.Name = 'x'", "Invalid Param."},
      {"s.Name = 5", "Not implemented"},
      {"s.NumVertex = 5", "Not implemented"},
      {"s.Nothing = 5", "Not implemented"},
      {"del e.IncRoof", "can't delete edge attributes"},
      {"e.IncRoof = None", "Invalid Param."},
      {"e.Texture = 1", "Not implemented"},
      {"del v.Selected", "can't delete vertex attributes"},
      {"v.X = 1", "Not implemented"},
      {"del f.Height", "can't delete surface attributes"},
      {"f.Height = 'x'", "Invalid Param."},
      {"f.Section = 1.0", "Not implemented"},
      {"f.Normal = 1.0", "Not implemented"},
      {"del te.Zoom", "Can't delete texture attributes"},
      {"te.Zoom = 'x'", "Invalid Param."},
      {"te.Name = 1.0", "Not implemented"},
  };
  for (const Case& c : cases) {
    velto::testing::PyRef statement(PyUnicode_FromString(c.statement));
    // exec runs the assignment or del, which an expression cannot hold; Repr quotes the statement
    // as a Python string literal.
    EXPECT_EQ(Outcome("exec(" + velto::testing::Repr(statement.get()) + ")"),
              std::string("!AttributeError: ") + c.error)
        << c.statement;
    // No failed write may reach the editor's setters.
    for (const std::string& call : TakeCalls()) {
      EXPECT_THAT(call, ::testing::Not(::testing::StartsWith("Set"))) << c.statement;
    }
  }
}

TEST_F(CartoxObjects, IndexesUpToTheVertexCountAreValid) {
  // Vertex 3 of four: still valid with three vertices (the editor answers
  // for it), invalid with two.
  ASSERT_TRUE(Run("v3 = s.Vertex[3]; e3 = s.Edge[3]; t3 = e3.Texture"));
  // Removing the last vertex leaves three; index 3 is still accepted because indexes up to the
  // count, not just below it, are valid.
  ASSERT_EQ(CartoTest_RemoveLastVertex(1), 1);
  EXPECT_EQ(Outcome("s.NumVertex, len(s.Edge), len(s.Vertex)"), "(3, 3, 3)");
  EXPECT_EQ(Outcome("v3.X, v3.Y"), "(0.0, 0.0)");
  EXPECT_EQ(Outcome("e3.IncRoof"), "0");
  EXPECT_EQ(Outcome("t3.Name"), "'wall'");
  // With two vertices, index 3 exceeds the count, so the vertex, the edge and the edge's texture
  // all read as invalid text.
  ASSERT_EQ(CartoTest_RemoveLastVertex(1), 1);
  EXPECT_EQ(Outcome("v3.X"), "'Invalid Vertex.'");
  EXPECT_EQ(Outcome("e3.IncRoof"), "'Invalid Edge.'");
  EXPECT_EQ(Outcome("t3.Name"), "'Invalid Texture.'");
  EXPECT_EQ(Outcome("tf.Name, tr.Name"), "('floor', 'roof')") << "-1 and -2 stay valid";
}

TEST_F(CartoxObjects, GroupBits) {
  // Groups 0 and 4 set bits 1 and 16, so the mask is 17; AddToGroup(3) then reads 17 and writes 17
  // | 8 = 25.
  ASSERT_TRUE(Run("s.AddToGroup(0); s.AddToGroup(4)"));
  TakeCalls();
  EXPECT_EQ(Outcome("s.AddToGroup(3)"), "1");
  // The look-up of the method, then the call.
  EXPECT_THAT(TakeCalls(), ElementsAre(PROBE, PROBE, "GetIntPropertyBySerial(16, 1, 0)",
                                       "SetIntPropertyBySerial(16, 25, 1, 0)"));
  // IsInGroup returns the masked bit, not 0 or 1: 8, 16 and 1, and 0 for the unset group 1.
  EXPECT_EQ(Outcome("s.IsInGroup(3), s.IsInGroup(4), s.IsInGroup(0), s.IsInGroup(1)"),
            "(8, 16, 1, 0)");
  EXPECT_EQ(Outcome("s.RemoveFromGroup(3)"), "1");
  EXPECT_EQ(Outcome("s.IsInGroup(3), s.IsInGroup(4), s.IsInGroup(0)"), "(0, 16, 1)");
  // Group 31 gives 2147483648, bit 31 read as unsigned.
  EXPECT_EQ(Outcome("s.AddToGroup(31), s.IsInGroup(31)"), "(1, 2147483648)");
  TakeCalls();
  // Groups outside 0 to 31 raise ValueError.
  for (const char* call : {"s.AddToGroup(32)", "s.RemoveFromGroup(-1)", "s.IsInGroup(99)"}) {
    EXPECT_THAT(Outcome(call), ::testing::StartsWith("!ValueError: group ")) << call;
  }
  EXPECT_EQ(Outcome("s.AddToGroup('x')"),
            "!TypeError: 'str' object cannot be interpreted as an integer");
  // Only the method look-ups probe; bad group numbers and types never reach the sector.
  EXPECT_THAT(TakeCalls(), ::testing::Each(PROBE)) << "refused before the sector is looked at";

  ASSERT_TRUE(Run("add = s.AddToGroup; remove = s.RemoveFromGroup; within = s.IsInGroup"));
  DeleteSector();
  // Bound methods taken before deletion answer 0 after one PROBE each, without raising.
  EXPECT_EQ(Outcome("add(1), remove(1), within(0)"), "(0, 0, 0)");
  EXPECT_THAT(TakeCalls(), ElementsAre(PROBE, PROBE, PROBE));
}

TEST_F(CartoxObjects, SectorMethods) {
  // Select defaults to (1, 1), logged after the serial as SelectSectorBySerial(1, 1, 1); Select(0,
  // 0) passes both values.
  EXPECT_EQ(Outcome("s.Select()"), "1");
  EXPECT_EQ(Outcome("s.Select(0, 0)"), "1");
  // IsSelected reads code 0, the same property as s.Selected.
  EXPECT_EQ(Outcome("s.IsSelected()"), "0");
  // IsValid costs a single PROBE in all, against two for the other methods.
  EXPECT_EQ(Outcome("s.IsValid()"), "1");
  // Each time the look-up of the method, then the call.
  EXPECT_THAT(TakeCalls(),
              ElementsAre(PROBE, PROBE, "SelectSectorBySerial(1, 1, 1)", PROBE, PROBE,
                          "SelectSectorBySerial(1, 0, 0)", PROBE, PROBE,
                          "GetIntPropertyBySerial(0, 1, 0)", PROBE));
  EXPECT_EQ(Outcome("s.IsValid(1)"), "!TypeError: function takes exactly 0 arguments (1 given)");
  EXPECT_EQ(Outcome("s.Select(1, 2, 3)"),
            "!TypeError: function takes at most 2 arguments (3 given)");

  // A method taken while the sector lived looks again when called.
  ASSERT_TRUE(Run("select = s.Select; selected = s.IsSelected"));
  DeleteSector();
  // Each bound method probes once and answers 0 for the missing sector.
  EXPECT_EQ(Outcome("select(), selected()"), "(0, 0)");
  EXPECT_THAT(TakeCalls(), ElementsAre(PROBE, PROBE));
  // On an invalid sector Select reads as the invalid text, but IsValid is still found as a method,
  // so scripts can still test validity.
  EXPECT_EQ(Outcome("s.Select"), "'Invalid Sector.'");
  EXPECT_EQ(Outcome("type(s.IsValid).__name__"), "'builtin_function_or_method'");
}

TEST_F(CartoxObjects, SurfaceSetPlane) {
  // Arguments are two triples and an optional flag that defaults to 0, logged after the serial and
  // the surface index (-1 floor, -2 roof).
  EXPECT_EQ(Outcome("f.SetPlane(0, 0, 1, 0, 0, 2)"), "1");
  EXPECT_EQ(Outcome("r.SetPlane(0, 0, 3, 3, 0, 4, 1)"), "1");
  // The result is the editor's answer, here 0 for a zero second triple.
  EXPECT_EQ(Outcome("r.SetPlane(0, 0, 3, 0, 0, 0)"), "0") << "the editor's answer";
  EXPECT_THAT(TakeCalls(),
              ElementsAre(PROBE, PROBE, "SetSurfacePlane(1, -1, 0.0, 0.0, 1.0, 0.0, 0.0, 2.0, 0)",
                          PROBE, PROBE, "SetSurfacePlane(1, -2, 0.0, 0.0, 3.0, 3.0, 0.0, 4.0, 1)",
                          PROBE, PROBE, "SetSurfacePlane(1, -2, 0.0, 0.0, 3.0, 0.0, 0.0, 0.0, 0)"));
  // The second triple (3, 0, 4) comes back scaled to unit length, (0.6, 0, 0.8); the refused call
  // left it in place.
  EXPECT_EQ(Outcome("r.Normal"), "(0.6, 0.0, 0.8)");
  EXPECT_EQ(Outcome("f.SetPlane(1, 2)"), "!TypeError: function takes at least 6 arguments (2 given)");
  ASSERT_TRUE(Run("set_plane = f.SetPlane"));
  DeleteSector();
  // Unlike the sector methods, which answer 0, SetPlane on an invalid surface raises.
  EXPECT_EQ(Outcome("set_plane(0, 0, 1, 0, 0, 1)"), "!AttributeError: Invalid Surface.");
  EXPECT_THAT(TakeCalls(), ElementsAre(PROBE));
}

TEST_F(CartoxObjects, TuplesHoldANewObjectPerIndex) {
  EXPECT_EQ(Outcome("[type(x).__name__ for x in s.Edge]"), "['edge', 'edge', 'edge', 'edge']");
  EXPECT_EQ(Outcome("[x.X for x in s.Vertex]"), "[0.0, 4.0, 4.0, 0.0]");
  // Each access builds new objects, so neither tuple elements nor Floor are identical across
  // reads.
  EXPECT_EQ(Outcome("s.Edge[0] is s.Edge[0], s.Floor is s.Floor"), "(False, False)");
  // Ambient, External and Normal are plain three-element tuples.
  EXPECT_EQ(Outcome("s.Ambient.__class__, len(s.External), len(f.Normal)"),
            "(<class 'tuple'>, 3, 3)");
}

TEST_F(CartoxObjects, StringForms) {
  EXPECT_EQ(Outcome("str(s)"), "'Sector: Sector1'");
  EXPECT_EQ(Outcome("str(te)"), "'Textura: wall'");
  EXPECT_EQ(Outcome("str(tf), str(tr)"), "('Textura: floor', 'Textura: roof')");
  // str of a texture reads text code 6 with the object's own index (-1 floor, -2 roof, 2 edge),
  // whereas Name on the floor and roof textures reads codes 0 and 1 at index 0.
  EXPECT_THAT(TakeCalls(),
              ElementsAre(PROBE, "GetTextPropertyBySerial(3, 1, 0)", PROBE, COUNT,
                          "GetTextPropertyBySerial(6, 1, 2)", PROBE, COUNT,
                          "GetTextPropertyBySerial(6, 1, -1)", PROBE, COUNT,
                          "GetTextPropertyBySerial(6, 1, -2)"));
  // repr keeps the default form with the type and address.
  EXPECT_THAT(Outcome("repr(s)"), ::testing::StartsWith("'<Cartox.sector object at 0x"));
  ASSERT_TRUE(Run("import io, contextlib\n"
                  "out = io.StringIO()\n"
                  "with contextlib.redirect_stdout(out): print(s, end='|'); print(te, end='')\n"));
  EXPECT_EQ(Outcome("out.getvalue()"), "'Sector: Sector1|Textura: wall'");
  // A null answer to the name read makes str give the invalid text instead of raising.
  CartoTest_ForceText("GetTextPropertyBySerial", nullptr);
  EXPECT_EQ(Outcome("str(s)"), "'Invalid Sector.'");
  // Forcing is cleared before deletion so the texture read below sees the editor's real state.
  CartoTest_ClearForced();
  DeleteSector();
  // An invalid texture raises from str, unlike an invalid sector, which returns its text.
  EXPECT_EQ(Outcome("str(te)"), "!AttributeError: Invalid Texture.");
}

TEST_F(CartoxObjects, TypesAreTheInterpretersOwnKind) {
  EXPECT_EQ(Outcome("[type(x).__name__ for x in (s, e, v, f, te)]"),
            "['sector', 'edge', 'vertex', 'surface', 'texture']");
  EXPECT_EQ(Outcome("type(type(s)) is type"), "True");
  // The types cannot be instantiated from scripts; objects come from Cartox.Sector and attribute
  // reads.
  EXPECT_EQ(Outcome("type(s)()"), "!TypeError: cannot create 'Cartox.sector' instances");
  // On a valid object an unknown name raises the usual AttributeError, in contrast to the invalid
  // text returned once the sector is gone.
  EXPECT_EQ(Outcome("s.Nothing"), "!AttributeError: 'Cartox.sector' object has no attribute 'Nothing'");
  EXPECT_EQ(Outcome("te.Select"), "!AttributeError: 'Cartox.texture' object has no attribute 'Select'");
  // Equality is identity: a second object for the same sector compares unequal.
  EXPECT_EQ(Outcome("s == Cartox.Sector('Sector1')"), "False");
  EXPECT_EQ(Outcome("s == s"), "True");
}

TEST_F(CartoxObjects, TextsCrossAsLatin1) {
  // SetRootName makes the new sector's name start with Salón; it is numbered 2, after SetUp's
  // Sector1.
  ASSERT_TRUE(Run("Cartox.SRN('Sal\\xf3n'); [Cartox.AV(x, y) for x, y in ((0, 0), (1, 0), (1, 1))]\n"
                  "Cartox.CS()\n"));
  // ó crosses as the Latin-1 byte 0xF3 both ways, so the name written with \xf3 reads back as the
  // same character.
  EXPECT_EQ(Outcome("Cartox.Sector('Sal\\xf3n2').Name"), "'Salón2'");
  EXPECT_EQ(Outcome("str(Cartox.Sector('Sal\\xf3n2'))"), "'Sector: Salón2'");
}

}  // namespace
