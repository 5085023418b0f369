// The object descriptor's derived data: vertex normals, mesh edges, masses
// and inertia, the faces that join parts, and the BSP tree of one-part
// models.
//
// Index of this file: world positions; normals; mesh edges; mass; crossing
// faces; BSP tree.
//
// The results are those of the plain algorithms (linear edge search, every
// part tried for each face, BSP built depth first, front before back); the
// work is arranged to stay near linear: edges are found through a hash table
// of vertex pairs, a face's candidate parts through a table of each vertex's
// part, lists are sized before they are filled, and the tree is built with
// an explicit stack, so a deep tree costs neither stack nor one candidate
// list per level. A tree that would take more memory or work than a model
// of its size may is refused instead.
#include "base/DEBUG/message.h"
#include "model/objdscr.h"
#include "model/objdscr_internal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

ValueArray<V_Plane> V_edge_planes(128);
ValueArray<uint32_t> V_edge_face_counts(128);
uint32_t V_bsp_counter = 0;
uint64_t V_bsp_work_allowance = uint64_t{1} << 28;

namespace {

constexpr uint32_t kOnlyCoplanarFaces = 1;
constexpr uint32_t kSomeFaceNotCoplanar = 2;

// A list entry moved costs this fraction of a classification.
constexpr uint64_t kMovesPerClassification = 8;

// ClassifyFace's results.
constexpr int kCoplanar = 2, kInFront = 1, kBehind = -1, kSpanning = 0;
constexpr int kSplitter = 3;  // the list entry of the splitting face itself
constexpr double kCoplanarDistance = 0.5;
constexpr double kSideTolerance = 1e-6;

// The tree may hold at most this many nodes and coplanar records, and the
// lists waiting to be split at most this many face entries: spanning faces
// are repeated in both subtrees, and faces that split each other again and
// again would make a tree of no use that exhausts memory.
uint64_t BspBudget(uint32_t faces) { return 64 * uint64_t{faces} + 65536; }

// The building may classify faces and measure vertices this many times. A
// node costs its list, and most faces lying on one side of most others (a
// convex model, small faces round a large sphere) make a chain of nodes
// whose lists shrink by one or two: the work grows with the square of the
// face count. A node of a chain whose faces share their corners (a closed
// convex model) costs its vertices measured and its list moved, not its
// faces classified. The allowance (V_bsp_work_allowance) covers chains of
// some 23,000 faces, shared corners or not (an icosahedron split five times,
// 20,480 faces, takes 2.1e8 of it), and keeps a crafted file to a second or
// two; a longer chain gets no tree, and with it the file is refused.
uint64_t BspWorkBudget(uint32_t faces) { return V_bsp_work_allowance + 128 * uint64_t{faces}; }

V_Vector FaceNormal(const V_ObjDscr& d, const V_ObjFace& face) {
  const V_Vector& p0 = d.Vertices[face.V0].Position;
  return (d.Vertices[face.V1].Position - p0).Cross(d.Vertices[face.V2].Position - p0);
}

V_Plane FacePlane(const V_ObjDscr& d, const V_ObjFace& face) {
  const V_Vector& p0 = d.Vertices[face.V0].Position;
  V_Plane plane;
  plane.Set(p0, d.Vertices[face.V1].Position - p0, d.Vertices[face.V2].Position - p0);
  return plane;
}

// A parent index the computations can follow: below the part's own index.
int32_t ParentOf(const V_ObjDscr& d, uint32_t p) {
  const int32_t parent = d.Parts[p]->Parent;
  return parent >= 0 && static_cast<uint32_t>(parent) < p ? parent : -1;
}

// Part coordinates to model coordinates for each part: Local for a root,
// Local x W(parent) otherwise (parents come first).
std::vector<V_Matrix> WorldMatrices(const V_ObjDscr& d) {
  std::vector<V_Matrix> world(d.Parts.nelements);
  for (uint32_t p = 0; p < d.Parts.nelements; ++p) {
    const int32_t parent = ParentOf(d, p);
    world[p] = parent < 0 ? d.Parts[p]->Local : d.Parts[p]->Local * world[parent];
  }
  return world;
}

// Each vertex in model coordinates; a vertex of no part is taken as it is.
std::vector<V_Vector> WorldPositions(const V_ObjDscr& d, const std::vector<V_Matrix>& world) {
  std::vector<V_Vector> q(d.Vertices.count);
  for (uint32_t v = 0; v < d.Vertices.count; ++v) q[v] = d.Vertices[v].Position;
  for (uint32_t p = 0; p < d.Parts.nelements; ++p) {
    const V_ObjPart& part = *d.Parts[p];
    for (uint32_t i = 0; i < part.VertexCount; ++i) {
      const uint32_t v = part.FirstVertex + i;
      q[v] = d.Vertices[v].Position * world[p];
    }
  }
  return q;
}

}  // namespace

