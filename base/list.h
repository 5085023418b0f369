// The intrusive doubly linked list: an element class derives from
// V_ListElement, and every element knows the list it is linked in.
//
// An element is free or linked in exactly one list; destroying a linked
// element unlinks it. The list owns its elements only where an operation is
// given the delete flag, and its destructor leaves them alone: empty a list
// (DeleteList, or removing each element) before it goes, since an element
// that still names it would unlink itself from it later. Not thread safe.
#pragma once

#include "base/api.h"

#include <cstdint>

class V_List;

class VELTO_BASE_API V_ListElement {
public:
  V_ListElement() : list(nullptr), next(nullptr), prev(nullptr) {}
  // An element's place in a list is never copied: a copy is free, and
  // assignment leaves the target's links as they were.
  V_ListElement(const V_ListElement&) : V_ListElement() {}
  V_ListElement& operator=(const V_ListElement&) { return *this; }
  virtual ~V_ListElement();

  V_List* GetList() const { return list; }
  V_ListElement* GetNext() const { return next; }
  V_ListElement* GetPrev() const { return prev; }

private:
  friend class V_List;
  V_List* list;
  V_ListElement* next;
  V_ListElement* prev;
};

class VELTO_BASE_API V_List {
public:
  explicit V_List(V_ListElement* ignored = nullptr);
  // Copies count, first and last: both lists then name one chain, whose
  // elements still name the source list. Change only one of them afterwards.
  V_List(const V_List& other) = default;
  V_List& operator=(const V_List& other) = default;
  virtual ~V_List();

  // The element given is free; Add links it at the front. An element that is
  // linked in a list already (this one or another) is refused ("Error ->
  // Adding element twice.\n" to mout, result 0).
  unsigned int Add(V_ListElement* e);
  // Links e behind / ahead of an element of this list.
  unsigned int AddAfter(V_ListElement* e, V_ListElement* after);
  unsigned int AddBefore(V_ListElement* e, V_ListElement* before);

  // e is an element of this list; with the flag it is deleted. 0 on an empty
  // list; an element of no or another list is refused ("Error -> Removing
  // element not in list.\n" to mout, result 0) and nothing changes.
  unsigned int Remove(V_ListElement* e, unsigned int deleteFlag);
  // The unlinked element, or null (empty list, or deleted with the flag).
  V_ListElement* RemoveFirst(unsigned int deleteFlag);
  V_ListElement* RemoveLast(unsigned int deleteFlag);
  // With the flag every element is deleted; without it the list forgets them
  // and each is left free.
  void DeleteList(unsigned int deleteFlag);

  // The element n steps behind the first; null for n >= nElements().
  V_ListElement* GetAt(unsigned int n) const;
  unsigned int Exists(const V_ListElement* e) const;

  V_ListElement* GetFirst() const { return first; }
  V_ListElement* GetLast() const { return last; }
  unsigned int nElements() const { return count; }

private:
  friend class V_ListElement;
  // Links e between prev and next (null: the front / the back); count + 1.
  void Link(V_ListElement* e, V_ListElement* prev, V_ListElement* next);
  // Takes e out of the chain and leaves it free; count - 1.
  void Unlink(V_ListElement* e);
  // Unlinks e (null: nothing) and deletes it with the flag; returns e when kept.
  V_ListElement* Take(V_ListElement* e, unsigned int deleteFlag);
  // Refuses an element linked in any list already (with the message).
  unsigned int RefuseLinked(const V_ListElement* e) const;

  uint32_t count;
  V_ListElement* first;
  V_ListElement* last;
};
