// The descriptor's derived data: normals, mesh edges, mass and inertia,
// crossing faces, the BSP tree, and drawing through the device.
#include "model/objdscr.h"
#include "model/objdscr_internal.h"
#include "model/tests/icosphere.h"
#include "testing/recording_channel.h"
#include "testing/recording_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using velto::testing::RecordingRasterDevice;

uint32_t AddVertex(V_ObjDscr& d, double x, double y, double z) {
  V_ObjVertex v;
  v.Position = V_Vector(x, y, z);
  return d.Vertices.Add(v);
}

void AddVertices(V_ObjDscr& d, std::initializer_list<V_Vector> positions) {
  for (const V_Vector& p : positions) AddVertex(d, p.x, p.y, p.z);
}

uint32_t AddFace(V_ObjDscr& d, uint32_t a, uint32_t b, uint32_t c, uint32_t texture = 0) {
  V_ObjFace f;
  f.V0 = a;
  f.V1 = b;
  f.V2 = c;
  f.TexMapping.Texture = texture;
  d.Smoothing.Add(0);
  return d.Faces.Add(f);
}

V_ObjPart* AddPart(V_ObjDscr& d, uint32_t first, uint32_t count, int32_t parent = -1) {
  V_ObjPart* part = new V_ObjPart;
  part->FirstVertex = first;
  part->VertexCount = count;
  part->Parent = parent;
  d.Parts.Add(part);
  return part;
}

// A cube of half size 1 in one part: faces 2k and 2k + 1 make side k, all
// facing outwards.
void MakeCube(V_ObjDscr& d) {
  for (int i = 0; i < 8; ++i) AddVertex(d, i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
  const uint32_t sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& s : sides) {
    AddFace(d, s[0], s[1], s[2]);
    AddFace(d, s[0], s[2], s[3]);
  }
  AddPart(d, 0, 8);
}

std::vector<uint32_t> Items(const V_IndexArray& a) {
  return std::vector<uint32_t>(a.items, a.items + a.count);
}

// ---- Mesh edges -------------------------------------------------------------

TEST(BuildEdges, ClosedCubeHidesItsSixDiagonals) {
  V_ObjDscr d;
  MakeCube(d);
  d.BuildEdges();
  ASSERT_EQ(d.MeshEdges.count, 18u);
  int hidden = 0;
  for (uint32_t i = 0; i < d.MeshEdges.count; ++i) {
    const V_ObjMeshEdge& e = d.MeshEdges[i];
    const V_Vector span = d.Vertices[e.VHigh].Position - d.Vertices[e.VLow].Position;
    const bool diagonal = std::fabs(span.Length() - std::sqrt(8.0)) < 1e-12;
    EXPECT_EQ(e.Visible, diagonal ? 0u : 1u) << "edge " << e.VLow << "-" << e.VHigh;
    EXPECT_DOUBLE_EQ(e.InvLength, 1.0 / span.Length());
    EXPECT_EQ(e.Part, 0u);
    hidden += diagonal;
  }
  EXPECT_EQ(hidden, 6);
  // Each face's edges are its own corners' pairs.
  for (uint32_t i = 0; i < d.Faces.count; ++i) {
    const V_ObjFace& f = d.Faces[i];
    EXPECT_TRUE(d.MeshEdges[f.E0] == V_ObjMeshEdge(f.V0, f.V1, 0));
    EXPECT_TRUE(d.MeshEdges[f.E1] == V_ObjMeshEdge(f.V1, f.V2, 0));
    EXPECT_TRUE(d.MeshEdges[f.E2] == V_ObjMeshEdge(f.V2, f.V0, 0));
  }
}

TEST(BuildEdges, FlatAndFoldedNeighbours) {
  // Faces 0 and 1 share the edge 0-1 in one plane; face 2 folds down at a
  // right angle over the edge 1-2 of face 0; face 3 comes flat onto the
  // folded edge afterwards, which stays visible.
  V_ObjDscr d;
  AddVertices(d, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0.5, 0.5, -1}});
  AddFace(d, 0, 1, 2);
  AddFace(d, 1, 0, 3);
  AddFace(d, 2, 1, 4);
  AddFace(d, 1, 2, 0);
  AddPart(d, 0, 5);
  d.BuildEdges();
  auto visible = [&](uint32_t a, uint32_t b) {
    for (uint32_t i = 0; i < d.MeshEdges.count; ++i) {
      if (d.MeshEdges[i] == V_ObjMeshEdge(a, b, 0)) return static_cast<int>(d.MeshEdges[i].Visible);
    }
    return -1;
  };
  EXPECT_EQ(visible(0, 1), 0);  // flat
  EXPECT_EQ(visible(1, 2), 1);  // folded, then a coplanar face: stays
  EXPECT_EQ(visible(0, 3), 1);  // one face only
  EXPECT_EQ(V_edge_face_counts[d.Faces[0].E1], 2u);
  // The linear form gives the same index and leaves the table as it is.
  EXPECT_EQ(d.AddMeshEdge(2, 1, V_Plane()), d.Faces[0].E1);
}

TEST(BuildEdges, RunningTwiceGivesTheSameEdges) {
  V_ObjDscr d;
  MakeCube(d);
  d.BuildEdges();
  d.BuildEdges();
  EXPECT_EQ(d.MeshEdges.count, 18u);
  EXPECT_EQ(V_edge_planes.count, 18u);
  EXPECT_EQ(V_edge_face_counts.count, 18u);
  for (uint32_t i = 0; i < d.Faces.count; ++i) {
    EXPECT_LT(std::max({d.Faces[i].E0, d.Faces[i].E1, d.Faces[i].E2}), 18u);
  }
}

