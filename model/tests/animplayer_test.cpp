#include "model/animplayer.h"
#include "model/objdscr.h"
#include "model/tests/rotation_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace velto::model_test;

namespace {

// A model whose part k has the parent parents[k].
std::unique_ptr<V_ObjDscr> Model(const std::vector<int32_t>& parents) {
  auto d = std::make_unique<V_ObjDscr>();
  for (int32_t parent : parents) {
    V_ObjPart* part = new V_ObjPart;
    part->Parent = parent;
    d->Parts.Add(part);
  }
  return d;
}

V_Quaternion Turn(const V_Vector& axis, double angle) { return V_Quaternion(axis, angle); }

// An animation of the given number of tracks, each with `keys` keys (key i
// of track k a turn about z by (k + 1)·i·10 degrees), and `frames` frames.
std::unique_ptr<V_Animation> Animation(uint32_t tracks, uint32_t keys, uint32_t frames) {
  auto a = std::make_unique<V_Animation>("a");
  for (uint32_t k = 0; k < tracks; ++k) {
    V_AnimTrack* track = new V_AnimTrack;
    for (uint32_t i = 0; i < keys; ++i) {
      track->Add(Turn(V_Vector(0, 0, 1), (k + 1) * i * M_PI / 18));
    }
    a->Add(track);
  }
  for (uint32_t i = 0; i < frames; ++i) a->Frames.Add(V_Vector(i, 2.0 * i, -1.0 * i));
  return a;
}

// An animation of one track whose keys are the given rotations.
std::unique_ptr<V_Animation> OneTrack(std::initializer_list<V_Quaternion> keys) {
  auto a = std::make_unique<V_Animation>("one");
  V_AnimTrack* track = new V_AnimTrack;
  for (const V_Quaternion& q : keys) track->Add(q);
  a->Add(track);
  for (size_t i = 0; i < keys.size(); ++i) a->Frames.Add(V_Vector());
  return a;
}

const V_Vector kX(1, 0, 0);

TEST(AnimPlayer, InitSizesThePartsToTheModel) {
  auto model = Model({-1, 0, 0});
  auto a = Animation(3, 2, 2);
  V_AnimPlayer player;
  player.Init(model.get());
  player.SetAnimation(a.get(), 0, 1, 0);
  player.StartTransition(1, 5.0f, 0.0f);
  player.Init(model.get());  // again: everything back
  EXPECT_EQ(player.Descriptor, model.get());
  EXPECT_EQ(player.Mode, 0);
  EXPECT_EQ(player.Root, nullptr);
  ASSERT_EQ(player.Tracks.count, 3u);
  ASSERT_EQ(player.Looping.count, 3u);
  ASSERT_EQ(player.Speeds.count, 3u);
  for (uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(player.Tracks[k], nullptr);
    EXPECT_EQ(player.Looping[k], 0u);
    EXPECT_EQ(player.Speeds[k], 1.0f);
  }
}

TEST(AnimPlayer, SetAnimationReachesOnlyDescendants) {
  //        0
  //      /   \.
  //     1     3
  //     |     |
  //     2     4
  //     |
  //     5
  auto model = Model({-1, 0, 1, 0, 3, 2});
  auto a = Animation(6, 4, 20);
  auto b = Animation(6, 4, 20);
  V_AnimPlayer player;
  player.Init(model.get());

  player.SetAnimation(a.get(), 1, 1, 0);
  EXPECT_EQ(player.Root, nullptr);  // only part 0 sets the root
  const std::vector<V_AnimTrack*> afterA = {nullptr, (*a)[1], (*a)[2], nullptr, nullptr, (*a)[5]};
  for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(player.Tracks[k], afterA[k]) << k;
  const std::vector<uint32_t> loopingA = {0, 1, 1, 0, 0, 1};
  for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(player.Looping[k], loopingA[k]) << k;

  player.SetAnimation(b.get(), 3, 0, 0);
  const std::vector<V_AnimTrack*> afterB = {nullptr, (*a)[1], (*a)[2], (*b)[3], (*b)[4], (*a)[5]};
  for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(player.Tracks[k], afterB[k]) << k;

  player.SetAnimation(b.get(), 0, 1, 0);
  EXPECT_EQ(player.Root, b.get());
  for (uint32_t k = 0; k < 6; ++k) {
    EXPECT_EQ(player.Tracks[k], (*b)[k]) << k;
    EXPECT_EQ(player.Looping[k], 1u) << k;
  }

  // A null animation or a part the model lacks changes nothing.
  player.SetAnimation(nullptr, 1, 0, 0);
  player.SetAnimation(a.get(), 6, 0, 0);
  for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(player.Tracks[k], (*b)[k]) << k;
}

TEST(AnimPlayer, ASecondRootIsNoDescendant) {
  auto model = Model({-1, 0, -1, 2});
  auto a = Animation(4, 2, 2);
  V_AnimPlayer player;
  player.Init(model.get());
  player.SetAnimation(a.get(), 0, 0, 0);
  EXPECT_EQ(player.Tracks[1], (*a)[1]);
  EXPECT_EQ(player.Tracks[2], nullptr);
  EXPECT_EQ(player.Tracks[3], nullptr);
}

TEST(AnimPlayer, ScaledSpeedIsTheWholeRatioOfTheFrameCounts) {
  auto model = Model({-1, 0, 1});
  auto root = Animation(3, 2, 20);
  const struct {
    uint32_t frames;
    int scale;
    float speed;
  } cases[] = {
      {30, 1, 1.0f},  // 30 / 20 in whole numbers
      {40, 1, 2.0f},
      {45, 1, 2.0f},
      {10, 1, 0.0f},
      {40, 0, 1.0f},  // not scaled
  };
  for (const auto& c : cases) {
    V_AnimPlayer player;
    player.Init(model.get());
    player.SetAnimation(root.get(), 0, 0, 1);
    EXPECT_EQ(player.Speeds[1], 1.0f);  // the root's own ratio
    auto a = Animation(3, 2, c.frames);
    player.SetAnimation(a.get(), 1, 0, c.scale);
    EXPECT_EQ(player.Speeds[1], 1.0f) << c.frames;  // the part itself keeps its speed
    EXPECT_EQ(player.Speeds[2], c.speed) << c.frames;
  }
}

TEST(AnimPlayer, ScaledSpeedWithoutRootFramesIsOne) {
  auto model = Model({-1, 0, 1});
  auto empty = Animation(3, 2, 0);
  auto a = Animation(3, 2, 40);
  V_AnimPlayer player;
  player.Init(model.get());
  player.SetAnimation(a.get(), 1, 0, 1);  // no root at all
  EXPECT_EQ(player.Speeds[2], 1.0f);
  player.SetAnimation(empty.get(), 0, 0, 1);  // a root with no frames
  player.SetAnimation(a.get(), 1, 0, 1);
  EXPECT_EQ(player.Speeds[2], 1.0f);
}

TEST(AnimPlayer, RootPosition) {
  auto model = Model({-1});
  V_AnimPlayer player;
  player.Init(model.get());
  V_Vector out(9, 9, 9);
  EXPECT_EQ(player.GetRootPosition(1.0f, &out), 1);  // no root
  EXPECT_EQ(out, V_Vector(0, 0, 0));

  auto a = Animation(1, 2, 3);  // frames (0,0,0), (1,2,-1), (2,4,-2)
  const struct {
    unsigned looping;
    float t;
    V_Vector expected;
  } cases[] = {
      {0, 0.5f, {0.5, 1.0, -0.5}}, {0, 1.0f, {1, 2, -1}},     {0, 2.5f, {2, 4, -2}},
      {0, 9.0f, {2, 4, -2}},       {1, 2.5f, {1, 2, -1}},     {1, 4.25f, {1.25, 2.5, -1.25}},
      {1, -2.0f, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    player.SetAnimation(a.get(), 0, c.looping, 0);
    EXPECT_EQ(player.GetRootPosition(c.t, &out), 0) << c.t;
    EXPECT_EQ(out, c.expected) << c.t << " " << c.looping;
  }

  auto noFrames = Animation(1, 2, 0);
  player.SetAnimation(noFrames.get(), 0, 0, 0);
  out = V_Vector(9, 9, 9);
  EXPECT_EQ(player.GetRootPosition(1.0f, &out), 1);
  EXPECT_EQ(out, V_Vector(0, 0, 0));
}

TEST(AnimPlayer, PartsWithoutATrackStayAtRest) {
  auto model = Model({-1, 0, 1, 1});
  auto a = Animation(2, 4, 4);          // fewer tracks than parts
  (*a)[1]->SetSize(0, 0);               // and one without keys
  V_AnimPlayer player;
  player.Init(model.get());
  V_Matrix out(V_Vector(1, 2, 3));
  EXPECT_EQ(player.GetPartTransform(0, 2.0f, &out), 1);  // nothing set yet
  ExpectSameMatrix(out, V_Matrix());
  EXPECT_EQ(player.Time, 2.0f);
  player.SetAnimation(a.get(), 0, 1, 0);
  for (unsigned part : {1u, 2u, 3u, 9u}) {
    out = V_Matrix(V_Vector(1, 2, 3));
    EXPECT_EQ(player.GetPartTransform(part, 1.5f, &out), 1) << part;
    ExpectSameMatrix(out, V_Matrix());
  }
  EXPECT_EQ(player.GetPartTransform(0, 1.0f, &out), 0);
  ExpectSameMatrix(out, MatrixOf((*(*a)[0])[1]));
}

TEST(AnimPlayer, PlainModeSamplesAtTheSpeed) {
  auto model = Model({-1, 0, 1});
  auto root = Animation(3, 8, 4);
  auto fast = Animation(3, 8, 8);
  V_AnimPlayer player;
  player.Init(model.get());
  player.SetAnimation(root.get(), 0, 0, 0);
  player.SetAnimation(fast.get(), 1, 0, 1);  // part 2 at 8 / 4 = 2, part 1 at 1
  V_Matrix out;
  EXPECT_EQ(player.GetPartTransform(2, 1.5f, &out), 0);
  ExpectSameMatrix(out, MatrixOf((*(*fast)[2])[3]));  // key 3 = 1.5 x 2
  EXPECT_EQ(player.Time, 1.5f);
  EXPECT_EQ(player.GetPartTransform(1, 2.0f, &out), 0);
  ExpectSameMatrix(out, MatrixOf((*(*fast)[1])[2]));
  EXPECT_EQ(player.Time, 2.0f);
  EXPECT_EQ(player.GetDuration(), 4.0f);
}

// Part 0 of a one-part model plays `from` (at rest, the identity) and then
// makes a transition to `to`, whose keys are half turns about x and about y.
class Transition : public ::testing::Test {
protected:
  void SetUp() override {
    model = Model({-1});
    from = OneTrack({V_Quaternion(1, 0, 0, 0), V_Quaternion(1, 0, 0, 0)});
    to = Animation(1, 0, 12);
    V_AnimTrack* track = (*to)[0];
    track->Add(Turn(kX, M_PI));  // key 0: (0, 1, 0, 0)
    for (int i = 1; i < 12; ++i) track->Add(Turn(V_Vector(0, 1, 0), i * M_PI / 12));
    player.Init(model.get());
    player.SetAnimation(from.get(), 0, 0, 0);
    V_Matrix ignored;
    player.GetPartTransform(0, 1.0f, &ignored);  // PrevTime becomes 1
  }

  std::unique_ptr<V_ObjDscr> model;
  std::unique_ptr<V_Animation> from, to;
  V_AnimPlayer player;
  V_Matrix out;
};

TEST_F(Transition, StartTransitionKeepsThePreviousState) {
  player.StartTransition(1, 10.0f, 0.25f);
  EXPECT_EQ(player.Mode, 1);
  EXPECT_EQ(player.Duration, 10.0f);
  EXPECT_EQ(player.Blend, 0.25f);
  EXPECT_EQ(player.PrevRoot, from.get());
  EXPECT_EQ(player.PrevTime, 1.0f);
  ASSERT_EQ(player.PrevTracks.count, 1u);
  EXPECT_EQ(player.PrevTracks[0], (*from)[0]);

  // Without a root animation nothing happens.
  V_AnimPlayer fresh;
  fresh.Init(model.get());
  fresh.StartTransition(2, 3.0f, 0.5f);
  EXPECT_EQ(fresh.Mode, 0);
  EXPECT_EQ(fresh.PrevTracks.count, 0u);
}

TEST_F(Transition, ModeOneBlendsToTheFirstKeyThenPlaysLate) {
  player.StartTransition(1, 10.0f, 0.0f);
  player.SetAnimation(to.get(), 0, 0, 0);
  EXPECT_EQ(player.GetDuration(), 22.0f);  // 12 frames and the transition

  // Halfway: from the identity to a half turn about x, a quarter turn.
  EXPECT_EQ(player.GetPartTransform(0, 5.0f, &out), 0);
  ExpectMatrixNear(out, V_Matrix(kX, M_PI / 2));
  EXPECT_EQ(player.Time, -5.0f);
  EXPECT_EQ(player.GetPartTransform(0, 10.0f, &out), 0);  // the end: key 0
  ExpectMatrixNear(out, V_Matrix(kX, M_PI));

  // After it: the new track at 5 (x speed 1).
  EXPECT_EQ(player.GetPartTransform(0, 15.0f, &out), 0);
  ExpectSameMatrix(out, MatrixOf((*(*to)[0])[5]));
  EXPECT_EQ(player.Time, 5.0f);
}

TEST_F(Transition, ModeTwoBlendsBothTracksAtOneTime) {
  player.StartTransition(2, 8.0f, 0.25f);
  player.SetAnimation(to.get(), 0, 0, 0);
  EXPECT_EQ(player.GetDuration(), 12.0f);
  // A quarter of the way from the identity to a half turn about x.
  EXPECT_EQ(player.GetPartTransform(0, 0.0f, &out), 0);
  ExpectMatrixNear(out, V_Matrix(kX, 2 * std::atan2(0.25, 0.75)));
  EXPECT_EQ(player.Time, 0.0f);

  // Blend 0: a transition of Duration frames with both tracks sampled at
  // t - Duration, which stays at frame 0 while it is negative.
  player.SetAnimation(from.get(), 0, 0, 0);
  player.StartTransition(2, 8.0f, 0.0f);
  player.SetAnimation(to.get(), 0, 0, 0);
  EXPECT_EQ(player.GetPartTransform(0, 4.0f, &out), 0);
  ExpectMatrixNear(out, V_Matrix(kX, M_PI / 2));
  EXPECT_EQ(player.Time, -4.0f);
  EXPECT_EQ(player.GetPartTransform(0, 10.0f, &out), 0);
  ExpectSameMatrix(out, MatrixOf((*(*to)[0])[2]));
  EXPECT_EQ(player.Time, 2.0f);
}

TEST_F(Transition, BlendsChooseNoSign) {
  // From q to -q halfway is the zero blend, which stays unnormalised; a
  // blend along the shorter way would have given q.
  auto minus = OneTrack({-Turn(kX, M_PI / 3), -Turn(kX, M_PI / 3)});
  auto plus = OneTrack({Turn(kX, M_PI / 3), Turn(kX, M_PI / 3)});
  player.SetAnimation(plus.get(), 0, 0, 0);
  player.StartTransition(2, 1.0f, 0.5f);
  player.SetAnimation(minus.get(), 0, 0, 0);
  EXPECT_EQ(player.GetPartTransform(0, 0.0f, &out), 0);
  V_Quaternion zero;
  zero.w = zero.x = zero.y = zero.z = 0.0f;
  ExpectSameMatrix(out, MatrixOf(zero));
}

TEST_F(Transition, MissingPreviousTracksAndOtherModes) {
  // A part that had no track when the transition began blends from rest.
  auto model2 = Model({-1, 0});
  auto first = OneTrack({V_Quaternion(1, 0, 0, 0)});  // no track for part 1
  auto next = Animation(2, 0, 4);
  (*next)[0]->Add(V_Quaternion(1, 0, 0, 0));
  (*next)[1]->Add(Turn(kX, M_PI));
  V_AnimPlayer p;
  p.Init(model2.get());
  p.SetAnimation(first.get(), 0, 0, 0);
  p.StartTransition(1, 4.0f, 0.0f);
  EXPECT_EQ(p.PrevTracks[1], nullptr);
  p.SetAnimation(next.get(), 0, 0, 0);
  EXPECT_EQ(p.GetPartTransform(1, 2.0f, &out), 0);
  ExpectMatrixNear(out, V_Matrix(kX, M_PI / 2));

  // A transition of no length is over at once.
  player.StartTransition(1, 0.0f, 0.0f);
  player.SetAnimation(to.get(), 0, 0, 0);
  EXPECT_EQ(player.GetPartTransform(0, 0.0f, &out), 0);
  ExpectMatrixNear(out, V_Matrix(kX, M_PI));

  // An unknown mode leaves out as it was.
  player.StartTransition(7, 1.0f, 0.0f);
  out = V_Matrix(V_Vector(1, 2, 3));
  EXPECT_EQ(player.GetPartTransform(0, 3.0f, &out), 0);
  ExpectSameMatrix(out, V_Matrix(V_Vector(1, 2, 3)));
  EXPECT_EQ(player.Time, 3.0f);
}

}  // namespace
