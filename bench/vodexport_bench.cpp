// The object exporter on a flat grid mesh of 2,500 and 10,000 vertices
// (spacing 10, so its part sphere is split many times): the exporter's
// welding, sphere split and face lookup (spatial hash, stable sort, pruned
// widest-pair search), beside the plain algorithm kept here (every welded
// position scanned for each vertex and corner, every pair for the widest,
// a bubble sort). Both give the same vertices, spheres and faces; the
// benchmark checks that before it times them. A whole export (DoExport,
// with normals and the file) is timed too.
#include "bench/bench_files.h"
#include "maxexport/spheres.h"
#include "maxexport/vodexport.h"
#include "testing/scene_builder.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using velto::testing::GridMesh;

// The lists both algorithms produce, which Same compares whole; each sphere is a (first, count)
// range over vertices.
struct Geometry {
  std::vector<V_Vector> vertices;
  std::vector<std::array<uint32_t, 2>> spheres;  // first, count
  std::vector<std::array<uint32_t, 3>> faces;
};

V_Vector ToV(const Point3& p) { return V_Vector(p.x, p.y, p.z); }

// --- the plain algorithm ----------------------------------------------------------

int PlainFind(const std::vector<V_Vector>& welded, const V_Vector& p) {
  double best = 1e7;
  int index = -1;
  for (size_t i = 0; i < welded.size(); ++i) {
    const double d = (welded[i] - p).Length();
    if (d < best) {
      index = static_cast<int>(i);
      best = d;
    }
  }
  return index;
}

Geometry PlainExport(const Mesh& mesh, const Matrix3& tm) {
  Geometry g;
  std::vector<V_Vector> welded;
  for (int i = 0; i < mesh.numVerts; ++i) {
    const V_Vector w = ToV(mesh.verts[i] * tm);
    const int k = PlainFind(welded, w);
    // A position within 1e-6 of its nearest welded one is dropped, so shared grid points become
    // one vertex; welded and g.vertices grow together, so their indices match.
    if (k != -1 && (w - welded[k]).Length() <= 1e-6) continue;
    welded.push_back(w);
    g.vertices.push_back(w);  // the object frame is the world here
  }
  g.spheres.push_back({0, static_cast<uint32_t>(g.vertices.size())});
  std::vector<double> radius = {RangeSphere(g.vertices.data(), g.spheres[0][1]).radius};
  // i only advances past a sphere whose radius is not above 450; after a split the shrunk sphere i
  // is tested again, so halves are split until each fits.
  for (size_t i = 0; i < g.spheres.size();) {
    if (!(radius[i] > 450.0)) {
      ++i;
      continue;
    }
    const auto [first, count] = g.spheres[i];
    // Both lists get the split order, so the face lookup below returns indices into the reordered
    // vertices.
    const RangeSplit s = SplitRangePlain(&g.vertices[first], count);
    std::vector<V_Vector> old(g.vertices.begin() + first, g.vertices.begin() + first + count);
    for (uint32_t n = 0; n < count; ++n) {
      g.vertices[first + n] = old[s.order[n]];
      welded[first + n] = old[s.order[n]];
    }
    // For example {0, 2500} with s.k 1250 becomes {0, 1250} followed by {1250, 1250}; radius stays
    // parallel to spheres.
    g.spheres[i] = {first, s.k};
    g.spheres.insert(g.spheres.begin() + i + 1, {first + s.k, count - s.k});
    radius[i] = RangeSphere(&g.vertices[first], s.k).radius;
    radius.insert(radius.begin() + i + 1, RangeSphere(&g.vertices[first + s.k], count - s.k).radius);
  }
  for (int f = 0; f < mesh.numFaces; ++f) {
    std::array<uint32_t, 3> c;
    // Each corner is found again by position, so corners on a shared point get the same welded
    // index.
    for (int k = 0; k < 3; ++k) c[k] = PlainFind(welded, ToV(mesh.verts[mesh.faces[f].corners[k]] * tm));
    g.faces.push_back(c);
  }
  return g;
}

// --- the exporter -------------------------------------------------------------------

