#include "document/CPlexarDoc.h"

CPageMetrics CPlexarDoc::GetPageMetrics() { return CPageMetrics(); }

void CPlexarDoc::GetTileCounts(int& across, int& down) {
  across = 1;
  down = 1;
}

double CPlexarDoc::GetMinimumPrintMargin() { return 0.0; }

int CPlexarDoc::GetPrintSize() { return m_Drawing.PrintSize; }

double CPlexarDoc::GetDrawingScale() { return m_Drawing.GetScale(); }

BYTE CPlexarDoc::ChooseOrientation() { return 1; }
