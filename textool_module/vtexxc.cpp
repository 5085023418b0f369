// The scripting module Vtexxc.
//
// Index: job records (BitmapData) made and freed with the C heap; the record
// functions (string form, field getters and setters, new and delete); the
// forwarders to the tool's exports; ProcessBitmaps; the table and start-up.
//
// Records cross as pointer strings tagged "_BitmapData_p" (the class form
// "_class_BitmapData_p" is accepted too). Text is Latin-1 both ways.
#include "textool_module/vtexxc.h"

#include "base/script/args.h"
#include "base/script/binding.h"
#include "base/script/latin1.h"
#include "base/script/module.h"
#include "base/script/pyref.h"
#include "base/script/typetable.h"
#include "textool/bitmapdata.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace velto::script;

// Each record's pointer string ends with this tag; ObjectArgument checks it, and the type
// equivalences let the class form match as well.
constexpr char kRecordTag[] = "_BitmapData_p";

// --- records (made and freed as textool/bitmapdata.h says) --------------------

// The record argument of a function whose first argument is a record; "NULL"
// is refused (nothing may be read through it).
bool RecordArgument(const char* text, const char* function, BitmapData** record) {
  // 1 is the argument position named in the error, as in "Type error in argument 1 of
  // BitmapData_Weight_get. Expected _BitmapData_p."
  return ObjectArgument(text, 1, function, kRecordTag, record);
}

PyObject* Str(PyObject*, PyObject* args) {
  // The name after the colon is what kFormat.name() gives, so parse errors and record errors both
  // name this function.
  static constexpr ArgFormat<const char*> kFormat("s:BitmapData___str__");
  const char* text;
  BitmapData* record;
  if (!ParseArgs(args, kFormat, &text) || !RecordArgument(text, kFormat.name(), &record)) {
    return nullptr;
  }
  // "[ %s, %s, %d ]", made anew on each call.
  const std::string form = std::string("[ ") + record->InternalName + ", " + record->BMPName +
                           ", " + std::to_string(record->Weight) + " ]";
  // Bytes are read as Latin-1: a record ('a', 'b.bmp', 3) gives "[ a, b.bmp, 3 ]", and a byte 0xE1
  // comes back as U+00E1.
  return Latin1ToStr(std::string_view(form));
}

PyObject* WeightGet(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:BitmapData_Weight_get");
  const char* text;
  BitmapData* record;
  if (!ParseArgs(args, kFormat, &text) || !RecordArgument(text, kFormat.name(), &record)) {
    return nullptr;
  }
  return PyLong_FromLong(record->Weight);
}

PyObject* WeightSet(PyObject*, PyObject* args) {
  // "si" takes the record's pointer string and an int.
  static constexpr ArgFormat<const char*, int> kFormat("si:BitmapData_Weight_set");
  const char* text;
  int weight;
  BitmapData* record;
  if (!ParseArgs(args, kFormat, &text, &weight) ||
      !RecordArgument(text, kFormat.name(), &record)) {
    return nullptr;
  }
  record->Weight = weight;
  // Answers with the value stored, so a script sees 7 after setting 7.
  return PyLong_FromLong(weight);
}

// The text fields: getters and setters share one body each.
PyObject* TextGet(PyObject* args, const ArgFormat<const char*>& format,
                  char* BitmapData::*field) {
  const char* text;
  BitmapData* record;
  if (!ParseArgs(args, format, &text) || !RecordArgument(text, format.name(), &record)) {
    return nullptr;
  }
  // The field is picked through the member pointer, so the three getters differ only in their
  // format and field.
  return Latin1ToStr(static_cast<const char*>(record->*field));
}

PyObject* TextSet(PyObject* args, const ArgFormat<const char*, const char*>& format,
                  char* BitmapData::*field) {
  const char* text;
  const char* value;
  BitmapData* record;
  if (!ParseArgs(args, format, &text, &value) || !RecordArgument(text, format.name(), &record)) {
    return nullptr;
  }
  // The copy is made before the old text is freed, so when strdup fails the record keeps its old
  // text and the script gets MemoryError.
  char* copy = strdup(value);
  if (!copy) return PyErr_NoMemory();
  // The old text is released with free because records live on the C heap.
  std::free(record->*field);
  record->*field = copy;
  // Answers with the text now stored, as read back from the new copy.
  return Latin1ToStr(static_cast<const char*>(copy));
}

