// The main frame's bar of symbol icons as far as the program has it yet:
// the symbols it shows, by number, and their tool tips, the quick-symbol
// texts. Drawing the icons and placing symbols come with the bar itself.
#pragma once

#include <vector>

#include "platform/base/CString.h"
#include "platform/ui/bars/CControlBar.h"

class CSymbolsBar : public CControlBar {
  DECLARE_DYNAMIC(CSymbolsBar)

 public:
  CSymbolsBar() = default;
  ~CSymbolsBar() override = default;

  // The bar's window in the frame, its title as the window text; only the
  // window bits of style make the window, its CBRS_ bits the bar style.
  virtual BOOL Create(LPCTSTR title, CWnd* parentFrame, UINT id, DWORD style);

  int GetSymbolCount() const { return static_cast<int>(m_Symbols.size()); }
  // The quick-symbol text of the symbol at index with every "&" doubled;
  // FALSE past the symbols.
  BOOL GetItemToolTip(int index, CString& text) const;

  // The symbol numbers the bar shows, in its order.
  std::vector<int> m_Symbols;
};
