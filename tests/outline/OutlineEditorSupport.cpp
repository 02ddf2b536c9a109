/*
 * Builds the setting the outline editor's tests run in: a main frame, a document opened through a
 * template, and a view that joins a host window, a grid and the text editor. Notices from the edit
 * control reach the host window, pass through its sink list to EditorNotices and end in the
 * editor, while the document's undo operations arrive through the view's Editor methods. SetUp has
 * to succeed before topics are added, and a topic has to be added before it is opened or selected,
 * because both look up its row. Dump writes the state as text, so two moments compare as strings.
 */
#include "tests/outline/OutlineEditorSupport.h"

#include <cstdio>
#include <sstream>

#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CFontEntry.h"
#include "core/CHandleTable.h"
#include "core/CMapPage.h"
#include "core/CParaRun.h"
#include "core/TextFormatChanges.h"
#include "outline/grid/CGridCrossSelection.h"
#include "platform/shell/Resources.h"
#include "tests/document/DocumentFakes.h"

namespace outline_editor_support {

// The template in SetUp creates the view from its runtime class, which is why the view has a
// default constructor and does its wiring in OnInitialUpdate.
IMPLEMENT_DYNCREATE(OutlineTestView, CView)

int EditorNotices::OnEditSelChange(NMHDR* header, LRESULT* result) {
  *result = 0;
  // The cast holds for this notice alone: a rich edit control sends it with a SELCHANGE, whose
  // first member is the NMHDR.
  m_editor->OnSelChange(reinterpret_cast<SELCHANGE*>(header));
  return 1;
}

int EditorNotices::OnEditChange() {
  m_editor->OnChange();
  return 1;
}

int EditorNotices::OnEditRequestResize(NMHDR*, LRESULT* result) {
  *result = 0;
  m_editor->OnRequestResize();
  return 1;
}

int EditorNotices::OnEditProtected(NMHDR* header, LRESULT* result) {
  // No result is preset here, unlike in the selection and resize handlers. The editor's answer
  // decides whether the control lets the change through; a nonzero result refuses it.
  m_editor->OnProtected(reinterpret_cast<ENPROTECTED*>(header), result);
  return 1;
}

OutlineTestView::OutlineTestView() = default;

OutlineTestView::~OutlineTestView() {
  // Zero means no handle was ever asked for. Otherwise the entry goes now, so the table does not
  // keep a view that is gone.
  if (m_handle != 0) ViewHandleTable().Release(m_handle);
}

void OutlineTestView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  // A second initial update would build a second grid over the same host, so an existing host
  // window ends the call.
  if (::IsWindow(m_host.GetSafeHwnd())) return;
  m_host.Create(RECT{0, 0, 500, 300}, this);
  // The grid holds pointers into the host's sink lists. The host is declared before the grid in
  // the class and is therefore destroyed after it.
  m_grid = std::make_unique<CGridCross>(&m_host, &m_host, &m_host.m_mouseSinks, &m_host.m_keySinks, &m_host.m_editSinks);
  m_grid->AppendColumn(20, CString("T"));
  m_grid->AppendColumn(20, CString("H"));
  m_grid->AppendColumn(40, CString("Symbols"));
  // The columns before this one take 20 + 20 + 40, so Topics starts at 80; the placement test
  // counts on that.
  m_grid->AppendColumn(400, CString("Topics"));
  m_host.m_nHeaderHeight = m_grid->GetFixedRowsHeight();
  m_editor.Create(&m_host, this);
  // Index 3 is the Topics column. The link is needed both ways: the column opens its editor, and
  // the editor works on the grid's rows.
  m_grid->GetColumn(3)->m_pEditor = &m_editor;
  m_editor.m_pGrid = m_grid.get();
  m_host.m_editSinks.Add(&m_notices);
}

int OutlineTestView::GetViewHandle() {
  // Registered on the first request only, so later calls return the same handle. The class has
  // several bases, and the cast picks the CView part.
  if (m_handle == 0) m_handle = ViewHandleTable().Register(static_cast<CView*>(this));
  return m_handle;
}

void OutlineTestView::EditorApplyCharFormat(int start, int end, UINT mask, int value) {
  CTextFormatChange change;
  change.value = value;
  change.mask = mask;
  change.start = start;
  change.end = end;
  m_editor.ApplyFormatChange(&change);
}

