// The binding runtime of the modules that hand native objects to scripts as
// pointer strings (Vkitc, Vhudxc, Vctrlc, Vtexxc). Each module links its own
// private copy: the type table, its cache and the global-variables type
// belong to that module alone.
//
// Conventions of module functions (one positional argument tuple each):
//  - arguments are parsed with ParseArgs (args.h) and a format of codes,
//    ":" and the function's name ("ss:V_BitMap24_SaveToBMP"); optional
//    arguments after "|" default to 0;
//  - object arguments arrive as pointer strings ("s") and are converted with
//    ObjectArgument, which raises "Type error in argument N of NAME. Expected
//    TAG." for a rejected string. "NULL" passes the type check, but no member
//    function is called on a null object: unless the function gives "NULL" a
//    meaning of its own (NullObject::kAccepted), it is refused with the same
//    TypeError;
//  - results: None, a value, or an object as its pointer string
//    (NewPointerString); values written through pointer arguments are added
//    with AppendOutputValue, starting from None (one output value is the
//    result itself, two or more form a tuple).
#pragma once

#include "base/script/python.h"
#include "base/script/typetable.h"

#include <cstddef>

namespace velto::script {

// --- Pointer strings ---------------------------------------------------------
// MakePointerString, ParsePointerString, RegisterTypeMapping and this module's
// TypeTable are in typetable.h.

// The pointer string of p with tag as a new str.
PyObject* NewPointerString(const void* p, const char* tag);

// --- Module function arguments and results -----------------------------------

// Sets TypeError "Type error in argument N of NAME. Expected TAG." and returns
// null, for `return ArgumentTypeError(...)`.
PyObject* ArgumentTypeError(int index, const char* function, const char* tag);

// Whether "NULL" stands for an object argument that may be null.
enum class NullObject { kRefused, kAccepted };

// Converts argument `index` (counting from 1) of `function`, a pointer
// string, to an object of the class tagged `tag`. False, with the argument
// TypeError set, when the string is rejected, or when it is "NULL" and null
// is refused.
bool ObjectArgument(const char* text, int index, const char* function, const char* tag,
                    void** object, NullObject null = NullObject::kRefused);

template <typename T>
bool ObjectArgument(const char* text, int index, const char* function, const char* tag,
                    T** object, NullObject null = NullObject::kRefused) {
  void* p = nullptr;
  if (!ObjectArgument(text, index, function, tag, &p, null)) return false;
  *object = static_cast<T*>(p);
  return true;
}

// Adds an output value to a function's result and returns the new result.
// Takes over both references: a null result gives value; None gives value;
// otherwise result (made a one-element tuple when it is not a tuple) and
// value (in a one-element tuple) are joined into a new tuple. Null with the
// exception set when value is null or no tuple can be had.
PyObject* AppendOutputValue(PyObject* result, PyObject* value);

// --- Global variables ----------------------------------------------------------

// A new global-variables object (type "varlink", reference count 1). repr()
// gives "<Global variables>" and str() (what print shows) "Global variables
// {  }"; getting or setting any attribute raises NameError "C global variable
// NAME not found.". No module links a variable, so none is ever found.
PyObject* NewGlobalVariables();

// --- Module start-up -------------------------------------------------------------

// Wherever a tag beginning with `expected` is expected, the same tag with
// `accepted` in place of that beginning is accepted too.
struct TypeEquivalence {
  const char* expected;
  const char* accepted;
};

// The start-up of a module that passes objects as pointer strings: the
// module's global-variables object (made at the first start-up and kept
// aside, out of the module's namespace), the module made from definition,
// then its type equivalences in their order (registered at its first
// successful start-up). Null, with the exception set, when the module cannot
// be made.
PyObject* CreateBindingModule(PyModuleDef* definition, const TypeEquivalence* equivalences,
                              size_t count);

template <size_t N>
PyObject* CreateBindingModule(PyModuleDef* definition, const TypeEquivalence (&equivalences)[N]) {
  return CreateBindingModule(definition, equivalences, N);
}

// A module whose mappings carry casts registers them itself after start-up.
inline PyObject* CreateBindingModule(PyModuleDef* definition) {
  return CreateBindingModule(definition, nullptr, 0);
}

}  // namespace velto::script