namespace velto::model {

std::vector<uint32_t> PartsOfVertices(const V_ObjDscr& d) {
  std::vector<uint32_t> part(d.Vertices.count, V_ObjDscr::kNoPart);
  // Last part first, so that where ranges overlap the first part wins.
  for (uint32_t p = d.Parts.nelements; p-- > 0;) {
    const V_ObjPart& range = *d.Parts[p];
    const uint64_t end =
        std::min<uint64_t>(uint64_t{range.FirstVertex} + range.VertexCount, d.Vertices.count);
    for (uint64_t v = range.FirstVertex; v < end; ++v) part[v] = p;
  }
  return part;
}

bool FindOverlappingParts(const V_ObjDscr& d, uint32_t& first, uint32_t& second) {
  // The parts that hold vertices, by their first vertex (then index): two
  // ranges overlap exactly when one starts before the other one ends, and
  // the furthest end so far is the only one a later start can run into.
  std::vector<uint32_t> order;
  order.reserve(d.Parts.nelements);
  for (uint32_t p = 0; p < d.Parts.nelements; ++p) {
    if (d.Parts[p]->VertexCount != 0) order.push_back(p);
  }
  std::sort(order.begin(), order.end(), [&d](uint32_t a, uint32_t b) {
    const uint32_t fa = d.Parts[a]->FirstVertex, fb = d.Parts[b]->FirstVertex;
    return fa != fb ? fa < fb : a < b;
  });
  uint64_t reach = 0;  // furthest end so far
  uint32_t reaching = 0;
  for (size_t k = 0; k < order.size(); ++k) {
    const V_ObjPart& part = *d.Parts[order[k]];
    if (k > 0 && part.FirstVertex < reach) {
      first = std::min(reaching, order[k]);
      second = std::max(reaching, order[k]);
      return true;
    }
    const uint64_t end = uint64_t{part.FirstVertex} + part.VertexCount;
    if (k == 0 || end > reach) {
      reach = end;
      reaching = order[k];
    }
  }
  return false;
}

}  // namespace velto::model

void V_ObjDscr::ComputeVertexNormals() {
  for (uint32_t v = 0; v < Vertices.count; ++v) Vertices[v].Normal = V_Vector();
  const std::vector<V_Matrix> world = WorldMatrices(*this);
  const std::vector<V_Vector> q = WorldPositions(*this, world);

  for (uint32_t i = 0; i < Faces.count; ++i) {
    const V_ObjFace& face = Faces[i];
    V_Vector n = (q[face.V1] - q[face.V0]).Cross(q[face.V2] - q[face.V0]);
    const double length = n.Length();
    // A face of no area has no direction to give.
    if (!(length > 0.0)) continue;
    n /= length;
    Vertices[face.V0].Normal += n;
    Vertices[face.V1].Normal += n;
    Vertices[face.V2].Normal += n;
  }

  std::vector<char> inPart(Vertices.count, 0);
  for (uint32_t p = 0; p < Parts.nelements; ++p) {
    const V_ObjPart& part = *Parts[p];
    V_Matrix toPart;
    world[p].InverseRigid(toPart);
    for (uint32_t i = 0; i < part.VertexCount; ++i) {
      V_ObjVertex& vertex = Vertices[part.FirstVertex + i];
      vertex.Normal = Rotate(vertex.Normal, toPart);
      vertex.Normal.Normalize();
      inPart[part.FirstVertex + i] = 1;
    }
  }
  for (uint32_t v = 0; v < Vertices.count; ++v) {
    if (!inPart[v]) Vertices[v].Normal.Normalize();
  }
}

