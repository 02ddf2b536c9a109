// Document Properties through the application's real sheet: what the user
// types is stored in the document, a smaller undo depth keeps the newest
// steps, and a margin is accepted before anything was printed.
#include <gtest/gtest.h>

#include <memory>

#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "dialogs/CDocumSheet.h"
#include "document/CPlexarDoc.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/propsheet/PropSheetTypes.h"
#include "resources/resource.h"
#include "tests/app/CommandsFixture.h"

namespace commandtests {
namespace {

TEST_F(CommandsTest, DocumentPropertiesStoresWhatWasTypedThroughTheApplicationsSheet) {
  auto* document = dynamic_cast<CPlexarDoc*>(m_maps->OpenDocumentFile(nullptr));
  ASSERT_NE(document, nullptr);
  m_driver.Pump();
  CUndoList* undo = document->m_Drawing.GetUndoList();
  for (int i = 0; i < 25; ++i) {
    document->BeginUndoStep();
    document->AddUndoAction(std::make_unique<CUndoAction>(UndoKindStepName, nullptr, 33305));
    document->EndUndoStep();
  }
  CUndoStep* newest = undo->GetAt(undo->GetSize() - 1);
  document->SetModifiedFlag(FALSE);
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [](HWND hwnd, const CString&) -> INT_PTR {
    auto* sheet = dynamic_cast<CDocumSheet*>(CWnd::FromHandle(hwnd));
    EXPECT_NE(sheet, nullptr);
    if (sheet == nullptr) return IDCANCEL;
    char caption[64] = {};
    ::GetWindowText(hwnd, caption, sizeof caption);
    EXPECT_STREQ(caption, "Document Properties...");
    ::SetWindowText(::GetDlgItem(sheet->m_pGeneral->m_hWnd, IDC_DOC_TITLE), "Plan");
    ::SendMessage(hwnd, PSM_SETCURSEL, 2, 0);
    ::SetWindowText(::GetDlgItem(sheet->m_pSettings->m_hWnd, IDC_DOC_UNDO_DEPTH), "20");
    ::SendMessage(hwnd, PSM_SETCURSEL, 3, 0);
    // A margin the paper has room for, before any print read the printer.
    ::SetWindowText(::GetDlgItem(sheet->m_pPrinting->m_hWnd, IDC_DOC_MARGIN), "10 mm");
    return IDOK;
  });
  document->EditProperties(document->m_Drawing.PageWidth, document->m_Drawing.PageHeight);
  EXPECT_EQ(document->m_Drawing.GetTitle(), CString("Plan"));
  EXPECT_EQ(undo->GetUndoDepth(), 20);
  EXPECT_EQ(undo->GetSize(), 20);
  EXPECT_EQ(undo->GetAt(undo->GetSize() - 1), newest);
  EXPECT_TRUE(document->IsModified());
  EXPECT_TRUE(PromptTexts().empty());
  document->OnCloseDocument();
}

}  // namespace
}  // namespace commandtests
