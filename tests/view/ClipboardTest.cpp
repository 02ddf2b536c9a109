// The map view's clipboard commands: copies pasted back as new objects in
// one undo step, damaged native data refused without a change, CF_TEXT
// without a terminator, Duplicate's offset and order, and the update
// handlers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "core/CDrawing.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "document/LoadText.h"
#include "objects/mapobject/RowUndoRecords.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/GlobalMemory.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "tests/view/HyperlinkSupport.h"
#include "tests/view/UndoRecordsSupport.h"

namespace {

// The block holds exactly the bytes of the string, with no terminator added, so its size is the
// length of the data. An empty string gives a block of no bytes, which is not locked because there
// is nothing to copy into it.
HGLOBAL ClipboardBlock(const std::string& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!bytes.empty()) {
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
  }
  return block;
}

// Puts one block of data on the clipboard as this process's source.
void Offer(CLIPFORMAT format, const std::string& bytes) {
  // The source is made on the heap because the clipboard goes on using it after this function
  // returns. The release at the end gives up only the reference held here.
  auto* source = new COleDataSource;
  source->CacheGlobalData(format, ClipboardBlock(bytes));
  source->SetClipboard();
  source->InternalRelease();
}

using undo_records::ControlRecordsOfLastStep;

class Clipboard : public link_support::LinkFixture {
 protected:
  void TearDown() override {
    // The clipboard outlives a single test, so data left on it would still be there for the next
    // one to paste.
    COleDataSource::ClearClipboard();
    link_support::LinkFixture::TearDown();
  }
  // The index counts from 0 in the order of selection and is not checked here, so it must be below
  // the selection count.
  CMapObject* Selected(int index) { return (*m_view->GetSelection())[index]->m_pObject; }
  // The bytes of the "Plexar Drawing" data on the clipboard.
  std::string NativeBytes() {
    COleDataObject data;
    data.AttachClipboard();
    HGLOBAL block = data.GetGlobalData(static_cast<CLIPFORMAT>(CPlexarDoc::GetDrawingClipboardFormat()));
    // With no native data on the clipboard the result is empty, which the tests use as the sign
    // that a copy put nothing there.
    if (block == nullptr) return std::string();
    // The data is binary and may hold zero bytes, so its length comes from the block's size. The
    // block belongs to the caller after GetGlobalData and is freed once the string has its own
    // copy.
    std::string bytes(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    return bytes;
  }
  // Runs one update handler on a fresh command item that carries only the id, as the framework
  // would before showing a menu, and reads back whether the handler left the item enabled.
  bool Enabled(void (CPlexarView::*update)(CCmdUI*), UINT id) {
    CCmdUI ui;
    ui.m_nID = id;
    (m_view->*update)(&ui);
    return ui.IsEnabled() != FALSE;
  }
};

TEST_F(Clipboard, CopyAndPasteAddsNewSelectedObjectsAsOneStepThatUndoTakesBack) {
  CShapeObject* box = AddBox(m_root, 500, 500);
  SelectOnly(box);
  m_view->OnEditCopy();
  ASSERT_FALSE(NativeBytes().empty());
  EXPECT_TRUE(Enabled(&CPlexarView::OnUpdateEditPaste, 57637));

  // Counted after the copy, so the differences below come from the paste alone.
  const int members = m_root->GetMemberCount();
  const int steps = UndoSteps();
  m_view->OnEditPaste();
  EXPECT_TRUE(m_prompt.shown.empty());
  ASSERT_EQ(m_root->GetMemberCount(), members + 1);
  // New members go to the end of the group, so the old count is the index of the first one added.
  CMapObject* pasted = m_root->GetMember(members);
  EXPECT_NE(pasted, box);
  EXPECT_NE(pasted->GetObjectId(), box->GetObjectId());
  ASSERT_EQ(m_view->GetSelectionCount(), 1);
  EXPECT_EQ(Selected(0), pasted);
  EXPECT_EQ(UndoSteps(), steps + 1);

  m_document->Undo();
  EXPECT_EQ(m_root->GetMemberCount(), members);
  // Undo has to take away the copy and not the source: the last member is the original box again.
  EXPECT_EQ(m_root->GetMember(members - 1), box);
}

TEST_F(Clipboard, CutCopiesThenDeletesTheSelection) {
  CShapeObject* box = AddBox(m_root, 500, 500);
  SelectOnly(box);
  const int members = m_root->GetMemberCount();
  EXPECT_TRUE(Enabled(&CPlexarView::OnUpdateEditCut, 57635));
  m_view->OnEditCut();
  EXPECT_EQ(m_root->GetMemberCount(), members - 1);
  // The data has to stay on the clipboard after the object it came from has left the drawing. The
  // paste that follows brings the count from members - 1 back to members.
  EXPECT_FALSE(NativeBytes().empty());
  m_view->OnEditPaste();
  EXPECT_EQ(m_root->GetMemberCount(), members);
}

TEST_F(Clipboard, DamagedNativeDataChangesNothingAndIsReported) {
  CShapeObject* box = AddBox(m_root, 500, 500);
  SelectOnly(box);
  m_view->OnEditCopy();
  const std::string good = NativeBytes();
  ASSERT_GT(good.size(), 16u);
  const CLIPFORMAT format = static_cast<CLIPFORMAT>(CPlexarDoc::GetDrawingClipboardFormat());

  // Each cut keeps the front part of good data. A cut longer than the data would return all of it,
  // undamaged, so the largest one needs a native copy of more than 200 bytes.
  std::vector<std::string> damaged;
  // Cut inside the header, the carrier's record and its first child.
  for (size_t cut : {size_t{0}, size_t{2}, size_t{4}, size_t{9}, size_t{40}, size_t{200}})
    damaged.push_back(good.substr(0, cut));
  // Counts and lengths that promise more than there is.
  damaged.push_back(good.substr(0, 4) + std::string(64, '\xff'));

  const int members = m_root->GetMemberCount();
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i) + ", " + std::to_string(damaged[i].size()) + " bytes");
    // Every case starts from the same state: the box alone selected and no message shown. A
    // refused paste must leave that selection as it was, and clearing the messages lets the check
    // below ask for exactly one per case.
    SelectOnly(box);
    m_prompt.shown.clear();
    const int steps = UndoSteps();
    Offer(format, damaged[i]);
    m_view->OnEditPaste();
    EXPECT_EQ(m_root->GetMemberCount(), members);
    EXPECT_EQ(UndoSteps(), steps);
    ASSERT_EQ(m_view->GetSelectionCount(), 1);
    EXPECT_EQ(Selected(0), box);
    EXPECT_EQ(m_prompt.shown.size(), 1u);
  }
}