void OutlineTestView::EditorReplaceRange(int start, int end, const CString& text) {
  // The editor takes the text first and the range after it, the reverse of this method's order.
  m_editor.OnUndoTextReplace(text, start, end);
}

void OutlineTestView::EditorRestore(int start, int end, BOOL reformat) {
  m_editor.OnUndoTextEnd(m_editor.GetEditedObject(), start, end, reformat != FALSE);
}

void OutlineTestView::ShowTopics(const std::vector<CMapObject*>& topics) {
  // Rows are rebuilt from nothing, so a level or height set on an earlier row is lost. Each row
  // keeps the bare topic pointer.
  m_grid->DeleteAllRows();
  for (CMapObject* topic : topics) {
    const int at = m_grid->AppendRow(false, false);
    m_grid->GetRow(at)->m_pData = topic;
    m_grid->GetRow(at)->SetHeight(20);
  }
  m_grid->UpdateLayout();
}

namespace {
// The template uses this number and the main frame loads its resources under the one below it,
// 110.
constexpr UINT kOutlineEditorSupportTypeId = 111;
}  // namespace

void OutlineEditorFixture::SetUp() {
  AfxSetResourceTables(&TessivoResourceTables());
  m_template = new CMultiDocTemplate(kOutlineEditorSupportTypeId, RUNTIME_CLASS(CPlexarDoc), RUNTIME_CLASS(CChildFrame),
                                     RUNTIME_CLASS(OutlineTestView));
  m_app.AddDocTemplate(m_template);
  // Assigned before the first assertion that can stop SetUp, because TearDown uses it without a
  // null check.
  m_main = new CMDIFrameWnd;
  ASSERT_TRUE(m_main->LoadFrame(kOutlineEditorSupportTypeId - 1));
  m_app.m_pMainWnd = m_main;
  m_main->MoveWindow(0, 0, 1000, 700);
  m_main->ShowWindow(SW_SHOW);
  m_document = static_cast<CPlexarDoc*>(m_template->OpenDocumentFile(nullptr));
  ASSERT_NE(m_document, nullptr);
  POSITION position = m_document->GetFirstViewPosition();
  m_view = dynamic_cast<OutlineTestView*>(m_document->GetNextView(position));
  ASSERT_NE(m_view, nullptr);
  CDrawing& drawing = m_document->m_Drawing;
  // The pages are replaced before the context takes page 0, so the context and AddTopic work on
  // the same page.
  docfakes::ReplacePages(drawing, m_context);
  m_context.InitResolution();
  m_context.SetDrawing(&drawing);
  m_context.UpdateScale();
  m_context.SetCurrentPage(drawing.GetPage(0));
  CFontTable& fonts = drawing.GetFontTable();
  // Emptied first so that the indexes in a TextRun are known: 0 is Arial and 1 is MS Gothic with
  // the Shift-JIS character set.
  fonts.RemoveAll();
  fonts.Add(CFontEntry("Arial", 0, 0));
  fonts.Add(CFontEntry("MS Gothic", SHIFTJIS_CHARSET, 0));
  m_view->m_formatContext = &m_context;
  // Typed text takes its formats through the structure controller.
  m_operations = std::make_unique<CMapOperations>(m_document);
  // The document gets a plain pointer while the fixture keeps ownership, so TearDown withdraws it
  // before deleting the object.
  m_document->SetMapOperations(m_operations.get());
  m_driver.Pump();
}

void OutlineEditorFixture::TearDown() {
  // The edit ends first, while its topic and document still exist; the documents close before the
  // frame goes.
  if (m_view != nullptr) m_view->m_editor.EndEdit();
  if (m_document != nullptr) m_document->SetMapOperations(nullptr);
  m_operations.reset();
  m_app.CloseAllDocuments(FALSE);
  m_main->DestroyWindow();
  m_app.m_pMainWnd = nullptr;
  AfxSetResourceTables(nullptr);
}

