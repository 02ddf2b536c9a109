// The map view's Format Text command: the text format sheet filled from the
// text being formatted, the changed attributes applied as undoable actions
// (to the edited range, or to the whole text of every selected object) and
// copied into the drawing's default text formats.
#include <memory>
#include <string>

#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CFontEntry.h"
#include "core/CPageContext.h"
#include "core/CParaRun.h"
#include "core/CUndoAction.h"
#include "core/CellStates.h"
#include "core/FormatRecords.h"
#include "core/GeometryHelpers.h"
#include "core/TextFormatChanges.h"
#include "dialogs/CTextSheet.h"
#include "dialogs/DialogCreation.h"
#include "document/CPlexarDoc.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "objects/shape/TextBlockUndo.h"
#include "platform/base/CRtfDocument.h"
#include "platform/base/RtfStream.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "resources/resource.h"
#include "view/interaction/CRichEditEx.h"
#include "view/mapview/CPlexarView.h"

namespace {

// Runs one modal property sheet in two ways. While text is being edited, the pages are filled from
// the editor's selection and the edited shape; otherwise from the first selected object that has a
// text block, or from the drawing's defaults. On OK, each page's changed mask decides what is
// applied, so untouched attributes stay as they are. Text changes are wrapped in action records
// and handed to the document, while a bare caret only gets an insertion format. The same masks
// then update the drawing's defaults. In-place editing has to end before the actions run and is
// reopened afterwards.
constexpr int kPaletteSize = 256;
// Tenths of a millimetre in a point, and points in a tenth of a millimetre.
constexpr double kTenthMmPerPoint = 3.5277777777777777;
constexpr double kPointsPerTenthMm = 0.28346456692913385;
constexpr double kTwipsPerInch = 1440.0;

// Each CFM_ style bit has the same value as its CFE_ counterpart, so this one constant can cut the
// styles out of both a mask and an effects word.
constexpr DWORD kEffectBits = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
constexpr DWORD kFaceMask = CFM_FACE | CFM_CHARSET;

// The Font page's style states and their changed bits and effects.
struct StyleField {
  // The state is 1 for on, 0 for off and 2 for a selection that mixes both. The pointer to member
  // lets one loop handle the four styles.
  int CFontPage::*state;
  DWORD changed;
  DWORD effect;
};
constexpr StyleField kStyles[4] = {{&CFontPage::m_Bold, CFontPage::ChangedBold, CFE_BOLD},
                                   {&CFontPage::m_Italic, CFontPage::ChangedItalic, CFE_ITALIC},
                                   {&CFontPage::m_Underline, CFontPage::ChangedUnderline, CFE_UNDERLINE},
                                   {&CFontPage::m_Strikeout, CFontPage::ChangedStrikeout, CFE_STRIKEOUT}};

void ShowOutOfMemory() { AfxMessageBox(IDS_OUT_OF_MEMORY, MB_OK | MB_ICONEXCLAMATION); }

// 1 and 2 stand for themselves; anything else is the first choice, 0.
int AlignmentOf(int value) { return value == 1 || value == 2 ? value : 0; }

// Gives null for a null object, for one without a text block and for a block of another class, so
// callers must test the result before using it.
CTextBlock* TextBlockOf(CMapObject* object) {
  return object != nullptr ? dynamic_cast<CTextBlock*>(object->GetTextBlock(0)) : nullptr;
}

// A text block's cells as the default text-block record holds them.
CTextBlockCells CellsOf(const CTextBlock& block) {
  CTextBlockCells cells;
  cells.VAlign.SetValue(block.VerticalAlign.GetValue());
  cells.TopMargin.SetDouble(block.TopMargin.GetValue());
  cells.BottomMargin.SetDouble(block.BottomMargin.GetValue());
  cells.LeftMargin.SetDouble(block.LeftMargin.GetValue());
  cells.RightMargin.SetDouble(block.RightMargin.GetValue());
  cells.TextBkgnd.SetValue(block.TextBkgnd.GetValue());
  return cells;
}

// The editor's text with its formats, to turn its positions (UTF-16 units)
// into positions in the shape's byte text.
CRtfDocument EditorDocument(CRichEditCtrl& editor) {
  std::string bytes;
  EDITSTREAM stream{};
  // The address of a local is enough as the cookie, because StreamOut calls back only while it is
  // running.
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&bytes);
  stream.pfnCallback = [](DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* taken) -> DWORD {
    // The editor delivers the text in pieces, so each one is appended. Reporting the full count as
    // taken and returning 0 keeps the stream going.
    reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(count));
    *taken = count;
    return 0;
  };
  editor.StreamOut(SF_RTF, stream);
  CRtfDocument document;
  RtfStreamIn(bytes, SF_RTF, document);
  return document;
}

