// Arrays, lists and maps: sizing, insertion and removal edges, POSITION
// stability, lookups and walks.
#include "platform/base/Collections.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Members of different types let the zero-fill test look at an int, a double and a char array
// rather than one word per element.
struct Cell {
  int a;
  double b;
  char c[4];
};

// Converts each element to int, so byte, word and double-word arrays can all be compared with one
// vector<int>.
template <class Array>
std::vector<int> Contents(const Array& array) {
  std::vector<int> out;
  for (int i = 0; i < array.GetSize(); ++i) out.push_back(static_cast<int>(array[i]));
  return out;
}

// GetNext returns the element at pos and moves pos on. It leaves null after the tail, which ends
// the loop, and an empty list starts with null.
std::vector<std::string> Contents(const CStringList& list) {
  std::vector<std::string> out;
  for (POSITION pos = list.GetHeadPosition(); pos;) out.emplace_back(list.GetNext(pos).c_str());
  return out;
}

using Strings = std::vector<std::string>;

// One character per element, '.' for an empty one.
std::string Joined(const CStringArray& array) {
  std::string out;
  for (int i = 0; i < array.GetSize(); ++i) out += array[i].IsEmpty() ? std::string(".") : array[i].Str();
  return out;
}

}  // namespace

TEST(CArray, SetSizeZeroFillsEveryNewElement) {
  CArray<Cell> cells;
  cells.SetSize(2);
  cells[0] = Cell{5, 2.5, "xyz"};
  cells[1] = Cell{6, 3.5, "abc"};
  // Shrinking and growing again is the point: slot 1 held {6, 3.5, "abc"} a moment ago, so
  // clearing only freshly allocated memory would let those values reappear. Slot 0 must survive
  // both calls.
  cells.SetSize(1);
  cells.SetSize(3);
  EXPECT_EQ(cells[0].a, 5);
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(cells[i].a, 0) << i;
    EXPECT_EQ(cells[i].b, 0.0) << i;
    EXPECT_EQ(cells[i].c[0], '\0') << i;
  }

  CDWordArray words;
  words.Add(9);
  // The second argument concerns growth and not the size: four elements exist afterwards, the old
  // 9 and three zeros.
  words.SetSize(4, 16);
  EXPECT_EQ(Contents(words), (std::vector<int>{9, 0, 0, 0}));
  EXPECT_EQ(words.GetUpperBound(), 3);
  words.SetSize(0);
  EXPECT_TRUE(words.IsEmpty());
  // The upper bound is the size minus one, so an empty array reports -1 and not 0.
  EXPECT_EQ(words.GetUpperBound(), -1);
  EXPECT_THROW(words.SetSize(-1), std::out_of_range);
}

TEST(CArray, IndexesOutsideTheArrayThrow) {
  CUIntArray values;
  values.Add(1);
  values.Add(2);
  // With two elements, 2 is the first index past the end, so the check must be against the size,
  // not against spare capacity.
  for (int bad : {-1, 2, 1000}) {
    EXPECT_THROW(values.GetAt(bad), std::out_of_range) << bad;
    EXPECT_THROW(values.SetAt(bad, 0), std::out_of_range) << bad;
    EXPECT_THROW(values[bad], std::out_of_range) << bad;
    EXPECT_THROW(values.ElementAt(bad), std::out_of_range) << bad;
  }
  // SetAtGrow may go past the end, so only a negative index is refused. The contents check after
  // it shows that the failed calls changed nothing.
  EXPECT_THROW(values.SetAtGrow(-1, 0), std::out_of_range);
  EXPECT_EQ(Contents(values), (std::vector<int>{1, 2}));
}

TEST(CArray, SetAtGrowAndInsertAtPastTheEndFillWithZeros) {
  CWordArray values;
  values.SetAtGrow(2, 7);
  EXPECT_EQ(Contents(values), (std::vector<int>{0, 0, 7}));
  // The array holds three elements, so indexes 3 and 4 become zero filler, and the two copies of 3
  // land at 5 and 6, giving size 7.
  values.InsertAt(5, 3, 2);
  EXPECT_EQ(Contents(values), (std::vector<int>{0, 0, 7, 0, 0, 3, 3}));
  values.InsertAt(0, 1);
  EXPECT_EQ(Contents(values), (std::vector<int>{1, 0, 0, 7, 0, 0, 3, 3}));
  // Index 8 equals the size here; a count of zero is accepted and adds nothing.
  values.InsertAt(8, 4, 0);
  EXPECT_EQ(values.GetSize(), 8);
  EXPECT_THROW(values.InsertAt(-1, 1), std::out_of_range);
  EXPECT_THROW(values.InsertAt(0, 1, -1), std::out_of_range);
}

