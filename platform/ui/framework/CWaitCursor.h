// The wait cursor for the lifetime of a scope.
#pragma once

#include "platform/ui/Cursors.h"

class CWaitCursor {
 public:
  CWaitCursor() { AfxBeginWaitCursor(); }
  ~CWaitCursor() { AfxEndWaitCursor(); }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
  void Restore() { AfxRestoreWaitCursor(); }
};
