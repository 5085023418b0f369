// Pointer strings, this module's type table, and object arguments.
#include "base/script/binding.h"
#include "base/script/latin1.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

namespace velto::script {

// Writes "_", the address in lower-case hex without leading zeros, then the tag. For example,
// 0x12ab0 with "_V_BitMap24_p" gives "_12ab0_V_BitMap24_p". snprintf cuts a result longer than the
// buffer and always ends it with a NUL.
void MakePointerString(char (&out)[kPointerStringSize], const void* p, const char* tag) {
  // A null pointer is written as "NULL" whatever the tag, and parsing reads "NULL" back as null
  // for any expected tag.
  if (!p) {
    std::snprintf(out, sizeof out, "NULL");
    return;
  }
  std::snprintf(out, sizeof out, "_%" PRIxPTR "%s", reinterpret_cast<uintptr_t>(p), tag);
}

PyObject* NewPointerString(const void* p, const char* tag) {
  char text[kPointerStringSize];
  MakePointerString(text, p, tag);
  return Latin1ToStr(text);
}

TypeTable& ModuleTypeTable() {
  // The table is made at first use and is shared by everything in this copy of the runtime. Every
  // registration goes into it, and every parse reads it.
  static TypeTable table;
  return table;
}

const char* ParsePointerString(const char* text, void** p, const char* expected) {
  return ModuleTypeTable().Parse(text, p, expected);
}

void RegisterTypeMapping(const char* expected_prefix, const char* accepted_prefix,
                         CastFunction cast) {
  ModuleTypeTable().Register(expected_prefix, accepted_prefix, cast);
}

PyObject* ArgumentTypeError(int index, const char* function, const char* tag) {
  PyErr_Format(PyExc_TypeError, "Type error in argument %d of %s. Expected %s.", index,
               function, tag);
  return nullptr;
}

// Two cases give a TypeError: the text does not parse as the expected tag, or it parses to null
// when null is refused. For example, "__V_Thing_p" has no address digits, so it parses as address
// 0 with the exact tag, and it is refused only because of kRefused.
bool ObjectArgument(const char* text, int index, const char* function, const char* tag,
                    void** object, NullObject null) {
  if (ParsePointerString(text, object, tag) != nullptr ||
      (*object == nullptr && null == NullObject::kRefused)) {
    ArgumentTypeError(index, function, tag);
    return false;
  }
  return true;
}

}  // namespace velto::script
