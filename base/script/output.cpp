#include "base/script/binding.h"
#include "base/script/pyref.h"

namespace velto::script {

// Joining (a, b) + (c,) builds the new tuple in one step: the same result as
// concatenating one-element tuples, without the temporary ones.
PyObject* AppendOutputValue(PyObject* result, PyObject* value) {
  PyRef head(result);
  PyRef added(value);
  if (!added) return nullptr;
  if (!head || head.get() == Py_None) return added.release();

  const bool is_tuple = PyTuple_Check(head.get());
  const Py_ssize_t count = is_tuple ? PyTuple_GET_SIZE(head.get()) : 1;
  PyObject* joined = PyTuple_New(count + 1);
  if (!joined) return nullptr;
  for (Py_ssize_t i = 0; i < count; ++i) {
    PyObject* item = is_tuple ? PyTuple_GET_ITEM(head.get(), i) : head.get();
    PyTuple_SET_ITEM(joined, i, Py_NewRef(item));
  }
  PyTuple_SET_ITEM(joined, count, added.release());
  return joined;
}

}  // namespace velto::script
