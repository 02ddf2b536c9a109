// The texts a map from tasks gives its topics: the summary that names a
// topic's symbol, the durations in it, and the topic's note.
#pragma once

#include "platform/base/CString.h"

class COutlookTask;

CString FormatTaskSummary(const COutlookTask& task);
// "1 hours 30 minutes" for 90; empty for 0.
CString FormatDuration(int minutes);
// Empty for a task without notes.
CString FormatTaskNotes(const COutlookTask& task);
// Breaks the lines of text that reach width (pixels of the screen's default
// font) at their last space, or before the character that reached it.
CString WrapTextToWidth(const CString& text, int width);
