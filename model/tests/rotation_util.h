// Helpers for the tests of rotations: a quaternion with exactly the given
// components (no normalising), the matrix of a quaternion, and exact and
// near comparisons of matrices.
#pragma once

#include "model/matrix.h"
#include "model/quaternion.h"

#include <gtest/gtest.h>

namespace velto::model_test {

inline V_Quaternion Raw(float w, float x, float y, float z) {
  V_Quaternion q;
  q.w = w;
  q.x = x;
  q.y = y;
  q.z = z;
  return q;
}

inline V_Matrix MatrixOf(const V_Quaternion& q) {
  V_Matrix m;
  q.ToMatrix(m);
  return m;
}

inline void ExpectSameMatrix(const V_Matrix& a, const V_Matrix& b) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_EQ(a.m[i][j], b.m[i][j]) << i << j;
  }
}

inline void ExpectMatrixNear(const V_Matrix& a, const V_Matrix& b, double tolerance = 1e-6) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << i << j;
  }
}

}  // namespace velto::model_test
