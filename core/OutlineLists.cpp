// Outline numbering levels and the cutting of width lists.
#include "core/OutlineLists.h"

#include <algorithm>

namespace {

// Derives outline levels from dotted numbers and cuts width lists. A group counts once it holds a
// digit, so "1..2." gives 2; null gives 0.
int CountDigitGroups(const char* number) {
  int groups = 0;
  bool groupHasDigit = false;
  for (const char* c = number; c != nullptr; ++c) {
    if (*c == '.' || *c == '\0') {
      if (groupHasDigit) ++groups;
      groupHasDigit = false;
      if (*c == '\0') break;
    } else if (*c >= '0' && *c <= '9') {
      groupHasDigit = true;
    }
  }
  return groups;
}

}  // namespace

int OutlineNumberLevel(const char* previous, const char* current) {
  return std::min(CountDigitGroups(previous) + 1, CountDigitGroups(current));
}

int FindSlotByOffset(CArray<int, int>& widths, int offset) {
  long long sum = 0;
  for (int i = 0; i < widths.GetSize(); ++i) {
    // With 10, 20, 30 and offset 25, the second entry becomes 15 and 2 is returned.
    if (offset <= sum + widths[i]) {
      widths[i] = static_cast<int>(offset - sum);
      widths.SetSize(i + 1);
      return widths.GetSize();
    }
    sum += widths[i];
  }
  widths.Add(static_cast<int>(offset - sum));
  return widths.GetSize();
}
