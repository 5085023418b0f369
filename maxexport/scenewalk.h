// How the object exporter reads a scene: the name prefixes that mark what a
// node is, the walk that finds the object to export, the order in which a
// child's kind is decided, and the conversions from the modeller's float
// types to the model library's doubles.
#pragma once

#include "model/matrix.h"
#include "model/vector.h"
#include "platform/maxsdk/maxsdk.h"

#include "base/name.h"

extern const char kObjectPrefix[];     // "Velto_Object_"
extern const char kSkeletonName[];     // "Velto_Skeleton"
extern const char kZeroPoseName[];     // "Velto_ZeroPos"
extern const char kSkinName[];         // "Velto_Skin"
extern const char kMutilationsName[];  // "Velto_Mutilations"
extern const char kAnchorPrefix[];     // "Velto_Anchor_"
extern const char kTrailPrefix[];      // "Velto_Trail_"
extern const char kEdgePrefix[];       // "Velto_Edge_"
extern const char kSpikePrefix[];      // "Velto_Spike_"
extern const char kFirePointsPrefix[]; // "V_Fire_"

// 1 when name starts with prefix (exact case); names of any length.
unsigned int HasPrefix(const char* prefix, const char* name);

// The first child of parent, by index from 0, named exactly name; null when none.
INode* FindChildByName(INode* parent, const V_Name& name);

V_Vector ToVector(const Point3& p);
// Rows 0 to 2 the axes with 0 in column 3; row 3 the translation with 1.
V_Matrix ToMatrix(const Matrix3& m);

// Walks a scene for the last node, in the walk's order, whose name starts
// with prefix (the prefix is not copied). The walk runs in the constructor.
class PrefixNodeFinder : public ITreeEnumProc {
public:
  PrefixNodeFinder(IScene* scene, const char* prefix);
  // Notes a matching node; always continues, so the last match wins.
  int Visit(INode* node) override;

  IScene* scene;
  INode* node;

private:
  const char* prefix;
};

// The node to export: the last one whose name starts with "Velto_Object_".
class ExportNodeFinder : public PrefixNodeFinder {
public:
  explicit ExportNodeFinder(IScene* scene) : PrefixNodeFinder(scene, kObjectPrefix) {}
  int FindObjectNode(INode* n) { return Visit(n); }
};

// What a child of the object node (or a bone) is, decided in this order:
// the four marker prefixes, then an omni light, then a triangle mesh.
enum class NodeKind { Anchor, Trail, Edge, Spike, Fire, Mesh, Other };
NodeKind ClassifyNode(INode* node);
