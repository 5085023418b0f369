// The growable array of values of the model library.
//
// ValueArray holds its elements by value in one heap block whose capacity is
// always a multiple of the grow step fixed at construction (every array of
// the model records uses step 1, so each Add on a full array reallocates).
// Each use derives its own small class that passes the step. Elements are
// copied by assignment; a new block is value-initialised (default
// constructors run; plain numbers start at 0).
//
// Invariants: count <= capacity; capacity is a multiple of step; items is
// null exactly when capacity is 0, and count is 0 exactly then.
#pragma once

#include "base/datafile.h"

#include <algorithm>
#include <cstdint>

template <class T>
class ValueArray {
public:
  explicit ValueArray(unsigned int growStep)
      : items(nullptr), count(0), step(growStep ? growStep : 1), capacity(0) {}
  virtual ~ValueArray() { Free(); }
  ValueArray(const ValueArray&) = delete;
  ValueArray& operator=(const ValueArray&) = delete;

  // Releases the block: no elements, no capacity.
  void Free() {
    delete[] items;
    items = nullptr;
    count = capacity = 0;
  }

  // No bounds test: callers keep i below count.
  T& operator[](unsigned int i) { return items[i]; }
  const T& operator[](unsigned int i) const { return items[i]; }

  // Appends a copy of v (which may be an element of this array) and returns
  // its index.
  unsigned int Add(const T& v) {
    if (capacity <= count) {
      T* grown = Allocate(capacity + step);
      std::copy(items, items + count, grown);
      grown[count] = v;
      Replace(grown, capacity + step);
    } else {
      items[count] = v;
    }
    return count++;
  }

  // Inserts a copy of v before element i and returns i; with i >= count it
  // appends and still returns i.
  unsigned int Insert(const T& v, unsigned int i) {
    if (i >= count) {
      Add(v);
      return i;
    }
    if (capacity > count) {
      const T value = v;  // v may be one of the elements about to move
      std::copy_backward(items + i, items + count, items + count + 1);
      items[i] = value;
    } else {
      T* grown = Allocate(capacity + step);
      std::copy(items, items + i, grown);
      grown[i] = v;
      std::copy(items + i, items + count, grown + i + 1);
      Replace(grown, capacity + step);
    }
    ++count;
    return i;
  }

  // count becomes n and capacity n rounded up to a multiple of step. When
  // the capacity changes the block is reallocated, keeping the first
  // min(count, n) elements when keep is set; when it does not, elements
  // between the old count and n keep whatever the block held.
  void SetSize(unsigned int n, int keep) {
    const uint32_t rounded = RoundUp(n);
    if (rounded != capacity) {
      T* block = rounded ? Allocate(rounded) : nullptr;
      if (keep) std::copy(items, items + std::min(count, n), block);
      Replace(block, rounded);
    }
    count = n;
  }

  // Makes room for at least n elements (capacity n rounded up to the step)
  // without changing the elements; never shrinks. Lets a caller that knows
  // how many it will add avoid one reallocation per Add.
  void Reserve(uint32_t n) {
    if (n > capacity) Regrow(RoundUp(n));
  }

  T* items;
  uint32_t count;
  uint32_t step;
  uint32_t capacity;

private:
  template <class U>
  friend V_IDataFile& operator>>(V_IDataFile& f, ValueArray<U>& array);

  static T* Allocate(uint64_t n) { return new T[n](); }

  // A new block of newCapacity elements that holds the current ones.
  void Regrow(uint32_t newCapacity) {
    T* grown = Allocate(newCapacity);
    std::copy(items, items + count, grown);
    Replace(grown, newCapacity);
  }

  void Replace(T* block, uint32_t newCapacity) {
    delete[] items;
    items = block;
    capacity = newCapacity;
  }

  uint32_t RoundUp(uint64_t n) const {
    return static_cast<uint32_t>((n + step - 1) / step * step);
  }
};

// Stream form: uint32 count, then each element in its own stream form.
template <class T>
V_ODataFile& operator<<(V_ODataFile& f, const ValueArray<T>& array) {
  f << array.count;
  for (uint32_t i = 0; i < array.count; ++i) f << array.items[i];
  return f;
}

// Replaces the contents with the stored elements; capacity is the stored
// count rounded up to the step. The stored count is not trusted: every
// element takes at least one byte, so no more are read than the bytes left
// could hold, and reading stops at the end of the file; count is then the
// number of elements whose reading began. The block grows with the elements
// actually read (doubling from 64), so a damaged count never costs more than
// about twice the storage of what the file really holds.
template <class T>
V_IDataFile& operator>>(V_IDataFile& f, ValueArray<T>& array) {
  constexpr uint64_t kFirstBlock = 64;
  array.Free();
  uint32_t stored = 0;
  f >> stored;
  const uint64_t wanted = std::min<uint64_t>(stored, static_cast<uint64_t>(f.BytesLeft()));
  while (array.count < wanted && !f.Eof()) {
    if (array.count == array.capacity) {
      const uint64_t next = std::max<uint64_t>(kFirstBlock, 2 * uint64_t{array.capacity});
      array.Regrow(array.RoundUp(std::min(wanted, next)));
    }
    f >> array.items[array.count++];
  }
  return f;
}
