/*
 * Converts between unit quaternions, axis-angle pairs and rotation matrices, and multiplies,
 * blends and streams quaternions. Each result is computed in double from the float components and
 * rounded to float through F when stored. Matrix conversion works through the angle: the trace
 * gives cos θ and the mirrored off-diagonal entries give the axis, with separate branches near 0
 * and 180 degrees, where those entries vanish. ToMatrix hands the axis, cos θ and sin θ to
 * SetRotationTable.
 */
#include "model/quaternion.h"

#include "model/matrix_internal.h"

#include <cmath>

namespace {

float F(double v) { return static_cast<float>(v); }

}  // namespace

V_Quaternion::V_Quaternion(float qw, float qx, float qy, float qz) : w(qw), x(qx), y(qy), z(qz) {
  const double dw = w, dx = x, dy = y, dz = z;
  const float length = F(std::sqrt(dw * dw + dx * dx + dy * dy + dz * dz));
  if (length > 1e-6) {
    w = F(dw / length);
    x = F(dx / length);
    y = F(dy / length);
    z = F(dz / length);
  }
}

V_Quaternion::V_Quaternion(const V_Vector& axis, double angle) {
  const double s = std::sin(angle / 2.0);
  w = F(std::cos(angle / 2.0));
  x = F(axis.x * s);
  y = F(axis.y * s);
  z = F(axis.z * s);
}

V_Quaternion::V_Quaternion(const V_Matrix& matrix) {
  const auto& m = matrix.m;
  // The trace is 1 + 2 cos θ, so t is cos θ; the identity, with trace 3, gives t = 1.
  const double t = (m[0][0] + m[1][1] + m[2][2] - 1.0) / 2.0;
  // Turns smaller than about 0.26 degrees come out as the identity, which keeps k in the general
  // branch away from zero.
  if (t > 0.99999) {
    w = 1.0f;
    x = y = z = 0.0f;
    return;
  }
  if (t < -0.99999) {
    // A half turn: w is 0 and the axis comes from the diagonal, its signs
    // from the symmetric off-diagonal sums.
    const auto root = [](double v) { return v > 0.0 ? std::sqrt(v) : 0.0; };
    // A half turn's diagonal is 2u² - 1, so (m + 1)/2 recovers each squared axis component. b uses
    // a² + m[1][1] + c², which equals b² for a unit axis. root clamps values rounded below zero to
    // 0.
    const double a = root((m[0][0] + 1.0) / 2.0);
    double c = root((m[2][2] + 1.0) / 2.0);
    double b = root(a * a + m[1][1] + c * c);
    // Signs are taken relative to a, which is kept positive. When a is near zero, c's sign is set
    // against b through m[1][2] + m[2][1], which has the sign of b·c.
    if (a > 1e-6) {
      if (m[2][0] + m[0][2] < 0.0) c = -c;
      if (m[0][1] + m[1][0] < 0.0) b = -b;
    } else if (m[1][2] + m[2][1] < 0.0) {
      c = -c;
    }
    w = 0.0f;
    x = F(a);
    y = F(b);
    z = F(c);
    return;
  }
  // k is 2 sin θ and h is sin(θ/2), so each difference of mirrored entries, divided by k and
  // scaled by h, gives one axis component times sin(θ/2).
  const double k = 2.0 * std::sqrt(1.0 - t * t);
  const double h = std::sqrt((1.0 - t) / 2.0);
  w = F(std::sqrt((1.0 + t) / 2.0));
  x = F((m[1][2] - m[2][1]) / k * h);
  y = F((m[2][0] - m[0][2]) / k * h);
  z = F((m[0][1] - m[1][0]) / k * h);
}

void V_Quaternion::ToMatrix(V_Matrix& out) const {
  // When the vector part's length is at most 1e-6, the axis falls back to x; cos θ and sin θ still
  // come from w and s.
  if (w > 0.999999) {
    out = V_Matrix();
    return;
  }
  const double dw = w, dx = x, dy = y, dz = z;
  const double s = std::sqrt(dx * dx + dy * dy + dz * dz);
  V_Vector axis(1.0, 0.0, 0.0);
  if (s > 1e-6) axis = V_Vector(dx / s, dy / s, dz / s);
  velto::model::SetRotationTable(out, axis, dw * dw - s * s, 2.0 * dw * s);
}

