// Points, matrices and the host's clock settings.
#include "platform/maxsdk/maxsdk.h"
#include "platform/maxsdk/maxsdk_test.h"

#include <atomic>
#include <cmath>

float Point3::Length() const { return std::sqrt(x * x + y * y + z * z); }

// The default is the identity, so MakeTranslation, MakeScale and the rotations only overwrite the
// rows they change and keep the rest as identity rows.
Matrix3::Matrix3() { SetIdentity(); }

Matrix3::Matrix3(const Point3& r0, const Point3& r1, const Point3& r2, const Point3& r3)
    : rows{r0, r1, r2, r3} {}

void Matrix3::SetIdentity() {
  rows[0] = Point3(1.0f, 0.0f, 0.0f);
  rows[1] = Point3(0.0f, 1.0f, 0.0f);
  rows[2] = Point3(0.0f, 0.0f, 1.0f);
  // A zero translation row: the identity moves no point.
  rows[3] = Point3(0.0f, 0.0f, 0.0f);
}

// The point is the row (x, y, z, 1), so row 3 is added unscaled. For example, (1, 2, 3) times the
// identity with translation (10, 0, 0) gives (11, 2, 3).
Point3 operator*(const Point3& p, const Matrix3& m) {
  const Point3* r = m.rows;
  return Point3(p.x * r[0].x + p.y * r[1].x + p.z * r[2].x + r[3].x,
                p.x * r[0].y + p.y * r[1].y + p.z * r[2].y + r[3].y,
                p.x * r[0].z + p.y * r[1].z + p.z * r[2].z + r[3].z);
}

Matrix3 Matrix3::operator*(const Matrix3& b) const {
  Matrix3 out;
  // Axis rows carry no translation; the translation row is a point.
  for (int i = 0; i < 3; ++i) {
    const Point3& r = rows[i];
    out.rows[i] = Point3(r.x * b.rows[0].x + r.y * b.rows[1].x + r.z * b.rows[2].x,
                         r.x * b.rows[0].y + r.y * b.rows[1].y + r.z * b.rows[2].y,
                         r.x * b.rows[0].z + r.y * b.rows[1].z + r.z * b.rows[2].z);
  }
  // The translation row goes through b as a point: b's axes act on it and b's translation is
  // added. For example, translate (1, 0, 0) then scale 2 gives the row (2, 0, 0).
  out.rows[3] = rows[3] * b;
  return out;
}

int Matrix3::operator==(const Matrix3& b) const {
  return rows[0] == b.rows[0] && rows[1] == b.rows[1] && rows[2] == b.rows[2] &&
         rows[3] == b.rows[3];
}

Matrix3 Inverse(const Matrix3& m) {
  const Point3* r = m.rows;
  // The 3x3 part by its adjugate, in double to keep float rounding small.
  const double a = r[0].x, b = r[0].y, c = r[0].z;
  const double d = r[1].x, e = r[1].y, f = r[1].z;
  const double g = r[2].x, h = r[2].y, i = r[2].z;
  // A, B and C are the cofactors of the first row; det is their expansion along it.
  const double A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  const double det = a * A + b * B + c * C;
  // A zero det makes inv infinite, and so every element is non-finite.
  const double inv = 1.0 / det;
  Matrix3 out;
  // The adjugate (transposed cofactors) times 1/det, each element rounded to float once by
  // Point3's constructor.
  out.rows[0] = Point3(A * inv, -(b * i - c * h) * inv, (b * f - c * e) * inv);
  out.rows[1] = Point3(B * inv, (a * i - c * g) * inv, -(a * f - c * d) * inv);
  out.rows[2] = Point3(C * inv, -(a * h - b * g) * inv, (a * e - b * d) * inv);
  const double tx = r[3].x, ty = r[3].y, tz = r[3].z;
  // The inverse translation is -t times the inverted 3x3 part. For example, translate (5, 0, 0)
  // inverts to (-5, 0, 0).
  out.rows[3] = Point3(-(tx * out.rows[0].x + ty * out.rows[1].x + tz * out.rows[2].x),
                       -(tx * out.rows[0].y + ty * out.rows[1].y + tz * out.rows[2].y),
                       -(tx * out.rows[0].z + ty * out.rows[1].z + tz * out.rows[2].z));
  return out;
}

Matrix3 MakeTranslation(const Point3& t) {
  Matrix3 m;
  m.SetTranslation(t);
  return m;
}

Matrix3 MakeScale(const Point3& s) {
  Matrix3 m;
  m.rows[0].x = s.x;
  m.rows[1].y = s.y;
  m.rows[2].z = s.z;
  return m;
}

Matrix3 MakeRotationZ(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  Matrix3 m;
  // Row 0 is the image of x. A quarter turn maps (1, 0, 0) to (0, 1, 0).
  m.rows[0] = Point3(c, s, 0.0f);
  m.rows[1] = Point3(-s, c, 0.0f);
  return m;
}

Matrix3 MakeRotationX(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  Matrix3 m;
  // A quarter turn sends y to z and z to -y.
  m.rows[1] = Point3(0.0f, c, s);
  m.rows[2] = Point3(0.0f, -s, c);
  return m;
}

Matrix3 MakeRotationY(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  Matrix3 m;
  // A quarter turn sends x to -z and z to x.
  m.rows[0] = Point3(c, 0.0f, -s);
  m.rows[2] = Point3(s, 0.0f, c);
  return m;
}

const Class_ID triObjectClassID(0x7E51, 0);
const Class_ID omniLightClassID(0x1011, 0);
const Class_ID multiMaterialClassID(0x200, 0);
const Class_ID standardMaterialClassID(0x7E52, 0);
const Class_ID dummyClassID(0x7E53, 0);

namespace {
// Starts at 160, as the header says. SetTicksPerFrame changes it for every later GetTicksPerFrame
// call in the process.
std::atomic<int> ticksPerFrame{160};
std::atomic<int> customControlsCalls{0};
std::atomic<HINSTANCE> customControlsModule{nullptr};
}  // namespace

int GetTicksPerFrame() { return ticksPerFrame.load(); }

// Every call is counted. Only the module of the latest call is kept.
void InitCustomControls(HINSTANCE module) {
  ++customControlsCalls;
  customControlsModule = module;
}

namespace maxsdk::test {
void SetTicksPerFrame(int ticks) { ticksPerFrame = ticks; }
int InitCustomControlsCalls() { return customControlsCalls.load(); }
HINSTANCE LastCustomControlsModule() { return customControlsModule.load(); }
}  // namespace maxsdk::test
