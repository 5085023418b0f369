/*
 * Plays V_Animation rotation tracks onto the parts of a V_ObjDscr. Init sizes the per-part arrays
 * of tracks, looping flags and speeds. SetAnimation assigns an animation to a part and every
 * descendant of it. GetPartTransform samples one part's rotation, either directly or through a
 * transition that StartTransition set up by copying the current tracks and Time into the Prev
 * fields. Each GetPartTransform call rewrites Time, and StartTransition records that value as
 * PrevTime.
 */
#include "model/animplayer.h"

#include "model/objdscr.h"

#include <vector>

namespace {

uint32_t PartCount(const V_ObjDscr* d) { return d ? d->Parts.nelements : 0; }

// The parent index of part k, or -1 for a root.
int32_t ParentOf(const V_ObjDscr* d, uint32_t k) { return d->Parts[k]->Parent; }

V_Quaternion Identity() { return V_Quaternion(1.0f, 0.0f, 0.0f, 0.0f); }

// The weight of the new pose at `later` frames (<= 0) from the end of a
// transition of `duration` frames. A transition of no length is over.
float TransitionWeight(float later, float duration) {
  // With duration 10, later -10 gives 0, later -5 gives 0.5 and later 0 gives 1.
  return duration > 0.0f ? 1.0f - (-later / duration) : 1.0f;
}

}  // namespace

V_AnimPlayer::V_AnimPlayer()
    : Descriptor(nullptr), Root(nullptr), Time(0.0f), Mode(0), Blend(0.0f), Duration(0.0f),
      PrevRoot(nullptr), PrevTime(0.0f) {}

void V_AnimPlayer::Init(V_ObjDscr* d) {
  Mode = 0;
  Descriptor = d;
  Root = nullptr;
  const uint32_t parts = PartCount(d);
  // SetAnimation ignores parts at or beyond this size, and GetPartTransform gives them the
  // identity.
  Tracks.SetSize(parts, 0);
  Looping.SetSize(parts, 0);
  Speeds.SetSize(parts, 0);
  for (uint32_t k = 0; k < parts; ++k) {
    Tracks[k] = nullptr;
    Looping[k] = 0;
    Speeds[k] = 1.0f;
  }
}

void V_AnimPlayer::SetAnimation(V_Animation* a, unsigned part, unsigned looping, int scaleSpeed) {
  if (!a || part >= Tracks.count) return;
  // Part 0 makes a the root, whose frames drive GetRootPosition, GetDuration and the speed scale.
  if (part == 0) Root = a;
  Tracks[part] = a->TrackOf(part);
  Looping[part] = looping;

  float speed = 1.0f;
  if (scaleSpeed && Root && Root->Frames.count) {
    // A whole number of times: 30 frames over 20 play at 1.0.
    speed = static_cast<float>(a->Frames.count / Root->Frames.count);
  }
  // Parents come before their children, so one pass finds every descendant.
  // A later root (parent -1) or a parent index that does not come first
  // makes a part no descendant.
  std::vector<bool> below(Tracks.count, false);
  below[part] = true;
  // Bounded by both sizes, so a descriptor that has more parts than Tracks cannot index past it.
  const uint32_t parts = PartCount(Descriptor) < Tracks.count ? PartCount(Descriptor) : Tracks.count;
  for (uint32_t k = part + 1; k < parts; ++k) {
    const int32_t parent = ParentOf(Descriptor, k);
    if (parent < 0 || static_cast<uint32_t>(parent) >= k || !below[parent]) continue;
    below[k] = true;
    Tracks[k] = a->TrackOf(k);
    Looping[k] = looping;
    Speeds[k] = speed;
  }
}

int V_AnimPlayer::GetRootPosition(float t, V_Vector* out) const {
  if (!Root || Root->Frames.count == 0) {
    *out = V_Vector(0.0, 0.0, 0.0);
    // 1 signals that there are no root frames and out is the origin; 0 means out was interpolated.
    return 1;
  }
  // The root position loops as part 0 does; before Init fills Looping, it is clamped.
  const int looping = Looping.count ? static_cast<int>(Looping[0]) : 0;
  const V_AnimKeyPair at = V_AnimKeysAt(t, Root->Frames.count, looping);
  const V_Vector& a = Root->Frames[at.first];
  const V_Vector& b = Root->Frames[at.second];
  const double f = at.fraction;
  *out = a * (1.0 - f) + b * f;
  return 0;
}

