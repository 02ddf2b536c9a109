// HTML Properties: the options of a web-page export. The caller fills the
// public members, runs the dialog and reads them back after OK.
#pragma once

#include <vector>

#include "dialogs/CContextHelpDialog.h"
#include "platform/base/CString.h"
#include "platform/ui/MessageMap.h"

class CDlgControl;
struct DRAWITEMSTRUCT;

class CHtmlPropDialog : public CContextHelpDialog {
 public:
  static constexpr UINT IDD = 169;
  static constexpr DWORD kHelpContext = 16;

  explicit CHtmlPropDialog(CWnd* parent = nullptr);
  ~CHtmlPropDialog() override;
  CHtmlPropDialog(const CHtmlPropDialog&) = delete;
  CHtmlPropDialog& operator=(const CHtmlPropDialog&) = delete;

  // 0 GIF, 1 JPEG, 2 PNG.
  int m_PictureFormat = 0;
  int m_Quality = 75;
  // 0 whole page, 1 all objects, 2 selected objects.
  int m_Mode = 0;
  int m_UseZoom = 0;
  int m_OriginalSize = 1;
  int m_Width = 200;
  int m_Height = 200;
  COLORREF m_Background = RGB(255, 255, 255);
  int m_SelectedPageCount = 0;
  int m_ObjectHyperlinks = 1;
  int m_PageLinks = 1;
  int m_LinkedDocuments = 1;
  int m_CreateFolder = 1;
  // Every page name of the document, in order.
  std::vector<CString> m_PageNames;
  // The caller's array with room for one entry per page: OK writes the
  // positions of the selected pages into it, ascending.
  int* m_pPageIndexes = nullptr;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnDestroy();
  void OnGif();
  void OnJpeg();
  void OnPng();
  void OnOriginalSize();
  void OnFitToSize();
  void OnBackground();
  void OnHScroll(UINT code, UINT position, CWnd* scrollBar);
  void OnDrawItem(int controlId, DRAWITEMSTRUCT* item);
  DECLARE_MESSAGE_MAP()

 private:
  enum Control {
    kGif, kJpeg, kPng, kQuality, kQualityNumber, kQualityGroup, kSelected, kAll, kWholePage,
    kOriginalSize, kFitSize, kUseZoom, kWidth, kHeight, kBackground, kObjectLinks, kPageLinks,
    kLinkedDocuments, kCreateFolder, kPages, kControlCount
  };
  void DeleteControls();
  void EnableQuality(bool enable);
  void ShowSizeRule(bool original);

  CDlgControl* m_controls[kControlCount] = {};
};