// Zero means that the user changed nothing on the three pages. OnFormatText then treats OK like
// Cancel and builds no action.
DWORD ChangedBits(const CTextSheet& sheet) {
  return sheet.m_pFontPage->m_ChangedMask | sheet.m_pParagraphPage->m_ChangedMask | sheet.m_pTextBlockPage->m_ChangedMask;
}

// A guarded cell keeps its value and the page's value is dropped without a message.
void SetUnlessGuarded(CIntCell& cell, int value) {
  if (!cell_states::IsGuarded(cell)) cell.SetValue(value);
}
void SetUnlessGuarded(CDoubleCell& cell, double value) {
  if (!cell_states::IsGuarded(cell)) cell.SetDouble(value);
}

}  // namespace

// Twips times dpi over 1440 gives pixels, dividing by zoom and resolution gives tenths of a
// millimetre, and the constant turns those into points. With 96 dpi and 96/254 pixels per tenth of
// a millimetre, 240 twips at zoom 1 give 12 points, and so do 480 twips at zoom 2.
int CPlexarView::TwipsToPoints(LONG twips) {
  const double dpi = m_pPageContext->GetScreenDpiY();
  return RoundToInt(twips * kPointsPerTenthMm * dpi / kTwipsPerInch / m_pPageContext->GetZoom() /
                    m_pPageContext->GetResolutionY());
}

// The inverse of TwipsToPoints: the editor's text is enlarged with the view, so the zoom
// multiplies here. With the same figures, 12 points at zoom 2 become 480 twips. Both directions
// round to whole numbers.
LONG CPlexarView::PointsToTwips(int points) {
  const double dpi = m_pPageContext->GetScreenDpiY();
  return RoundToInt(points * kTenthMmPerPoint * m_pPageContext->GetZoom() * m_pPageContext->GetResolutionY() *
                    kTwipsPerInch / dpi);
}

