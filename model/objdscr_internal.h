// Internal to the model library: the process-wide scratch tables of the
// descriptor computations and the texture-name link to the renderer device.
// Tests include it to set up and inspect that state; nothing else should.
#pragma once

#include "base/name.h"
#include "model/plane.h"
#include "model/valuearray.h"
#include "model/vector.h"

#include <cstdint>
#include <vector>

// Per mesh edge, parallel to MeshEdges while BuildEdges runs: the plane of
// the first face seen on the edge, and 1 while every face seen since was
// coplanar with it, 2 once one was not.
extern ValueArray<V_Plane> V_edge_planes;
extern ValueArray<uint32_t> V_edge_face_counts;

// The BSP builder's allowance of work (faces classified and vertices
// measured) on top of 128 per face; a model that needs more is refused.
// 2^28 when the library loads; tests lower it to reach it with small models.
extern uint64_t V_bsp_work_allowance;

// Draw's transformed vertices, kept between calls; grows to the largest
// vertex count drawn.
extern V_Vector* V_draw_vertices;
extern uint32_t V_draw_vertices_capacity;

class V_ObjDscr;

namespace velto::model {

// Per vertex, the first part whose vertex range holds it, as PartOfVertex
// gives it, for every vertex at once; kNoPart for a vertex of no part.
std::vector<uint32_t> PartsOfVertices(const V_ObjDscr& d);
// True when two parts' vertex ranges share a vertex, with their indices
// (first < second); empty parts overlap nothing.
bool FindOverlappingParts(const V_ObjDscr& d, uint32_t& first, uint32_t& second);

// The name a VOD file stores for a texture handle: the installed device's
// name for it; "" for the unknown handle or when no device is installed.
V_Name TextureNameOfHandle(uint32_t handle);
// The handle a VOD file's texture name becomes: the installed device's
// handle (0xFFFFFFFF for a name it does not know), 0 without a device.
uint32_t TextureHandleOfName(const V_Name& name);

}  // namespace velto::model
