// The tasks a map is made of: one record per task taken from the user's
// task list, the list that a filter fills from the registered task source,
// and that source.
#pragma once

#include <vector>

#include "platform/base/CArray.h"
#include "platform/base/CString.h"
#include "platform/ui/framework/COleDateTime.h"

// One item as a task source yields it: the fields the filter and the
// records read.
struct CTaskSourceItem {
  CString subject;
  COleDateTime startDate;
  COleDateTime dueDate;
  int importance = 1;  // 0 low, 1 normal, 2 high
  int status = 0;      // 0 not started, 1 in progress, 2 complete, 3 waiting, 4 deferred
  bool complete = false;
  int percentComplete = 0;
  int totalWork = 0;   // estimated minutes
  int actualWork = 0;  // minutes spent
  CString body;
};

// Where the tasks come from: the desktop's task list, a chosen file, or a
// test's list.
class ITaskSource {
 public:
  virtual ~ITaskSource() = default;
  // Whether a task list can be read at all; may ask the user for one.
  virtual bool IsAvailable() = 0;
  // Appends the list's items in order. False when reading failed; the items
  // appended before the failure are good.
  virtual bool ReadItems(std::vector<CTaskSourceItem>& items) = 0;
};

// Installs a source (not owned; null: none) and answers the previous one.
ITaskSource* SetTaskSource(ITaskSource* source);
ITaskSource* GetTaskSource();

class COutlookTask {
 public:
  COutlookTask() = default;
  virtual ~COutlookTask() = default;

  CString m_strSubject;
  COleDateTime m_dtStart;
  COleDateTime m_dtDue;
  int m_nPriority = 1;
  int m_nStatus = 0;
  int m_nPercentComplete = 0;
  int m_nEstimatedTime = 0;
  int m_nActualTime = 0;
  CString m_strNotes;
};

class COutlookTaskList {
 public:
  COutlookTaskList() = default;
  ~COutlookTaskList();
  COutlookTaskList(const COutlookTaskList&) = delete;
  COutlookTaskList& operator=(const COutlookTaskList&) = delete;

  // mode 0 all, 1 starting on date's day, 2 due on date's day, 3 of
  // priority. False when the source is missing or failed; the tasks read
  // before a failure stay.
  bool Load(const COleDateTime& date, int priority, int mode, bool includeCompleted);
  bool LoadAll(bool includeCompleted) { return Load(COleDateTime(), 1, 0, includeCompleted); }
  bool LoadByStartDate(const COleDateTime& date, bool includeCompleted) { return Load(date, 1, 1, includeCompleted); }
  bool LoadByDueDate(const COleDateTime& date, bool includeCompleted) { return Load(date, 1, 2, includeCompleted); }
  bool LoadByPriority(int priority, bool includeCompleted) { return Load(COleDateTime(), priority, 3, includeCompleted); }

  void Clear();
  int GetSize() const { return m_Tasks.GetSize(); }
  COutlookTask* GetAt(int index) const { return m_Tasks.GetAt(index); }
  // Set until the loader meets any task item.
  bool NothingSeen() const { return m_bNothingSeen; }

 private:
  CArray<COutlookTask*, COutlookTask*> m_Tasks;
  bool m_bNothingSeen = true;
};