// ---- Mesh edges -------------------------------------------------------------

uint32_t V_ObjDscr::AppendMeshEdge(uint32_t a, uint32_t b, uint32_t part,
                                   const V_Plane& facePlane) {
  V_ObjMeshEdge edge(a, b, part);
  edge.InvLength = 1.0 / (Vertices[b].Position - Vertices[a].Position).Length();
  V_edge_planes.Add(facePlane);
  V_edge_face_counts.Add(kOnlyCoplanarFaces);
  return MeshEdges.Add(edge);
}

void V_ObjDscr::MeetMeshEdge(uint32_t i, const V_Plane& facePlane) {
  // The tables run parallel to MeshEdges only while BuildEdges fills them.
  if (i >= V_edge_face_counts.count || V_edge_face_counts[i] != kOnlyCoplanarFaces) return;
  if (V_edge_planes[i] == facePlane) {
    MeshEdges[i].Visible = 0;
  } else {
    MeshEdges[i].Visible = 1;
    V_edge_face_counts[i] = kSomeFaceNotCoplanar;
  }
}

uint32_t V_ObjDscr::AddMeshEdge(uint32_t a, uint32_t b, const V_Plane& facePlane) {
  const V_ObjMeshEdge wanted(a, b, kNoPart);
  for (uint32_t i = 0; i < MeshEdges.count; ++i) {
    if (MeshEdges[i] == wanted) {
      MeetMeshEdge(i, facePlane);
      return i;
    }
  }
  return AppendMeshEdge(a, b, PartOfVertex(a), facePlane);
}

namespace {

// Mesh edge indices by sorted vertex pair: open addressing, sized once for
// every edge the faces can make.
class EdgeIndex {
public:
  explicit EdgeIndex(uint64_t maxEdges) {
    uint64_t size = 16;
    while (size < 2 * maxEdges) size *= 2;
    keys.resize(size);
    slots.assign(size, 0);
    mask = size - 1;
  }

  // The slot of the pair: holding its edge index + 1, or 0 when free.
  uint32_t& Slot(uint32_t a, uint32_t b) {
    const uint64_t key = a < b ? (uint64_t{a} << 32 | b) : (uint64_t{b} << 32 | a);
    uint64_t at = (key * 0x9E3779B97F4A7C15ull) >> 20 & mask;
    while (slots[at] != 0 && keys[at] != key) at = (at + 1) & mask;
    keys[at] = key;
    return slots[at];
  }

private:
  std::vector<uint64_t> keys;
  std::vector<uint32_t> slots;
  uint64_t mask;
};

}  // namespace

void V_ObjDscr::BuildEdges() {
  // Edges of an earlier run would leave MeshEdges longer than the tables.
  MeshEdges.Free();
  V_edge_planes.Free();
  V_edge_face_counts.Free();
  const uint64_t maxEdges = 3 * uint64_t{Faces.count};
  MeshEdges.Reserve(static_cast<uint32_t>(maxEdges));
  V_edge_planes.Reserve(static_cast<uint32_t>(maxEdges));
  V_edge_face_counts.Reserve(static_cast<uint32_t>(maxEdges));

  EdgeIndex index(maxEdges);
  const std::vector<uint32_t> partOf = velto::model::PartsOfVertices(*this);
  auto edge = [&](uint32_t a, uint32_t b, const V_Plane& plane) {
    uint32_t& slot = index.Slot(a, b);
    if (slot != 0) {
      MeetMeshEdge(slot - 1, plane);
      return slot - 1;
    }
    const uint32_t added = AppendMeshEdge(a, b, partOf[a], plane);
    slot = added + 1;
    return added;
  };
  for (uint32_t i = 0; i < Faces.count; ++i) {
    V_ObjFace& face = Faces[i];
    const V_Plane plane = FacePlane(*this, face);
    face.E0 = edge(face.V0, face.V1, plane);
    face.E1 = edge(face.V1, face.V2, plane);
    face.E2 = edge(face.V2, face.V0, plane);
  }
}

