// The stand-in Preferences sheet.
#include "app/shell/CDefaultSheet.h"

CDefaultSheet::CDefaultSheet(LPCTSTR caption, CWnd* parent, int firstPage)
    : m_Caption(caption), m_pParent(parent), m_FirstPage(firstPage) {}
