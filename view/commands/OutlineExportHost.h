// The outline writer of Save As and File > Export: the whole document's
// outline through its map operations, which ask for the options first.
#pragma once

#include "export/pictures/ExportCommands.h"

class COutlineExportWriter final : public IOutlineExportWriter {
 public:
  // kind: 0 text, 1 RTF, 2 HTML. FALSE when the options were cancelled or
  // the file could not be written (said so).
  BOOL ExportOutline(CPlexarDoc& document, int kind, const CString& path) override;
};