void CPlexarView::OnFormatText() {
  CString caption;
  caption.LoadString(IDS_TEXT_PROPERTIES);
  std::unique_ptr<CTextSheet> sheet = CreateDialogOnHeap<CTextSheet>(caption, this, 0u);
  // Covers both a sheet that could not be allocated and one whose pages are missing. The page
  // pointers are used below without further tests.
  if (!sheet || sheet->IsIncomplete()) {
    ShowOutOfMemory();
    return;
  }
  // Takes away the Apply button, so changes arrive only once, through OK. The flag must be set
  // before DoModal creates the sheet.
  sheet->m_psh.dwFlags |= PSH_NOAPPLYNOW;
  CPlexarDoc* document = GetDocument();
  CDrawing& drawing = document->m_Drawing;
  // The palette pointers are static members shared by all instances of the page classes, so they
  // are set anew for this drawing each time before the sheet opens.
  CFontPage::m_pPalette = drawing.GetPalette();
  CTextBlockPage::m_pPalette = drawing.GetPalette();
  sheet->m_pFontPage->m_ColorCount = kPaletteSize;
  sheet->m_pTextBlockPage->m_ColorCount = kPaletteSize;
  CFontPage* font = sheet->m_pFontPage;
  CParagraphPage* paragraph = sheet->m_pParagraphPage;
  CTextBlockPage* textBlock = sheet->m_pTextBlockPage;

  if (m_pEditedShape != nullptr) {
    // Kept in a local because the shape is still needed after EndTextEdit, when the view's own
    // pointer can no longer be relied on to name it.
    CShapeObject* shape = m_pEditedShape;
    long start = 0;
    long end = 0;
    m_pTextEditor->GetSel(start, end);
    CHARFORMAT format{};
    format.cbSize = sizeof(format);
    // The returned mask names the attributes that are uniform over the selection.
    // ReadEditorCharFormat shows the others as mixed or empty.
    format.dwMask = m_pTextEditor->GetSelectionCharFormat(format);
    ReadEditorCharFormat(font, format);
    // The model's runs count bytes, the editor characters.
    const CRtfDocument text = EditorDocument(*m_pTextEditor);
    // Worked out while the editor is still open, since the actions below run after it has been
    // closed and need byte positions.
    const int byteStart = text.BytePosition(static_cast<int>(start));
    const int byteEnd = text.BytePosition(static_cast<int>(end));
    if (CTextBlock* block = TextBlockOf(shape)) {
      const int index = block->FindParagraphRange(byteStart, byteEnd, nullptr);
      // Without a matching paragraph run the page gets a null run, which sets its unit but leaves
      // its values and its valid mask alone.
      ReadParaRunToPage(paragraph, index >= 0 ? block->GetParagraphRun(index) : nullptr);
      const CTextBlockCells cells = CellsOf(*block);
      ReadTextBlockToPage(textBlock, &cells);
    }
    // Nothing is touched before this point, so Cancel needs no clean-up.
    if (sheet->DoModal() == IDOK && ChangedBits(*sheet) != 0) {
      DWORD effects = 0;
      const DWORD mask = MakeCharFormatMask(font, &effects);
      const bool rangeEmpty = start == end;
      // With a bare caret and only font changes there is no text to alter, so the editor stays
      // open and this block is skipped. Paragraph and text block changes need it even at a caret,
      // because they act on the model.
      if (paragraph->m_ChangedMask != 0 || textBlock->m_ChangedMask != 0 || !rangeEmpty) {
        // Paired with EndEditorFormatChange below. Both take editor character positions, while the
        // actions between them take byte positions.
        BeginEditorFormatChange(static_cast<int>(start), static_cast<int>(end));
        // The model is changed only with the editor closed; the actions then work on the shape's
        // own text rather than beside an open copy of it.
        EndTextEdit(FALSE, FALSE);
        if (font->m_ChangedMask != 0 && !rangeEmpty) ApplyCharPage(shape, font, byteStart, byteEnd, mask, effects);
        if (paragraph->m_ChangedMask != 0) ApplyParagraphPage(shape, paragraph, byteStart, byteEnd);
        if (textBlock->m_ChangedMask != 0) ApplyTextBlockPage(shape, textBlock);
        // The point carries a character range, not a place: x is the start and y the end of the
        // selection to reopen with.
        const CPoint range(static_cast<int>(start), static_cast<int>(end));
        BeginTextEdit(shape, &range, 0, 1);
        EndEditorFormatChange(static_cast<int>(start), static_cast<int>(end));
      }
      // Reopening may have left no edited shape, so the view's pointer is tested again before the
      // selection is restored.
      if (m_pEditedShape != nullptr) m_pTextEditor->SetSel(start, end);
      // Passing the same position twice selects the insertion branch of ApplyCharPage. It comes
      // after the editor has been reopened and its selection set, so that the format goes to the
      // caret the user will type at.
      if (font->m_ChangedMask != 0 && rangeEmpty) ApplyCharPage(shape, font, byteStart, byteStart, mask, effects);
      StoreDefaultCharFormat(&drawing.m_DefaultCharRun, font);
      StoreDefaultParaFormat(&drawing.m_DefaultParaRun, paragraph);
      StoreDefaultTextBlock(&drawing.m_DefaultTextBlock, textBlock);
    }
  } else {
    CTextBlock* source = nullptr;
    // Stops at the first object whose format carrier has a text block. Objects without text before
    // it are passed over.
    for (int i = 0; i < m_selection.GetSize() && source == nullptr; ++i)
      source = TextBlockOf(GetFormatCarrier(m_selection.GetAt(i)->m_pObject));
    // Only the first run is shown: no mixed values are worked out.
    if (source != nullptr) {
      ReadCharRunToPage(font, source->GetCharRun(0));
      ReadParaRunToPage(paragraph, source->GetParagraphRun(0));
      const CTextBlockCells cells = CellsOf(*source);
      ReadTextBlockToPage(textBlock, &cells);
    } else {
      ReadCharRunToPage(font, &drawing.m_DefaultCharRun);
      ReadParaRunToPage(paragraph, &drawing.m_DefaultParaRun);
      ReadTextBlockToPage(textBlock, &drawing.m_DefaultTextBlock);
    }
    if (sheet->DoModal() == IDOK && ChangedBits(*sheet) != 0) {
      // The batch and the undo step enclose the whole loop, so that one OK over many objects is
      // undone as one step.
      m_pPageContext->BeginBatchEdit(nullptr);
      document->BeginUndoStep();
      DWORD effects = 0;
      const DWORD mask = MakeCharFormatMask(font, &effects);
      for (int i = 0; i < m_selection.GetSize(); ++i) {
        const CSelectionEntry* entry = m_selection.GetAt(i);
        // An entry's focus object, when it has one, takes the format instead of the entry's own
        // object.
        CMapObject* target = entry->m_pFocus != nullptr ? entry->m_pFocus : entry->m_pObject;
        // The range 0 to -1 stands for the whole text. As its ends differ, it also keeps
        // ApplyCharPage out of the insertion branch, even for an object with empty text.
        if (font->m_ChangedMask != 0) ApplyCharPage(target, font, 0, -1, mask, effects);
        if (paragraph->m_ChangedMask != 0) ApplyParagraphPage(target, paragraph, 0, -1);
        if (textBlock->m_ChangedMask != 0) ApplyTextBlockPage(target, textBlock);
      }
      m_pPageContext->EndBatchEdit();
      // Runs after the batch has closed, when all formats are in place, but before the undo step
      // ends, so that any resizing is undone together with the formatting.
      for (int i = 0; i < m_selection.GetSize(); ++i) MakeRoomForText(m_selection.GetAt(i)->m_pObject);
      document->EndUndoStep();
      // Also with nothing selected: the text made later takes these.
      StoreDefaultCharFormat(&drawing.m_DefaultCharRun, font);
      StoreDefaultParaFormat(&drawing.m_DefaultParaRun, paragraph);
      StoreDefaultTextBlock(&drawing.m_DefaultTextBlock, textBlock);
    }
  }
  // Also reached after Cancel; only the out-of-memory exit skips it.
  InvalidateView();
}

