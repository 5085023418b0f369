// The object exporter's skinned path: one part per mesh bone of the
// skeleton, the skin's faces over the bones' vertices, and the mutilation
// masks.
//
// A bone's vertices are stored in its own frame and welded by the world
// positions of its zero-pose twin (the node of the same name at the same
// place under the zero-pose node), so that skin faces modelled on the zero
// pose find the bone vertices they belong to. Each bone reports to the step
// above it a sphere in its parent's frame that encloses it and its subtree.
#include "maxexport/scenewalk.h"
#include "maxexport/vodexport.h"

#include "maxexport/ownedlist.h"
#include "maxexport/vodexport_internal.h"

#include <algorithm>

namespace {

constexpr uint32_t kNewFaceMask = 0x80000000u;

// The bone's mesh and the mesh it is welded by: its zero-pose twin's when
// the twin is a mesh with at least as many vertices, else its own.
struct BoneMeshes {
  BoneMeshes(INode* bone, INode* zeroBone)
      : own(bone, triObjectClassID), twin(zeroBone, triObjectClassID) {}
  ConvertedObject own;
  ConvertedObject twin;
};

}  // namespace

void VodExport::ExportSkinned(INode* skeleton, INode* zeroPose, INode* skin, INode* mutilations) {
  descriptor.Parts.DeleteAll(1);
  objectInverse = Inverse(skeleton->GetNodeTM(0));
  currentTransform = objectInverse;
  descriptor.Sphere = V_Sphere(V_Vector(0.0, 0.0, 0.0), 0.0);

  for (int i = 0; i < skeleton->NumberOfChildren(); ++i) {
    INode* b = skeleton->GetChildNode(i);
    ExportBone(b, FindChildByName(zeroPose, V_Name(b->GetName())), -1);
    descriptor.Sphere = V_Sphere(descriptor.Sphere, runningSphere);
  }

  for (int i = 0; i < skin->NumberOfChildren(); ++i) ExportNodeFaces(skin->GetChildNode(i), false);

  if (!mutilations) return;
  // One mask per face, each starting at 0: faces that no mutilation face
  // marks have no bits, and a mutilations node without meshes still gives
  // every face its entry.
  descriptor.MutilationMasks.SetSize(descriptor.Faces.count, 0);
  std::fill_n(descriptor.MutilationMasks.items, descriptor.MutilationMasks.count, 0u);
  for (int i = 0; i < mutilations->NumberOfChildren(); ++i) {
    ExportNodeFaces(mutilations->GetChildNode(i), true);
  }
}

void VodExport::ExportBone(INode* bone, INode* zeroBone, int parent) {
  switch (ClassifyNode(bone)) {
    case NodeKind::Anchor: ExportAnchor(bone, parent); return;
    case NodeKind::Trail: ExportTrail(bone, parent); return;
    case NodeKind::Edge: ExportEdge(bone, parent); return;
    case NodeKind::Spike: ExportSpike(bone, parent); return;
    case NodeKind::Fire: {
      ConvertedObject light(bone, omniLightClassID);
      if (light.As<LightObject>()) ExportFire(light.As<LightObject>(), bone, parent);
      return;
    }
    case NodeKind::Other: return;  // the node and its whole subtree
    case NodeKind::Mesh: break;
  }
  BoneMeshes meshes(bone, zeroBone);
  TriObject* own = meshes.own.As<TriObject>();
  if (!own) return;

  const int k = static_cast<int>(descriptor.Parts.nelements);
  const Matrix3 boneTM = bone->GetNodeTM(0);
  auto owned = std::make_unique<V_ObjPart>(V_Name(bone->GetName()));
  V_ObjPart* part = owned.get();
  part->Local = ToMatrix(boneTM * currentTransform);
  part->Parent = parent;
  part->FirstVertex = descriptor.Vertices.count;
  part->VertexCount = 0;
  AppendOwned(descriptor.Parts, std::move(owned));

  const Matrix3 saved = currentTransform;
  currentTransform = Inverse(boneTM);

  // A twin that is missing, no mesh, or shorter than the bone cannot weld
  // it vertex by vertex: the bone is welded by its own positions.
  const Matrix3 ownTM = bone->GetObjTMAfterWSM(0);
  TriObject* twin = meshes.twin.As<TriObject>();
  if (twin && twin->mesh.numVerts >= own->mesh.numVerts) {
    const Matrix3 twinTM = zeroBone->GetObjTMAfterWSM(0);
    AddMeshVertices(&own->mesh, &ownTM, &twin->mesh, &twinTM);
  } else {
    AddMeshVertices(&own->mesh, &ownTM, &own->mesh, &ownTM);
  }

  // The bone's scale relative to the bone above moves into its vertices and
  // out of its matrix. This happens before the spheres are computed, so that
  // they bound the vertices as stored (after the scale they would miss them).
  const double sx = part->Local.GetXScale();
  const double sy = part->Local.GetYScale();
  const double sz = part->Local.GetZScale();
  for (uint32_t v = part->FirstVertex; v < part->FirstVertex + part->VertexCount; ++v) {
    V_Vector& p = descriptor.Vertices[v].Position;
    p.x *= sx;
    p.y *= sy;
    p.z *= sz;
  }
  part->Local.NormalizeRows();

  BuildSpheres();
  V_Sphere s = runningSphere;
  for (int i = 0; i < bone->NumberOfChildren(); ++i) {
    INode* c = bone->GetChildNode(i);
    ExportBone(c, FindChildByName(zeroBone, V_Name(c->GetName())), k);
    s = V_Sphere(s, runningSphere);
  }
  currentTransform = saved;

  // In the parent's frame: centred on the bone's origin, wide enough for s
  // whatever the bone's rotation.
  runningSphere = V_Sphere(part->Local.GetTranslation(), s.center.Length() + s.radius);
}

int VodExport::FindFace(const unsigned int corners[3]) {
  const uint32_t a = corners[0], b = corners[1], c = corners[2];
  for (uint32_t i = 0; i < descriptor.Faces.count; ++i) {
    const V_ObjFace& f = descriptor.Faces[i];
    if ((f.V0 == a && f.V1 == b && f.V2 == c) || (f.V0 == c && f.V1 == a && f.V2 == b) ||
        (f.V0 == b && f.V1 == c && f.V2 == a)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void VodExport::ExportMutilationFaces(Mesh* mesh, const Matrix3* tm) {
  if (!mesh) return;
  V_IndexArray& masks = descriptor.MutilationMasks;
  masks.Reserve(descriptor.Faces.count + static_cast<uint32_t>(std::max(mesh->numFaces, 0)));
  for (int f = 0; f < mesh->numFaces; ++f) {
    uint32_t corners[3];
    if (!FindCorners(mesh, f, tm, corners)) continue;
    int k = FindFace(corners);
    uint32_t mask = mesh->faces[f].smGroup;
    if (k < 0) {
      // A face the skin lacks: added with smoothing byte 0.
      AppendFace(mesh, f, corners, 0);
      k = static_cast<int>(descriptor.Faces.count - 1);
      mask |= kNewFaceMask;
    }
    // Entries for the faces added since the last one start at 0 too.
    while (masks.count < descriptor.Faces.count) masks.Add(0);
    masks[static_cast<uint32_t>(k)] = mask;
  }
}
