/*
 * Checks the scene-walk helpers on scenes built with SceneBuilder: the case-sensitive prefix test,
 * the finder that keeps the last matching node of the walk, lookup of a child by exact name, the
 * sorting of nodes into kinds, and the widening of host points and matrices to the model's
 * double-precision types.
 */
#include "maxexport/scenewalk.h"

#include "testing/scene_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using velto::testing::At;
using velto::testing::SceneBuilder;

// Case must match exactly. A name equal to the prefix counts, but a shorter name or a null one
// does not. The 5000-character name shows that length sets no limit.
TEST(HasPrefix, ExactCaseAndAnyLength) {
  const std::string longName = std::string("Velto_Object_") + std::string(5000, 'x');
  const struct {
    const char* prefix;
    const char* name;
    unsigned int result;
  } cases[] = {
      {"Velto_Object_", "Velto_Object_Crate", 1},
      {"Velto_Object_", "Velto_Object_", 1},
      {"Velto_Object_", "Velto_Object", 0},
      {"Velto_Object_", "velto_object_crate", 0},
      {"Velto_Object_", "", 0},
      {"V_Fire_", "V_Fire_1", 1},
      {"Velto_Object_", longName.c_str(), 1},
      {"Velto_Object_", nullptr, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(HasPrefix(c.prefix, c.name), c.result) << c.name;
}

// The finder keeps the last match in walk order. A later top-level match replaces an earlier one,
// a child visited after its parent replaces it, and names in another case are ignored.
TEST(ExportNodeFinder, LastMatchInWalkOrderWins) {
  SceneBuilder s;
  INode* first = s.Node("Velto_Object_A");
  INode* inner = s.Node("Velto_Object_Inner", first);
  s.Node("velto_object_lower");
  INode* last = s.Node("Velto_Object_");
  ExportNodeFinder finder(&s.Scene());
  EXPECT_EQ(finder.node, last);
  // Without the last one, the inner node is visited after its parent.
  SceneBuilder t;
  INode* parent = t.Node("Velto_Object_A");
  INode* child = t.Node("Velto_Object_B", parent);
  t.Node("Other");
  EXPECT_EQ(ExportNodeFinder(&t.Scene()).node, child);
  (void)inner;
  SceneBuilder none;
  none.Node("VELTO_OBJECT_X");
  EXPECT_EQ(ExportNodeFinder(&none.Scene()).node, nullptr);
}

// Only an exact name matches, so a longer name sharing the start is passed over. Among duplicates
// the first child is returned, and a null parent gives null.
TEST(FindChildByName, FirstChildOfThatName) {
  SceneBuilder s;
  INode* p = s.Node("p");
  s.Node("Velto_SkeletonX", p);
  INode* a = s.Node("Velto_Skeleton", p);
  s.Node("Velto_Skeleton", p);
  EXPECT_EQ(FindChildByName(p, "Velto_Skeleton"), a);
  EXPECT_EQ(FindChildByName(p, "Velto_Skin"), nullptr);
  EXPECT_EQ(FindChildByName(nullptr, "x"), nullptr);
}

// Name prefixes decide before the node's object, so a light named as an edge is an Edge. An
// unprefixed light is Fire, meshes and shapes are Mesh, and anything else is Other.
TEST(ClassifyNode, PrefixesFirstThenLightsThenMeshes) {
  SceneBuilder s;
  INode* o = s.Node("Velto_Object_X");
  const ::Mesh tri = velto::testing::TriangleMesh(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0));
  const struct {
    INode* node;
    NodeKind kind;
  } cases[] = {
      {s.Dummy("Velto_Anchor_Hand", o), NodeKind::Anchor},
      {s.Mesh("Velto_Trail_1", o, tri), NodeKind::Trail},
      {s.Light("Velto_Edge_1", o, 1.0f), NodeKind::Edge},
      {s.Mesh("Velto_Spike_1", o, tri), NodeKind::Spike},
      {s.Light("Lamp", o, 1.0f), NodeKind::Fire},
      {s.Mesh("Box", o, tri), NodeKind::Mesh},
      {s.Shape("Sphere", o, tri), NodeKind::Mesh},
      {s.Dummy("Helper", o), NodeKind::Other},
      {s.Node("Empty", o), NodeKind::Other},
      {s.Mesh("velto_anchor_lower", o, tri), NodeKind::Mesh},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<int>(ClassifyNode(c.node)), static_cast<int>(c.kind)) << c.node->GetName();
  }
}

// Each float is widened to double, so 0.1f keeps its float error. The 4 by 3 matrix gains a last
// column of 0, 0, 0, 1.
TEST(Conversions, FloatsWidenAndMatricesGainTheirLastColumn) {
  const V_Vector v = ToVector(Point3(0.1f, -2.5f, 3.0f));
  EXPECT_EQ(v.x, static_cast<double>(0.1f));
  EXPECT_EQ(v.y, -2.5);
  EXPECT_EQ(v.z, 3.0);
  Matrix3 m(Point3(1, 2, 3), Point3(4, 5, 6), Point3(7, 8, 9), Point3(10, 11, 12));
  const V_Matrix d = ToMatrix(m);
  const double expected[4][4] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {10, 11, 12, 1}};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(d.m[r][c], expected[r][c]) << r << c;
  }
  (void)At;
}

}  // namespace
