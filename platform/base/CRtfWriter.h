// CRtfWriter: writes a CRtfDocument as RTF that the rich-edit control and
// word processors read, with a font and a colour table, paragraph and
// character formats, and text in each run's code page or as \u escapes.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/CRtfDocument.h"
#include "platform/base/CString.h"

class CRtfWriter {
 public:
  // The page written as \ansicpg, in which DEFAULT_CHARSET runs are kept.
  explicit CRtfWriter(UINT ansiCodePage = CP_ACP);

  // The whole document ends every paragraph, the last too, with \par, as
  // word processors write; a selection writes only the marks inside it.
  CString Write(const CRtfDocument& document, RtfScope scope = RtfScope::WholeDocument) const;

  // Appends text escaped for RTF: \\, \{ and \}, tabs and line breaks as
  // control words, a character its code page holds as \'xx bytes, any other
  // as \uN followed by '?' for readers without Unicode (\uc1).
  static void AppendEscapedText(std::string& out, std::u16string_view text, UINT codePage);

 private:
  UINT m_ansiCodePage;
};

// The RTF form of one byte of text: \par for a line feed, \\, \{ and \},
// bytes from 0x80 on as \'xx, any other byte itself.
CString RtfEscapeByte(BYTE byte);
