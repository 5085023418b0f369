// Object arguments and pointer strings as results.
#include "base/script/binding.h"
#include "base/script/latin1.h"

namespace velto::script {

// Written on the stack, then copied into a new str as Latin-1.
PyObject* NewPointerString(const void* p, const char* tag) {
  char text[kPointerStringSize];
  MakePointerString(text, p, tag);
  return Latin1ToStr(text);
}

PyObject* ArgumentTypeError(int index, const char* function, const char* tag) {
  PyErr_Format(PyExc_TypeError, "Type error in argument %d of %s. Expected %s.", index,
               function, tag);
  return nullptr;
}

bool ObjectArgument(const char* text, int index, const char* function, const char* tag,
                    void** object, NullObject null) {
  // A non-null return from ParsePointerString means the string was rejected; "NULL" parses to a
  // null object, which passes only with NullObject::kAccepted.
  if (ParsePointerString(text, object, tag) != nullptr ||
      (*object == nullptr && null == NullObject::kRefused)) {
    ArgumentTypeError(index, function, tag);
    return false;
  }
  return true;
}

}  // namespace velto::script
