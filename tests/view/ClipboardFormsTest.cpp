// Which paste worker the clipboard's contents reach under each Paste
// command, pictures pasted as one undoable step, a clipboard that cannot
// be opened, a paste under a drag from the same document, and text moving
// between the in-place editor and the map through the clipboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/CCharRun.h"
#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "document/DocumentServices.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/picture/CVectorPictureObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/GlobalMemory.h"
#include "platform/gdi/CMetaFileDC.h"
#include "platform/ui/CCmdUI.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/WinMetaFile.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "tests/view/HyperlinkSupport.h"
#include "view/interaction/CRichEditEx.h"

namespace {

HGLOBAL Block(const std::string& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!bytes.empty()) {
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
  }
  return block;
}

// A 32-bit bitmap of width by height pixels.
HBITMAP MakeBitmap(int width, int height) {
  std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * height, 0x336699);
  return CreateBitmap(width, height, 1, 32, pixels.data());
}

// An enhanced metafile framed 40 by 20 mm.
HENHMETAFILE MakeEnhMetafile() {
  CMetaFileDC recorder;
  const RECT frame{0, 0, 4000, 2000};
  recorder.CreateEnhanced(nullptr, nullptr, &frame, nullptr);
  recorder.Rectangle(0, 0, 100, 50);
  return recorder.CloseEnhanced();
}

void AddBitmap(COleDataSource& source) {
  STGMEDIUM medium;
  medium.tymed = TYMED_GDI;
  medium.hBitmap = MakeBitmap(30, 20);
  source.CacheData(CF_BITMAP, &medium);
}

void AddEnhMetafile(COleDataSource& source) {
  STGMEDIUM medium;
  medium.tymed = TYMED_ENHMF;
  medium.hEnhMetaFile = MakeEnhMetafile();
  source.CacheData(CF_ENHMETAFILE, &medium);
}

// The same picture as a Windows metafile only, which the clipboard also
// hands over as an enhanced one.
void AddWindowsMetafile(COleDataSource& source) {
  HENHMETAFILE enhanced = MakeEnhMetafile();
  std::vector<BYTE> bits(GetWinMetaFileBits(enhanced, 0, nullptr, MM_ANISOTROPIC, nullptr));
  GetWinMetaFileBits(enhanced, static_cast<UINT>(bits.size()), bits.data(), MM_ANISOTROPIC, nullptr);
  DeleteEnhMetaFile(enhanced);
  const METAFILEPICT picture{MM_ANISOTROPIC, 4000, 2000, SetMetaFileBitsEx(static_cast<UINT>(bits.size()), bits.data())};
  STGMEDIUM medium;
  medium.tymed = TYMED_MFPICT;
  medium.hGlobal = Block(std::string(reinterpret_cast<const char*>(&picture), sizeof picture));
  source.CacheData(CF_METAFILEPICT, &medium);
}

void AddText(COleDataSource& source) { source.CacheGlobalData(CF_TEXT, Block(std::string("pasted\0", 7))); }

// A bitmap offered only as a block, which no bitmap worker takes.
void AddBitmapBlock(COleDataSource& source) { source.CacheGlobalData(CF_BITMAP, Block("pixels")); }

// The drag record of a main window whose drag started in startView.
class DragApplication : public IDocumentApplication {
 public:
  int GetOpeningState() override { return 0; }
  void RegisterOpenDocument(CPlexarDoc*) override {}
  void UnregisterDocument(CPlexarDoc*) override {}
  int GetDocumentCount() override { return 0; }
  CDocument* GetDocument(int) override { return nullptr; }
  IFontNameBox* GetFontNameCombo() override { return nullptr; }
  const CPrinterMetrics& GetPrinterMetrics() override { return metrics; }
  void SerializeFileList(CArchive&) override {}
  CMapDragState* GetMapDragState() override { return &drag; }
  CPrinterMetrics metrics;
  CMapDragState drag;
};

