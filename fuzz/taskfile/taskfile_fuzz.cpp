// Fuzz target: arbitrary bytes as an iCalendar task list, read into the
// items a map from tasks is made of, then filtered and written out as the
// texts the map's topics get.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "exchange/outlook/CICalTaskSource.h"
#include "exchange/outlook/COutlookTask.h"
#include "exchange/outlook/TaskTexts.h"

namespace {

class FuzzTaskList : public ITaskSource {
 public:
  bool IsAvailable() override { return true; }
  bool ReadItems(std::vector<CTaskSourceItem>& items) override {
    items = parsed;
    return complete;
  }
  std::vector<CTaskSourceItem> parsed;
  bool complete = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzTaskList source;
  source.complete =
      CICalTaskSource::ParseTasks(std::string_view(reinterpret_cast<const char*>(data), size), source.parsed);
  ITaskSource* previous = SetTaskSource(&source);
  COutlookTaskList tasks;
  tasks.LoadAll(true);
  if (!source.parsed.empty()) tasks.LoadByDueDate(source.parsed.front().dueDate, true);
  for (int i = 0; i < tasks.GetSize(); ++i) {
    FormatTaskSummary(*tasks.GetAt(i));
    FormatTaskNotes(*tasks.GetAt(i));
  }
  SetTaskSource(previous);
  return 0;
}
