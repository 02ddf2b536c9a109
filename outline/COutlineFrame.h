// The outline window's frame: its caption from the document and the
// outline's page, the Undo and Redo texts when it is activated, a place
// restored from a workspace, and the tool tips of the main frame's library
// and symbols bars while it is the active frame.
#pragma once

#include "platform/base/CString.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/framework/CMDIChildWnd.h"

class COutlineFrame : public CMDIChildWnd {
  DECLARE_DYNCREATE(COutlineFrame)

 public:
  // Tool ids of the main frame's bars' items.
  static constexpr UINT_PTR kLibraryToolBase = 100000;
  static constexpr UINT_PTR kSymbolToolBase = 90000;
  static constexpr int kToolTipChars = 80;

  // Joins the application's list of frames; the destructor leaves it.
  COutlineFrame();
  ~COutlineFrame() override;

  BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CMDIFrameWnd* parent = nullptr,
              CCreateContext* context = nullptr) override;
  using CMDIChildWnd::Create;
  void OnUpdateFrameTitle(BOOL addToTitle) override;
  void OnUpdateFrameMenu(BOOL activate, CWnd* activateWnd, HMENU alternate) override;

  // "Doc - Page - Outline": the document title without its extension and
  // the page title, each cut to 20 characters and "..." past 23.
  static CString MakeTitle(const CString& documentTitle, const CString& pageTitle);

  BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);

 protected:
  DECLARE_MESSAGE_MAP()
};