// ---- Mass and inertia -------------------------------------------------------

void V_ObjDscr::ComputeMass() {
  const std::vector<V_Vector> q = WorldPositions(*this, WorldMatrices(*this));
  // A third of the area of the last face (in face order) that uses the vertex.
  std::vector<double> weight(Vertices.count, 0.0);
  for (uint32_t i = 0; i < Faces.count; ++i) {
    const V_ObjFace& face = Faces[i];
    const double a = (q[face.V1] - q[face.V0]).Cross(q[face.V2] - q[face.V0]).Length() / 6.0;
    weight[face.V0] = a;
    weight[face.V1] = a;
    weight[face.V2] = a;
  }

  for (uint32_t p = 0; p < Parts.nelements; ++p) {
    V_ObjPart& part = *Parts[p];
    double(&I)[4][4] = part.Inertia.m;  // the current entries start the sums
    part.Mass = 0.0;
    part.Centre = V_Vector();
    for (uint32_t i = 0; i < part.VertexCount; ++i) {
      const uint32_t v = part.FirstVertex + i;
      const double w = weight[v];
      const V_Vector& pos = Vertices[v].Position;
      const double x = pos.x, y = pos.y, z = pos.z;
      part.Centre += pos * w;
      part.Mass += w;
      I[0][0] += (y * y + z * z) * w;
      I[1][1] += (x * x + z * z) * w;
      I[2][2] += (x * x + y * y) * w;
      I[0][1] += x * y * w;
      I[0][2] += x * z * w;
      I[1][2] += y * z * w;
    }
    // A part of no weight keeps its starting diagonal and a mass of 0.
    if (part.Mass != 0.0) {
      I[0][0] /= part.Mass;
      I[1][1] /= part.Mass;
      I[2][2] /= part.Mass;
      I[0][1] /= part.Mass;
      I[0][2] /= part.Mass;
      I[1][2] /= part.Mass;
    }
    I[1][0] = I[0][1];
    I[2][0] = I[0][2];
    I[2][1] = I[1][2];
    part.InverseInertia = part.Inertia.Inverse();
    if (part.Mass != 0.0) part.Centre /= part.Mass;
  }
}

// ---- Faces that join parts --------------------------------------------------

void V_ObjDscr::SplitCrossingFaces() {
  // Which list takes each face, decided first, so that every list is sized
  // once before it is filled.
  enum : uint8_t { kCrossing, kOwn, kJoint };
  std::vector<std::pair<uint8_t, uint32_t>> taken(Faces.count, {kCrossing, 0});
  std::vector<uint32_t> own(Parts.nelements, 0), joint(Parts.nelements, 0);
  uint32_t crossing = 0;
  // Whether part p takes face i, as its own or as a joint face.
  auto take = [&](uint32_t i, uint32_t p) {
    const V_ObjFace& face = Faces[i];
    const V_ObjPart& part = *Parts[p];
    const int32_t parent = ParentOf(*this, p);
    const V_ObjPart& q = parent < 0 ? part : *Parts[parent];
    const int a = part.HoldsVertex(face.V0), b = part.HoldsVertex(face.V1),
              c = part.HoldsVertex(face.V2);
    if (a && b && c) {
      taken[i] = {kOwn, p};
      ++own[p];
      return true;
    }
    if ((a || b || c) && (a || q.HoldsVertex(face.V0)) && (b || q.HoldsVertex(face.V1)) &&
        (c || q.HoldsVertex(face.V2))) {
      taken[i] = {kJoint, p};
      ++joint[p];
      return true;
    }
    return false;
  };
  uint32_t first = 0, second = 0;
  if (velto::model::FindOverlappingParts(*this, first, second)) {
    // Ranges that overlap: every part is tried, in index order.
    for (uint32_t i = 0; i < Faces.count; ++i) {
      for (uint32_t p = 0; p < Parts.nelements && !take(i, p); ++p) {
      }
    }
  } else {
    // Each vertex lies in one part at most, and only a part that holds a
    // corner can take the face: the parts of the three corners are tried,
    // in index order, instead of every part.
    const std::vector<uint32_t> partOf = velto::model::PartsOfVertices(*this);
    for (uint32_t i = 0; i < Faces.count; ++i) {
      const V_ObjFace& face = Faces[i];
      uint32_t parts[3] = {partOf[face.V0], partOf[face.V1], partOf[face.V2]};
      std::sort(parts, parts + 3);  // kNoPart, the largest value, comes last
      for (int k = 0; k < 3 && parts[k] != kNoPart; ++k) {
        if ((k == 0 || parts[k] != parts[k - 1]) && take(i, parts[k])) break;
      }
    }
  }
  for (uint32_t i = 0; i < Faces.count; ++i) crossing += taken[i].first == kCrossing;

  CrossingFaces.Free();
  CrossingFaces.Reserve(crossing);
  for (uint32_t p = 0; p < Parts.nelements; ++p) {
    Parts[p]->OwnFaces.Free();
    Parts[p]->OwnFaces.Reserve(own[p]);
    Parts[p]->JointFaces.Free();
    Parts[p]->JointFaces.Reserve(joint[p]);
  }
  for (uint32_t i = 0; i < Faces.count; ++i) {
    const auto [list, p] = taken[i];
    if (list == kOwn) {
      Parts[p]->OwnFaces.Add(i);
    } else if (list == kJoint) {
      Parts[p]->JointFaces.Add(i);
    } else {
      CrossingFaces.Add(i);
    }
  }
}

