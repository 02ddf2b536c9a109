// Paste Special and Insert Object: the entries offered for what the
// clipboard holds, native data pasted as itself whatever plain entry was
// chosen, cancelling, failures that warn and change nothing, and the update
// handlers of Paste Special and Copy Object.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "document/LoadText.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/GlobalMemory.h"
#include "platform/shell/ClipboardFormats.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "platform/ui/framework/ole/OleDialogs.h"
#include "resources/resource.h"
#include "tests/view/HyperlinkSupport.h"

namespace {

using Prompt = UiTestDriver::Prompt;
using Formats = std::vector<std::pair<UINT, std::string>>;

const std::string kFailed = "Failed To Create Object";

// The block is exactly as long as the string and gets no closing zero, so "words" makes five bytes
// and the block's size alone marks its end. An empty string makes a block of size zero, which is
// neither locked nor copied into.
HGLOBAL Block(const std::string& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!bytes.empty()) {
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
  }
  return block;
}

// Puts the blocks on the clipboard as one source of this process.
void Offer(const Formats& formats) {
  auto* source = new COleDataSource;
  // Formats go in as the caller lists them, which lets a test offer them in an order unlike the
  // one it expects in the dialog. The block is handed over here and not freed by this function.
  for (const auto& [format, bytes] : formats) source->CacheGlobalData(static_cast<CLIPFORMAT>(format), Block(bytes));
  source->SetClipboard();
  // Gives up a reference to the source, so this has to stay the last use of it.
  source->InternalRelease();
}

UINT DrawingFormat() { return CPlexarDoc::GetDrawingClipboardFormat(); }