TEST_F(Clipboard, PasteInPlacePutsTheCopyWhereTheSourceWas) {
  CShapeObject* box = AddBox(m_root, 700, 400);
  SelectOnly(box);
  m_view->OnEditCopy();
  const int members = m_root->GetMemberCount();
  m_view->OnEditPasteInPlace();
  ASSERT_EQ(m_root->GetMemberCount(), members + 1);
  CMapObject* pasted = m_root->GetMember(members);
  // The source has not moved, so its own origin serves as the expected place, to within one unit.
  EXPECT_NEAR(pasted->m_Cells.OriginX.GetValue(), box->m_Cells.OriginX.GetValue(), 1.0);
  EXPECT_NEAR(pasted->m_Cells.OriginY.GetValue(), box->m_Cells.OriginY.GetValue(), 1.0);
  EXPECT_EQ(Selected(0), pasted);
}

// What leaves a drawing is at scale 1; a drawing of scale 2 takes it in at
// twice the size, centred where the paste puts it.
TEST_F(Clipboard, PastedObjectsTakeTheDrawingScale) {
  CShapeObject* box = AddBox(m_root, 700, 400);
  const double width = box->m_Cells.Width.GetValue();
  const double height = box->m_Cells.Height.GetValue();
  SelectOnly(box);
  m_view->OnEditCopy();
  // The scale changes only after the copy, so the data was written at scale 1 and the doubling
  // must happen on the way in.
  CDoubleCell* scale = m_document->GetDrawing()->GetScaleCell();
  scale->SetDouble(2.0);

  CRect client;
  m_view->GetClientRect(&client);
  // The middle of the window is first taken in device pixels, then turned into a page point in
  // place. That is where an ordinary paste centres the copy.
  CDoublePoint middle(client.Width() * 0.5, client.Height() * 0.5);
  m_view->GetPageContext()->DeviceToPagePoint(middle);
  struct Case {
    const char* name;
    void (CPlexarView::*paste)();
    CDoublePoint centre;
  };
  // Paste in Place doubles the position along with the size: the box at (700, 400) comes back at
  // (1400, 800).
  const Case cases[] = {
      {"Paste", &CPlexarView::OnEditPaste, middle},
      {"Paste in Place", &CPlexarView::OnEditPasteInPlace, CDoublePoint(1400, 800)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counted anew for each case, because the copy made by the previous one stays in the drawing.
    const int members = m_root->GetMemberCount();
    (m_view->*c.paste)();
    ASSERT_EQ(m_root->GetMemberCount(), members + 1);
    CMapObject* pasted = m_root->GetMember(members);
    EXPECT_DOUBLE_EQ(pasted->m_Cells.Width.GetValue(), 2 * width);
    EXPECT_DOUBLE_EQ(pasted->m_Cells.Height.GetValue(), 2 * height);
    EXPECT_NEAR(pasted->m_Cells.OriginX.GetValue(), c.centre.x, 1.0);
    EXPECT_NEAR(pasted->m_Cells.OriginY.GetValue(), c.centre.y, 1.0);
  }
  scale->SetDouble(1.0);
}

TEST_F(Clipboard, TextWithoutTerminatorIsReadToTheEndOfItsBlock) {
  // The block is three bytes long and lacks the zero that normally ends CF_TEXT, so only its size
  // tells the reader where to stop.
  Offer(CF_TEXT, "abc");
  const int members = m_root->GetMemberCount();
  m_view->ClearSelection(-1);
  m_view->OnEditPaste();
  ASSERT_EQ(m_root->GetMemberCount(), members + 1);
  auto* box = dynamic_cast<CShapeObject*>(m_root->GetMember(members));
  ASSERT_NE(box, nullptr);
  auto* block = dynamic_cast<CTextBlock*>(box->GetTextBlock(0));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->GetText().Str(), "abc");
}

