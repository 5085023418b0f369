/*
 * Converts a module function's argument tuple into typed outputs by a format of codes. ParseArgs
 * checks the tuple's size against the required and total counts, then walks the codes beside the
 * items, stepping over the "|", and hands each item to Convert. Each converter sets the exception
 * and returns false, so the first failure ends the walk; outputs of earlier items are already
 * written by then.
 */
#include "base/script/args.h"

#include "base/script/latin1.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace velto::script {
namespace {

// Which argument is being converted. Its name ("f() argument 2", or
// "argument 2" for a format without a name) is only spelled out for an error.
struct Argument {
  const char* function;
  int index;
};

// 200 bytes hold the name cut to 150 characters plus the rest of the text; snprintf cuts anything
// longer.
struct ArgumentName {
  char text[200];
  explicit ArgumentName(const Argument& argument) {
    if (argument.function)
      std::snprintf(text, sizeof text, "%.150s() argument %d", argument.function, argument.index);
    else
      std::snprintf(text, sizeof text, "argument %d", argument.index);
  }
};

// The Latin-1 bytes of a str argument; the argument's name is formed only
// when the conversion fails.
bool ArgumentText(PyObject* item, const Argument& argument, std::string_view* text) {
  return Latin1View(item, ArgumentName(argument).text, text);
}

// bound is the limit that was broken: for "ss|i" (nrequired 2, ncodes 3), one item gives "takes at
// least 2 arguments (1 given)" and four give "at most 3"; without "|" it says "exactly". Returns
// false for ParseArgs to return.
bool RaiseCountError(const ArgFormatInfo& format, Py_ssize_t given) {
  const int min = format.nrequired;
  const int max = format.ncodes;
  const int bound = given < min ? min : max;
  PyErr_Format(PyExc_TypeError, "%.150s%s takes %s %d argument%s (%zd given)",
               format.name ? format.name : "function", format.name ? "()" : "",
               min == max ? "exactly" : given < min ? "at least" : "at most", bound,
               bound == 1 ? "" : "s", given);
  return false;
}

bool ToLong(PyObject* item, long* value) {
  *value = PyLong_AsLong(item);
  // -1 is also a real result, so only -1 with an exception set is a failure.
  return !(*value == -1 && PyErr_Occurred());
}

// The range is tested on the long before the caller narrows it, so 40000 for 'h' raises
// OverflowError "signed short integer is greater than maximum" instead of wrapping.
bool ToRanged(PyObject* item, long min, long max, const char* kind, long* value) {
  if (!ToLong(item, value)) return false;
  if (*value < min) {
    PyErr_Format(PyExc_OverflowError, "%s is less than minimum", kind);
    return false;
  }
  if (*value > max) {
    PyErr_Format(PyExc_OverflowError, "%s is greater than maximum", kind);
    return false;
  }
  return true;
}

bool ToReal(PyObject* item, double* value) {
  *value = PyFloat_AsDouble(item);
  return !(*value == -1.0 && PyErr_Occurred());
}

bool ConvertText(PyObject* item, const Argument& argument, const char** out) {
  std::string_view text;
  // A ready one-byte str already is its Latin-1 form; any other item goes through Latin1View,
  // which raises with the argument's name.
  if (PyUnicode_Check(item) && PyUnicode_IS_READY(item) &&
      PyUnicode_KIND(item) == PyUnicode_1BYTE_KIND) {
    // The common case, without forming the argument's name.
    text = std::string_view(reinterpret_cast<const char*>(PyUnicode_1BYTE_DATA(item)),
                            static_cast<size_t>(PyUnicode_GET_LENGTH(item)));
  } else if (!ArgumentText(item, argument, &text)) {
    return false;
  }
  // The caller receives a bare C string, so a NUL inside would cut it short.
  if (std::memchr(text.data(), '\0', text.size())) {
    PyErr_SetString(PyExc_ValueError, "embedded null character");
    return false;
  }
  *out = text.data();
  return true;
}

bool ConvertCharacter(PyObject* item, const Argument& argument, char* out) {
  // Tested first so that a non-str gets the length-1 wording, not Latin1View's.
  if (!PyUnicode_Check(item)) {
    PyErr_Format(PyExc_TypeError, "%s must be a str of length 1, not %.50s",
                 ArgumentName(argument).text, Py_TYPE(item)->tp_name);
    return false;
  }
  std::string_view text;
  if (!ArgumentText(item, argument, &text)) return false;
  if (text.size() != 1) {
    PyErr_Format(PyExc_TypeError, "%s must be a str of length 1, not a str of length %zu",
                 ArgumentName(argument).text, text.size());
    return false;
  }
  *out = text[0];
  return true;
}

// The pointee type of out must match code; the typed ParseArgs checks this at compile time.
bool Convert(char code, PyObject* item, const Argument& argument, void* out) {
  long integer;
  double real;
  switch (code) {
    case 's':
      return ConvertText(item, argument, static_cast<const char**>(out));
    case 'i':
      if (!ToRanged(item, INT_MIN, INT_MAX, "signed integer", &integer)) return false;
      *static_cast<int*>(out) = static_cast<int>(integer);
      return true;
    case 'l':
      return ToLong(item, static_cast<long*>(out));
    case 'h':
      if (!ToRanged(item, SHRT_MIN, SHRT_MAX, "signed short integer", &integer)) return false;
      *static_cast<short*>(out) = static_cast<short>(integer);
      return true;
    case 'f':
      if (!ToReal(item, &real)) return false;
      *static_cast<float*>(out) = static_cast<float>(real);
      return true;
    case 'd':
      return ToReal(item, static_cast<double*>(out));
    case 'c':
      return ConvertCharacter(item, argument, static_cast<char*>(out));
    case 'O':
      *static_cast<PyObject**>(out) = item;
      return true;
  }
  PyErr_Format(PyExc_SystemError, "bad format code '%c'", code);
  return false;
}

}  // namespace

bool ParseArgs(PyObject* args, const ArgFormatInfo& format, void* const* out) {
  if (!args || !PyTuple_Check(args)) {
    PyErr_SetString(PyExc_SystemError, "new style getargs format but argument is not a tuple");
    return false;
  }
  const Py_ssize_t given = PyTuple_GET_SIZE(args);
  if (given < format.nrequired || given > format.ncodes) return RaiseCountError(format, given);

  const char* code = format.codes;
  // Only given items are converted, so outputs of optional codes the script left out keep the
  // caller's values.
  for (Py_ssize_t i = 0; i < given; ++i, ++code) {
    if (*code == '|') ++code;
    const Argument argument{format.name, static_cast<int>(i + 1)};
    if (!Convert(*code, PyTuple_GET_ITEM(args, i), argument, out[i])) return false;
  }
  return true;
}

}  // namespace velto::script
