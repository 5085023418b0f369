// Loading crafted VOD files of about 1, 5 and 10 MB: each must load or be
// refused in time that grows about linearly with its size.
//   empty_parts: one vertex, N faces on it and N/2 parts of no vertices (every
//     face is taken by no part);
//   overlapping_parts: vertices that every part's range holds (refused);
//   tangent_faces: one part of small faces tangent to a large sphere, each
//     behind every other's plane (the BSP tree is a chain of nodes).
// Counters: the file's size in MB, its faces and whether it was refused.
//
// The files live in $VELTO_BENCH_DIR (default: the current directory).
#include "base/DEBUG/message.h"
#include "bench/bench_files.h"
#include "model/objdscr.h"
#include "model/tests/icosphere.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

enum Kind : int64_t { kEmptyParts = 0, kOverlappingParts = 1, kTangentFaces = 2 };

constexpr uint64_t kMegabyte = 1 << 20;
// Stored sizes: a vertex, a face with an empty texture name, and a named
// part with no spheres.
constexpr uint64_t kVertexBytes = 48, kFaceBytes = 44, kPartBytes = 148;

void AddFace(V_ObjDscr& d, uint32_t a, uint32_t b, uint32_t c) {
  velto::model_testing::AddFace(d, a, b, c, 0);
}

V_ObjPart* AddPart(V_ObjDscr& d, uint32_t first, uint32_t count) {
  V_ObjPart* part = new V_ObjPart;
  part->FirstVertex = first;
  part->VertexCount = count;
  d.Parts.Add(part);
  return part;
}

void EmptyParts(V_ObjDscr& d, uint64_t bytes) {
  const uint32_t faces = static_cast<uint32_t>(bytes / (kFaceBytes + kPartBytes / 2));
  d.Vertices.Add(V_ObjVertex());
  d.Faces.Reserve(faces);
  d.Smoothing.Reserve(faces);
  for (uint32_t i = 0; i < faces; ++i) AddFace(d, 0, 0, 0);
  for (uint32_t i = 0; i < faces / 2; ++i) AddPart(d, 1, 0);
}

void OverlappingParts(V_ObjDscr& d, uint64_t bytes) {
  // Half the bytes in vertices, half in parts that each hold all of them.
  const uint32_t vertices = static_cast<uint32_t>(bytes / 2 / kVertexBytes);
  const uint32_t parts = static_cast<uint32_t>(bytes / 2 / kPartBytes);
  d.Vertices.Reserve(vertices);
  d.Faces.Reserve(vertices / 3);
  d.Smoothing.Reserve(vertices / 3);
  for (uint32_t v = 0; v < vertices; ++v) {
    V_ObjVertex vertex;
    vertex.Position = V_Vector(v % 100, v / 100 % 100, v / 10000);
    d.Vertices.Add(vertex);
  }
  for (uint32_t v = 0; v + 2 < vertices; v += 3) AddFace(d, v, v + 1, v + 2);
  for (uint32_t p = 0; p < parts; ++p) AddPart(d, 0, vertices);
}

void TangentFaces(V_ObjDscr& d, uint64_t bytes) {
  // Points spread evenly over a sphere of radius 1e6; at each a triangle of
  // side about 1 in the tangent plane, facing outwards. Neighbours lie far
  // beyond the coplanar distance of each other's planes.
  const uint32_t faces = static_cast<uint32_t>(bytes / (3 * kVertexBytes + kFaceBytes));
  const double radius = 1e6, golden = 2.39996322972865332;
  d.Vertices.Reserve(3 * faces);
  d.Faces.Reserve(faces);
  d.Smoothing.Reserve(faces);
  for (uint32_t i = 0; i < faces; ++i) {
    const double z = 1.0 - 2.0 * (i + 0.5) / faces, r = std::sqrt(1.0 - z * z);
    const V_Vector n(r * std::cos(golden * i), r * std::sin(golden * i), z);
    // Two directions in the tangent plane.
    const V_Vector helper = std::fabs(n.z) < 0.9 ? V_Vector(0, 0, 1) : V_Vector(1, 0, 0);
    V_Vector u = helper.Cross(n);
    u.Normalize();
    const V_Vector w = n.Cross(u);
    const V_Vector centre = n * radius;
    const uint32_t first = d.Vertices.count;
    for (const V_Vector& corner : {centre, centre + u, centre + w}) {
      V_ObjVertex vertex;
      vertex.Position = corner;
      d.Vertices.Add(vertex);
    }
    AddFace(d, first, first + 1, first + 2);
  }
  AddPart(d, 0, d.Vertices.count);
}

std::string CraftedFile(int64_t kind, int64_t megabytes, uint32_t& faces) {
  const std::string path = velto::bench::BenchFile(
      ("vod_crafted_" + std::to_string(kind) + "_" + std::to_string(megabytes) + ".vod")
          .c_str());
  V_ObjDscr d("Crafted");
  const uint64_t bytes = static_cast<uint64_t>(megabytes) * kMegabyte;
  if (kind == kEmptyParts) {
    EmptyParts(d, bytes);
  } else if (kind == kOverlappingParts) {
    OverlappingParts(d, bytes);
  } else {
    TangentFaces(d, bytes);
  }
  faces = d.Faces.count;
  V_ODataFile out(path.c_str(), 0x8000);
  out << d;
  return path;
}

void CraftedLoad(benchmark::State& state) {
  // Damaged-file and BSP messages would go to the log on every iteration.
  static const unsigned int closed = mout.CloseChannel("DefaultChannel");
  (void)closed;
  uint32_t faces = 0;
  const std::string path = CraftedFile(state.range(0), state.range(1), faces);
  double megabytes = 0.0;
  uint64_t refused = 0;
  for (auto _ : state) {
    V_ObjDscr d;
    V_IDataFile in(path.c_str(), 0x8000);
    megabytes = static_cast<double>(in.Length()) / kMegabyte;
    in >> d;
    refused = d.ReadFailed();
  }
  state.counters["MB"] = megabytes;
  state.counters["faces"] = faces;
  state.counters["refused"] = static_cast<double>(refused);
}

BENCHMARK(CraftedLoad)
    ->ArgsProduct({{kEmptyParts, kOverlappingParts, kTangentFaces}, {1, 5, 10}})
    ->ArgNames({"kind", "MB"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(false);

}  // namespace

BENCHMARK_MAIN();