// ---- BSP tree -----------------------------------------------------------------

namespace {

// The side of a face from its corners' distances to a plane.
[[gnu::always_inline]] inline int SideOf(double d0, double d1, double d2) {
  if (std::fabs(d0) < kCoplanarDistance && std::fabs(d1) < kCoplanarDistance &&
      std::fabs(d2) < kCoplanarDistance) {
    return kCoplanar;
  }
  if (d0 > -kSideTolerance && d1 > -kSideTolerance && d2 > -kSideTolerance) return kInFront;
  if (d0 < kSideTolerance && d1 < kSideTolerance && d2 < kSideTolerance) return kBehind;
  return kSpanning;
}

// Every vertex's distance to a plane, evaluated exactly as
// V_Plane::Distance does (the same products summed in the same order), from
// the positions laid out one coordinate per array so the loop vectorises.
class VertexDistances {
public:
  explicit VertexDistances(const V_ObjDscr& d)
      : x(d.Vertices.count), y(d.Vertices.count), z(d.Vertices.count), dist(d.Vertices.count),
        corners(3 * size_t{d.Faces.count}) {
    for (uint32_t v = 0; v < d.Vertices.count; ++v) {
      x[v] = d.Vertices[v].Position.x;
      y[v] = d.Vertices[v].Position.y;
      z[v] = d.Vertices[v].Position.z;
    }
    for (uint32_t i = 0; i < d.Faces.count; ++i) {
      corners[3 * size_t{i}] = d.Faces[i].V0;
      corners[3 * size_t{i} + 1] = d.Faces[i].V1;
      corners[3 * size_t{i} + 2] = d.Faces[i].V2;
    }
  }

  // Worth it when the faces to classify have more corners than there are
  // vertices; otherwise each face's corners are measured on their own.
  bool WorthFor(size_t faces) const { return 3 * uint64_t{faces} >= x.size(); }

  // How many vertices Measure found off the back side (in front within the
  // side tolerance, or not a number) and how many near the plane (in front
  // of the coplanar distance behind it).
  struct Spread {
    size_t notBehind;
    size_t near;
  };

  Spread Measure(const V_Plane& plane) {
    const double nx = plane.n.x, ny = plane.n.y, nz = plane.n.z, pd = plane.d;
    const size_t n = x.size();
    size_t notBehind = 0, near = 0;
    for (size_t v = 0; v < n; ++v) {
      const double d = nx * x[v] + ny * y[v] + nz * z[v] + pd;
      dist[v] = d;
      notBehind += !(d < kSideTolerance);
      near += d > -kCoplanarDistance;
    }
    return {notBehind, near};
  }

