// The skeletal animation of the model library and its file form, the VMV
// file.
//
// V_Animation is a named list of rotation tracks, track i belonging to part i
// of the model it animates, with the root's position per frame, a playback
// rate and a list of named events kept sorted by time. Keys and frames are
// one per animation frame, so times are measured in frames. The VMV file
// stores the name, the tracks and the frames only.
//
// Sampling at a time t uses the keys floor(t) and floor(t) + 1 with the
// fraction t - floor(t). Looping wraps both indices round the key count;
// clamped holds them at the last key. A time below 0, infinite or not a
// number is taken as 0: no frame index is defined for it otherwise. A track
// with no keys is the identity rotation.
#pragma once

#include "base/datafile.h"
#include "base/name.h"
#include "base/ptrarray.h"
#include "model/matrix.h"
#include "model/quaternion.h"
#include "model/valuearray.h"
#include "model/vector.h"

#include <cstdint>

// A named moment of an animation. An event owns the events behind it.
class V_AnimEvent : public V_NamedObj {
public:
  V_AnimEvent(const V_Name& name, float time) : V_NamedObj(name), Time(time), Next(nullptr) {}
  ~V_AnimEvent() override;
  V_AnimEvent(const V_AnimEvent&) = delete;
  V_AnimEvent& operator=(const V_AnimEvent&) = delete;

  float Time;         // in frames
  V_AnimEvent* Next;  // owned
};

// The keys of a track: one rotation per frame.
class V_AnimKeyArray : public ValueArray<V_Quaternion> {
public:
  V_AnimKeyArray() : ValueArray<V_Quaternion>(1) {}
};

// The rotation keys of one part; key i is the part's rotation at frame i.
class V_AnimTrack : public V_AnimKeyArray {
public:
  V_AnimTrack() = default;

  // out = the rotation at time t: the two keys blended along the shorter
  // way and normalised. No keys: the identity.
  void Sample(float t, V_Matrix* out, int looping) const;
  // out = the two keys blended component by component (no choice of sign)
  // and normalised unless the blend is 1e-6 long or shorter. No keys:
  // (1, 0, 0, 0).
  void SampleQuaternion(float t, V_Quaternion* out, int looping) const;
};

// The root's position per frame.
class V_AnimFrameArray : public ValueArray<V_Vector> {
public:
  V_AnimFrameArray() : ValueArray<V_Vector>(1) {}
};

// The indices of the two keys (or frames) around time t in a list of count
// elements, and the fraction between them. count is at least 1.
struct V_AnimKeyPair {
  uint32_t first;
  uint32_t second;
  double fraction;
};
V_AnimKeyPair V_AnimKeysAt(float t, uint32_t count, int looping);

class V_Animation : public V_NamedObj, public ObjPtrArray<V_AnimTrack> {
public:
  V_Animation();
  explicit V_Animation(const V_Name& name);
  ~V_Animation() override;
  V_Animation(const V_Animation&) = delete;
  V_Animation& operator=(const V_Animation&) = delete;

  // Inserts a new event before the first one whose time is greater, so
  // after the events of equal time.
  void AddEvent(const V_Name& name, float time);
  // Unlinks and deletes the first event of that name (from the head); the
  // later ones of the same name stay. No such event: nothing happens.
  void RemoveEvent(const V_Name& name);
  void DeleteEvents();
  // The time of the first event of that name; -1.0 when there is none.
  float GetEventTime(const V_Name& name) const;

  // Reads a VMV file: on success the name, tracks and frames are replaced
  // (every key normalised), Rate becomes 20.0 and 1 is returned. A damaged
  // or truncated file is reported through mout, changes nothing and gives
  // 0. Events are never touched.
  int Read(V_IDataFile& file);
  // The track of part i; null when the animation has none for it.
  V_AnimTrack* TrackOf(uint32_t i) const { return i < nelements ? elements[i] : nullptr; }

  float Rate;  // playback rate; 20.0 after reading, and to begin with
  V_AnimFrameArray Frames;
  V_AnimEvent* Events;  // sorted by ascending Time; owned
};

// VMV writer: the name, the track count and each track (key count and keys
// w, x, y, z as floats), the frame count and the frames (x, y, z as doubles).
V_ODataFile& operator<<(V_ODataFile& f, const V_Animation& a);
// VMV reader: V_Animation::Read.
V_IDataFile& operator>>(V_IDataFile& f, V_Animation& a);

// The process-wide list of animations, found by name. It owns what it holds;
// nothing in the library adds to it.
class V_AnimationList : public NamedPtrArray<V_Animation> {
public:
  V_AnimationList() : NamedPtrArray<V_Animation>(16, 1) {}
};
extern V_AnimationList V_animation_list;
