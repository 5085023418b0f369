// VMV files read from arbitrary bytes: a damaged file is refused and leaves
// the animation as it was; a file read whole writes back to the bytes it
// took; every key index found for a time lies inside its track; a player
// drives a model of any shape with it (parts without tracks, parents out of
// order) in every mode without reading outside what it holds.
#include "fuzz/fuzz_file.h"
#include "model/animation.h"
#include "model/animplayer.h"
#include "model/objdscr.h"

#include <cstring>

namespace {

// An animation that holds one track and one frame before each read.
void Prepare(V_Animation& a) {
  V_AnimTrack* track = new V_AnimTrack;
  track->Add(V_Quaternion(1, 0, 0, 0));
  a.Add(track);
  a.Frames.Add(V_Vector(1, 2, 3));
  a.Rate = 5.0f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFile input;
  static FuzzFile output;
  V_Animation a("before");
  Prepare(a);
  int32_t taken = 0;
  int ok = 0;
  {
    V_IDataFile in(input.Hold(data, size), 0x8000);
    if (!in.OK()) __builtin_trap();
    ok = a.Read(in);
    taken = in.Tell();
  }
  if (!ok) {
    if (a.nelements != 1 || a.Frames.count != 1 || a.Rate != 5.0f) __builtin_trap();
    if (std::strcmp(a.Id(), "before") != 0) __builtin_trap();
    return 0;
  }
  if (a.Rate != 20.0f) __builtin_trap();
  {
    V_ODataFile out(output.PathToWrite(), 0x8000);
    out << a;
  }
  if (output.Size() != static_cast<uint64_t>(taken)) __builtin_trap();

  // Times from the first bytes of the input, for every track that has keys.
  float t = 0.0f;
  if (size >= 4) std::memcpy(&t, data, 4);
  for (uint32_t i = 0; i < a.nelements; ++i) {
    const V_AnimTrack& track = *a[i];
    if (track.count == 0) continue;
    for (int looping : {0, 1}) {
      const V_AnimKeyPair keys = V_AnimKeysAt(t, track.count, looping);
      if (keys.first >= track.count || keys.second >= track.count) __builtin_trap();
      V_Matrix m;
      track.Sample(t, &m, looping);
      V_Quaternion q;
      track.SampleQuaternion(t, &q, looping);
    }
  }

  // A model of up to 8 parts whose parents come from the last input bytes.
  V_ObjDscr model;
  const uint32_t parts = size ? 1 + data[size - 1] % 8 : 1;
  for (uint32_t k = 0; k < parts; ++k) {
    V_ObjPart* part = new V_ObjPart;
    part->Parent = k == 0 || size < k + 1 ? -1 : static_cast<int8_t>(data[size - 1 - k]) % 10;
    model.Parts.Add(part);
  }
  V_AnimPlayer player;
  player.Init(&model);
  for (uint32_t k = 0; k < parts; ++k) player.SetAnimation(&a, k, k & 1, 1);
  V_Vector position;
  if (player.GetRootPosition(t, &position) != (a.Frames.count ? 0 : 1)) __builtin_trap();
  const struct {
    int mode;
    float blend;
  } modes[] = {{0, 0.0f}, {1, 0.0f}, {2, 0.5f}, {2, 0.0f}, {5, 0.0f}};
  for (const auto& m : modes) {
    player.StartTransition(m.mode, 3.0f, m.blend);
    for (uint32_t k = 0; k <= parts; ++k) {
      V_Matrix out;
      const int none = player.GetPartTransform(k, t, &out);
      const bool playable = k < player.Tracks.count && k < a.nelements && a[k]->count &&
                            player.Tracks[k] == a[k];
      if (playable && none) __builtin_trap();
    }
  }
  player.GetDuration();
  return 0;
}