TEST(AddMeshEdge, AppendsAndMeetsLikeTheBuilder) {
  V_ObjDscr d;
  AddVertices(d, {{0, 0, 0}, {0, 0, 4}});
  AddPart(d, 0, 2);
  V_edge_planes.Free();
  V_edge_face_counts.Free();
  const V_Plane up(V_Vector(0, 0, 0), V_Vector(1, 0, 0));
  EXPECT_EQ(d.AddMeshEdge(1, 0, up), 0u);
  EXPECT_EQ(d.MeshEdges[0].InvLength, 0.25);
  EXPECT_EQ(d.MeshEdges[0].Visible, 1u);
  EXPECT_EQ(d.AddMeshEdge(0, 1, up), 0u);
  EXPECT_EQ(d.MeshEdges[0].Visible, 0u);
  EXPECT_EQ(d.MeshEdges.count, 1u);
}

// ---- Normals ----------------------------------------------------------------

TEST(ComputeVertexNormals, ChildNormalsAreInPartCoordinates) {
  // The root's triangle lies in z = 0; the child turns a quarter about x and
  // is moved, so its triangle in the part's y = 0 plane faces +z in the
  // model: its normals are +y in part coordinates.
  V_ObjDscr d;
  AddVertices(d, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
  AddFace(d, 0, 1, 2);
  AddFace(d, 3, 4, 5);
  AddPart(d, 0, 3);
  V_ObjPart* child = AddPart(d, 3, 3, 0);
  child->Local = V_Matrix(V_Vector(1, 0, 0), 1.5707963267948966);
  child->Local.SetTranslation(V_Vector(5, 6, 7));
  d.ComputeVertexNormals();
  for (uint32_t v = 0; v < 3; ++v) EXPECT_EQ(d.Vertices[v].Normal, V_Vector(0, 0, 1));
  for (uint32_t v = 3; v < 6; ++v) {
    EXPECT_NEAR(d.Vertices[v].Normal.x, 0.0, 1e-12);
    EXPECT_NEAR(d.Vertices[v].Normal.y, 1.0, 1e-12);
    EXPECT_NEAR(d.Vertices[v].Normal.z, 0.0, 1e-12);
  }
}

TEST(ComputeVertexNormals, EveryFaceCountsOnceAndZeroAreaFacesAreSkipped) {
  // Vertex 0 is shared by a large face facing +z and a small one facing +x;
  // a face of no area adds nothing (it would add not-a-number).
  V_ObjDscr d;
  AddVertices(d, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 1, 0}, {0, 0, 1}});
  AddFace(d, 0, 1, 2);
  AddFace(d, 0, 3, 4);
  AddFace(d, 0, 0, 1);
  AddPart(d, 0, 5);
  d.ComputeVertexNormals();
  const double h = 1.0 / std::sqrt(2.0);
  EXPECT_DOUBLE_EQ(d.Vertices[0].Normal.x, h);
  EXPECT_EQ(d.Vertices[0].Normal.y, 0.0);
  EXPECT_DOUBLE_EQ(d.Vertices[0].Normal.z, h);
  EXPECT_EQ(d.Vertices[1].Normal, V_Vector(0, 0, 1));
}

// ---- Mass and inertia -------------------------------------------------------

TEST(ComputeMass, WeightsAreAssignedNotSummed) {
  // Face 0 has area 2, face 1 area 6; vertices 0 and 2 keep a third of the
  // later face (2), vertex 1 a third of the first (2/3). Sums start at 0.
  V_ObjDscr d;
  AddVertices(d, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 6}});
  AddFace(d, 0, 1, 2);
  AddFace(d, 0, 2, 3);
  V_ObjPart* part = AddPart(d, 0, 4);
  part->Inertia = V_Matrix(0.0);
  d.ComputeMass();
  const double mass = 2.0 + 2.0 / 3.0 + 2.0 + 2.0;
  EXPECT_DOUBLE_EQ(part->Mass, mass);
  EXPECT_DOUBLE_EQ(part->Centre.x, (2.0 * (2.0 / 3.0)) / mass);
  EXPECT_DOUBLE_EQ(part->Centre.y, 0.6);
  EXPECT_DOUBLE_EQ(part->Centre.z, 1.8);
  EXPECT_DOUBLE_EQ(part->Inertia.m[0][0], 12.0);
  EXPECT_DOUBLE_EQ(part->Inertia.m[1][1], 11.2);
  EXPECT_DOUBLE_EQ(part->Inertia.m[2][2], 1.6);
}

TEST(ComputeMass, InertiaIsSymmetricWithPlusSignedProducts) {
  // One triangle of weight 1 per corner in z = 1; the part's Local doubles
  // every length, so the model-space area (and each weight) is 4 times
  // larger while the sums use the stored positions.
  V_ObjDscr d;
  AddVertices(d, {{1, 2, 1}, {3, 2, 1}, {1, 5, 1}});
  AddFace(d, 0, 1, 2);
  V_ObjPart* part = AddPart(d, 0, 3);
  part->Local = V_Matrix(2.0);
  part->Inertia = V_Matrix(0.0);
  d.ComputeMass();
  const double(&I)[4][4] = part->Inertia.m;
  EXPECT_DOUBLE_EQ(part->Mass, 12.0);
  EXPECT_DOUBLE_EQ(I[0][0], (5.0 + 5.0 + 26.0) / 3.0);
  EXPECT_DOUBLE_EQ(I[0][1], (2.0 + 6.0 + 5.0) / 3.0);
  EXPECT_DOUBLE_EQ(I[0][2], (1.0 + 3.0 + 1.0) / 3.0);
  EXPECT_DOUBLE_EQ(I[1][2], (2.0 + 2.0 + 5.0) / 3.0);
  EXPECT_EQ(I[1][0], I[0][1]);
  EXPECT_EQ(I[2][0], I[0][2]);
  EXPECT_EQ(I[2][1], I[1][2]);
  const V_Matrix product = part->Inertia * part->InverseInertia;
  EXPECT_TRUE(product == V_Matrix());
}

