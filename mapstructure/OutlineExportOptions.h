// What the outline exports write besides the topic texts, kept for the run
// of the program: every switch off when it starts, the user's last choice
// afterwards. Nothing of it is saved between runs.
#pragma once

#include "platform/base/WinTypes.h"

struct COutlineExportOptions {
  BOOL m_UseIndents = 0;
  // 9 a tab, 32 a space; 0 until the user chose (shown as a space).
  BYTE m_IndentChar = 0;
  BOOL m_IncludeHyperlinks = 0;
  BOOL m_IncludeNotes = 0;
  BOOL m_UseNumeration = 0;
  // HTML and RTF only.
  BOOL m_IncludeFormatting = 0;
};

// The outline types, as the options dialog and the remembered type name them.
enum COutlineExportType : BYTE { kOutlineText = 0, kOutlineHtml = 1, kOutlineRtf = 2 };

// The program-wide record and the type of the last writer started.
COutlineExportOptions& OutlineExportOptions();
BYTE& RememberedOutlineType();
// Back to the start values, as a new process has them.
void ResetOutlineExportSettingsForTesting();