// ---- Filling the pages ----

void CPlexarView::ReadCharRunToPage(CFontPage* page, const CCharRun* run) {
  if (run == nullptr) return;
  const BYTE style = run->Style.GetValue();
  page->m_Bold = (style & TextStyleBold) != 0 ? 1 : 0;
  page->m_Italic = (style & TextStyleItalic) != 0 ? 1 : 0;
  page->m_Underline = (style & TextStyleUnderline) != 0 ? 1 : 0;
  page->m_Strikeout = (style & TextStyleStrikeOut) != 0 ? 1 : 0;
  // The run holds only an index. The face name and character set come from the drawing's font
  // table.
  const CFontEntry& entry = GetDocument()->m_Drawing.GetFont(run->Font.GetValue());
  page->m_FaceName = entry.m_FaceName;
  page->m_CharSet = entry.m_Charset;
  page->m_Size = run->Size.GetValue();
  page->m_ColorIndex = run->Color.GetValue();
}

// Turns missing mask bits into the page's "no common value" forms: style 2, an empty face name and
// size -1. With bold uniform and on but italic varying, m_Bold becomes 1 and m_Italic 2.
void CPlexarView::ReadEditorCharFormat(CFontPage* page, const CHARFORMAT& format) {
  for (const StyleField& style : kStyles)
    page->*style.state = (format.dwMask & style.effect) != 0 ? ((format.dwEffects & style.effect) != 0 ? 1 : 0) : 2;
  if ((format.dwMask & kFaceMask) != 0) {
    // The length is bounded by the array size, so a face name that fills the array without a
    // terminator is not read past its end.
    page->m_FaceName = CString(format.szFaceName, static_cast<int>(strnlen(format.szFaceName, RICHEDIT_FACESIZE)));
    page->m_CharSet = format.bCharSet;
  } else {
    page->m_FaceName = CString();
    page->m_CharSet = 0;
  }
  // The editor's height includes the view's zoom, so it is converted back to the true point size.
  page->m_Size = (format.dwMask & CFM_SIZE) != 0 ? TwipsToPoints(format.yHeight) : -1;
  page->m_ColorIndex =
      (format.dwMask & CFM_COLOR) != 0 ? static_cast<BYTE>(m_pPageContext->GetNearestColorIndex(format.crTextColor)) : 0;
}

