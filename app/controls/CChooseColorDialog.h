// "Choose Color": a captioned dialog holding only a palette grid, which ends
// with OK at the first click on a swatch; the chosen palette index is then
// the grid's hot index.
#pragma once

#include "app/controls/CItemDialog.h"
#include "platform/ui/MessageMap.h"

class CColorGrid;

class CChooseColorDialog : public CItemDialog {
 public:
  explicit CChooseColorDialog(CWnd* parent);
  ~CChooseColorDialog() override;

  // The owner copies the palette into it and sets the selection before
  // running the dialog, and reads the hot index after IDOK.
  CColorGrid* GetGrid() const { return m_pGrid; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  BOOL OnEraseBkgnd(CDC* dc);

  DECLARE_MESSAGE_MAP()

 private:
  CColorGrid* m_pGrid;
};
