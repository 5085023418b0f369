// Object pools and the registry that links them.
//
// Four process-wide pools, each an owning array of one element type with a
// counter, link themselves into the registry V_pool_registry when the
// library loads (the last one built comes first after the head) and unlink
// themselves when it unloads. Nothing in the library puts objects into a
// pool or moves a counter other than ResetCount: they are there for their
// owners. Not thread safe.
#pragma once

#include "base/name.h"
#include "base/ptrarray.h"
#include "model/float4.h"
#include "model/vector.h"

#include <cstdint>

class V_ObjectPool;

// A place in a doubly linked list; the head of a list has no owner.
class V_PoolLink {
public:
  explicit V_PoolLink(V_ObjectPool* owner) : Next(nullptr), Prev(nullptr), Owner(owner) {}
  virtual ~V_PoolLink();
  V_PoolLink(const V_PoolLink&) = delete;
  V_PoolLink& operator=(const V_PoolLink&) = delete;

  // Puts this link right after head.
  void InsertAfter(V_PoolLink& head);
  // Joins the neighbours to each other and clears both links; a link in no
  // list stays as it is.
  void Unlink();

  V_PoolLink* Next;
  V_PoolLink* Prev;
  V_ObjectPool* Owner;
};

extern V_PoolLink V_pool_registry;

class V_ObjectPool {
public:
  virtual uint32_t GetCount() = 0;
  virtual void ResetCount() = 0;

  uint32_t Counter;
  V_PoolLink Link;

protected:
  // Links the pool in right after the registry's head.
  V_ObjectPool();
  // Pools are never deleted through the base.
  ~V_ObjectPool();
  V_ObjectPool(const V_ObjectPool&) = delete;
  V_ObjectPool& operator=(const V_ObjectPool&) = delete;
};

// A pool of elements of type T, which it owns (step 128): unlinked first,
// then the elements deleted as T.
template <class T>
class V_TypedPool : public V_ObjectPool {
public:
  V_TypedPool() : Objects(128, 1) {}
  ~V_TypedPool() { Link.Unlink(); }

  uint32_t GetCount() override { return Counter; }
  void ResetCount() override { Counter = 0; }

  PtrArray<T> Objects;
};

// The first pool holds named objects, deleted through their virtual
// destructors; the other three hold plain values, deleted directly.
class V_Pool1 : public V_TypedPool<V_NamedObj> {};
class V_Pool2 : public V_TypedPool<V_Float4> {};
class V_Pool3 : public V_TypedPool<V_Word> {};
class V_Pool4 : public V_TypedPool<V_Vector> {};

extern V_Pool1 V_pool1;
extern V_Pool2 V_pool2;
extern V_Pool3 V_pool3;
extern V_Pool4 V_pool4;
