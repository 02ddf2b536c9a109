// A task list given by the test; it may stop with a failure after some
// items, as a scan of a real list could.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "exchange/outlook/COutlookTask.h"

class FakeTaskSource : public ITaskSource {
 public:
  bool IsAvailable() override { return available; }
  bool ReadItems(std::vector<CTaskSourceItem>& items) override {
    const size_t count = failAfter < 0 ? tasks.size() : std::min(tasks.size(), static_cast<size_t>(failAfter));
    items.insert(items.end(), tasks.begin(), tasks.begin() + static_cast<std::ptrdiff_t>(count));
    return failAfter < 0;
  }
  bool available = true;
  int failAfter = -1;
  std::vector<CTaskSourceItem> tasks;
};
