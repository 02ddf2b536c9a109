// The Choose Color dialog.
#include "app/controls/CChooseColorDialog.h"

#include "app/controls/CColorGrid.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CChooseColorDialog, CItemDialog)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CChooseColorDialog::CChooseColorDialog(CWnd* parent) : CItemDialog(IDD_CHOOSE_COLOR, parent), m_pGrid(new CColorGrid) {}

CChooseColorDialog::~CChooseColorDialog() { delete m_pGrid; }

BOOL CChooseColorDialog::OnInitDialog() {
  CItemDialog::OnInitDialog();
  SetWindowPos(nullptr, 0, 0, 300, 300 + GetSystemMetrics(SM_CYCAPTION),
               SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
  m_pGrid->Create(0, 0, this);
  return TRUE;
}

void CChooseColorDialog::OnOK() { EndDialog(IDOK); }

void CChooseColorDialog::OnCancel() { EndDialog(IDCANCEL); }

void CChooseColorDialog::OnMouseMove(UINT flags, CPoint point) {
  CItemDialog::OnMouseMove(flags, point);
  if (m_pGrid->m_hWnd != nullptr) m_pGrid->TrackMouse(point.x, point.y);
}

// Only a press on a swatch chooses: the grid's outer frame and the strip
// beside the grid do not.
void CChooseColorDialog::OnLButtonDown(UINT flags, CPoint point) {
  CItemDialog::OnLButtonDown(flags, point);
  if (m_pGrid->m_hWnd == nullptr) return;
  CRect inside;
  m_pGrid->GetClientRect(&inside);
  inside.DeflateRect(CColorGrid::kMargin, CColorGrid::kMargin);
  if (inside.PtInRect(point)) OnOK();
}

// The grid covers the client area.
BOOL CChooseColorDialog::OnEraseBkgnd(CDC*) { return TRUE; }
