/*
 * Implements the vector's compound arithmetic, cross product, length, near-zero test, blending and
 * stream form. It also converts between x-z directions and angles: the yaw constructor builds
 * (-sin yaw, 0, cos yaw), and Yaw() recovers that angle.
 */
#include "model/vector.h"

#include <cmath>

namespace {

// The angle constants are written out as the engine's own data were made with
// them; they differ from the exact values in the last digits.
constexpr double kPi = 3.14159265359;
constexpr double kHalfPi = 1.570796326795;
constexpr double kThreeHalfPi = 4.712388980385;

}  // namespace

V_Vector::V_Vector(double yaw) : x(-std::sin(yaw)), y(0.0), z(std::cos(yaw)) {}

V_Vector& V_Vector::operator*=(double s) {
  x *= s;
  y *= s;
  z *= s;
  return *this;
}

V_Vector& V_Vector::operator/=(double s) {
  x /= s;
  y /= s;
  z /= s;
  return *this;
}

V_Vector& V_Vector::operator+=(const V_Vector& b) {
  x += b.x;
  y += b.y;
  z += b.z;
  return *this;
}

V_Vector& V_Vector::operator-=(const V_Vector& b) {
  x -= b.x;
  y -= b.y;
  z -= b.z;
  return *this;
}

V_Vector V_Vector::Cross(const V_Vector& b) const {
  return V_Vector(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x);
}

double V_Vector::Length() const { return std::sqrt(SquaredLength()); }

void V_Vector::Normalize() {
  const double length = Length();
  if (length == 0.0) return;
  *this /= length;
}

int V_Vector::IsNull() const {
  const auto small = [](double v) { return v > -1e-6 && v < 1e-6; };
  return small(x) && small(y) && small(z);
}

void V_Vector::Interpolate(const V_Vector& a, double t, const V_Vector& b) {
  *this = a * t + b * (1.0 - t);
}

double V_Vector::Yaw() const {
  // Each quadrant adds a quarter-turn offset to an arctangent to keep the result in [0, 2 pi): x =
  // -1, z = 1 gives pi/2 - atan(1) = pi/4; x = 1, z = -1 gives atan(1) + pi = 5 pi/4.
  if (x < 0.0) return z >= 0.0 ? kHalfPi - std::atan(-z / x) : std::atan(z / x) + kHalfPi;
  if (x > 0.0) return z >= 0.0 ? std::atan(z / x) + kThreeHalfPi : std::atan(-x / z) + kPi;
  // With x exactly 0, the result is 0 for z > 0 and pi otherwise, so the zero vector yields pi.
  return z <= 0.0 ? kPi : 0.0;
}

double V_Vector::Pitch() const {
  const double h = std::sqrt(x * x + z * z);
  // Any level vector, the zero vector included, has pitch 0; y = 1 with h = 0 gives atan(0) - pi/2
  // = -pi/2.
  if (y == 0.0) return 0.0;
  if (y < 0.0) return kHalfPi - std::atan(-h / y);
  return std::atan(h / y) - kHalfPi;
}

V_ODataFile& operator<<(V_ODataFile& f, const V_Vector& v) { return f << v.x << v.y << v.z; }

V_IDataFile& operator>>(V_IDataFile& f, V_Vector& v) { return f >> v.x >> v.y >> v.z; }
