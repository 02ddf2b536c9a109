/*
 * Turns the to-dos of an iCalendar file into task items, leaving the parsing itself to libical.
 * IsAvailable settles on a file, asking the user if need be, and keeps its path in m_strPath.
 * ReadItems loads that file whole and passes the text to ParseTasks, which walks the calendars and
 * has ReadTodo fill one item per to-do. If the kept path no longer opens, ReadItems searches again
 * without asking.
 */
#include "exchange/outlook/CICalTaskSource.h"

#include <libical/ical.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "document/LoadText.h"
#include "platform/base/CFile.h"
#include "platform/base/CodePage.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Paths.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"

namespace {

constexpr char kTaskSection[] = "Tasks";
constexpr char kTaskFileEntry[] = "TaskFile";
// A task list larger than this is no one's personal list.
constexpr DWORD kMaxTaskFileBytes = 64u * 1024u * 1024u;

// Freeing the root also frees the components below it, so pointers taken from the tree must not
// outlive the root.
struct ComponentFree {
  void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};

// libical hands back null for a property the to-do lacks; that becomes an empty string.
CString TaskText(const char* utf8) {
  if (utf8 == nullptr) return CString();
  return CString(std::string_view(Utf8ToCodePage(utf8, CP_ACP)));
}

// A missing or invalid time gives a date with null status. The clock fields are taken as they
// stand in the value, with no conversion between time zones.
COleDateTime TaskDate(icaltimetype time) {
  COleDateTime date;
  if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time)) {
    date.SetStatus(COleDateTime::null);
    return date;
  }
  if (icaltime_is_date(time)) {
    date.SetDate(time.year, time.month, time.day);
  } else {
    date.SetDateTime(time.year, time.month, time.day, time.hour, time.minute, time.second);
  }
  return date;
}

// 1 to 4 high, 5 normal, 6 to 9 low; 0, undefined, normal.
int TaskImportance(int priority) {
  if (priority >= 1 && priority <= 4) return 2;
  if (priority >= 6 && priority <= 9) return 0;
  return 1;
}

bool HasProperty(icalcomponent* todo, icalproperty_kind kind) {
  return icalcomponent_get_first_property(todo, kind) != nullptr;
}

// False for an item whose reading met an error.
bool ReadTodo(icalcomponent* todo, CTaskSourceItem& item) {
  // libical does not fail on a bad line; it attaches an error property to the component, so this
  // is where a damaged to-do shows.
  if (HasProperty(todo, ICAL_XLICERROR_PROPERTY)) return false;
  item.subject = TaskText(icalcomponent_get_summary(todo));
  item.body = TaskText(icalcomponent_get_description(todo));
  item.startDate = TaskDate(icalcomponent_get_dtstart(todo));
  // Without a DUE property libical works this out from the start and the duration.
  item.dueDate = TaskDate(icalcomponent_get_due(todo));
  if (icalproperty* priority = icalcomponent_get_first_property(todo, ICAL_PRIORITY_PROPERTY))
    item.importance = TaskImportance(icalproperty_get_priority(priority));
  if (icalproperty* percent = icalcomponent_get_first_property(todo, ICAL_PERCENTCOMPLETE_PROPERTY)) {
    const int value = icalproperty_get_percentcomplete(percent);
    item.percentComplete = value < 0 ? 0 : value > 100 ? 100 : value;
  }
  const icalproperty_status status = icalcomponent_get_status(todo);
  item.complete = status == ICAL_STATUS_COMPLETED || HasProperty(todo, ICAL_COMPLETED_PROPERTY);
  // Completion outranks the other states, and a stated percentage is kept: 80 stays 80, while a
  // missing one becomes 100. Progress is tested before cancellation, so a cancelled to-do at 30
  // percent gets 1 and one at 0 gets 4.
  if (item.complete) {
    item.status = 2;
    if (!HasProperty(todo, ICAL_PERCENTCOMPLETE_PROPERTY)) item.percentComplete = 100;
  } else if (status == ICAL_STATUS_INPROCESS || item.percentComplete > 0) {
    item.status = 1;
  } else if (status == ICAL_STATUS_CANCELLED) {
    item.status = 4;
  } else {
    item.status = 0;
  }
  if (icalproperty* duration = icalcomponent_get_first_property(todo, ICAL_DURATION_PROPERTY)) {
    // Seconds become whole minutes, rounded down: 5400 gives 90, 119 gives 1. A negative duration
    // gives 0.
    const int seconds = icaldurationtype_as_int(icalproperty_get_duration(duration));
    item.totalWork = seconds > 0 ? seconds / 60 : 0;
  }
  return true;
}

