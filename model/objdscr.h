// The object descriptor: the engine's model.
//
// A named mesh split into rigid parts (bones) with contiguous vertex ranges,
// textured triangles, per-face smoothing numbers and mutilation masks, and
// the markers the game attaches to a model (fire points, anchors, edge,
// trail and spike markers). Vertex positions and normals are held in the
// coordinates of the part that owns the vertex; a part's Local matrix takes
// them to its parent's coordinates (a root's to the model's). A face's front
// is the side towards which (P1 - P0) x (P2 - P0) points.
//
// The descriptor owns every array, element, BSP node and coplanar record
// reachable from it. It is stored as a VOD file (the stream operators at the
// end); the derived data (normals, mesh edges, masses, the faces that join
// parts, the BSP tree) are computed by the members in objdscr_compute.cpp
// and are never stored.
//
// Not thread safe: the computations share process-wide scratch tables.
#pragma once

#include "base/datafile.h"
#include "base/name.h"
#include "base/ptrarray.h"
#include "model/matrix.h"
#include "model/plane.h"
#include "model/sphere.h"
#include "model/valuearray.h"
#include "model/vector.h"
#include "resources/resource.h"

#include <cstdint>

class V_3DRasterDevice;

// The arrays of the descriptor's records: value arrays of step 1, and owning
// pointer arrays of step 16.
template <class T>
class V_ObjValues : public ValueArray<T> {
public:
  V_ObjValues() : ValueArray<T>(1) {}
};

template <class T>
class V_ObjList : public ObjPtrArray<T> {
public:
  V_ObjList() : ObjPtrArray<T>(16, 1) {}
};

template <class T>
class V_ObjNamedList : public NamedPtrArray<T> {
public:
  V_ObjNamedList() : NamedPtrArray<T>(16, 1) {}
};

// Face, edge and vertex indices.
using V_IndexArray = V_ObjValues<uint32_t>;

class V_ObjVertex {
public:
  V_Vector Position;  // part coordinates
  V_Vector Normal;    // unit length in part coordinates once computed
};

// A face's texture: a handle of the renderer device (files hold the name),
// then u at the corners V0, V1, V2 and v at the same corners.
class V_TexMapping {
public:
  uint32_t Texture = 0;
  float U0 = 0.0f, U1 = 0.0f, U2 = 0.0f;
  float TV0 = 0.0f, TV1 = 0.0f, TV2 = 0.0f;
};

class V_ObjFace {
public:
  uint32_t V0 = 0, V1 = 0, V2 = 0;  // vertex indices
  uint32_t E0 = 0, E1 = 0, E2 = 0;  // MeshEdges of V0-V1, V1-V2, V2-V0 (computed)
  V_TexMapping TexMapping;
  uint32_t Flags = 0;  // stored with the face, never interpreted here
};

class V_ObjMeshEdge {
public:
  static constexpr uint32_t kNoPart = 0xFFFFFFFFu;

  V_ObjMeshEdge() = default;
  // The two vertices in either order; the smaller is kept first.
  V_ObjMeshEdge(uint32_t a, uint32_t b, uint32_t part)
      : Part(part), VLow(a < b ? a : b), VHigh(a < b ? b : a) {}

  // Same vertex pair (the other fields are not compared).
  int operator==(const V_ObjMeshEdge& o) const { return VLow == o.VLow && VHigh == o.VHigh; }

  uint32_t Part = kNoPart;  // part holding the first vertex passed at construction
  uint32_t VLow = 0, VHigh = 0;
  double InvLength = 0.0;  // 1 / distance between the two vertex positions
  uint32_t Visible = 1;    // 0 for an edge between coplanar faces
};

class V_PartSphere {
public:
  V_Sphere Sphere;
  uint32_t First = 0, Count = 0;  // the vertex range the sphere bounds
};

class V_ObjPart : public V_NamedObj {
public:
  V_ObjPart() = default;
  explicit V_ObjPart(const V_Name& name) : V_NamedObj(name) {}
  ~V_ObjPart() override;

  int HoldsVertex(uint32_t v) const {
    return FirstVertex <= v && uint64_t{v} < uint64_t{FirstVertex} + VertexCount;
  }

  int32_t Parent = -1;  // index in Parts, -1 for a root; below the part's own index
  V_Matrix Local;       // part coordinates to the parent's
  V_ObjValues<V_PartSphere> Spheres;
  uint32_t VertexCount = 0;
  uint32_t FirstVertex = 0;
  V_IndexArray OwnFaces;    // computed: faces of the part's own vertices
  V_IndexArray JointFaces;  // computed: faces shared with the parent
  V_Matrix Inertia;         // part coordinates
  V_Matrix InverseInertia;
  double Mass = 0.0;
  V_Vector Centre;  // centre of mass, part coordinates
};

class V_ObjPoint {
public:
  V_ObjPoint() = default;
  V_ObjPoint(int32_t id, const V_Vector& position) : Id(id), Position(position) {}

  int32_t Id = 0;  // kind of point: 3 for fire points
  V_Vector Position;
};

