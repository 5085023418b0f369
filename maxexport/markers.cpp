#include "maxexport/markers.h"

#include "model/plane.h"

#include <bit>
#include <cmath>

namespace {

struct FacePlanes {
  std::vector<V_Plane> planes;
  // 1 for a face with no coplanar partner, 0 for one with a partner, -1 for
  // a face without a plane.
  std::vector<int> lone;
};

bool IndicesValid(const std::vector<V_Vector>& p, const std::vector<MarkerFace>& faces) {
  for (const MarkerFace& f : faces) {
    if (f.a >= p.size() || f.b >= p.size() || f.c >= p.size()) return false;
  }
  return true;
}

// Planes of every face, and which faces share a plane (|d_f - d_g| below
// distTolerance and |n_f · n_g| above normalTolerance) with an earlier or
// later face.
FacePlanes PairFaces(const std::vector<V_Vector>& p, const std::vector<MarkerFace>& faces,
                     double distTolerance, double normalTolerance) {
  FacePlanes r;
  r.planes.resize(faces.size());
  r.lone.assign(faces.size(), -1);
  for (size_t f = 0; f < faces.size(); ++f) {
    const MarkerFace& face = faces[f];
    V_Plane& plane = r.planes[f];
    plane.Set(p[face.a], p[face.b] - p[face.a], p[face.c] - p[face.a]);
    if (!std::isfinite(plane.n.x) || !std::isfinite(plane.n.y) || !std::isfinite(plane.n.z) ||
        !std::isfinite(plane.d)) {
      continue;
    }
    r.lone[f] = 1;
    for (size_t g = 0; g < f; ++g) {
      if (r.lone[g] < 0) continue;
      if (std::fabs(plane.d - r.planes[g].d) < distTolerance &&
          std::fabs(plane.n.Dot(r.planes[g].n)) > normalTolerance) {
        r.lone[f] = r.lone[g] = 0;
      }
    }
  }
  return r;
}

// The first two faces whose lone flag is want; 0 when there are fewer.
int FirstTwo(const FacePlanes& r, int want, size_t* s0, size_t* s1) {
  int found = 0;
  for (size_t f = 0; f < r.lone.size() && found < 2; ++f) {
    if (r.lone[f] != want) continue;
    (found == 0 ? *s0 : *s1) = f;
    ++found;
  }
  return found == 2;
}

}  // namespace

int EdgeMarkerPoints(const std::vector<V_Vector>& p, const std::vector<MarkerFace>& faces,
                     V_Vector out[3]) {
  if (!IndicesValid(p, faces)) return 0;
  const FacePlanes r = PairFaces(p, faces, 1e-6, 0.999999);
  size_t s0 = 0, s1 = 0;
  if (!FirstTwo(r, 1, &s0, &s1)) return 0;
  const V_Vector& a = p[faces[s0].a];
  const V_Vector& b = p[faces[s0].b];
  const V_Vector& c = p[faces[s0].c];
  const double ab = (b - a).Length(), bc = (c - b).Length(), ca = (a - c).Length();
  // The middle of the two planes along the first one's normal.
  const V_Vector m = ((r.planes[s1].d + r.planes[s0].d) * 0.5) * r.planes[s0].n;
  // P is the middle of the shortest side, Q runs from it to the opposite
  // corner; ties fall to the later case.
  V_Vector pm, q;
  if (ab < bc && ab < ca) {
    pm = 0.5 * a + 0.5 * b;
    q = c - pm;
  } else if (bc < ca) {
    pm = 0.5 * b + 0.5 * c;
    q = a - pm;
  } else {
    pm = 0.5 * c + 0.5 * a;
    q = b - pm;
  }
  out[0] = pm + m;
  out[1] = m;
  out[2] = q;
  return 1;
}

int SpikeMarkerPoints(const std::vector<V_Vector>& p, const std::vector<MarkerFace>& faces,
                      V_Vector out[2]) {
  if (!IndicesValid(p, faces)) return 0;
  const FacePlanes r = PairFaces(p, faces, 0.0005, 0.99995);
  size_t s0 = 0, s1 = 0;
  if (!FirstTwo(r, 0, &s0, &s1)) return 0;
  const MarkerFace& f0 = faces[s0];
  const MarkerFace& f1 = faces[s1];
  const V_Vector centre =
      (p[f0.a] + p[f0.b] + p[f0.c] + p[f1.a] + p[f1.b] + p[f1.c]) * (1.0 / 6.0);
  V_Vector tip;
  for (const V_Vector& v : p) {
    if (std::fabs(r.planes[s0].Distance(v)) > 1e-6) tip = v - centre;
  }
  out[0] = centre;
  out[1] = tip;
  return 1;
}

unsigned char SmoothingNumber(uint32_t group) {
  return static_cast<unsigned char>(std::bit_width(group));
}
