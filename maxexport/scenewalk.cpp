/*
 * Decides what each scene node means to the object exporter by its name prefix, then by what its
 * evaluated object can become. PrefixNodeFinder runs its whole walk inside the constructor, so its
 * node field is ready as soon as construction ends. ToVector and ToMatrix turn the modeller's
 * float types into the model library's doubles.
 */
#include "maxexport/scenewalk.h"

#include <cstring>

const char kObjectPrefix[] = "Velto_Object_";
const char kSkeletonName[] = "Velto_Skeleton";
const char kZeroPoseName[] = "Velto_ZeroPos";
const char kSkinName[] = "Velto_Skin";
const char kMutilationsName[] = "Velto_Mutilations";
const char kAnchorPrefix[] = "Velto_Anchor_";
const char kTrailPrefix[] = "Velto_Trail_";
const char kEdgePrefix[] = "Velto_Edge_";
const char kSpikePrefix[] = "Velto_Spike_";
const char kFirePointsPrefix[] = "V_Fire_";

unsigned int HasPrefix(const char* prefix, const char* name) {
  if (!prefix || !name) return 0;
  // Only the prefix's length is compared, so "Velto_Edge_12" matches kEdgePrefix, and an empty
  // prefix matches every name.
  return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

INode* FindChildByName(INode* parent, const V_Name& name) {
  if (!parent) return nullptr;
  for (int i = 0; i < parent->NumberOfChildren(); ++i) {
    INode* child = parent->GetChildNode(i);
    // Null children are skipped.
    if (child && name == child->GetName()) return child;
  }
  return nullptr;
}

V_Vector ToVector(const Point3& p) { return V_Vector(p.x, p.y, p.z); }

V_Matrix ToMatrix(const Matrix3& m) {
  V_Matrix out;
  for (int r = 0; r < 4; ++r) {
    const Point3 row = m.Row(r);
    out.m[r][0] = row.x;
    out.m[r][1] = row.y;
    out.m[r][2] = row.z;
    // Matrix3 rows have three entries; column 3 is filled with 0, 0, 0, 1 to give a full 4x4
    // matrix.
    out.m[r][3] = r == 3 ? 1.0 : 0.0;
  }
  return out;
}

PrefixNodeFinder::PrefixNodeFinder(IScene* s, const char* p) : scene(s), node(nullptr), prefix(p) {
  // A null scene is never walked, so node stays null.
  if (scene) scene->EnumTree(this);
}

int PrefixNodeFinder::Visit(INode* n) {
  // Every match overwrites node and the walk goes on, so the last matching node visited is the one
  // kept.
  if (HasPrefix(prefix, n->GetName())) node = n;
  return kWalkContinue;
}

NodeKind ClassifyNode(INode* node) {
  const char* name = node->GetName();
  // Names are tested first, so a marker node counts as a marker even when its object is a light or
  // a mesh.
  if (HasPrefix(kAnchorPrefix, name)) return NodeKind::Anchor;
  if (HasPrefix(kTrailPrefix, name)) return NodeKind::Trail;
  if (HasPrefix(kEdgePrefix, name)) return NodeKind::Edge;
  if (HasPrefix(kSpikePrefix, name)) return NodeKind::Spike;
  // The object is evaluated at time 0.
  Object* o = node->EvalWorldState(0, TRUE).object;
  if (!o) return NodeKind::Other;
  // A light is tested before a mesh, so an object that converts to both counts as Fire.
  if (o->CanConvertToType(omniLightClassID)) return NodeKind::Fire;
  if (o->CanConvertToType(triObjectClassID)) return NodeKind::Mesh;
  return NodeKind::Other;
}
