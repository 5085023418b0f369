// PyRef: owner of one strong reference to an interpreter object.
//
// The reference is released when the holder goes, on every path out of a
// function, so module code never pairs increments and decrements by hand.
// A PyRef is built from a new reference (it steals it); Borrow() takes a
// borrowed one and adds a reference of its own. release() hands the reference
// on, as a function result or to an API call that steals it.
#pragma once

#include "base/script/python.h"

#include <utility>

namespace velto::script {

class PyRef {
public:
  PyRef() noexcept = default;
  explicit PyRef(PyObject* owned) noexcept : object_(owned) {}
  PyRef(const PyRef&) = delete;
  PyRef& operator=(const PyRef&) = delete;
  PyRef(PyRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  PyRef& operator=(PyRef&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ~PyRef() { Py_XDECREF(object_); }

  static PyRef Borrow(PyObject* borrowed) noexcept {
    Py_XINCREF(borrowed);
    return PyRef(borrowed);
  }

  PyObject* get() const noexcept { return object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }

  // Gives up ownership: the caller now holds the reference.
  [[nodiscard]] PyObject* release() noexcept { return std::exchange(object_, nullptr); }

  // Takes over another new reference, releasing the one held before.
  void reset(PyObject* owned = nullptr) noexcept {
    PyObject* old = std::exchange(object_, owned);
    Py_XDECREF(old);
  }

private:
  PyObject* object_ = nullptr;
};

// The pending exception, taken and normalised: type, value and traceback
// (the traceback may be null). No exception is set afterwards.
struct FetchedError {
  PyRef type, value, traceback;
};
inline FetchedError FetchError() {
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  return {PyRef(type), PyRef(value), PyRef(traceback)};
}

}  // namespace velto::script