PyObject* BMPName2Get(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:BitmapData_BMPName2_get");
  // Each wrapper passes its own format, so any error names the script-visible function.
  return TextGet(args, kFormat, &BitmapData::BMPName2);
}
PyObject* BMPName2Set(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, const char*> kFormat("ss:BitmapData_BMPName2_set");
  return TextSet(args, kFormat, &BitmapData::BMPName2);
}
PyObject* BMPNameGet(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:BitmapData_BMPName_get");
  return TextGet(args, kFormat, &BitmapData::BMPName);
}
PyObject* BMPNameSet(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, const char*> kFormat("ss:BitmapData_BMPName_set");
  return TextSet(args, kFormat, &BitmapData::BMPName);
}
PyObject* InternalNameGet(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:BitmapData_InternalName_get");
  return TextGet(args, kFormat, &BitmapData::InternalName);
}
PyObject* InternalNameSet(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, const char*> kFormat(
      "ss:BitmapData_InternalName_set");
  return TextSet(args, kFormat, &BitmapData::InternalName);
}

PyObject* Delete(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:delete_BitmapData");
  const char* text;
  BitmapData* record;
  if (!ParseArgs(args, kFormat, &text) ||
      !ObjectArgument(text, 1, kFormat.name(), kRecordTag, &record, NullObject::kAccepted)) {
    return nullptr;
  }
  FreeBitmapData(record);
  Py_RETURN_NONE;
}

PyObject* New(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, const char*, int, const char*> kFormat(
      "ssi|s:new_BitmapData");
  const char* internalName;
  const char* bmpName;
  int weight;
  // The default when the fourth argument is left out, so such a record's BMPName2 reads back as
  // "".
  const char* bmpName2 = "";
  if (!ParseArgs(args, kFormat, &internalName, &bmpName, &weight, &bmpName2)) return nullptr;
  BitmapData* record = NewBitmapData(internalName, bmpName, weight, bmpName2);
  if (!record) return PyErr_NoMemory();
  // When the pointer string cannot be made, the record is freed here, because no script could
  // reach it afterwards.
  PyObject* result = NewPointerString(record, kRecordTag);
  if (!result) FreeBitmapData(record);
  return result;
}

// --- the tool's exports ----------------------------------------------------------

using ProcessBitmapsFunction = int (*)(int, BitmapData**, const char*);
using ShowBitmapsFunction = int (*)(int);
using CountFunction = int (*)();
using FileFunction = int (*)(const char*);

// Filled once by BindExports at import; the forwarders call them without a check, because the
// import fails when any of the five is missing.
ProcessBitmapsFunction processBitmaps = nullptr;
ShowBitmapsFunction showBitmaps = nullptr;
CountFunction countBitmaps = nullptr;
FileFunction saveFile = nullptr;
FileFunction loadFile = nullptr;

// Binds the five exports; the name of the first one missing, or null.
const char* BindExports() {
  struct Export {
    const char* name;
    void** slot;
  };
  const Export exports[] = {
      {"_ProcessBitmaps", reinterpret_cast<void**>(&processBitmaps)},
      {"_ShowBitmaps", reinterpret_cast<void**>(&showBitmaps)},
      {"_nBitmaps", reinterpret_cast<void**>(&countBitmaps)},
      {"_SaveFile", reinterpret_cast<void**>(&saveFile)},
      {"_LoadFile", reinterpret_cast<void**>(&loadFile)},
  };
  for (const Export& e : exports) {
    *e.slot = dlsym(RTLD_DEFAULT, e.name);
    // Stops at the first missing export; the slots after it keep their earlier values.
    if (!*e.slot) return e.name;
  }
  return nullptr;
}

PyObject* LoadFile(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:LoadFile");
  const char* path;
  if (!ParseArgs(args, kFormat, &path)) return nullptr;
  // The tool's result is passed through unchanged, as are those of the other three forwarders.
  return PyLong_FromLong(loadFile(path));
}

PyObject* SaveFile(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:SaveFile");
  const char* path;
  if (!ParseArgs(args, kFormat, &path)) return nullptr;
  return PyLong_FromLong(saveFile(path));
}

PyObject* NBitmaps(PyObject*, PyObject* args) {
  // An empty format: any argument is refused.
  static constexpr ArgFormat<> kFormat(":nBitmaps");
  if (!ParseArgs(args, kFormat)) return nullptr;
  return PyLong_FromLong(countBitmaps());
}

PyObject* ShowBitmaps(PyObject*, PyObject* args) {
  static constexpr ArgFormat<int> kFormat("i:ShowBitmaps");
  int show;
  if (!ParseArgs(args, kFormat, &show)) return nullptr;
  return PyLong_FromLong(showBitmaps(show));
}

