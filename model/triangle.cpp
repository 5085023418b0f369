#include "model/triangle.h"

#include <array>
#include <cmath>

namespace {

// One corner of a split triangle: corner `from` of the source, or, when `to`
// is not negative, the point where the edge from corner `from` to corner `to`
// meets the plane.
struct CornerRef {
  int from;
  int to;
};

struct SplitCase {
  int count;
  CornerRef tri[2][3];
};

constexpr CornerRef P0{0, -1}, P1{1, -1}, P2{2, -1};
constexpr CornerRef X01{0, 1}, X12{1, 2}, X20{2, 0};

// Indexed by (d0 > 0)·4 + (d1 > 0)·2 + (d2 > 0). Every output triangle turns
// in the same order as p0, p1, p2.
constexpr SplitCase kSplitCases[8] = {
    {0, {}},                                     // - - -
    {1, {{P2, X20, X12}}},                       // - - +
    {1, {{X01, P1, X12}}},                       // - + -
    {2, {{X20, P1, P2}, {X20, X01, P1}}},        // - + +
    {1, {{P0, X01, X20}}},                       // + - -
    {2, {{P0, X01, X12}, {X12, P2, P0}}},        // + - +
    {2, {{P0, X12, X20}, {P1, X12, P0}}},        // + + -
    {1, {{P0, P1, P2}}},                         // + + +
};

const SplitCase& PlanSplit(double d0, double d1, double d2) {
  return kSplitCases[(d0 > 0.0) * 4 + (d1 > 0.0) * 2 + (d2 > 0.0)];
}

using Corners = std::array<const V_Vector*, 3>;

V_Vector SplitPoint(const V_Plane& plane, const Corners& p, CornerRef ref) {
  V_Vector point = *p[ref.from];
  // An edge with one corner in front and one behind is never parallel to
  // the plane; should rounding say otherwise, the edge's start is kept.
  if (ref.to >= 0) plane.Intersect(*p[ref.from], *p[ref.to] - *p[ref.from], point);
  return point;
}

// Fills the front triangles of the plan through fill(triangle, corners) and
// then writes them out, so that an output may be the source triangle.
template <class Triangle, class Fill>
int WriteFront(const SplitCase& plan, Triangle& front1, Triangle& front2, Fill fill) {
  Triangle result[2];
  for (int t = 0; t < plan.count; ++t) fill(result[t], plan.tri[t]);
  Triangle* outputs[2] = {&front1, &front2};
  for (int t = 0; t < plan.count; ++t) *outputs[t] = result[t];
  return plan.count;
}

// The colour at distance a from corner i along an edge of length L towards
// corner j. Interpolated in float, then truncated and held to 0 .. 255: byte
// arithmetic would wrap the weighted colours long before the division.
unsigned char EdgeComponent(unsigned char ci, unsigned char cj, float length, float a) {
  const float v = (static_cast<float>(ci) * (length - a) + static_cast<float>(cj) * a) / length;
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<unsigned char>(v);
}

V_Color EdgeColor(const V_Color& ci, const V_Color& cj, float length, float a) {
  V_Color color;
  color.SetColor(EdgeComponent(ci.r, cj.r, length, a), EdgeComponent(ci.g, cj.g, length, a),
                 EdgeComponent(ci.b, cj.b, length, a));
  return color;
}

float Single(double v) { return static_cast<float>(v); }

}  // namespace

void V_Triangle::Set(const V_Vector& a, const V_Vector& b, const V_Vector& c) {
  p0 = a;
  p1 = b;
  p2 = c;
}

int V_Triangle::Split(const V_Plane& plane, V_Triangle& front1, V_Triangle& front2) const {
  const Corners corners{&p0, &p1, &p2};
  const SplitCase& plan = PlanSplit(plane.Distance(p0), plane.Distance(p1), plane.Distance(p2));
  return WriteFront(plan, front1, front2, [&](V_Triangle& out, const CornerRef* refs) {
    out.Set(SplitPoint(plane, corners, refs[0]), SplitPoint(plane, corners, refs[1]),
            SplitPoint(plane, corners, refs[2]));
  });
}

void V_ColorTriangle::SetColors(const V_Color& a, const V_Color& b, const V_Color& c) {
  c0 = a;
  c1 = b;
  c2 = c;
}

int V_ColorTriangle::Split(const V_Plane& plane, V_ColorTriangle& front1,
                           V_ColorTriangle& front2) const {
  const Corners corners{&p0, &p1, &p2};
  const V_Color* colors[3] = {&c0, &c1, &c2};
  const SplitCase& plan = PlanSplit(Single(plane.Distance(p0)), Single(plane.Distance(p1)),
                                    Single(plane.Distance(p2)));
  const auto corner = [&](CornerRef ref, V_Vector& point, V_Color& color) {
    point = SplitPoint(plane, corners, ref);
    color = *colors[ref.from];
    if (ref.to < 0) return;
    const V_Vector& from = *corners[ref.from];
    const float length = Single((*corners[ref.to] - from).Length());
    const float a = Single((point - from).Length());
    color = EdgeColor(*colors[ref.from], *colors[ref.to], length, a);
  };
  return WriteFront(plan, front1, front2, [&](V_ColorTriangle& out, const CornerRef* refs) {
    corner(refs[0], out.p0, out.c0);
    corner(refs[1], out.p1, out.c1);
    corner(refs[2], out.p2, out.c2);
  });
}