  // After Measure: true when every face but f lies behind the plane of f
  // and none is coplanar with it, so that the list without f is the back
  // list as it stands. That holds when no vertex is off the back side and
  // the only vertices near the plane are f's three corners, provided no
  // other face is made of f's corners alone (unique[f]).
  bool AllBehindBut(uint32_t f, const Spread& spread, const std::vector<bool>& unique) const {
    if (spread.notBehind != 0 || spread.near != 3 || !unique[f]) return false;
    const uint32_t* c = &corners[3 * size_t{f}];
    return dist[c[0]] > -kCoplanarDistance && dist[c[1]] > -kCoplanarDistance &&
           dist[c[2]] > -kCoplanarDistance;
  }

  // The side of face f after Measure.
  int SideOfFace(uint32_t f) const {
    const uint32_t* c = &corners[3 * size_t{f}];
    return SideOf(dist[c[0]], dist[c[1]], dist[c[2]]);
  }

  // The side of face f, its corners measured on their own (ClassifyFace's
  // result, from the packed positions).
  int SideOfFace(uint32_t f, const V_Plane& plane) const {
    const double nx = plane.n.x, ny = plane.n.y, nz = plane.n.z, pd = plane.d;
    const uint32_t* c = &corners[3 * size_t{f}];
    auto distance = [&](uint32_t v) { return nx * x[v] + ny * y[v] + nz * z[v] + pd; };
    return SideOf(distance(c[0]), distance(c[1]), distance(c[2]));
  }

  // Per face: true when its three corners are distinct vertices and no
  // other face is made of them alone (the same three, or fewer: a face
  // without area that names a corner twice, as welding leaves them). Such a
  // face only costs the shortcut to the faces whose corners hold its own.
  std::vector<bool> UniqueFaces() const {
    const size_t faces = corners.size() / 3;
    std::vector<bool> unique(faces, false);
    std::vector<std::array<uint32_t, 4>> sorted;  // three corners and the face
    sorted.reserve(faces);
    std::unordered_set<uint64_t> twoCorners;  // the corners of faces that repeat one
    std::unordered_set<uint32_t> oneCorner;
    const auto pair = [](uint32_t a, uint32_t b) { return uint64_t{a} << 32 | b; };
    for (size_t f = 0; f < faces; ++f) {
      std::array<uint32_t, 4> t = {corners[3 * f], corners[3 * f + 1], corners[3 * f + 2],
                                   static_cast<uint32_t>(f)};
      std::sort(t.begin(), t.begin() + 3);
      if (t[0] == t[2]) {
        oneCorner.insert(t[0]);
      } else if (t[0] == t[1] || t[1] == t[2]) {
        twoCorners.insert(pair(t[0], t[2]));
      } else {
        sorted.push_back(t);
      }
    }
    const auto holdsAFaceWithoutArea = [&](const std::array<uint32_t, 4>& t) {
      for (int k = 0; k < 3; ++k)
        if (oneCorner.count(t[k])) return true;
      return twoCorners.count(pair(t[0], t[1])) || twoCorners.count(pair(t[0], t[2])) ||
             twoCorners.count(pair(t[1], t[2]));
    };
    std::sort(sorted.begin(), sorted.end());
    const auto sameCorners = [&](size_t a, size_t b) {
      return std::equal(sorted[a].begin(), sorted[a].begin() + 3, sorted[b].begin());
    };
    const size_t n = sorted.size();
    for (size_t i = 0; i < n; ++i) {
      unique[sorted[i][3]] = (i == 0 || !sameCorners(i - 1, i)) &&
                             (i + 1 == n || !sameCorners(i, i + 1)) &&
                             !holdsAFaceWithoutArea(sorted[i]);
    }
    return unique;
  }

private:
  std::vector<double> x, y, z, dist;
  std::vector<uint32_t> corners;  // V0, V1, V2 of each face
};

}  // namespace

