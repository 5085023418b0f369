// Appending to an owning pointer list when memory may run out.
#pragma once

#include <memory>
#include <utility>

// Appends item to list, which owns it from then on, and gives its index.
// When the list cannot grow, item is freed and std::bad_alloc goes on.
template <class List, class T>
unsigned int AppendOwned(List& list, std::unique_ptr<T> item) {
  const unsigned int index = list.Add(item.get());
  item.release();
  return index;
}
