#include "base/list.h"
#include "testing/recording_channel.h"

#include <gtest/gtest.h>

#include <vector>

using velto::testing::RecordingChannel;
using velto::testing::ScopedChannel;

namespace {

struct Item : V_ListElement {
  explicit Item(int v = 0, int* deletions = nullptr) : value(v), deleted(deletions) {}
  ~Item() override {
    if (deleted) ++*deleted;
  }
  int value;
  int* deleted;
};

// The values front to back, checking every link and the count on the way.
std::vector<int> Values(const V_List& list) {
  std::vector<int> values;
  const V_ListElement* prev = nullptr;
  for (V_ListElement* e = list.GetFirst(); e; e = e->GetNext()) {
    EXPECT_EQ(e->GetList(), &list);
    EXPECT_EQ(e->GetPrev(), prev);
    values.push_back(static_cast<Item*>(e)->value);
    prev = e;
  }
  EXPECT_EQ(list.GetLast(), prev);
  EXPECT_EQ(list.nElements(), values.size());
  return values;
}

void ExpectFree(const V_ListElement& e) {
  EXPECT_EQ(e.GetList(), nullptr);
  EXPECT_EQ(e.GetNext(), nullptr);
  EXPECT_EQ(e.GetPrev(), nullptr);
}

TEST(List, AddPutsElementsInFront) {
  V_List list;
  Item a(1), b(2);
  EXPECT_EQ(list.Add(&a), 1u);
  EXPECT_EQ(list.GetFirst(), &a);
  EXPECT_EQ(list.GetLast(), &a);
  list.Add(&b);
  EXPECT_EQ(Values(list), (std::vector<int>{2, 1}));
  list.DeleteList(0);
}

TEST(List, AddAfterAndBeforeLinkBesideTheAnchor) {
  V_List list;
  Item a(1), b(2), c(3), d(4), e(5);
  list.Add(&a);
  list.AddAfter(&b, &a);   // at the back
  list.AddAfter(&c, &a);   // in the middle
  list.AddBefore(&d, &a);  // at the front
  list.AddBefore(&e, &b);  // in the middle
  EXPECT_EQ(Values(list), (std::vector<int>{4, 1, 3, 5, 2}));
  list.DeleteList(0);
}

// Adding an element that is already in the list is refused by every form of
// adding (the list would otherwise loop).
TEST(List, AddingTwiceIsRefusedWithAMessage) {
  ScopedChannel<RecordingChannel> log("ListLog");
  V_List list;
  Item a(1), b(2);
  list.Add(&a);
  list.Add(&b);
  EXPECT_EQ(list.AddAfter(&a, &b), 0u);
  EXPECT_EQ(list.AddBefore(&b, &a), 0u);
  EXPECT_EQ(list.Add(&a), 0u);
  EXPECT_EQ(Values(list), (std::vector<int>{2, 1}));
  EXPECT_EQ(log->Texts(), std::vector<std::string>(3, "Error -> Adding element twice.\n"));
  list.DeleteList(0);
}

// An element linked in another list is refused too: relinking it would leave
// the other list counting an element its chain no longer holds.
TEST(List, AddingAnElementOfAnotherListIsRefused) {
  ScopedChannel<RecordingChannel> log("ListLog");
  V_List list, other;
  Item a(1), b(2), c(3);
  list.Add(&a);
  other.Add(&b);
  other.Add(&c);
  EXPECT_EQ(list.Add(&b), 0u);
  EXPECT_EQ(list.AddAfter(&c, &a), 0u);
  EXPECT_EQ(list.AddBefore(&b, &a), 0u);
  EXPECT_EQ(Values(list), (std::vector<int>{1}));
  EXPECT_EQ(Values(other), (std::vector<int>{3, 2}));
  EXPECT_EQ(log->Texts(), std::vector<std::string>(3, "Error -> Adding element twice.\n"));
  list.DeleteList(0);
  other.DeleteList(0);
}

// Removing an element that is not in this list (free, or in another list)
// is refused with a message, and both lists stay as they were.
TEST(List, RemovingAnElementOfNoOrAnotherListIsRefused) {
  ScopedChannel<RecordingChannel> log("ListLog");
  V_List list, other;
  Item a(1), b(2), free(3), foreign(4);
  list.Add(&b);
  list.Add(&a);
  other.Add(&foreign);
  EXPECT_EQ(list.Remove(&free, 0), 0u);
  EXPECT_EQ(list.Remove(&foreign, 1), 0u);
  EXPECT_EQ(list.Remove(nullptr, 0), 0u);
  EXPECT_EQ(Values(list), (std::vector<int>{1, 2}));
  EXPECT_EQ(Values(other), (std::vector<int>{4}));
  ExpectFree(free);
  EXPECT_EQ(log->Texts(),
            std::vector<std::string>(3, "Error -> Removing element not in list.\n"));
  list.DeleteList(0);
  other.DeleteList(0);
}

TEST(List, RemoveFirstAndLast) {
  V_List list;
  EXPECT_EQ(list.RemoveFirst(0), nullptr);
  EXPECT_EQ(list.RemoveLast(1), nullptr);
  EXPECT_EQ(list.Remove(nullptr, 0), 0u);  // empty list
  Item a(1);
  list.Add(&a);
  EXPECT_EQ(list.RemoveFirst(0), &a);
  ExpectFree(a);
  EXPECT_EQ(list.nElements(), 0u);
  EXPECT_EQ(list.GetFirst(), nullptr);
  EXPECT_EQ(list.GetLast(), nullptr);

  Item b(2), c(3);
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  EXPECT_EQ(list.RemoveLast(0), &a);
  EXPECT_EQ(Values(list), (std::vector<int>{3, 2}));
  EXPECT_EQ(list.RemoveFirst(0), &c);
  EXPECT_EQ(Values(list), (std::vector<int>{2}));
  list.DeleteList(0);
}

TEST(List, RemoveWithAndWithoutDeleting) {
  int deleted = 0;
  V_List list;
  auto* a = new Item(1, &deleted);
  auto* b = new Item(2, &deleted);
  auto* c = new Item(3, &deleted);
  auto* d = new Item(4, &deleted);
  list.Add(d);
  list.Add(c);
  list.Add(b);
  list.Add(a);
  EXPECT_EQ(list.Remove(b, 0), 1u);  // middle, kept
  ExpectFree(*b);
  EXPECT_EQ(Values(list), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(list.Remove(c, 1), 1u);  // middle, deleted
  EXPECT_EQ(list.Remove(a, 1), 1u);  // first
  EXPECT_EQ(list.Remove(d, 1), 1u);  // last
  EXPECT_EQ(deleted, 3);
  EXPECT_EQ(list.nElements(), 0u);
  delete b;
  EXPECT_EQ(deleted, 4);
}

TEST(List, DeleteList) {
  int deleted = 0;
  V_List list;
  for (int i = 0; i < 3; ++i) list.Add(new Item(i, &deleted));
  list.DeleteList(1);
  EXPECT_EQ(deleted, 3);
  EXPECT_EQ(list.nElements(), 0u);
  EXPECT_EQ(list.GetFirst(), nullptr);
  EXPECT_EQ(list.GetLast(), nullptr);

  Item a(1), b(2);
  list.Add(&a);
  list.Add(&b);
  list.DeleteList(0);
  ExpectFree(a);
  ExpectFree(b);
  EXPECT_EQ(list.nElements(), 0u);
  EXPECT_EQ(deleted, 3);
}

TEST(List, GetAtAndExists) {
  V_List list;
  Item a(1), b(2), stranger(9);
  list.Add(&b);
  list.Add(&a);
  EXPECT_EQ(list.GetAt(0), &a);
  EXPECT_EQ(list.GetAt(1), &b);
  EXPECT_EQ(list.GetAt(2), nullptr);  // n equal to the count
  EXPECT_EQ(list.GetAt(3), nullptr);
  EXPECT_EQ(list.Exists(&b), 1u);
  EXPECT_EQ(list.Exists(&stranger), 0u);
  list.DeleteList(0);
}

TEST(List, DestroyingALinkedElementUnlinksIt) {
  V_List list;
  Item a(1), c(3);
  list.Add(&c);
  {
    Item b(2);
    list.Add(&b);
    list.Add(&a);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3}));
  }
  EXPECT_EQ(Values(list), (std::vector<int>{1, 3}));
  {
    Item front(0);
    list.Add(&front);
  }
  EXPECT_EQ(Values(list), (std::vector<int>{1, 3}));
  list.DeleteList(0);
  Item free;  // a free element's destructor touches nothing
}

TEST(List, ElementsCopyWithoutTheirPlace) {
  V_List list;
  Item a(1), b(2);
  list.Add(&a);
  Item copy(a);
  ExpectFree(copy);
  b = a;
  ExpectFree(b);
  Item linked(3);
  list.Add(&linked);
  linked = b;  // keeps its own links
  EXPECT_EQ(linked.GetList(), &list);
  EXPECT_EQ(Values(list), (std::vector<int>{1, 1}));  // the value was copied, the place not
  list.DeleteList(0);
}

TEST(List, CopiesShareTheChain) {
  V_List list;
  Item a(1), b(2);
  list.Add(&b);
  list.Add(&a);
  V_List copy(list);
  EXPECT_EQ(copy.nElements(), 2u);
  EXPECT_EQ(copy.GetFirst(), &a);
  EXPECT_EQ(copy.GetLast(), &b);
  EXPECT_EQ(a.GetList(), &list);  // the elements still name the source
  V_List assigned;
  assigned = list;
  EXPECT_EQ(assigned.GetFirst(), &a);
  list.DeleteList(0);
}

}  // namespace