void CPlexarView::ReadParaRunToPage(CParagraphPage* page, const CParaRun* run) {
  if (run != nullptr) {
    page->m_Alignment = AlignmentOf(run->HAlign.GetValue());
    page->m_FirstIndent = run->FirstInd.GetValue();
    page->m_LeftIndent = run->LeftInd.GetValue();
    page->m_RightIndent = run->RightInd.GetValue();
    // Marks all paragraph values as valid. This is done only when a run supplied them.
    page->m_dwValid = static_cast<DWORD>(-1);
  }
  page->m_Unit = GetDocument()->m_Drawing.GetBaseUnit();
}

void CPlexarView::ReadTextBlockToPage(CTextBlockPage* page, const CTextBlockCells* cells) {
  if (cells != nullptr) {
    page->m_VertAlign = AlignmentOf(cells->VAlign.GetValue());
    page->m_LeftMargin = cells->LeftMargin.GetValue();
    page->m_RightMargin = cells->RightMargin.GetValue();
    page->m_TopMargin = cells->TopMargin.GetValue();
    page->m_BottomMargin = cells->BottomMargin.GetValue();
    const BYTE background = cells->TextBkgnd.GetValue();
    // No background shows as white, ready to be chosen.
    page->m_Transparent = background == 0 ? 1 : 0;
    // The cell holds the palette index plus one, which frees 0 to mean no background: a cell value
    // of 5 shows as index 4. ApplyTextBlockPage and StoreDefaultTextBlock add the one back.
    page->m_BackColorIndex = background == 0 ? 15 : static_cast<BYTE>(background - 1);
  }
  page->m_Unit = GetDocument()->m_Drawing.GetBaseUnit();
}

// The mask tells which attributes change and the effects tell which styles end up on. Bold
// switched on and italic switched off give mask 3 and effects 1: italic is in the mask but not in
// the effects, which is what clears it.
DWORD CPlexarView::MakeCharFormatMask(const CFontPage* page, DWORD* effects) {
  DWORD mask = 0;
  *effects = 0;
  for (const StyleField& style : kStyles) {
    if ((page->m_ChangedMask & style.changed) == 0) continue;
    mask |= style.effect;
    if (page->*style.state == 1) *effects |= style.effect;
  }
  if ((page->m_ChangedMask & CFontPage::ChangedFace) != 0) mask |= kFaceMask;
  if ((page->m_ChangedMask & CFontPage::ChangedSize) != 0) mask |= CFM_SIZE;
  if ((page->m_ChangedMask & CFontPage::ChangedColor) != 0) mask |= CFM_COLOR;
  return mask;
}

// ---- Applying the pages ----

void CPlexarView::ApplyCharPage(CMapObject* object, const CFontPage* page, int start, int end, DWORD mask,
                                DWORD effects) {
  CPlexarDoc* document = GetDocument();
  CDrawing& drawing = document->m_Drawing;
  const DWORD changed = page->m_ChangedMask;
  if (start == end) {
    m_cfInsertion.cbSize = sizeof(m_cfInsertion);
    // Fields outside this mask may still hold values from an earlier call, and the mask keeps them
    // from counting.
    m_cfInsertion.dwMask = mask;
    if ((mask & kEffectBits) != 0) m_cfInsertion.dwEffects = effects;
    if ((changed & CFontPage::ChangedFace) != 0) {
      const CString face = page->m_FaceName;
      // strncpy writes no terminator when the name fills the space it is given, so the last byte
      // is set by hand.
      strncpy(m_cfInsertion.szFaceName, face, RICHEDIT_FACESIZE - 1);
      m_cfInsertion.szFaceName[RICHEDIT_FACESIZE - 1] = '\0';
      m_cfInsertion.bCharSet = page->m_CharSet;
    }
    if ((changed & CFontPage::ChangedSize) != 0) m_cfInsertion.yHeight = PointsToTwips(page->m_Size);
    if ((changed & CFontPage::ChangedColor) != 0) m_cfInsertion.crTextColor = drawing.GetPaletteColor(page->m_ColorIndex);
    if (m_pTextEditor != nullptr) m_pTextEditor->SetSelCharFormatQuiet(m_cfInsertion);
    return;
  }
  auto apply = [&](int value, DWORD actionMask) { ApplyCharFormatAction(object, value, actionMask, start, end); };
  // The styles travel together as one bit set, while face, size and colour each get their own
  // action, because a record holds a single value and its mask says how to read it.
  if ((mask & kEffectBits) != 0) apply(static_cast<int>(effects & kEffectBits), mask & kEffectBits);
  if ((changed & CFontPage::ChangedFace) != 0) {
    // A face the document does not use yet joins its font table, so that
    // the text gets the face the user chose rather than font 0.
    const CString face = page->m_FaceName;
    apply(drawing.FindOrAddFont(face, page->m_CharSet), kFaceMask);
  }
  if ((changed & CFontPage::ChangedSize) != 0) apply(page->m_Size, CFM_SIZE);
  if ((changed & CFontPage::ChangedColor) != 0) apply(page->m_ColorIndex, CFM_COLOR);
}

