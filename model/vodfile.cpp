// VOD files: the stream forms of the object descriptor and its records.
//
// A VOD file is the plain sequence of the descriptor's fields, with no
// header, in this order: name; vertices; faces; parts; model sphere; point
// lists; fires; anchors; the level word; then, by level, edges and spikes
// (1), smoothing bytes (2), mutilation masks (3) and trails (4). Part
// records carry their names only when V_objdscr_version is exactly 2.0.
//
// The reader checks every count against the bytes left before it allocates,
// and every index that the computations follow; it reads into a fresh
// descriptor and hands it over only when the whole file was sound.
#include "base/DEBUG/message.h"
#include "model/objdscr.h"
#include "model/objdscr_internal.h"
#include "model/objparam.h"

#include <algorithm>
#include <string>

namespace {

constexpr uint32_t kWrittenLevel = 4;
constexpr int32_t kNoParent = -1;
constexpr double kPointLift = 52.0;  // added to each point's z on reading
constexpr double kInitialInertia = 250000.0;
constexpr double kInitialInverseInertia = 4e-6;
constexpr double kUnlistedMass = 10.0;
const char* const kLayoutOneModel = "Amazon";  // always stored without part names

// Smallest stored size of each record, for checking counts against the
// bytes left.
constexpr uint64_t kVectorBytes = 24, kMatrixBytes = 128, kSphereBytes = 32;
constexpr uint64_t kNameBytes = 4;  // the length alone
constexpr uint64_t kVertexBytes = 2 * kVectorBytes;
constexpr uint64_t kFaceBytes = 12 + kNameBytes + 24 + 4;
constexpr uint64_t kPartSphereBytes = kSphereBytes + 8;
constexpr uint64_t kPointBytes = kVectorBytes + 4;
constexpr uint64_t kPointListBytes = 4 + 8;
constexpr uint64_t kFireBytes = 8 + kVectorBytes + 4;
constexpr uint64_t kAnchorBytes = kNameBytes + kMatrixBytes + 4;
constexpr uint64_t kEdgeBytes = kNameBytes + 4 + 3 * kVectorBytes;
constexpr uint64_t kTwoPointBytes = kNameBytes + 4 + 2 * kVectorBytes;

bool NamedPartLayout() { return V_objdscr_version == 2.0f; }
uint64_t PartBytes() { return (NamedPartLayout() ? kNameBytes : 0) + 4 + kMatrixBytes + 12; }

}  // namespace

// A data file read with checks: each read first makes sure the bytes are
// there; the first fault is kept and every later read does nothing.
class VodSource {
public:
  explicit VodSource(V_IDataFile& file) : f(file) {}

  bool Ok() const { return fault.empty(); }
  const std::string& Fault() const { return fault; }
  void Fail(const std::string& text) {
    if (fault.empty()) fault = text;
  }

  bool Need(uint64_t bytes, const char* what) {
    if (!Ok()) return false;
    if (static_cast<uint64_t>(f.BytesLeft()) < bytes) {
      Fail(std::string("the file ends inside ") + what);
      return false;
    }
    return true;
  }

  // Scalars, vectors, matrices and spheres: plain doubles, floats and
  // integers with no padding, so their size is their stored size.
  template <class T>
  void Get(T& value, const char* what) {
    static_assert(sizeof(V_Vector) == kVectorBytes && sizeof(V_Matrix) == kMatrixBytes &&
                  sizeof(V_Sphere) == kSphereBytes);
    if (Need(sizeof(T), what)) f >> value;
  }
  void GetName(V_Name& name, const char* what) {
    uint32_t length = 0;
    Get(length, what);
    if (!Need(length, what)) return;
    V_Name read(length);
    f.Read(read.String(), length);
    name = read;
  }
  // A stored count, checked against the bytes left for elements of at
  // least eachBytes; 0 after a fault.
  uint32_t Count(uint64_t eachBytes, const char* what) {
    uint32_t n = 0;
    Get(n, what);
    if (Ok() && uint64_t{n} * eachBytes > static_cast<uint64_t>(f.BytesLeft())) {
      Fail(std::string("the count of ") + what + " (" + std::to_string(n) +
           ") is beyond the bytes left");
    }
    return Ok() ? n : 0;
  }

