// A text of the program's string table, empty when the id names none.
#pragma once
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

inline CString LoadText(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}