// Each changed property becomes an action of its own, with the property code serving as the action
// type. The integer third spacing passes through the same double parameter.
void CPlexarView::ApplyParagraphPage(CMapObject* object, const CParagraphPage* page, int start, int end) {
  auto apply = [&](int code, double value) { ApplyParaFormatAction(object, code, value, start, end); };
  const DWORD changed = page->m_ChangedMask;
  if ((changed & CParagraphPage::ChangedAlignment) != 0) apply(TextPropHAlign, AlignmentOf(page->m_Alignment));
  if ((changed & CParagraphPage::ChangedLeftIndent) != 0) apply(TextPropLeftInd, page->m_LeftIndent);
  if ((changed & CParagraphPage::ChangedFirstIndent) != 0) apply(TextPropFirstInd, page->m_FirstIndent);
  if ((changed & CParagraphPage::ChangedRightIndent) != 0) apply(TextPropRightInd, page->m_RightIndent);
  if ((changed & CParagraphPage::ChangedSpacing1) != 0) apply(TextPropHeightValue1, page->m_dSpacing1);
  if ((changed & CParagraphPage::ChangedSpacing2) != 0) apply(TextPropHeightValue2, page->m_dSpacing2);
  if ((changed & CParagraphPage::ChangedSpacing3) != 0) apply(TextPropHeightValue3, page->m_nSpacing3);
}

// Takes no text range, because these properties belong to the whole block. Colour and transparency
// share one cell, so a change to either writes both: transparent gives 0, index 4 gives 5.
void CPlexarView::ApplyTextBlockPage(CMapObject* object, const CTextBlockPage* page) {
  auto apply = [&](int code, double value) { ApplyBlockPropertyAction(object, code, value); };
  const DWORD changed = page->m_ChangedMask;
  if ((changed & CTextBlockPage::ChangedVerticalAlign) != 0)
    apply(TextPropVerticalAlign, AlignmentOf(page->m_VertAlign));
  if ((changed & CTextBlockPage::ChangedTopMargin) != 0) apply(TextPropTopMargin, page->m_TopMargin);
  if ((changed & CTextBlockPage::ChangedBottomMargin) != 0) apply(TextPropBottomMargin, page->m_BottomMargin);
  if ((changed & CTextBlockPage::ChangedLeftMargin) != 0) apply(TextPropLeftMargin, page->m_LeftMargin);
  if ((changed & CTextBlockPage::ChangedRightMargin) != 0) apply(TextPropRightMargin, page->m_RightMargin);
  if ((changed & (CTextBlockPage::ChangedBackColor | CTextBlockPage::ChangedTransparent)) != 0)
    apply(TextPropBackground, page->m_Transparent != 0 ? 0 : page->m_BackColorIndex + 1);
}

// ---- The actions ----
// The format commands end in-place editing, or work on the text block
// themselves while it runs, before they build an action: no action of
// theirs names an editing view.

void CPlexarView::ApplyCharFormatAction(CMapObject* object, int value, DWORD mask, int start, int end) {
  auto record = std::make_unique<CCharFormatUndoRecord>();
  // Despite the field's name, the value put here is the one to be set. It is the document's
  // ApplyUndoAction that brings the text to it.
  record->oldValue = value;
  record->mask = mask;
  record->start = start;
  record->end = end;
  // The action owns the record from here on. It lives on the stack, so the pointer given to the
  // document is good only during the call.
  CUndoAction action(UndoTextCharFormat, object, std::move(record));
  GetDocument()->ApplyUndoAction(&action, FALSE);
}

void CPlexarView::ApplyParaFormatAction(CMapObject* object, int code, double value, int start, int end) {
  auto record = std::make_unique<CParaFormatUndoRecord>();
  record->oldValue = value;
  record->start = start;
  record->end = end;
  CUndoAction action(code, object, std::move(record));
  GetDocument()->ApplyUndoAction(&action, FALSE);
}

