// Text between scripts and the system: one character per byte, Latin-1, both
// ways. A str whose characters all lie at or below U+00FF crosses unchanged;
// a character above U+00FF is refused with UnicodeEncodeError (a ValueError)
// whose reason names the argument it came in.
#pragma once

#include "base/script/python.h"

#include <string_view>

namespace velto::script {

// The bytes of str, one per character, without copying: the view points into
// the str's own storage, is followed by a NUL byte, and stays valid while the
// str lives (for an argument: until the module function returns; natives that
// keep a text copy it). `what` names the argument in the error, for example
// "V_BitMap24_SaveToBMP() argument 2". On failure: false with TypeError (not a
// str) or UnicodeEncodeError (a character above U+00FF) set.
bool Latin1View(PyObject* str, const char* what, std::string_view* out);

// A new str holding the bytes of text as characters U+0000 to U+00FF.
PyObject* Latin1ToStr(std::string_view text);

// As above for a NUL-terminated text; a null text gives None, as the
// interpreter's value builder does for a null "s".
PyObject* Latin1ToStr(const char* text);

}  // namespace velto::script
