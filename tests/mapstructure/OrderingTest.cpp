// Sorting a topic's children by name, priority and number, and dealing a
// theme's main branches into two or three lists by halves or by priority.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mapstructure/CMapOperations.h"
#include "mapstructure/CSortOptions.h"
#include "tests/mapstructure/OrderingScene.h"
#include "tests/support/SmallStack.h"

namespace {

using namespace ordering_scene;
using Texts = std::vector<std::string>;

// One row of a sorting case. A field left out means the topic carries no such symbol, so a row
// that sets only a number has to spell out priority 0 first, as {"nine", 0, 9} does.
struct Topic {
  const char* text;
  int priority = kNoPriority;
  int number = kNoNumber;
};

// The topics hung under the theme in the reverse of their order on the
// page, so that the list starts from the order of their places.
void HangInPlaceOrder(OrderMap& map, const std::vector<Topic>& topics) {
  // AddTopic appends to the theme's list, so linking from the last row to the first makes the list
  // run against the places: three rows are linked with y 30, 20, 10. A sort that kept equal keys
  // in link order would show them reversed.
  for (int i = static_cast<int>(topics.size()) - 1; i >= 0; --i) {
    const Topic& t = topics[static_cast<size_t>(i)];
    map.AddTopic(map.theme, t.text, 10.0 * (i + 1), t.priority, t.number);
  }
}

TEST(Ordering, SortChildTopicsOrdersMainBranchesByTheMethodsKeyKeepingEqualKeysInPlaceOrder) {
  struct Case {
    const char* name;
    // 1 is A to Z, 2 is Z to A, 3 is priority and 4 is number; the case with 7 shows an unlisted
    // value handled like 4.
    BYTE method;
    std::vector<Topic> topics;
    Texts expected;
  };
  const std::vector<Case> cases = {
      {"A to Z ignores case", 1, {{"beta"}, {"Alpha"}, {"alpha"}}, {"Alpha", "alpha", "beta"}},
      {"Z to A", 2, {{"alpha"}, {"Beta"}, {"beta"}, {"Alpha"}}, {"Beta", "beta", "alpha", "Alpha"}},
      // In code page 1252 the capital E acute lower-cases to 0xE9, after
      // 0xE8, and both lie above 'z' as unsigned bytes.
      {"A to Z by unsigned lower-cased bytes",
       1,
       {{"\xC9t\xE9"}, {"\xE8re"}, {"zebra"}},
       {"zebra", "\xE8re", "\xC9t\xE9"}},
      {"A to Z, a prefix first", 1, {{"ab"}, {"a"}, {""}}, {"", "a", "ab"}},
      {"priority, highest first",
       3,
       {{"none", 0}, {"one", 1}, {"three a", 3}, {"two", 2}, {"three b", 3}},
       {"three a", "three b", "two", "one", "none"}},
      {"number, none after nine", 4, {{"none"}, {"nine", 0, 9}, {"two", 0, 2}}, {"two", "nine", "none"}},
      {"an unknown method sorts by number", 7, {{"none"}, {"one", 0, 1}}, {"one", "none"}},
      {"A to Z keeps equal names in place order",
       1,
       {{"Kiwi"}, {"apple"}, {"KIWI"}, {"Apple"}, {"kiwi"}, {"banana"}, {"APPLE"}},
       {"apple", "Apple", "APPLE", "banana", "Kiwi", "KIWI", "kiwi"}},
  };
  // Long runs of equal keys, interleaved, as a crowded theme has them.
  std::vector<Case> all = cases;
  Case crowded{"priority over a crowded theme", 3, {}, {}};
  // The topics keep bare pointers into these strings, so the vector is filled completely before
  // the first c_str() is taken. Growing it later could move the strings and leave the pointers
  // dangling.
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("t" + std::to_string(i));
  // (i * 7) % 4 runs 0, 3, 2, 1 and repeats, so the 40 topics hold ten of each priority and no two
  // neighbours are equal.
  for (int i = 0; i < 40; ++i) crowded.topics.push_back({names[static_cast<size_t>(i)].c_str(), (i * 7) % 4});
  // Worked out without the sort under test: one pass for each priority from 3 down to 0, by rising
  // index within a pass. The list therefore begins t1, t5, t9.
  for (int priority = 3; priority >= 0; --priority)
    for (int i = 0; i < 40; ++i)
      if ((i * 7) % 4 == priority) crowded.expected.push_back(names[static_cast<size_t>(i)]);
  all.push_back(crowded);
  for (const Case& c : all) {
    OrderMap map;
    HangInPlaceOrder(map, c.topics);
    CMapOperations ops(nullptr);
    const CSortOptions options{c.method, 0, 0};
    // The result counts the theme as 1 and each topic below it as 2, so three topics give 7
    // whatever the method.
    EXPECT_EQ(1 + 2 * static_cast<int>(c.topics.size()), ops.SortChildTopics(map.theme, options, 1)) << c.name;
    EXPECT_EQ(c.expected, map.ChildTexts(map.theme)) << c.name;
  }
}

TEST(Ordering, SubTopicsAreSortedOnlyWithAllLevelsAndOtherwiseKeepTheOrderOfTheirPlaces) {
  for (BYTE allLevels : {0, 1}) {
    OrderMap map;
    TextTopic* b = map.AddTopic(map.theme, "b", 10);
    TextTopic* a = map.AddTopic(map.theme, "a", 20);
    // Linked z before y, placed y above z; x lies deepest.
    TextTopic* z = map.AddTopic(a, "z", 30);
    TextTopic* y = map.AddTopic(a, "y", 20);
    map.AddTopic(y, "x", 10);
    map.AddTopic(b, "c", 10);
    ASSERT_EQ((Texts{"z", "y"}), map.ChildTexts(a));

    CMapOperations ops(nullptr);
    // Z to A makes the sorted order of a's children, z then y, differ from the order of their
    // places, y at 20 then z at 30, so the two runs can be told apart.
    const CSortOptions options{2, 0, allLevels};
    // Six topics hang below the theme on three levels, so both runs give 1 + 2 * 6 = 13: lower
    // levels are counted even when the key does not sort them.
    EXPECT_EQ(1 + 2 * 6, ops.SortChildTopics(map.theme, options, 1));
    EXPECT_EQ((Texts{"b", "a"}), map.ChildTexts(map.theme)) << "main branches are always sorted";
    EXPECT_EQ((allLevels ? Texts{"z", "y"} : Texts{"y", "z"}), map.ChildTexts(a)) << int{allLevels};
    EXPECT_EQ(z, a->m_Children[allLevels ? 0 : 1]);
  }
}

TEST(Ordering, SortChildTopicsCountsEveryLevelAndOnlyTheTopLevelCallSortsWithoutAllLevels) {
  OrderMap map;
  CMapOperations ops(nullptr);
  const CSortOptions options{1, 0, 0};
  EXPECT_EQ(1, ops.SortChildTopics(map.theme, options, 1)) << "a theme without children";
  TextTopic* b = map.AddTopic(map.theme, "b", 20);
  map.AddTopic(map.theme, "a", 10);
  map.AddTopic(map.theme, "c", 30);
  EXPECT_EQ(7, ops.SortChildTopics(map.theme, options, 1));

  // The same call on a branch as a lower level leaves its children in the
  // order of their places.
  map.AddTopic(b, "q", 10);
  map.AddTopic(b, "p", 20);
  // Only the last argument differs between the two calls: 0 stands for a lower level, 1 for the
  // call that starts the sort. Both children count either way, 1 + 2 * 2 = 5.
  EXPECT_EQ(5, ops.SortChildTopics(b, options, 0));
  EXPECT_EQ((Texts{"q", "p"}), map.ChildTexts(b));
  EXPECT_EQ(5, ops.SortChildTopics(b, options, 1));
  EXPECT_EQ((Texts{"p", "q"}), map.ChildTexts(b));
}

TEST(Ordering, SortingADeepChainNeedsNoDeepCallStack) {
  OrderMap map;
  constexpr int kDepth = 3000;
  std::vector<TextTopic*> chain;
  for (int i = 0; i < kDepth; ++i) chain.push_back(map.AddTopic(nullptr, "t", 10));
  // Linked from the bottom up, so that each link's ring check stays short.
  for (int i = kDepth - 1; i > 0; --i)
    chain[static_cast<size_t>(i) - 1]->AddChild(chain[static_cast<size_t>(i)], false, nullptr);
  map.theme->AddChild(chain.front(), false, nullptr);
  CMapOperations ops(nullptr);
  int result = 0;
  // With all levels on, the sort has to go down the whole chain, and one nested call for each
  // level is what the small stack is there to expose. The result 1 + 2 * 3000 = 6001 shows that no
  // level was left out.
  small_stack::Run([&] { result = ops.SortChildTopics(map.theme, CSortOptions{1, 0, 1}, 1); });
  EXPECT_EQ(1 + 2 * kDepth, result);
}

// ---- Priority groups and splitting ----

// Topics with the priority codes given, in list order, named by index.
struct PriorityList {
  // Topic i is placed at y = 10 * (i + 1), so list order, link order and place agree and the
  // splits can be checked by index.
  explicit PriorityList(const std::vector<int>& codes) {
    for (size_t i = 0; i < codes.size(); ++i)
      list.Add(map.AddTopic(map.theme, std::to_string(i).c_str(), 10.0 * (i + 1), codes[i]));
  }
  OrderMap map;
  CMapObjectArray list;
};

TEST(Ordering, CountPriorityGroupsCountsEachCodeAndAppendsTheCodes) {
  PriorityList p({2, 1, 1, 0, 3});
  CMapOperations ops(nullptr);
  std::vector<int> codes{7};
  int c3 = -1, c2 = -1, c1 = -1, c0 = -1;
  // Four different codes occur among the five topics. The counts come out in the order 3, 2, 1, 0,
  // and code 1 occurs twice, which gives 1, 1, 2, 1.
  EXPECT_EQ(4, ops.CountPriorityGroups(p.list, &codes, &c3, &c2, &c1, &c0));
  EXPECT_EQ((std::vector<int>{7, 2, 1, 1, 0, 3}), codes) << "appended, not replaced";
  EXPECT_EQ((std::vector<int>{1, 1, 2, 1}), (std::vector<int>{c3, c2, c1, c0}));
  // The outputs may be null one by one, and the number of groups does not depend on which of them
  // are asked for.
  EXPECT_EQ(4, ops.CountPriorityGroups(p.list, nullptr, nullptr, &c2, nullptr, nullptr));

  PriorityList same({1, 1});
  EXPECT_EQ(1, ops.CountPriorityGroups(same.list, nullptr, nullptr, nullptr, nullptr, nullptr));
  CMapObjectArray empty;
  // Set back to -1, so that the 0 below shows that the count is written for an empty list too.
  c0 = -1;
  EXPECT_EQ(0, ops.CountPriorityGroups(empty, nullptr, nullptr, nullptr, nullptr, &c0));
  EXPECT_EQ(0, c0);
}

TEST(Ordering, SplitsDealByHalvesOrByPriority) {
  struct Case {
    const char* name;
    std::vector<int> codes;
    // Null splits by size alone, and so does sorting by name. Method 3 splits by code, but only
    // when enough different codes occur: two for two lists, three for three.
    const CSortOptions* options;
    int lists;
    std::vector<Texts> expected;
  };
  static const CSortOptions byName{1, 0, 0};
  static const CSortOptions byPriority{3, 0, 0};
  // By size, 5 topics split into 3 and 2, and 7 into 2, 4 and 1. By priority, codes 2, 1, 1, 0, 3
  // in two lists put 2 and 3 first (indexes 0 and 4), then 1 and 0. Codes 0, 1, 3, 2 in three
  // lists give 3, then 1 and 2 together, then 0. Within a list the topics keep their order.
  const std::vector<Case> cases = {
      {"two halves of 5", {0, 0, 0, 0, 0}, nullptr, 2, {{"0", "1", "2"}, {"3", "4"}}},
      {"by name never groups", {3, 0, 3, 0, 3}, &byName, 2, {{"0", "1", "2"}, {"3", "4"}}},
      {"one priority group halves", {2, 2, 2}, &byPriority, 2, {{"0", "1"}, {"2"}}},
      {"3 outweighs the rest", {3, 3, 0}, &byPriority, 2, {{"0", "1"}, {"2"}}},
      {"no row holds", {2, 1, 1, 0, 3}, &byPriority, 2, {{"0", "4"}, {"1", "2", "3"}}},
      {"0 outweighs the rest", {0, 0, 0, 2, 1, 3}, &byPriority, 2, {{"3", "4", "5"}, {"0", "1", "2"}}},
      {"quarters of 7", {0, 0, 0, 0, 0, 0, 0}, nullptr, 3, {{"0", "1"}, {"2", "3", "4", "5"}, {"6"}}},
      {"quarters of 4", {0, 0, 0, 0}, nullptr, 3, {{"0"}, {"1", "2"}, {"3"}}},
      {"two codes make no three groups", {3, 1, 3, 1}, &byPriority, 3, {{"0"}, {"1", "2"}, {"3"}}},
      {"no code 3", {0, 2, 1, 2}, &byPriority, 3, {{"1", "3"}, {"2"}, {"0"}}},
      {"code 3 without 0", {1, 3, 2}, &byPriority, 3, {{"1"}, {"2"}, {"0"}}},
      {"codes 3 and 0", {0, 1, 3, 2}, &byPriority, 3, {{"2"}, {"1", "3"}, {"0"}}},
  };
  for (const Case& c : cases) {
    PriorityList p(c.codes);
    CMapOperations ops(nullptr);
    // The targets are only appended to.
    CMapObjectArray lists[3];
    // The theme stands in each target beforehand as a marker. It must still be first after the
    // split, and it is removed before the comparison so that the indexes of the dealt topics match
    // the expected ones.
    for (CMapObjectArray& list : lists) list.Add(p.map.theme);
    if (c.lists == 2)
      ops.SplitInTwoLists(p.list, c.options, lists[0], lists[1]);
    else
      ops.SplitInThreeLists(p.list, c.options, lists[0], lists[1], lists[2]);
    for (int i = 0; i < c.lists; ++i) {
      ASSERT_GE(lists[i].GetSize(), 1) << c.name;
      EXPECT_EQ(p.map.theme, lists[i][0]) << c.name;
      lists[i].RemoveAt(0);
      EXPECT_EQ(c.expected[static_cast<size_t>(i)], OrderMap::Texts(lists[i])) << c.name << ", list " << i;
    }
  }
}

}  // namespace
