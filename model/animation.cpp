#include "model/animation.h"

#include "base/DEBUG/message.h"

#include <cmath>
#include <utility>

V_AnimationList V_animation_list;

V_AnimEvent::~V_AnimEvent() {
  // The chain behind this event goes with it, one event at a time, so that a
  // long chain does not recurse once per event.
  V_AnimEvent* e = Next;
  Next = nullptr;
  while (e) {
    V_AnimEvent* after = e->Next;
    e->Next = nullptr;
    delete e;
    e = after;
  }
}

V_AnimKeyPair V_AnimKeysAt(float t, uint32_t count, int looping) {
  double time = t;
  if (!(time >= 0.0) || std::isinf(time)) time = 0.0;
  const double fl = std::floor(time);
  const double next = std::floor(time + 1.0);
  V_AnimKeyPair pair;
  pair.fraction = time - fl;
  if (looping) {
    // The remainder in double equals the integer one wherever the frame
    // number fits an integer, and stays defined beyond.
    pair.first = static_cast<uint32_t>(std::fmod(fl, count));
    pair.second = static_cast<uint32_t>(std::fmod(next, count));
  } else {
    const uint32_t last = count - 1;
    pair.first = fl < last ? static_cast<uint32_t>(fl) : last;
    pair.second = next < last ? static_cast<uint32_t>(next) : last;
  }
  return pair;
}

void V_AnimTrack::Sample(float t, V_Matrix* out, int looping) const {
  if (count == 0) {
    *out = V_Matrix();
    return;
  }
  const V_AnimKeyPair keys = V_AnimKeysAt(t, count, looping);
  V_Quaternion q;
  q.Nlerp(items[keys.first], items[keys.second], static_cast<float>(keys.fraction));
  q.ToMatrix(*out);
}

void V_AnimTrack::SampleQuaternion(float t, V_Quaternion* out, int looping) const {
  if (count == 0) {
    *out = V_Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
    return;
  }
  const V_AnimKeyPair keys = V_AnimKeysAt(t, count, looping);
  const V_Quaternion& a = items[keys.first];
  const V_Quaternion& b = items[keys.second];
  const double f = keys.fraction;
  const double u = 1.0 - f;
  *out = V_Quaternion(static_cast<float>(a.w * u + b.w * f), static_cast<float>(a.x * u + b.x * f),
                      static_cast<float>(a.y * u + b.y * f), static_cast<float>(a.z * u + b.z * f));
}

V_Animation::V_Animation()
    : ObjPtrArray<V_AnimTrack>(16, 1), Rate(20.0f), Events(nullptr) {}

V_Animation::V_Animation(const V_Name& name)
    : V_NamedObj(name), ObjPtrArray<V_AnimTrack>(16, 1), Rate(20.0f), Events(nullptr) {}

V_Animation::~V_Animation() { DeleteEvents(); }

void V_Animation::AddEvent(const V_Name& name, float time) {
  V_AnimEvent* event = new V_AnimEvent(name, time);
  V_AnimEvent** at = &Events;
  while (*at && !((*at)->Time > time)) at = &(*at)->Next;
  event->Next = *at;
  *at = event;
}

void V_Animation::RemoveEvent(const V_Name& name) {
  for (V_AnimEvent** at = &Events; *at; at = &(*at)->Next) {
    if ((*at)->Id() == name) {
      V_AnimEvent* found = *at;
      *at = found->Next;
      found->Next = nullptr;
      delete found;
      return;
    }
  }
}

void V_Animation::DeleteEvents() {
  delete Events;
  Events = nullptr;
}

float V_Animation::GetEventTime(const V_Name& name) const {
  for (const V_AnimEvent* e = Events; e; e = e->Next) {
    if (e->Id() == name) return e->Time;
  }
  return -1.0f;
}

namespace {

constexpr uint32_t kKeyBytes = 16;    // w, x, y, z as floats
constexpr uint32_t kFrameBytes = 24;  // x, y, z as doubles

// Reads a count whose elements take at least elementBytes each; 0 when the
// count is missing or the elements could not fit in what is left.
int ReadCount(V_IDataFile& f, uint32_t elementBytes, uint32_t& count) {
  if (f.BytesLeft() < 4) return 0;
  f >> count;
  return static_cast<uint64_t>(count) * elementBytes <= static_cast<uint64_t>(f.BytesLeft());
}

int Damaged(V_IDataFile& f, const char* what) {
  mout << "V_Animation::Read() -> ERROR: damaged VMV file " << f.GetFileName() << ": " << what
       << "\n";
  return 0;
}

}  // namespace

int V_Animation::Read(V_IDataFile& f) {
  // Everything is read into a new animation first, so that a damaged file
  // leaves this one as it was.
  V_Animation read;
  uint32_t length = 0;
  if (!ReadCount(f, 1, length)) return Damaged(f, "the name runs past the end");
  V_Name name(length);
  f.Read(name.String(), length);
  read.id = name;

  uint32_t tracks = 0;
  if (!ReadCount(f, 4, tracks)) return Damaged(f, "more tracks than the file holds");
  for (uint32_t i = 0; i < tracks; ++i) {
    V_AnimTrack* track = new V_AnimTrack;
    read.Add(track);
    uint32_t keys = 0;
    if (!ReadCount(f, kKeyBytes, keys)) {
      return Damaged(f, vararg("track %u holds more keys than the file", i));
    }
    track->SetSize(keys, 0);
    // The key reader normalises each key (a zero key stays zero).
    for (uint32_t k = 0; k < keys; ++k) f >> (*track)[k];
  }

  uint32_t frames = 0;
  if (!ReadCount(f, kFrameBytes, frames)) return Damaged(f, "more frames than the file holds");
  read.Frames.SetSize(frames, 0);
  for (uint32_t k = 0; k < frames; ++k) f >> read.Frames[k];

  id = read.id;
  std::swap(elements, read.elements);
  std::swap(nelements, read.nelements);
  std::swap(capacity, read.capacity);
  std::swap(Frames.items, read.Frames.items);
  std::swap(Frames.count, read.Frames.count);
  std::swap(Frames.capacity, read.Frames.capacity);
  Rate = 20.0f;
  return 1;
}

V_ODataFile& operator<<(V_ODataFile& f, const V_Animation& a) {
  f << static_cast<const V_NamedObj&>(a);
  f << a.nelements;
  for (uint32_t i = 0; i < a.nelements; ++i) {
    if (const V_AnimTrack* track = a.elements[i]) {
      f << static_cast<const ValueArray<V_Quaternion>&>(*track);
    } else {
      f << uint32_t{0};  // a missing track is stored as one without keys
    }
  }
  return f << static_cast<const ValueArray<V_Vector>&>(a.Frames);
}

V_IDataFile& operator>>(V_IDataFile& f, V_Animation& a) {
  a.Read(f);
  return f;
}
