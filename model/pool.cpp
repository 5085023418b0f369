#include "model/pool.h"

// The head is defined before the pools, so it is built before them and
// destroyed after them.
V_PoolLink V_pool_registry(nullptr);
V_Pool1 V_pool1;
V_Pool2 V_pool2;
V_Pool3 V_pool3;
V_Pool4 V_pool4;

V_PoolLink::~V_PoolLink() { Unlink(); }

void V_PoolLink::InsertAfter(V_PoolLink& head) {
  Next = head.Next;
  Prev = &head;
  head.Next = this;
  if (Next) Next->Prev = this;
}

void V_PoolLink::Unlink() {
  if (Next) Next->Prev = Prev;
  if (Prev) Prev->Next = Next;
  Next = nullptr;
  Prev = nullptr;
}

V_ObjectPool::V_ObjectPool() : Counter(0), Link(this) { Link.InsertAfter(V_pool_registry); }

V_ObjectPool::~V_ObjectPool() { Link.Unlink(); }
