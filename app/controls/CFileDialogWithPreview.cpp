/*
 * Hands the highlighted file to the preview pane and builds the type lists for picture dialogs.
 * File, folder and type notifications all reach PreviewCurrentFile, which gives the pane a path
 * and a kind and asks for a repaint; the pane reads the file itself when it paints. The check box
 * handler sets m_previewOn and the pane's m_enabled together.
 */
#include "app/controls/CFileDialogWithPreview.h"

#include "document/LoadText.h"
#include "platform/base/Paths.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/dialogs/CDataExchange.h"
#include "resources/resource.h"

CString PictureFilterPairs(std::initializer_list<PictureFilter> kinds) {
  struct Pair {
    UINT name;
    const char* pattern;
  };
  // The rows must stand in the order of PictureFilter, because a kind's value is its index here.
  // Gif is 2 and takes the third row, so {Gif, Bmp} yields the GIF name, *.gif, the BMP name and
  // *.bmp, each followed by a bar.
  static constexpr Pair kPairs[] = {
      {IDS_FILTER_BMP, "*.bmp"}, {IDS_FILTER_JPG, "*.jpg"}, {IDS_FILTER_GIF, "*.gif"},
      {IDS_FILTER_WMF, "*.wmf"}, {IDS_FILTER_EMF, "*.emf"}, {IDS_FILTER_PCT, "*.pct"},
      {IDS_FILTER_PNG, "*.png"}, {IDS_FILTER_TIF, "*.tif; *tiff"}, {IDS_FILTER_TGA, "*.tga"},
  };
  CString pairs;
  for (PictureFilter kind : kinds) {
    const Pair& pair = kPairs[static_cast<int>(kind)];
    pairs += LoadText(pair.name) + "|" + pair.pattern + "|";
  }
  return pairs;
}

IMPLEMENT_DYNAMIC(CFileDialogWithPreview, CFileDialog)

BEGIN_MESSAGE_MAP(CFileDialogWithPreview, CFileDialog)
ON_CONTROL(BN_CLICKED, CFileDialogWithPreview::kShowPreviewId, OnShowPreview)
ON_WM_SIZE()
END_MESSAGE_MAP()

CFileDialogWithPreview::CFileDialogWithPreview(BOOL openFileDialog, LPCTSTR defaultExtension, LPCTSTR fileName,
                                               DWORD flags, LPCTSTR filter, CWnd* parent)
    : CFileDialog(openFileDialog, defaultExtension, fileName, flags, filter, parent) {}

void CFileDialogWithPreview::DoDataExchange(CDataExchange* dx) {
  CFileDialog::DoDataExchange(dx);
  DDX_Control(dx, kPreviewId, m_preview);
}

BOOL CFileDialogWithPreview::OnInitDialog() {
  CFileDialog::OnInitDialog();
  CheckDlgButton(kShowPreviewId, BST_CHECKED);
  m_preview.m_enabled = TRUE;
  return TRUE;
}

void CFileDialogWithPreview::OnShowPreview() {
  const BOOL checked = IsDlgButtonChecked(kShowPreviewId) == BST_CHECKED ? TRUE : FALSE;
  m_previewOn = checked;
  m_preview.m_enabled = checked;
  if (m_preview.m_hWnd) m_preview.Invalidate();
}

void CFileDialogWithPreview::PreviewCurrentFile() {
  if (!m_previewOn) return;
  m_preview.m_path = GetPathName();
  // The kind must change with the path, because it picks the reader at paint time. A file whose
  // bit is missing from m_mask gets kind 0 and the not-available text.
  m_preview.m_kind = CFilePreviewStatic::KindOfFile(m_preview.m_path, m_mask);
  if (m_preview.m_hWnd) m_preview.Invalidate();
}

void CFileDialogWithPreview::KeepFolder() { m_folder = PathDirectory(GetPathName()); }

void CFileDialogWithPreview::OnFileNameChange() {
  PreviewCurrentFile();
  KeepFolder();
}

void CFileDialogWithPreview::OnFolderChange() {
  PreviewCurrentFile();
  KeepFolder();
}

void CFileDialogWithPreview::OnTypeChange() { PreviewCurrentFile(); }

void CFileDialogWithPreview::OnSize(UINT type, int cx, int cy) {
  CFileDialog::OnSize(type, cx, cy);
  // The check box stays shown in its place however the dialog is sized.
  if (CWnd* box = GetDlgItem(kShowPreviewId)) box->ShowWindow(SW_SHOW);
}
