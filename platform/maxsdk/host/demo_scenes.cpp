#include "platform/maxsdk/host/demo_scenes.h"

#include <array>
#include <vector>

namespace maxsdk::host {

using velto::testing::At;
using velto::testing::CubeMesh;
using velto::testing::MeshOf;
using velto::testing::Offset;
using velto::testing::PointsMesh;
using velto::testing::SceneBuilder;

namespace {

constexpr float kDegree = 0.017453292519943295f;

// Four points round the x axis at x, half a side r from it.
std::vector<Point3> Ring(float x, float r) {
  return {Point3(x, -r, -r), Point3(x, r, -r), Point3(x, r, r), Point3(x, -r, r)};
}

std::vector<Point3> Join(std::vector<Point3> a, const std::vector<Point3>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The elbow: Lower's transform relative to Upper, bent by angle about z.
Matrix3 Elbow(float angle) { return MakeRotationZ(angle) * At(4, 0, 0); }

}  // namespace

void BuildCrateScene(SceneBuilder& s) {
  INode* crate = s.Node("Velto_Object_Crate");
  s.Mesh("Box", crate, CubeMesh(Point3(0, 0, 1), 1.0f), Matrix3(), s.Material("Wood"));
  s.Node("Velto_Anchor_Lid", crate, At(0, 0, 2));
  s.Mesh("Velto_Trail_Smoke", crate, PointsMesh({Point3(0, 0, 2), Point3(0, 0, 5)}));
  INode* lantern = s.Light("Lantern", crate, 0.75f, At(1.5f, 0, 1));
  s.Mesh("V_Fire_Flame", lantern, PointsMesh({Point3(1.5f, 0, 1.2f), Point3(1.5f, 0, 1.4f)}));
}

void BuildArmScene(SceneBuilder& s) {
  INode* arm = s.Node("Velto_Object_Arm");

  // Bone meshes in their nodes' own coordinates: the shoulder and elbow
  // rings for Upper, the wrist ring for Lower.
  const ::Mesh upperMesh = PointsMesh(Join(Ring(0, 1), Ring(4, 1)));
  const ::Mesh lowerMesh = PointsMesh(Ring(4, 0.8f));

  INode* skeleton = s.Node("Velto_Skeleton", arm);
  INode* upper = s.Mesh("Upper", skeleton, upperMesh);
  INode* lower = s.Mesh("Lower", upper, lowerMesh, Elbow(30 * kDegree));
  s.Node("Velto_Anchor_Hand", lower, Offset(lower, At(5, 0, 0)));

  INode* zero = s.Node("Velto_ZeroPos", arm);
  INode* zeroUpper = s.Mesh("Upper", zero, upperMesh);
  s.Mesh("Lower", zeroUpper, lowerMesh, Elbow(0));

  // The sleeve over the straight arm: shoulder, elbow and wrist rings joined
  // by two triangles per side.
  const std::vector<Point3> sleeveVerts = Join(Join(Ring(0, 1), Ring(4, 1)), Ring(8, 0.8f));
  std::vector<std::array<int, 3>> sleeveFaces;
  for (int ring = 0; ring < 2; ++ring) {
    for (int i = 0; i < 4; ++i) {
      const int a = 4 * ring + i, b = 4 * ring + (i + 1) % 4;
      sleeveFaces.push_back({a, a + 4, b + 4});
      sleeveFaces.push_back({a, b + 4, b});
    }
  }
  ::Mesh sleeve = MeshOf(sleeveVerts, sleeveFaces);
  for (int f = 0; f < sleeve.numFaces; ++f) sleeve.faces[f].SetSmoothing(0x1);
  INode* skin = s.Node("Velto_Skin", arm);
  s.Mesh("Sleeve", skin, sleeve, Matrix3(), s.Material("Cloth"));

  // The wound: sleeve face 2 with its corners rotated, and sleeve face 5
  // with its corners reversed (a face the sleeve lacks).
  const std::array<int, 3> f2 = sleeveFaces[2], f5 = sleeveFaces[5];
  ::Mesh wound = MeshOf(sleeveVerts, {{f2[2], f2[0], f2[1]}, {f5[0], f5[2], f5[1]}});
  wound.faces[0].SetSmoothing(0x4);
  wound.faces[1].SetSmoothing(0x8);
  INode* mutilations = s.Node("Velto_Mutilations", arm);
  s.Mesh("Wound", mutilations, wound, Matrix3(), s.Material("Blood"));

  // The wave: the upper arm rises by 0.1 a frame, the elbow bends to 90
  // degrees.
  INode* wave = s.Node("Velto_AnimRoot_Wave");
  INode* waveUpper = s.Node("Upper", wave);
  INode* waveLower = s.Node("Lower", waveUpper);
  const Interval frames(0, 3200);
  s.Animate(waveUpper, frames, [](Ticks t) { return At(0, 0, 0.1f * (t / 160)); });
  s.Animate(waveLower, frames, [](Ticks t) {
    return Elbow(90 * kDegree * static_cast<float>(t) / 3200.0f) * At(0, 0, 0.1f * (t / 160));
  });
}

}  // namespace maxsdk::host