TEST(CArray, ElementsOfTheSameArrayCanBeInsertedAndAppended) {
  CStringArray names;
  names.Add("a");
  names.Add("b");
  names.Add("c");
  // Opening two slots at the front moves "c" from index 2 to 4, so its value has to be secured
  // before the shift. Otherwise the new slots would receive whatever index 2 holds by then.
  names.InsertAt(0, names[2], 2);  // the source slot moves while inserting
  EXPECT_EQ(Joined(names), "ccabc");
  // Growing from five to seven elements may move the storage that names[0] refers to. Index 5 is
  // never assigned and shows as '.'.
  names.SetAtGrow(6, names[0]);
  EXPECT_EQ(Joined(names), "ccabc.c");
  // Returns the old size, 7. The number of elements to copy must be fixed before growing, or a
  // self-append would chase its own end.
  EXPECT_EQ(names.Append(names), 7);
  EXPECT_EQ(Joined(names), "ccabc.cccabc.c");
  // The gap at index 1 splits the source itself: the result is its first element, then all
  // fourteen, then the remaining thirteen.
  names.InsertAt(1, &names);
  EXPECT_EQ(Joined(names), "c" "ccabc.cccabc.c" "cabc.cccabc.c");
}

TEST(CArray, RemoveAtRangeChecks) {
  // A removal is valid when index and count are not negative and index + count is at most the
  // size. With four elements, {4, 0} touches the end and passes, while {3, 2} would reach 5 and
  // throws. For refused calls, after is the untouched array.
  struct Case {
    int index;
    int count;
    bool valid;
    std::vector<int> after;
  };
  const Case cases[] = {
      {0, 1, true, {2, 3, 4}},     {3, 1, true, {1, 2, 3}},     {1, 2, true, {1, 4}},
      {0, 4, true, {}},            {2, 0, true, {1, 2, 3, 4}},  {4, 0, true, {1, 2, 3, 4}},
      {4, 1, false, {1, 2, 3, 4}}, {3, 2, false, {1, 2, 3, 4}}, {-1, 1, false, {1, 2, 3, 4}},
      {0, -1, false, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    CByteArray values;
    for (BYTE v : {1, 2, 3, 4}) values.Add(v);
    if (c.valid) {
      values.RemoveAt(c.index, c.count);
    } else {
      EXPECT_THROW(values.RemoveAt(c.index, c.count), std::out_of_range) << c.index << "," << c.count;
    }
    EXPECT_EQ(Contents(values), c.after) << c.index << "," << c.count;
  }
}

TEST(CArray, CopyReplacesAndAppendReturnsTheFirstNewIndex) {
  CDWordArray a;
  CDWordArray b;
  a.Add(1);
  b.Add(7);
  b.Add(8);
  EXPECT_EQ(a.Append(b), 1);
  EXPECT_EQ(Contents(a), (std::vector<int>{1, 7, 8}));
  // A self-copy must keep its elements, which clearing the target before reading the source would
  // lose.
  a.Copy(a);
  EXPECT_EQ(Contents(a), (std::vector<int>{1, 7, 8}));
  a.Copy(b);
  EXPECT_EQ(Contents(a), (std::vector<int>{7, 8}));
  // Changing the source afterwards must not show in the copy.
  b.SetAt(0, 9);
  EXPECT_EQ(a[0], 7u);
}

TEST(CArray, PointerArraysDoNotOwnTheirElements) {
  CObArray objects;
  {
    CStringArray owned;
    objects.Add(&owned);
    // Must drop the pointer without deleting it: owned is a local object and is used again on the
    // next line.
    objects.RemoveAll();
    owned.Add("still usable");
    EXPECT_EQ(owned.GetSize(), 1);
  }
  EXPECT_TRUE(objects.IsEmpty());
}

TEST(CList, PositionsStayValidWhileOtherNodesAreRemoved) {
  CStringList list;
  list.AddTail("a");
  const POSITION b = list.AddTail("b");
  const POSITION c = list.AddTail("c");
  const POSITION d = list.AddTail("d");
  // With "b" and then the head "a" gone, c is the first node. The positions c and d, taken before
  // these edits, must still reach their own nodes.
  list.RemoveAt(b);
  EXPECT_EQ(list.RemoveHead(), "a");
  list.InsertBefore(c, "x");
  list.InsertAfter(c, "y");
  EXPECT_EQ(list.GetAt(c), "c");
  EXPECT_EQ(list.GetAt(d), "d");
  EXPECT_EQ(Contents(list), (Strings{"x", "c", "y", "d"}));
  EXPECT_EQ(list.GetCount(), 4);

  // GetPrev mirrors GetNext: it returns the element at pos, then steps back, leaving null once the
  // head has been read.
  POSITION pos = c;
  EXPECT_EQ(list.GetPrev(pos), "c");
  EXPECT_EQ(list.GetPrev(pos), "x");
  EXPECT_EQ(pos, nullptr);
  pos = d;
  list.GetNext(pos);
  EXPECT_EQ(pos, nullptr);
}

TEST(CList, NullPositionsInsertAtTheEnds) {
  CStringList list;
  // A null position means the tail for InsertAfter and the head for InsertBefore. The list grows
  // as m, then h m, then h m t.
  list.InsertAfter(nullptr, "m");
  list.InsertBefore(nullptr, "h");
  list.InsertAfter(nullptr, "t");
  list.AddHead("0");
  EXPECT_EQ(Contents(list), (Strings{"0", "h", "m", "t"}));
  EXPECT_EQ(list.GetHead(), "0");
  EXPECT_EQ(list.GetTail(), "t");
  EXPECT_EQ(list.RemoveTail(), "t");
  EXPECT_EQ(list.GetTail(), "m");
}

TEST(CList, EmptyListsAndNullPositionsThrow) {
  CPtrList list;
  EXPECT_THROW(list.GetHead(), std::out_of_range);
  EXPECT_THROW(list.GetTail(), std::out_of_range);
  EXPECT_THROW(list.RemoveHead(), std::out_of_range);
  EXPECT_THROW(list.RemoveTail(), std::out_of_range);
  EXPECT_THROW(list.RemoveAt(nullptr), std::out_of_range);
  // GetNext advances its argument, so it needs a variable and not a literal null.
  POSITION pos = nullptr;
  EXPECT_THROW(list.GetNext(pos), std::out_of_range);
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
  EXPECT_EQ(list.GetTailPosition(), nullptr);
  EXPECT_TRUE(list.IsEmpty());
}

TEST(CList, FindAndFindIndex) {
  CStringList list;
  for (const char* s : {"a", "b", "a", "c"}) list.AddTail(s);
  const POSITION first = list.Find("a");
  // The search starts behind the given node, so passing the previous match finds the next one
  // instead of the same one again.
  const POSITION second = list.Find("a", first);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first, list.FindIndex(0));
  EXPECT_EQ(second, list.FindIndex(2));
  EXPECT_EQ(list.Find("a", second), nullptr);
  EXPECT_EQ(list.Find("A"), nullptr);
  EXPECT_EQ(list.Find("c"), list.GetTailPosition());
  for (int bad : {-1, 4, 100}) EXPECT_EQ(list.FindIndex(bad), nullptr) << bad;
}

