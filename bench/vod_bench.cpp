// Loading VOD files: the whole load (read and every derived computation) of
// one-part models of 1k, 5k and 20k faces, and the same without the BSP tree
// (the model given a second, empty part), convex (a sphere) and
// unstructured (a sphere with random bumps), beside the time to read the
// file's bytes alone; the edge builder beside a plain linear-search edge
// builder kept here only for comparison; and the BSP tree's node count and
// depth. Figures per face: the "ns_per_face" counter. IcosphereBsp: the BSP
// tree of an icosahedron split 4, 5 and 6 times (5,120, 20,480 and 81,920
// faces, radius 100000), a chain as deep as its faces, and whether it was
// built within the work allowance. FlatFacesLoad: the whole load of convex
// models with faces of no area (a corner named twice): the 16 x 8 sphere
// whose pole bands are quads (arg model=0, 256 faces, 32 without area), its
// 128 x 80 form (model=1, 20,480 faces), and the icosphere of 20,480 faces
// with and without the face {0, 0, 1} (model=2 and 3).
//
// The files live in $VELTO_BENCH_DIR (default: the current directory).
#include "base/DEBUG/message.h"
#include "bench/bench_files.h"
#include "model/objdscr.h"
#include "model/objdscr_internal.h"
#include "model/tests/icosphere.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

enum Shape : int64_t { kConvex = 0, kUnstructured = 1 };

