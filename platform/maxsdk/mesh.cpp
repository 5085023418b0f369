// Triangle meshes, objects and materials.
#include "platform/maxsdk/maxsdk.h"
#include "platform/maxsdk/maxsdk_test.h"

#include <algorithm>
#include <atomic>

namespace {

// Every Object constructor raises it and every destructor lowers it. Tests read it through
// LiveObjects to see that converted objects were disposed.
std::atomic<int> liveObjects{0};

// A new array of n elements holding the first min(n, count) of old.
template <class T>
T* Resized(T* old, int count, int n) {
  // A count of zero or less frees the array and gives null. The callers then store max(n, 0), so
  // the count and the pointer agree.
  if (n <= 0) {
    delete[] old;
    return nullptr;
  }
  // Value-initialised, so the elements past the old count are zero. For example, count 3 and n 5
  // keep three elements and zero two; n 2 keeps two.
  T* grown = new T[n]();
  if (old) std::copy(old, old + std::min(count, n), grown);
  delete[] old;
  return grown;
}

template <class T>
T* Copied(const T* from, int n) {
  // An empty or null source copies to null, so a copy of an empty mesh has no arrays.
  if (!from || n <= 0) return nullptr;
  T* to = new T[n];
  std::copy(from, from + n, to);
  return to;
}

}  // namespace

Mesh::Mesh()
    : numVerts(0), numFaces(0), numTextureVerts(0), verts(nullptr), faces(nullptr), tVerts(nullptr),
      tvFace(nullptr) {}

Mesh::Mesh(const Mesh& other) : Mesh() { CopyFrom(other); }

Mesh& Mesh::operator=(const Mesh& other) {
  // Without this check, Release would free the arrays that CopyFrom then reads.
  if (this != &other) {
    Release();
    CopyFrom(other);
  }
  return *this;
}

Mesh::~Mesh() { Release(); }

void Mesh::CopyFrom(const Mesh& other) {
  numVerts = other.numVerts;
  numFaces = other.numFaces;
  numTextureVerts = other.numTextureVerts;
  verts = Copied(other.verts, numVerts);
  faces = Copied(other.faces, numFaces);
  tVerts = Copied(other.tVerts, numTextureVerts);
  // Copied with numFaces because there is one texture face per face.
  tvFace = Copied(other.tvFace, numFaces);
}

void Mesh::Release() {
  delete[] verts;
  delete[] faces;
  delete[] tVerts;
  delete[] tvFace;
  verts = nullptr;
  faces = nullptr;
  tVerts = nullptr;
  tvFace = nullptr;
  numVerts = numFaces = numTextureVerts = 0;
}

void Mesh::SetVertexCount(int n) {
  verts = Resized(verts, numVerts, n);
  numVerts = std::max(n, 0);
}

void Mesh::SetFaceCount(int n) {
  faces = Resized(faces, numFaces, n);
  // Resized only when present, using the old numFaces, so texture faces stay parallel to faces.
  if (tvFace) tvFace = Resized(tvFace, numFaces, n);
  numFaces = std::max(n, 0);
}

void Mesh::SetTextureVertexCount(int n) {
  tVerts = Resized(tVerts, numTextureVerts, n);
  numTextureVerts = std::max(n, 0);
}

void Mesh::SetTextureFaces(int n) {
  if (n <= 0) {
    delete[] tvFace;
    tvFace = nullptr;
  } else if (!tvFace && numFaces > 0) {
    tvFace = new TextureFace[numFaces]();
  }
}

Object::Object() { ++liveObjects; }
Object::~Object() { --liveObjects; }

Object* TriObject::ConvertToType(Ticks, Class_ID id) {
  // Gives the object itself, so the caller must not Dispose a result equal to it.
  return id == triObjectClassID ? this : nullptr;
}

Class_ID ShapeObject::ClassID() { return Class_ID(0x7E54, 0); }

Object* ShapeObject::ConvertToType(Ticks, Class_ID id) {
  // Each call makes a fresh copy of the mesh that the caller must Dispose. LiveObjects counts it
  // until then.
  return id == triObjectClassID ? new TriObject(mesh) : nullptr;
}

Object* OmniLightObject::ConvertToType(Ticks, Class_ID id) {
  return id == omniLightClassID ? this : nullptr;
}

int OmniLightObject::EvalLightState(Ticks t, Interval& valid, LightState* ls) {
  ls->intens = intensityAt(t);
  // Valid only at t, since the intensity function may change at any tick.
  valid.Set(t, t);
  return 1;
}

Mtl::~Mtl() = default;

Mtl* MultiMaterial::GetSubMtl(int i) {
  return i >= 0 && i < static_cast<int>(subs.size()) ? subs[i] : nullptr;
}

uint32_t MultiMaterial::Requirements(int subMtlNum) {
  Mtl* sub = GetSubMtl(subMtlNum);
  // An index out of range gives 0. A sub-material is asked only for its own bits, index 0.
  return sub ? sub->Requirements(0) : 0;
}

namespace maxsdk::test {
int LiveObjects() { return liveObjects.load(); }
}  // namespace maxsdk::test
