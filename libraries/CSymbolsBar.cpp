// The symbols bar's symbols and their tool tips.
#include "libraries/CSymbolsBar.h"

#include "libraries/QuickSymbols.h"
#include "objects/mapobject/ISymbolTable.h"

// Creates the bar's window and finds a symbol's tool tip by turning its number in the bar's list
// into an item index and looking up that index's text.
IMPLEMENT_DYNAMIC(CSymbolsBar, CControlBar)

BOOL CSymbolsBar::Create(LPCTSTR title, CWnd* parentFrame, UINT id, DWORD style) {
  const DWORD windowStyle = style & ~CBRS_ALL & ~0xFFFFu;
  if (!CreateBar(nullptr, windowStyle | WS_CLIPSIBLINGS, style, parentFrame, id)) return FALSE;
  SetWindowText(title != nullptr ? title : "");
  return TRUE;
}

BOOL CSymbolsBar::GetItemToolTip(int index, CString& text) const {
  if (index < 0 || index >= GetSymbolCount()) return FALSE;
  const int item = GetSymbolItemIndex(m_Symbols[static_cast<size_t>(index)]);
  text = item >= 0 ? GetQuickSymbolText(item) : CString();
  // A lone "&" would be taken as a prefix mark and not shown, so "A&B" becomes "A&&B".
  text.Replace("&", "&&");
  return TRUE;
}
