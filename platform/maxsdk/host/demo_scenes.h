// The host's demo scenes, which follow the exporters' naming conventions.
//
// Crate: "Velto_Object_Crate", a rigid object: a wooden box, an anchor on
// its lid, a smoke trail, and a lantern (an omni light) with a flame's
// points.
//
// Arm: "Velto_Object_Arm", a skinned object: a skeleton of two bones (Upper,
// and Lower bent 30 degrees at the elbow, with a hand anchor), its zero
// pose (the arm straight), a sleeve skin over both bones, and a wound among
// the mutilations that marks one sleeve face and adds one. Beside it,
// "Velto_AnimRoot_Wave": the same two bones over 20 frames (ticks 0 to 3200),
// the upper arm rising and the elbow bending from 0 to 90 degrees.
#pragma once

#include "testing/scene_builder.h"

namespace maxsdk::host {

void BuildCrateScene(velto::testing::SceneBuilder& scene);
void BuildArmScene(velto::testing::SceneBuilder& scene);

}  // namespace maxsdk::host
