#include "base/list.h"

#include "base/DEBUG/message.h"

V_ListElement::~V_ListElement() {
  if (list) list->Unlink(this);
}

V_List::V_List(V_ListElement*) : count(0), first(nullptr), last(nullptr) {}

V_List::~V_List() = default;

// Adding an element that is in this list already would tie its chain into a
// loop, and relinking one of another list would leave that list counting an
// element its chain no longer holds: every way of adding refuses both.
unsigned int V_List::RefuseLinked(const V_ListElement* e) const {
  if (!e->list) return 0;
  mout << "Error -> Adding element twice.\n";
  return 1;
}

void V_List::Link(V_ListElement* e, V_ListElement* prev, V_ListElement* next) {
  e->list = this;
  e->prev = prev;
  e->next = next;
  if (prev) {
    prev->next = e;
  } else {
    first = e;
  }
  if (next) {
    next->prev = e;
  } else {
    last = e;
  }
  ++count;
}

unsigned int V_List::Add(V_ListElement* e) {
  if (RefuseLinked(e)) return 0;
  Link(e, nullptr, first);
  return 1;
}

unsigned int V_List::AddAfter(V_ListElement* e, V_ListElement* after) {
  if (RefuseLinked(e)) return 0;
  Link(e, after, after->next);
  return 1;
}

unsigned int V_List::AddBefore(V_ListElement* e, V_ListElement* before) {
  if (RefuseLinked(e)) return 0;
  Link(e, before->prev, before);
  return 1;
}

void V_List::Unlink(V_ListElement* e) {
  if (e->prev) {
    e->prev->next = e->next;
  } else {
    first = e->next;
  }
  if (e->next) {
    e->next->prev = e->prev;
  } else {
    last = e->prev;
  }
  e->list = nullptr;
  e->next = e->prev = nullptr;
  --count;
}

V_ListElement* V_List::Take(V_ListElement* e, unsigned int deleteFlag) {
  if (!e) return nullptr;
  Unlink(e);
  if (!deleteFlag) return e;
  delete e;
  return nullptr;
}

unsigned int V_List::Remove(V_ListElement* e, unsigned int deleteFlag) {
  if (!first) return 0;
  // Unlinking an element of no or another list would rewrite this list's ends.
  if (!e || e->list != this) {
    mout << "Error -> Removing element not in list.\n";
    return 0;
  }
  Take(e, deleteFlag);
  return 1;
}

V_ListElement* V_List::RemoveFirst(unsigned int deleteFlag) { return Take(first, deleteFlag); }

V_ListElement* V_List::RemoveLast(unsigned int deleteFlag) { return Take(last, deleteFlag); }

void V_List::DeleteList(unsigned int deleteFlag) {
  if (deleteFlag) {
    while (first) RemoveFirst(1);
    return;
  }
  for (V_ListElement* e = first; e;) {
    V_ListElement* next = e->next;
    e->list = nullptr;
    e->next = e->prev = nullptr;
    e = next;
  }
  count = 0;
  first = last = nullptr;
}

V_ListElement* V_List::GetAt(unsigned int n) const {
  if (n > count) return nullptr;
  V_ListElement* e = first;
  for (unsigned int i = 0; i < n && e; ++i) e = e->next;
  return e;
}

unsigned int V_List::Exists(const V_ListElement* e) const {
  for (const V_ListElement* i = first; i; i = i->next) {
    if (i == e) return 1;
  }
  return 0;
}
