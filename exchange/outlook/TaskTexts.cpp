/*
 * Turns the fields of a task into the texts shown on its topic, and breaks a text into lines of a
 * given pixel width. The wording comes from string resources, several of which serve as format
 * strings. Codes outside the known range give an empty word, so the summary keeps its lines.
 */
#include "exchange/outlook/TaskTexts.h"

#include <array>
#include <string>
#include <string_view>

#include "document/LoadText.h"
#include "exchange/outlook/COutlookTask.h"
#include "platform/gdi/CMeasuringDC.h"
#include "resources/resource.h"

namespace {

CString TaskPriorityWord(int priority) {
  switch (priority) {
    case 0: return LoadText(IDS_TASK_PRIORITY_LOW);
    case 1: return LoadText(IDS_TASK_PRIORITY_NORMAL);
    case 2: return LoadText(IDS_TASK_PRIORITY_HIGH);
    default: return CString();
  }
}

// The status code indexes the table, so the order of the entries and the bound of 5 must change
// together.
CString TaskStatusText(int status) {
  static const UINT kTexts[] = {IDS_TASK_NOT_STARTED, IDS_TASK_IN_PROGRESS, IDS_TASK_COMPLETE, IDS_TASK_WAITING,
                                IDS_TASK_DEFERRED};
  return status >= 0 && status < 5 ? LoadText(kTexts[status]) : CString();
}

// The resource text is the format string and must take exactly one string argument.
CString FilledText(UINT format, LPCTSTR value) {
  CString text;
  text.Format(LoadText(format), value);
  return text;
}

}  // namespace

// 45 gives minutes alone, 120 gives "2" with the hours word alone, and 135 gives 2 hours and 15
// minutes.
CString FormatDuration(int minutes) {
  const int hours = minutes / 60;
  const int rest = minutes % 60;
  CString text;
  if (hours == 0 && rest != 0) {
    text.Format("%d %s", rest, static_cast<LPCTSTR>(LoadText(IDS_TASK_MINUTES)));
  } else if (hours != 0 && rest == 0) {
    text.Format("%d %s", hours, static_cast<LPCTSTR>(LoadText(IDS_TASK_HOURS)));
  } else if (hours != 0) {
    text.Format("%d %s %d %s", hours, static_cast<LPCTSTR>(LoadText(IDS_TASK_HOURS)), rest,
                static_cast<LPCTSTR>(LoadText(IDS_TASK_MINUTES)));
  }
  return text;
}

// Only the priority and percentage lines get their newline here; a break after another line has to
// come from its resource text.
CString FormatTaskSummary(const COutlookTask& task) {
  CString summary = FilledText(IDS_TASK_SUMMARY_SUBJECT, task.m_strSubject);
  summary += FilledText(IDS_TASK_SUMMARY_BEGIN, task.m_dtStart.Format(VAR_DATEVALUEONLY));
  summary += FilledText(IDS_TASK_SUMMARY_DUE, task.m_dtDue.Format(VAR_DATEVALUEONLY));
  summary += FilledText(IDS_TASK_SUMMARY_PRIORITY, TaskPriorityWord(task.m_nPriority)) + "\n";
  summary += FilledText(IDS_TASK_SUMMARY_STATUS, TaskStatusText(task.m_nStatus));
  CString complete;
  complete.Format(LoadText(IDS_TASK_SUMMARY_COMPLETE), task.m_nPercentComplete);
  summary += complete + "\n";
  summary += FilledText(IDS_TASK_SUMMARY_ESTIMATED, FormatDuration(task.m_nEstimatedTime));
  summary += FilledText(IDS_TASK_SUMMARY_ACTUAL, FormatDuration(task.m_nActualTime));
  return summary;
}

CString FormatTaskNotes(const COutlookTask& task) {
  if (task.m_strNotes.IsEmpty()) return CString();
  return FilledText(IDS_TASK_NOTES, task.m_strNotes);
}

// With characters 10 pixels wide and a width of 50, "abc defgh" reaches 50 at d, so the space
// becomes a newline. The new line reaches 50 at h and has no space, so a newline goes in before h:
// "abc", "defg", "h".
CString WrapTextToWidth(const CString& text, int width) {
  // Without a device context the widths stay 0, and no line reaches a positive width.
  std::array<int, 256> widths{};
  {
    CMeasuringDC screen;
    if (CDC* dc = screen.GetDC()) dc->GetCharWidth(0, 255, widths.data());
  }
  std::string out(static_cast<LPCTSTR>(text), static_cast<size_t>(text.GetLength()));
  int lineWidth = 0;
  size_t lineStart = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (c == '\n' || c == '\r') {
      lineWidth = 0;
      lineStart = i + 1;
      continue;
    }
    lineWidth += widths[c];
    if (lineWidth < width) continue;
    const size_t space = out.find_last_of(' ', i);
    // The search runs back over the whole text, so a space before lineStart belongs to an earlier
    // line and does not count.
    if (space != std::string::npos && space >= lineStart) {
      out[space] = '\n';
      lineStart = space + 1;
    } else if (i > lineStart) {
      out.insert(i, 1, '\n');
      lineStart = i + 1;
      // The insertion moved the character one place on; i follows it so that it is not measured
      // twice.
      ++i;
    } else {
      // A single character wider than the line stands alone.
      continue;
    }
    lineWidth = 0;
    // Measures again what has moved to the new line, up to and including character i.
    for (size_t k = lineStart; k <= i && k < out.size(); ++k) lineWidth += widths[static_cast<unsigned char>(out[k])];
  }
  return CString(std::string_view(out));
}