class V_ObjPointList {
public:
  int32_t Bone = 0;  // part index
  int32_t Fire = 0;  // index in Fires
  V_ObjList<V_ObjPoint> Points;
};

class V_ObjFire {
public:
  float Intensity = 0.0f;
  float Factor = 0.0f;
  V_Vector Position;
  int32_t Bone = 0;
};

class V_ObjAnchor : public V_NamedObj {
public:
  V_ObjAnchor() = default;
  explicit V_ObjAnchor(const V_Name& name) : V_NamedObj(name) {}
  ~V_ObjAnchor() override;

  V_Matrix Frame;  // the anchor frame in its part's coordinates
  int32_t Bone = 0;
};

class V_ObjEdge : public V_NamedObj {
public:
  V_ObjEdge() = default;
  explicit V_ObjEdge(const V_Name& name) : V_NamedObj(name) {}
  ~V_ObjEdge() override;

  uint32_t Bone = 0;
  V_Vector Points[3];
};

class V_ObjTrail : public V_NamedObj {
public:
  V_ObjTrail() = default;
  explicit V_ObjTrail(const V_Name& name) : V_NamedObj(name) {}
  ~V_ObjTrail() override;

  uint32_t Bone = 0;
  V_Vector Points[2];
};

class V_ObjSpike : public V_NamedObj {
public:
  V_ObjSpike() = default;
  explicit V_ObjSpike(const V_Name& name) : V_NamedObj(name) {}
  ~V_ObjSpike() override;

  uint32_t Bone = 0;
  V_Vector Points[2];
};

// A face in the plane of a BSP node's splitting face.
struct V_ObjBspFace {
  uint32_t FaceIndex = 0;
  V_ObjBspFace* Next = nullptr;
  double Facing = 0.0;  // 1.0 facing as the splitting face, -1.0 facing away
};

class V_ObjBspNode {
public:
  V_ObjBspNode() = default;
  // Frees the subtrees and the coplanar list without recursing, so a tree
  // as deep as its face count is freed safely.
  ~V_ObjBspNode() { Clear(); }
  V_ObjBspNode(const V_ObjBspNode&) = delete;
  V_ObjBspNode& operator=(const V_ObjBspNode&) = delete;

  // Back to a node of no face: splitter 0, no children, no coplanar faces.
  void Clear();

  uint32_t Splitter = 0;     // index of the splitting face
  double InvArea2 = 0.0;     // 1 / |(P1 - P0) x (P2 - P0)| of that face
  V_ObjBspNode* Front = nullptr;     // owned
  V_ObjBspNode* Back = nullptr;      // owned
  V_ObjBspFace* Coplanar = nullptr;  // owned list
};

class V_ObjDscr : public V_Resource {
public:
  static constexpr unsigned short kType = 1;
  static constexpr uint32_t kNoPart = 0xFFFFFFFFu;

  V_ObjDscr() = default;
  explicit V_ObjDscr(const V_Name& name) : V_Resource(name) {}
  ~V_ObjDscr() override;

  unsigned short GetType() const override { return kType; }
  uint32_t GetChecksum() const override { return 0; }
  uint32_t GetSize() const override { return 0; }

  // The first part whose vertex range holds v; kNoPart when none.
  uint32_t PartOfVertex(uint32_t v) const;
  // The smoothing number of the first face that uses mesh edge e; 0 when no
  // face does (or the face has no smoothing byte).
  unsigned char SmoothingOfEdge(uint32_t e) const;

  // 1 when the last read into this descriptor found the file damaged; the
  // descriptor then holds what it held before that read.
  unsigned int ReadFailed() const { return readFailed; }

  // Derived data (objdscr_compute.cpp).
  void ComputeVertexNormals();
  // Rebuilds MeshEdges and each face's E0..E2 (the old edges are dropped).
  void BuildEdges();
  uint32_t AddMeshEdge(uint32_t a, uint32_t b, const V_Plane& facePlane);
  void ComputeMass();
  // Rebuilds the parts' OwnFaces and JointFaces and CrossingFaces.
  void SplitCrossingFaces();
  // Rebuilds the tree under Bsp. Returns 0 (and leaves the tree empty, with
  // a message on mout) when the faces split each other so often that the
  // tree would outgrow the memory a model of this size may take.
  int BuildBsp();
  // Builds the tree of the candidate faces under node, in place of whatever
  // the node held (nothing for no candidates); 0 as for BuildBsp.
  int BuildBspNode(const V_IndexArray& candidates, const ValueArray<V_Plane>& planes,
                   V_ObjBspNode& node);
  int ClassifyFace(const V_ObjFace& face, const V_Plane& plane) const;
  // candidates must hold at least one face.
  uint32_t ChooseSplitter(const V_IndexArray& candidates);

  // Draws the front faces flat into the rectangle (objdscr_draw.cpp).
  void Draw(V_3DRasterDevice* device, float x0, float y0, float x1, float y1, float scale,
            int shadow);

