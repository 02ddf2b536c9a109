// The picture file dialog: the system's file dialog with a preview pane and
// a "Show preview" check box beside its standard controls (child template
// 306), showing the picture in the file the user highlights.
#pragma once

#include <initializer_list>

#include "app/controls/CFilePreviewStatic.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/dialogs/CFileDialog.h"

// The picture kinds a file dialog's type list names, one pair each.
enum class PictureFilter { Bmp, Jpg, Gif, Wmf, Emf, Pct, Png, Tif, Tga };

// The "name|pattern|" pairs of the kinds, in the order given: each picture
// dialog lists its kinds in an order of its own.
CString PictureFilterPairs(std::initializer_list<PictureFilter> kinds);

class CFileDialogWithPreview : public CFileDialog {
  DECLARE_DYNAMIC(CFileDialogWithPreview)

 public:
  static constexpr UINT kTemplateId = 306;
  static constexpr int kPreviewId = 1111;
  static constexpr int kShowPreviewId = 1211;
  // bmp, jpg, gif, emf, wmf and png.
  static constexpr DWORD kDefaultMask = 63;

  // The framework's file-dialog arguments; callers then set template 306
  // with SetTemplate and narrow or widen the mask.
  explicit CFileDialogWithPreview(BOOL openFileDialog, LPCTSTR defaultExtension = nullptr,
                                  LPCTSTR fileName = nullptr, DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                                  LPCTSTR filter = nullptr, CWnd* parent = nullptr);

  CFilePreviewStatic m_preview;
  // The preview kinds that may be shown.
  DWORD m_mask = kDefaultMask;
  // The folder part of the last highlighted path, with its separator.
  CString m_folder;
  BOOL m_previewOn = TRUE;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnFileNameChange() override;
  void OnFolderChange() override;
  void OnTypeChange() override;
  void OnShowPreview();
  void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  void PreviewCurrentFile();
  void KeepFolder();
};
