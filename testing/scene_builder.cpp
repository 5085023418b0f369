#include "testing/scene_builder.h"

namespace velto::testing {

Matrix3 At(float x, float y, float z) { return MakeTranslation(Point3(x, y, z)); }

// Puts local on the left of the parent's transform at time 0, so a later animation of the parent
// does not carry the child with it. For example, At(1, 0, 0) under a parent at At(10, 0, 0) gives
// the child a world translation of (11, 0, 0).
Matrix3 Offset(INode* parent, const Matrix3& local) { return local * parent->GetNodeTM(0); }

::Mesh MeshOf(const std::vector<Point3>& verts, const std::vector<std::array<int, 3>>& faces) {
  ::Mesh m;
  m.SetVertexCount(static_cast<int>(verts.size()));
  for (size_t i = 0; i < verts.size(); ++i) m.verts[i] = verts[i];
  m.SetFaceCount(static_cast<int>(faces.size()));
  for (size_t i = 0; i < faces.size(); ++i) {
    m.faces[i].SetCorners(faces[i][0], faces[i][1], faces[i][2]);
  }
  return m;
}

::Mesh TriangleMesh(const Point3& a, const Point3& b, const Point3& c) {
  return MeshOf({a, b, c}, {{0, 1, 2}});
}

::Mesh PointsMesh(const std::vector<Point3>& verts) { return MeshOf(verts, {}); }

::Mesh CubeMesh(const Point3& c, float h) {
  std::vector<Point3> v;
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i choose +h or -h on x, y and z. Corner 0 is (c.x-h, c.y-h, c.z-h) and
    // corner 7 is (c.x+h, c.y+h, c.z+h). The face triples below depend on this numbering.
    v.emplace_back(c.x + ((i & 1) ? h : -h), c.y + ((i & 2) ? h : -h), c.z + ((i & 4) ? h : -h));
  }
  // Two triangles per side, wound so that the front faces outwards.
  return MeshOf(v, {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                    {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}});
}

::Mesh GridMesh(int nx, int ny, float spacing) {
  ::Mesh m;
  const int w = nx + 1;
  m.SetVertexCount(w * (ny + 1));
  m.SetTextureVertexCount(w * (ny + 1));
  for (int y = 0; y <= ny; ++y) {
    for (int x = 0; x <= nx; ++x) {
      m.verts[y * w + x] = Point3(x * spacing, y * spacing, 0.0f);
      // Texture coordinates run from 0 to 1 across the grid, so nx and ny have to be positive
      // because they are divisors here.
      m.tVerts[y * w + x] = Point3(static_cast<float>(x) / nx, static_cast<float>(y) / ny, 0.0f);
    }
  }
  m.SetFaceCount(2 * nx * ny);
  m.SetTextureFaces(1);
  int f = 0;
  for (int y = 0; y < ny; ++y) {
    for (int x = 0; x < nx; ++x) {
      // a and b are the cell's lower corners, and c and d are the ones a row up, w vertices
      // further on. For example, nx = 2 gives w = 3, and cell (0, 0) uses vertices 0, 1, 3 and 4,
      // split along the a-d diagonal into (a, b, d) and (a, d, c).
      const DWORD a = y * w + x, b = a + 1, c = a + w, d = c + 1;
      m.faces[f].SetCorners(a, b, d);
      // Texture face f shares index f and the corner indices of its geometry face, which works
      // because there is one texture vertex per vertex.
      m.tvFace[f++] = TextureFace(a, b, d);
      m.faces[f].SetCorners(a, d, c);
      m.tvFace[f++] = TextureFace(a, d, c);
    }
  }
  return m;
}

SceneBuilder::SceneBuilder() : expInterface(&scene) {}

INode* SceneBuilder::Node(const char* name, INode* parent, const Matrix3& world) {
  INode* n = scene.AddNode(name, parent);
  n->SetNodeTM(world);
  return n;
}

INode* SceneBuilder::WithObject(const char* name, INode* parent, const Matrix3& world,
                                std::unique_ptr<Object> object, Mtl* material) {
  INode* n = Node(name, parent, world);
  // The object's ownership moves into the node.
  n->SetObject(std::move(object));
  n->SetMtl(material);
  return n;
}

INode* SceneBuilder::Mesh(const char* name, INode* parent, const ::Mesh& mesh,
                          const Matrix3& world, Mtl* material) {
  return WithObject(name, parent, world, std::make_unique<TriObject>(mesh), material);
}

INode* SceneBuilder::Shape(const char* name, INode* parent, const ::Mesh& mesh,
                           const Matrix3& world, Mtl* material) {
  return WithObject(name, parent, world, std::make_unique<ShapeObject>(mesh), material);
}

INode* SceneBuilder::Light(const char* name, INode* parent, float intensity,
                           const Matrix3& world) {
  return WithObject(name, parent, world, std::make_unique<OmniLightObject>(intensity), nullptr);
}

INode* SceneBuilder::Dummy(const char* name, INode* parent, const Matrix3& world) {
  return WithObject(name, parent, world, std::make_unique<DummyObject>(), nullptr);
}

void SceneBuilder::Animate(INode* node, Interval animated, std::function<Matrix3(Ticks)> tm) {
  node->SetNodeTMFunction(std::move(tm), animated);
}

Mtl* SceneBuilder::Material(const char* name, uint32_t requirements) {
  return scene.AddMaterial<StdMaterial>(name, requirements);
}

Mtl* SceneBuilder::Multi(const char* name, std::vector<Mtl*> subs) {
  return scene.AddMaterial<MultiMaterial>(name, std::move(subs));
}

}  // namespace velto::testing