// Tests by opening, so a file that exists but cannot be read counts as absent.
bool TaskFileExists(const CString& path) {
  CFile file;
  return !path.IsEmpty() && file.Open(path, CFile::modeRead | CFile::shareDenyNone);
}

// The personal task list of the desktop's task program.
CString PersonalTaskFile() {
  std::string data;
  // A relative path is passed over here and for HOME. With neither usable the result is empty,
  // which TaskFileExists rejects.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
    data = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
    data = std::string(home) + "/.local/share";
  } else {
    return CString();
  }
  return PathFromNative(data + "/evolution/tasks/system/tasks.ics");
}

}  // namespace

bool CICalTaskSource::ParseTasks(std::string_view text, std::vector<CTaskSourceItem>& items) {
  // The parser reads a terminated string: a zero inside ends the text there.
  const std::string copy(text);
  std::unique_ptr<icalcomponent, ComponentFree> root(icalparser_parse_string(copy.c_str()));
  if (root == nullptr) return false;
  std::vector<icalcomponent*> calendars;
  // A text with one calendar parses to that calendar; several top-level components come wrapped in
  // an XROOT.
  if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
    calendars.push_back(root.get());
  } else if (icalcomponent_isa(root.get()) == ICAL_XROOT_COMPONENT) {
    for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT); c != nullptr;
         c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
      calendars.push_back(c);
  }
  if (calendars.empty()) return false;
  for (icalcomponent* calendar : calendars) {
    // The iteration position is held in the calendar component, so the loop body must not start
    // another component walk on the same calendar.
    for (icalcomponent* todo = icalcomponent_get_first_component(calendar, ICAL_VTODO_COMPONENT); todo != nullptr;
         todo = icalcomponent_get_next_component(calendar, ICAL_VTODO_COMPONENT)) {
      CTaskSourceItem item;
      if (!ReadTodo(todo, item)) return false;
      items.push_back(item);
    }
  }
  return true;
}

CString CICalTaskSource::FindTaskFile(bool ask) {
  const CString personal = PersonalTaskFile();
  if (TaskFileExists(personal)) return personal;
  CWinApp* app = AfxGetApp();
  if (app != nullptr) {
    const CString remembered = app->GetProfileString(kTaskSection, kTaskFileEntry, "");
    if (TaskFileExists(remembered)) return remembered;
  }
  if (!ask) return CString();
  CFileDialog dialog(TRUE, "ics", nullptr, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                     LoadText(IDS_TASKS_FILTER), app != nullptr ? app->GetMainWnd() : nullptr);
  if (dialog.DoModal() != IDOK) return CString();
  const CString chosen = dialog.GetPathName();
  // Remembered so that a later search with ask unset finds the file. The personal list still comes
  // first once it exists.
  if (app != nullptr) app->WriteProfileString(kTaskSection, kTaskFileEntry, chosen);
  return chosen;
}

bool CICalTaskSource::IsAvailable() {
  m_strPath = FindTaskFile(true);
  return !m_strPath.IsEmpty();
}

bool CICalTaskSource::ReadItems(std::vector<CTaskSourceItem>& items) {
  if (!TaskFileExists(m_strPath)) m_strPath = FindTaskFile(false);
  CFile file;
  bool read = !m_strPath.IsEmpty() && file.Open(m_strPath, CFile::modeRead | CFile::shareDenyWrite);
  std::string text;
  if (read) {
    const DWORD length = file.GetLength();
    // Checked before the buffer is sized, so an oversized file costs no memory.
    read = length <= kMaxTaskFileBytes;
    if (read) {
      text.resize(length);
      read = length == 0 || file.Read(text.data(), length) == length;
    }
  }
  if (read) read = ParseTasks(text, items);
  // When a damaged to-do follows good ones, the result is false but no prompt appears, as items
  // already holds something. Entries the caller had there beforehand silence it too.
  if (!read && items.empty()) {
    ShowPrompt(LoadText(IDS_TASKS_FILE_DAMAGED) + "\n" + m_strPath, CString(), MB_OK | MB_ICONEXCLAMATION);
  }
  return read;
}
