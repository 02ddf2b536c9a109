#include "dialogs/CTextSheet.h"

CTextSheet::CTextSheet(const CString& caption, CWnd* parent, UINT firstPage)
    : m_Caption(caption), m_pParent(parent), m_nFirstPage(firstPage), m_bIncomplete(PageCreationFails() ? TRUE : FALSE) {}

bool& CTextSheet::PageCreationFails() {
  static bool fails = false;
  return fails;
}
