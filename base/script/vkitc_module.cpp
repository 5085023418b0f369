// The scripting module Vkitc: 24-bit bitmaps for scripts.
//
// Scripts create bitmaps, load and save them as BMP files, swap their colour
// order and read their size and the address of their bytes. Bitmaps cross as
// pointer strings tagged "_V_BitMap24_p"; the class form "_class_V_BitMap24_p"
// is accepted too. The module is built once for each family, linking that
// family's base library, and carries its own copy of the binding runtime.
#include "base/BITMAP24/bitmap24.h"
#include "base/script/args.h"
#include "base/script/binding.h"
#include "base/script/module.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace {

using namespace velto::script;

constexpr char kBitMap24Tag[] = "_V_BitMap24_p";

// Parses the arguments of a function whose only argument is a bitmap.
bool OnlyBitmap(PyObject* args, const ArgFormat<const char*>& format, V_BitMap24** bitmap,
                NullObject null = NullObject::kRefused) {
  const char* text;
  return ParseArgs(args, format, &text) &&
         ObjectArgument(text, 1, format.name(), kBitMap24Tag, bitmap, null);
}

// The two file functions: (bitmap, file name), the operation's int result.
PyObject* FileFunction(PyObject* args, const ArgFormat<const char*, const char*>& format,
                       int (*operation)(V_BitMap24& bitmap, const char* path)) {
  const char* text;
  const char* path;
  V_BitMap24* bitmap;
  if (!ParseArgs(args, format, &text, &path) ||
      !ObjectArgument(text, 1, format.name(), kBitMap24Tag, &bitmap))
    return nullptr;
  return PyLong_FromLong(operation(*bitmap, path));
}

PyObject* ChangeRGBOrder(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:V_BitMap24_ChangeRGBOrder");
  V_BitMap24* bitmap;
  if (!OnlyBitmap(args, kFormat, &bitmap)) return nullptr;
  bitmap->ChangeRGBOrder();
  Py_RETURN_NONE;
}

PyObject* ReadFromBMP(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, const char*> kFormat("ss:V_BitMap24_ReadFromBMP");
  return FileFunction(args, kFormat, [](V_BitMap24& bitmap, const char* path) {
    return bitmap.ReadFromBMP(path);
  });
}

PyObject* SaveToBMP(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, const char*> kFormat("ss:V_BitMap24_SaveToBMP");
  return FileFunction(args, kFormat, [](V_BitMap24& bitmap, const char* path) {
    return bitmap.SaveToBMP(path);
  });
}

// The address of the bitmap's bytes; 0 for "NULL".
PyObject* GetData(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:V_BitMap24_GetData");
  V_BitMap24* bitmap;
  if (!OnlyBitmap(args, kFormat, &bitmap, NullObject::kAccepted)) return nullptr;
  const unsigned char* bits = bitmap ? bitmap->GetBits() : nullptr;
  return PyLong_FromLong(static_cast<long>(reinterpret_cast<uintptr_t>(bits)));
}

// (width, height), as two output values.
PyObject* GetDimension(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:V_BitMap24_GetDimension");
  V_BitMap24* bitmap;
  if (!OnlyBitmap(args, kFormat, &bitmap)) return nullptr;
  int width = 0;
  int height = 0;
  bitmap->GetDimension(width, height);
  PyObject* result = Py_NewRef(Py_None);
  result = AppendOutputValue(result, PyLong_FromLong(width));
  if (!result) return nullptr;
  return AppendOutputValue(result, PyLong_FromLong(height));
}

// Deletes the bitmap; nothing for "NULL".
PyObject* Delete(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:delete_V_BitMap24");
  V_BitMap24* bitmap;
  if (!OnlyBitmap(args, kFormat, &bitmap, NullObject::kAccepted)) return nullptr;
  delete bitmap;
  Py_RETURN_NONE;
}

// A new width x height bitmap (both 0 when left out). Sizes are checked first:
// a bitmap whose storage could not be had would be overrun by later calls.
PyObject* New(PyObject*, PyObject* args) {
  static constexpr ArgFormat<int, int> kFormat("|ii:new_V_BitMap24");
  int width = 0;
  int height = 0;
  if (!ParseArgs(args, kFormat, &width, &height)) return nullptr;
  if (width < 0 || height < 0) {
    PyErr_Format(PyExc_ValueError, "%s() size must not be negative (%d x %d)", kFormat.name(),
                 width, height);
    return nullptr;
  }
  const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 3;
  V_BitMap24* bitmap = nullptr;
  if (bytes <= static_cast<uint64_t>(PTRDIFF_MAX)) {
    bitmap = new (std::nothrow) V_BitMap24(width, height);
    if (bitmap && bytes > 0 && !bitmap->GetBits()) {  // its storage could not be had
      delete bitmap;
      bitmap = nullptr;
    }
  }
  if (!bitmap) {
    PyErr_Format(PyExc_MemoryError, "%s() cannot hold %d x %d texels", kFormat.name(), width,
                 height);
    return nullptr;
  }
  PyObject* result = NewPointerString(bitmap, kBitMap24Tag);
  if (!result) delete bitmap;
  return result;
}

PyMethodDef kFunctions[] = {
    {"V_BitMap24_ChangeRGBOrder", ChangeRGBOrder, METH_VARARGS, nullptr},
    {"V_BitMap24_ReadFromBMP", ReadFromBMP, METH_VARARGS, nullptr},
    {"V_BitMap24_SaveToBMP", SaveToBMP, METH_VARARGS, nullptr},
    {"V_BitMap24_GetData", GetData, METH_VARARGS, nullptr},
    {"V_BitMap24_GetDimension", GetDimension, METH_VARARGS, nullptr},
    {"delete_V_BitMap24", Delete, METH_VARARGS, nullptr},
    {"new_V_BitMap24", New, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "Vkitc", nullptr, -1, kFunctions,
                       nullptr,               nullptr, nullptr, nullptr};

void RegisterEquivalences() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterTypeMapping("_signed_long", "_long");
  RegisterTypeMapping("_long", "_unsigned_long");
  RegisterTypeMapping("_long", "_signed_long");
  RegisterTypeMapping("_V_BitMap24", "_class_V_BitMap24");
  RegisterTypeMapping("_unsigned_long", "_long");
  RegisterTypeMapping("_class_V_BitMap24", "_V_BitMap24");
  RegisterTypeMapping("_signed_int", "_int");
  RegisterTypeMapping("_unsigned_short", "_short");
  RegisterTypeMapping("_signed_short", "_short");
  RegisterTypeMapping("_unsigned_int", "_int");
  RegisterTypeMapping("_short", "_unsigned_short");
  RegisterTypeMapping("_short", "_signed_short");
  RegisterTypeMapping("_int", "_unsigned_int");
  RegisterTypeMapping("_int", "_signed_int");
}

}  // namespace

PyMODINIT_FUNC PyInit_Vkitc() {
  PyObject* module = CreateBindingModule(&kModule);
  if (!module) return nullptr;
  RegisterEquivalences();
  return module;
}

extern "C" Py_EXPORTED_SYMBOL void initVkitc() { InitModuleForHost("Vkitc", PyInit_Vkitc); }
