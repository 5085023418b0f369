#include "model/triangle.h"

#include <gtest/gtest.h>

#include <string>

namespace {

V_Vector Normal(const V_Triangle& t) { return (t.p1 - t.p0).Cross(t.p2 - t.p0); }
double Area(const V_Triangle& t) { return Normal(t).Length() / 2; }

V_Triangle Make(const V_Vector& a, const V_Vector& b, const V_Vector& c) {
  V_Triangle t;
  t.Set(a, b, c);
  return t;
}

const V_Plane kGround(0.0, V_Vector(0, 0, 1));  // z = 0, front above

// Every pattern of corners in front (+) and behind (−) of z = 0. With corner
// heights ±1 every crossing is the middle of its edge, so the front part is
// the whole triangle, a quarter of it (one corner in front) or three
// quarters (two corners in front).
TEST(Triangle, SplitKeepsOrientationInEverySignPattern) {
  const struct {
    const char* signs;
    int count;
    double areaShare;
  } cases[] = {
      {"+++", 1, 1.0}, {"++-", 2, 0.75}, {"+-+", 2, 0.75}, {"+--", 1, 0.25},
      {"-++", 2, 0.75}, {"-+-", 1, 0.25}, {"--+", 1, 0.25}, {"---", 0, 0.0},
  };
  for (const auto& c : cases) {
    const auto z = [&](int i) { return c.signs[i] == '+' ? 1.0 : -1.0; };
    const V_Triangle source = Make(V_Vector(0, 0, z(0)), V_Vector(4, 0, z(1)), V_Vector(0, 2, z(2)));
    const V_Vector sourceNormal = Normal(source);
    const V_Triangle untouched = Make(V_Vector(9, 9, 9), V_Vector(9, 9, 9), V_Vector(9, 9, 9));
    V_Triangle front[2] = {untouched, untouched};
    ASSERT_EQ(source.Split(kGround, front[0], front[1]), c.count) << c.signs;
    double area = 0;
    for (int t = 0; t < 2; ++t) {
      if (t >= c.count) {
        EXPECT_EQ(front[t].p0, untouched.p0) << c.signs << " wrote an unused output";
        continue;
      }
      EXPECT_GT(Normal(front[t]).Dot(sourceNormal), 0) << c.signs << " triangle " << t;
      for (const V_Vector* p : {&front[t].p0, &front[t].p1, &front[t].p2}) {
        EXPECT_GE(p->z, 0) << c.signs;  // nothing behind the plane
        EXPECT_TRUE(p->z == 1 || p->z == 0) << c.signs;
      }
      area += Area(front[t]);
    }
    EXPECT_NEAR(area, c.areaShare * Area(source), 1e-12) << c.signs;
  }
}

TEST(Triangle, SplitCornersFollowTheTable) {
  // + + −: front1 = p0, X12, X20 and front2 = p1, X12, p0.
  const V_Triangle t = Make(V_Vector(0, 0, 1), V_Vector(4, 0, 1), V_Vector(0, 4, -1));
  V_Triangle f1, f2;
  ASSERT_EQ(t.Split(kGround, f1, f2), 2);
  const V_Vector x12(2, 2, 0), x20(0, 2, 0);
  EXPECT_EQ(f1.p0, t.p0);
  EXPECT_EQ(f1.p1, x12);
  EXPECT_EQ(f1.p2, x20);
  EXPECT_EQ(f2.p0, t.p1);
  EXPECT_EQ(f2.p1, x12);
  EXPECT_EQ(f2.p2, t.p0);
  // + + +: a copy.
  const V_Triangle above = Make(V_Vector(0, 0, 1), V_Vector(1, 0, 2), V_Vector(0, 1, 3));
  ASSERT_EQ(above.Split(kGround, f1, f2), 1);
  EXPECT_EQ(f1.p0, above.p0);
  EXPECT_EQ(f1.p1, above.p1);
  EXPECT_EQ(f1.p2, above.p2);
}

TEST(Triangle, CornersOnThePlaneCountAsBehind) {
  V_Triangle f1, f2;
  const V_Triangle flat = Make(V_Vector(0, 0, 0), V_Vector(1, 0, 0), V_Vector(0, 1, 0));
  EXPECT_EQ(flat.Split(kGround, f1, f2), 0);
  // One corner on the plane, two in front: two triangles, the first
  // degenerate (both crossings are that corner).
  const V_Triangle touching = Make(V_Vector(0, 0, 1), V_Vector(1, 0, 1), V_Vector(0, 1, 0));
  ASSERT_EQ(touching.Split(kGround, f1, f2), 2);
  EXPECT_EQ(Area(f1), 0);
  EXPECT_NEAR(Area(f2), Area(touching), 1e-15);
}

TEST(Triangle, SplitIntoItself) {
  V_Triangle t = Make(V_Vector(0, 0, -1), V_Vector(4, 0, 1), V_Vector(0, 4, 1));
  V_Triangle other;
  ASSERT_EQ(t.Split(kGround, t, other), 2);
  // − + +: front1 = X20, p1, p2 and front2 = X20, X01, p1.
  EXPECT_EQ(t.p0, V_Vector(0, 2, 0));
  EXPECT_EQ(t.p1, V_Vector(4, 0, 1));
  EXPECT_EQ(other.p1, V_Vector(2, 0, 0));
  EXPECT_EQ(other.p2, V_Vector(4, 0, 1));
}

}  // namespace