// The records made for one call, freed when it ends (the tool has copied
// them by then).
class RecordList {
public:
  // Runs on every return from ProcessBitmaps, so records made before a refused item are freed as
  // well as those of a call that reached the tool.
  ~RecordList() {
    for (BitmapData* r : records) FreeBitmapData(r);
  }
  std::vector<BitmapData*> records;
};

// One text attribute of a job object: its Latin-1 bytes, or null for None
// where None is allowed. False with TypeError set otherwise.
bool TextAttribute(PyObject* item, const char* name, bool noneAllowed, PyRef* holder,
                   const char** text) {
  *holder = PyRef(PyObject_GetAttrString(item, name));
  // The caller's holder keeps the attribute object alive while text points into its bytes.
  if (!*holder) return false;
  // Only BMPName2 may be None; it then becomes a null text.
  if (noneAllowed && holder->get() == Py_None) {
    *text = nullptr;
    return true;
  }
  const std::string what = std::string("ProcessBitmaps() attribute ") + name;
  std::string_view view;
  // The message names the attribute and the type found, as in "attribute InternalName must be str,
  // not int".
  if (!PyUnicode_Check(holder->get())) {
    PyErr_Format(PyExc_TypeError, "%s must be str, not %s", what.c_str(),
                 Py_TYPE(holder->get())->tp_name);
    return false;
  }
  if (!Latin1View(holder->get(), what.c_str(), &view)) return false;
  // The record holds C strings, where a NUL would cut the text short, so embedded NULs are
  // refused.
  if (view.find('\0') != std::string_view::npos) {
    PyErr_Format(PyExc_ValueError, "%s must not hold a NUL character", what.c_str());
    return false;
  }
  *text = view.data();
  return true;
}

// A record from a job object (any object with the four attributes); null
// with TypeError set when one is missing or of the wrong type.
BitmapData* RecordFromItem(PyObject* item) {
  // All four are checked before any is read, so an item that is not a job object, such as a plain
  // string, gets one message whatever it lacks.
  static const char* const kNames[] = {"InternalName", "BMPName", "Weight", "BMPName2"};
  for (const char* name : kNames) {
    if (!PyObject_HasAttrString(item, name)) {
      PyErr_SetString(PyExc_TypeError, "list must contain BitmapData");
      return nullptr;
    }
  }
  PyRef internalHolder, bmpHolder, bmp2Holder;
  const char* internalName;
  const char* bmpName;
  const char* bmpName2;
  // Read in this order, InternalName, BMPName, BMPName2 and then Weight, so the first bad
  // attribute in that order is the one reported; each read may run script code.
  if (!TextAttribute(item, "InternalName", false, &internalHolder, &internalName) ||
      !TextAttribute(item, "BMPName", false, &bmpHolder, &bmpName) ||
      !TextAttribute(item, "BMPName2", true, &bmp2Holder, &bmpName2)) {
    return nullptr;
  }
  PyRef weightObject(PyObject_GetAttrString(item, "Weight"));
  if (!weightObject) return nullptr;
  if (!PyLong_Check(weightObject.get())) {
    PyErr_Format(PyExc_TypeError, "ProcessBitmaps() attribute Weight must be int, not %s",
                 Py_TYPE(weightObject.get())->tp_name);
    return nullptr;
  }
  // -1 is also a valid weight, so only a pending error marks failure here.
  const long weight = PyLong_AsLong(weightObject.get());
  if (weight == -1 && PyErr_Occurred()) return nullptr;
  // Where long is wider than 32 bits, 2**40 gets past PyLong_AsLong and is refused here; the
  // record's Weight is an int32_t.
  if (weight < INT32_MIN || weight > INT32_MAX) {
    PyErr_SetString(PyExc_OverflowError, "ProcessBitmaps() attribute Weight is out of range");
    return nullptr;
  }
  BitmapData* record = NewBitmapData(internalName, bmpName, static_cast<int32_t>(weight), bmpName2);
  if (!record) PyErr_NoMemory();
  return record;
}

