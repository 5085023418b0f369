// Internal to the model library: helpers shared by its geometry sources.
#pragma once

#include "model/matrix.h"

namespace velto::model {

// Writes the rotation about axis with the cosine c and the sine s into the
// 3 x 3 part of out and sets row 3 and column 3 to (0, 0, 0, 1). The axis is
// used without normalising; the middle diagonal entry is y² + (x² + z²)·c,
// which equals y²(1 − c) + c only for a unit axis. Both the axis-angle
// constructor and the quaternion's conversion build their matrix here.
void SetRotationTable(V_Matrix& out, const V_Vector& axis, double c, double s);

}  // namespace velto::model