// A test fills the clipboard with Offer, queues the dialog's answer with Choose and then calls the
// view's handler, which opens the dialog and so runs that answer. Choose has to come before the
// handler, and m_listed and m_prefilled hold nothing new until the dialog has been up.
class PasteSpecial : public link_support::LinkFixture {
 protected:
  void TearDown() override {
    // The clipboard does not belong to the fixture's document or view, so it is emptied here,
    // while they still exist, and the next test does not find this one's data.
    COleDataSource::ClearClipboard();
    link_support::LinkFixture::TearDown();
  }
  // The "Plexar Drawing" bytes of a copy of a new box.
  std::string NativeCopy() {
    // The new box stays in m_root after the call, so callers take their member counts afterwards.
    // An empty result means that the copy offered no such format.
    CShapeObject* box = AddBox(m_root, 500, 500);
    SelectOnly(box);
    m_view->OnEditCopy();
    COleDataObject data;
    data.AttachClipboard();
    HGLOBAL block = data.GetGlobalData(static_cast<CLIPFORMAT>(DrawingFormat()));
    std::string bytes;
    if (block != nullptr) {
      // The length is passed along because the native bytes may contain zeros, at which a plain C
      // string would stop.
      bytes.assign(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
      GlobalUnlock(block);
      GlobalFree(block);
    }
    // Leaves nothing selected, so that a selection found after a paste was made by the paste.
    m_view->ClearSelection(-1);
    return bytes;
  }
  // Answers the next Paste Special with the entry of that name (nullptr:
  // cancel), keeping the offered names in m_listed.
  void Choose(const char* entry) {
    // The answer runs later, inside the dialog's modal loop, and keeps just the pointer to the
    // name. The text behind entry must still exist then, as the string literals used here do.
    m_driver.AnswerNext(Prompt::ModalDialog, [this, entry](HWND window, const CString&) -> INT_PTR {
      m_listed = AfxGetWindowText(::GetDlgItem(window, kPasteSpecialEntriesField)).Str();
      m_prefilled = AfxGetWindowText(::GetDlgItem(window, kPasteSpecialChoiceField)).Str() + "," +
                    AfxGetWindowText(::GetDlgItem(window, kPasteSpecialLinkField)).Str();
      if (entry == nullptr) return IDCANCEL;
      // Choices count from 1 and every name ends in a newline. In "Plexar Object\nUnformatted
      // Text\n" the first name ends at 13, the next starts at 14 and gets index 2. Whole names are
      // compared, so "Object" does not match "Plexar Object".
      int index = 1;
      for (size_t at = 0, end; (end = m_listed.find('\n', at)) != std::string::npos; at = end + 1, ++index)
        if (m_listed.substr(at, end - at) == entry) {
          ::SetDlgItemInt(window, kPasteSpecialChoiceField, static_cast<UINT>(index), FALSE);
          return IDOK;
        }
      // A missing name fails the test but still closes the dialog, so the handler returns and the
      // test can finish.
      ADD_FAILURE() << entry << " is not offered";
      return IDCANCEL;
    });
  }
  // Calls the update handler directly with a bare CCmdUI that carries just the command id, and
  // reads back the state the handler left in it. No menu has to be opened.
  bool Enabled(void (CPlexarView::*update)(CCmdUI*), UINT id) {
    CCmdUI ui;
    ui.m_nID = id;
    (m_view->*update)(&ui);
    return ui.IsEnabled() != FALSE;
  }
  // The index is not checked here, so callers first assert how many objects are selected.
  CMapObject* Selected(int index) { return (*m_view->GetSelection())[index]->m_pObject; }

  std::string m_listed;
  std::string m_prefilled;
};

TEST_F(PasteSpecial, OffersTheClipboardsFormatsInTheirOrderWithPlainPastingSelected) {
  const std::string native = NativeCopy();
  ASSERT_FALSE(native.empty());
  const UINT embedded = RegisterClipboardFormat("Embedded Object");
  // The list expected below runs the other way round from this one, so a dialog that merely
  // followed the order of offering would fail. The bitmap and object bytes are mere fillers, since
  // the entries are expected for the formats being there.
  Offer({{CF_TEXT, "words"}, {CF_DIB, "x"}, {embedded, "y"}, {DrawingFormat(), native}});
  Choose(nullptr);
  m_view->OnEditPasteSpecial();
  EXPECT_EQ(m_listed, "Plexar Object\nObject\nDevice Independent Bitmap\nUnformatted Text\n");
  // The first field is the 1-based choice, the second the link field: entry 1 with linking off.
  EXPECT_EQ(m_prefilled, "1,0");
}

TEST_F(PasteSpecial, CancellingChangesNothing) {
  Offer({{CF_TEXT, "words"}});
  const int members = m_root->GetMemberCount();
  const int steps = UndoSteps();
  Choose(nullptr);
  m_view->OnEditPasteSpecial();
  // Shows that the dialog really opened. Without this, the unchanged counts below would also pass
  // for a handler that did nothing.
  EXPECT_EQ(m_listed, "Unformatted Text\n");
  EXPECT_EQ(m_root->GetMemberCount(), members);
  EXPECT_EQ(UndoSteps(), steps);
  EXPECT_TRUE(m_prompt.shown.empty());
}

// Whatever plain entry is chosen, the map's own data comes in as itself;
// plain text alone becomes a text box. Either is one undo step and the only
// selection.
TEST_F(PasteSpecial, NativeDataIsPastedAsItselfAndTextAsATextBox) {
  const std::string native = NativeCopy();
  ASSERT_FALSE(native.empty());
  struct Case {
    Formats offered;
    const char* chosen;
    bool textBox;
  };
  // The first two cases offer the same data and differ in the entry chosen, and neither may give a
  // text box. The third has no native data, so the same "Unformatted Text" entry has to make one.
  const Case cases[] = {
      {{{DrawingFormat(), native}, {CF_TEXT, "words"}}, "Unformatted Text", false},
      {{{DrawingFormat(), native}, {CF_TEXT, "words"}}, "Plexar Object", false},
      {{{CF_TEXT, "words"}}, "Unformatted Text", true},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.chosen);
    Offer(each.offered);
    const int members = m_root->GetMemberCount();
    const int steps = UndoSteps();
    Choose(each.chosen);
    m_view->OnEditPasteSpecial();
    EXPECT_TRUE(m_prompt.shown.empty());
    ASSERT_EQ(m_root->GetMemberCount(), members + 1);
    // The pasted object is expected last: with n members before, it is at index n.
    CMapObject* pasted = m_root->GetMember(members);
    ASSERT_EQ(m_view->GetSelectionCount(), 1);
    EXPECT_EQ(Selected(0), pasted);
    EXPECT_EQ(UndoSteps(), steps + 1);
    auto* shape = dynamic_cast<CShapeObject*>(pasted);
    ASSERT_NE(shape, nullptr);
    // The pasted box may have no text block at all, so the pointer is tested before its text is
    // read.
    const bool hasText = shape->m_TextBlock != nullptr && shape->m_TextBlock->GetText() == CString("words");
    EXPECT_EQ(hasText, each.textBox);
    // Takes the paste back, so the next case starts from the same members and one undo is shown to
    // be enough.
    m_document->Undo();
    EXPECT_EQ(m_root->GetMemberCount(), members);
  }
}

// A picture asked for is made from the picture data even when the map's
// own data is there too; data that yields no object warns and changes
// nothing, as does an object no server here can make.
TEST_F(PasteSpecial, WhatCannotBePastedWarnsAndChangesNothing) {
  const std::string native = NativeCopy();
  ASSERT_FALSE(native.empty());
  const UINT embedded = RegisterClipboardFormat("Embedded Object");
  struct Case {
    Formats offered;
    const char* chosen;
  };
  const Case cases[] = {
      {{{DrawingFormat(), native}, {CF_DIB, "not a bitmap"}}, "Device Independent Bitmap"},
      {{{CF_ENHMETAFILE, "not a metafile"}}, "Picture (Enhanced Metafile)"},
      {{{embedded, "no server"}}, "Object"},
      {{{CF_TEXT, ""}}, "Unformatted Text"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.chosen);
    Offer(each.offered);
    // Forgets the messages of the case before, because the check below wants exactly one.
    m_prompt.shown.clear();
    const int members = m_root->GetMemberCount();
    const int steps = UndoSteps();
    // The document's items are counted apart from the members, so an item left behind by a failed
    // paste would show even if no object reached the page.
    const int items = m_document->GetItemCount();
    Choose(each.chosen);
    m_view->OnEditPasteSpecial();
    EXPECT_EQ(m_prompt.Texts(), std::vector<std::string>{kFailed});
    EXPECT_EQ(m_root->GetMemberCount(), members);
    EXPECT_EQ(UndoSteps(), steps);
    EXPECT_EQ(m_document->GetItemCount(), items);
  }
}

