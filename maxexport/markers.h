// The geometry of edge and spike markers, from the points and triangles of
// a marker mesh already taken into the marker's frame.
#pragma once

#include "model/vector.h"

#include <cstdint>
#include <vector>

struct MarkerFace {
  uint32_t a, b, c;
};

// An edge marker comes from the first two faces that share their plane with
// no other face; a spike marker from the first two faces that do. Faces
// whose plane is undefined (no area, or non-finite corners) take no part in
// the pairing. Both give 0 and leave out untouched when the mesh has no two
// such faces or a face names a vertex the mesh lacks.

// out: first point P + m, second point m, third point Q (see the .cpp).
int EdgeMarkerPoints(const std::vector<V_Vector>& p, const std::vector<MarkerFace>& faces,
                     V_Vector out[3]);
// out: first point the centre C of the two faces' corners, second point the
// tip (the last vertex off the first face's plane, less C).
int SpikeMarkerPoints(const std::vector<V_Vector>& p, const std::vector<MarkerFace>& faces,
                      V_Vector out[2]);

// The face's smoothing number: 0 for no group, else 1 + the index of the
// highest set bit of the group mask (1 to 32).
unsigned char SmoothingNumber(uint32_t group);
