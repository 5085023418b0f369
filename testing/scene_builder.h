// Scenes of the modeller stand-in written in a few lines.
//
//   SceneBuilder s;
//   INode* crate = s.Node("Velto_Object_Crate");
//   s.Mesh("Box", crate, CubeMesh(Point3(0, 0, 0), 1.0f), At(10, 0, 0), s.Material("Wood"));
//   s.Light("Lamp", crate, 0.5f, At(0, 0, 3));
//   exporter.DoExport("crate.vod", s.Export(), nullptr);
//
// Node transforms are world transforms (the stand-in's nodes know no
// hierarchy of transforms); Offset() places a child relative to its parent.
#pragma once

#include "platform/maxsdk/maxsdk.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace velto::testing {

Matrix3 At(float x, float y, float z);
// local × the parent's node transform at time 0.
Matrix3 Offset(INode* parent, const Matrix3& local);

// Meshes. Faces are corner index triples; their material id, smoothing
// group and texture faces are left at 0 / none.
::Mesh MeshOf(const std::vector<Point3>& verts, const std::vector<std::array<int, 3>>& faces);
::Mesh TriangleMesh(const Point3& a, const Point3& b, const Point3& c);
// Vertices and no faces (trails, fire points).
::Mesh PointsMesh(const std::vector<Point3>& verts);
// An axis-aligned cube: 8 corners, 12 triangles facing outwards.
::Mesh CubeMesh(const Point3& centre, float half);
// A flat grid in the x-y plane of (nx + 1) × (ny + 1) vertices, two
// triangles per cell, with one texture vertex per vertex.
::Mesh GridMesh(int nx, int ny, float spacing);

class SceneBuilder {
public:
  SceneBuilder();

  IScene& Scene() { return scene; }
  ExpInterface* Export() { return &expInterface; }

  // An empty node (no object) under parent (the root when null).
  INode* Node(const char* name, INode* parent = nullptr, const Matrix3& world = Matrix3());
  // A node whose object is a triangle mesh.
  INode* Mesh(const char* name, INode* parent, const ::Mesh& mesh,
              const Matrix3& world = Matrix3(), Mtl* material = nullptr);
  // A node whose object makes a new triangle mesh at each conversion.
  INode* Shape(const char* name, INode* parent, const ::Mesh& mesh,
               const Matrix3& world = Matrix3(), Mtl* material = nullptr);
  INode* Light(const char* name, INode* parent, float intensity, const Matrix3& world = Matrix3());
  INode* Dummy(const char* name, INode* parent, const Matrix3& world = Matrix3());
  // The node's transform follows tm over the animated range.
  void Animate(INode* node, Interval animated, std::function<Matrix3(Ticks)> tm);

  Mtl* Material(const char* name, uint32_t requirements = 0);
  Mtl* Multi(const char* name, std::vector<Mtl*> subs);

private:
  INode* WithObject(const char* name, INode* parent, const Matrix3& world,
                    std::unique_ptr<Object> object, Mtl* material);

  IScene scene;
  ExpInterface expInterface;
};

}  // namespace velto::testing