TEST(CList, AddingAListKeepsItsOrderEvenWhenItIsTheSameList) {
  CStringList list;
  CStringList other;
  list.AddTail("b");
  other.AddTail("x");
  other.AddTail("y");
  // The block goes in front of "b" in its own order, x y b. Adding its elements to the head one by
  // one from the front would reverse them.
  list.AddHead(&other);
  list.AddTail(&other);
  EXPECT_EQ(Contents(list), (Strings{"x", "y", "b", "x", "y"}));
  // Each self-add doubles the list, from 2 to 4 to 8 elements. The walk has to stop at the
  // original end, since the list grows under it.
  other.AddTail(&other);
  other.AddHead(&other);
  EXPECT_EQ(Contents(other), (Strings{"x", "y", "x", "y", "x", "y", "x", "y"}));

  CObList objects;
  CObList more;
  // The argument is a CStringList, so it is stored as an object pointer, unlike the CObList passed
  // next, whose elements are added.
  more.AddTail(&list);
  objects.AddTail(&more);  // a list argument, not the list as an element
  EXPECT_EQ(objects.GetCount(), 1);
  EXPECT_EQ(objects.GetHead(), &list);
}

TEST(CMap, LookupIsCaseSensitiveAndIndexingAddsDefaults) {
  CMapStringToString map;
  map.SetAt("Key", "upper");
  map["key"] = "lower";
  CString value;
  EXPECT_TRUE(map.Lookup("Key", value));
  EXPECT_EQ(value, "upper");
  EXPECT_TRUE(map.Lookup("key", value));
  EXPECT_EQ(value, "lower");
  // A failed lookup returns false and leaves the output alone, so value still holds "lower".
  EXPECT_FALSE(map.Lookup("KEY", value));
  EXPECT_EQ(value, "lower");
  // Reading through the index operator inserts the missing key with an empty value, which raises
  // the count to 3.
  EXPECT_TRUE(map["new"].IsEmpty());
  EXPECT_EQ(map.GetCount(), 3);
  map.SetAt("Key", "replaced");
  EXPECT_EQ(map.GetCount(), 3);
  EXPECT_EQ(map["Key"], "replaced");

  CMapPtrToWord counts;
  int anchor = 0;
  EXPECT_EQ(counts[&anchor], 0);
  counts[&anchor] += 5;
  WORD count = 0;
  EXPECT_TRUE(counts.Lookup(&anchor, count));
  EXPECT_EQ(count, 5);
}

