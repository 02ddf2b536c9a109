// The framework's own texts (ids in FrameworkIds.h), which the program's
// string table carries like its other texts; "" for an id it lacks.
#pragma once

#include "platform/base/CString.h"

CString AfxFrameworkString(UINT id);
// Replaces every "%1" of the text of id by arg.
CString AfxFormatFrameworkString1(UINT id, const char* arg);
// The application's message box with the framework text of id.
int AfxFrameworkMessageBox(UINT id, UINT type);
int AfxFrameworkMessageBox(UINT id, const char* arg, UINT type);
