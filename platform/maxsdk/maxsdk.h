// A small stand-in of our own for the modeller's plug-in interface.
//
// What it fakes: the few classes and functions the export plug-in calls on
// its host: float points and 4x3 matrices in the row-vector convention
// (a point is the row (x, y, z, 1) times the matrix, row 3 the translation),
// time intervals, class ids, triangle meshes, scene nodes with their node
// and object transforms at any time, objects that convert to triangle meshes
// (and may make a new object doing so), omni lights with an intensity,
// dummies, standard and multi materials, the scene walk, the two plug-in
// class interfaces (class descriptors and scene exporters), the host's frame
// rate (settable by tests) and its custom-controls initialisation (counted).
//
// What it never does: load into a real modeller, read scene files, evaluate
// modifiers, controllers or space warps (a node's transforms are the values
// or functions a test gives it), or draw anything. Every object is evaluated
// as given; the time argument only reaches the transform and intensity
// functions tests set.
//
// Ownership in the stand-in: a scene owns its nodes (a node owns its
// children and its object) and the materials added to it. An object that
// ConvertToType makes anew belongs to the caller, who frees it with
// Dispose(); tests count the objects alive (maxsdk_test.h).
#pragma once

#include "platform/win32/win32.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#define VELTO_MAXSDK_API __attribute__((visibility("default")))

typedef int Ticks;
typedef uint32_t SuperClassId;

// The super class of scene exporters.
constexpr SuperClassId kSceneExportSuperClass = 0xA20;

// What a walk visitor gives back for each node.
constexpr int kWalkContinue = 0;
constexpr int kWalkSkipChildren = 1;
constexpr int kWalkStop = 2;

// --- points and matrices ------------------------------------------------------

class VELTO_MAXSDK_API Point3 {
public:
  Point3() : x(0.0f), y(0.0f), z(0.0f) {}
  // Any arithmetic arguments; each is rounded to float once.
  Point3(double px, double py, double pz)
      : x(static_cast<float>(px)), y(static_cast<float>(py)), z(static_cast<float>(pz)) {}

  Point3 operator+(const Point3& b) const { return Point3(x + b.x, y + b.y, z + b.z); }
  Point3 operator-(const Point3& b) const { return Point3(x - b.x, y - b.y, z - b.z); }
  Point3 operator-() const { return Point3(-x, -y, -z); }
  Point3 operator*(float s) const { return Point3(x * s, y * s, z * s); }
  int operator==(const Point3& b) const { return x == b.x && y == b.y && z == b.z; }
  float Length() const;

  float x, y, z;
};

// Rows 0 to 2 are the images of the three axes, row 3 the translation.
class VELTO_MAXSDK_API Matrix3 {
public:
  // The identity.
  Matrix3();
  Matrix3(const Point3& r0, const Point3& r1, const Point3& r2, const Point3& r3);

  Point3 Row(int i) const { return rows[i]; }
  void SetRow(int i, const Point3& p) { rows[i] = p; }
  Point3 Translation() const { return rows[3]; }
  void SetTranslation(const Point3& p) { rows[3] = p; }
  void SetIdentity();

  // this × b: first this, then b.
  Matrix3 operator*(const Matrix3& b) const;
  int operator==(const Matrix3& b) const;

  Point3 rows[4];
};

// p × m in the row-vector convention.
VELTO_MAXSDK_API Point3 operator*(const Point3& p, const Matrix3& m);
// The inverse of an affine matrix; a singular one gives non-finite values.
VELTO_MAXSDK_API Matrix3 Inverse(const Matrix3& m);
VELTO_MAXSDK_API Matrix3 MakeTranslation(const Point3& t);
VELTO_MAXSDK_API Matrix3 MakeScale(const Point3& s);
// Rotation by angle (radians) about the z axis, counter-clockwise seen from +z.
VELTO_MAXSDK_API Matrix3 MakeRotationZ(float angle);
VELTO_MAXSDK_API Matrix3 MakeRotationX(float angle);
VELTO_MAXSDK_API Matrix3 MakeRotationY(float angle);

// --- time -----------------------------------------------------------------------

constexpr Ticks kNegativeInfinityTicks = static_cast<Ticks>(0x80000000u);