PyObject* ProcessBitmaps(PyObject*, PyObject* args) {
  // The jobs object, and an optional format name that stays "Palette" when left out.
  static constexpr ArgFormat<PyObject*, const char*> kFormat("O|s:ProcessBitmaps");
  PyObject* list;
  const char* format = "Palette";
  if (!ParseArgs(args, kFormat, &list, &format)) return nullptr;
  // Only an exact list: a tuple or a list subclass is refused.
  if (!PyList_CheckExact(list)) {
    PyErr_SetString(PyExc_TypeError, "not a list");
    return nullptr;
  }
  const Py_ssize_t n = PyList_Size(list);
  // The record array holds n + 1 entries and the tool takes n as an int; this keeps both within
  // int.
  if (n > INT_MAX - 1) {
    PyErr_SetString(PyExc_OverflowError, "ProcessBitmaps() list is too long");
    return nullptr;
  }
  // Reading the items' attributes may run script code, which may change the
  // list: the job is the list as it stands now, held in a copy.
  PyRef items(PyList_GetSlice(list, 0, n));
  // From here the job is the copy: later changes to the script's list do not affect it.
  if (!items) return nullptr;
  RecordList made;
  // One slot more for the null terminator.
  made.records.reserve(static_cast<size_t>(n) + 1);
  for (Py_ssize_t i = 0; i < n; ++i) {
    // The item is borrowed from the copy, which keeps it alive even if script code empties the
    // original list.
    BitmapData* record = RecordFromItem(PyList_GET_ITEM(items.get(), i));
    // Returning here leaves the error set by RecordFromItem, and made frees the records made so
    // far.
    if (!record) return nullptr;
    made.records.push_back(record);
  }
  // The tool also gets the list as a null-terminated array, with the null after the n records.
  made.records.push_back(nullptr);
  // The records live until made is destroyed after the tool returns, so the tool has them for the
  // whole call.
  return PyLong_FromLong(processBitmaps(static_cast<int>(n), made.records.data(), format));
}

// With no docstring, __doc__ is None; -1 means the module keeps its state in globals, not per
// module.
PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "Vtexxc", nullptr, -1, vtexxc::kFunctions,
                       nullptr,               nullptr, nullptr, nullptr};

// The module's type equivalences, registered in this order.
constexpr TypeEquivalence kEquivalences[] = {
    {"_signed_long", "_long"},
    {"_long", "_unsigned_long"},
    {"_long", "_signed_long"},
    {"_BitmapData", "_class_BitmapData"},
    {"_unsigned_long", "_long"},
    {"_signed_int", "_int"},
    {"_unsigned_short", "_short"},
    {"_signed_short", "_short"},
    {"_class_BitmapData", "_BitmapData"},
    {"_unsigned_int", "_int"},
    {"_short", "_unsigned_short"},
    {"_short", "_signed_short"},
    {"_int", "_unsigned_int"},
    {"_int", "_signed_int"},
};

}  // namespace

namespace vtexxc {
// Functions are registered in this order, which is the order a script sees in the module's
// dictionary; the entry with a null name ends the table.
PyMethodDef kFunctions[] = {
    {"BitmapData___str__", Str, METH_VARARGS, nullptr},
    {"BitmapData_Weight_get", WeightGet, METH_VARARGS, nullptr},
    {"BitmapData_Weight_set", WeightSet, METH_VARARGS, nullptr},
    {"BitmapData_BMPName2_get", BMPName2Get, METH_VARARGS, nullptr},
    {"BitmapData_BMPName2_set", BMPName2Set, METH_VARARGS, nullptr},
    {"BitmapData_BMPName_get", BMPNameGet, METH_VARARGS, nullptr},
    {"BitmapData_BMPName_set", BMPNameSet, METH_VARARGS, nullptr},
    {"BitmapData_InternalName_get", InternalNameGet, METH_VARARGS, nullptr},
    {"BitmapData_InternalName_set", InternalNameSet, METH_VARARGS, nullptr},
    {"delete_BitmapData", Delete, METH_VARARGS, nullptr},
    {"new_BitmapData", New, METH_VARARGS, nullptr},
    {"LoadFile", LoadFile, METH_VARARGS, nullptr},
    {"SaveFile", SaveFile, METH_VARARGS, nullptr},
    {"nBitmaps", NBitmaps, METH_VARARGS, nullptr},
    {"ShowBitmaps", ShowBitmaps, METH_VARARGS, nullptr},
    {"ProcessBitmaps", ProcessBitmaps, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};
}  // namespace vtexxc

PyMODINIT_FUNC PyInit_Vtexxc() {
  // Binding comes first, so importing the module outside the tool fails at once with ImportError
  // naming the missing export.
  if (const char* missing = BindExports()) {
    PyErr_Format(PyExc_ImportError,
                 "Vtexxc runs inside the texture tool Vtex: its export %s was not found",
                 missing);
    return nullptr;
  }
  // The equivalences are registered along with the module, so the class form of the record tag is
  // accepted.
  return CreateBindingModule(&kModule, kEquivalences);
}

// C linkage and an exported symbol let a host find this entry point by its plain name.
extern "C" Py_EXPORTED_SYMBOL void initVtexxc() { InitModuleForHost("Vtexxc", PyInit_Vtexxc); }