int V_ObjDscr::ClassifyFace(const V_ObjFace& face, const V_Plane& plane) const {
  return SideOf(plane.Distance(Vertices[face.V0].Position),
                plane.Distance(Vertices[face.V1].Position),
                plane.Distance(Vertices[face.V2].Position));
}

namespace {

// 1.0 when a coplanar face looks the splitter's way, -1.0 when it looks the
// other way: the sign of the dot product of the two normals. A face within
// the coplanar distance may stand at a right angle to the splitter (or have
// no area), so the product can be 0 and is never divided by itself.
double Facing(const V_Vector& faceNormal, const V_Vector& splitterNormal) {
  return faceNormal.Dot(splitterNormal) < 0.0 ? -1.0 : 1.0;
}

bool FinitePlane(const V_Plane& p) {
  return std::isfinite(p.n.x) && std::isfinite(p.n.y) && std::isfinite(p.n.z) &&
         std::isfinite(p.d);
}

uint32_t ChooseFrom(const uint32_t* candidates, uint32_t n) {
  V_bsp_counter = (V_bsp_counter + n / 3 + 1) % n;
  return candidates[V_bsp_counter];
}

}  // namespace

uint32_t V_ObjDscr::ChooseSplitter(const V_IndexArray& candidates) {
  return ChooseFrom(candidates.items, candidates.count);
}

namespace {

enum class TreeGrowth { kBuilt, kSplitTooOften, kTooMuchWork };

TreeGrowth GrowTree(const V_ObjDscr& d, const V_IndexArray& candidates,
                    const ValueArray<V_Plane>& planes, V_ObjBspNode& node) {
  // A tree the node held before would stay attached where the new one has
  // no subtree, and its records would be lost.
  node.Clear();
  // No candidates, no splitter (the counter is taken modulo their count).
  if (candidates.count == 0) return TreeGrowth::kBuilt;
  using List = std::vector<uint32_t>;
  struct Pending {
    List faces;
    V_ObjBspNode* node;
  };
  // Last in, first out: a node's back subtree waits while its front subtree
  // is built, in the order a recursive builder would take.
  std::vector<Pending> stack;
  stack.push_back({List(candidates.items, candidates.items + candidates.count), &node});
  const uint64_t budget = BspBudget(d.Faces.count);
  const uint64_t workBudget = BspWorkBudget(d.Faces.count);
  uint64_t records = 0;                  // nodes and coplanar records made
  uint64_t waiting = candidates.count;   // entries in the lists on the stack
  uint64_t workDone = 0;                 // faces classified and vertices measured
  VertexDistances distances(d);
  const std::vector<bool> unique = distances.UniqueFaces();
  // A list that names a face twice drops both entries where that face
  // splits; only then may a chain's link drop the splitter's one entry.
  // (BuildBsp's lists never do; a caller's may.)
  const bool distinct = [&] {
    std::vector<bool> seen(d.Faces.count, false);
    for (uint32_t i = 0; i < candidates.count; ++i) {
      const uint32_t c = candidates.items[i];
      if (c >= d.Faces.count || seen[c]) return false;
      seen[c] = true;
    }
    return true;
  }();
  std::vector<int8_t> sides;  // per entry of the list being split

  while (!stack.empty()) {
    Pending work = std::move(stack.back());
    stack.pop_back();
    waiting -= work.faces.size();
    V_ObjBspNode& at = *work.node;
    const uint32_t splitter =
        ChooseFrom(work.faces.data(), static_cast<uint32_t>(work.faces.size()));
    const size_t splitterAt = V_bsp_counter;  // its place in the list
    const V_Vector splitterNormal = FaceNormal(d, d.Faces[splitter]);
    at.Splitter = splitter;
    at.Coplanar = nullptr;
    at.InvArea2 = 1.0 / splitterNormal.Length();
    ++records;

    // A face without area (corners on one line, or a corner named twice)
    // has a plane that is not a number: every face would span it and be
    // copied into both subtrees. It splits nothing; the others lie behind it.
    const bool noArea = !FinitePlane(planes[splitter]);
    const bool measured = !noArea && distances.WorthFor(work.faces.size());
    bool chainLink = noArea && distinct;
    if (measured) {
      workDone += d.Vertices.count;
      if (workDone > workBudget) return TreeGrowth::kTooMuchWork;
      const VertexDistances::Spread spread = distances.Measure(planes[splitter]);
      chainLink = distinct && distances.AllBehindBut(splitter, spread, unique);
    }
    if (chainLink) {
      // A link of a chain (a convex model gives nothing else): the list
      // without the splitter, in its order, is the back list. Only moving
      // the entries costs, far less than classifying them.
      workDone += work.faces.size() / kMovesPerClassification;
      if (workDone > workBudget) return TreeGrowth::kTooMuchWork;
      work.faces.erase(work.faces.begin() + static_cast<std::ptrdiff_t>(splitterAt));
      waiting += work.faces.size();
      if (!work.faces.empty()) {
        at.Back = new V_ObjBspNode;
        stack.push_back({std::move(work.faces), at.Back});
      }
      continue;
    }

    // Sides first, so that each list is allocated once at its final size.
    workDone += work.faces.size();
    if (workDone > workBudget) return TreeGrowth::kTooMuchWork;
    sides.resize(work.faces.size());
    size_t inFront = 0, behind = 0;
    for (size_t k = 0; k < work.faces.size(); ++k) {
      const uint32_t c = work.faces[k];
      const int side = c == splitter ? kSplitter
                       : noArea      ? kBehind
                       : measured    ? distances.SideOfFace(c)
                                     : distances.SideOfFace(c, planes[splitter]);
      sides[k] = static_cast<int8_t>(side);
      inFront += side == kInFront || side == kSpanning;
      behind += side == kBehind || side == kSpanning;
    }
    List front, back;
    front.reserve(inFront);
    back.reserve(behind);
    for (size_t k = 0; k < work.faces.size(); ++k) {
      const uint32_t c = work.faces[k];
      switch (sides[k]) {
        case kSplitter: break;
        case kInFront: front.push_back(c); break;
        case kBehind: back.push_back(c); break;
        case kSpanning:
          front.push_back(c);
          back.push_back(c);
          break;
        default: {
          at.Coplanar = new V_ObjBspFace{c, at.Coplanar, Facing(FaceNormal(d, d.Faces[c]),
                                                                splitterNormal)};
          ++records;
          break;
        }
      }
    }
    work.faces = List();
    waiting += front.size() + back.size();
    if (records > budget || waiting > budget) return TreeGrowth::kSplitTooOften;
    if (!back.empty()) {
      at.Back = new V_ObjBspNode;
      stack.push_back({std::move(back), at.Back});
    }
    if (!front.empty()) {
      at.Front = new V_ObjBspNode;
      stack.push_back({std::move(front), at.Front});
    }
  }
  return TreeGrowth::kBuilt;
}

}  // namespace

