/*
 * Tests the animation library: key selection by time, track sampling as matrices and as raw
 * quaternions, the sorted event list, and the VMV binary writer and reader. Expected bytes are
 * built from the stream helpers and compared byte for byte. Damaged or truncated files must be
 * refused with one logged message and leave the animation as it was. The last test checks the
 * process-wide V_animation_list and empties it again.
 */
#include "model/animation.h"
#include "model/tests/rotation_util.h"
#include "model/tests/stream_util.h"
#include "testing/recording_channel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace velto::model_test;

namespace {

// The reference for Sample: the blend taken the Nlerp way, as a matrix.
V_Matrix Nlerped(const V_Quaternion& a, const V_Quaternion& b, float f) {
  V_Quaternion q;
  q.Nlerp(a, b, f);
  return MatrixOf(q);
}

// Turns about z by 0, 90, 180 and 270 degrees: every key is different.
const V_Quaternion kKeys[4] = {
    V_Quaternion(V_Vector(0, 0, 1), 0.0), V_Quaternion(V_Vector(0, 0, 1), M_PI / 2),
    V_Quaternion(V_Vector(0, 0, 1), M_PI), V_Quaternion(V_Vector(0, 0, 1), 3 * M_PI / 2)};

// The caller owns the track and deletes it.
V_AnimTrack* FourKeyTrack() {
  V_AnimTrack* track = new V_AnimTrack;
  for (const V_Quaternion& q : kKeys) track->Add(q);
  return track;
}

TEST(AnimKeys, IndicesAndFractions) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each case gives a time, a key count and a looping flag, and the keys and fraction V_AnimKeysAt
  // must return; fractions are compared exactly. For example, 10.5 looping over four keys wraps to
  // 2.5, giving keys 2 and 3 and a fraction of 0.5. 5e9 is a whole float and a multiple of 4, so
  // looping it lands on key 0.
  const struct {
    float t;
    uint32_t count;
    int looping;
    uint32_t first, second;
    double fraction;
  } cases[] = {
      {3.25f, 4, 1, 3, 0, 0.25},  // looping wraps the second key to 0
      {3.25f, 4, 0, 3, 3, 0.25},  // clamped holds it at the last
      {10.0f, 4, 0, 3, 3, 0.0},   // past the end
      {10.5f, 4, 1, 2, 3, 0.5},
      {1.0f, 4, 0, 1, 2, 0.0},    // an exact key
      {1.0f, 4, 1, 1, 2, 0.0},
      {0.75f, 4, 0, 0, 1, 0.75},
      {2.5f, 1, 1, 0, 0, 0.5},    // a single key
      {2.5f, 1, 0, 0, 0, 0.5},
      {-1.5f, 4, 1, 0, 1, 0.0},   // negative times are frame 0
      {-1.5f, 4, 0, 0, 1, 0.0},
      {-0.25f, 4, 1, 0, 1, 0.0},
      {nan, 4, 1, 0, 1, 0.0},
      {5e9f, 4, 1, 0, 1, 0.0},    // beyond an int: still a remainder
      {5e9f, 4, 0, 3, 3, 0.0},
  };
  for (const auto& c : cases) {
    const V_AnimKeyPair pair = V_AnimKeysAt(c.t, c.count, c.looping);
    EXPECT_EQ(pair.first, c.first) << c.t << " " << c.looping;
    EXPECT_EQ(pair.second, c.second) << c.t << " " << c.looping;
    EXPECT_EQ(pair.fraction, c.fraction) << c.t << " " << c.looping;
  }
}

// Looping at 3.25 blends key 3 into key 0, while clamped it holds key 3. A negative time counts as
// frame 0.
TEST(AnimTrack, SampleBlendsTheKeysAroundTheTime) {
  V_AnimTrack* track = FourKeyTrack();
  V_Matrix out;
  track->Sample(1.0f, &out, 0);
  ExpectSameMatrix(out, MatrixOf(kKeys[1]));
  track->Sample(3.25f, &out, 1);
  ExpectSameMatrix(out, Nlerped(kKeys[3], kKeys[0], 0.25f));
  track->Sample(3.25f, &out, 0);
  ExpectSameMatrix(out, MatrixOf(kKeys[3]));
  track->Sample(10.0f, &out, 0);
  ExpectSameMatrix(out, MatrixOf(kKeys[3]));
  track->Sample(-3.0f, &out, 1);
  ExpectSameMatrix(out, MatrixOf(kKeys[0]));
  // Halfway between 90 and 180 degrees about z: a turn by 135 degrees.
  track->Sample(1.5f, &out, 0);
  // Nlerp of the 90 and 180 degree keys at one half lands on 135 degrees because both ends weigh
  // equally in the normalised midpoint.
  const V_Matrix turn(V_Vector(0, 0, 1), 3 * M_PI / 4);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(out.m[i][j], turn.m[i][j], 1e-6) << i << j;
  }
  delete track;
}