  V_IDataFile& f;

private:
  std::string fault;
};

namespace {

void NameObject(V_NamedObj& object, const V_Name& name) { object = V_NamedObj(name); }

// The element records, read with checks.
void Read(VodSource& s, V_ObjVertex& v) {
  s.Get(v.Position, "a vertex");
  s.Get(v.Normal, "a vertex");
}

void Read(VodSource& s, V_ObjFace& face) {
  V_Name texture;
  s.Get(face.V0, "a face");
  s.Get(face.V1, "a face");
  s.Get(face.V2, "a face");
  s.GetName(texture, "a face's texture name");
  V_TexMapping& t = face.TexMapping;
  for (float* v : {&t.U0, &t.U1, &t.U2, &t.TV0, &t.TV1, &t.TV2}) s.Get(*v, "a face");
  s.Get(face.Flags, "a face");
  if (s.Ok()) t.Texture = velto::model::TextureHandleOfName(texture);
}

void Read(VodSource& s, V_ObjMeshEdge& e) {
  s.Get(e.VLow, "a mesh edge");
  s.Get(e.VHigh, "a mesh edge");
  s.Get(e.Part, "a mesh edge");
}

void Read(VodSource& s, V_PartSphere& sphere) {
  s.Get(sphere.Sphere, "a part sphere");
  s.Get(sphere.First, "a part sphere");
  s.Get(sphere.Count, "a part sphere");
}

void Read(VodSource& s, V_ObjPoint& p) {
  s.Get(p.Position, "a point");
  s.Get(p.Id, "a point");
}

void Read(VodSource& s, V_ObjFire& fire) {
  s.Get(fire.Intensity, "a fire");
  s.Get(fire.Factor, "a fire");
  s.Get(fire.Position, "a fire");
  s.Get(fire.Bone, "a fire");
}

void Read(VodSource& s, unsigned char& v) { s.Get(v, "the smoothing bytes"); }
void Read(VodSource& s, uint32_t& v) { s.Get(v, "the mutilation masks"); }

template <class T>
void ReadValues(VodSource& s, ValueArray<T>& values, uint64_t eachBytes, const char* what) {
  const uint32_t n = s.Count(eachBytes, what);
  values.Free();
  values.Reserve(n);
  for (uint32_t i = 0; i < n && s.Ok(); ++i) {
    T value{};
    Read(s, value);
    values.Add(value);
  }
}

template <class T>
void ReadList(VodSource& s, PtrArray<T>& list, uint64_t eachBytes, const char* what);

void Read(VodSource& s, V_ObjPart& part) {
  if (NamedPartLayout()) {
    V_Name name;
    s.GetName(name, "a part's name");
    NameObject(part, name);
  }
  s.Get(part.Parent, "a part");
  s.Get(part.Local, "a part");
  s.Get(part.VertexCount, "a part");
  s.Get(part.FirstVertex, "a part");
  ReadValues(s, part.Spheres, kPartSphereBytes, "a part's spheres");
}

void Read(VodSource& s, V_ObjPointList& list) {
  ReadList(s, list.Points, kPointBytes, "a list's points");
  s.Get(list.Bone, "a point list");
  s.Get(list.Fire, "a point list");
}

void Read(VodSource& s, V_ObjAnchor& a) {
  V_Name name;
  s.GetName(name, "an anchor's name");
  NameObject(a, name);
  s.Get(a.Frame, "an anchor");
  s.Get(a.Bone, "an anchor");
}

template <class Marker>
void ReadMarker(VodSource& s, Marker& m, const char* what) {
  V_Name name;
  s.GetName(name, what);
  NameObject(m, name);
  s.Get(m.Bone, what);
  for (V_Vector& p : m.Points) s.Get(p, what);
}

void Read(VodSource& s, V_ObjEdge& e) { ReadMarker(s, e, "an edge marker"); }
void Read(VodSource& s, V_ObjTrail& t) { ReadMarker(s, t, "a trail marker"); }
void Read(VodSource& s, V_ObjSpike& sp) { ReadMarker(s, sp, "a spike marker"); }

// Room for n pointers in one block (n was checked against the bytes left),
// rounded up to the list's step as its own growth would leave it: adding
// them one by one would grow the block a step at a time, copying it each
// time.
template <class T>
void ReservePointers(PtrArray<T>& list, uint32_t n) {
  const uint64_t wanted = (uint64_t{n} + list.step - 1) / list.step * list.step;
  if (wanted <= list.capacity) return;
  T** storage = new T*[wanted];
  std::copy(list.elements, list.elements + list.nelements, storage);
  delete[] list.elements;
  list.elements = storage;
  list.capacity = static_cast<uint32_t>(wanted);
}

template <class T>
void ReadList(VodSource& s, PtrArray<T>& list, uint64_t eachBytes, const char* what) {
  const uint32_t n = s.Count(eachBytes, what);
  list.DeleteAll(1);
  ReservePointers(list, n);
  for (uint32_t i = 0; i < n && s.Ok(); ++i) {
    T* element = new T;
    list.Add(element);
    Read(s, *element);
  }
}

// Element operators: the same checked reads; a short file leaves the rest
// of the record as it was.
template <class T>
V_IDataFile& ReadOne(V_IDataFile& f, T& value) {
  VodSource s(f);
  Read(s, value);
  return f;
}

template <class Marker>
V_ODataFile& WriteMarker(V_ODataFile& f, const Marker& m) {
  f << m.Id() << m.Bone;
  for (const V_Vector& p : m.Points) f << p;
  return f;
}

}  // namespace