TEST(ComputeMass, APartOfNoWeightKeepsItsDiagonal) {
  V_ObjDscr d;
  AddVertices(d, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  AddVertex(d, 7, 7, 7);  // in no face
  AddFace(d, 0, 1, 2);
  AddPart(d, 0, 3);
  V_ObjPart* idle = AddPart(d, 3, 1, 0);
  idle->Inertia = V_Matrix(250000.0);
  d.ComputeMass();
  EXPECT_EQ(idle->Mass, 0.0);
  EXPECT_EQ(idle->Inertia.m[0][0], 250000.0);
  EXPECT_EQ(idle->Inertia.m[0][1], 0.0);
  EXPECT_EQ(idle->Centre, V_Vector());
  EXPECT_DOUBLE_EQ(idle->InverseInertia.m[2][2], 4e-6);
}

// ---- Crossing faces -----------------------------------------------------------

TEST(SplitCrossingFaces, TwoBoneStrip) {
  // A (0-3) is a root, B (4-7) its child, C (8-9) another root.
  V_ObjDscr d;
  for (int i = 0; i < 10; ++i) AddVertex(d, i, i % 2, 0);
  AddFace(d, 0, 1, 2);  // A's own
  AddFace(d, 4, 5, 6);  // B's own
  AddFace(d, 2, 3, 4);  // B and its parent
  AddFace(d, 3, 4, 5);  // B and its parent
  AddFace(d, 0, 4, 8);  // no part claims it
  AddFace(d, 8, 9, 0);  // C is a root: A is not its parent
  AddPart(d, 0, 4);
  AddPart(d, 4, 4, 0);
  AddPart(d, 8, 2);
  for (int run = 0; run < 2; ++run) {
    d.SplitCrossingFaces();
    EXPECT_EQ(Items(d.Parts[0]->OwnFaces), std::vector<uint32_t>{0});
    EXPECT_EQ(Items(d.Parts[0]->JointFaces), std::vector<uint32_t>{});
    EXPECT_EQ(Items(d.Parts[1]->OwnFaces), std::vector<uint32_t>{1});
    EXPECT_EQ(Items(d.Parts[1]->JointFaces), (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(Items(d.Parts[2]->OwnFaces), std::vector<uint32_t>{});
    EXPECT_EQ(Items(d.CrossingFaces), (std::vector<uint32_t>{4, 5}));
  }
}

// A model of `parts` parts in shuffled vertex ranges (some empty, some
// vertices in no part, parents below each part) and faces on random
// vertices; with `overlapping`, the last part's range also covers the
// first's. The same seed gives the same model.
void MakePartedModel(V_ObjDscr& d, uint32_t parts, uint32_t faces, bool overlapping,
                     uint32_t seed) {
  uint32_t state = seed;
  auto random = [&state](uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  std::vector<uint32_t> sizes(parts), order(parts);
  for (uint32_t p = 0; p < parts; ++p) {
    sizes[p] = random(4) == 0 ? 0 : 1 + random(5);
    order[p] = p;
  }
  for (uint32_t k = parts; k > 1; --k) std::swap(order[k - 1], order[random(k)]);
  std::vector<uint32_t> first(parts);
  uint32_t next = 0;
  for (uint32_t p : order) {
    next += random(3) == 0 ? 1 : 0;  // now and then a vertex of no part
    first[p] = next;
    next += sizes[p];
  }
  const uint32_t vertices = next + 2;
  for (uint32_t v = 0; v < vertices; ++v) AddVertex(d, v, v % 3, v % 7);
  for (uint32_t p = 0; p < parts; ++p) {
    const int32_t parent = p == 0 || random(4) == 0 ? -1 : static_cast<int32_t>(random(p));
    AddPart(d, first[p], sizes[p], parent);
  }
  if (overlapping) {
    d.Parts[parts - 1]->FirstVertex = first[0];
    d.Parts[parts - 1]->VertexCount = sizes[0] + 3;
  }
  // Faces near one another in the vertex order, so that many lie in one
  // part or across a part and its parent.
  for (uint32_t i = 0; i < faces; ++i) {
    const uint32_t a = random(vertices);
    auto near = [&] { return std::min(vertices - 1, a + random(6)); };
    AddFace(d, a, near(), near());
  }
}

TEST(SplitCrossingFaces, PartsFoundByVertexTakeTheFacesTryingEveryPartGives) {
  struct Case {
    uint32_t parts, faces;
    bool overlapping;
    uint32_t seed;
  };
  size_t joints = 0, crossings = 0;  // over all models: the faces do cross parts
  for (const Case& c : {Case{2, 50, false, 1}, Case{7, 300, false, 2}, Case{40, 700, false, 3},
                        Case{40, 700, false, 4}, Case{12, 500, true, 5}}) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    V_ObjDscr d;
    MakePartedModel(d, c.parts, c.faces, c.overlapping, c.seed);
    d.SplitCrossingFaces();

    // Every part tried in index order, as the plain rule says.
    std::vector<std::vector<uint32_t>> own(c.parts), joint(c.parts);
    std::vector<uint32_t> crossing;
    for (uint32_t i = 0; i < d.Faces.count; ++i) {
      const V_ObjFace& f = d.Faces[i];
      bool taken = false;
      for (uint32_t p = 0; p < c.parts && !taken; ++p) {
        const V_ObjPart& part = *d.Parts[p];
        const V_ObjPart& q = part.Parent < 0 ? part : *d.Parts[part.Parent];
        const int a = part.HoldsVertex(f.V0), b = part.HoldsVertex(f.V1),
                  e = part.HoldsVertex(f.V2);
        if (a && b && e) {
          own[p].push_back(i);
          taken = true;
        } else if ((a || b || e) && (a || q.HoldsVertex(f.V0)) && (b || q.HoldsVertex(f.V1)) &&
                   (e || q.HoldsVertex(f.V2))) {
          joint[p].push_back(i);
          taken = true;
        }
      }
      if (!taken) crossing.push_back(i);
    }
    for (uint32_t p = 0; p < c.parts; ++p) {
      EXPECT_EQ(Items(d.Parts[p]->OwnFaces), own[p]) << "part " << p;
      EXPECT_EQ(Items(d.Parts[p]->JointFaces), joint[p]) << "part " << p;
      joints += joint[p].size();
    }
    EXPECT_EQ(Items(d.CrossingFaces), crossing);
    crossings += crossing.size();

    // The edges' parts: the first part holding the vertex the edge was
    // first met at, as the plain edge search gives them.
    V_ObjDscr plain;
    MakePartedModel(plain, c.parts, c.faces, c.overlapping, c.seed);
    d.BuildEdges();
    for (uint32_t i = 0; i < plain.Faces.count; ++i) {
      const V_ObjFace& f = plain.Faces[i];
      const V_Plane plane = V_Plane(V_Vector(), V_Vector(0, 0, 1));
      plain.AddMeshEdge(f.V0, f.V1, plane);
      plain.AddMeshEdge(f.V1, f.V2, plane);
      plain.AddMeshEdge(f.V2, f.V0, plane);
    }
    ASSERT_EQ(d.MeshEdges.count, plain.MeshEdges.count);
    for (uint32_t e = 0; e < d.MeshEdges.count; ++e) {
      EXPECT_EQ(d.MeshEdges[e].Part, plain.MeshEdges[e].Part) << "edge " << e;
    }
  }
  EXPECT_GT(joints, 0u);
  EXPECT_GT(crossings, 0u);
}

// ---- BSP tree -------------------------------------------------------------------

// The plane the BSP builder gives face i: through P0, along N.
V_Plane PlaneOfFace(const V_ObjDscr& d, uint32_t i) {
  const V_ObjFace& f = d.Faces[i];
  const V_Vector& p0 = d.Vertices[f.V0].Position;
  return V_Plane(p0, d.Vertices[f.V1].Position - p0, d.Vertices[f.V2].Position - p0);
}

// Every face index held in a subtree (splitters and coplanar faces).
void Collect(const V_ObjBspNode* node, std::multiset<uint32_t>& faces) {
  if (!node) return;
  faces.insert(node->Splitter);
  for (const V_ObjBspFace* f = node->Coplanar; f; f = f->Next) faces.insert(f->FaceIndex);
  Collect(node->Front, faces);
  Collect(node->Back, faces);
}

TEST(BuildBsp, ChooseSplitterFollowsTheRunningCounter) {
  V_ObjDscr d;
  V_IndexArray candidates;
  for (uint32_t c : {10u, 20u, 30u}) candidates.Add(c);
  V_bsp_counter = 0;
  EXPECT_EQ(d.ChooseSplitter(candidates), 30u);  // (0 + 1 + 1) mod 3 = 2
  EXPECT_EQ(V_bsp_counter, 2u);
  EXPECT_EQ(d.ChooseSplitter(candidates), 20u);  // (2 + 1 + 1) mod 3 = 1
}

TEST(BuildBsp, CubeGivesAChainOfBackNodesWithCoplanarMates) {
  V_ObjDscr d;
  MakeCube(d);
  V_bsp_counter = 0;
  ASSERT_EQ(d.BuildBsp(), 1);
  // Counters 5, 9, 4, 1, 3, 0 over 12, 10, 8, 6, 4, 2 candidates.
  const uint32_t splitters[] = {5, 11, 6, 1, 9, 2};
  const uint32_t mates[] = {4, 10, 7, 0, 8, 3};
  const V_ObjBspNode* node = &d.Bsp;
  for (int level = 0; level < 6; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Splitter, splitters[level]);
    EXPECT_EQ(node->InvArea2, 0.25);
    EXPECT_EQ(node->Front, nullptr);
    ASSERT_NE(node->Coplanar, nullptr);
    EXPECT_EQ(node->Coplanar->FaceIndex, mates[level]);
    EXPECT_EQ(node->Coplanar->Facing, 1.0);
    EXPECT_EQ(node->Coplanar->Next, nullptr);
    node = node->Back;
  }
  EXPECT_EQ(node, nullptr);
  EXPECT_EQ(V_bsp_counter, 0u);

  // Built again, the old tree is replaced, not added to.
  ASSERT_EQ(d.BuildBsp(), 1);
  std::multiset<uint32_t> faces;
  Collect(&d.Bsp, faces);
  EXPECT_EQ(faces.size(), 12u);
}

TEST(BuildBsp, SpanningFacesGoBothWaysAndReversedMatesFaceAway) {
  V_ObjDscr d;
  // 0: the splitter in z = 0, facing +z (area 2). 1 above, 2 below, 3
  // crossing the plane, 4 the splitter turned over and lifted by 0.25.
  for (double z : {0.0, 1.0, -1.0}) {
    AddVertices(d, {{0, 0, z}, {2, 0, z}, {0, 2, z}});
  }
  AddVertices(d, {{5, 5, -1}, {6, 5, 1}, {5, 6, 1}, {0, 0, 0.25}, {2, 0, 0.25}, {0, 2, 0.25}});
  AddFace(d, 0, 1, 2);
  AddFace(d, 3, 4, 5);
  AddFace(d, 6, 7, 8);
  AddFace(d, 9, 10, 11);
  AddFace(d, 12, 14, 13);
  AddPart(d, 0, d.Vertices.count);
  EXPECT_EQ(d.ClassifyFace(d.Faces[3], V_Plane(V_Vector(), V_Vector(0, 0, 1))), 0);
  V_bsp_counter = 3;  // (3 + 1 + 1) mod 5 = 0: face 0 splits first
  ASSERT_EQ(d.BuildBsp(), 1);
  EXPECT_EQ(d.Bsp.Splitter, 0u);
  EXPECT_EQ(d.Bsp.InvArea2, 0.25);
  ASSERT_NE(d.Bsp.Coplanar, nullptr);
  EXPECT_EQ(d.Bsp.Coplanar->FaceIndex, 4u);
  EXPECT_EQ(d.Bsp.Coplanar->Facing, -1.0);
  std::multiset<uint32_t> front, back;
  Collect(d.Bsp.Front, front);
  Collect(d.Bsp.Back, back);
  EXPECT_EQ(front, (std::multiset<uint32_t>{1, 3}));
  EXPECT_EQ(back, (std::multiset<uint32_t>{2, 3}));
}

TEST(BuildBsp, CoplanarFacesFaceOneWayOrTheOtherNeverNaN) {
  // The splitter lies in z = 0 facing +z (area 2); each mate lies within the
  // coplanar distance of it.
  struct Case {
    const char* what;
    std::vector<V_Vector> corners;
    double facing;
  };
  const Case cases[] = {
      {"the same way", {{5, 5, 0.1}, {6, 5, 0.1}, {5, 6, 0.1}}, 1.0},
      {"turned over", {{5, 5, -0.1}, {5, 6, -0.1}, {6, 5, -0.1}}, -1.0},
      // Small and at a right angle: its normal is perpendicular to the
      // splitter's, so their dot product is 0.
      {"at a right angle", {{5, 5, -0.2}, {5.3, 5, -0.2}, {5, 5, 0.2}}, 1.0},
      {"at a right angle, turned", {{5, 5, -0.2}, {5, 5, 0.2}, {5.3, 5, -0.2}}, 1.0},
      {"of no area", {{5, 5, 0}, {6, 5, 0}, {7, 5, 0}}, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    V_ObjDscr d;
    AddVertices(d, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
    for (const V_Vector& p : c.corners) AddVertex(d, p.x, p.y, p.z);
    AddFace(d, 0, 1, 2);
    AddFace(d, 3, 4, 5);
    AddPart(d, 0, 6);
    V_bsp_counter = 1;  // (1 + 0 + 1) mod 2 = 0: face 0 splits
    ASSERT_EQ(d.BuildBsp(), 1);
    ASSERT_EQ(d.Bsp.Splitter, 0u);
    ASSERT_NE(d.Bsp.Coplanar, nullptr);
    EXPECT_EQ(d.Bsp.Coplanar->FaceIndex, 1u);
    EXPECT_EQ(d.Bsp.Coplanar->Facing, c.facing);
    EXPECT_EQ(d.Bsp.Front, nullptr);
    EXPECT_EQ(d.Bsp.Back, nullptr);
  }
}

TEST(BuildBsp, ANodeBuiltAgainHoldsOnlyTheNewTree) {
  // Face 1 lies in front of face 0. Built from both with face 0 splitting,
  // the node gets a front subtree; built again from face 0 alone, it must
  // not keep that subtree (nor leak it).
  V_ObjDscr d;
  AddVertices(d, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 5}, {1, 0, 5}, {0, 1, 5}});
  AddFace(d, 0, 1, 2);
  AddFace(d, 3, 4, 5);
  AddPart(d, 0, 6);
  ValueArray<V_Plane> planes(1);
  for (uint32_t i = 0; i < 2; ++i) planes.Add(PlaneOfFace(d, i));
  V_IndexArray both, first;
  both.Add(0);
  both.Add(1);
  first.Add(0);
  V_ObjBspNode node;
  V_bsp_counter = 1;  // (1 + 0 + 1) mod 2 = 0: face 0 splits
  ASSERT_EQ(d.BuildBspNode(both, planes, node), 1);
  ASSERT_NE(node.Front, nullptr);
  EXPECT_EQ(node.Front->Splitter, 1u);
  ASSERT_EQ(d.BuildBspNode(first, planes, node), 1);
  EXPECT_EQ(node.Splitter, 0u);
  EXPECT_EQ(node.Front, nullptr);
  EXPECT_EQ(node.Back, nullptr);
  EXPECT_EQ(node.Coplanar, nullptr);

  // No candidates: no splitter to choose (the counter is taken modulo the
  // count), so no tree, and the counter stays.
  V_IndexArray none;
  V_bsp_counter = 7;
  ASSERT_EQ(d.BuildBspNode(none, planes, node), 1);
  EXPECT_EQ(V_bsp_counter, 7u);
  EXPECT_EQ(node.Splitter, 0u);
  EXPECT_EQ(node.InvArea2, 0.0);
}

TEST(BuildBsp, ClassifyFaceTable) {
  V_ObjDscr d;
  const V_Plane ground(V_Vector(), V_Vector(0, 0, 1));
  struct Case {
    double z0, z1, z2;
    int side;
  };
  for (const Case& c : {Case{0.4, -0.4, 0.0, 2}, Case{0.5, 0.0, 0.0, 1}, Case{0.0, -1.0, 0.0, -1},
                        Case{-1e-7, 3.0, 3.0, 1}, Case{1e-7, -3.0, -3.0, -1},
                        Case{1.0, -1.0, 0.0, 0}}) {
    V_ObjDscr t;
    AddVertices(t, {{0, 0, c.z0}, {1, 0, c.z1}, {0, 1, c.z2}});
    AddFace(t, 0, 1, 2);
    EXPECT_EQ(t.ClassifyFace(t.Faces[0], ground), c.side) << c.z0 << " " << c.z1 << " " << c.z2;
  }
}

TEST(BuildBsp, FacesThatSplitEachOtherEndlesslyAreRefused) {
  // A fan of long thin triangles round the z axis, each crossing all the
  // others' planes: every split repeats almost every face on both sides.
  V_ObjDscr d("Fan");
  for (int i = 0; i < 40; ++i) {
    const double a = i * 3.14159265358979 / 40;
    const uint32_t v = AddVertex(d, 10 * std::cos(a), 10 * std::sin(a), -10);
    AddVertices(d, {{-10 * std::cos(a), -10 * std::sin(a), -10}, {0, 0, 10.0 + i}});
    AddFace(d, v, v + 1, v + 2);
  }
  AddPart(d, 0, d.Vertices.count);
  velto::testing::CapturedMessages log;
  EXPECT_EQ(d.BuildBsp(), 0);
  EXPECT_EQ(log.Take(),
            "V_ObjDscr::BuildBsp() -> The 40 faces of Fan split each other too often; no BSP "
            "tree.\n");
  EXPECT_EQ(d.Bsp.Front, nullptr);
  EXPECT_EQ(d.Bsp.Back, nullptr);
}

// Small triangles tangent to a sphere of radius 1e6 at points spread evenly
// over it, facing outwards: every face lies behind every other's plane and
// far beyond the coplanar distance, so the tree is a chain of back nodes.
void MakeTangentFaces(V_ObjDscr& d, uint32_t faces) {
  const double radius = 1e6, golden = 2.39996322972865332;
  d.Vertices.Reserve(3 * faces);  // the arrays grow one element at a time
  d.Faces.Reserve(faces);
  d.Smoothing.Reserve(faces);
  for (uint32_t i = 0; i < faces; ++i) {
    const double z = 1.0 - 2.0 * (i + 0.5) / faces, r = std::sqrt(1.0 - z * z);
    const V_Vector n(r * std::cos(golden * i), r * std::sin(golden * i), z);
    V_Vector u = (std::fabs(n.z) < 0.9 ? V_Vector(0, 0, 1) : V_Vector(1, 0, 0)).Cross(n);
    u.Normalize();
    const V_Vector w = n.Cross(u), centre = n * radius;
    const uint32_t first = d.Vertices.count;
    for (const V_Vector& p : {centre, centre + u, centre + w}) AddVertex(d, p.x, p.y, p.z);
    AddFace(d, first, first + 1, first + 2);
  }
  AddPart(d, 0, d.Vertices.count);
}

TEST(BuildBsp, AChainOfNodesTooLongToSortIsRefused) {
  // 2,000 such faces give a chain of 2,000 nodes: some 2 million face
  // classifications, within the allowance the library starts with and
  // beyond one of 1 million (with 256,000 for the faces).
  struct Case {
    uint64_t allowance;
    int built;
  };
  const uint64_t loaded = V_bsp_work_allowance;
  for (const Case& c : {Case{loaded, 1}, Case{1000000, 0}}) {
    SCOPED_TRACE(c.allowance);
    V_bsp_work_allowance = c.allowance;
    V_ObjDscr d("Tangent");
    MakeTangentFaces(d, 2000);
    velto::testing::CapturedMessages log;
    EXPECT_EQ(d.BuildBsp(), c.built);
    V_bsp_work_allowance = loaded;
    if (c.built) {
      EXPECT_EQ(log.Take(), "");
      uint32_t depth = 0;
      for (const V_ObjBspNode* node = &d.Bsp; node; node = node->Back, ++depth) {
        ASSERT_EQ(node->Front, nullptr);
        ASSERT_EQ(node->Coplanar, nullptr);
      }
      EXPECT_EQ(depth, 2000u);
    } else {
      EXPECT_EQ(log.Take(),
                "V_ObjDscr::BuildBsp() -> The 2000 faces of Tangent take too long to sort into "
                "a BSP tree; no BSP tree.\n");
      EXPECT_EQ(d.Bsp.Front, nullptr);
      EXPECT_EQ(d.Bsp.Back, nullptr);
      EXPECT_EQ(d.Bsp.Coplanar, nullptr);
    }
  }
  EXPECT_EQ(loaded, uint64_t{1} << 28);
}

// The straightforward recursive builder, through the public steps, for
// comparing trees node for node.
void PlainBspNode(V_ObjDscr& d, const std::vector<uint32_t>& list,
                  const std::vector<V_Plane>& planes, V_ObjBspNode& node) {
  V_IndexArray candidates;
  candidates.Reserve(static_cast<uint32_t>(list.size()));  // else it grows by one
  for (uint32_t c : list) candidates.Add(c);
  const uint32_t splitter = d.ChooseSplitter(candidates);
  const V_ObjFace& s = d.Faces[splitter];
  const V_Vector& p0 = d.Vertices[s.V0].Position;
  const V_Vector n = (d.Vertices[s.V1].Position - p0).Cross(d.Vertices[s.V2].Position - p0);
  node.Splitter = splitter;
  node.InvArea2 = 1.0 / n.Length();
  // A face without area splits nothing: the others lie behind it.
  const V_Plane& plane = planes[splitter];
  const bool noArea = !(std::isfinite(plane.n.x) && std::isfinite(plane.n.y) &&
                        std::isfinite(plane.n.z) && std::isfinite(plane.d));
  std::vector<uint32_t> front, back;
  for (uint32_t c : list) {
    if (c == splitter) continue;
    const int side = noArea ? -1 : d.ClassifyFace(d.Faces[c], planes[splitter]);
    if (side == 1 || side == 0) front.push_back(c);
    if (side == -1 || side == 0) back.push_back(c);
    if (side == 2) {
      const V_ObjFace& f = d.Faces[c];
      const V_Vector& q0 = d.Vertices[f.V0].Position;
      const double dot =
          (d.Vertices[f.V1].Position - q0).Cross(d.Vertices[f.V2].Position - q0).Dot(n);
      node.Coplanar = new V_ObjBspFace{c, node.Coplanar, dot < 0.0 ? -1.0 : 1.0};
    }
  }
  if (!front.empty()) PlainBspNode(d, front, planes, *(node.Front = new V_ObjBspNode));
  if (!back.empty()) PlainBspNode(d, back, planes, *(node.Back = new V_ObjBspNode));
}

// Both trees alike node for node: splitters, areas, coplanar lists, shape.
bool SameTree(const V_ObjBspNode* a, const V_ObjBspNode* b, std::string& where) {
  std::vector<std::pair<const V_ObjBspNode*, const V_ObjBspNode*>> stack{{a, b}};
  while (!stack.empty()) {
    auto [x, y] = stack.back();
    stack.pop_back();
    if (!x || !y) {
      if (x != y) return where = "a subtree on one side only", false;
      continue;
    }
    // Exact equality: a value that is not a number matches nothing.
    if (x->Splitter != y->Splitter || !(x->InvArea2 == y->InvArea2)) {
      return where = "node of splitter " + std::to_string(x->Splitter), false;
    }
    const V_ObjBspFace *f = x->Coplanar, *g = y->Coplanar;
    for (; f && g; f = f->Next, g = g->Next) {
      if (f->FaceIndex != g->FaceIndex || !(f->Facing == g->Facing)) break;
      if (f->Facing != 1.0 && f->Facing != -1.0) break;
    }
    if (f || g) return where = "coplanar faces of splitter " + std::to_string(x->Splitter), false;
    stack.push_back({x->Front, y->Front});
    stack.push_back({x->Back, y->Back});
  }
  return true;
}

// A sphere of radius 100 in `slices` x `rings` bands, bumped along the radius
// by up to `bump`, with the face order shuffled when `shuffled`. Every pole
// is a ring of vertices, so half its faces have no area.
void MakeBumpySphere(V_ObjDscr& d, uint32_t slices, uint32_t rings, double bump, bool shuffled,
                     uint32_t seed) {
  uint32_t state = seed;
  auto random = [&state] {  // a small fixed generator: the same model everywhere
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / 16777216.0;
  };
  const double pi = 3.14159265358979323846;
  for (uint32_t i = 0; i <= rings; ++i) {
    for (uint32_t j = 0; j < slices; ++j) {
      const double r = 100.0 + bump * (2.0 * random() - 1.0);
      const double theta = pi * i / rings, phi = 2 * pi * j / slices;
      AddVertex(d, r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi),
                r * std::cos(theta));
    }
  }
  std::vector<std::array<uint32_t, 3>> faces;
  for (uint32_t i = 0; i < rings; ++i) {
    for (uint32_t j = 0; j < slices; ++j) {
      const uint32_t a = i * slices + j, b = i * slices + (j + 1) % slices;
      faces.push_back({a, a + slices, b + slices});
      faces.push_back({a, b + slices, b});
    }
  }
  if (shuffled) {
    for (size_t k = faces.size(); k > 1; --k) {
      std::swap(faces[k - 1], faces[static_cast<size_t>(random() * k)]);
    }
  }
  for (const auto& f : faces) AddFace(d, f[0], f[1], f[2]);
  AddPart(d, 0, d.Vertices.count);
}

// Flat patches of 16 faces at heights about the coplanar distance from each
// other, some facing down: faces that lie just within or just beyond 0.5 of
// another patch's plane. With the counter at 345 the first splitter is face
// 4 (height 0, facing down), at 360 face 19 (height 0.6, facing up).
void MakeLayers(V_ObjDscr& d) {
  const double heights[8] = {0.0, 0.4, -0.4, 0.6, -0.6, 0.45, -0.55, 3.0};
  for (uint32_t b = 0; b < 32; ++b) {
    const double x0 = (b % 8) * 10.0, y0 = (b / 8) * 10.0, z = heights[(b * 3) % 8];
    const uint32_t first = d.Vertices.count;
    for (uint32_t j = 0; j <= 2; ++j) {
      for (uint32_t i = 0; i <= 4; ++i) AddVertex(d, x0 + i, y0 + j, z + 0.001 * i);
    }
    for (uint32_t j = 0; j < 2; ++j) {
      for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t a = first + j * 5 + i;
        if (b % 3 == 0) {  // facing down
          AddFace(d, a, a + 5, a + 1);
          AddFace(d, a + 1, a + 5, a + 6);
        } else {
          AddFace(d, a, a + 1, a + 5);
          AddFace(d, a + 1, a + 6, a + 5);
        }
      }
    }
  }
  AddPart(d, 0, d.Vertices.count);
}