TEST(AnimTrack, SampleQuaternionBlendsWithoutChoosingASign) {
  const V_Quaternion q(0.6f, 0.8f, 0.0f, 0.0f);
  V_AnimTrack track;
  track.Add(q);
  track.Add(-q);
  // Filled with 9s first, so zeros can only come from the sample.
  V_Quaternion out = Raw(9, 9, 9, 9);
  track.SampleQuaternion(0.5f, &out, 0);
  EXPECT_EQ(out.w, 0.0f);  // the zero blend stays unnormalised
  EXPECT_EQ(out.x, 0.0f);
  EXPECT_EQ(out.y, 0.0f);
  EXPECT_EQ(out.z, 0.0f);
  V_Matrix m;
  track.Sample(0.5f, &m, 0);  // the nearer sign: q itself
  ExpectSameMatrix(m, MatrixOf(q));

  // A quarter of the way from (1, 0, 0, 0) to (0, 1, 0, 0): (0.75, 0.25)
  // normalised.
  V_AnimTrack straight;
  straight.Add(V_Quaternion(1, 0, 0, 0));
  straight.Add(V_Quaternion(0, 1, 0, 0));
  straight.SampleQuaternion(0.25f, &out, 0);
  // 0.75 and 0.25 are 1 - t and t for t = 0.25; the length is sqrt(0.625), about 0.79.
  const double length = std::sqrt(0.75 * 0.75 + 0.25 * 0.25);
  EXPECT_FLOAT_EQ(out.w, static_cast<float>(0.75 / length));
  EXPECT_FLOAT_EQ(out.x, static_cast<float>(0.25 / length));
  EXPECT_EQ(out.y, 0.0f);
  EXPECT_EQ(out.z, 0.0f);
}

TEST(AnimTrack, ATrackWithoutKeysIsTheIdentity) {
  V_AnimTrack empty;
  // out starts as a translation, so the reset to the identity is visible.
  V_Matrix out(V_Vector(1, 2, 3));
  for (int looping : {0, 1}) {
    empty.Sample(2.5f, &out, looping);
    ExpectSameMatrix(out, V_Matrix());
    // q starts at zero, so the identity's w of 1 must have been written.
    V_Quaternion q = Raw(0, 0, 0, 0);
    empty.SampleQuaternion(2.5f, &q, looping);
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
  }
}

// Lists events in chain order as name@time; to_string prints six decimals.
std::vector<std::string> EventOrder(const V_Animation& a) {
  std::vector<std::string> names;
  for (const V_AnimEvent* e = a.Events; e; e = e->Next) {
    names.push_back(std::string(e->Id()) + "@" + std::to_string(e->Time));
  }
  return names;
}

// The two events at time 5 must keep the order in which they were added.
TEST(Animation, EventsStaySortedWithTiesInInsertionOrder) {
  V_Animation a("Walk");
  EXPECT_EQ(a.Events, nullptr);
  a.AddEvent("first5", 5.0f);
  a.AddEvent("two", 2.0f);
  a.AddEvent("second5", 5.0f);
  a.AddEvent("zero", 0.0f);
  a.AddEvent("nine", 9.0f);
  EXPECT_EQ(EventOrder(a),
            (std::vector<std::string>{"zero@0.000000", "two@2.000000", "first5@5.000000",
                                      "second5@5.000000", "nine@9.000000"}));
  EXPECT_EQ(a.GetEventTime("second5"), 5.0f);
  EXPECT_EQ(a.GetEventTime("zero"), 0.0f);
  EXPECT_EQ(a.GetEventTime("absent"), -1.0f);
  EXPECT_EQ(a.GetEventTime("Two"), -1.0f);  // names are case-sensitive
}

TEST(Animation, RemoveEventTakesTheFirstOfItsName) {
  V_Animation a;
  a.AddEvent("step", 1.0f);
  a.AddEvent("jump", 2.0f);
  a.AddEvent("step", 3.0f);
  a.RemoveEvent("step");
  EXPECT_EQ(EventOrder(a), (std::vector<std::string>{"jump@2.000000", "step@3.000000"}));
  EXPECT_EQ(a.GetEventTime("step"), 3.0f);
  a.RemoveEvent("absent");
  EXPECT_EQ(EventOrder(a).size(), 2u);
  a.RemoveEvent("step");
  a.RemoveEvent("jump");
  EXPECT_EQ(a.Events, nullptr);
  a.AddEvent("again", 4.0f);
  a.DeleteEvents();
  EXPECT_EQ(a.Events, nullptr);
}