V_ODataFile& operator<<(V_ODataFile& f, const V_ObjVertex& v) {
  return f << v.Position << v.Normal;
}
V_IDataFile& operator>>(V_IDataFile& f, V_ObjVertex& v) { return ReadOne(f, v); }

V_ODataFile& operator<<(V_ODataFile& f, const V_ObjFace& face) {
  const V_TexMapping& t = face.TexMapping;
  f << face.V0 << face.V1 << face.V2 << velto::model::TextureNameOfHandle(t.Texture);
  return f << t.U0 << t.U1 << t.U2 << t.TV0 << t.TV1 << t.TV2 << face.Flags;
}
V_IDataFile& operator>>(V_IDataFile& f, V_ObjFace& face) { return ReadOne(f, face); }

V_ODataFile& operator<<(V_ODataFile& f, const V_ObjMeshEdge& e) {
  return f << e.VLow << e.VHigh << e.Part;
}
V_IDataFile& operator>>(V_IDataFile& f, V_ObjMeshEdge& e) { return ReadOne(f, e); }

V_ODataFile& operator<<(V_ODataFile& f, const V_PartSphere& s) {
  return f << s.Sphere << s.First << s.Count;
}
V_IDataFile& operator>>(V_IDataFile& f, V_PartSphere& s) { return ReadOne(f, s); }

V_ODataFile& operator<<(V_ODataFile& f, const V_ObjPart& p) {
  if (NamedPartLayout()) f << p.Id();
  return f << p.Parent << p.Local << p.VertexCount << p.FirstVertex << p.Spheres;
}
V_IDataFile& operator>>(V_IDataFile& f, V_ObjPart& p) { return ReadOne(f, p); }

V_ODataFile& operator<<(V_ODataFile& f, const V_ObjPoint& p) { return f << p.Position << p.Id; }
V_IDataFile& operator>>(V_IDataFile& f, V_ObjPoint& p) { return ReadOne(f, p); }

V_ODataFile& operator<<(V_ODataFile& f, const V_ObjPointList& l) {
  return f << l.Points << l.Bone << l.Fire;
}
V_IDataFile& operator>>(V_IDataFile& f, V_ObjPointList& l) { return ReadOne(f, l); }

V_ODataFile& operator<<(V_ODataFile& f, const V_ObjFire& fire) {
  return f << fire.Intensity << fire.Factor << fire.Position << fire.Bone;
}
V_IDataFile& operator>>(V_IDataFile& f, V_ObjFire& fire) { return ReadOne(f, fire); }

V_ODataFile& operator<<(V_ODataFile& f, const V_ObjAnchor& a) {
  return f << a.Id() << a.Frame << a.Bone;
}
V_IDataFile& operator>>(V_IDataFile& f, V_ObjAnchor& a) { return ReadOne(f, a); }

