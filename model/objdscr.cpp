// The object descriptor's records: construction, destruction and look-ups.
#include "model/objdscr.h"

#include <utility>
#include <vector>

float V_objdscr_version = 1.0f;

V_ObjPart::~V_ObjPart() = default;
V_ObjAnchor::~V_ObjAnchor() = default;
V_ObjEdge::~V_ObjEdge() = default;
V_ObjTrail::~V_ObjTrail() = default;
V_ObjSpike::~V_ObjSpike() = default;

void V_ObjBspNode::Clear() {
  // Children are detached before they are deleted, so each delete frees one
  // node only; the rest wait on the explicit stack.
  std::vector<V_ObjBspNode*> pending;
  // Pushes both children onto the stack and frees the coplanar list in place; the node is left
  // childless, so deleting it later makes its destructor's Clear find nothing.
  auto takeChildren = [&pending](V_ObjBspNode& node) {
    if (node.Front) pending.push_back(std::exchange(node.Front, nullptr));
    if (node.Back) pending.push_back(std::exchange(node.Back, nullptr));
    while (V_ObjBspFace* face = node.Coplanar) {
      node.Coplanar = face->Next;
      delete face;
    }
  };
  takeChildren(*this);
  while (!pending.empty()) {
    V_ObjBspNode* node = pending.back();
    pending.pop_back();
    takeChildren(*node);
    delete node;
  }
  // These are reset last so this node ends like a freshly built one.
  Splitter = 0;
  InvArea2 = 0.0;
}

V_ObjDscr::~V_ObjDscr() = default;

uint32_t V_ObjDscr::PartOfVertex(uint32_t v) const {
  // Parts are scanned in order, so with overlapping ranges the lowest index wins; parts over
  // vertices 0–9 and 10–19 give 1 for vertex 12.
  for (uint32_t i = 0; i < Parts.nelements; ++i) {
    if (Parts[i]->HoldsVertex(v)) return i;
  }
  return kNoPart;
}

unsigned char V_ObjDscr::SmoothingOfEdge(uint32_t e) const {
  for (uint32_t i = 0; i < Faces.count; ++i) {
    const V_ObjFace& face = Faces[i];
    if (face.E0 == e || face.E1 == e || face.E2 == e) {
      // Smoothing may be shorter than Faces; a face past its end counts as having no smoothing.
      return i < Smoothing.count ? Smoothing[i] : 0;
    }
  }
  return 0;
}

void V_ObjDscr::ClearDerived() {
  // Only computed data is freed; vertices, faces, parts and markers stay.
  MeshEdges.Free();
  CrossingFaces.Free();
  for (uint32_t i = 0; i < Parts.nelements; ++i) {
    Parts[i]->OwnFaces.Free();
    Parts[i]->JointFaces.Free();
  }
  Bsp.Clear();
}

namespace {

template <class T>
void SwapValues(ValueArray<T>& a, ValueArray<T>& b) {
  // Swapping the storage fields moves each buffer without copying or freeing an element.
  std::swap(a.items, b.items);
  std::swap(a.count, b.count);
  std::swap(a.step, b.step);
  std::swap(a.capacity, b.capacity);
}

template <class T>
void SwapPointers(PtrArray<T>& a, PtrArray<T>& b) {
  std::swap(a.elements, b.elements);
  std::swap(a.nelements, b.nelements);
  std::swap(a.step, b.step);
  std::swap(a.capacity, b.capacity);
  // The owns flag travels with its buffer, so each array still deletes exactly the elements it now
  // holds.
  std::swap(a.owns, b.owns);
}

}  // namespace

void V_ObjDscr::TakeContents(V_ObjDscr& other) {
  std::swap(id, other.id);
  SwapValues(Vertices, other.Vertices);
  SwapValues(Faces, other.Faces);
  SwapValues(Smoothing, other.Smoothing);
  SwapValues(MeshEdges, other.MeshEdges);
  SwapPointers(Parts, other.Parts);
  SwapValues(CrossingFaces, other.CrossingFaces);
  SwapPointers(PointLists, other.PointLists);
  SwapPointers(Fires, other.Fires);
  SwapPointers(Anchors, other.Anchors);
  SwapPointers(Edges, other.Edges);
  SwapPointers(Trails, other.Trails);
  SwapPointers(Spikes, other.Spikes);
  // Bsp is a member, so its fields are exchanged one by one; the subtrees and the coplanar list
  // change owner without any node being freed.
  std::swap(Bsp.Splitter, other.Bsp.Splitter);
  std::swap(Bsp.InvArea2, other.Bsp.InvArea2);
  std::swap(Bsp.Front, other.Bsp.Front);
  std::swap(Bsp.Back, other.Bsp.Back);
  std::swap(Bsp.Coplanar, other.Bsp.Coplanar);
  SwapValues(MutilationMasks, other.MutilationMasks);
  std::swap(Sphere, other.Sphere);
}
