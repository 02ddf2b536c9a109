// The task source of the desktop: the to-do items of an iCalendar file, the
// personal task list the desktop's task program keeps, or a file the user
// chose once and the program remembers.
#pragma once

#include <string_view>
#include <vector>

#include "exchange/outlook/COutlookTask.h"

class CICalTaskSource : public ITaskSource {
 public:
  bool IsAvailable() override;
  bool ReadItems(std::vector<CTaskSourceItem>& items) override;

  // The to-do items of an iCalendar text, in order. False when the text is
  // no calendar, or at the first item that does not read cleanly; the
  // items before it are appended.
  static bool ParseTasks(std::string_view text, std::vector<CTaskSourceItem>& items);

 private:
  // The file to read: the personal list, else the remembered one, else
  // (when ask is set) one the user chooses; empty when there is none.
  CString FindTaskFile(bool ask);
  CString m_strPath;
};
