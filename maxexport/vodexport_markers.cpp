// The object exporter's markers and fires: anchors from a node's transform,
// trails, edges and spikes from a marker mesh, fires from omni lights and
// their point lists from the lights' "V_Fire_" children. Every position is
// taken into the frame that currentTransform selects.
#include "maxexport/markers.h"
#include "maxexport/ownedlist.h"
#include "maxexport/scenewalk.h"
#include "maxexport/vodexport.h"
#include "maxexport/vodexport_internal.h"

#include <cstring>
#include <vector>

namespace {

// The marker mesh's vertices in the frame of currentTransform, and its faces.
struct MarkerMesh {
  std::vector<V_Vector> points;
  std::vector<MarkerFace> faces;
};

bool ReadMarkerMesh(INode* node, const Matrix3& currentTransform, MarkerMesh* out) {
  ConvertedObject m(node, triObjectClassID);
  const TriObject* tri = m.As<TriObject>();
  if (!tri) return false;
  const Mesh& mesh = tri->mesh;
  const Matrix3 tm = node->GetObjTMAfterWSM(0) * currentTransform;
  for (int i = 0; i < mesh.numVerts; ++i) out->points.push_back(ToVector(mesh.verts[i] * tm));
  for (int f = 0; f < mesh.numFaces; ++f) {
    const DWORD* v = mesh.faces[f].corners;
    out->faces.push_back(MarkerFace{v[0], v[1], v[2]});
  }
  return true;
}

}  // namespace

void VodExport::ExportAnchor(INode* node, int bone) {
  const char* name = node->GetName();
  const size_t skip = HasPrefix(kAnchorPrefix, name) ? std::strlen(kAnchorPrefix) : 0;
  auto anchor = std::make_unique<V_ObjAnchor>(V_Name(name + skip));
  anchor->Frame = ToMatrix(node->GetNodeTM(0) * currentTransform);
  anchor->Bone = bone;
  AppendOwned(descriptor.Anchors, std::move(anchor));
}

void VodExport::ExportTrail(INode* node, int bone) {
  MarkerMesh m;
  if (!ReadMarkerMesh(node, currentTransform, &m) || m.points.size() < 2) return;
  auto trail = std::make_unique<V_ObjTrail>(V_Name(""));
  trail->Bone = static_cast<uint32_t>(bone);
  trail->Points[0] = m.points[0];
  trail->Points[1] = m.points[1] - m.points[0];
  AppendOwned(descriptor.Trails, std::move(trail));
}

void VodExport::ExportEdge(INode* node, int bone) {
  MarkerMesh m;
  V_Vector points[3];
  // A mesh without two faces of planes of their own has no edge: skipped.
  if (!ReadMarkerMesh(node, currentTransform, &m) || !EdgeMarkerPoints(m.points, m.faces, points)) {
    return;
  }
  auto edge = std::make_unique<V_ObjEdge>(V_Name(""));
  edge->Bone = static_cast<uint32_t>(bone);
  for (int i = 0; i < 3; ++i) edge->Points[i] = points[i];
  AppendOwned(descriptor.Edges, std::move(edge));
}

void VodExport::ExportSpike(INode* node, int bone) {
  MarkerMesh m;
  V_Vector points[2];
  // A mesh without two faces that share a plane has no spike: skipped.
  if (!ReadMarkerMesh(node, currentTransform, &m) ||
      !SpikeMarkerPoints(m.points, m.faces, points)) {
    return;
  }
  auto spike = std::make_unique<V_ObjSpike>(V_Name(""));
  spike->Bone = static_cast<uint32_t>(bone);
  spike->Points[0] = points[0];
  spike->Points[1] = points[1];
  AppendOwned(descriptor.Spikes, std::move(spike));
}

void VodExport::ExportFire(LightObject* light, INode* node, int bone) {
  auto owned = std::make_unique<V_ObjFire>();
  V_ObjFire* fire = owned.get();
  const int index = static_cast<int>(AppendOwned(descriptor.Fires, std::move(owned)));
  LightState state;
  Interval valid;
  light->EvalLightState(0, valid, &state);
  fire->Intensity = state.intens;
  fire->Factor = 0.03125f;
  fire->Position = ToVector((Point3(0, 0, 0) * node->GetObjTMAfterWSM(0)) * currentTransform);
  fire->Bone = bone;
  runningSphere = V_Sphere(fire->Position, 0.0);
  for (int i = 0; i < node->NumberOfChildren(); ++i) {
    INode* child = node->GetChildNode(i);
    if (HasPrefix(kFirePointsPrefix, child->GetName())) ExportFirePoints(child, bone, index);
  }
}

void VodExport::ExportFirePoints(INode* node, int bone, int fire) {
  ConvertedObject m(node, triObjectClassID);
  const TriObject* tri = m.As<TriObject>();
  if (!tri) return;
  auto list = std::make_unique<V_ObjPointList>();
  list->Bone = bone;
  list->Fire = fire;
  const Matrix3 tm = node->GetObjTMAfterWSM(0) * currentTransform;
  const Mesh& mesh = tri->mesh;
  for (int i = 0; i < mesh.numVerts; ++i) {
    AppendOwned(list->Points, std::make_unique<V_ObjPoint>(3, ToVector(mesh.verts[i] * tm)));
  }
  AppendOwned(descriptor.PointLists, std::move(list));
}