// A closed range of ticks; both ends kNegativeInfinityTicks when empty.
class VELTO_MAXSDK_API Interval {
public:
  Interval() : start(kNegativeInfinityTicks), end(kNegativeInfinityTicks) {}
  Interval(Ticks s, Ticks e) : start(s), end(e) {}
  Ticks Start() const { return start; }
  Ticks End() const { return end; }
  void Set(Ticks s, Ticks e) {
    start = s;
    end = e;
  }
  void SetEmpty() { start = end = kNegativeInfinityTicks; }
  int Empty() const { return start == kNegativeInfinityTicks && end == kNegativeInfinityTicks; }
  int operator==(const Interval& b) const { return start == b.start && end == b.end; }

private:
  Ticks start, end;
};

// Ticks per animation frame (160 unless a test sets another value).
VELTO_MAXSDK_API int GetTicksPerFrame();

// --- class ids -------------------------------------------------------------------

class VELTO_MAXSDK_API Class_ID {
public:
  Class_ID() : a(0xFFFFFFFF), b(0xFFFFFFFF) {}
  Class_ID(uint32_t pa, uint32_t pb) : a(pa), b(pb) {}
  uint32_t First() const { return a; }
  uint32_t Second() const { return b; }
  int operator==(const Class_ID& o) const { return a == o.a && b == o.b; }
  int operator!=(const Class_ID& o) const { return !(*this == o); }

private:
  uint32_t a, b;
};

// The classes the exporters test for. The omni light's and the multi
// material's numbers are the host's; the others are the stand-in's own.
extern VELTO_MAXSDK_API const Class_ID triObjectClassID;
extern VELTO_MAXSDK_API const Class_ID omniLightClassID;      // (0x1011, 0)
extern VELTO_MAXSDK_API const Class_ID multiMaterialClassID;  // (0x200, 0)
extern VELTO_MAXSDK_API const Class_ID standardMaterialClassID;
extern VELTO_MAXSDK_API const Class_ID dummyClassID;

// --- meshes ---------------------------------------------------------------------

// One triangle: three indices into the mesh's vertices, the smoothing-group
// bits, and flags whose high 16 bits are the material id.
class VELTO_MAXSDK_API Face {
public:
  Face() : corners{0, 0, 0}, smGroup(0), flags(0) {}
  void SetCorners(DWORD a, DWORD b, DWORD c) {
    corners[0] = a;
    corners[1] = b;
    corners[2] = c;
  }
  void SetSmoothing(DWORD group) { smGroup = group; }
  void SetMaterialId(WORD id) { flags = (flags & 0xFFFFu) | (static_cast<DWORD>(id) << 16); }
  WORD getMatID() const { return static_cast<WORD>(flags >> 16); }

  DWORD corners[3];
  DWORD smGroup;
  DWORD flags;
};

// Three texture-vertex indices, parallel to a mesh face.
class VELTO_MAXSDK_API TextureFace {
public:
  TextureFace() : corners{0, 0, 0} {}
  TextureFace(DWORD a, DWORD b, DWORD c) : corners{a, b, c} {}
  DWORD corners[3];
};

// The arrays are the mesh's own; the set functions resize them, keeping what
// fits and zeroing the rest. tvFace is null while there are no texture faces.
class VELTO_MAXSDK_API Mesh {
public:
  Mesh();
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh& other);
  ~Mesh();

  void SetVertexCount(int n);
  void SetFaceCount(int n);
  void SetTextureVertexCount(int n);
  // Texture faces are as many as faces, or none: any n > 0 gives one per
  // face (set the faces first); 0 removes them.
  void SetTextureFaces(int n);

  int numVerts;
  int numFaces;
  int numTextureVerts;
  Point3* verts;
  Face* faces;
  Point3* tVerts;  // u, v and an unused third float each
  TextureFace* tvFace;

private:
  void CopyFrom(const Mesh& other);
  void Release();
};

// --- objects ----------------------------------------------------------------------

class Object;

struct WorldState {
  WorldState() : object(nullptr) {}
  explicit WorldState(Object* o) : object(o) {}
  Object* object;
};

class VELTO_MAXSDK_API Object {
public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  virtual Class_ID ClassID() = 0;
  virtual int CanConvertToType(Class_ID id) = 0;
  // Gives this object when it already is of the class, a new object (the
  // caller's, freed with Dispose) when it converts, and null otherwise.
  virtual Object* ConvertToType(Ticks t, Class_ID id) = 0;
  virtual void Dispose() { delete this; }
};

class VELTO_MAXSDK_API TriObject : public Object {
public:
  TriObject() = default;
  explicit TriObject(const Mesh& m) : mesh(m) {}
  Class_ID ClassID() override { return triObjectClassID; }
  int CanConvertToType(Class_ID id) override { return id == triObjectClassID; }
  Object* ConvertToType(Ticks t, Class_ID id) override;

  Mesh mesh;
};