TEST_F(Clipboard, DuplicateOffsetsTheCopiesAndSelectsThemInTheSourcesOrder) {
  CShapeObject* first = AddBox(m_root, 500, 500);
  CShapeObject* second = AddBox(m_root, 900, 500);
  EXPECT_FALSE(Enabled(&CPlexarView::OnUpdateEditDuplicate, 32820));
  m_view->ClearSelection(-1);
  // The second box is selected first, so the order of selection is the reverse of the order in the
  // group. This tells apart copies that follow the selection from copies that follow the group.
  m_view->AddToSelection(second, 1, 1);
  m_view->AddToSelection(first, 1, 1);
  EXPECT_TRUE(Enabled(&CPlexarView::OnUpdateEditDuplicate, 32820));
  const int members = m_root->GetMemberCount();
  const int steps = UndoSteps();
  m_view->OnEditDuplicate();
  ASSERT_EQ(m_root->GetMemberCount(), members + 2);
  ASSERT_EQ(m_view->GetSelectionCount(), 2);
  CMapObject* copyOfSecond = Selected(0);
  CMapObject* copyOfFirst = Selected(1);
  // Copies move by 33 units on both axes, so a source at (900, 500) gets its copy at (933, 533).
  EXPECT_NEAR(copyOfSecond->m_Cells.OriginX.GetValue() - second->m_Cells.OriginX.GetValue(), 33.0, 1e-6);
  EXPECT_NEAR(copyOfSecond->m_Cells.OriginY.GetValue() - second->m_Cells.OriginY.GetValue(), 33.0, 1e-6);
  EXPECT_NEAR(copyOfFirst->m_Cells.OriginX.GetValue() - first->m_Cells.OriginX.GetValue(), 33.0, 1e-6);
  // Two copies still make one undo step, so a single Undo removes both.
  EXPECT_EQ(UndoSteps(), steps + 1);
  m_document->Undo();
  EXPECT_EQ(m_root->GetMemberCount(), members);
}

TEST_F(Clipboard, DuplicateRecordsWhereTheCopiesControlPointsWent) {
  CShapeObject* source = AddBox(m_root, 500, 500);
  CControlRow* row = CMapObject::CreateControlRow();
  row->X.SetDouble(20);
  row->Y.SetDouble(30);
  source->AddControlRow(row);
  m_view->ClearSelection(-1);
  m_view->AddToSelection(source, 1, 1);
  m_view->OnEditDuplicate();
  ASSERT_EQ(m_view->GetSelectionCount(), 1);
  CMapObject* copy = Selected(0);
  ASSERT_NE(copy, source);
  CDoublePoint expected;
  // The expected place is worked out with the copy's own transform, so it already includes the
  // offset that Duplicate applied. A record holding the source's position would fail.
  copy->LocalToWorld(&expected, CDoublePoint(20, 30));
  const auto records = ControlRecordsOfLastStep(m_document->m_Drawing.GetUndoList());
  // The control point's own record and the view's, both of the copy's
  // only control point where the copy has it.
  ASSERT_FALSE(records.empty());
  // Inside the loop, row is the index stored in the record and hides the control row pointer
  // declared above.
  for (const auto& [target, row, point] : records) {
    EXPECT_EQ(target, copy);
    EXPECT_EQ(row, 0);
    EXPECT_NEAR(point.x, expected.x, 1e-6);
    EXPECT_NEAR(point.y, expected.y, 1e-6);
  }
}

}  // namespace
