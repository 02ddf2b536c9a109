// Putting topics in order for Sort Branches and dealing a theme's main
// branches out into the two or three lists the arrangement modes place.
#include <algorithm>
#include <cstring>
#include <numeric>
#include <unordered_set>
#include <utility>
#include <vector>

#include "mapstructure/CMapOperations.h"
#include "mapstructure/CSortOptions.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/CodePage.h"

namespace {

// What a topic is sorted by under one method; only the field of that
// method is filled.
struct SortKey {
  CString text;
  int value = 0;
};

SortKey KeyOf(CMapObject* topic, BYTE method) {
  SortKey key;
  switch (method) {
    case 1:
    case 2:
      key.text = topic->GetText();
      key.text.MakeLower(CP_ACP);
      break;
    case 3:
      key.value = topic->GetPrioritySymbol();
      break;
    default:
      key.value = topic->GetNumberSymbol();
      break;
  }
  return key;
}

// Byte by byte as unsigned values, the shorter text first on a common
// start.
int CompareBytes(const CString& a, const CString& b) {
  const int common = std::min(a.GetLength(), b.GetLength());
  const int bytes = std::memcmp(static_cast<const char*>(a), static_cast<const char*>(b), static_cast<size_t>(common));
  if (bytes != 0) return bytes;
  return a.GetLength() < b.GetLength() ? -1 : (a.GetLength() > b.GetLength() ? 1 : 0);
}

// Whether the topic with key `moving` goes before the one with `other`.
bool GoesBefore(const SortKey& moving, const SortKey& other, BYTE method) {
  switch (method) {
    case 1:
      return CompareBytes(moving.text, other.text) < 0;
    case 2:
      return CompareBytes(moving.text, other.text) > 0;
    case 3:
      return moving.value > other.value;
    default:
      return moving.value < other.value;
  }
}

// Each topic goes in front of the first earlier one it goes before, so
// equal keys keep the order they came in: a stable sort. A theme can hold
// thousands of main branches, most often under one key (no text at all),
// so the order is worked out by a merging sort over the keys rather than
// by moving one topic at a time along the list.
void SortByKey(CMapObjectArray& children, BYTE method) {
  const int n = children.GetSize();
  std::vector<SortKey> keys;
  keys.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) keys.push_back(KeyOf(children[i], method));
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&keys, method](int a, int b) {
    return GoesBefore(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)], method);
  });
  std::vector<CMapObject*> sorted;
  sorted.reserve(static_cast<size_t>(n));
  for (const int i : order) sorted.push_back(children[i]);
  for (int i = 0; i < n; ++i) children[i] = sorted[static_cast<size_t>(i)];
}

// The first half of source, rounded up, to first and the rest to second.
void Halve(const CMapObjectArray& source, CMapObjectArray& first, CMapObjectArray& second) {
  const int half = (source.GetSize() + 1) / 2;
  for (int i = 0; i < source.GetSize(); ++i) (i < half ? first : second).Add(source[i]);
}

// Grouping by priority applies only when sorting by priority found more
// than `minimum` different codes.
bool GroupByPriority(CMapOperations& ops, const CMapObjectArray& list, const CSortOptions* options, int minimum,
                     std::vector<int>& codes, int counts[4]) {
  if (options == nullptr || options->method != 3) return false;
  return ops.CountPriorityGroups(list, &codes, &counts[3], &counts[2], &counts[1], &counts[0]) > minimum;
}

}  // namespace

int CMapOperations::SortChildTopics(CMapObject* topic, const CSortOptions& options, BYTE topLevel) {
  if (topic == nullptr) return 0;
  // The levels are walked with a stack of their own, so that a map read
  // from a file with a pathologically deep tree cannot exhaust the call
  // stack; each object is visited once.
  struct Pending {
    CMapObject* topic;
    bool topLevel;
  };
  std::vector<Pending> pending{{topic, topLevel != 0}};
  std::unordered_set<const CMapObject*> seen;
  int result = 0;
  while (!pending.empty()) {
    const Pending step = pending.back();
    pending.pop_back();
    if (step.topic == nullptr || !seen.insert(step.topic).second) continue;
    CMapObjectArray& children = step.topic->ArrangeChildren(true);
    const int n = children.GetSize();
    result += 1 + n;
    if (n > 1 && (step.topLevel || options.allLevels != 0)) SortByKey(children, options.method);
    for (int i = n - 1; i >= 0; --i) pending.push_back({children[i], false});
  }
  return result;
}

int CMapOperations::CountPriorityGroups(const CMapObjectArray& list, std::vector<int>* codes, int* count3, int* count2,
                                        int* count1, int* count0) {
  int counts[4] = {0, 0, 0, 0};
  for (int i = 0; i < list.GetSize(); ++i) {
    CMapObject* topic = list[i];
    const int code = topic != nullptr ? std::clamp<int>(topic->GetPrioritySymbol(), 0, 3) : 0;
    ++counts[code];
    if (codes != nullptr) codes->push_back(code);
  }
  if (count3 != nullptr) *count3 = counts[3];
  if (count2 != nullptr) *count2 = counts[2];
  if (count1 != nullptr) *count1 = counts[1];
  if (count0 != nullptr) *count0 = counts[0];
  return static_cast<int>(std::count_if(std::begin(counts), std::end(counts), [](int c) { return c > 0; }));
}

void CMapOperations::SplitInTwoLists(const CMapObjectArray& list, const CSortOptions* options, CMapObjectArray& first,
                                     CMapObjectArray& second) {
  std::vector<int> codes;
  int c[4] = {0, 0, 0, 0};
  if (!GroupByPriority(*this, list, options, 1, codes, c)) {
    Halve(list, first, second);
    return;
  }
  CMapObjectArray* target[4] = {&second, nullptr, nullptr, &first};
  if (c[3] >= c[2] + c[1] + c[0] || (c[0] == 0 && c[3] > c[1]) || (c[1] == 0 && c[3] > c[0])) {
    target[2] = target[1] = &second;
  } else if (c[0] >= c[3] + c[2] + c[1] || (c[3] == 0 && c[0] > c[2]) || (c[2] == 0 && c[0] > c[3])) {
    target[2] = target[1] = &first;
  } else {
    target[2] = &first;
    target[1] = &second;
  }
  for (int i = 0; i < list.GetSize(); ++i) target[codes[static_cast<size_t>(i)]]->Add(list[i]);
}

void CMapOperations::SplitInThreeLists(const CMapObjectArray& list, const CSortOptions* options, CMapObjectArray& first,
                                       CMapObjectArray& second, CMapObjectArray& third) {
  std::vector<int> codes;
  int c[4] = {0, 0, 0, 0};
  if (!GroupByPriority(*this, list, options, 2, codes, c)) {
    CMapObjectArray front;
    CMapObjectArray back;
    Halve(list, front, back);
    Halve(front, first, second);
    CMapObjectArray middle;
    Halve(back, middle, third);
    second.Append(middle);
    return;
  }
  CMapObjectArray* target[4] = {&third, nullptr, nullptr, &first};
  if (c[3] == 0) {
    target[2] = &first;
    target[1] = &second;
  } else if (c[0] == 0) {
    target[2] = &second;
    target[1] = &third;
  } else {
    target[2] = target[1] = &second;
  }
  for (int i = 0; i < list.GetSize(); ++i) target[codes[static_cast<size_t>(i)]]->Add(list[i]);
}
