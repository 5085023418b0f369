// Near comparison of vectors for the tests of the model library.
#pragma once

#include "model/vector.h"

#include <gtest/gtest.h>

namespace velto::model_test {

inline void ExpectVector(const V_Vector& v, const V_Vector& expected, double tolerance = 0.0) {
  EXPECT_NEAR(v.x, expected.x, tolerance);
  EXPECT_NEAR(v.y, expected.y, tolerance);
  EXPECT_NEAR(v.z, expected.z, tolerance);
}

}  // namespace velto::model_test