V_Matrix::V_Matrix(const V_Quaternion& q) { q.ToMatrix(*this); }

V_Quaternion V_Quaternion::operator-() const {
  V_Quaternion r;
  r.w = -w;
  r.x = -x;
  r.y = -y;
  r.z = -z;
  return r;
}

void V_Quaternion::Conjugate() {
  x = -x;
  y = -y;
  z = -z;
}

double V_Quaternion::DistanceSquared(const V_Quaternion& b) const {
  const double dw = static_cast<double>(w) - b.w, dx = static_cast<double>(x) - b.x;
  const double dy = static_cast<double>(y) - b.y, dz = static_cast<double>(z) - b.z;
  return dw * dw + dx * dx + dy * dy + dz * dz;
}

V_Quaternion operator*(const V_Quaternion& a, const V_Quaternion& b) {
  const double aw = a.w, ax = a.x, ay = a.y, az = a.z;
  const double bw = b.w, bx = b.x, by = b.y, bz = b.z;
  V_Quaternion r;
  r.w = F(bw * aw - bx * ax - by * ay - bz * az);
  r.x = F(bw * ax + bx * aw + by * az - bz * ay);
  r.y = F(bw * ay - bx * az + by * aw + bz * ax);
  r.z = F(bw * az + bx * ay - by * ax + bz * aw);
  return r;
}

void V_Quaternion::Nlerp(const V_Quaternion& q1, const V_Quaternion& q2, float t) {
  const double w1 = q1.w, x1 = q1.x, y1 = q1.y, z1 = q1.z;
  const double w2 = q2.w, x2 = q2.x, y2 = q2.y, z2 = q2.z;
  // dm and dp are the squared distances from q1 to q2 and to -q2; a tie uses q2 itself.
  const float dm = F((w1 - w2) * (w1 - w2) + (x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2) +
                     (z1 - z2) * (z1 - z2));
  const float dp = F((w1 + w2) * (w1 + w2) + (x1 + x2) * (x1 + x2) + (y1 + y2) * (y1 + y2) +
                     (z1 + z2) * (z1 + z2));
  const double u = F(1.0 - t);
  // q2 and -q2 are the same rotation: blend towards the nearer of the two.
  const double t2 = dm <= dp ? t : -static_cast<double>(t);
  *this = V_Quaternion(F(w1 * u + w2 * t2), F(x1 * u + x2 * t2), F(y1 * u + y2 * t2),
                       F(z1 * u + z2 * t2));
}

void V_Quaternion::Interpolate(const V_Quaternion& a, float t, const V_Quaternion& b) {
  // t weights a and 1 - t weights b, so t = 1 gives a.
  const double u = F(1.0 - t);
  const double bw = F(t * static_cast<double>(a.w) + u * b.w);
  const double bx = F(t * static_cast<double>(a.x) + u * b.x);
  const double by = F(t * static_cast<double>(a.y) + u * b.y);
  const double bz = F(t * static_cast<double>(a.z) + u * b.z);
  const double factor = F(1.0 / std::sqrt(bw * bw + bx * bx + by * by + bz * bz));
  w = F(bw * factor);
  x = F(bx * factor);
  y = F(by * factor);
  z = F(bz * factor);
}

void V_Quaternion::TwistAbout(const V_Vector& v) {
  // k is the vector part along v over w, so c = 1/(k² + 1) is cos² of the new half angle. For
  // example, (0.6, 0.8, 0, 0) with v = (1, 0, 0) gives k = 4/3, c = 0.36, w = 0.6 and x = 0.8.
  const double k = (x * v.x + y * v.y + z * v.z) / w;
  const double c = 1.0 / (k * k + 1.0);
  const double s = std::sqrt(1.0 - c);
  w = F(std::sqrt(c));
  x = F(v.x * s);
  y = F(v.y * s);
  z = F(v.z * s);
}

V_ODataFile& operator<<(V_ODataFile& f, const V_Quaternion& q) {
  return f << q.w << q.x << q.y << q.z;
}

V_IDataFile& operator>>(V_IDataFile& f, V_Quaternion& q) {
  f >> q.w >> q.x >> q.y >> q.z;
  // The stored values are normalised with the constructor's guard: a zero
  // quaternion in a file must not turn into not-a-number components.
  q = V_Quaternion(q.w, q.x, q.y, q.z);
  return f;
}
