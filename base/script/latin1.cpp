#include "base/script/latin1.h"

#include "base/script/pyref.h"

#include <string>

namespace velto::script {
namespace {

// Raises UnicodeEncodeError for the first character of str above U+00FF,
// with the argument's name as the reason.
void RaiseNotLatin1(PyObject* str, const char* what) {
  const Py_ssize_t length = PyUnicode_GET_LENGTH(str);
  Py_ssize_t at = 0;
  while (at < length && PyUnicode_READ_CHAR(str, at) <= 0xFF) ++at;
  const std::string reason = std::string(what) + " takes characters up to U+00FF only";
  PyRef error(PyObject_CallFunction(PyExc_UnicodeEncodeError, "sOnns", "latin-1", str, at,
                                    at + 1, reason.c_str()));
  if (error) PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.get())), error.get());
}

}  // namespace

bool Latin1View(PyObject* str, const char* what, std::string_view* out) {
  if (!PyUnicode_Check(str)) {
    PyErr_Format(PyExc_TypeError, "%s must be str, not %.50s", what, Py_TYPE(str)->tp_name);
    return false;
  }
#if PY_VERSION_HEX < 0x030C0000
  if (PyUnicode_READY(str) < 0) return false;
#endif
  // A str whose characters all fit in one byte is stored one byte per
  // character, which is its Latin-1 form.
  if (PyUnicode_KIND(str) != PyUnicode_1BYTE_KIND) {
    RaiseNotLatin1(str, what);
    return false;
  }
  *out = std::string_view(reinterpret_cast<const char*>(PyUnicode_1BYTE_DATA(str)),
                          static_cast<size_t>(PyUnicode_GET_LENGTH(str)));
  return true;
}

PyObject* Latin1ToStr(std::string_view text) {
  return PyUnicode_DecodeLatin1(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr);
}

PyObject* Latin1ToStr(const char* text) {
  if (!text) Py_RETURN_NONE;
  return Latin1ToStr(std::string_view(text));
}

}  // namespace velto::script
