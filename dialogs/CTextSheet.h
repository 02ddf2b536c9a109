// The Text Properties sheet: the Font, Paragraph and Text Block pages over
// the text of the selection or of the range being edited. The caller fills
// the pages' fields, runs the sheet and applies what their change masks
// release; the sheet touches no model object.
#pragma once

#include "dialogs/CFontPage.h"
#include "dialogs/CParagraphPage.h"
#include "dialogs/CTextBlockPage.h"
#include "platform/base/CString.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/propsheet/CPropertySheet.h"

class CTextSheet : public CPropertySheet {
 public:
  static constexpr DWORD kFontHelpContext = 35;
  static constexpr DWORD kParagraphHelpContext = 36;
  static constexpr DWORD kTextBlockHelpContext = 37;

  explicit CTextSheet(const CString& caption = CString(), CWnd* parent = nullptr, UINT firstPage = 0);
  ~CTextSheet() override;
  CTextSheet(const CTextSheet&) = delete;
  CTextSheet& operator=(const CTextSheet&) = delete;

  // True when a page could not be made; the sheet must not run then.
  BOOL IsIncomplete() const;

  // Owned; null when the page could not be made.
  CTextBlockPage* m_pTextBlockPage = nullptr;
  CFontPage* m_pFontPage = nullptr;
  CParagraphPage* m_pParagraphPage = nullptr;

  void OnSheetHelp();

 protected:
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT OnHelpInfo(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
