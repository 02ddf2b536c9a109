// The plain edit control's message numbers as the rich-edit control's own files use them (private).
#pragma once

#include "platform/base/WinTypes.h"

namespace ui::richedit {

// Gives the standard Windows numbers that CRichEditState::Handle switches on, together with the
// bits of its WM_GETDLGCODE answer and the codes it passes to Notify on focus changes. Other
// windows send and receive the same values, so none may be renumbered.
constexpr UINT kEmGetSel = 0x00B0;
constexpr UINT kEmSetSel = 0x00B1;
constexpr UINT kEmGetRect = 0x00B2;
constexpr UINT kEmSetRect = 0x00B3;
constexpr UINT kEmSetRectNp = 0x00B4;
constexpr UINT kEmLineScroll = 0x00B6;
constexpr UINT kEmScrollCaret = 0x00B7;
constexpr UINT kEmGetModify = 0x00B8;
constexpr UINT kEmSetModify = 0x00B9;
constexpr UINT kEmGetLineCount = 0x00BA;
constexpr UINT kEmLineIndex = 0x00BB;
constexpr UINT kEmLineLength = 0x00C1;
constexpr UINT kEmReplaceSel = 0x00C2;
constexpr UINT kEmGetLine = 0x00C4;
constexpr UINT kEmLimitText = 0x00C5;
constexpr UINT kEmCanUndo = 0x00C6;
constexpr UINT kEmUndo = 0x00C7;
constexpr UINT kEmLineFromChar = 0x00C9;
constexpr UINT kEmEmptyUndoBuffer = 0x00CD;
constexpr UINT kEmGetFirstVisibleLine = 0x00CE;
constexpr UINT kEmSetReadOnly = 0x00CF;
constexpr UINT kEmGetLimitText = 0x00D5;
constexpr UINT kEmPosFromChar = 0x00D6;
constexpr UINT kEmCharFromPos = 0x00D7;

// The bits are OR-ed into one answer: a multiline control gives 0x01 + 0x04 + 0x08 + 0x80 = 0x8D.
constexpr UINT kDlgcWantArrows = 0x0001;
constexpr UINT kDlgcWantAllKeys = 0x0004;
constexpr UINT kDlgcHasSetSel = 0x0008;
constexpr UINT kDlgcWantChars = 0x0080;

// WORD because a notification code travels in the high half of WM_COMMAND's wParam.
constexpr WORD kEnSetFocus = 0x0100;
constexpr WORD kEnKillFocus = 0x0200;

}  // namespace ui::richedit