// Adding in falling time order builds a chain of 200000 events, freed when a goes out of scope.
// The lookup returns 1 because the earliest event comes first.
TEST(Animation, ALongEventChainIsFreed) {
  V_Animation a;
  // Each new event is the earliest: it goes to the front.
  for (int i = 200000; i > 0; --i) a.AddEvent("e", static_cast<float>(i));
  EXPECT_EQ(a.GetEventTime("e"), 1.0f);
}

// An animation "Run" of two tracks (two keys, none) and one frame, and its
// VMV bytes.
V_Animation* RunAnimation() {
  // The caller deletes the animation.
  V_Animation* a = new V_Animation("Run");
  V_AnimTrack* t0 = new V_AnimTrack;
  t0->Add(V_Quaternion(1, 0, 0, 0));
  t0->Add(Raw(0, 0.5f, 0, 0));  // stored as it is held
  a->Add(t0);
  a->Add(new V_AnimTrack);
  a->Frames.Add(V_Vector(1.0, -2.0, 0.5));
  return a;
}

// The layout: a 32-bit name length and the name's bytes, a 32-bit track count, then per track a
// key count and four floats per key, then a frame count and three doubles per frame.
const Bytes kRunVmv = Cat({
    {3, 0, 0, 0}, {'R', 'u', 'n'},  // name
    {2, 0, 0, 0},                   // track count
    {2, 0, 0, 0},                   // track 0: two keys
    kF1, kF0, kF0, kF0,             //   (1, 0, 0, 0)
    kF0, kFHalf, kF0, kF0,          //   (0, 0.5, 0, 0)
    {0, 0, 0, 0},                   // track 1: no keys
    {1, 0, 0, 0},                   // frame count
    kD1, {0, 0, 0, 0, 0, 0, 0, 0xc0}, kDHalf,  // (1, -2, 0.5)
});

TEST(AnimationFile, WriterBytes) {
  V_Animation* run = RunAnimation();
  EXPECT_EQ(WrittenBytes(*run), kRunVmv);
  delete run;
  // No tracks and no frames: the name and two zero counts.
  EXPECT_EQ(WrittenBytes(V_Animation("ab")),
            (Bytes{2, 0, 0, 0, 'a', 'b', 0, 0, 0, 0, 0, 0, 0, 0}));
}

// The read replaces the name, tracks and frames already held, sets the rate to 20 whatever it was,
// and keeps the events.
TEST(AnimationFile, ReaderNormalisesKeysAndSetsTheRate) {
  V_Animation a("Old");
  a.Rate = 5.0f;
  a.Add(new V_AnimTrack);
  a.AddEvent("kept", 3.0f);
  const Bytes file = Cat({
      {4, 0, 0, 0}, {'W', 'a', 'l', 'k'},
      {1, 0, 0, 0},
      {3, 0, 0, 0},
      kF2, kF0, kF0, kF0,              // (2, 0, 0, 0) reads as (1, 0, 0, 0)
      kF0, kF0, {0, 0, 0x40, 0xc0}, kF0,  // (0, 0, -3, 0) as (0, 0, -1, 0)
      kF0, kF0, kF0, kF0,              // a zero key stays zero
      {2, 0, 0, 0},
      kD0, kD1, kD2,
      kD3, kDm5, kDm2,
  });
  velto::testing::WriteFileBytes("walk.vmv", file);
  V_IDataFile in("walk.vmv", kBinary);
  EXPECT_EQ(a.Read(in), 1);
  // A position equal to the file size shows the reader consumed every byte.
  EXPECT_EQ(in.Tell(), static_cast<int32_t>(file.size()));
  EXPECT_STREQ(a.Id(), "Walk");
  EXPECT_EQ(a.Rate, 20.0f);
  ASSERT_EQ(a.nelements, 1u);
  const V_AnimTrack& t = *a[0];
  ASSERT_EQ(t.count, 3u);
  EXPECT_EQ(t[0].w, 1.0f);
  EXPECT_EQ(t[1].y, -1.0f);
  EXPECT_EQ(t[1].w, 0.0f);
  EXPECT_EQ(t[2].w, 0.0f);
  EXPECT_EQ(t[2].x, 0.0f);
  ASSERT_EQ(a.Frames.count, 2u);
  EXPECT_EQ(a.Frames[0], V_Vector(0, 1, 2));
  EXPECT_EQ(a.Frames[1], V_Vector(3, -5, -2));
  EXPECT_EQ(a.GetEventTime("kept"), 3.0f);  // events are not stored
}

