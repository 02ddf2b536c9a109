/*
 * Lets the user edit a grid of colours and exchange it with a palette file. The grid object owns
 * the colours; mouse handlers translate dialog positions for it, loading parses file text straight
 * into its array and saving formats that array back. Load and save each split into a file dialog
 * and a path-taking method that reports failure by a prompt.
 */
#include "dialogs/CColorPaletteDialog.h"

#include <string>

#include "app/controls/CColorGrid.h"
#include "dialogs/PaletteFile.h"
#include "document/LoadText.h"
#include "platform/base/CFile.h"
#include "platform/base/CSafeSaveFile.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "resources/resource.h"

namespace {

// A palette file is a few kilobytes; anything far larger is not one.
constexpr DWORD kLargestPaletteFile = 1u << 20;

// Builds the description and pattern pair, with the double bar that ends a filter list.
CString PaletteFilter() {
  CString filter = LoadText(IDS_PALETTE_FILTER);
  filter += "|*.pal||";
  return filter;
}

}  // namespace

BEGIN_MESSAGE_MAP(CColorPaletteDialog, CContextHelpDialog)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_COMMAND(IDC_PALETTE_LOAD, OnLoadPalette)
ON_COMMAND(IDC_PALETTE_SAVE, OnSavePalette)
END_MESSAGE_MAP()

CColorPaletteDialog::CColorPaletteDialog(CWnd* parent)
    : CContextHelpDialog(IDD, parent, kHelpContext), m_pGrid(new CColorGrid) {}

CColorPaletteDialog::~CColorPaletteDialog() { delete m_pGrid; }

BOOL CColorPaletteDialog::OnInitDialog() {
  CContextHelpDialog::OnInitDialog();
  m_pGrid->Create(kGridLeft, kGridTop, this);
  // A grey ramp is the default when no colours were supplied: cell 10 becomes RGB(10, 10, 10).
  // Colours set beforehand are left alone.
  if (m_HasColors == 0)
    for (int i = 0; i < CColorGrid::kCellCount; ++i) m_pGrid->m_Colors[i] = RGB(i, i, i);
  return TRUE;
}

void CColorPaletteDialog::OnMouseMove(UINT flags, CPoint point) {
  CContextHelpDialog::OnMouseMove(flags, point);
  // Mouse positions arrive relative to the dialog, so the grid's offset is taken off.
  if (m_pGrid->m_hWnd != nullptr) m_pGrid->TrackMouse(point.x - kGridLeft, point.y - kGridTop);
}

void CColorPaletteDialog::OnLButtonDown(UINT flags, CPoint point) {
  CContextHelpDialog::OnLButtonDown(flags, point);
  if (m_pGrid->m_hWnd == nullptr) return;
  CRect inside;
  m_pGrid->GetClientRect(&inside);
  // Here the grid's rectangle is moved instead: its margin is cut away, then it is shifted into
  // dialog coordinates to match the point.
  inside.DeflateRect(CColorGrid::kMargin, CColorGrid::kMargin);
  inside.OffsetRect(kGridLeft, kGridTop);
  if (inside.PtInRect(point)) m_pGrid->EditHotColor();
  Invalidate();
}

void CColorPaletteDialog::OnLoadPalette() {
  const CString filter = PaletteFilter();
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter, this);
  if (dialog.DoModal() != IDOK) return;
  LoadPaletteFrom(dialog.GetPathName());
}

void CColorPaletteDialog::LoadPaletteFrom(const CString& path) {
  std::string text;
  bool read = false;
  CFile file;
  if (file.Open(path, CFile::modeRead | CFile::shareDenyNone)) {
    try {
      const DWORD length = file.GetLength();
      // Tested before the buffer is sized, so an oversized file costs no memory; it ends in the
      // same prompt as one that cannot be opened.
      if (length <= kLargestPaletteFile) {
        text.resize(length);
        // The text shrinks to the bytes really read, so a short read leaves no trailing zeros for
        // the parser.
        if (length > 0) text.resize(file.Read(text.data(), length));
        read = true;
      }
    } catch (const CException&) {
    }
    file.Close();
  }
  if (!read) {
    ShowPrompt(LoadText(IDS_PALETTE_NOT_OPENED), LoadText(IDS_WARNING), MB_OK | MB_ICONHAND);
    return;
  }
  const int entries = ParsePaletteFile(text, m_pGrid->m_Colors);
  Invalidate();
  if (m_pGrid->m_hWnd != nullptr) m_pGrid->Invalidate();
  // The entries after the last complete one keep the grid's colours.
  if (entries < kPaletteFileEntries) {
    CString message;
    message.Format(static_cast<const char*>(LoadText(IDS_PALETTE_INCOMPLETE)), entries);
    ShowPrompt(message, LoadText(IDS_WARNING), MB_OK | MB_ICONEXCLAMATION);
  }
}

void CColorPaletteDialog::OnSavePalette() {
  const CString filter = PaletteFilter();
  CFileDialog dialog(FALSE, ".pal", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, filter, this);
  if (dialog.DoModal() != IDOK) return;
  SavePaletteTo(dialog.GetPathName());
}

// Written through a new file that replaces the old one only when complete.
void CColorPaletteDialog::SavePaletteTo(const CString& path) {
  const std::string text = FormatPaletteFile(m_pGrid->m_Colors);
  bool saved = false;
  CSafeSaveFile file;
  if (file.Open(path, CFile::modeCreate | CFile::modeWrite)) {
    try {
      file.Write(text.data(), static_cast<UINT>(text.size()));
      // The flag is set only after Commit returns; an exception from Write or Commit leaves it
      // false, and the new file is then aborted.
      file.Commit();
      saved = true;
    } catch (const CException&) {
    }
    if (!saved) file.Abort();
  }
  if (!saved) ShowPrompt(LoadText(IDS_PALETTE_NOT_WRITTEN), LoadText(IDS_WARNING), MB_OK | MB_ICONHAND);
}
