// The object exporter: the export itself, the rigid path, meshes, welding,
// spheres, materials and faces. The markers and fires are in
// vodexport_markers.cpp.
#include "maxexport/vodexport.h"

#include "maxexport/exportfile.h"
#include "maxexport/markers.h"
#include "maxexport/ownedlist.h"
#include "maxexport/scenewalk.h"
#include "maxexport/spheres.h"
#include "maxexport/vodexport_internal.h"

#include "base/bitmap.h"
#include "base/color.h"
#include "base/datafile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The exporters alive, so that one going away can hand the device it
// replaced to an exporter installed after it (which would otherwise put a
// destroyed device back).
std::vector<VodExport*>& LiveExporters() {
  static std::vector<VodExport*> live;
  return live;
}

constexpr double kWeldTolerance = 1e-6;
constexpr double kNoVertexBeyond = 1e7;
constexpr double kLargestSphere = 450.0;

// The part that vertices and spheres are being added to.
V_ObjPart* LastPart(V_ObjDscr& d) {
  return d.Parts.nelements ? d.Parts[d.Parts.nelements - 1] : nullptr;
}

// The positions of a vertex range, for the sphere computations.
std::vector<V_Vector> RangePositions(const V_ObjDscr& d, uint32_t first, uint32_t count) {
  std::vector<V_Vector> p(count);
  for (uint32_t i = 0; i < count; ++i) p[i] = d.Vertices[first + i].Position;
  return p;
}

// Applies a new order to a table range: place n takes what was at order[n].
template <class T>
void Reorder(T* range, const std::vector<uint32_t>& order) {
  std::vector<T> old(range, range + order.size());
  for (size_t n = 0; n < order.size(); ++n) range[n] = old[order[n]];
}

}  // namespace

ConvertedObject::ConvertedObject(INode* node, Class_ID id) : original(nullptr), converted(nullptr) {
  original = node ? node->EvalWorldState(0, TRUE).object : nullptr;
  if (original && original->CanConvertToType(id)) converted = original->ConvertToType(0, id);
}

ConvertedObject::~ConvertedObject() {
  // Only what the conversion made is the exporter's to free.
  if (converted && converted != original) converted->Dispose();
}

// --- the exporter ---------------------------------------------------------------

VodExport::VodExport() : previousDevice(V_3D_raster_device) {
  V_3D_raster_device = &nullDevice;
  LiveExporters().push_back(this);
}

VodExport::~VodExport() {
  std::vector<VodExport*>& live = LiveExporters();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  for (VodExport* other : live) {
    if (other->previousDevice == &nullDevice) other->previousDevice = previousDevice;
  }
  if (V_3D_raster_device == &nullDevice) V_3D_raster_device = previousDevice;
}

void VodExport::Reset() {
  V_ObjDscr& d = descriptor;
  static_cast<V_NamedObj&>(d) = V_NamedObj(V_Name(""));
  d.Vertices.Free();
  d.Faces.Free();
  d.Smoothing.Free();
  d.MeshEdges.Free();
  d.Parts.DeleteAll(1);
  d.CrossingFaces.Free();
  d.PointLists.DeleteAll(1);
  d.Fires.DeleteAll(1);
  d.Anchors.DeleteAll(1);
  d.Edges.DeleteAll(1);
  d.Trails.DeleteAll(1);
  d.Spikes.DeleteAll(1);
  d.Bsp.Clear();
  d.MutilationMasks.Free();
  d.Sphere = V_Sphere();
  textureIndices.Free();
  materialFlags.Free();
  weldedPositions.Free();
  weldGrid.Invalidate();
  runningSphere = V_Sphere();
  nullDevice.ReleaseTextures();
}

int VodExport::DoExport(const char* path, ExpInterface* ei, Interface*, BOOL) {
  RunExport(path, [&] { Export(path, ei); }, [this] { Reset(); });
  return 1;
}

void VodExport::Export(const char* path, ExpInterface* ei) {
  ExportNodeFinder finder(ei ? ei->theScene : nullptr);
  if (!finder.node) {
    ShowExportError("El objeto a exportar debe pertenecer al grupo: Velto_Object");
    return;
  }
  Reset();
  INode* object = finder.node;
  static_cast<V_NamedObj&>(descriptor) =
      V_NamedObj(V_Name(object->GetName() + std::strlen(kObjectPrefix)));

  if (object->NumberOfChildren() == 1) {
    ExportRigid(object);
  } else {
    INode* skeleton = FindChildByName(object, kSkeletonName);
    INode* zeroPose = FindChildByName(object, kZeroPoseName);
    INode* skin = FindChildByName(object, kSkinName);
    INode* mutilations = FindChildByName(object, kMutilationsName);
    if (skeleton && skin) {
      ExportSkinned(skeleton, zeroPose ? zeroPose : skeleton, skin, mutilations);
    } else {
      ExportRigid(object);
    }
  }
  descriptor.ComputeVertexNormals();

  // The writer names each face's texture through the current device, which
  // must be this exporter's whatever the host installed meanwhile.
  // The host's device is put back however the writing ends.
  struct DeviceSwap {
    V_3DRasterDevice* const current = V_3D_raster_device;
    ~DeviceSwap() { V_3D_raster_device = current; }
  } swap;
  V_3D_raster_device = &nullDevice;
  WriteExportFile(path, [this](V_ODataFile& file) { file << descriptor; });
}