// An icosphere of radius 100000 split `splits` times, with its face `twin`
// added again at the end (none for -1).
void MakeIcosphereWithTwin(V_ObjDscr& d, int splits, int twin) {
  velto::model_testing::MakeIcosphere(d, splits, 100000.0);
  if (twin >= 0) {
    d.Faces.Add(d.Faces[static_cast<uint32_t>(twin)]);
    d.Smoothing.Add(1);
  }
}

// An icosphere split `splits` times with faces of no area added: one that
// names a corner twice (after face `at`, or at the end for -1), one of a
// single corner, and one whose three corners lie on a line (the middle of
// an edge between its ends).
void MakeIcosphereWithFacesOfNoArea(V_ObjDscr& d, int splits, int at) {
  using velto::model_testing::AddFace;
  velto::model_testing::MakeIcosphere(d, splits, 100000.0);
  const std::vector<V_ObjFace> faces(d.Faces.items, d.Faces.items + d.Faces.count);
  const V_ObjFace& first = faces[0];
  d.Faces.Free();
  d.Smoothing.Free();
  const size_t place = at < 0 ? faces.size() : static_cast<size_t>(at) + 1;
  for (size_t i = 0; i <= faces.size(); ++i) {
    if (i == place) AddFace(d, 0, 0, 1);
    if (i < faces.size()) AddFace(d, faces[i].V0, faces[i].V1, faces[i].V2);
  }
  AddFace(d, first.V1, first.V1, first.V1);
  // On the line between two corners of the first face, through the inside.
  V_ObjVertex middle;
  middle.Position = (d.Vertices[first.V0].Position + d.Vertices[first.V1].Position) * 0.5;
  const uint32_t m = d.Vertices.Add(middle);
  d.Parts[0]->VertexCount = d.Vertices.count;
  AddFace(d, first.V0, m, first.V1);
}

