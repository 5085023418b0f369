// The playing state of one model: which animation track drives each part,
// whether it loops, at what speed, and the transition from the tracks that
// played before.
//
// Modes: 0 plays the tracks; 1 (transition) blends from the previous pose
// to the first key of the new tracks over Duration frames and then plays
// them Duration frames late; 2 (blend) mixes the previous and the new
// tracks with the weight Blend, or, with Blend <= 0, blends like mode 1 but
// sampling both at the same time.
//
// A part with no track (none set, none in the animation, or a track without
// keys) stays in its rest pose: the identity. The player owns nothing it
// points to.
#pragma once

#include "model/animation.h"
#include "model/matrix.h"
#include "model/valuearray.h"
#include "model/vector.h"

#include <cstdint>

class V_ObjDscr;

class V_AnimTrackPtrArray : public ValueArray<V_AnimTrack*> {
public:
  V_AnimTrackPtrArray() : ValueArray<V_AnimTrack*>(1) {}
};
class V_AnimLoopArray : public ValueArray<uint32_t> {
public:
  V_AnimLoopArray() : ValueArray<uint32_t>(1) {}
};
class V_AnimSpeedArray : public ValueArray<float> {
public:
  V_AnimSpeedArray() : ValueArray<float>(1) {}
};

class V_AnimPlayer {
public:
  // Bound to no model, plain mode, no animation.
  V_AnimPlayer();
  V_AnimPlayer(const V_AnimPlayer&) = delete;
  V_AnimPlayer& operator=(const V_AnimPlayer&) = delete;

  // Binds the player to d: plain mode, no root animation, and per part no
  // track, clamping, speed 1.0. A null d gives a player of no parts.
  void Init(V_ObjDscr* d);
  // Sets a's tracks on part and on every descendant of it (looping as
  // given); on part 0 a also becomes the root animation, whose frames give
  // the root position and the duration. With scaleSpeed the descendants play
  // at the whole number of times a's frame count holds the root's (1.0 when
  // the root has no frames). A null a, or a part the model does not have,
  // changes nothing.
  void SetAnimation(V_Animation* a, unsigned part, unsigned looping, int scaleSpeed);
  // out = the root's position at time t, blended between two frames; 0. No
  // root animation, or one without frames: out = (0, 0, 0) and 1.
  int GetRootPosition(float t, V_Vector* out) const;
  // out = the part's rotation at time t in the current mode; 0. A part
  // without a track: the identity and 1.
  int GetPartTransform(unsigned part, float t, V_Matrix* out);
  // The root animation's frame count, plus Duration in mode 1.
  float GetDuration() const;
  // Keeps the current tracks, root and time as the previous ones and enters
  // the mode; nothing happens before a root animation is set.
  void StartTransition(int mode, float duration, float blend);

  V_ObjDscr* Descriptor;
  V_AnimTrackPtrArray Tracks;
  V_AnimLoopArray Looping;
  V_AnimSpeedArray Speeds;
  V_Animation* Root;
  float Time;
  int Mode;
  float Blend;
  float Duration;
  V_AnimTrackPtrArray PrevTracks;
  V_Animation* PrevRoot;
  float PrevTime;

private:
  // The part's track when it has keys, else null.
  static const V_AnimTrack* Playable(const V_AnimTrackPtrArray& tracks, unsigned part);
  // out = the blend from A at timeA to B at timeB with the weight w of B.
  void BlendTracks(unsigned part, float timeA, float timeB, float w, V_Matrix* out) const;
};