int V_ObjDscr::BuildBspNode(const V_IndexArray& candidates, const ValueArray<V_Plane>& planes,
                            V_ObjBspNode& node) {
  return GrowTree(*this, candidates, planes, node) == TreeGrowth::kBuilt;
}

int V_ObjDscr::BuildBsp() {
  Bsp.Clear();
  if (Faces.count == 0) return 1;
  ValueArray<V_Plane> planes(1);
  planes.Reserve(Faces.count);
  V_IndexArray candidates;
  candidates.Reserve(Faces.count);
  for (uint32_t i = 0; i < Faces.count; ++i) {
    planes.Add(FacePlane(*this, Faces[i]));
    candidates.Add(i);
  }
  const TreeGrowth growth = GrowTree(*this, candidates, planes, Bsp);
  if (growth == TreeGrowth::kBuilt) return 1;
  Bsp.Clear();
  if (growth == TreeGrowth::kSplitTooOften) {
    mout << vararg("V_ObjDscr::BuildBsp() -> The %u faces of %s split each other too often; "
                   "no BSP tree.\n",
                   Faces.count, Id().String());
  } else {
    mout << vararg("V_ObjDscr::BuildBsp() -> The %u faces of %s take too long to sort into a "
                   "BSP tree; no BSP tree.\n",
                   Faces.count, Id().String());
  }
  return 0;
}