void CPlexarView::ApplyBlockPropertyAction(CMapObject* object, int code, double value) {
  auto record = std::make_unique<CBlockPropertyUndoRecord>();
  record->oldValue = value;
  CUndoAction action(code, object, std::move(record));
  GetDocument()->ApplyUndoAction(&action, FALSE);
}

// ---- The drawing's defaults ----

void CPlexarView::StoreDefaultCharFormat(CCharRun* run, const CFontPage* page) {
  const DWORD changed = page->m_ChangedMask;
  // Starts from the stored style so that styles the user left alone survive. With bold and italic
  // stored as 3, switching bold off gives 3 & ~1 = 2.
  BYTE style = run->Style.GetValue();
  for (const StyleField& field : kStyles) {
    if ((changed & field.changed) == 0) continue;
    // The effect bits are the style bits.
    if (page->*field.state == 1)
      style = static_cast<BYTE>(style | field.effect);
    else
      style = static_cast<BYTE>(style & ~field.effect);
  }
  run->Style.SetDefaultValue(style);
  if ((changed & CFontPage::ChangedSize) != 0) SetUnlessGuarded(run->Size, page->m_Size);
  if ((changed & CFontPage::ChangedColor) != 0) run->Color.SetDefaultValue(page->m_ColorIndex);
  // The guard is tested before the lookup, so a guarded default does not add an unused face to the
  // font table.
  if ((changed & CFontPage::ChangedFace) != 0 && !cell_states::IsGuarded(run->Font)) {
    const CString face = page->m_FaceName;
    run->Font.SetValue(GetDocument()->m_Drawing.FindOrAddFont(face, page->m_CharSet));
  }
}

// Writes only the changed properties, directly and without an action record.
void CPlexarView::StoreDefaultParaFormat(CParaRun* run, const CParagraphPage* page) {
  const DWORD changed = page->m_ChangedMask;
  if ((changed & CParagraphPage::ChangedAlignment) != 0)
    run->HAlign.SetDefaultValue(static_cast<BYTE>(AlignmentOf(page->m_Alignment)));
  if ((changed & CParagraphPage::ChangedFirstIndent) != 0) SetUnlessGuarded(run->FirstInd, page->m_FirstIndent);
  if ((changed & CParagraphPage::ChangedLeftIndent) != 0) SetUnlessGuarded(run->LeftInd, page->m_LeftIndent);
  if ((changed & CParagraphPage::ChangedRightIndent) != 0) SetUnlessGuarded(run->RightInd, page->m_RightIndent);
  if ((changed & CParagraphPage::ChangedSpacing1) != 0) SetUnlessGuarded(run->HeightValue1, page->m_dSpacing1);
  if ((changed & CParagraphPage::ChangedSpacing2) != 0) SetUnlessGuarded(run->HeightValue2, page->m_dSpacing2);
  if ((changed & CParagraphPage::ChangedSpacing3) != 0) SetUnlessGuarded(run->HeightValue3, page->m_nSpacing3);
}

// Keeps the same background coding as the text block itself, so ReadTextBlockToPage can read this
// record back unchanged.
void CPlexarView::StoreDefaultTextBlock(CTextBlockCells* cells, const CTextBlockPage* page) {
  const DWORD changed = page->m_ChangedMask;
  if ((changed & CTextBlockPage::ChangedVerticalAlign) != 0)
    cells->VAlign.SetDefaultValue(static_cast<BYTE>(AlignmentOf(page->m_VertAlign)));
  if ((changed & CTextBlockPage::ChangedLeftMargin) != 0) SetUnlessGuarded(cells->LeftMargin, page->m_LeftMargin);
  if ((changed & CTextBlockPage::ChangedRightMargin) != 0) SetUnlessGuarded(cells->RightMargin, page->m_RightMargin);
  if ((changed & CTextBlockPage::ChangedTopMargin) != 0) SetUnlessGuarded(cells->TopMargin, page->m_TopMargin);
  if ((changed & CTextBlockPage::ChangedBottomMargin) != 0)
    SetUnlessGuarded(cells->BottomMargin, page->m_BottomMargin);
  if ((changed & (CTextBlockPage::ChangedBackColor | CTextBlockPage::ChangedTransparent)) != 0)
    cells->TextBkgnd.SetDefaultValue(page->m_Transparent != 0 ? 0 : static_cast<BYTE>(page->m_BackColorIndex + 1));
}
