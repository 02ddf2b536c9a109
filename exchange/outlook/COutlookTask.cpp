// The task list's loader: the filter runs over the source's items in their
// order, as a scan of the task folder did.
#include "exchange/outlook/COutlookTask.h"

#include <memory>

namespace {

ITaskSource* g_taskSource = nullptr;

// An item without a valid date matches no day. The year and the day of the year are compared, so
// the time of day plays no part: 08:00 and 17:30 of one day match.
bool SameTaskDay(const COleDateTime& a, const COleDateTime& b) {
  return a.GetStatus() == COleDateTime::valid && b.GetStatus() == COleDateTime::valid && a.GetYear() == b.GetYear() &&
         a.GetDayOfYear() == b.GetDayOfYear();
}

}  // namespace

ITaskSource* SetTaskSource(ITaskSource* source) {
  ITaskSource* previous = g_taskSource;
  g_taskSource = source;
  return previous;
}

ITaskSource* GetTaskSource() { return g_taskSource; }

COutlookTaskList::~COutlookTaskList() { Clear(); }

// The list owns its records through plain pointers, so they are deleted before the array forgets
// them.
void COutlookTaskList::Clear() {
  for (int i = 0; i < m_Tasks.GetSize(); ++i) delete m_Tasks.GetAt(i);
  m_Tasks.RemoveAll();
  m_bNothingSeen = true;
}

bool COutlookTaskList::Load(const COleDateTime& date, int priority, int mode, bool includeCompleted) {
  ITaskSource* source = GetTaskSource();
  if (source == nullptr) return false;
  // Cleared after the source check, so a call without a source keeps the tasks of an earlier load.
  Clear();
  std::vector<CTaskSourceItem> items;
  const bool complete = source->ReadItems(items);
  for (const CTaskSourceItem& item : items) {
    // Set ahead of the filter, so a caller can tell a source without items from one where no item
    // matched.
    m_bNothingSeen = false;
    bool accepted = true;
    switch (mode) {
      case 1: accepted = SameTaskDay(item.startDate, date); break;
      case 2: accepted = SameTaskDay(item.dueDate, date); break;
      case 3: accepted = item.importance == priority; break;
      default: break;
    }
    // Completion is judged by the item's complete flag; its status code is not consulted.
    if (!accepted || (!includeCompleted && item.complete)) continue;
    auto task = std::make_unique<COutlookTask>();
    task->m_strSubject = item.subject;
    task->m_dtStart = item.startDate;
    task->m_dtDue = item.dueDate;
    task->m_nPriority = item.importance;
    task->m_nStatus = item.status;
    task->m_nPercentComplete = item.percentComplete;
    task->m_nEstimatedTime = item.totalWork;
    task->m_nActualTime = item.actualWork;
    task->m_strNotes = item.body;
    // From here Clear, or the destructor through it, deletes the record.
    m_Tasks.Add(task.release());
  }
  return complete;
}
