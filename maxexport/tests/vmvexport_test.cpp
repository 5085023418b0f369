// The animation exporter: finding the hierarchy, its errors, the time range
// and the samples, the rotation tracks and positions, and the VMV file.
#include "maxexport/vmvexport.h"

#include "maxexport/tests/export_fixture.h"

#include "platform/maxsdk/maxsdk_test.h"
#include "platform/win32/win32_test.h"
#include "testing/scene_builder.h"
#include "testing/scratch.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace velto::testing {
namespace {

// Used for the quarter turns and full turns below; converted to float only inside TurnZ.
constexpr double kPi = 3.14159265358979323846;

// Builds a turn of angle radians about z and then overwrites the translation, so at is the node's
// absolute position whatever the angle.
Matrix3 TurnZ(double angle, const Point3& at = Point3()) {
  Matrix3 m = MakeRotationZ(static_cast<float>(angle));
  m.SetTranslation(at);
  return m;
}

// Compares all four quaternion parts within 1e-6; where labels the failure so a loop shows which
// track or key broke.
void ExpectKey(const V_Quaternion& q, double w, double x, double y, double z,
               const std::string& where) {
  EXPECT_NEAR(q.w, w, 1e-6) << where;
  EXPECT_NEAR(q.x, x, 1e-6) << where;
  EXPECT_NEAR(q.y, y, 1e-6) << where;
  EXPECT_NEAR(q.z, z, 1e-6) << where;
}

// A turn of angle about z as a key.
void ExpectTurn(const V_Quaternion& q, double angle, const std::string& where) {
  // A turn of a about z is (cos a/2, 0, 0, sin a/2). For example, a = pi/2 gives about (0.7071, 0,
  // 0, 0.7071).
  ExpectKey(q, std::cos(angle / 2), 0, 0, std::sin(angle / 2), where);
}

class AnimExportTest : public QuietExportTest {
protected:
  // Exports the scene to path and gives the texts of the boxes shown.
  std::vector<std::string> Export(const char* path = "out.vmv") {
    // Success is an empty vector: the tests read any text here as an error shown to the user.
    return ExportWithBoxes(exporter, scene, path);
  }

  // Callers assert the number of tracks before indexing, because this dereferences whatever
  // pointer sits at i.
  V_AnimTrack& Track(uint32_t i) { return *exporter.animation[i]; }

