// Color Palette: the document's 256 colours in a grid, single colours
// replaced in the system's colour dialog, the whole palette loaded from and
// saved to ".pal" files. The opener fills the grid's colours and takes them
// back after OK.
#pragma once

#include "dialogs/CContextHelpDialog.h"
#include "platform/base/CString.h"

class CColorGrid;

class CColorPaletteDialog : public CContextHelpDialog {
 public:
  static constexpr UINT IDD = 107;
  static constexpr DWORD kHelpContext = 29;
  // Where the grid sits in the client area.
  static constexpr int kGridLeft = 10;
  static constexpr int kGridTop = 10;

  explicit CColorPaletteDialog(CWnd* parent = nullptr);
  ~CColorPaletteDialog() override;
  CColorPaletteDialog(const CColorPaletteDialog&) = delete;
  CColorPaletteDialog& operator=(const CColorPaletteDialog&) = delete;

  // 1 when the opener has put the colours into the grid; otherwise the grid
  // opens on a grey ramp.
  int m_HasColors = 0;
  // The working palette; made with the dialog.
  CColorGrid* m_pGrid;

  void OnLoadPalette();
  void OnSavePalette();
  // The two steps after the file dialogs, for a chosen path.
  void LoadPaletteFrom(const CString& path);
  void SavePaletteTo(const CString& path);

 protected:
  BOOL OnInitDialog() override;
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