CShapeObject* OutlineEditorFixture::AddTopic(const std::string& text, const std::vector<TextRun>& runs, int elementType) {
  CMapPage* page = m_document->m_Drawing.GetPage(0);
  auto* root = static_cast<CGroupObject*>(page->GetRootGroup());
  auto* topic = new CShapeObject;
  root->AddChild(topic);
  topic->SetGroup(root);
  topic->SetPageContext(&m_context);
  topic->SetObjectId(page->NewObjectId());
  topic->SetElementType(elementType);
  CTextBlock* block = Block(topic);
  block->TextWidth.SetDouble(400);
  block->TextHeight.SetDouble(60);
  block->TheText.SetText(CString(text.c_str()));
  for (const TextRun& given : runs) {
    auto* run = new CCharRun;
    run->m_EndPosition = given.end;
    run->Font.SetValue(given.font);
    run->Size.SetValue(given.size);
    run->Style.SetValue(static_cast<BYTE>(given.style));
    run->Color.SetValue(static_cast<BYTE>(given.color));
    block->m_Character.Add(run);
  }
  auto* paragraph = new CParaRun;
  // One paragraph spans the whole text, counted in bytes: "abcd" ends at 4. It is added even when
  // no character runs are given.
  paragraph->m_EndPosition = static_cast<int>(text.size());
  block->m_Paragraf.Add(paragraph);
  topic->SetShowText(1);
  if (m_view->m_root == nullptr) m_view->m_root = topic;
  m_topics.push_back(topic);
  m_view->ShowTopics(m_topics);
  return topic;
}

bool OutlineEditorFixture::EditAt(CMapObject* topic, long caret) {
  CGridCross* grid = m_view->m_grid.get();
  const int row = grid->FindObjectRow(topic);
  // Fails for a topic without a row, a refused edit or an editor that did not open. The control is
  // touched only after all three checks.
  if (row < 0 || grid->BeginEdit(row, 3, 0) == 0 || !m_view->m_editor.IsEditing()) return false;
  Control()->SetSel(caret, caret);
  return true;
}

void OutlineEditorFixture::Type(const char* text) { m_driver.TypeText(ControlWindow(), text); }

void OutlineEditorFixture::SelectTopics(const std::vector<CMapObject*>& topics) {
  CGridCross* grid = m_view->m_grid.get();
  grid->GetSelection()->Clear();
  for (CMapObject* topic : topics) {
    const int row = grid->FindObjectRow(topic);
    // From column 0 to column 3 of one row, which is the whole row. The topic must already have a
    // row.
    const int range[4] = {row, 0, row, 3};
    grid->GetSelection()->AddRange(range);
  }
}

std::string OutlineEditorFixture::Dump() {
  std::ostringstream out;
  for (CMapObject* topic : m_topics) {
    CTextBlock* block = Block(topic);
    out << "text[";
    for (char c : std::string(block->GetText().Str())) {
      if (c >= 32 && c < 127) {
        out << c;
      } else {
        char hex[8];
        // Without the cast a signed byte such as 0x82 would print as ffffff82 and overrun the four
        // characters expected here.
        std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
        out << hex;
      }
    }
    out << "] chars";
    for (int i = 0; i < block->GetCharRunCount(); ++i) {
      const CCharRun* run = block->GetCharRun(i);
      out << " {" << run->m_EndPosition << ',' << run->Font.GetValue() << ',' << run->Size.GetValue() << ','
          << static_cast<int>(run->Style.GetValue()) << ',' << static_cast<int>(run->Color.GetValue()) << '}';
    }
    out << " paras";
    for (int i = 0; i < block->GetParaRunCount(); ++i) {
      const CParaRun* run = block->GetParagraphRun(i);
      out << " {" << run->m_EndPosition << ',' << static_cast<int>(run->HAlign.GetValue()) << ','
          << run->LeftInd.GetValue() << '}';
    }
    out << " bg " << static_cast<int>(block->TextBkgnd.GetValue()) << '\n';
  }
  const CCharRun& defaults = m_document->m_Drawing.m_DefaultCharRun;
  out << "default {" << defaults.Font.GetValue() << ',' << defaults.Size.GetValue() << ','
      << static_cast<int>(defaults.Style.GetValue()) << ',' << static_cast<int>(defaults.Color.GetValue()) << "}\n";
  return out.str();
}

}  // namespace outline_editor_support