TEST_F(PasteSpecial, InsertObjectCannotMakeAnObjectHereAndSaysSo) {
  const int members = m_root->GetMemberCount();
  const int steps = UndoSteps();
  const int items = m_document->GetItemCount();

  // Cancelling comes first and must stay silent, which sets it apart from the failures below that
  // do warn.
  m_driver.AnswerNext(Prompt::ModalDialog, [](HWND, const CString&) -> INT_PTR { return IDCANCEL; });
  m_view->OnInsertObject();
  EXPECT_TRUE(m_prompt.shown.empty());

  // A new object, and one from a file.
  for (const char* fromFile : {"0", "1"}) {
    SCOPED_TRACE(fromFile);
    m_prompt.shown.clear();
    std::string prefilled;
    // Capturing by reference is fine here because the answer runs within OnInsertObject, while
    // prefilled and fromFile are still in scope. If the dialog never opened, prefilled would stay
    // empty and fail the check for "0".
    m_driver.AnswerNext(Prompt::ModalDialog, [&](HWND window, const CString&) -> INT_PTR {
      prefilled = AfxGetWindowText(::GetDlgItem(window, kInsertObjectFromFileField)).Str();
      ::SetDlgItemText(window, kInsertObjectFromFileField, fromFile);
      ::SetDlgItemText(window, kInsertObjectFileField, "/tmp/anything.bin");
      return IDOK;
    });
    m_view->OnInsertObject();
    EXPECT_EQ(prefilled, "0");
    EXPECT_EQ(m_prompt.Texts(), std::vector<std::string>{kFailed});
  }
  // The counts were taken before the cancelled run, so they cover that run and both failed ones
  // together.
  EXPECT_EQ(m_root->GetMemberCount(), members);
  EXPECT_EQ(UndoSteps(), steps);
  EXPECT_EQ(m_document->GetItemCount(), items);
}

TEST_F(PasteSpecial, PasteSpecialIsEnabledForWhatItCanPaste) {
  const std::string native = NativeCopy();
  struct Case {
    Formats offered;
    bool enabled;
  };
  const Case cases[] = {
      {{{DrawingFormat(), native}}, true},
      {{{RegisterClipboardFormat("Plexar Library Object"), "x"}}, true},
      {{{CF_TEXT, "words"}}, true},
      {{{CF_DIB, "x"}}, false},
      {{}, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    Offer(cases[i].offered);
    EXPECT_EQ(Enabled(&CPlexarView::OnUpdateEditPasteSpecial, 57639), cases[i].enabled);
  }
  // Not while text is edited.
  Offer({{CF_TEXT, "words"}});
  CShapeObject* box = AddBox(m_root, 500, 500);
  // Text alone enabled the command in the table above, so its being disabled now comes from the
  // edit in progress.
  ASSERT_TRUE(m_view->BeginTextEdit(box, nullptr, 0, 1));
  EXPECT_FALSE(Enabled(&CPlexarView::OnUpdateEditPasteSpecial, 57639));
  m_view->EndTextEdit(FALSE, TRUE);
}

TEST_F(PasteSpecial, CopyObjectNeedsAnObjectSelectedAsItselfAndNoEdit) {
  CShapeObject* box = AddBox(m_root, 500, 500);
  CShapeObject* other = AddBox(m_root, 900, 500);
  // Both boxes exist but neither has been selected yet.
  EXPECT_FALSE(Enabled(&CPlexarView::OnUpdateCopyObject, 32985));
  SelectOnly(box);
  EXPECT_TRUE(Enabled(&CPlexarView::OnUpdateCopyObject, 32985));
  // Selected through a member picked inside it.
  (*m_view->GetSelection())[0]->m_pFocus = other;
  EXPECT_FALSE(Enabled(&CPlexarView::OnUpdateCopyObject, 32985));
  (*m_view->GetSelection())[0]->m_pFocus = box;
  // The focus is back on the box, which was enabled that way above, so the edit alone accounts for
  // the next result.
  ASSERT_TRUE(m_view->BeginTextEdit(box, nullptr, 0, 1));
  EXPECT_FALSE(Enabled(&CPlexarView::OnUpdateCopyObject, 32985));
  m_view->EndTextEdit(FALSE, TRUE);
}

}  // namespace