V_ODataFile& operator<<(V_ODataFile& f, const V_ObjEdge& e) { return WriteMarker(f, e); }
V_IDataFile& operator>>(V_IDataFile& f, V_ObjEdge& e) { return ReadOne(f, e); }
V_ODataFile& operator<<(V_ODataFile& f, const V_ObjTrail& t) { return WriteMarker(f, t); }
V_IDataFile& operator>>(V_IDataFile& f, V_ObjTrail& t) { return ReadOne(f, t); }
V_ODataFile& operator<<(V_ODataFile& f, const V_ObjSpike& s) { return WriteMarker(f, s); }
V_IDataFile& operator>>(V_IDataFile& f, V_ObjSpike& s) { return ReadOne(f, s); }

V_ODataFile& operator<<(V_ODataFile& f, const V_ObjDscr& d) {
  // A model named "Amazon" is always read without part names, so it is
  // written without them too, or its file could not be read back.
  V_objdscr_version = (d.Parts.nelements < 2 || d.Id() == kLayoutOneModel) ? 1.0f : 2.0f;
  f << d.Id() << d.Vertices << d.Faces << d.Parts << d.Sphere << d.PointLists << d.Fires
    << d.Anchors;
  f << kWrittenLevel << d.Edges << d.Spikes << d.Smoothing << d.MutilationMasks << d.Trails;
  return f;
}

// The reader's steps, with access to the descriptor's private members.
class V_ObjDscrReader {
public:
  static void Read(V_IDataFile& f, V_ObjDscr& d);

private:
  static void ReadStored(VodSource& s, V_ObjDscr& m);
  static void CheckIndices(VodSource& s, const V_ObjDscr& m);
};

void V_ObjDscrReader::ReadStored(VodSource& s, V_ObjDscr& m) {
  s.GetName(m.id, "the model name");
  ReadValues(s, m.Vertices, kVertexBytes, "vertices");
  ReadValues(s, m.Faces, kFaceBytes, "faces");
  for (uint32_t i = 0; i < m.Faces.count; ++i) {
    V_ObjFace& face = m.Faces[i];
    face.E0 = face.E1 = face.E2 = 0;
    face.TexMapping.TV0 *= -1.0f;
    face.TexMapping.TV1 *= -1.0f;
    face.TexMapping.TV2 *= -1.0f;
  }

  // The part count decides the layout of the part records, which follow it.
  uint32_t partCount = 0;
  s.Get(partCount, "the part count");
  V_objdscr_version = partCount > 1 ? 2.0f : 1.0f;
  if (m.Id() == kLayoutOneModel) V_objdscr_version = 1.0f;
  if (s.Ok() && uint64_t{partCount} * PartBytes() > static_cast<uint64_t>(s.f.BytesLeft())) {
    s.Fail("the count of parts (" + std::to_string(partCount) + ") is beyond the bytes left");
  }
  if (s.Ok()) ReservePointers(m.Parts, partCount);
  for (uint32_t i = 0; i < partCount && s.Ok(); ++i) {
    V_ObjPart* part = new V_ObjPart;
    m.Parts.Add(part);
    ::Read(s, *part);
    part->Inertia = V_Matrix(kInitialInertia);
    part->InverseInertia = V_Matrix(kInitialInverseInertia);
    part->Centre *= 0.0;
    part->Local.NormalizeRows();
  }

  s.Get(m.Sphere, "the model sphere");
  ReadList(s, m.PointLists, kPointListBytes, "point lists");
  for (uint32_t i = 0; i < m.PointLists.nelements; ++i) {
    const V_ObjList<V_ObjPoint>& points = m.PointLists[i]->Points;
    for (uint32_t j = 0; j < points.nelements; ++j) points[j]->Position.z += kPointLift;
  }
  ReadList(s, m.Fires, kFireBytes, "fires");
  ReadList(s, m.Anchors, kAnchorBytes, "anchors");
  for (uint32_t i = 0; i < m.Anchors.nelements; ++i) m.Anchors[i]->Frame.NormalizeRows();

  uint32_t level = 0;
  s.Get(level, "the level word");
  if (level >= 1) {
    ReadList(s, m.Edges, kEdgeBytes, "edge markers");
    ReadList(s, m.Spikes, kTwoPointBytes, "spike markers");
  }
  if (level >= 2) {
    ReadValues(s, m.Smoothing, 1, "smoothing bytes");
  } else {
    m.Smoothing.SetSize(m.Faces.count, 0);
    for (uint32_t i = 0; i < m.Smoothing.count; ++i) m.Smoothing[i] = 0;
  }
  if (level >= 3) {
    ReadValues(s, m.MutilationMasks, 4, "mutilation masks");
    // The exporter may store a longer table than there are faces (4096
    // entries for a mutilations node without meshes); entries past the last
    // face belong to no face and are dropped. A shorter table stays damage.
    if (m.MutilationMasks.count > m.Faces.count) m.MutilationMasks.SetSize(m.Faces.count, 1);
  }
  if (level >= 4) ReadList(s, m.Trails, kTwoPointBytes, "trail markers");
}