void VodExport::ExportRigid(INode* object) {
  descriptor.Parts.DeleteAll(1);
  auto part = std::make_unique<V_ObjPart>(V_Name(""));
  part->Parent = -1;
  part->FirstVertex = descriptor.Vertices.count;
  part->VertexCount = 0;
  AppendOwned(descriptor.Parts, std::move(part));

  objectInverse = Inverse(object->GetNodeTM(0));
  currentTransform = objectInverse;

  const int n = object->NumberOfChildren();
  for (int i = 0; i < n; ++i) {
    INode* c = object->GetChildNode(i);
    switch (ClassifyNode(c)) {
      case NodeKind::Anchor: ExportAnchor(c, 0); break;
      case NodeKind::Trail: ExportTrail(c, 0); break;
      case NodeKind::Edge: ExportEdge(c, 0); break;
      case NodeKind::Spike: ExportSpike(c, 0); break;
      case NodeKind::Fire: {
        ConvertedObject light(c, omniLightClassID);
        if (light.As<LightObject>()) ExportFire(light.As<LightObject>(), c, -1);
        break;
      }
      case NodeKind::Mesh: {
        ConvertedObject m(c, triObjectClassID);
        TriObject* tri = m.As<TriObject>();
        if (!tri) break;
        const Matrix3 tm = c->GetObjTMAfterWSM(0);
        AddMeshVertices(&tri->mesh, &tm, &tri->mesh, &tm);
        break;
      }
      case NodeKind::Other: break;
    }
  }

  BuildSpheres();
  descriptor.Sphere = runningSphere;

  // Faces only now: they find their corners among the welded positions,
  // which the sphere split has reordered.
  for (int i = 0; i < n; ++i) {
    INode* c = object->GetChildNode(i);
    if (ClassifyNode(c) == NodeKind::Mesh) ExportNodeFaces(c, false);
  }
}

void VodExport::ExportNodeFaces(INode* node, bool mutilation) {
  ConvertedObject m(node, triObjectClassID);
  TriObject* tri = m.As<TriObject>();
  if (!tri) return;
  ExportMaterials(node);
  const Matrix3 tm = node->GetObjTMAfterWSM(0);
  if (mutilation) {
    ExportMutilationFaces(&tri->mesh, &tm);
  } else {
    ExportFaces(&tri->mesh, &tm);
  }
}

// --- vertices and welding -------------------------------------------------------

void VodExport::AddMeshVertices(Mesh* shape, const Matrix3* shapeTM, Mesh* weldMesh,
                                const Matrix3* weldTM) {
  V_ObjPart* part = LastPart(descriptor);
  if (!part || !shape || shape->numVerts <= 0) return;
  const Matrix3 m = *shapeTM * currentTransform;
  // A weld mesh shorter than the shape welds the rest by the shape itself.
  const int weldable = weldMesh && weldTM ? weldMesh->numVerts : 0;
  descriptor.Vertices.Reserve(descriptor.Vertices.count + shape->numVerts);
  weldedPositions.Reserve(weldedPositions.count + shape->numVerts);
  for (int i = 0; i < shape->numVerts; ++i) {
    const V_Vector w = i < weldable ? ToVector(weldMesh->verts[i] * *weldTM)
                                    : ToVector(shape->verts[i] * *shapeTM);
    if (weldGrid.Nearest(w, weldedPositions.items, weldedPositions.count, kWeldTolerance) >= 0) {
      continue;
    }
    weldedPositions.Add(w);
    V_ObjVertex v;
    v.Position = ToVector(shape->verts[i] * m);
    descriptor.Vertices.Add(v);
    ++part->VertexCount;
  }
}

int VodExport::FindVertex(const V_Vector& p) {
  const int k = weldGrid.Nearest(p, weldedPositions.items, weldedPositions.count, HUGE_VAL);
  if (k < 0 || !((weldedPositions[k] - p).Length() < kNoVertexBeyond)) return -1;
  return k;
}

// --- spheres --------------------------------------------------------------------

void VodExport::ComputeSphere(V_PartSphere* s) {
  const std::vector<V_Vector> p = RangePositions(descriptor, s->First, s->Count);
  s->Sphere = RangeSphere(p.data(), s->Count);
}

void VodExport::SplitSphere(const V_PartSphere* whole, V_PartSphere* nearA,
                            V_PartSphere* nearB) {
  const V_PartSphere range = *whole;  // whole may be one of the outputs
  const std::vector<V_Vector> p = RangePositions(descriptor, range.First, range.Count);
  const RangeSplit split = SplitRange(p.data(), range.Count);
  if (split.k == 0 || split.k >= range.Count) {
    *nearA = range;
    nearB->First = range.First + range.Count;
    nearB->Count = 0;
    nearB->Sphere = V_Sphere();
    return;
  }
  Reorder(&descriptor.Vertices[range.First], split.order);
  Reorder(&weldedPositions[range.First], split.order);
  weldGrid.Invalidate();
  nearA->First = range.First;
  nearA->Count = split.k;
  nearB->First = range.First + split.k;
  nearB->Count = range.Count - split.k;
  ComputeSphere(nearA);
  ComputeSphere(nearB);
}

