// Two tiny value types of the model library: four floats, and one word.
#pragma once

#include <cstdint>

class V_Float4 {
public:
  // The components are not set.
  V_Float4() = default;
  V_Float4(float c0, float c1, float c2, float c3) : v{c0, c1, c2, c3} {}
  // Component i = p[i]·a + q[i]·b, computed in double.
  V_Float4(double a, const V_Float4& p, double b, const V_Float4& q);

  float& operator[](unsigned i) { return v[i]; }
  const float& operator[](unsigned i) const { return v[i]; }

  float v[4];
};

class V_Word {
public:
  V_Word() : Value(1) {}
  explicit V_Word(unsigned v) : Value(v) {}

  uint32_t Value;
};
