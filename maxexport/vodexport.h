// The object exporter: writes the model below a node named "Velto_Object_..."
// as a VOD file.
//
// DoExport finds the node (the last one the scene walk visits), fills the
// descriptor from its children (rigid: one part; skinned: a part per bone),
// computes the vertex normals and writes the file. Everything is read at
// time 0. Vertices are welded by their world positions (within 1e-6), and
// faces find their corners by the nearest welded position, so meshes of one
// object share vertices. Each material's name is registered with the
// exporter's own null renderer device, whose handles the faces keep and
// whose names the VOD writer stores.
//
// While an exporter exists its null device is the current renderer device;
// destroying it puts back the device it replaced. Errors (no object node, a
// file that cannot be written, memory that runs out) are shown in a message
// box captioned "Error"; DoExport gives the host 1 in every case.
//
// Not thread safe; one export per exporter is the host's way, but DoExport
// starts every export from an empty descriptor, so a second one is sound.
#pragma once

#include "maxexport/nulldevice.h"
#include "maxexport/weldgrid.h"
#include "model/objdscr.h"
#include "model/sphere.h"
#include "model/valuearray.h"
#include "model/vector.h"
#include "platform/maxsdk/maxsdk.h"

#include <cstdint>
#include <string>

template <class T>
class VodExportTable : public ValueArray<T> {
public:
  VodExportTable() : ValueArray<T>(1) {}
};

class VodExport : public SceneExport {
public:
  VodExport();
  ~VodExport() override;
  VodExport(const VodExport&) = delete;
  VodExport& operator=(const VodExport&) = delete;

  // What the host shows of the exporter.
  int ExtCount() override { return 1; }
  const char* Ext(int n) override { return n == 0 ? "VOD" : ""; }
  const char* LongDesc() override { return "Velto Object Descriptor File."; }
  const char* ShortDesc() override { return "Velto File."; }
  const char* AuthorName() override { return "Velto tools"; }
  const char* MakerNotice() override { return "Velto engine tools, all rights reserved."; }
  const char* OtherMessage1() override { return ""; }
  const char* OtherMessage2() override { return ""; }
  unsigned int Version() override { return 200; }
  void ShowAbout(HWND) override {}
  // Only ei's scene is read; ip and suppressPrompts are not consulted (the
  // error boxes are shown whatever the host asks). Gives 1.
  int DoExport(const char* path, ExpInterface* ei, Interface* ip,
               BOOL suppressPrompts = FALSE) override;

  // The paths.
  void ExportRigid(INode* object);
  // zeroPose is the skeleton itself when the object has none; mutilations
  // may be null.
  void ExportSkinned(INode* skeleton, INode* zeroPose, INode* skin, INode* mutilations);
  // One node of the skeleton and, for a mesh bone, its subtree; leaves the
  // bone's report (a sphere in the parent's frame) in runningSphere.
  void ExportBone(INode* bone, INode* zeroBone, int parent);
  // The first face with the same corners in the same cyclic order; -1 when none.
  int FindFace(const unsigned int corners[3]);
  void ExportMutilationFaces(Mesh* mesh, const Matrix3* tm);

  // Meshes, welding, spheres, materials and faces.
  void AddMeshVertices(Mesh* shape, const Matrix3* shapeTM, Mesh* weldMesh,
                       const Matrix3* weldTM);
  int FindVertex(const V_Vector& p);
  void BuildSpheres();
  void ComputeSphere(V_PartSphere* s);
  // Leaves nearA as whole and nearB empty when the range cannot be divided.
  void SplitSphere(const V_PartSphere* whole, V_PartSphere* nearA, V_PartSphere* nearB);
  void ExportMaterials(INode* node);
  void ExportFaces(Mesh* mesh, const Matrix3* tm);

  // Markers and fires.
  void ExportAnchor(INode* node, int bone);
  void ExportTrail(INode* node, int bone);
  void ExportEdge(INode* node, int bone);
  void ExportSpike(INode* node, int bone);
  void ExportFire(LightObject* light, INode* node, int bone);
  void ExportFirePoints(INode* node, int bone, int fire);

  V_ObjDscr descriptor;
  Matrix3 objectInverse;
  Matrix3 currentTransform;
  NullRasterDevice nullDevice;
  VodExportTable<uint32_t> textureIndices;
  VodExportTable<uint32_t> materialFlags;
  VodExportTable<V_Vector> weldedPositions;
  V_Sphere runningSphere;

private:
  // DoExport's work; a block that cannot be had ends it with std::bad_alloc.
  void Export(const char* path, ExpInterface* ei);
  // Back to a new exporter's state: empty descriptor, tables and device names.
  void Reset();
  // The faces of a node whose object converts to a triangle mesh, with its
  // materials: as skin or rigid faces, or as mutilation faces.
  void ExportNodeFaces(INode* node, bool mutilation);
  // The descriptor vertices of mesh face f's corners (world positions by tm);
  // false when a corner has none.
  bool FindCorners(const Mesh* mesh, int f, const Matrix3* tm, uint32_t corners[3]);
  // The face record of mesh face f (corners already found) and its smoothing
  // byte, appended.
  void AppendFace(const Mesh* mesh, int f, const uint32_t corners[3], unsigned char smoothing);

  V_3DRasterDevice* previousDevice;
  WeldGrid weldGrid;
};
