// The file name Save As and every export propose for a document.
#pragma once

#include "platform/base/CString.h"

// The title cut before ".pxd" (or ".PXD") and what follows it.
inline CString ProposedName(const CString& title) {
  CString name = title;
  for (const char* cut : {".pxd", ".PXD"}) {
    const int at = name.Find(cut);
    if (at >= 0) name = name.Left(at);
  }
  return name;
}