// A shape that is no triangle mesh itself but makes one on request, as most
// of the host's geometry does: every conversion gives a new TriObject.
class VELTO_MAXSDK_API ShapeObject : public Object {
public:
  explicit ShapeObject(const Mesh& m) : mesh(m) {}
  Class_ID ClassID() override;
  int CanConvertToType(Class_ID id) override { return id == triObjectClassID; }
  Object* ConvertToType(Ticks t, Class_ID id) override;

  Mesh mesh;
};

// A helper that converts to nothing.
class VELTO_MAXSDK_API DummyObject : public Object {
public:
  Class_ID ClassID() override { return dummyClassID; }
  int CanConvertToType(Class_ID) override { return 0; }
  Object* ConvertToType(Ticks, Class_ID) override { return nullptr; }
};

struct LightState {
  LightState() : intens(0.0f) {}
  float intens;
};

class VELTO_MAXSDK_API LightObject : public Object {
public:
  // Fills ls with the light at t and valid with the ticks it holds for; gives 1.
  virtual int EvalLightState(Ticks t, Interval& valid, LightState* ls) = 0;
};

// An omni light; its intensity may follow the time.
class VELTO_MAXSDK_API OmniLightObject : public LightObject {
public:
  explicit OmniLightObject(float intensity) : intensityAt([intensity](Ticks) { return intensity; }) {}
  explicit OmniLightObject(std::function<float(Ticks)> intensity)
      : intensityAt(std::move(intensity)) {}
  Class_ID ClassID() override { return omniLightClassID; }
  int CanConvertToType(Class_ID id) override { return id == omniLightClassID; }
  Object* ConvertToType(Ticks t, Class_ID id) override;
  int EvalLightState(Ticks t, Interval& valid, LightState* ls) override;

private:
  std::function<float(Ticks)> intensityAt;
};

// --- materials --------------------------------------------------------------------

class VELTO_MAXSDK_API Mtl {
public:
  explicit Mtl(const char* name) : name(name ? name : "") {}
  virtual ~Mtl();
  Mtl(const Mtl&) = delete;
  Mtl& operator=(const Mtl&) = delete;

  const char* GetName() const { return name.c_str(); }
  virtual Class_ID ClassID() = 0;
  virtual int NumSubMtls() { return 0; }
  virtual Mtl* GetSubMtl(int i) { return nullptr; }
  // The requirement bits of sub-material subMtlNum (the material's own for a
  // material without sub-materials).
  virtual uint32_t Requirements(int subMtlNum) = 0;

private:
  std::string name;
};

// The face-map requirement bit: texture coordinates come from each face's
// own corners.
constexpr uint32_t kFaceMapRequirement = 0x20;

class VELTO_MAXSDK_API StdMaterial : public Mtl {
public:
  StdMaterial(const char* name, uint32_t requirements) : Mtl(name), requirements(requirements) {}
  Class_ID ClassID() override { return standardMaterialClassID; }
  uint32_t Requirements(int) override { return requirements; }

private:
  uint32_t requirements;
};

// Sub-materials are not owned (the scene owns every material).
class VELTO_MAXSDK_API MultiMaterial : public Mtl {
public:
  MultiMaterial(const char* name, std::vector<Mtl*> subs) : Mtl(name), subs(std::move(subs)) {}
  Class_ID ClassID() override { return multiMaterialClassID; }
  int NumSubMtls() override { return static_cast<int>(subs.size()); }
  Mtl* GetSubMtl(int i) override;
  uint32_t Requirements(int subMtlNum) override;

private:
  std::vector<Mtl*> subs;
};

// --- nodes and the scene ------------------------------------------------------------

// A scene node. Its node transform is a fixed matrix or a function of time;
// its object transform is the object offset × the node transform.
class VELTO_MAXSDK_API INode {
public:
  explicit INode(const char* name);
  ~INode();
  INode(const INode&) = delete;
  INode& operator=(const INode&) = delete;

  // What the exporters call.
  const char* GetName() const { return name.c_str(); }
  Matrix3 GetNodeTM(Ticks t);
  Matrix3 GetObjTMAfterWSM(Ticks t);
  // The node's object as evaluated (null object for an empty node).
  WorldState EvalWorldState(Ticks t, BOOL flag = TRUE);
  int NumberOfChildren() const { return static_cast<int>(children.size()); }
  INode* GetChildNode(int i);
  INode* ParentNode() const { return parent; }
  Mtl* GetMtl() const { return material; }
  // The ticks over which the node's transform is animated; flags are not read.
  Interval GetTimeRange(DWORD flags) const { return animationRange; }