void V_ObjDscrReader::CheckIndices(VodSource& s, const V_ObjDscr& m) {
  using std::to_string;
  const uint32_t vertices = m.Vertices.count;
  for (uint32_t i = 0; i < m.Faces.count && s.Ok(); ++i) {
    const V_ObjFace& face = m.Faces[i];
    for (uint32_t v : {face.V0, face.V1, face.V2}) {
      if (v >= vertices) {
        s.Fail("face " + to_string(i) + " uses vertex " + to_string(v) + " of " +
               to_string(vertices));
        break;
      }
    }
  }
  for (uint32_t i = 0; i < m.Parts.nelements && s.Ok(); ++i) {
    const V_ObjPart& part = *m.Parts[i];
    if (part.Parent < kNoParent || part.Parent >= static_cast<int64_t>(i)) {
      s.Fail("part " + to_string(i) + " has the parent " + to_string(part.Parent));
    } else if (uint64_t{part.FirstVertex} + part.VertexCount > vertices) {
      s.Fail("part " + to_string(i) + " holds vertices up to " +
             to_string(uint64_t{part.FirstVertex} + part.VertexCount) + " of " +
             to_string(vertices));
    }
  }
  // Each vertex belongs to one part at most: the computations walk every
  // part's range, and a file whose ranges overlap would have them walk the
  // same vertices once per part.
  uint32_t first = 0, second = 0;
  if (s.Ok() && velto::model::FindOverlappingParts(m, first, second)) {
    s.Fail("parts " + to_string(first) + " and " + to_string(second) + " share vertices");
  }
  // The smoothing bytes and masks are indexed by face.
  if (s.Ok() && m.Smoothing.count != m.Faces.count) {
    s.Fail(to_string(m.Smoothing.count) + " smoothing bytes for " + to_string(m.Faces.count) +
           " faces");
  }
  if (s.Ok() && m.MutilationMasks.count != 0 && m.MutilationMasks.count != m.Faces.count) {
    s.Fail(to_string(m.MutilationMasks.count) + " mutilation masks for " +
           to_string(m.Faces.count) + " faces");
  }
}

void V_ObjDscrReader::Read(V_IDataFile& f, V_ObjDscr& d) {
  V_ObjDscr fresh;
  VodSource s(f);
  ReadStored(s, fresh);
  CheckIndices(s, fresh);

  if (s.Ok()) {
    fresh.ComputeVertexNormals();
    fresh.BuildEdges();
    fresh.ComputeMass();
    if (fresh.Parts.nelements > 1) {
      fresh.SplitCrossingFaces();
    } else if (fresh.Parts.nelements == 1 && !fresh.BuildBsp()) {
      s.Fail("no BSP tree could be built from its faces");
    }
  }
  if (!s.Ok()) {
    mout << vararg("operator>>(V_IDataFile&, V_ObjDscr&) -> Damaged VOD file %s: %s.\n",
                   f.GetFileName(), s.Fault().c_str());
    d.readFailed = 1;
    return;
  }

  // Part 0 takes its mass from the parameter table; its inertia and centre
  // stay as computed.
  if (fresh.Parts.nelements > 0) {
    const V_ObjParam* param = V_obj_param_table.FindByName(fresh.Id());
    fresh.Parts[0]->Mass = param ? param->Mass : kUnlistedMass;
  }
  d.TakeContents(fresh);
  d.readFailed = 0;
}

V_IDataFile& operator>>(V_IDataFile& f, V_ObjDscr& d) {
  V_ObjDscrReader::Read(f, d);
  return f;
}
