// The five object types and their attribute routing.
//
// Index of this file:
//   - records and validity
//   - property routing: the tables, reading and writing
//   - attribute look-up and assignment shared by the five types
//   - sector, edge, vertex, surface, texture: tables, methods, string forms
//   - the type objects
#include "mapeditor_module/objects.h"

#include "base/script/args.h"
#include "base/script/latin1.h"
#include "base/script/pyref.h"
#include "mapeditor_module/host.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

namespace cartox {
namespace {

using velto::script::Latin1ToStr;
using velto::script::ParseArgs;
using velto::script::PyRef;

// ---------------------------------------------------------------- records

struct SectorObject {
  PyObject_HEAD
  int32_t serial;
};

// Edge, vertex, surface and texture.
struct PartObject {
  PyObject_HEAD
  int32_t serial;
  int32_t index;
};

constexpr int32_t kFloor = -1;
constexpr int32_t kRoof = -2;

// Int property 1 is the vertex count; text property 0 with index 0 is null
// exactly when no sector has the serial.
constexpr int32_t kVertexCountCode = 1;
constexpr int32_t kProbeCode = 0;

bool SectorExists(int32_t serial) {
  return Host().GetTextPropertyBySerial(kProbeCode, serial, 0) != nullptr;
}

bool SectorValid(int32_t serial) { return serial != 0 && SectorExists(serial); }

// An index may equal the vertex count; the editor answers for it.
bool IndexValid(int32_t serial, int32_t index, int32_t lowest) {
  if (!SectorExists(serial)) return false;
  return index >= lowest && index <= Host().GetIntPropertyBySerial(kVertexCountCode, serial, 0);
}

bool EdgeValid(int32_t serial, int32_t index) { return IndexValid(serial, index, 0); }
bool TextureValid(int32_t serial, int32_t index) { return IndexValid(serial, index, kRoof); }
bool SurfaceValid(int32_t serial, int32_t which) {
  return SectorExists(serial) && (which == kFloor || which == kRoof);
}

PyObject* NewPart(PyTypeObject* type, int32_t serial, int32_t index) {
  PartObject* part = PyObject_New(PartObject, type);
  if (!part) return nullptr;
  part->serial = serial;
  part->index = index;
  return reinterpret_cast<PyObject*>(part);
}

int RaiseAttributeError(const char* text) {
  PyErr_SetString(PyExc_AttributeError, text);
  return -1;
}

// ---------------------------------------------------------------- routing

enum class Kind { kInt, kText, kFloat };

struct Property {
  const char* name;
  Kind kind;
  int32_t code;
  int32_t count;    // 1, or 3 for a tuple of the codes code, code + 1, code + 2
  bool own_index;   // the property index is the object's own index, else 0
  bool writable;
};

const Property* Find(std::span<const Property> table, std::string_view name) {
  const auto it = std::find_if(table.begin(), table.end(),
                               [name](const Property& p) { return name == p.name; });
  return it == table.end() ? nullptr : &*it;
}

PyObject* ReadOne(Kind kind, int32_t code, int32_t serial, int32_t index) {
  switch (kind) {
    case Kind::kInt:
      return PyLong_FromLong(Host().GetIntPropertyBySerial(code, serial, index));
    case Kind::kText:
      return Latin1ToStr(Host().GetTextPropertyBySerial(code, serial, index));
    case Kind::kFloat:
      return PyFloat_FromDouble(Host().GetFloatPropertyBySerial(code, serial, index));
  }
  return nullptr;
}

PyObject* Read(const Property& property, int32_t serial, int32_t own_index) {
  const int32_t index = property.own_index ? own_index : 0;
  if (property.count == 1) return ReadOne(property.kind, property.code, serial, index);
  PyRef tuple(PyTuple_New(property.count));
  if (!tuple) return nullptr;
  for (int32_t i = 0; i < property.count; ++i) {
    PyObject* item = ReadOne(property.kind, property.code + i, serial, index);
    if (!item) return nullptr;
    PyTuple_SET_ITEM(tuple.get(), i, item);
  }
  return tuple.release();
}

// The value of an assignment: every writable attribute of a type takes the
// same kind, an int ("i") or a real ("d").
struct Value {
  int integer = 0;
  double real = 0.0;
};

bool ParseValue(Kind kind, PyObject* object, Value* value) {
  PyRef args(PyTuple_Pack(1, object));
  if (!args) return false;
  return kind == Kind::kInt ? ParseArgs(args.get(), "i", &value->integer)
                            : ParseArgs(args.get(), "d", &value->real);
}

void Write(const Property& property, int32_t serial, int32_t own_index, const Value& value) {
  const int32_t index = property.own_index ? own_index : 0;
  if (property.kind == Kind::kInt) {
    Host().SetIntPropertyBySerial(property.code, value.integer, serial, index);
  } else {
    Host().SetFloatPropertyBySerial(property.code, value.real, serial, index);
  }
}

// ---------------------------------------------------------------- shared look-up

// What distinguishes the five types' attribute look-up and assignment.
struct ObjectKind {
  const char* invalid_read;   // the value of any attribute of an invalid object
  const char* invalid_write;  // the AttributeError of assigning to one
  const char* cannot_delete;
  std::string_view always_answered;  // a name read even on an invalid object, or empty
  Kind value_kind;            // what assignments take
  bool (*valid)(int32_t serial, int32_t index);
  // The property an attribute name stands for, or null.
  const Property* (*find)(int32_t index, std::string_view name);
  // The attributes that make new objects; false when name is none of them.
  bool (*make)(int32_t serial, int32_t index, std::string_view name, PyObject** result);
};

struct Ids {
  int32_t serial;
  int32_t index;
};

PyTypeObject g_sector_type, g_edge_type, g_vertex_type, g_surface_type, g_texture_type;

Ids IdsOf(PyObject* self) {
  if (Py_TYPE(self) == &g_sector_type) return {reinterpret_cast<SectorObject*>(self)->serial, 0};
  const auto* part = reinterpret_cast<PartObject*>(self);
  return {part->serial, part->index};
}

std::string_view NameOf(PyObject* name) {
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(name, &size);
  if (!utf8) {
    PyErr_Clear();
    return {};
  }
  return {utf8, static_cast<size_t>(size)};
}

template <const ObjectKind& kKind>
PyObject* GetAttribute(PyObject* self, PyObject* name_object) {
  const Ids ids = IdsOf(self);
  const std::string_view name = NameOf(name_object);
  const bool always_answered = !kKind.always_answered.empty() && name == kKind.always_answered;
  if (!always_answered && !kKind.valid(ids.serial, ids.index))
    return Latin1ToStr(kKind.invalid_read);
  if (const Property* property = kKind.find(ids.index, name))
    return Read(*property, ids.serial, ids.index);
  PyObject* made = nullptr;
  if (kKind.make(ids.serial, ids.index, name, &made)) return made;
  // __doc__, the methods, and the interpreter's AttributeError for the rest.
  return PyObject_GenericGetAttr(self, name_object);
}

// Failures in this order: invalid object, deletion, a value of the wrong
// kind, a name that cannot be written. Nothing is written then.
template <const ObjectKind& kKind>
int SetAttribute(PyObject* self, PyObject* name_object, PyObject* value_object) {
  PyErr_Clear();
  const Ids ids = IdsOf(self);
  if (!kKind.valid(ids.serial, ids.index)) return RaiseAttributeError(kKind.invalid_write);
  if (!value_object) return RaiseAttributeError(kKind.cannot_delete);
  Value value;
  if (!ParseValue(kKind.value_kind, value_object, &value)) {
    PyErr_Clear();
    return RaiseAttributeError("Invalid Param.");
  }
  const Property* property = kKind.find(ids.index, NameOf(name_object));
  if (!property || !property->writable) return RaiseAttributeError("Not implemented");
  Write(*property, ids.serial, ids.index, value);
  return 0;
}

bool MakesNothing(int32_t, int32_t, std::string_view, PyObject**) { return false; }

// ---------------------------------------------------------------- sector

constexpr Property kSectorProperties[] = {
    {"Atmosphere", Kind::kText, 2, 1, false, false},
    {"NumVertex", Kind::kInt, 1, 1, false, false},
    {"NumSpots", Kind::kInt, 2, 1, false, false},
    {"Name", Kind::kText, 3, 1, false, false},
    {"Selected", Kind::kInt, 0, 1, false, true},
    {"Ambient", Kind::kInt, 3, 3, false, false},
    {"External", Kind::kInt, 6, 3, false, false},
    {"Plane", Kind::kInt, 9, 3, false, false},
    {"Hidden", Kind::kInt, 17, 1, false, true},
};
constexpr int32_t kSelectedCode = 0;
constexpr int32_t kNameCode = 3;
constexpr int32_t kGroupsCode = 16;

// The sector's edges or vertices, one object per index from 0 to the vertex
// count less one; None stands where the editor no longer allows one.
PyObject* PartTuple(PyTypeObject* type, int32_t serial) {
  const int32_t count = std::max(Host().GetIntPropertyBySerial(kVertexCountCode, serial, 0), 0);
  PyRef tuple(PyTuple_New(count));
  if (!tuple) return nullptr;
  for (int32_t i = 0; i < count; ++i) {
    PyObject* item = EdgeValid(serial, i) ? NewPart(type, serial, i) : Py_NewRef(Py_None);
    if (!item) return nullptr;
    PyTuple_SET_ITEM(tuple.get(), i, item);
  }
  return tuple.release();
}

bool MakeFromSector(int32_t serial, int32_t, std::string_view name, PyObject** result) {
  if (name == "Floor") *result = NewPart(&g_surface_type, serial, kFloor);
  else if (name == "Roof") *result = NewPart(&g_surface_type, serial, kRoof);
  else if (name == "Edge") *result = PartTuple(&g_edge_type, serial);
  else if (name == "Vertex") *result = PartTuple(&g_vertex_type, serial);
  else return false;
  return true;
}

constexpr ObjectKind kSector = {
    "Invalid Sector.", "Invalid Sector.", "can't delete sector attributes", "IsValid", Kind::kInt,
    [](int32_t serial, int32_t) { return SectorValid(serial); },
    [](int32_t, std::string_view name) { return Find(kSectorProperties, name); },
    MakeFromSector};

int32_t SerialOf(PyObject* self) { return reinterpret_cast<SectorObject*>(self)->serial; }

// A method fetched from a valid sector may be called after the sector went:
// each one looks again.
PyObject* SectorSelect(PyObject* self, PyObject* args) {
  int select = 1;
  int keep_others = 1;
  if (!ParseArgs(args, "|ii", &select, &keep_others)) return nullptr;
  const int32_t serial = SerialOf(self);
  if (!SectorValid(serial)) return PyLong_FromLong(0);
  return PyLong_FromLong(Host().SelectSectorBySerial(serial, select, keep_others));
}

PyObject* SectorIsSelected(PyObject* self, PyObject* args) {
  if (!ParseArgs(args, "")) return nullptr;
  const int32_t serial = SerialOf(self);
  if (!SectorValid(serial)) return PyLong_FromLong(0);
  return PyLong_FromLong(Host().GetIntPropertyBySerial(kSelectedCode, serial, 0));
}

PyObject* SectorIsValid(PyObject* self, PyObject* args) {
  if (!ParseArgs(args, "")) return nullptr;
  return PyLong_FromLong(SectorValid(SerialOf(self)) ? 1 : 0);
}

// The group number names one of the 32 group bits; any other is refused
// rather than shifted out of range.
bool ParseGroup(PyObject* args, uint32_t* bit) {
  int group = 0;
  if (!ParseArgs(args, "i", &group)) return false;
  if (group < 0 || group > 31) {
    PyErr_Format(PyExc_ValueError, "group %d out of range (0 to 31)", group);
    return false;
  }
  *bit = uint32_t{1} << group;
  return true;
}

uint32_t Groups(int32_t serial) {
  return static_cast<uint32_t>(Host().GetIntPropertyBySerial(kGroupsCode, serial, 0));
}

void SetGroups(int32_t serial, uint32_t groups) {
  Host().SetIntPropertyBySerial(kGroupsCode, static_cast<int32_t>(groups), serial, 0);
}

PyObject* SectorAddToGroup(PyObject* self, PyObject* args) {
  uint32_t bit = 0;
  if (!ParseGroup(args, &bit)) return nullptr;
  const int32_t serial = SerialOf(self);
  if (!SectorValid(serial)) return PyLong_FromLong(0);
  SetGroups(serial, Groups(serial) | bit);
  return PyLong_FromLong(1);
}

PyObject* SectorRemoveFromGroup(PyObject* self, PyObject* args) {
  uint32_t bit = 0;
  if (!ParseGroup(args, &bit)) return nullptr;
  const int32_t serial = SerialOf(self);
  if (!SectorValid(serial)) return PyLong_FromLong(0);
  SetGroups(serial, Groups(serial) & ~bit);
  return PyLong_FromLong(1);
}

// 0, or the group's bit itself (2 to the power of the group).
PyObject* SectorIsInGroup(PyObject* self, PyObject* args) {
  uint32_t bit = 0;
  if (!ParseGroup(args, &bit)) return nullptr;
  const int32_t serial = SerialOf(self);
  if (!SectorValid(serial)) return PyLong_FromLong(0);
  return PyLong_FromUnsignedLong(Groups(serial) & bit);
}

PyMethodDef g_sector_methods[] = {
    {"Select", SectorSelect, METH_VARARGS, nullptr},
    {"IsSelected", SectorIsSelected, METH_VARARGS, nullptr},
    {"IsValid", SectorIsValid, METH_VARARGS, nullptr},
    {"AddToGroup", SectorAddToGroup, METH_VARARGS, nullptr},
    {"RemoveFromGroup", SectorRemoveFromGroup, METH_VARARGS, nullptr},
    {"IsInGroup", SectorIsInGroup, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyObject* SectorString(PyObject* self) {
  const int32_t serial = SerialOf(self);
  if (!SectorValid(serial)) return Latin1ToStr("Invalid Sector.");
  const char* name = Host().GetTextPropertyBySerial(kNameCode, serial, 0);
  return Latin1ToStr(std::string("Sector: ") + (name ? name : ""));
}

// ---------------------------------------------------------------- edge

constexpr Property kEdgeProperties[] = {
    {"IncRoof", Kind::kInt, 13, 1, true, true},
    {"IncFloor", Kind::kInt, 12, 1, true, true},
    {"Selected", Kind::kInt, 14, 1, true, true},
};

bool MakeFromPart(int32_t serial, int32_t index, std::string_view name, PyObject** result) {
  if (name != "Texture") return false;
  *result = NewPart(&g_texture_type, serial, index);
  return true;
}

constexpr ObjectKind kEdge = {
    "Invalid Edge.", "Invalid Edge.", "can't delete edge attributes", {}, Kind::kInt, EdgeValid,
    [](int32_t, std::string_view name) { return Find(kEdgeProperties, name); }, MakeFromPart};

// ---------------------------------------------------------------- vertex

constexpr Property kVertexProperties[] = {
    {"Selected", Kind::kInt, 15, 1, true, true},
    {"X", Kind::kFloat, 6, 1, true, false},
    {"Y", Kind::kFloat, 7, 1, true, false},
};

constexpr ObjectKind kVertex = {
    "Invalid Vertex.", "Invalid vertex.", "can't delete vertex attributes", {}, Kind::kInt,
    EdgeValid, [](int32_t, std::string_view name) { return Find(kVertexProperties, name); },
    MakesNothing};

// ---------------------------------------------------------------- surface

// Height and Section are the floor's or the roof's own properties.
constexpr Property kSurfaceProperties[] = {
    {"Normal", Kind::kFloat, 8, 3, true, false},
};
constexpr Property kFloorProperties[] = {
    {"Height", Kind::kFloat, 0, 1, false, true},
    {"Section", Kind::kText, 4, 1, false, false},
};
constexpr Property kRoofProperties[] = {
    {"Height", Kind::kFloat, 1, 1, false, true},
    {"Section", Kind::kText, 5, 1, false, false},
};

const Property* FindSurfaceProperty(int32_t which, std::string_view name) {
  if (const Property* own = Find(which == kRoof ? kRoofProperties : kFloorProperties, name))
    return own;
  return Find(kSurfaceProperties, name);
}

constexpr ObjectKind kSurface = {
    "Invalid Surface.", "Invalid Surface.", "can't delete surface attributes", {}, Kind::kFloat,
    SurfaceValid, FindSurfaceProperty, MakeFromPart};

PyObject* SurfaceSetPlane(PyObject* self, PyObject* args) {
  double p[6];
  int flag = 0;
  if (!ParseArgs(args, "dddddd|i", &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &flag))
    return nullptr;
  const auto* surface = reinterpret_cast<PartObject*>(self);
  if (!SurfaceValid(surface->serial, surface->index)) {
    RaiseAttributeError("Invalid Surface.");
    return nullptr;
  }
  return PyLong_FromLong(Host().SetSurfacePlane(surface->serial, surface->index, p[0], p[1],
                                                p[2], p[3], p[4], p[5], flag));
}

PyMethodDef g_surface_methods[] = {
    {"SetPlane", SurfaceSetPlane, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// ---------------------------------------------------------------- texture

constexpr Property kTextureProperties[] = {
    {"Zoom", Kind::kFloat, 5, 1, true, true},
    {"X", Kind::kFloat, 3, 1, true, true},
    {"Y", Kind::kFloat, 4, 1, true, true},
    {"Angle", Kind::kFloat, 2, 1, true, true},
};
// Name: the floor's or the roof's texture text, or the edge's.
constexpr Property kFloorTextureName = {"Name", Kind::kText, 0, 1, false, false};
constexpr Property kRoofTextureName = {"Name", Kind::kText, 1, 1, false, false};
constexpr Property kEdgeTextureName = {"Name", Kind::kText, 6, 1, true, false};
constexpr int32_t kEdgeTextureCode = 6;

const Property* FindTextureProperty(int32_t index, std::string_view name) {
  if (name != "Name") return Find(kTextureProperties, name);
  if (index == kFloor) return &kFloorTextureName;
  if (index == kRoof) return &kRoofTextureName;
  return &kEdgeTextureName;
}

constexpr ObjectKind kTexture = {
    "Invalid Texture.", "Invalid Texture.", "Can't delete texture attributes", {}, Kind::kFloat,
    TextureValid, FindTextureProperty, MakesNothing};

// "Textura: " and the edge texture text of the index. An invalid texture, or
// one whose text the editor does not give, raises instead.
PyObject* TextureString(PyObject* self) {
  const auto* texture = reinterpret_cast<PartObject*>(self);
  const char* name = TextureValid(texture->serial, texture->index)
                         ? Host().GetTextPropertyBySerial(kEdgeTextureCode, texture->serial,
                                                          texture->index)
                         : nullptr;
  if (!name) {
    RaiseAttributeError("Invalid Texture.");
    return nullptr;
  }
  return Latin1ToStr(std::string("Textura: ") + name);
}

// ---------------------------------------------------------------- type objects

void MakeType(PyTypeObject* type, const char* name, Py_ssize_t size, const char* doc,
              getattrofunc get, setattrofunc set, reprfunc str, PyMethodDef* methods) {
  *type = PyTypeObject{};
  Py_SET_REFCNT(type, 1);  // a static type is never freed
  type->tp_name = name;
  type->tp_basicsize = size;
  type->tp_flags = Py_TPFLAGS_DEFAULT;
  type->tp_doc = doc;
  type->tp_getattro = get;
  type->tp_setattro = set;
  type->tp_str = str;
  type->tp_methods = methods;
}

}  // namespace

bool ReadyTypes() {
  if (!g_sector_type.tp_name) {
    MakeType(&g_sector_type, "Cartox.sector", sizeof(SectorObject),
             "Objeto sector de un mapa de Velto.", GetAttribute<kSector>, SetAttribute<kSector>,
             SectorString, g_sector_methods);
    MakeType(&g_edge_type, "Cartox.edge", sizeof(PartObject), "Objeto lado de un mapa de Velto.",
             GetAttribute<kEdge>, SetAttribute<kEdge>, nullptr, nullptr);
    MakeType(&g_vertex_type, "Cartox.vertex", sizeof(PartObject),
             "Objeto vértice de un mapa de Velto.", GetAttribute<kVertex>, SetAttribute<kVertex>,
             nullptr, nullptr);
    MakeType(&g_surface_type, "Cartox.surface", sizeof(PartObject),
             "Objeto superficie de un mapa de Velto.", GetAttribute<kSurface>,
             SetAttribute<kSurface>, nullptr, g_surface_methods);
    MakeType(&g_texture_type, "Cartox.texture", sizeof(PartObject),
             "Objeto textura de un mapa de Velto.", GetAttribute<kTexture>,
             SetAttribute<kTexture>, TextureString, nullptr);
  }
  for (PyTypeObject* type :
       {&g_sector_type, &g_edge_type, &g_vertex_type, &g_surface_type, &g_texture_type}) {
    if (PyType_Ready(type) < 0) return false;
  }
  return true;
}

PyObject* NewSectorOrNone(int32_t serial) {
  if (serial == 0) Py_RETURN_NONE;
  SectorObject* sector = PyObject_New(SectorObject, &g_sector_type);
  if (!sector) return nullptr;
  sector->serial = serial;
  return reinterpret_cast<PyObject*>(sector);
}

}  // namespace cartox