  SceneBuilder scene;
  VmvExport exporter;
};

// The tests compare the exporter's texts byte for byte, so a change to a message must be made here
// too.
const char kNoRootText[] = "El objeto a exportar debe pertenecer al grupo: Velto_RootAnim_";
const char kNotOneChildText[] = "Solo el objeto raiz de colgar de: Velto_RootAnim_";

TEST_F(AnimExportTest, ErrorBoxesWriteNothing) {
  // No node with the prefix (the object prefix and the boxes' own spelling
  // do not count).
  scene.Node("Bone", scene.Node("Velto_RootAnim_Walk"));
  // Neither node counts as a root: only the exact prefix Velto_AnimRoot_ does, and the Object
  // prefix belongs to the object exporter.
  scene.Node("Velto_Object_Walk");
  EXPECT_EQ(Export(), std::vector<std::string>{kNoRootText});
  EXPECT_FALSE(FileExists("out.vmv"));

  // No child, then two children.
  INode* root = scene.Node("Velto_AnimRoot_Walk");
  EXPECT_EQ(Export(), std::vector<std::string>{kNotOneChildText});
  // The id is the suffix after the prefix, and it is stored even though the export then fails on
  // the child count.
  EXPECT_STREQ(exporter.animation.Id(), "Walk");  // named before the check
  scene.Node("A", root);
  scene.Node("B", root);
  EXPECT_EQ(Export(), std::vector<std::string>{kNotOneChildText});
  EXPECT_FALSE(FileExists("out.vmv"));
  // A failed export leaves no tracks behind.
  EXPECT_EQ(exporter.animation.nelements, 0u);
}

TEST_F(AnimExportTest, FrameStepsOfZeroOrLessAreRefused) {
  scene.Node("Bone", scene.Node("Velto_AnimRoot_Walk"));
  for (int step : {0, -160}) {
    maxsdk::test::SetTicksPerFrame(step);
    // The refused step is printed in the message, so 0 and -160 each give their own text.
    EXPECT_EQ(Export(), std::vector<std::string>{"Ticks por fotograma no validos: " +
                                                 std::to_string(step)});
    EXPECT_FALSE(FileExists("out.vmv"));
  }
}

TEST_F(AnimExportTest, MoreFramesThanATrackCanCountAreRefused) {
  // The whole tick range at one tick a frame: 2^32 samples.
  INode* first = scene.Node("Bone", scene.Node("Velto_AnimRoot_Walk"));
  // The range spans every tick, INT_MAX - INT_MIN + 1 = 2^32 of them, one more than a 32-bit count
  // holds.
  scene.Animate(first, Interval(INT_MIN, INT_MAX), [](Ticks) { return Matrix3(); });
  maxsdk::test::SetTicksPerFrame(1);
  EXPECT_EQ(Export(), std::vector<std::string>{"Demasiados fotogramas para exportar: 4294967296"});
  EXPECT_FALSE(FileExists("out.vmv"));
  // The count is refused before any node is sampled, so no sample list is started.
  EXPECT_EQ(exporter.nodeSamples.nelements, 0u);
}

TEST_F(AnimExportTest, FilesThatCannotBeWrittenAreReported) {
  scene.Node("Bone", scene.Node("Velto_AnimRoot_Walk"));
  // A missing folder fails when the file is created.
  EXPECT_EQ(Export("no/such/folder/out.vmv"),
            std::vector<std::string>{"No se puede crear el fichero: no/such/folder/out.vmv"});
  // /dev/full opens but fails every write, so this reaches the second message rather than the
  // first.
  EXPECT_EQ(Export("/dev/full"),
            std::vector<std::string>{"Error al escribir el fichero: /dev/full"});
}

TEST_F(AnimExportTest, LastRootOfTheWalkWins) {
  scene.Node("X", scene.Node("Velto_AnimRoot_First"));
  scene.Node("Y", scene.Node("Velto_AnimRoot_Second"));
  // Two roots are no error; the one found later in the walk replaces the earlier one.
  EXPECT_TRUE(Export().empty());
  EXPECT_STREQ(exporter.animation.Id(), "Second");
}

TEST(AnimTimeRange, UnionOfTheSubtreeSkippingEmptyRanges) {
  SceneBuilder s;
  INode* a = s.Node("A");
  INode* b = s.Node("B", a);
  INode* c = s.Node("C", b);
  INode* d = s.Node("D", a);
  // No node is animated, so the union of the subtree's ranges is empty.
  EXPECT_TRUE(AnimTimeRange(a).Empty());
  s.Animate(c, Interval(320, 1600), [](Ticks) { return Matrix3(); });
  EXPECT_EQ(AnimTimeRange(a), Interval(320, 1600));
  s.Animate(d, Interval(-160, 800), [](Ticks) { return Matrix3(); });
  // A's subtree reaches both C and D: -160 from D and 1600 from C.
  EXPECT_EQ(AnimTimeRange(a), Interval(-160, 1600));
  // B's subtree holds only C, so D's earlier start is not seen.
  EXPECT_EQ(AnimTimeRange(b), Interval(320, 1600));
}

TEST(SampleCount, OverRangesAndFrameSteps) {
  const struct {
    Interval range;
    int step;
    int64_t samples;
  } cases[] = {
      {Interval(0, 3200), 160, 21},
      {Interval(0, 3199), 160, 20},
      {Interval(0, 100), 160, 1},
      {Interval(-320, 320), 160, 5},
      {Interval(0, 9), 1, 10},
      {Interval(), 160, 1},  // empty: the start alone
      {Interval(INT_MIN + 1, INT_MAX), 160, 26843546},
      {Interval(INT_MIN + 1, INT_MAX), 1, 4294967295},
      {Interval(INT_MAX - 400, INT_MAX), 160, 3},
  };
  for (const auto& c : cases) {
    // The count is floor((end - start) / step) + 1. For example, 0..3199 at 160 gives 19 + 1 = 20;
    // INT_MIN+1..INT_MAX spans 4294967294 ticks, which gives 26843545 + 1 at step 160. The int64_t
    // result keeps the step-1 case, 4294967295, from overflowing.
    EXPECT_EQ(SampleCount(c.range, c.step), c.samples)
        << c.range.Start() << ".." << c.range.End() << " / " << c.step;
  }
}

// A range and frame step, and the ticks at which the samples are taken.
struct SamplingCase {
  Interval range;
  int step;
  std::vector<Ticks> times;
};

TEST_F(AnimExportTest, SamplesAtStartPlusFrameSteps) {
  // Samples fall at start, start + step and so on while they stay at or below the end. At INT_MAX
  // - 80, one more step would pass INT_MAX, so the loop must stop without forming that time.
  const SamplingCase cases[] = {
      {Interval(0, 640), 160, {0, 160, 320, 480, 640}},
      {Interval(0, 100), 160, {0}},
      {Interval(100, 500), 200, {100, 300, 500}},
      // Near the end of the tick range: no time past the end is formed.
      {Interval(INT_MAX - 400, INT_MAX), 160, {INT_MAX - 400, INT_MAX - 240, INT_MAX - 80}},
      {Interval(), 160, {INT_MIN}},
  };
  for (const auto& c : cases) {
    SceneBuilder s;
    INode* first = s.Node("Bone", s.Node("Velto_AnimRoot_Walk"));
    std::vector<Ticks> times;
    // For the empty case the transform function is installed with an empty validity interval, so
    // the subtree range stays empty and the single sample falls at INT_MIN.
    if (!c.range.Empty()) {
      s.Animate(first, c.range, [&times](Ticks t) {
        times.push_back(t);
        return Matrix3();
      });
    } else {
      first->SetNodeTMFunction(
          [&times](Ticks t) {
            times.push_back(t);
            return Matrix3();
          },
          Interval());
    }
    maxsdk::test::SetTicksPerFrame(c.step);
    VmvExport e;
    ASSERT_EQ(e.DoExport("times.vmv", s.Export(), nullptr, TRUE), 1);
    EXPECT_TRUE(win32::test::TakeMessageBoxes().empty());
    EXPECT_EQ(times, c.times) << c.range.Start();
    ASSERT_EQ(e.animation.nelements, 1u);
    // Each track and the position list hold one entry per sampled time.
    EXPECT_EQ(e.animation[0]->count, c.times.size());
    EXPECT_EQ(e.animation.Frames.count, c.times.size());
  }
}

// The members on their own sample over the range and frame step the
// exporter holds at the time, as an export does.
TEST_F(AnimExportTest, BuildRotationTracksSamplesTheRangeItHolds) {
  INode* first = scene.Node("First");
  std::vector<Ticks> times;
  scene.Animate(first, Interval(0, 640), [&times](Ticks t) {
    times.push_back(t);
    // The angle is t/640 radians, so the key at tick 640 is a turn of 1 radian; the last key is
    // checked against the same formula.
    return TurnZ(t / 640.0);
  });
  // The step is set directly here, bypassing the export's refusal of zero; with step 0 only the
  // start is sampled.
  const SamplingCase cases[] = {
      {Interval(0, 640), 160, {0, 160, 320, 480, 640}},
      {Interval(160, 480), 320, {160, 480}},
      {Interval(0, 640), 0, {0}},  // no usable step: the start alone
  };
  for (const auto& c : cases) {
    times.clear();
    exporter.range = c.range;
    exporter.ticksPerFrame = c.step;
    exporter.BuildRotationTracks(first);
    EXPECT_EQ(times, c.times) << c.step;
    ASSERT_EQ(exporter.nodeSamples.nelements, 1u);
    EXPECT_EQ(exporter.nodeSamples[0]->count, c.times.size());
    EXPECT_EQ(exporter.animation.Frames.count, c.times.size());
    // The tracks are not reset between these direct calls, so only the last one is checked, and
    // only to be at least one.
    ASSERT_GE(exporter.animation.nelements, 1u);
    const V_AnimTrack& last = *exporter.animation[exporter.animation.nelements - 1];
    ASSERT_EQ(last.count, c.times.size());
    ExpectTurn(last[last.count - 1], c.times.back() / 640.0, "last key");
  }
}

TEST_F(AnimExportTest, TracksInPreOrderRelativeToTheirParents) {
  INode* root = scene.Node("Velto_AnimRoot_Wave");
  INode* first = scene.Node("First", root, TurnZ(0.2, Point3(5, 0, 0)));
  INode* a = scene.Dummy("A", first, TurnZ(0.5, Point3(6, 0, 0)));
  scene.Light("C", a, 1.0f, TurnZ(0.9, Point3(7, 1, 0)));
  scene.Mesh("B", first, PointsMesh({Point3()}), TurnZ(1.2, Point3(0, 8, 0)));
  ASSERT_TRUE(Export().empty());

  EXPECT_STREQ(exporter.animation.Id(), "Wave");
  // Tracks come in pre-order: a node's whole subtree comes before its next sibling. The dummy,
  // light and mesh each get a track.
  ASSERT_EQ(exporter.animation.nelements, 4u);  // First, A, C, B
  // Each angle is the node's minus its parent's: A is 0.5 - 0.2 = 0.3, C is 0.9 - 0.5 = 0.4, and B
  // is 1.2 - 0.2 = 1.0. First's parent, the root, has no turn.
  const double relative[] = {0.2, 0.3, 0.4, 1.0};
  for (uint32_t i = 0; i < 4; ++i) {
    ASSERT_EQ(Track(i).count, 1u);
    ExpectTurn(Track(i)[0], relative[i], "track " + std::to_string(i));
  }
  ASSERT_EQ(exporter.animation.Frames.count, 1u);
  // First sits at (5, 0, 0), yet its only position is 0: positions are taken relative to the top
  // node's first sample.
  EXPECT_EQ(exporter.animation.Frames[0].x, 0.0);
}

TEST_F(AnimExportTest, RelativeRotationsUnderATurnedParent) {
  // First tipped about x; the child turned about z inside First's frame, so
  // that its world rotation is the z turn followed by First's x turn.
  INode* first = scene.Node("First", scene.Node("Velto_AnimRoot_Tip"), MakeRotationX(1.0f));
  scene.Node("Child", first, MakeRotationZ(0.5f) * MakeRotationX(1.0f));
  ASSERT_TRUE(Export().empty());
  ASSERT_EQ(exporter.animation.nelements, 2u);
  // First's turn of 1 radian about x gives (cos 0.5, sin 0.5, 0, 0).
  ExpectKey(Track(0)[0], std::cos(0.5), std::sin(0.5), 0, 0, "first");
  // Removing First's x turn from the child's world rotation leaves only the 0.5 z turn.
  ExpectTurn(Track(1)[0], 0.5, "child");
}

TEST_F(AnimExportTest, OneAnimatedGrandchildSetsTheRangeOfAll) {
  INode* first = scene.Node("First", scene.Node("Velto_AnimRoot_Wave"));
  INode* child = scene.Node("Child", first);
  INode* grandchild = scene.Node("Grandchild", child);
  scene.Animate(grandchild, Interval(0, 3200),
                [](Ticks t) { return TurnZ(t / 3200.0, Point3(0, 0, 1)); });
  ASSERT_TRUE(Export().empty());
  ASSERT_EQ(exporter.animation.nelements, 3u);
  // The range of the one animated node, 0..3200 at 160 ticks a frame, gives 21 samples to every
  // track, including the still ones.
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(Track(i).count, 21u) << i;
  ExpectTurn(Track(2)[20], 1.0, "grandchild, frame 20");
  // The child does not move, so relative to First its key stays the identity.
  ExpectTurn(Track(1)[20], 0.0, "child, frame 20");
}

TEST_F(AnimExportTest, TopNodeMovesInThePositionsOnly) {
  INode* first = scene.Node("First", scene.Node("Velto_AnimRoot_Walk"));
  scene.Animate(first, Interval(0, 480), [](Ticks t) {
    // j = t / 160 with integer division, so the frames at 0, 160, 320 and 480 give j = 0..3.
    const float j = static_cast<float>(t / 160);
    return TurnZ(kPi / 2, Point3(10 + 2 * j, 1, -j));
  });
  ASSERT_TRUE(Export().empty());
  ASSERT_EQ(exporter.animation.Frames.count, 4u);
  for (uint32_t j = 0; j < 4; ++j) {
    const V_Vector& p = exporter.animation.Frames[j];
    // The position (10 + 2j, 1, -j) minus the first one, (10, 1, 0), gives (2j, 0, -j); the
    // constant turn does not rotate these offsets.
    EXPECT_EQ(p.x, 2.0 * j);
    EXPECT_EQ(p.y, 0.0);
    EXPECT_EQ(p.z, -1.0 * j);
    // The top node's own rotation goes into its track, not into the positions.
    ExpectTurn(Track(0)[j], kPi / 2, "frame " + std::to_string(j));
  }
}

TEST_F(AnimExportTest, KeysKeepTheirSignOverAFullTurn) {
  INode* first = scene.Node("First", scene.Node("Velto_AnimRoot_Spin"));
  INode* child = scene.Node("Child", first);
  scene.Animate(first, Interval(0, 3200), [](Ticks t) { return TurnZ(2 * kPi * t / 3200.0); });
  // The child turns twice as fast, so relative to First it makes a full turn too.
  scene.Animate(child, Interval(0, 3200), [](Ticks t) { return TurnZ(4 * kPi * t / 3200.0); });
  ASSERT_TRUE(Export().empty());
  for (uint32_t i = 0; i < 2; ++i) {
    ASSERT_EQ(Track(i).count, 21u);
    for (uint32_t j = 0; j <= 20; ++j) {
      // Half the angle: the last key is (-1, 0, 0, 0), the same turn as the first.
      ExpectKey(Track(i)[j], std::cos(kPi * j / 20), 0, 0, std::sin(kPi * j / 20),
                "track " + std::to_string(i) + " key " + std::to_string(j));
    }
  }
}

TEST_F(AnimExportTest, ASecondExportStartsAfresh) {
  INode* first = scene.Node("First", scene.Node("Velto_AnimRoot_Walk"));
  scene.Node("Child", first);
  ASSERT_TRUE(Export("a.vmv").empty());
  ASSERT_TRUE(Export("b.vmv").empty());
  // Two tracks and two sample lists, not four: each export clears what the previous one built.
  EXPECT_EQ(exporter.animation.nelements, 2u);
  EXPECT_EQ(exporter.nodeSamples.nelements, 2u);
  EXPECT_EQ(ReadFileBytes("a.vmv"), ReadFileBytes("b.vmv"));
}

// Copies the raw bytes in host order, the same order the exporter writes them in, so the expected
// file matches byte for byte.
void Append(std::vector<unsigned char>& out, const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  out.insert(out.end(), b, b + n);
}
void U32(std::vector<unsigned char>& out, uint32_t v) { Append(out, &v, 4); }
void F32(std::vector<unsigned char>& out, float v) { Append(out, &v, 4); }
void F64(std::vector<unsigned char>& out, double v) { Append(out, &v, 8); }

TEST_F(AnimExportTest, TheFileReadsBack) {
  INode* first = scene.Node("First", scene.Node("Velto_AnimRoot_Walk"));
  scene.Animate(first, Interval(0, 160),
                [](Ticks t) { return TurnZ(0.0, t ? Point3(1, 2, 3) : Point3(0, 0, 0)); });
  ASSERT_TRUE(Export().empty());

  // The layout is the name length and the name without a terminator, then the tracks, each a key
  // count and its keys written w first, then the frame count and each frame as three doubles.
  std::vector<unsigned char> expected;
  U32(expected, 4);  // the name
  Append(expected, "Walk", 4);
  U32(expected, 1);  // one track of two keys (1, 0, 0, 0)
  U32(expected, 2);
  for (int k = 0; k < 2; ++k) {
    F32(expected, 1.0f), F32(expected, 0.0f), F32(expected, 0.0f), F32(expected, 0.0f);
  }
  U32(expected, 2);  // two frames
  F64(expected, 0), F64(expected, 0), F64(expected, 0);
  // The frame at tick 160 is (1, 2, 3) minus the first frame, which is the origin.
  F64(expected, 1), F64(expected, 2), F64(expected, 3);
  EXPECT_EQ(ReadFileBytes("out.vmv"), expected);

  V_Animation back;
  V_IDataFile file("out.vmv", 0x8000);
  // Reading back returns 1 on success and has to reproduce what was written.
  ASSERT_EQ(back.Read(file), 1);
  EXPECT_STREQ(back.Id(), "Walk");
  ASSERT_EQ(back.nelements, 1u);
  EXPECT_EQ(back[0]->count, 2u);
  ASSERT_EQ(back.Frames.count, 2u);
  EXPECT_EQ(back.Frames[1].z, 3.0);
}

}  // namespace
}  // namespace velto::testing