const V_AnimTrack* V_AnimPlayer::Playable(const V_AnimTrackPtrArray& tracks, unsigned part) {
  if (part >= tracks.count) return nullptr;
  const V_AnimTrack* track = tracks[part];
  // A null track or one with no keys counts as absent, so callers fall back to the identity.
  return track && track->count ? track : nullptr;
}

void V_AnimPlayer::BlendTracks(unsigned part, float timeA, float timeB, float w,
                               V_Matrix* out) const {
  const int looping = static_cast<int>(Looping[part]);
  // A part missing from either track set contributes the identity rotation to the blend.
  V_Quaternion qa = Identity();
  V_Quaternion qb = Identity();
  if (const V_AnimTrack* a = Playable(PrevTracks, part)) a->SampleQuaternion(timeA, &qa, looping);
  if (const V_AnimTrack* b = Playable(Tracks, part)) b->SampleQuaternion(timeB, &qb, looping);
  const double wb = w;
  const double wa = 1.0 - wb;
  // Component by component, with no choice of sign.
  const V_Quaternion q(static_cast<float>(qb.w * wb + qa.w * wa),
                       static_cast<float>(qb.x * wb + qa.x * wa),
                       static_cast<float>(qb.y * wb + qa.y * wa),
                       static_cast<float>(qb.z * wb + qa.z * wa));
  q.ToMatrix(*out);
}

int V_AnimPlayer::GetPartTransform(unsigned part, float t, V_Matrix* out) {
  const V_AnimTrack* track = Playable(Tracks, part);
  if (!track) {
    *out = V_Matrix();
    // Time still advances here, so StartTransition snapshots the time of the last call.
    Time = t;
    return 1;
  }
  const int looping = static_cast<int>(Looping[part]);
  const float speed = Speeds[part];
  switch (Mode) {
    case 0:
      track->Sample(t * speed, out, looping);
      Time = t;
      break;
    case 1: {
      // Mode 1 fades from the old pose, frozen at PrevTime, into the new tracks' first key. With
      // Duration 10, t 4 gives later -6 and weight 0.4; t 15 plays the new track at 5 times speed.
      const float later = t - Duration;
      if (later <= 0.0f) {
        BlendTracks(part, PrevTime, 0.0f, TransitionWeight(later, Duration), out);
      } else {
        track->Sample(later * speed, out, looping);
      }
      Time = later;
      break;
    }
    case 2:
      // A positive Blend mixes old and new tracks at the same t with the fixed weight Blend, and
      // never ends.
      if (Blend > 0.0f) {
        BlendTracks(part, t, t, Blend, out);
        Time = t;
        break;
      } else {
        // Otherwise both sets cross-fade at later, which V_AnimKeysAt takes as 0 while it is
        // negative, so both hold their first keys until Duration has passed.
        const float later = t - Duration;
        if (later <= 0.0f) {
          BlendTracks(part, later, later, TransitionWeight(later, Duration), out);
        } else {
          track->Sample(later * speed, out, looping);
        }
        Time = later;
      }
      break;
    default:
      Time = t;
      break;
  }
  return 0;
}

float V_AnimPlayer::GetDuration() const {
  const float frames = Root ? static_cast<float>(Root->Frames.count) : 0.0f;
  // Only mode 1 delays the new animation by the transition, so only it adds Duration.
  return Mode == 1 ? frames + Duration : frames;
}

void V_AnimPlayer::StartTransition(int mode, float duration, float blend) {
  if (!Root) return;
  Mode = mode;
  Blend = blend;
  Duration = duration;
  // Copies the current track pointers, so this call must come before SetAnimation installs the new
  // animation.
  PrevTracks.SetSize(Tracks.count, 0);
  for (uint32_t k = 0; k < Tracks.count; ++k) PrevTracks[k] = Tracks[k];
  PrevRoot = Root;
  PrevTime = Time;
}