class ClipboardForms : public link_support::LinkFixture {
 protected:
  void TearDown() override {
    m_view->EndTextEdit(FALSE, FALSE);
    COleDataSource::ClearClipboard();
    link_support::LinkFixture::TearDown();
  }
  void Offer(const std::vector<std::function<void(COleDataSource&)>>& forms) {
    auto* source = new COleDataSource;
    for (const auto& add : forms) add(*source);
    source->SetClipboard();
    source->InternalRelease();
  }
  // The bytes of a copy of a box, as "Plexar Drawing".
  std::string NativeCopy() {
    CShapeObject* box = AddBox(m_root, 500, 500);
    SelectOnly(box);
    m_view->OnEditCopy();
    COleDataObject data;
    data.AttachClipboard();
    HGLOBAL block = data.GetGlobalData(static_cast<CLIPFORMAT>(CPlexarDoc::GetDrawingClipboardFormat()));
    std::string bytes(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    m_view->ClearSelection(-1);
    return bytes;
  }
  // The centre of the client area in page units.
  CDoublePoint ClientCentre() {
    CRect client;
    m_view->GetClientRect(&client);
    CDoublePoint point(client.Width() * 0.5, client.Height() * 0.5);
    m_context->DeviceToPagePoint(point);
    return point;
  }
  // The context menu asked for at a client point.
  void ContextMenuAt(CPoint client) {
    m_view->ClientToScreen(&client);
    m_view->m_ptContextMenu = client;
  }
  // A box at (x, x) holding text in one character run.
  CShapeObject* AddTopicText(const char* text, double x) {
    CShapeObject* shape = AddBox(m_root, x, x);
    auto* block = dynamic_cast<CTextBlock*>(shape->GetTextBlock(0));
    block->TheText.SetText(CString(text));
    auto* run = new CCharRun;
    run->m_EndPosition = static_cast<int>(std::strlen(text));
    run->Size.SetValue(12);
    block->m_Character.Add(run);
    shape->SetShowText(1);
    return shape;
  }
  CMapObject* Selected(int index) { return (*m_view->GetSelection())[index]->m_pObject; }
  static CString TextOf(CMapObject* shape) {
    auto* block = dynamic_cast<CTextBlock*>(shape->GetTextBlock(0));
    return block != nullptr ? block->GetText() : CString("<no text>");
  }
};

// What a paste made: the kind of the one new object, "none", or
// "editor" for text that went into the open editor.
enum class Made { None, Native, Raster, Vector, TextBox, Editor };

TEST_F(ClipboardForms, EachCommandReachesTheWorkerItsOrderOfFormatsChooses) {
  const std::string native = NativeCopy();
  const CLIPFORMAT drawing = static_cast<CLIPFORMAT>(CPlexarDoc::GetDrawingClipboardFormat());
  auto addNative = [&](COleDataSource& source) { source.CacheGlobalData(drawing, Block(native)); };
  enum Command { Paste, PasteAtPointer, PasteWhileEditing };
  struct Case {
    const char* name;
    std::vector<std::function<void(COleDataSource&)>> forms;
    Command command;
    Made made;
  };
  const Case cases[] = {
      {"native beats a bitmap", {AddBitmap, addNative}, Paste, Made::Native},
      {"native beats a bitmap at the pointer", {AddBitmap, addNative}, PasteAtPointer, Made::Native},
      {"bitmap", {AddBitmap}, Paste, Made::Raster},
      {"bitmap at the pointer", {AddBitmap}, PasteAtPointer, Made::Raster},
      {"bitmap before text", {AddText, AddBitmap}, Paste, Made::Raster},
      {"enhanced metafile", {AddEnhMetafile}, Paste, Made::Vector},
      {"enhanced metafile at the pointer", {AddEnhMetafile}, PasteAtPointer, Made::Vector},
      {"windows metafile", {AddWindowsMetafile}, Paste, Made::Vector},
      {"text", {AddText}, Paste, Made::TextBox},
      {"text at the pointer", {AddText}, PasteAtPointer, Made::TextBox},
      // A bitmap no worker can take: Paste goes on to the text, the
      // context menu's Paste tries only an embedded object after it.
      {"unusable bitmap then text", {AddBitmapBlock, AddText}, Paste, Made::TextBox},
      {"unusable bitmap then text at the pointer", {AddBitmapBlock, AddText}, PasteAtPointer, Made::None},
      {"text while editing", {AddBitmap, AddText}, PasteWhileEditing, Made::Editor},
      {"bitmap while editing", {AddBitmap}, PasteWhileEditing, Made::Raster},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    // Text pasted with a shape selected would go into that shape's text.
    m_view->ClearSelection(-1);
    CShapeObject* edited = nullptr;
    if (each.command == PasteWhileEditing) {
      edited = AddBox(m_root, 900, 900);
      ASSERT_TRUE(m_view->BeginTextEdit(edited, nullptr, 0, 0));
    }
    Offer(each.forms);
    const int members = m_root->GetMemberCount();
    const int steps = UndoSteps();
    if (each.command == PasteAtPointer) {
      ContextMenuAt(CPoint(40, 30));
      m_view->OnPasteAtPointer();
    } else {
      m_view->OnEditPaste();
    }
    if (edited != nullptr && each.made == Made::Editor) {
      EXPECT_EQ(m_root->GetMemberCount(), members);
      CString text;
      m_view->m_pTextEditor->GetWindowText(text);
      EXPECT_STREQ(text, "pasted");
      m_view->EndTextEdit(FALSE, FALSE);
      continue;
    }
    if (each.made == Made::TextBox) {
      // The text box made for the text is left open for editing.
      ASSERT_EQ(m_root->GetMemberCount(), members + 1);
      EXPECT_EQ(static_cast<CMapObject*>(m_view->m_pEditedShape), m_root->GetMember(members));
      m_view->EndTextEdit(TRUE, FALSE);
    }
    EXPECT_EQ(m_view->IsEditingText(), FALSE);
    if (each.made == Made::None) {
      EXPECT_EQ(m_root->GetMemberCount(), members);
      EXPECT_EQ(UndoSteps(), steps);
      continue;
    }
    ASSERT_EQ(m_root->GetMemberCount(), members + 1);
    CMapObject* pasted = m_root->GetMember(members);
    ASSERT_EQ(m_view->GetSelectionCount(), 1);
    EXPECT_EQ(Selected(0), pasted);
    switch (each.made) {
      case Made::Native:
        EXPECT_EQ(pasted->GetType(), 2);
        EXPECT_STREQ(TextOf(pasted), "");
        break;
      case Made::Raster: EXPECT_NE(dynamic_cast<CRasterPictureObject*>(pasted), nullptr); break;
      case Made::Vector: EXPECT_NE(dynamic_cast<CVectorPictureObject*>(pasted), nullptr); break;
      case Made::TextBox: EXPECT_STREQ(TextOf(pasted), "pasted"); break;
      default: break;
    }
    EXPECT_EQ(UndoSteps(), steps + 1);
  }
}

TEST_F(ClipboardForms, PasteIsEnabledForAPictureAlone) {
  struct Case {
    const char* name;
    std::vector<std::function<void(COleDataSource&)>> forms;
    bool enabled;
  };
  const Case cases[] = {
      {"bitmap", {AddBitmap}, true},
      {"enhanced metafile", {AddEnhMetafile}, true},
      {"windows metafile", {AddWindowsMetafile}, true},
      {"text", {AddText}, true},
      {"nothing", {}, false},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    Offer(each.forms);
    for (const auto update : {&CPlexarView::OnUpdateEditPaste, &CPlexarView::OnUpdateEditPasteSpecial}) {
      CCmdUI ui;
      ui.m_nID = 57637;
      (m_view->*update)(&ui);
      EXPECT_EQ(ui.IsEnabled() != FALSE, each.enabled);
    }
  }
}

TEST_F(ClipboardForms, PicturesArePlacedAtThePastePointAndUndoneInOneStep) {
  // The same picture as a bitmap and a metafile, one paste each.
  Offer({AddBitmap});
  const int members = m_root->GetMemberCount();
  const int steps = UndoSteps();
  m_view->OnEditPaste();
  ASSERT_EQ(m_root->GetMemberCount(), members + 1);
  auto* raster = dynamic_cast<CRasterPictureObject*>(m_root->GetMember(members));
  ASSERT_NE(raster, nullptr);
  EXPECT_NE(raster->m_Bitmap, nullptr);
  const CDoublePoint centre = ClientCentre();
  EXPECT_NEAR(raster->m_Cells.OriginX.GetValue(), centre.x, 0.5);
  EXPECT_NEAR(raster->m_Cells.OriginY.GetValue(), centre.y, 0.5);
  // 30 by 20 pixels at the page's resolution.
  EXPECT_NEAR(raster->m_Cells.Width.GetValue(), std::trunc(30 / m_context->GetPixelsPerTenthMmX()), 1e-9);
  EXPECT_NEAR(raster->m_Cells.Height.GetValue(), std::trunc(20 / m_context->GetPixelsPerTenthMmY()), 1e-9);
  EXPECT_NE(raster->GetObjectId(), 0);

  Offer({AddEnhMetafile});
  m_view->OnEditPaste();
  ASSERT_EQ(m_root->GetMemberCount(), members + 2);
  auto* vector = dynamic_cast<CVectorPictureObject*>(m_root->GetMember(members + 1));
  ASSERT_NE(vector, nullptr);
  EXPECT_NE(vector->m_Metafile, nullptr);
  EXPECT_NEAR(vector->m_Cells.Width.GetValue(), 400, 1e-9);  // 40 mm
  EXPECT_NEAR(vector->m_Cells.Height.GetValue(), 200, 1e-9);
  EXPECT_NEAR(vector->m_Cells.OriginX.GetValue(), centre.x, 0.5);
  EXPECT_NE(vector->GetObjectId(), raster->GetObjectId());
  EXPECT_EQ(UndoSteps(), steps + 2);

  m_document->Undo();
  EXPECT_EQ(m_root->GetMemberCount(), members + 1);
  EXPECT_EQ(m_root->GetMember(members), raster);
  m_document->Undo();
  EXPECT_EQ(m_root->GetMemberCount(), members);
}

TEST_F(ClipboardForms, AClipboardThatCannotBeOpenedIsReportedAndChangesNothing) {
  CShapeObject* box = AddBox(m_root, 500, 500);
  SelectOnly(box);
  Offer({AddBitmap});
  m_driver.HoldClipboard(true);
  const int members = m_root->GetMemberCount();
  const int steps = UndoSteps();
  m_view->OnEditPaste();
  ContextMenuAt(CPoint(40, 30));
  m_view->OnPasteAtPointer();
  EXPECT_EQ(m_prompt.shown.size(), 2u);
  EXPECT_EQ(m_root->GetMemberCount(), members);
  EXPECT_EQ(UndoSteps(), steps);
  ASSERT_EQ(m_view->GetSelectionCount(), 1);
  EXPECT_EQ(Selected(0), box);
  m_driver.HoldClipboard(false);
}

TEST_F(ClipboardForms, UnderADragFromTheSameDocumentANativePasteAddsToTheDragsStep) {
  NativeCopy();
  DragApplication application;
  IDocumentApplication* previous = SetDocumentApplication(&application);
  CUndoList* undo = m_document->m_Drawing.GetUndoList();
  const int members = m_root->GetMemberCount();

  // No drag: a step of its own.
  int steps = UndoSteps();
  m_view->OnEditPaste();
  EXPECT_EQ(UndoSteps(), steps + 1);
  EXPECT_EQ(undo->GetOpenStep(), nullptr);

  // A drag from a view of this document: the paste opens no step itself
  // and records into the one the drag holds open, closing nothing.
  application.drag.startView = m_view;
  steps = UndoSteps();
  m_view->OnEditPaste();
  EXPECT_EQ(UndoSteps(), steps);
  EXPECT_EQ(undo->GetOpenStep(), nullptr);
  m_document->BeginUndoStep();
  m_view->OnEditPaste();
  ASSERT_NE(undo->GetOpenStep(), nullptr);
  const std::vector<int> codes = OpenStepCodes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), UndoRemoveObjects), codes.end());
  EXPECT_TRUE(m_document->EndUndoStep());
  EXPECT_EQ(UndoSteps(), steps + 1);
  EXPECT_EQ(m_root->GetMemberCount(), members + 3);
  m_document->Undo();
  EXPECT_EQ(m_root->GetMemberCount(), members + 2);
  SetDocumentApplication(previous);
}