  // What scenes and tests set up.
  INode* AddChild(std::unique_ptr<INode> child);
  void SetName(const char* n) { name = n ? n : ""; }
  void SetNodeTM(const Matrix3& tm);
  void SetNodeTMFunction(std::function<Matrix3(Ticks)> tm, Interval animated);
  void SetObjectOffset(const Matrix3& offset) { objectOffset = offset; }
  Object* SetObject(std::unique_ptr<Object> object);
  Object* OwnObject() const { return object.get(); }
  void SetMtl(Mtl* m) { material = m; }
  // How many reads of the node (transforms, object) asked for a time other than 0.
  int NonZeroEvaluations() const { return nonZeroEvaluations; }

private:
  void NoteTime(Ticks t);

  std::string name;
  INode* parent;
  std::vector<std::unique_ptr<INode>> children;
  std::unique_ptr<Object> object;
  Mtl* material;
  Matrix3 nodeTM;
  std::function<Matrix3(Ticks)> nodeTMAt;
  Interval animationRange;
  Matrix3 objectOffset;
  int nonZeroEvaluations;
};

class VELTO_MAXSDK_API ITreeEnumProc {
public:
  virtual ~ITreeEnumProc();
  // kWalkContinue, kWalkSkipChildren or kWalkStop.
  virtual int Visit(INode* node) = 0;
};

// The scene: an unnamed root node (never visited by the walk), the nodes
// below it, and the materials.
class VELTO_MAXSDK_API IScene {
public:
  IScene();
  ~IScene();
  IScene(const IScene&) = delete;
  IScene& operator=(const IScene&) = delete;

  // Visits every node below the root depth-first, each node before its
  // children, children in index order. Gives 1 when the walk was aborted.
  int EnumTree(ITreeEnumProc* proc);

  INode* RootNode() { return &root; }
  // Adds a node under parent (the root when null) and gives it.
  INode* AddNode(const char* name, INode* parent = nullptr);
  template <class M, class... Args>
  M* AddMaterial(Args&&... args) {
    auto m = std::make_unique<M>(std::forward<Args>(args)...);
    M* raw = m.get();
    materials.push_back(std::move(m));
    return raw;
  }

private:
  int Walk(INode* node, ITreeEnumProc* proc);

  INode root;
  std::vector<std::unique_ptr<Mtl>> materials;
};

// What the host hands an exporter.
class VELTO_MAXSDK_API ExpInterface {
public:
  explicit ExpInterface(IScene* scene) : theScene(scene) {}
  IScene* theScene;
};

// The host's main interface; nothing of it is called by the exporters.
class VELTO_MAXSDK_API Interface {
public:
  virtual ~Interface();
};

// --- plug-in classes ----------------------------------------------------------------

class VELTO_MAXSDK_API SceneExport {
public:
  virtual ~SceneExport();
  virtual int ExtCount() = 0;
  virtual const char* Ext(int n) = 0;
  virtual const char* LongDesc() = 0;
  virtual const char* ShortDesc() = 0;
  virtual const char* AuthorName() = 0;
  virtual const char* MakerNotice() = 0;
  virtual const char* OtherMessage1() = 0;
  virtual const char* OtherMessage2() = 0;
  virtual unsigned int Version() = 0;
  virtual void ShowAbout(HWND hwnd) = 0;
  virtual int DoExport(const char* name, ExpInterface* ei, Interface* i,
                       BOOL suppressPrompts = FALSE) = 0;
};

class VELTO_MAXSDK_API ClassDesc {
public:
  virtual ~ClassDesc();
  virtual int IsPublic() = 0;
  virtual void* Create(BOOL loading = FALSE) = 0;
  virtual int BeginCreate(Interface*) { return 0; }
  virtual int EndCreate(Interface*) { return 0; }
  virtual const char* ClassName() = 0;
  virtual SuperClassId SuperClassID() = 0;
  virtual Class_ID ClassID() = 0;
  virtual const char* Category() = 0;
  virtual BOOL OkToCreate(Interface*) { return TRUE; }
  virtual BOOL HasClassParams() { return FALSE; }
  virtual void EditClassParams(HWND) {}
  virtual void ResetClassParams(BOOL fileReset = FALSE) {}
  // Three later operations the exporters leave at their default.
  virtual int Extension1() { return 0; }
  virtual int Extension2() { return 0; }
  virtual int Extension3() { return 0; }
};

// Prepares the host's own controls for the library of module (counted for tests).
extern "C" VELTO_MAXSDK_API void InitCustomControls(HINSTANCE module);
