// The body of "Create a Tessivo from MS Outlook Task list...": the options
// dialog, the task list it selects, and the new map made of it.
#pragma once

#include <functional>

#include "platform/base/CString.h"

class CDocument;
class CWnd;

// Whether the registered task source can give a task list (it may ask the
// user for a file); false without a source.
bool IsTaskListAvailable();

// Runs the command once the task list is known to be available: parent
// owns the dialog and the messages, newDocument makes the document as
// File > New does, programFolder holds the "ZuduDaze" libraries.
void CreateMapFromTasks(CWnd* parent, const std::function<CDocument*()>& newDocument, const CString& programFolder);
