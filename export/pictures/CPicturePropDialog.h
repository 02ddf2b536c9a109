// Picture Properties: the size, colour depth or JPEG quality and the
// objects of a picture export, with a live preview that the map view
// renders. The caller fills the fields, runs the dialog and reads them back
// after OK; the dialog writes no setting anywhere.
#pragma once

#include "app/controls/CFilePreviewStatic.h"
#include "dialogs/CContextHelpDialog.h"
#include "platform/base/WinTypes.h"

class CDlgControl;
class CMapPage;

class CPicturePropDialog : public CContextHelpDialog {
 public:
  static constexpr UINT IDD = 147;
  static constexpr DWORD kHelpContext = 17;
  // Which controls apply to the format.
  enum FormatCode : int { kFormatBmpPng = 0, kFormatJpeg = 1, kFormatFixedDepth = 2, kFormatTiff = 8 };

  // view: the map view that renders the preview, also the parent.
  explicit CPicturePropDialog(CWnd* view);
  ~CPicturePropDialog() override;
  CPicturePropDialog(const CPicturePropDialog&) = delete;
  CPicturePropDialog& operator=(const CPicturePropDialog&) = delete;

  // The window the preview request is sent to, as "ImageExport Preview Notify".
  static UINT GetPreviewMessage();

  CWnd* m_pView = nullptr;
  int m_Width = 200;
  int m_Height = 200;
  // 1, 4, 8 or 24; 0 when the format has no choice of depth.
  int m_BitCount = 24;
  // 1 "Original size", 0 "Fit To Size (pixels)".
  int m_OriginalSize = 1;
  // 2 selected, 1 all objects, 0 the whole page.
  int m_ObjectsMode = 2;
  int m_UseZoom = 1;
  int m_FormatCode = kFormatBmpPng;
  int m_Quality = 75;
  COLORREF m_Background = RGB(255, 255, 255);
  CMapPage* m_pPage = nullptr;
  double m_ViewZoom = 1.0;
  int m_ShowPreview = 1;
  CFilePreviewStatic m_Preview;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnDestroy();
  void OnHScroll(UINT code, UINT position, CWnd* scrollBar);
  void OnOriginalSize();
  void OnFitSize();
  void OnPreviewSwitch();
  void OnPreviewChoice(UINT id);
  DECLARE_MESSAGE_MAP()

 private:
  enum Control : int {
    kOriginal,
    kFit,
    kUseZoom,
    kWidth,
    kHeight,
    kFormatGroup,
    kBiLevel,
    kColor16,
    kColor256,
    kBit24,
    kQuality,
    kQualityLabel,
    kSelected,
    kAll,
    kWholePage,
    kShowPreview,
    kControlCount
  };

  void ReadControls();
  void UpdatePreview();
  void ShowQuality();
  void SetSizeEditsReadOnly(BOOL readOnly);
  void DeleteControls();
  bool IsChecked(Control control) const;

  CDlgControl* m_controls[kControlCount] = {};
};
