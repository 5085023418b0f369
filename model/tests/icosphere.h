// Convex one-part models for the BSP tests and benchmarks.
//
// MakeIcosphere: an icosahedron whose faces are split into four, `splits`
// times, its vertices pushed out to the sphere of the given radius and
// shared between faces; every face faces outwards. 20 x 4^splits faces
// (20,480 for five splits), each behind every other's plane, so its BSP tree
// is a chain of back nodes.
//
// MakePoleQuadSphere: a closed UV sphere whose bands are all stored as quads
// split in two, as a welding exporter leaves them: in each quad that meets a
// pole, one triangle names the pole twice and has no area.
#pragma once

#include "model/objdscr.h"

#include <cmath>
#include <cstdint>
#include <array>
#include <map>
#include <utility>
#include <vector>

namespace velto::model_testing {

// Appends the face (a, b, c) in the smoothing group.
inline void AddFace(V_ObjDscr& d, uint32_t a, uint32_t b, uint32_t c, uint32_t smoothing = 1) {
  V_ObjFace f;
  f.V0 = a;
  f.V1 = b;
  f.V2 = c;
  d.Faces.Add(f);
  d.Smoothing.Add(smoothing);
}

inline void MakeIcosphere(V_ObjDscr& d, int splits, double radius) {
  const double t = (1.0 + std::sqrt(5.0)) / 2.0;
  std::vector<V_Vector> points = {{-1, t, 0}, {1, t, 0},   {-1, -t, 0}, {1, -t, 0},
                                  {0, -1, t}, {0, 1, t},   {0, -1, -t}, {0, 1, -t},
                                  {t, 0, -1}, {t, 0, 1},   {-t, 0, -1}, {-t, 0, 1}};
  std::vector<std::array<uint32_t, 3>> faces = {
      {0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
      {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
      {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  for (int s = 0; s < splits; ++s) {
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;
    const auto middle = [&](uint32_t a, uint32_t b) {
      const auto key = std::minmax(a, b);
      const auto [at, made] = middles.try_emplace(key, static_cast<uint32_t>(points.size()));
      if (made) points.push_back((points[a] + points[b]) * 0.5);
      return at->second;
    };
    std::vector<std::array<uint32_t, 3>> split;
    for (const auto& [a, b, c] : faces) {
      const uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
      split.insert(split.end(), {{a, ab, ca}, {b, bc, ab}, {c, ca, bc}, {ab, bc, ca}});
    }
    faces = std::move(split);
  }
  // The model's arrays grow by one element unless reserved.
  d.Vertices.Reserve(d.Vertices.count + static_cast<uint32_t>(points.size()));
  d.Faces.Reserve(d.Faces.count + static_cast<uint32_t>(faces.size()));
  d.Smoothing.Reserve(d.Smoothing.count + static_cast<uint32_t>(faces.size()));
  for (V_Vector p : points) {
    p.Normalize();
    V_ObjVertex vertex;
    vertex.Position = p * radius;
    d.Vertices.Add(vertex);
  }
  for (const auto& [a, b, c] : faces) AddFace(d, a, b, c);
  V_ObjPart* part = new V_ObjPart;
  part->FirstVertex = 0;
  part->VertexCount = d.Vertices.count;
  d.Parts.Add(part);
}

// 2 x slices x rings faces; ring 0 is the north pole, ring `rings` the south
// pole, one vertex each.
inline void MakePoleQuadSphere(V_ObjDscr& d, uint32_t slices, uint32_t rings, double radius) {
  const double pi = 3.14159265358979323846;
  const auto add = [&](double theta, double phi) {
    V_ObjVertex v;
    v.Position = V_Vector(radius * std::sin(theta) * std::cos(phi),
                          radius * std::sin(theta) * std::sin(phi), radius * std::cos(theta));
    d.Vertices.Add(v);
  };
  add(0.0, 0.0);
  for (uint32_t i = 1; i < rings; ++i) {
    for (uint32_t j = 0; j < slices; ++j) add(pi * i / rings, 2.0 * pi * j / slices);
  }
  add(pi, 0.0);
  const uint32_t south = d.Vertices.count - 1;
  const auto at = [&](uint32_t ring, uint32_t j) {
    return ring == 0 ? 0u : ring == rings ? south : 1 + (ring - 1) * slices + j % slices;
  };
  // The quad (a, b, c, e) as (a, b, c) and (a, c, e), corners counter-clockwise
  // seen from outside.
  for (uint32_t i = 0; i < rings; ++i) {
    for (uint32_t j = 0; j < slices; ++j) {
      const uint32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), e = at(i, j + 1);
      AddFace(d, a, b, c);
      AddFace(d, a, c, e);
    }
  }
  V_ObjPart* part = new V_ObjPart;
  part->FirstVertex = 0;
  part->VertexCount = d.Vertices.count;
  d.Parts.Add(part);
}

}  // namespace velto::model_testing
