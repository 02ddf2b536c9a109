// The file name Save As and every export propose for a document.
#pragma once

#include "platform/base/CString.h"

// The title without its ".pxd" (or ".PXD") extension. Only the extension
// goes: a title holding those letters elsewhere ("notes.pxdraft.pxd")
// keeps them.
inline CString ProposedName(const CString& title) {
  for (const char* extension : {".pxd", ".PXD"}) {
    const int at = title.GetLength() - 4;
    if (at >= 0 && title.Mid(at) == extension) return title.Left(at);
  }
  return title;
}
