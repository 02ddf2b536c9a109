// What the outline editor's tests share: a small outline view over a real
// document (its grid on a real host window, the editor on the Topics
// column, the control's notifications forwarded to the editor), topics
// with runs of text, and a canonical dump of the document as undo oracle.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/controls/CChildFrame.h"
#include "app/controls/PlexarApplication.h"
#include "core/CPageContext.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "outline/COutlineFormatCommands.h"
#include "outline/COutlineTextEditor.h"
#include "outline/IOutlineEditorHost.h"
#include "outline/grid/CGridCross.h"
#include "outline/grid/CGridCrossWnd.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/framework/CDocTemplate.h"
#include "platform/ui/framework/CMDIFrameWnd.h"
#include "platform/ui/framework/CView.h"
#include "platform/ui/framework/CWinApp.h"
#include "view/interaction/CRichEditEx.h"

namespace outline_editor_support {

// Hands the control's notifications, as the host window receives them, to
// the editor, as the outline view does.
class EditorNotices : public CGridCrossEditSink {
 public:
  explicit EditorNotices(COutlineTextEditor* editor) : m_editor(editor) {}
  int OnEditSelChange(NMHDR* header, LRESULT* result) override;
  int OnEditChange() override;
  int OnEditRequestResize(NMHDR* header, LRESULT* result) override;
  int OnEditProtected(NMHDR* header, LRESULT* result) override;

 private:
  COutlineTextEditor* m_editor;
};

// The view side of the editor: a grid of the outline's four columns whose
// Topics column the editor edits, and the document's editor operations
// forwarded as the outline view forwards them.
class OutlineTestView : public CView, public IDocOutlineView, public IOutlineEditorHost {
  DECLARE_DYNCREATE(OutlineTestView)

 public:
  OutlineTestView();
  ~OutlineTestView() override;
  void OnDraw(CDC*) override {}
  void OnInitialUpdate() override;

  // IDocOutlineView
  CMapObject* GetCurrentObject() override { return m_root; }
  void SetCurrentObject(CMapObject* object) override { m_root = object; }
  BOOL ShowsObject(CMapObject*) override { return FALSE; }
  void AppendRefreshItem(CMapObject*) override {}
  void RefreshOutline(BOOL) override {}
  BOOL IsEditingText() override { return m_editor.IsEditing() ? TRUE : FALSE; }
  CMapObject* GetEditedObject() override { return m_editor.GetEditedObject(); }
  void EditorApplyCharFormat(int start, int end, UINT mask, int value) override;
  void EditorReplaceRange(int start, int end, const CString& text) override;
  void EditorFreeze() override { m_editor.OnUndoTextBegin(); }
  void EditorRestore(int start, int end, BOOL reformat) override;
  void EditorRelayout() override { m_editor.Relayout(); }

  // IOutlineEditorHost
  CGridCross* GetGrid() override { return m_grid.get(); }
  CGridCrossWnd* GetGridWindow() override { return &m_host; }
  CPlexarDoc* GetDocument() override { return static_cast<CPlexarDoc*>(m_pDocument); }
  CMapObject* GetRootTopic() override { return m_root; }
  int GetLogPixelsY() override { return 96; }
  int GetViewHandle() override;
  bool ComputeScrollToShow(POINT*, const RECT*) override { return false; }
  bool ClampScroll(int*) override { return false; }
  void ScrollTo(int, int, bool) override {}
  void RefreshEditor() override { ++m_refreshes; }
  void UpdateGridLayout() override {}
  CPageContext* GetFormatPageContext() override { return m_formatContext; }

  // Shows the topics as rows 1, 2, ... at level 0.
  void ShowTopics(const std::vector<CMapObject*>& topics);

  CGridCrossWnd m_host;
  std::unique_ptr<CGridCross> m_grid;
  COutlineTextEditor m_editor;
  EditorNotices m_notices{&m_editor};
  COutlineFormatCommands m_commands{this, &m_editor};
  CMapObject* m_root = nullptr;
  CPageContext* m_formatContext = nullptr;
  int m_handle = 0;
  int m_refreshes = 0;
};

// A text run: its end (exclusive, in bytes), font index, size, style bits
// and colour index.
struct TextRun {
  int end;
  int font = 0;
  int size = 12;
  int style = 0;
  int color = 0;
};

class OutlineEditorFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A central theme (element type 1) with that text and those runs on the
  // page; shown as a row when show is set.
  CShapeObject* AddTopic(const std::string& text, const std::vector<TextRun>& runs, int elementType = 1);
  static CTextBlock* Block(CMapObject* topic) { return dynamic_cast<CTextBlock*>(topic->GetTextBlock(0)); }
  // Opens topic's text in the editor with the caret at caret.
  bool EditAt(CMapObject* topic, long caret);
  // Everything Undo has to take back: each topic's text and runs and the
  // drawing's default run.
  std::string Dump();
  CRichEditEx* Control() { return m_view->m_editor.GetRichEdit(); }
  HWND ControlWindow() { return Control()->GetSafeHwnd(); }
  void Type(const char* text);
  CUndoList* Undo() { return m_document->m_Drawing.GetUndoList(); }
  // Selects the rows of those topics in the grid.
  void SelectTopics(const std::vector<CMapObject*>& topics);

  UiTestDriver m_driver;
  CWinApp m_app;
  CMultiDocTemplate* m_template = nullptr;
  CMDIFrameWnd* m_main = nullptr;
  CPlexarDoc* m_document = nullptr;
  OutlineTestView* m_view = nullptr;
  CPageContext m_context;
  std::unique_ptr<CMapOperations> m_operations;
  std::vector<CMapObject*> m_topics;
};

}  // namespace outline_editor_support
