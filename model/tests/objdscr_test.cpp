// The object descriptor's records and look-ups.
#include "model/objdscr.h"

#include <gtest/gtest.h>

namespace {

TEST(ObjDscr, NewDescriptorIsAnEmptyResourceOfTypeOne) {
  V_ObjDscr d;
  EXPECT_EQ(d.GetType(), 1);
  EXPECT_EQ(d.GetChecksum(), 0u);
  EXPECT_EQ(d.GetSize(), 0u);
  EXPECT_STREQ(d.Id(), "");
  EXPECT_EQ(d.Parts.nelements, 0u);
  EXPECT_EQ(d.Faces.count, 0u);
  EXPECT_EQ(d.Anchors.nelements + d.Edges.nelements + d.Trails.nelements + d.Spikes.nelements, 0u);
  EXPECT_EQ(d.Bsp.Front, nullptr);
  EXPECT_EQ(d.Bsp.Back, nullptr);
  EXPECT_EQ(d.Bsp.Coplanar, nullptr);
  EXPECT_EQ(d.Sphere.radius, 0.0);
  EXPECT_EQ(d.ReadFailed(), 0u);
  // The arrays of the records: step 1 for values, 16 and owning for pointers.
  EXPECT_EQ(d.Vertices.step, 1u);
  EXPECT_EQ(d.Parts.step, 16u);
  EXPECT_EQ(d.Parts.owns, 1);
}

TEST(ObjDscr, PartOfVertexFindsTheFirstPartHoldingIt) {
  V_ObjDscr d;
  for (uint32_t first : {0u, 4u}) {
    V_ObjPart* part = new V_ObjPart;
    part->FirstVertex = first;
    part->VertexCount = 4;
    d.Parts.Add(part);
  }
  EXPECT_EQ(d.PartOfVertex(0), 0u);
  EXPECT_EQ(d.PartOfVertex(3), 0u);
  EXPECT_EQ(d.PartOfVertex(4), 1u);
  EXPECT_EQ(d.PartOfVertex(7), 1u);
  EXPECT_EQ(d.PartOfVertex(8), 0xFFFFFFFFu);
  // A range that reaches the top of the index space holds no wrapped index.
  d.Parts[1]->FirstVertex = 0xFFFFFFFEu;
  EXPECT_EQ(d.PartOfVertex(1), 0u);
  EXPECT_EQ(d.PartOfVertex(5), 0xFFFFFFFFu);
  EXPECT_EQ(d.PartOfVertex(0xFFFFFFFFu), 1u);
}

// The constructor takes the two vertices in either order and stores the smaller as VLow. Equality
// compares only the vertex pair, so a and b match although their parts differ (2 against 5), while
// c differs in VHigh.
TEST(ObjDscr, MeshEdgesKeepTheSmallerVertexFirstAndCompareByPair) {
  const V_ObjMeshEdge a(7, 3, 2), b(3, 7, 5), c(3, 8, 2);
  EXPECT_EQ(a.VLow, 3u);
  EXPECT_EQ(a.VHigh, 7u);
  EXPECT_EQ(a.Part, 2u);
  EXPECT_EQ(a.Visible, 1u);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
  const V_ObjMeshEdge none;
  EXPECT_EQ(none.VLow, 0u);
  EXPECT_EQ(none.VHigh, 0u);
  EXPECT_EQ(none.Visible, 1u);
}

// Face 0 uses edges 0, 1 and 2, and face 1 uses edges 2, 3 and 4. The shared edge 2 takes face 0's
// smoothing (5), edge 4 takes face 1's (9), and an edge used by no face gives 0.
TEST(ObjDscr, SmoothingOfEdgeIsTheFirstUsingFaces) {
  V_ObjDscr d;
  V_ObjFace f0, f1;
  f0.E0 = 0, f0.E1 = 1, f0.E2 = 2;
  f1.E0 = 2, f1.E1 = 3, f1.E2 = 4;
  d.Faces.Add(f0);
  d.Faces.Add(f1);
  d.Smoothing.Add(5);
  d.Smoothing.Add(9);
  EXPECT_EQ(d.SmoothingOfEdge(2), 5);
  EXPECT_EQ(d.SmoothingOfEdge(4), 9);
  EXPECT_EQ(d.SmoothingOfEdge(77), 0);
  // A face without its smoothing byte gives 0 rather than read past them.
  d.Smoothing.SetSize(1, 1);
  EXPECT_EQ(d.SmoothingOfEdge(4), 0);
}

// Swap exchanges whole vertices, not just the fields that were set, so a's position becomes the
// default vector that b held.
TEST(ObjDscr, SwapExchangesVerticesAndVectors) {
  V_ObjVertex a, b;
  a.Position = V_Vector(1, 2, 3);
  b.Normal = V_Vector(0, 0, 1);
  Swap(a, b);
  EXPECT_EQ(a.Normal, V_Vector(0, 0, 1));
  EXPECT_EQ(b.Position, V_Vector(1, 2, 3));
  EXPECT_EQ(a.Position, V_Vector());
  V_Vector u(1, 0, 0), v(0, 1, 0);
  Swap(u, v);
  EXPECT_EQ(u, V_Vector(0, 1, 0));
  EXPECT_EQ(v, V_Vector(1, 0, 0));
}

TEST(ObjDscr, RecordsStartCleared) {
  const V_ObjPart part;
  EXPECT_EQ(part.Local, V_Matrix());
  EXPECT_EQ(part.Inertia, V_Matrix());
  EXPECT_EQ(part.Centre, V_Vector());
  const V_ObjAnchor anchor;
  EXPECT_EQ(anchor.Frame, V_Matrix());
  const V_ObjBspNode node;
  EXPECT_EQ(node.Splitter, 0u);
  EXPECT_EQ(node.Coplanar, nullptr);
}

// Each of the 300000 nodes hangs off the previous one's Back link and carries one coplanar face.
// Freeing such a chain node by node through recursion could exhaust the stack, so Clear must
// handle this depth and leave the root's links null.
TEST(ObjDscr, ADeepBspTreeIsFreedWithoutRecursion) {
  // A chain as deep as a convex model of many faces makes it.
  V_ObjDscr d;
  V_ObjBspNode* at = &d.Bsp;
  for (int i = 0; i < 300000; ++i) {
    at->Coplanar = new V_ObjBspFace{static_cast<uint32_t>(i), nullptr, 1.0};
    at->Back = new V_ObjBspNode;
    at = at->Back;
  }
  d.Bsp.Clear();
  EXPECT_EQ(d.Bsp.Back, nullptr);
  EXPECT_EQ(d.Bsp.Coplanar, nullptr);
}

}  // namespace