namespace {

V_ColorTriangle MakeColored(const V_Vector& a, const V_Vector& b, const V_Vector& c,
                            const V_Color& ca, const V_Color& cb, const V_Color& cc) {
  V_ColorTriangle t;
  t.Set(a, b, c);
  t.SetColors(ca, cb, cc);
  return t;
}

void ExpectColor(const V_Color& c, int r, int g, int b, const std::string& what) {
  EXPECT_EQ(c.r, r) << what;
  EXPECT_EQ(c.g, g) << what;
  EXPECT_EQ(c.b, b) << what;
}

TEST(ColorTriangle, SplitCarriesCornerColoursAndFollowsTheTable) {
  const V_Color red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);
  for (int pattern = 0; pattern < 8; ++pattern) {
    const std::string what = "pattern " + std::to_string(pattern);
    const auto z = [&](int i) { return (pattern >> (2 - i)) & 1 ? 1.0 : -1.0; };
    const V_ColorTriangle source = MakeColored(V_Vector(0, 0, z(0)), V_Vector(4, 0, z(1)),
                                               V_Vector(0, 2, z(2)), red, green, blue);
    V_Triangle plain[2];
    V_ColorTriangle colored[2];
    const int count = source.V_Triangle::Split(kGround, plain[0], plain[1]);
    ASSERT_EQ(source.Split(kGround, colored[0], colored[1]), count) << what;
    for (int t = 0; t < count; ++t) {
      const V_ColorTriangle& c = colored[t];
      EXPECT_EQ(c.p0, plain[t].p0) << what;
      EXPECT_EQ(c.p1, plain[t].p1) << what;
      EXPECT_EQ(c.p2, plain[t].p2) << what;
      // Copied corners keep their colour; crossings lie halfway along their
      // edge, so each of their two components is half of 255.
      const std::pair<const V_Vector*, const V_Color*> corners[] = {
          {&c.p0, &c.c0}, {&c.p1, &c.c1}, {&c.p2, &c.c2}};
      for (const auto& [p, color] : corners) {
        if (*p == source.p0) ExpectColor(*color, 255, 0, 0, what);
        else if (*p == source.p1) ExpectColor(*color, 0, 255, 0, what);
        else if (*p == source.p2) ExpectColor(*color, 0, 0, 255, what);
        else EXPECT_EQ(color->r + color->g + color->b, 127 + 127) << what;
      }
    }
  }
}

TEST(ColorTriangle, NewCornersInterpolateWithoutWrapping) {
  // A long edge: byte arithmetic would wrap 200·5 and 100·5.
  const V_ColorTriangle t =
      MakeColored(V_Vector(0, 0, 5), V_Vector(0, 0, -5), V_Vector(1, 0, -5), V_Color(200, 250, 0),
                  V_Color(100, 0, 255), V_Color(0, 0, 0));
  V_ColorTriangle f1, f2;
  ASSERT_EQ(t.Split(kGround, f1, f2), 1);  // + − −: p0, X01, X20
  EXPECT_EQ(f1.p1, V_Vector(0, 0, 0));
  ExpectColor(f1.c0, 200, 250, 0, "p0");
  ExpectColor(f1.c1, 150, 125, 127, "X01");  // 127.5 truncated
  // X20 at (0.5, 0, 0): halfway along p2 → p0 as well.
  ExpectColor(f1.c2, 100, 125, 0, "X20");
  // A crossing next to a corner takes that corner's colour.
  const V_ColorTriangle near = MakeColored(V_Vector(0, 0, 1e-9), V_Vector(0, 0, -1000),
                                           V_Vector(1, 0, -1000), V_Color(255, 255, 255),
                                           V_Color(0, 0, 0), V_Color(0, 0, 0));
  ASSERT_EQ(near.Split(kGround, f1, f2), 1);
  ExpectColor(f1.c1, 255, 255, 255, "next to p0");
}

TEST(ColorTriangle, DistancesAreRoundedToSinglePrecision) {
  // 1e-50 is in front for the plain split but rounds to 0 (behind) in float.
  const V_ColorTriangle t = MakeColored(V_Vector(0, 0, 1e-50), V_Vector(1, 0, 1), V_Vector(0, 1, 1),
                                        V_Color(), V_Color(), V_Color());
  V_Triangle p1, p2;
  EXPECT_EQ(t.V_Triangle::Split(kGround, p1, p2), 1);
  V_ColorTriangle c1, c2;
  EXPECT_EQ(t.Split(kGround, c1, c2), 2);
}

TEST(ColorTriangle, SplitIntoItselfKeepsTheColours) {
  V_ColorTriangle t = MakeColored(V_Vector(0, 0, -1), V_Vector(4, 0, 1), V_Vector(0, 4, 1),
                                  V_Color(0, 0, 0), V_Color(10, 20, 30), V_Color(100, 200, 250));
  V_ColorTriangle other;
  ASSERT_EQ(t.Split(kGround, t, other), 2);  // − + +: X20, p1, p2 and X20, X01, p1
  ExpectColor(t.c0, 50, 100, 125, "X20");
  ExpectColor(t.c1, 10, 20, 30, "p1");
  ExpectColor(other.c1, 5, 10, 15, "X01");
}

}  // namespace
