/*
 * Builds a four-float value as a weighted sum of two others.
 */
#include "model/float4.h"

V_Float4::V_Float4(double a, const V_Float4& p, double b, const V_Float4& q) {
  for (unsigned i = 0; i < 4; ++i) v[i] = static_cast<float>(p.v[i] * a + q.v[i] * b);
}