TEST_F(ClipboardForms, TextCopiedInTheEditorPastesAsATextBoxAndIntoAnotherEditor) {
  CShapeObject* source = AddTopicText("copy this text", 500);
  ASSERT_TRUE(m_view->BeginTextEdit(source, nullptr, 0, 0));
  m_view->m_pTextEditor->SetSel(5, 9);
  m_view->OnEditCopy();
  m_view->EndTextEdit(TRUE, FALSE);

  // Into the map: a new text box.
  m_view->ClearSelection(-1);
  const int members = m_root->GetMemberCount();
  m_view->OnEditPaste();
  ASSERT_EQ(m_root->GetMemberCount(), members + 1);
  EXPECT_STREQ(TextOf(m_root->GetMember(members)), "this");

  // Into another topic's editor, at its caret.
  CShapeObject* other = AddTopicText("ab", 900);
  ASSERT_TRUE(m_view->BeginTextEdit(other, nullptr, 0, 0));
  m_view->m_pTextEditor->SetSel(1, 1);
  m_view->OnEditPaste();
  CString text;
  m_view->m_pTextEditor->GetWindowText(text);
  EXPECT_STREQ(text, "athisb");
  EXPECT_EQ(m_root->GetMemberCount(), members + 2);
  m_view->EndTextEdit(TRUE, FALSE);
  EXPECT_STREQ(TextOf(other), "athisb");
}

TEST_F(ClipboardForms, TextPastedIntoTheEditorIsReadInItsLocalesCodePage) {
  CShapeObject* topic = AddTopicText("ab", 900);
  ASSERT_TRUE(m_view->BeginTextEdit(topic, nullptr, 0, 0));
  m_view->m_pTextEditor->SetSel(1, 1);
  // Three Cyrillic letters in code page 1251, offered with a Russian locale.
  Offer({[](COleDataSource& source) {
           source.CacheGlobalData(CF_TEXT, Block("\xc6\xf3\xea"));
           source.CacheGlobalData(CF_LOCALE, Block(std::string("\x19\x04\0\0", 4)));
         }});
  m_view->OnEditPaste();
  EXPECT_STREQ(m_view->m_pTextEditor->GetTextByCharset(), "a\xc6\xf3\xea" "b");
  // Letters of code page 1251, not the 1252 ones of the same bytes.
  m_view->m_pTextEditor->SetSel(1, 4);
  CHARFORMAT format{};
  format.cbSize = sizeof format;
  m_view->m_pTextEditor->GetSelectionCharFormat(format);
  EXPECT_EQ(format.bCharSet, RUSSIAN_CHARSET);
}

}  // namespace