void VodExport::BuildSpheres() {
  V_ObjPart* part = LastPart(descriptor);
  if (!part) return;
  V_PartSphere all;
  all.First = part->FirstVertex;
  all.Count = part->VertexCount;
  // A part without vertices gets the zero sphere.
  ComputeSphere(&all);
  part->Spheres.Free();
  part->Spheres.Add(all);
  runningSphere = all.Sphere;

  uint32_t i = 0;
  while (i < part->Spheres.count) {
    if (!(part->Spheres[i].Sphere.radius > kLargestSphere)) {
      ++i;
      continue;
    }
    V_PartSphere nearA, nearB;
    SplitSphere(&part->Spheres[i], &nearA, &nearB);
    if (nearB.Count == 0) {
      ++i;  // cannot be divided: it stays as it is
      continue;
    }
    part->Spheres[i] = nearA;
    part->Spheres.Insert(nearB, i + 1);
  }
}

// --- materials and faces --------------------------------------------------------

void VodExport::ExportMaterials(INode* node) {
  textureIndices.count = 0;
  materialFlags.count = 0;
  Mtl* mtl = node ? node->GetMtl() : nullptr;
  if (!mtl) return;
  const V_BitMap none(V_BMT_Palette, 0, 0, nullptr);
  auto enter = [&](Mtl* m) {
    // An empty slot of a multi material keeps the ids of the others in place.
    textureIndices.Add(nullDevice.AddTexture(&none, V_Name(m ? m->GetName() : "")));
    materialFlags.Add(m ? static_cast<uint32_t>(m->Requirements(0)) : 0u);
  };
  if (mtl->ClassID() == multiMaterialClassID) {
    for (int i = 0; i < mtl->NumSubMtls(); ++i) enter(mtl->GetSubMtl(i));
  } else {
    enter(mtl);
  }
}

void VodExport::AppendFace(const Mesh* mesh, int f, const uint32_t corners[3],
                           unsigned char smoothing) {
  const Face& face = mesh->faces[f];
  V_ObjFace record;
  record.V0 = corners[0];
  record.V1 = corners[1];
  record.V2 = corners[2];
  V_TexMapping& t = record.TexMapping;
  if (textureIndices.count == 0) {
    // A node without a material: no texture, coordinates 0.
    t.Texture = V_3DRasterDevice::kNoTexture;
  } else {
    const uint32_t mat = std::min<uint32_t>(face.getMatID(), textureIndices.count - 1);
    t.Texture = textureIndices[mat];
    if (materialFlags[mat] & kFaceMapRequirement) {
      t.U0 = 0.0f, t.U1 = 1.0f, t.U2 = 1.0f;
      t.TV0 = 0.0f, t.TV1 = 0.0f, t.TV2 = 1.0f;
    } else if (mesh->tvFace) {
      float* u[3] = {&t.U0, &t.U1, &t.U2};
      float* v[3] = {&t.TV0, &t.TV1, &t.TV2};
      for (int k = 0; k < 3; ++k) {
        const DWORD tv = mesh->tvFace[f].corners[k];
        // A texture vertex the mesh lacks leaves the corner at 0.
        if (tv < static_cast<DWORD>(std::max(mesh->numTextureVerts, 0)) && mesh->tVerts) {
          *u[k] = mesh->tVerts[tv].x;
          *v[k] = mesh->tVerts[tv].y;
        }
      }
    }
  }
  record.Flags = 0;
  descriptor.Faces.Add(record);
  descriptor.Smoothing.Add(smoothing);
}

void VodExport::ExportFaces(Mesh* mesh, const Matrix3* tm) {
  if (!mesh || mesh->numFaces <= 0) return;
  descriptor.Faces.Reserve(descriptor.Faces.count + mesh->numFaces);
  descriptor.Smoothing.Reserve(descriptor.Smoothing.count + mesh->numFaces);
  for (int f = 0; f < mesh->numFaces; ++f) {
    uint32_t corners[3];
    if (FindCorners(mesh, f, tm, corners)) {
      AppendFace(mesh, f, corners, SmoothingNumber(mesh->faces[f].smGroup));
    }
  }
}

bool VodExport::FindCorners(const Mesh* mesh, int f, const Matrix3* tm, uint32_t corners[3]) {
  const Face& face = mesh->faces[f];
  const DWORD nv = static_cast<DWORD>(std::max(mesh->numVerts, 0));
  for (int k = 0; k < 3; ++k) {
    // A corner the mesh lacks, or one without any vertex near enough,
    // has no index: the face is left out.
    const int v = face.corners[k] < nv ? FindVertex(ToVector(mesh->verts[face.corners[k]] * *tm)) : -1;
    if (v < 0) return false;
    corners[k] = static_cast<uint32_t>(v);
  }
  return true;
}
