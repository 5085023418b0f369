#include "base/script/binding.h"
#include "base/script/pyref.h"

namespace velto::script {

PyObject* AppendOutputValue(PyObject* result, PyObject* value) {
  PyRef joined_from(result);
  PyRef added(value);
  if (!added) return nullptr;
  if (!joined_from) return added.release();
  if (joined_from.get() == Py_None) return added.release();

  if (!PyTuple_Check(joined_from.get())) {
    joined_from.reset(PyTuple_Pack(1, joined_from.get()));
    if (!joined_from) return nullptr;
  }
  PyRef tail(PyTuple_Pack(1, added.get()));
  if (!tail) return nullptr;
  return PySequence_Concat(joined_from.get(), tail.get());
}

}  // namespace velto::script