  V_ObjValues<V_ObjVertex> Vertices;  // grouped by part
  V_ObjValues<V_ObjFace> Faces;
  V_ObjValues<unsigned char> Smoothing;  // per face: 0 none, else 1 + highest group bit
  V_ObjValues<V_ObjMeshEdge> MeshEdges;  // computed
  V_ObjNamedList<V_ObjPart> Parts;       // parents before children
  V_IndexArray CrossingFaces;            // computed: faces no part claims
  V_ObjList<V_ObjPointList> PointLists;
  V_ObjList<V_ObjFire> Fires;
  V_ObjNamedList<V_ObjAnchor> Anchors;
  V_ObjNamedList<V_ObjEdge> Edges;
  V_ObjNamedList<V_ObjTrail> Trails;
  V_ObjNamedList<V_ObjSpike> Spikes;
  V_ObjBspNode Bsp;  // root of the BSP tree of a one-part model
  V_IndexArray MutilationMasks;  // empty or one word per face
  V_Sphere Sphere;               // bounds the whole model

private:
  friend V_IDataFile& operator>>(V_IDataFile& file, V_ObjDscr& d);
  friend class V_ObjDscrReader;

  // The edge-building steps shared by AddMeshEdge and BuildEdges.
  uint32_t AppendMeshEdge(uint32_t a, uint32_t b, uint32_t part, const V_Plane& facePlane);
  void MeetMeshEdge(uint32_t i, const V_Plane& facePlane);
  // Drops every derived list (edges, face lists, the BSP tree).
  void ClearDerived();
  // Exchanges every field but the read flag with other.
  void TakeContents(V_ObjDscr& other);

  unsigned int readFailed = 0;
};

inline void Swap(V_Vector& a, V_Vector& b) {
  const V_Vector t = a;
  a = b;
  b = t;
}

inline void Swap(V_ObjVertex& a, V_ObjVertex& b) {
  const V_ObjVertex t = a;
  a = b;
  b = t;
}

// The layout of part records in VOD files: at exactly 2.0 parts are stored
// with their names, at any other value without. The top-level operators set
// it (1.0 when the library loads).
extern float V_objdscr_version;

// The running position of the BSP splitter choice; never reset, so a
// model's tree depends on the trees built before it in the process.
extern uint32_t V_bsp_counter;

// VOD stream forms. The element operators stream one record in the file's
// field order; the texture mapping goes through the installed renderer
// device (a name in the file, a handle in memory).
V_ODataFile& operator<<(V_ODataFile& f, const V_ObjVertex& v);
V_IDataFile& operator>>(V_IDataFile& f, V_ObjVertex& v);
V_ODataFile& operator<<(V_ODataFile& f, const V_ObjFace& face);
V_IDataFile& operator>>(V_IDataFile& f, V_ObjFace& face);
V_ODataFile& operator<<(V_ODataFile& f, const V_ObjMeshEdge& e);
V_IDataFile& operator>>(V_IDataFile& f, V_ObjMeshEdge& e);
V_ODataFile& operator<<(V_ODataFile& f, const V_PartSphere& s);
V_IDataFile& operator>>(V_IDataFile& f, V_PartSphere& s);
V_ODataFile& operator<<(V_ODataFile& f, const V_ObjPart& p);
V_IDataFile& operator>>(V_IDataFile& f, V_ObjPart& p);
V_ODataFile& operator<<(V_ODataFile& f, const V_ObjPoint& p);
V_IDataFile& operator>>(V_IDataFile& f, V_ObjPoint& p);
V_ODataFile& operator<<(V_ODataFile& f, const V_ObjPointList& l);
V_IDataFile& operator>>(V_IDataFile& f, V_ObjPointList& l);
V_ODataFile& operator<<(V_ODataFile& f, const V_ObjFire& fire);
V_IDataFile& operator>>(V_IDataFile& f, V_ObjFire& fire);
V_ODataFile& operator<<(V_ODataFile& f, const V_ObjAnchor& a);
V_IDataFile& operator>>(V_IDataFile& f, V_ObjAnchor& a);
V_ODataFile& operator<<(V_ODataFile& f, const V_ObjEdge& e);
V_IDataFile& operator>>(V_IDataFile& f, V_ObjEdge& e);
V_ODataFile& operator<<(V_ODataFile& f, const V_ObjTrail& t);
V_IDataFile& operator>>(V_IDataFile& f, V_ObjTrail& t);
V_ODataFile& operator<<(V_ODataFile& f, const V_ObjSpike& s);
V_IDataFile& operator>>(V_IDataFile& f, V_ObjSpike& s);

// The writer: the whole descriptor, with level 4.
V_ODataFile& operator<<(V_ODataFile& f, const V_ObjDscr& d);
// The reader, which also computes the derived data and takes part 0's mass
// from the parameter table. A damaged file (a count beyond the bytes left,
// an index out of range, a file that ends early) is reported on mout, sets
// ReadFailed() and leaves the descriptor as it was.
V_IDataFile& operator>>(V_IDataFile& f, V_ObjDscr& d);