TEST(BuildBsp, TreesMatchThePlainRecursiveBuilder) {
  struct Case {
    const char* what;
    std::function<void(V_ObjDscr&)> make;
    uint32_t counter;
  };
  const auto sphere = [](uint32_t slices, uint32_t rings, double bump, bool shuffled) {
    return [=](V_ObjDscr& d) { MakeBumpySphere(d, slices, rings, bump, shuffled, 99); };
  };
  const auto icosphere = [](int splits, int twin) {
    return [=](V_ObjDscr& d) { MakeIcosphereWithTwin(d, splits, twin); };
  };
  const auto withFacesOfNoArea = [](int splits, int at) {
    return [=](V_ObjDscr& d) { MakeIcosphereWithFacesOfNoArea(d, splits, at); };
  };
  const auto poleQuads = [](V_ObjDscr& d) {
    velto::model_testing::MakePoleQuadSphere(d, 16, 8, 100.0);
  };
  const Case cases[] = {
      {"convex", sphere(24, 12, 0.0, false), 0},
      {"bumpy", sphere(24, 12, 8.0, false), 7},
      {"bumpy, faces shuffled", sphere(20, 10, 8.0, true), 3},
      {"rough", sphere(16, 8, 60.0, false), 11},
      {"small and rough", sphere(6, 3, 60.0, true), 5},
      {"layers", MakeLayers, 345},
      {"layers", MakeLayers, 360},
      // Convex with shared corners: a chain of back nodes.
      {"icosphere", icosphere(2, -1), 0},
      // A face given twice lies in its twin's plane: one coplanar record.
      {"icosphere with a face twice", icosphere(2, 17), 0},
      {"icosphere with a face twice, another start", icosphere(2, 17), 100},
      // Faces without area split nothing and keep the chain's shortcut.
      {"icosphere with faces of no area", withFacesOfNoArea(2, -1), 0},
      {"icosphere with faces of no area, one early", withFacesOfNoArea(2, 40), 7},
      {"sphere whose pole quads name the pole twice", poleQuads, 0},
      {"sphere whose pole quads name the pole twice, another start", poleQuads, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    V_ObjDscr d;
    c.make(d);
    std::vector<V_Plane> planes;
    std::vector<uint32_t> all;
    for (uint32_t i = 0; i < d.Faces.count; ++i) {
      planes.push_back(PlaneOfFace(d, i));
      all.push_back(i);
    }
    V_ObjBspNode plain;
    V_bsp_counter = c.counter;
    PlainBspNode(d, all, planes, plain);
    const uint32_t counterAfter = V_bsp_counter;
    V_bsp_counter = c.counter;
    ASSERT_EQ(d.BuildBsp(), 1);
    EXPECT_EQ(V_bsp_counter, counterAfter);
    std::string where;
    EXPECT_TRUE(SameTree(&d.Bsp, &plain, where)) << where;
  }
}

TEST(BuildBsp, ACandidateListThatNamesAFaceTwiceDropsBothWhereItSplits) {
  // A convex model whose list names face 5 twice: where face 5 splits,
  // both entries go, as in the plain builder.
  V_ObjDscr d;
  velto::model_testing::MakeIcosphere(d, 2, 100000.0);
  std::vector<uint32_t> list;
  std::vector<V_Plane> planes;
  ValueArray<V_Plane> planeArray(1);
  V_IndexArray candidates;
  for (uint32_t i = 0; i < d.Faces.count; ++i) {
    list.push_back(i);
    planes.push_back(PlaneOfFace(d, i));
    planeArray.Add(planes.back());
  }
  list.push_back(5);
  for (uint32_t c : list) candidates.Add(c);
  V_ObjBspNode plain, built;
  V_bsp_counter = 0;
  PlainBspNode(d, list, planes, plain);
  V_bsp_counter = 0;
  ASSERT_EQ(d.BuildBspNode(candidates, planeArray, built), 1);
  std::string where;
  EXPECT_TRUE(SameTree(&built, &plain, where)) << where;
}

// ---- Draw -----------------------------------------------------------------------

// Also records which face's mapping each triangle was given.
class MappingDevice : public RecordingRasterDevice {
public:
  void DrawTriangle(float x0, float y0, float z0, float x1, float y1, float z1, float x2,
                    float y2, float z2, float r, float g, float b,
                    const V_TexMapping* mapping) override {
    mappings.push_back(mapping);
    RecordingRasterDevice::DrawTriangle(x0, y0, z0, x1, y1, z1, x2, y2, z2, r, g, b, mapping);
  }
  std::vector<const V_TexMapping*> mappings;
};

TEST(Draw, ShadowPassThenMainPassThroughTheDevice) {
  // Seen through an identity "Inv" anchor: face 0 faces the viewer, face 1
  // (the same corners turned over) does not.
  V_ObjDscr d;
  AddVertices(d, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  AddFace(d, 0, 1, 2, 7);
  AddFace(d, 0, 2, 1, 8);
  AddPart(d, 0, 3);
  d.Anchors.Add(new V_ObjAnchor("Inv"));
  MappingDevice device;
  device.SetAlpha(0.5f);
  device.Clear();
  // Scale 0: 50 along the tighter y axis; x centred (cx 25), z + 100.
  d.Draw(&device, 0, 0, 100, 50, 0.0f, 1);
  const std::vector<std::string> expected = {
      "BeginDraw()",
      "SetRenderMode(2)",
      "GetAlpha()",
      "SetAlpha(0.2)",
      "SetTexture(7)",
      "DrawTriangle(27,2,100,27,52,100,77,2,100,0,0,0,mapping)",
      "SetAlpha(0.5)",
      "SetRenderMode(3)",
      "DrawTriangle(25,0,100,25,50,100,75,0,100,0.5,0.5,0.5,mapping)",
      "EndDraw()",
  };
  EXPECT_EQ(device.Calls(), expected);
  EXPECT_EQ(device.mappings,
            (std::vector<const V_TexMapping*>{&d.Faces[0].TexMapping, &d.Faces[0].TexMapping}));

  device.Clear();
  d.Draw(&device, 0, 0, 100, 50, 0.0f, 0);
  EXPECT_EQ(device.Calls(), (std::vector<std::string>{expected.front(), expected[7], expected[8],
                                                       expected.back()}));
}

TEST(Draw, WithoutAnInvAnchorTheModelIsTurnedAboutX) {
  // +z becomes -y: the corner (0, 0, 1) lands 10 above the others at scale 10.
  V_ObjDscr d;
  AddVertices(d, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
  AddFace(d, 0, 1, 2);
  AddPart(d, 0, 3);
  RecordingRasterDevice device;
  d.Draw(&device, 0, 0, 100, 50, 10.0f, 0);
  EXPECT_EQ(device.CallsNamed("DrawTriangle"),
            std::vector<std::string>{"DrawTriangle(45,30,100,55,30,100,45,20,100,0.5,0.5,0.5,mapping)"});
  EXPECT_GE(V_draw_vertices_capacity, 3u);
}

TEST(Draw, AnInvertedRectangleDrawsNothing) {
  V_ObjDscr d;
  MakeCube(d);
  RecordingRasterDevice device;
  d.Draw(&device, 10, 0, 5, 50, 0.0f, 1);
  d.Draw(&device, 0, 10, 50, 5, 0.0f, 1);
  EXPECT_TRUE(device.Calls().empty());
}

}  // namespace