TEST(AnimationFile, RoundTrip) {
  V_Animation* run = RunAnimation();
  V_Animation back;
  ReadFromBytes(WrittenBytes(*run), back);
  // The same bytes, but for the key (0, 0.5, 0, 0), which reads as
  // (0, 1, 0, 0).
  Bytes normalised = kRunVmv;
  // The offset of the second key's x: name length 4, name 3, track count 4, key count 4, first key
  // 16 and w 4, giving 35. Its bytes 2 and 3 become 0x80 and 0x3f, the float 1.0.
  const size_t secondKeyX = 4 + 3 + 4 + 4 + 16 + 4;
  normalised[secondKeyX + 2] = 0x80;
  normalised[secondKeyX + 3] = 0x3f;
  EXPECT_EQ(WrittenBytes(back), normalised);
  EXPECT_EQ(back.Rate, 20.0f);
  delete run;
}

TEST(AnimationFile, ADamagedFileChangesNothing) {
  // Each count asks for more than the bytes that follow. In hugeKeys, track 0 has no keys and
  // track 1 claims the huge count.
  const Bytes hugeName = {0xff, 0xff, 0xff, 0x7f, 'x'};
  const Bytes hugeTracks = {0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0};
  const Bytes hugeKeys = {0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x10};
  const Bytes hugeFrames = {0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0x0f};
  // The frame count promises one frame more than the file holds.
  Bytes shortFrames = kRunVmv;
  // Offset 51 is the low byte of the frame count: 4 + 3 + 4 + 4 + 32 + 4.
  shortFrames[4 + 3 + 4 + 4 + 32 + 4] = 2;
  const struct {
    const char* what;
    Bytes file;
    const char* message;
  } cases[] = {
      {"empty", {}, "the name runs past the end"},
      {"huge name", hugeName, "the name runs past the end"},
      {"huge track count", hugeTracks, "more tracks than the file holds"},
      {"huge key count", hugeKeys, "track 1 holds more keys than the file"},
      {"huge frame count", hugeFrames, "more frames than the file holds"},
      {"one frame short", shortFrames, "more frames than the file holds"},
  };
  // Each damaged file must fail, log exactly that one line, and leave the tracks, frames and rate
  // as they were, so the writer still produces kRunVmv.
  for (const auto& c : cases) {
    velto::testing::CapturedMessages log;
    V_Animation* a = RunAnimation();
    a->Rate = 7.0f;
    velto::testing::WriteFileBytes("bad.vmv", c.file);
    V_IDataFile in("bad.vmv", kBinary);
    EXPECT_EQ(a->Read(in), 0) << c.what;
    EXPECT_EQ(log.Text(), std::string("V_Animation::Read() -> ERROR: damaged VMV file bad.vmv: ") +
                              c.message + "\n")
        << c.what;
    EXPECT_EQ(WrittenBytes(*a), kRunVmv) << c.what;
    EXPECT_EQ(a->Rate, 7.0f) << c.what;
    delete a;
  }
}

TEST(AnimationFile, EveryTruncationIsRefused) {
  // Every proper prefix, the empty file included, is refused and leaves the name, tracks and
  // frames untouched.
  for (size_t n = 0; n < kRunVmv.size(); ++n) {
    velto::testing::CapturedMessages log;
    V_Animation a("Kept");
    velto::testing::WriteFileBytes("cut.vmv", Bytes(kRunVmv.begin(), kRunVmv.begin() + n));
    V_IDataFile in("cut.vmv", kBinary);
    EXPECT_EQ(a.Read(in), 0) << n;
    EXPECT_NE(log.Text().find("ERROR: damaged VMV file"), std::string::npos) << n;
    EXPECT_STREQ(a.Id(), "Kept") << n;
    EXPECT_EQ(a.nelements, 0u) << n;
    EXPECT_EQ(a.Frames.count, 0u) << n;
  }
}

TEST(AnimationList, IsAnOwningListFoundByName) {
  // The list must start empty here; DeleteAll(1) empties it again for later tests.
  EXPECT_EQ(V_animation_list.nelements, 0u);
  EXPECT_EQ(V_animation_list.owns, 1);
  EXPECT_EQ(V_animation_list.step, 16u);
  V_animation_list.Add(new V_Animation("Idle"));
  EXPECT_STREQ(V_animation_list.FindByName("Idle")->Id(), "Idle");
  V_animation_list.DeleteAll(1);
}

}  // namespace
