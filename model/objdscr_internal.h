// Internal to the model library: the process-wide scratch tables of the
// descriptor computations and the texture-name link to the renderer device.
// Tests include it to set up and inspect that state; nothing else should.
#pragma once

#include "base/name.h"
#include "model/plane.h"
#include "model/valuearray.h"
#include "model/vector.h"

#include <cstdint>

// Per mesh edge, parallel to MeshEdges while BuildEdges runs: the plane of
// the first face seen on the edge, and 1 while every face seen since was
// coplanar with it, 2 once one was not.
extern ValueArray<V_Plane> V_edge_planes;
extern ValueArray<uint32_t> V_edge_face_counts;

// Draw's transformed vertices, kept between calls; grows to the largest
// vertex count drawn.
extern V_Vector* V_draw_vertices;
extern uint32_t V_draw_vertices_capacity;

namespace velto::model {

// The name a VOD file stores for a texture handle: the installed device's
// name for it; "" for the unknown handle or when no device is installed.
V_Name TextureNameOfHandle(uint32_t handle);
// The handle a VOD file's texture name becomes: the installed device's
// handle (0xFFFFFFFF for a name it does not know), 0 without a device.
uint32_t TextureHandleOfName(const V_Name& name);

}  // namespace velto::model
