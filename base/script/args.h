// ParseArgs: the argument parsing of module functions, in place of the
// interpreter's own tuple parser, whose "s" would hand over UTF-8.
//
//   const char* bitmap;
//   const char* path;
//   if (!ParseArgs(args, "ss:V_BitMap24_SaveToBMP", &bitmap, &path)) return nullptr;
//
// A format is a string of argument codes, then optionally ":" and the
// function's name, which the error texts use. Codes after "|" are optional;
// their outputs keep what the caller put in them when the script leaves them
// out. Codes and the output each one fills:
//
//   s  const char*  a str, as its Latin-1 bytes (see latin1.h), NUL-terminated,
//                   without a NUL inside; valid until the function returns
//   i  int          an integer that fits in int
//   l  long         an integer that fits in the C long (wide enough for an address)
//   h  short        an integer that fits in short
//   f  float        a real number (or anything that converts to one)
//   d  double       a real number
//   c  char         a str of exactly one character, at or below U+00FF
//   O  PyObject*    any object, borrowed from the argument tuple
//
// A function that needs its name again (for its own error texts) keeps the
// format in a constant:
//
//   static constexpr ArgFormat<const char*> kFormat("s:V_BitMap24_GetData");
//   if (!ParseArgs(args, kFormat, &bitmap)) return nullptr;
//   ... kFormat.name() ...
//
// The format is checked against the outputs when the program is compiled: an
// unknown code, a code whose output has another type, or a count that does
// not match fails the build.
//
// Errors are the interpreter's usual kinds and texts: TypeError for a wrong
// count ("f() takes exactly 2 arguments (1 given)") or kind ("f() argument 1
// must be str, not int"), OverflowError for an integer out of range,
// ValueError for a NUL inside a text, UnicodeEncodeError for a character above
// U+00FF. ParseArgs then returns false with the exception set.
#pragma once

#include "base/script/python.h"

#include <cstddef>
#include <type_traits>

namespace velto::script {

struct ArgFormatInfo {
  const char* codes;   // the format text; codes end at ':' or its end
  int ncodes;          // codes without the "|"
  int nrequired;       // codes before the "|"
  const char* name;    // the function's name after ':', or null
};

namespace args_detail {

template <typename T> inline constexpr char kCodeOf = 0;
template <> inline constexpr char kCodeOf<const char*> = 's';
template <> inline constexpr char kCodeOf<int> = 'i';
template <> inline constexpr char kCodeOf<long> = 'l';
template <> inline constexpr char kCodeOf<short> = 'h';
template <> inline constexpr char kCodeOf<float> = 'f';
template <> inline constexpr char kCodeOf<double> = 'd';
template <> inline constexpr char kCodeOf<char> = 'c';
template <> inline constexpr char kCodeOf<PyObject*> = 'O';

// Deliberately not constexpr: reaching it while a format is checked at
// compile time makes the check fail and names the fault.
void FormatDoesNotMatchItsOutputs();

}  // namespace args_detail

// A format checked at compile time against the output types Out.
template <typename... Out>
class ArgFormat {
public:
  consteval ArgFormat(const char* text) : info_{text, 0, 0, nullptr} {  // NOLINT: implicit by design
    constexpr char expected[] = {args_detail::kCodeOf<Out>..., '\0'};
    int count = 0;
    int required = -1;
    const char* p = text;
    for (; *p != '\0' && *p != ':'; ++p) {
      if (*p == '|') {
        if (required >= 0) args_detail::FormatDoesNotMatchItsOutputs();
        required = count;
        continue;
      }
      if (count >= static_cast<int>(sizeof...(Out)) || expected[count] != *p)
        args_detail::FormatDoesNotMatchItsOutputs();
      ++count;
    }
    if (count != static_cast<int>(sizeof...(Out))) args_detail::FormatDoesNotMatchItsOutputs();
    info_.ncodes = count;
    info_.nrequired = required < 0 ? count : required;
    info_.name = *p == ':' ? p + 1 : nullptr;
  }

  constexpr const ArgFormatInfo& info() const { return info_; }
  // The function's name after ':', or null.
  constexpr const char* name() const { return info_.name; }

private:
  ArgFormatInfo info_;
};

// The untyped core: out holds one output pointer per code, in order.
bool ParseArgs(PyObject* args, const ArgFormatInfo& format, void* const* out);

template <typename... Out>
[[nodiscard]] bool ParseArgs(PyObject* args, ArgFormat<std::type_identity_t<Out>...> format,
                             Out*... out) {
  void* const outputs[] = {static_cast<void*>(out)..., nullptr};
  return ParseArgs(args, format.info(), outputs);
}

}  // namespace velto::script