// A sphere of radius 100 in slices x (rings + 1) latitude lines: 2 x slices x
// rings faces, facing outwards; bumps move each vertex along its radius.
void MakeSphere(V_ObjDscr& d, uint32_t slices, uint32_t rings, bool bumpy) {
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> bump(-8.0, 8.0);
  const double pi = 3.14159265358979323846;
  auto vertex = [&](double theta, double phi) {
    const double r = 100.0 + (bumpy ? bump(random) : 0.0);
    V_ObjVertex v;
    v.Position = V_Vector(r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi),
                          r * std::cos(theta));
    return d.Vertices.Add(v);
  };
  const uint32_t top = vertex(0, 0);
  for (uint32_t i = 1; i < rings; ++i) {
    for (uint32_t j = 0; j < slices; ++j) vertex(pi * i / rings, 2 * pi * j / slices);
  }
  const uint32_t bottom = vertex(pi, 0);
  auto at = [&](uint32_t ring, uint32_t j) { return 1 + (ring - 1) * slices + j % slices; };
  auto face = [&](uint32_t a, uint32_t b, uint32_t c) { velto::model_testing::AddFace(d, a, b, c); };
  for (uint32_t j = 0; j < slices; ++j) {
    face(top, at(1, j), at(1, j + 1));
    face(bottom, at(rings - 1, j + 1), at(rings - 1, j));
  }
  for (uint32_t i = 1; i + 1 < rings; ++i) {
    for (uint32_t j = 0; j < slices; ++j) {
      face(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      face(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  }
  V_ObjPart* part = new V_ObjPart("Body");
  part->VertexCount = d.Vertices.count;
  d.Parts.Add(part);
}

// Slices and rings for 1k, 5k and 20k faces.
void Dimensions(int64_t faces, uint32_t& slices, uint32_t& rings) {
  slices = faces == 1000 ? 25 : faces == 5000 ? 50 : 100;
  rings = static_cast<uint32_t>(faces / (2 * slices));
}

// With emptyPart, a second part of no vertices: the reader then splits the
// faces between the parts instead of building a BSP tree.
std::string ModelFile(int64_t shape, int64_t faces, bool emptyPart = false) {
  const std::string path = velto::bench::BenchFile(
      ("vod_bench_" + std::to_string(shape) + "_" + std::to_string(faces) +
       (emptyPart ? "_2.vod" : ".vod"))
          .c_str());
  uint32_t slices = 0, rings = 0;
  Dimensions(faces, slices, rings);
  V_ObjDscr d("Bench");
  MakeSphere(d, slices, rings, shape == kUnstructured);
  if (emptyPart) {
    V_ObjPart* part = new V_ObjPart("Empty");
    part->Parent = 0;
    part->FirstVertex = d.Vertices.count;
    d.Parts.Add(part);
  }
  V_ODataFile out(path.c_str(), 0x8000);
  out << d;
  return path;
}

void Quiet() {
  // Damaged-file and BSP messages would go to the log on every iteration.
  static const unsigned int closed = mout.CloseChannel("DefaultChannel");
  (void)closed;
}

void PerFace(benchmark::State& state, int64_t faces) {
  state.counters["faces"] = static_cast<double>(faces);
  state.counters["ns_per_face"] = benchmark::Counter(
      static_cast<double>(faces) * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                             benchmark::Counter::kInvert);
}

void TreeFigures(const V_ObjBspNode& root, uint64_t& nodes, uint64_t& depth) {
  nodes = depth = 0;
  std::vector<std::pair<const V_ObjBspNode*, uint64_t>> stack{{&root, 1}};
  while (!stack.empty()) {
    auto [node, level] = stack.back();
    stack.pop_back();
    ++nodes;
    depth = std::max(depth, level);
    if (node->Front) stack.push_back({node->Front, level + 1});
    if (node->Back) stack.push_back({node->Back, level + 1});
  }
}

// The whole load: read, normals, edges, mass, BSP tree.
void Load(benchmark::State& state) {
  Quiet();
  const std::string path = ModelFile(state.range(0), state.range(1));
  uint64_t nodes = 0, depth = 0, failed = 0;
  for (auto _ : state) {
    V_ObjDscr d;
    V_IDataFile in(path.c_str(), 0x8000);
    in >> d;
    failed += d.ReadFailed();
    state.PauseTiming();
    TreeFigures(d.Bsp, nodes, depth);
    state.ResumeTiming();
  }
  PerFace(state, state.range(1));
  state.counters["bsp_nodes"] = static_cast<double>(nodes);
  state.counters["bsp_depth"] = static_cast<double>(depth);
  state.counters["failed"] = static_cast<double>(failed);
}

// The whole load but the BSP tree: a model of two parts.
void LoadNoBsp(benchmark::State& state) {
  Quiet();
  const std::string path = ModelFile(state.range(0), state.range(1), true);
  uint64_t failed = 0;
  for (auto _ : state) {
    V_ObjDscr d;
    V_IDataFile in(path.c_str(), 0x8000);
    in >> d;
    failed += d.ReadFailed();
  }
  PerFace(state, state.range(1));
  state.counters["failed"] = static_cast<double>(failed);
}

// The file's bytes alone, through the same data file.
void ReadBytes(benchmark::State& state) {
  const std::string path = ModelFile(state.range(0), state.range(1));
  std::vector<unsigned char> bytes;
  for (auto _ : state) {
    V_IDataFile in(path.c_str(), 0x8000);
    bytes.resize(static_cast<size_t>(in.Length()));
    in.Read(bytes.data(), static_cast<unsigned int>(bytes.size()));
    benchmark::DoNotOptimize(bytes.data());
  }
  PerFace(state, state.range(1));
}

V_ObjDscr* Model(int64_t shape, int64_t faces) {
  uint32_t slices = 0, rings = 0;
  Dimensions(faces, slices, rings);
  V_ObjDscr* d = new V_ObjDscr("Bench");
  MakeSphere(*d, slices, rings, shape == kUnstructured);
  return d;
}

void Edges(benchmark::State& state) {
  V_ObjDscr* d = Model(state.range(0), state.range(1));
  for (auto _ : state) d->BuildEdges();
  PerFace(state, state.range(1));
  state.counters["edges"] = d->MeshEdges.count;
  delete d;
}

// The plain edge builder: a linear search of every edge so far, and one
// reallocation per edge added, as the straightforward form does.
void PlainBuildEdges(V_ObjDscr& d) {
  d.MeshEdges.Free();
  V_edge_planes.Free();
  V_edge_face_counts.Free();
  auto edge = [&](uint32_t a, uint32_t b, const V_Plane& plane) -> uint32_t {
    return d.AddMeshEdge(a, b, plane);
  };
  for (uint32_t i = 0; i < d.Faces.count; ++i) {
    V_ObjFace& f = d.Faces[i];
    const V_Vector& p0 = d.Vertices[f.V0].Position;
    V_Plane plane;
    plane.Set(p0, d.Vertices[f.V1].Position - p0, d.Vertices[f.V2].Position - p0);
    f.E0 = edge(f.V0, f.V1, plane);
    f.E1 = edge(f.V1, f.V2, plane);
    f.E2 = edge(f.V2, f.V0, plane);
  }
}

void PlainEdges(benchmark::State& state) {
  V_ObjDscr* d = Model(state.range(0), state.range(1));
  for (auto _ : state) PlainBuildEdges(*d);
  PerFace(state, state.range(1));
  state.counters["edges"] = d->MeshEdges.count;
  delete d;
}

void Bsp(benchmark::State& state) {
  Quiet();
  V_ObjDscr* d = Model(state.range(0), state.range(1));
  uint64_t nodes = 0, depth = 0;
  int built = 1;
  for (auto _ : state) built &= d->BuildBsp();
  TreeFigures(d->Bsp, nodes, depth);
  PerFace(state, state.range(1));
  state.counters["bsp_nodes"] = static_cast<double>(nodes);
  state.counters["bsp_depth"] = static_cast<double>(depth);
  state.counters["built"] = built;
  delete d;
}

void IcosphereBsp(benchmark::State& state) {
  Quiet();
  V_ObjDscr d("Icosphere");
  velto::model_testing::MakeIcosphere(d, static_cast<int>(state.range(0)), 100000.0);
  uint64_t nodes = 0, depth = 0;
  int built = 1;
  for (auto _ : state) built &= d.BuildBsp();
  TreeFigures(d.Bsp, nodes, depth);
  PerFace(state, d.Faces.count);
  state.counters["bsp_depth"] = static_cast<double>(depth);
  state.counters["built"] = built;
}

void FlatFacesLoad(benchmark::State& state) {
  Quiet();
  const int64_t model = state.range(0);
  V_ObjDscr d("Ball");
  if (model == 0) velto::model_testing::MakePoleQuadSphere(d, 16, 8, 100.0);
  if (model == 1) velto::model_testing::MakePoleQuadSphere(d, 128, 80, 100.0);
  if (model >= 2) velto::model_testing::MakeIcosphere(d, 5, 100000.0);
  if (model == 2) velto::model_testing::AddFace(d, 0, 0, 1);
  const std::string path =
      velto::bench::BenchFile(("vod_bench_flat_" + std::to_string(model) + ".vod").c_str());
  {
    V_ODataFile out(path.c_str(), 0x8000);
    out << d;
  }
  uint64_t nodes = 0, depth = 0, failed = 0;
  for (auto _ : state) {
    V_ObjDscr back;
    V_IDataFile in(path.c_str(), 0x8000);
    in >> back;
    failed += back.ReadFailed();
    state.PauseTiming();
    TreeFigures(back.Bsp, nodes, depth);
    state.ResumeTiming();
  }
  PerFace(state, d.Faces.count);
  state.counters["bsp_nodes"] = static_cast<double>(nodes);
  state.counters["failed"] = static_cast<double>(failed);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int64_t shape : {kConvex, kUnstructured}) {
    for (int64_t faces : {1000, 5000, 20000}) b->Args({shape, faces});
  }
  b->ArgNames({"unstructured", "faces"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(ReadBytes)->Apply(Sizes);
BENCHMARK(Load)->Apply(Sizes);
BENCHMARK(LoadNoBsp)->Apply(Sizes);
BENCHMARK(Edges)->Apply(Sizes);
BENCHMARK(PlainEdges)->Apply(Sizes);
BENCHMARK(Bsp)->Apply(Sizes);
BENCHMARK(FlatFacesLoad)->DenseRange(0, 3)->ArgName("model")->Unit(benchmark::kMillisecond);
BENCHMARK(IcosphereBsp)->DenseRange(4, 6)->ArgName("splits")->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