TEST(CMap, WalkVisitsEveryEntryOnceAndSurvivesRemovingTheCurrentOne) {
  CMapWordToPtr map;
  int slots[20];
  // Twenty keys in so small a table must share buckets, so the walk also has to follow entries
  // that collide.
  map.InitHashTable(3);
  for (WORD key = 0; key < 20; ++key) map.SetAt(key, &slots[key]);
  ASSERT_TRUE(map.RemoveKey(7));
  EXPECT_FALSE(map.RemoveKey(7));

  std::map<WORD, void*> seen;
  for (POSITION pos = map.GetStartPosition(); pos;) {
    WORD key;
    void* value;
    map.GetNextAssoc(pos, key, value);
    EXPECT_TRUE(seen.emplace(key, value).second) << "visited twice: " << key;
    // GetNextAssoc has already moved pos on, so the entry just returned can go. Of the 19 keys
    // left without 7, the ten even ones are removed, leaving nine.
    if (key % 2 == 0) {
      EXPECT_TRUE(map.RemoveKey(key));
    }
  }
  EXPECT_EQ(seen.size(), 19u);
  EXPECT_EQ(seen.count(7), 0u);
  for (const auto& [key, value] : seen) EXPECT_EQ(value, &slots[key]);
  EXPECT_EQ(map.GetCount(), 9);

  void* value = nullptr;
  EXPECT_FALSE(map.Lookup(4, value));
  EXPECT_TRUE(map.Lookup(5, value));
  EXPECT_EQ(value, &slots[5]);
}

TEST(CMap, EmptiedMapsWalkNothingAndRefill) {
  CMapStringToOb map;
  CStringArray object;
  map.SetAt("a", &object);
  map.SetAt("b", &object);
  map.RemoveKey("a");
  map.RemoveKey("b");
  // Removing the last key one by one must leave the same empty state as RemoveAll: no start
  // position, and a map that accepts new entries.
  EXPECT_EQ(map.GetStartPosition(), nullptr);
  map.SetAt("c", &object);
  map.RemoveAll();
  EXPECT_TRUE(map.IsEmpty());
  EXPECT_EQ(map.GetStartPosition(), nullptr);
  map.SetAt("d", &object);
  POSITION pos = map.GetStartPosition();
  CString key;
  CObject* value = nullptr;
  map.GetNextAssoc(pos, key, value);
  EXPECT_EQ(key, "d");
  EXPECT_EQ(value, &object);
  // The only entry has been read, so pos is null, and asking for another with it throws instead of
  // starting over.
  EXPECT_EQ(pos, nullptr);
  EXPECT_THROW(map.GetNextAssoc(pos, key, value), std::out_of_range);
}

TEST(Collections, TypedCollectionsHaveTheirRuntimeClasses) {
  CStringArray array;
  CObList list;
  CMapStringToPtr map;
  EXPECT_TRUE(array.IsKindOf(RUNTIME_CLASS(CStringArray)));
  EXPECT_FALSE(array.IsKindOf(RUNTIME_CLASS(CObArray)));
  EXPECT_TRUE(list.IsKindOf(RUNTIME_CLASS(CObList)));
  EXPECT_TRUE(map.IsKindOf(RUNTIME_CLASS(CMapStringToPtr)));
  // Looks the class up by name although this test creates no such map. Comparing pointers shows
  // that the name leads to the same class record as the macro.
  EXPECT_EQ(CRuntimeClass::FromName("CMapWordToOb"), RUNTIME_CLASS(CMapWordToOb));
}
