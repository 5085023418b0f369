// The growable array of object pointers, in three levels.
//
// PtrArray holds the storage; ObjPtrArray adds nothing; NamedPtrArray finds
// elements (derived from V_NamedObj) by their Id. Capacity grows and shrinks
// by `step` slots. Whether an element is deleted is decided per call
// (Remove, DeleteAll) and, at destruction, by `owns`. Classes that hold an
// array read `nelements` directly.
#pragma once

#include "base/datafile.h"
#include "base/name.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

template <class T>
class PtrArray {
public:
  PtrArray(unsigned int growStep, int owning)
      : elements(nullptr), nelements(0), step(growStep ? growStep : 1), capacity(0),
        owns(owning) {}
  virtual ~PtrArray() { DeleteAll(owns); }
  PtrArray(const PtrArray&) = delete;
  PtrArray& operator=(const PtrArray&) = delete;

  // Appends e (which may be null) and returns its index.
  unsigned int Add(T* e) {
    if (nelements >= capacity) {
      const uint32_t grown = capacity + step;
      T** storage = new T*[grown];
      if (elements) {
        std::copy(elements, elements + nelements, storage);
        delete[] elements;
      }
      elements = storage;
      capacity = grown;
    }
    elements[nelements] = e;
    return nelements++;
  }

  // No bounds test: callers hold n below nelements.
  T* operator[](unsigned int n) const { return elements[n]; }

  // Removes element n (deleting it first with the flag); n >= nelements does
  // nothing. The remaining elements keep their order.
  void Remove(unsigned int n, int deleteFlag) {
    if (n >= nelements) return;
    if (deleteFlag && elements[n]) delete elements[n];
    if (nelements == 1) {
      delete[] elements;
      elements = nullptr;
      nelements = capacity = 0;
      return;
    }
    if (static_cast<uint64_t>(capacity) >= static_cast<uint64_t>(nelements) + step - 1) {
      T** storage = new T*[capacity - step];
      std::copy(elements, elements + n, storage);
      std::copy(elements + n + 1, elements + nelements, storage + n);
      delete[] elements;
      elements = storage;
      capacity -= step;
    } else {
      std::copy(elements + n + 1, elements + nelements, elements + n);
    }
    --nelements;
  }

  void DeleteAll(int deleteFlag) {
    if (deleteFlag) {
      for (uint32_t i = 0; i < nelements; ++i) delete elements[i];
    }
    delete[] elements;
    elements = nullptr;
    nelements = capacity = 0;
  }

  T** elements;
  uint32_t nelements;
  uint32_t step;
  uint32_t capacity;
  int owns;
};

template <class T>
class ObjPtrArray : public PtrArray<T> {
public:
  ObjPtrArray(unsigned int growStep, int owning) : PtrArray<T>(growStep, owning) {}
};

template <class T>
class NamedPtrArray : public ObjPtrArray<T> {
public:
  NamedPtrArray(unsigned int growStep, int owning) : ObjPtrArray<T>(growStep, owning) {}

  // The first element whose Id equals name (case-sensitive); null when none.
  T* FindByName(const V_Name& name) const {
    const int i = IndexByName(name);
    return i < 0 ? nullptr : this->elements[i];
  }

  int IndexByName(const V_Name& name) const {
    for (uint32_t i = 0; i < this->nelements; ++i) {
      if (this->elements[i] && this->elements[i]->Id() == name) return static_cast<int>(i);
    }
    return -1;
  }
};

// Stream form: uint32 count, then each element with its own operator<<. A
// null element is written as the element type's empty form (a default
// element), so that the count stays true and the file reads back.
template <class T>
V_ODataFile& operator<<(V_ODataFile& f, const PtrArray<T>& array) {
  f << array.nelements;
  for (uint32_t i = 0; i < array.nelements; ++i) {
    if (array.elements[i]) {
      f << *array.elements[i];
    } else {
      const T empty;
      f << empty;
    }
  }
  return f;
}

// The old elements are deleted whatever `owns` says. The stored count is not
// trusted: every element takes at least one byte, so no more are read than
// the bytes left could hold, and reading stops at the end of the file. The
// pointer storage grows with the elements actually read (doubling from 64),
// so a damaged count costs at most about twice what the file really holds;
// an honest count ends with its capacity rounded up to the step.
template <class T>
V_IDataFile& operator>>(V_IDataFile& f, PtrArray<T>& array) {
  constexpr uint64_t kFirstBlock = 64;
  if (array.nelements) array.DeleteAll(1);
  uint32_t count = 0;
  f >> count;
  const uint64_t wanted = std::min<uint64_t>(count, static_cast<uint64_t>(f.BytesLeft()));
  const auto roundUp = [&](uint64_t n) { return (n + array.step - 1) / array.step * array.step; };
  while (array.nelements < wanted && !f.Eof()) {
    if (array.nelements == array.capacity) {
      const uint64_t next = std::max<uint64_t>(kFirstBlock, 2 * uint64_t{array.capacity});
      const uint64_t grown = roundUp(std::min(wanted, next));
      T** storage = new T*[grown];
      std::copy(array.elements, array.elements + array.nelements, storage);
      delete[] array.elements;
      array.elements = storage;
      array.capacity = static_cast<uint32_t>(grown);
    }
    T* element = new T;
    array.elements[array.nelements++] = element;
    f >> *element;
  }
  return f;
}