Geometry ExporterGeometry(VodExport& e, Mesh& mesh, const Matrix3& tm) {
  // The part starts at vertex 0 and is added before the vertices; the three calls run in the plain
  // algorithm's order, because faces refer to the welded and split vertex order.
  V_ObjPart* part = new V_ObjPart(V_Name(""));
  part->FirstVertex = 0;
  e.descriptor.Parts.Add(part);
  e.AddMeshVertices(&mesh, &tm, &mesh, &tm);
  e.BuildSpheres();
  e.ExportFaces(&mesh, &tm);
  Geometry g;
  for (uint32_t i = 0; i < e.descriptor.Vertices.count; ++i) {
    g.vertices.push_back(e.descriptor.Vertices[i].Position);
  }
  for (uint32_t i = 0; i < part->Spheres.count; ++i) {
    g.spheres.push_back({part->Spheres[i].First, part->Spheres[i].Count});
  }
  for (uint32_t i = 0; i < e.descriptor.Faces.count; ++i) {
    const V_ObjFace& f = e.descriptor.Faces[i];
    g.faces.push_back({f.V0, f.V1, f.V2});
  }
  return g;
}

// side vertices per edge: side 50 asks for 49 by 49 cells, giving 2,500 vertices.
Mesh Grid(int side) { return GridMesh(side - 1, side - 1, 10.0f); }

bool Same(const Geometry& a, const Geometry& b) {
  // Spheres and faces compare as whole arrays; vertices compare one by one with V_Vector's
  // operator.
  if (a.vertices.size() != b.vertices.size() || a.spheres != b.spheres || a.faces != b.faces) {
    return false;
  }
  for (size_t i = 0; i < a.vertices.size(); ++i) {
    if (!(a.vertices[i] == b.vertices[i])) return false;
  }
  return true;
}

void CheckSame(int side) {
  // Sides already compared, so each side is checked once per process rather than once per
  // benchmark run; a difference aborts before any timing.
  static std::vector<int> checked;
  for (int s : checked) {
    if (s == side) return;
  }
  Mesh mesh = Grid(side);
  const Matrix3 tm;
  VodExport e;
  if (!Same(ExporterGeometry(e, mesh, tm), PlainExport(mesh, tm))) {
    std::fprintf(stderr, "the exporter and the plain algorithm differ at side %d\n", side);
    std::abort();
  }
  checked.push_back(side);
}

void BM_ExporterGeometry(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  CheckSame(side);
  Mesh mesh = Grid(side);
  const Matrix3 tm;
  for (auto _ : state) {
    // A fresh exporter each iteration, since ExporterGeometry adds a part and vertices to its
    // descriptor.
    VodExport e;
    benchmark::DoNotOptimize(ExporterGeometry(e, mesh, tm).faces.size());
  }
  state.counters["vertices"] = mesh.numVerts;
  state.counters["faces"] = mesh.numFaces;
}

void BM_PlainGeometry(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  CheckSame(side);
  Mesh mesh = Grid(side);
  const Matrix3 tm;
  // The faces' size is kept alive so the whole plain export cannot be optimised away.
  for (auto _ : state) benchmark::DoNotOptimize(PlainExport(mesh, tm).faces.size());
  state.counters["vertices"] = mesh.numVerts;
  state.counters["faces"] = mesh.numFaces;
}

void BM_WholeExport(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  velto::testing::SceneBuilder scene;
  INode* o = scene.Node("Velto_Object_Grid");
  scene.Mesh("grid", o, Grid(side), Matrix3(), scene.Material("Stone"));
  const std::string path = velto::bench::BenchFile("vodexport_bench.vod");
  for (auto _ : state) {
    VodExport e;
    e.DoExport(path.c_str(), scene.Export(), nullptr, TRUE);
  }
  // The vertex count is derived from side here; the grid itself lives in the scene.
  state.counters["vertices"] = side * side;
}

BENCHMARK(BM_ExporterGeometry)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
// One iteration per size, as every vertex and corner scans every welded position.
BENCHMARK(BM_PlainGeometry)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WholeExport)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
