// The outline's Format Text command: the text format sheet filled from the
// edited range or the first selected topic, the changed pages applied as
// undo actions the document carries out, and their values made the
// drawing's defaults. It needs no map window.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CFontEntry.h"
#include "core/CPageContext.h"
#include "core/CParaRun.h"
#include "core/CUndoAction.h"
#include "core/CellStates.h"
#include "core/FormatRecords.h"
#include "core/TextFormatChanges.h"
#include "dialogs/CTextSheet.h"
#include "dialogs/DialogCreation.h"
#include "document/CPlexarDoc.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CTextBlock.h"
#include "objects/shape/TextBlockUndo.h"
#include "outline/COutlineFormatCommands.h"
#include "outline/COutlineTextEditor.h"
#include "outline/IOutlineEditorHost.h"
#include "outline/grid/CGridCross.h"
#include "outline/grid/CGridCrossWnd.h"
#include "platform/base/CRtfDocument.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "resources/resource.h"
#include "view/interaction/CRichEditEx.h"

namespace {

// Fills the three pages of a modal sheet, shows it, and carries out only what the pages' changed
// masks name. FormatTextRun does the copying both ways: its Read methods load the pages, its Apply
// methods make one undo action for each changed property, and StoreDefaults writes the same
// changes to the drawing. OnFormatText picks the source and the targets. An open edit is closed
// around the actions and reopened, except when only the font changes at a bare caret; without an
// edit, the selected topics are changed in one undo step.
constexpr int kFormatTextPaletteSize = 256;
constexpr DWORD kFormatTextEffectBits = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
constexpr DWORD kFormatTextFaceMask = CFM_FACE | CFM_CHARSET;

// Ties a page's state member to its changed bit and its effect bit, so that reading, applying and
// storing defaults walk one table. The rich edit mask and effect bits of these four styles are
// equal, so effect serves as both.
struct FormatTextStyleField {
  int CFontPage::*state;
  DWORD changed;
  DWORD effect;
};
constexpr FormatTextStyleField kFormatTextStyles[4] = {
    {&CFontPage::m_Bold, CFontPage::ChangedBold, CFE_BOLD},
    {&CFontPage::m_Italic, CFontPage::ChangedItalic, CFE_ITALIC},
    {&CFontPage::m_Underline, CFontPage::ChangedUnderline, CFE_UNDERLINE},
    {&CFontPage::m_Strikeout, CFontPage::ChangedStrikeout, CFE_STRIKEOUT}};

// Keeps 1 and 2 and turns everything else into 0. It is used when reading cells and when writing
// them back, so neither side gets another value.
int FormatTextAlignment(int value) { return value == 1 || value == 2 ? value : 0; }

template <class Cell, class Value>
void FormatTextSetDefault(Cell& cell, Value value) {
  if (!cell_states::IsGuarded(cell)) cell.SetValue(value);
}
// For a CDoubleCell and a double this overload is preferred to the template, which sends the value
// through SetDouble. An int argument would match the template better and miss it.
void FormatTextSetDefault(CDoubleCell& cell, double value) {
  if (!cell_states::IsGuarded(cell)) cell.SetDouble(value);
}

CTextBlock* FormatTextBlockOf(CMapObject* object) {
  // Null both for a null object and for one whose first text block is not a CTextBlock, so callers
  // need a single test.
  return object != nullptr ? dynamic_cast<CTextBlock*>(object->GetTextBlock(0)) : nullptr;
}

// The object that carries a topic's text: a branch topic's text holder.
CMapObject* FormatTextCarrier(CMapObject* topic) {
  if (topic == nullptr) return nullptr;
  // Only the topic itself is looked at: it is returned when it has a text block, otherwise the
  // result is null.
  if (FormatTextBlockOf(topic) != nullptr) return topic;
  return nullptr;
}

// What fills the pages and what the pages' changes go to, for one sheet.
class FormatTextRun {
 public:
  // Only references are kept, so the document and the sheet must outlive this object.
  FormatTextRun(CPlexarDoc& document, CTextSheet& sheet) : m_document(document), m_sheet(sheet) {}

  void ReadCharRun(const CCharRun* run) {
    // Without a run the Font page keeps the values it was created with.
    if (run == nullptr) return;
    CFontPage* page = m_sheet.m_pFontPage;
    const int style = run->Style.GetValue();
    for (const FormatTextStyleField& field : kFormatTextStyles)
      page->*field.state = (style & static_cast<int>(field.effect)) != 0 ? 1 : 0;
    const CFontEntry& font = m_document.m_Drawing.GetFont(run->Font.GetValue());
    page->m_FaceName = CString(font.m_FaceName, font.GetFaceNameLength());
    page->m_CharSet = font.m_Charset;
    page->m_Size = run->Size.GetValue();
    page->m_ColorIndex = run->Color.GetValue();
  }

  void ReadFormat(const CHARFORMAT& format, int points) {
    CFontPage* page = m_sheet.m_pFontPage;
    // A style the selection mixes shows as neither: 2.
    for (const FormatTextStyleField& field : kFormatTextStyles)
      page->*field.state = (format.dwMask & field.effect) != 0 ? ((format.dwEffects & field.effect) != 0 ? 1 : 0) : 2;
    // Either bit fills both fields, since a font entry is looked up by face and charset together.
    if ((format.dwMask & kFormatTextFaceMask) != 0) {
      page->m_FaceName = CString(format.szFaceName, static_cast<int>(strnlen(format.szFaceName, sizeof format.szFaceName)));
      page->m_CharSet = format.bCharSet;
    } else {
      page->m_FaceName = CString();
      page->m_CharSet = 0;
    }
    // -1 marks a size the selection does not share. Such placeholders are not applied by
    // themselves, because the Apply methods go by m_ChangedMask.
    page->m_Size = (format.dwMask & CFM_SIZE) != 0 ? points : -1;
    // The page works with palette indexes, so the control's RGB value is shown as the nearest
    // palette colour.
    page->m_ColorIndex = (format.dwMask & CFM_COLOR) != 0
                             ? static_cast<BYTE>(m_document.m_Drawing.GetNearestColorIndex(format.crTextColor))
                             : 0;
  }

  void ReadParaRun(const CParaRun* run) {
    CParagraphPage* page = m_sheet.m_pParagraphPage;
    if (run != nullptr) {
      page->m_Alignment = FormatTextAlignment(run->HAlign.GetValue());
      page->m_FirstIndent = run->FirstInd.GetValue();
      page->m_LeftIndent = run->LeftInd.GetValue();
      page->m_RightIndent = run->RightInd.GetValue();
      // All bits are set only when a run was read; with a null run just the unit below is filled
      // in.
      page->m_dwValid = static_cast<DWORD>(-1);
    }
    page->m_Unit = m_document.m_Drawing.GetBaseUnit();
  }

  void ReadBlock(int valign, double left, double right, double top, double bottom, int background) {
    CTextBlockPage* page = m_sheet.m_pTextBlockPage;
    page->m_VertAlign = FormatTextAlignment(valign);
    page->m_LeftMargin = left;
    page->m_RightMargin = right;
    page->m_TopMargin = top;
    page->m_BottomMargin = bottom;
    page->m_Transparent = background == 0 ? 1 : 0;
    // The cell holds 0 for no background and otherwise the palette index plus one, so 16 shows as
    // index 15. Transparent text also presets 15, the colour offered if transparency is switched
    // off.
    page->m_BackColorIndex = background == 0 ? 15 : static_cast<BYTE>(background - 1);
    page->m_Unit = m_document.m_Drawing.GetBaseUnit();
  }

  DWORD Changed() const {
    // Good only as a test for zero: once joined, a bit no longer tells which page it came from.
    return m_sheet.m_pFontPage->m_ChangedMask | m_sheet.m_pParagraphPage->m_ChangedMask |
           m_sheet.m_pTextBlockPage->m_ChangedMask;
  }

  // The Font page's style mask and value.
  DWORD StyleMask(DWORD* value) const {
    const CFontPage* page = m_sheet.m_pFontPage;
    DWORD mask = 0;
    *value = 0;
    for (const FormatTextStyleField& field : kFormatTextStyles) {
      // The mask gets a bit for each style changed on the page, the value only for those switched
      // on. Bold turned on and italic turned off give mask 3 and value 1; an untouched style is in
      // neither.
      if ((page->m_ChangedMask & field.changed) == 0) continue;
      mask |= field.effect;
      if (page->*field.state == 1) *value |= field.effect;
    }
    return mask;
  }

  void ApplyChar(CMapObject* object, int value, DWORD mask, int start, int end, int view) {
    auto record = std::make_unique<CCharFormatUndoRecord>();
    // oldValue takes the value to be applied, because the change is carried out by handing the
    // document an undo action.
    record->oldValue = value;
    record->mask = mask;
    record->start = start;
    record->end = end;
    record->context = view;
    // The record moves into the action, so nothing may be set on it after this line.
    CUndoAction action(UndoTextCharFormat, object, std::move(record));
    m_document.ApplyUndoAction(&action, FALSE);
  }

  void ApplyFontPage(CMapObject* object, int start, int end, int view) {
    const CFontPage* page = m_sheet.m_pFontPage;
    DWORD value = 0;
    const DWORD styles = StyleMask(&value);
    // The table's bits are 1, 2, 4 and 8, which 0x0F covers: bold with strikeout is passed as 9.
    if (styles != 0) ApplyChar(object, static_cast<int>(value), styles & 0x0F, start, end, view);
    if ((page->m_ChangedMask & CFontPage::ChangedFace) != 0) {
      // Runs refer to fonts by index, so a face new to the drawing has to be added before the
      // action can name it.
      const int index = m_document.m_Drawing.FindOrAddFont(page->m_FaceName, page->m_CharSet);
      ApplyChar(object, index, kFormatTextFaceMask, start, end, view);
    }
    if ((page->m_ChangedMask & CFontPage::ChangedSize) != 0) ApplyChar(object, page->m_Size, CharFormatSize, start, end, view);
    if ((page->m_ChangedMask & CFontPage::ChangedColor) != 0)
      ApplyChar(object, page->m_ColorIndex, CharFormatColor, start, end, view);
  }

  void ApplyParagraphPage(CMapObject* object, int start, int end, int view) {
    const CParagraphPage* page = m_sheet.m_pParagraphPage;
    // Each changed property becomes an action of its own over the same range. The caller must open
    // the undo bracket around them, or they would not be undone together.
    auto apply = [&](int code, double value) {
      auto record = std::make_unique<CParaFormatUndoRecord>();
      record->oldValue = value;
      record->start = start;
      record->end = end;
      record->context = view;
      CUndoAction action(code, object, std::move(record));
      m_document.ApplyUndoAction(&action, FALSE);
    };
    const DWORD changed = page->m_ChangedMask;
    if ((changed & CParagraphPage::ChangedAlignment) != 0) apply(TextPropHAlign, FormatTextAlignment(page->m_Alignment));
    if ((changed & CParagraphPage::ChangedLeftIndent) != 0) apply(TextPropLeftInd, page->m_LeftIndent);
    if ((changed & CParagraphPage::ChangedFirstIndent) != 0) apply(TextPropFirstInd, page->m_FirstIndent);
    if ((changed & CParagraphPage::ChangedRightIndent) != 0) apply(TextPropRightInd, page->m_RightIndent);
    if ((changed & CParagraphPage::ChangedSpacing1) != 0) apply(TextPropHeightValue1, page->m_dSpacing1);
    if ((changed & CParagraphPage::ChangedSpacing2) != 0) apply(TextPropHeightValue2, page->m_dSpacing2);
    if ((changed & CParagraphPage::ChangedSpacing3) != 0) apply(TextPropHeightValue3, page->m_nSpacing3);
  }

  void ApplyBlockPage(CMapObject* object, int view) {
    const CTextBlockPage* page = m_sheet.m_pTextBlockPage;
    // These records carry no range, since the properties belong to the block as a whole.
    auto apply = [&](int code, double value) {
      auto record = std::make_unique<CBlockPropertyUndoRecord>();
      record->oldValue = value;
      record->context = view;
      CUndoAction action(code, object, std::move(record));
      m_document.ApplyUndoAction(&action, FALSE);
    };
    const DWORD changed = page->m_ChangedMask;
    if ((changed & CTextBlockPage::ChangedVerticalAlign) != 0)
      apply(TextPropVerticalAlign, FormatTextAlignment(page->m_VertAlign));
    if ((changed & CTextBlockPage::ChangedTopMargin) != 0) apply(TextPropTopMargin, page->m_TopMargin);
    if ((changed & CTextBlockPage::ChangedBottomMargin) != 0) apply(TextPropBottomMargin, page->m_BottomMargin);
    if ((changed & CTextBlockPage::ChangedLeftMargin) != 0) apply(TextPropLeftMargin, page->m_LeftMargin);
    if ((changed & CTextBlockPage::ChangedRightMargin) != 0) apply(TextPropRightMargin, page->m_RightMargin);
    // Colour and transparency share one stored value, so a change of either writes it once: 0 when
    // transparent, else the index plus one, such as 16 for index 15.
    if ((changed & (CTextBlockPage::ChangedBackColor | CTextBlockPage::ChangedTransparent)) != 0)
      apply(TextPropBackground, page->m_Transparent != 0 ? 0 : page->m_BackColorIndex + 1);
  }

  void StoreDefaults() {
    CDrawing& drawing = m_document.m_Drawing;
    const CFontPage* font = m_sheet.m_pFontPage;
    CCharRun& run = drawing.m_DefaultCharRun;
    DWORD value = 0;
    const DWORD styles = StyleMask(&value);
    // Only the changed styles are replaced in the default. With italic (2) stored and bold
    // switched on, (2 & ~1) | 1 gives 3, so italic stays.
    if (styles != 0)
      FormatTextSetDefault(run.Style, static_cast<BYTE>((run.Style.GetValue() & ~styles) | (value & styles)));
    if ((font->m_ChangedMask & CFontPage::ChangedSize) != 0) FormatTextSetDefault(run.Size, font->m_Size);
    if ((font->m_ChangedMask & CFontPage::ChangedColor) != 0) FormatTextSetDefault(run.Color, font->m_ColorIndex);
    // Asks for the same face and charset as ApplyFontPage did, and also covers the case where no
    // topic was there to apply it to.
    if ((font->m_ChangedMask & CFontPage::ChangedFace) != 0)
      FormatTextSetDefault(run.Font, drawing.FindOrAddFont(font->m_FaceName, font->m_CharSet));
    const CParagraphPage* paragraph = m_sheet.m_pParagraphPage;
    CParaRun& para = drawing.m_DefaultParaRun;
    // Alignment and indents become defaults; the three spacing values are applied to text only.
    const DWORD pc = paragraph->m_ChangedMask;
    if ((pc & CParagraphPage::ChangedAlignment) != 0)
      FormatTextSetDefault(para.HAlign, static_cast<BYTE>(FormatTextAlignment(paragraph->m_Alignment)));
    if ((pc & CParagraphPage::ChangedFirstIndent) != 0) FormatTextSetDefault(para.FirstInd, paragraph->m_FirstIndent);
    if ((pc & CParagraphPage::ChangedLeftIndent) != 0) FormatTextSetDefault(para.LeftInd, paragraph->m_LeftIndent);
    if ((pc & CParagraphPage::ChangedRightIndent) != 0) FormatTextSetDefault(para.RightInd, paragraph->m_RightIndent);
    const CTextBlockPage* block = m_sheet.m_pTextBlockPage;
    CTextBlockCells& cells = drawing.m_DefaultTextBlock;
    const DWORD bc = block->m_ChangedMask;
    if ((bc & CTextBlockPage::ChangedVerticalAlign) != 0)
      FormatTextSetDefault(cells.VAlign, static_cast<BYTE>(FormatTextAlignment(block->m_VertAlign)));
    if ((bc & CTextBlockPage::ChangedLeftMargin) != 0) FormatTextSetDefault(cells.LeftMargin, block->m_LeftMargin);
    if ((bc & CTextBlockPage::ChangedRightMargin) != 0) FormatTextSetDefault(cells.RightMargin, block->m_RightMargin);
    if ((bc & CTextBlockPage::ChangedTopMargin) != 0) FormatTextSetDefault(cells.TopMargin, block->m_TopMargin);
    if ((bc & CTextBlockPage::ChangedBottomMargin) != 0) FormatTextSetDefault(cells.BottomMargin, block->m_BottomMargin);
    if ((bc & (CTextBlockPage::ChangedBackColor | CTextBlockPage::ChangedTransparent)) != 0)
      FormatTextSetDefault(cells.TextBkgnd,
                           static_cast<BYTE>(block->m_Transparent != 0 ? 0 : block->m_BackColorIndex + 1));
  }

 private:
  CPlexarDoc& m_document;
  CTextSheet& m_sheet;
};

}  // namespace

// Nothing is changed before DoModal returns IDOK with at least one changed bit. Until then the
// pages are only filled, either from the open edit or from the selection.
void COutlineFormatCommands::OnFormatText() {
  CPlexarDoc* document = m_pView->GetDocument();
  if (document == nullptr) return;
  CString caption;
  caption.LoadString(IDS_TEXT_PROPERTIES);
  std::unique_ptr<CTextSheet> sheet = CreateDialogOnHeap<CTextSheet>(caption, m_pView->GetGridWindow(), 0u);
  if (!sheet || sheet->IsIncomplete()) {
    AfxMessageBox(IDS_OUT_OF_MEMORY, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Takes away the Apply button, so changes arrive once, after OK. The flag has to be set before
  // the sheet is shown.
  sheet->m_psh.dwFlags |= PSH_NOAPPLYNOW;
  CDrawing& drawing = document->m_Drawing;
  // The palette pointers are static members, so they are set to this drawing's palette at each
  // opening; otherwise the pages could still point to another drawing's.
  CFontPage::m_pPalette = drawing.GetPalette();
  CTextBlockPage::m_pPalette = drawing.GetPalette();
  sheet->m_pFontPage->m_ColorCount = kFormatTextPaletteSize;
  sheet->m_pTextBlockPage->m_ColorCount = kFormatTextPaletteSize;
  FormatTextRun run(*document, *sheet);

  if (m_pEditor->IsEditing()) {
    CMapObject* topic = m_pEditor->GetEditedObject();
    CTextBlock* block = m_pEditor->GetEditedTextBlock();
    CRichEditEx* control = m_pEditor->GetRichEdit();
    long start = 0;
    long end = 0;
    control->GetSel(start, end);
    CHARFORMAT format{};
    format.cbSize = sizeof format;
    // The returned mask names the attributes that are uniform over the selection, which ReadFormat
    // relies on.
    format.dwMask = control->GetSelectionCharFormat(format);
    run.ReadFormat(format, m_pEditor->TwipsToPoints(format.yHeight));
    // The block's runs count bytes, the control positions.
    const CRtfDocument shown = m_pEditor->EditorDocument();
    // Both byte positions are taken while the editor is open, because the edit is already closed
    // when the actions use them.
    const int byteStart = shown.BytePosition(static_cast<int>(start));
    const int byteEnd = shown.BytePosition(static_cast<int>(end));
    if (block != nullptr) {
      // An empty range at the start of the selection finds the paragraph there, so a selection
      // over several paragraphs shows the first one's format. A negative index passes null, which
      // leaves the page's own values.
      const int index = block->FindParagraphRange(byteStart, byteStart, nullptr);
      run.ReadParaRun(index >= 0 ? block->GetParagraphRun(index) : nullptr);
      run.ReadBlock(block->VerticalAlign.GetValue(), block->LeftMargin.GetValue(), block->RightMargin.GetValue(),
                    block->TopMargin.GetValue(), block->BottomMargin.GetValue(), block->TextBkgnd.GetValue());
    }
    if (sheet->DoModal() == IDOK && run.Changed() != 0) {
      const bool empty = start == end;
      const CFontPage* font = sheet->m_pFontPage;
      // A Font page change at a bare caret has no characters to format, so it skips this block and
      // the edit stays open. Any other change needs the edit closed first.
      if (sheet->m_pParagraphPage->m_ChangedMask != 0 || sheet->m_pTextBlockPage->m_ChangedMask != 0 || !empty) {
        CGridCross* grid = m_pView->GetGrid();
        // Read before EndEdit, since the edit is to be reopened in the same cell.
        const CGridCrossCellPos cell = grid != nullptr ? grid->GetEditCell() : CGridCrossCellPos();
        // The undo bracket takes the control's character positions, the actions below take bytes.
        // It is closed only after the edit has been reopened.
        m_pEditor->BeginFormatUndo(static_cast<int>(start), static_cast<int>(end));
        m_pEditor->EndEdit();
        if (font->m_ChangedMask != 0 && !empty) run.ApplyFontPage(topic, byteStart, byteEnd, 0);
        if (sheet->m_pParagraphPage->m_ChangedMask != 0) run.ApplyParagraphPage(topic, byteStart, byteEnd, 0);
        if (sheet->m_pTextBlockPage->m_ChangedMask != 0) run.ApplyBlockPage(topic, 0);
        RECT rect{};
        // Without a grid or a cell extent the edit stays closed, which is why IsEditing is asked
        // again below.
        if (grid != nullptr && grid->GetCellExtent(cell.row, cell.column, &rect))
          m_pEditor->BeginEdit(&rect, cell.row, cell.column, 0);
        m_pEditor->EndFormatUndo(static_cast<int>(start), static_cast<int>(end));
      }
      if (m_pEditor->IsEditing()) control->SetSel(start, end);
      // Has to follow SetSel, because moving the caret makes a rich edit take its insertion format
      // from the text there.
      if (font->m_ChangedMask != 0 && empty && m_pEditor->IsEditing()) {
        // Only the insertion format takes the Font page.
        DWORD value = 0;
        const DWORD styles = run.StyleMask(&value);
        CHARFORMAT caret{};
        caret.cbSize = sizeof caret;
        // Starts with the changed styles only; each further attribute adds its mask bit along with
        // its field, so untouched ones keep the caret's format.
        caret.dwMask = styles;
        caret.dwEffects = value;
        if ((font->m_ChangedMask & CFontPage::ChangedFace) != 0) {
          caret.dwMask |= kFormatTextFaceMask;
          std::strncpy(caret.szFaceName, font->m_FaceName, sizeof caret.szFaceName - 1);
          caret.bCharSet = font->m_CharSet;
        }
        if ((font->m_ChangedMask & CFontPage::ChangedSize) != 0) {
          caret.dwMask |= CFM_SIZE;
          caret.yHeight = m_pEditor->PointsToTwips(font->m_Size);
        }
        if ((font->m_ChangedMask & CFontPage::ChangedColor) != 0) {
          caret.dwMask |= CFM_COLOR;
          caret.crTextColor = drawing.GetPaletteColor(font->m_ColorIndex);
        }
        control->SetSelCharFormatQuiet(caret);
      }
      run.StoreDefaults();
    }
  } else {
    std::vector<CMapObject*> topics;
    m_pEditor->GetSelectedTopics(topics);
    CTextBlock* source = nullptr;
    // The first topic with a text block fills the pages, and those before it without one are
    // passed over. If none has one, source ends as null and the drawing's defaults are shown.
    for (CMapObject* topic : topics) {
      if ((source = FormatTextBlockOf(FormatTextCarrier(topic))) != nullptr) break;
    }
    if (source != nullptr) {
      run.ReadCharRun(source->GetCharRun(0));
      run.ReadParaRun(source->GetParagraphRun(0));
      run.ReadBlock(source->VerticalAlign.GetValue(), source->LeftMargin.GetValue(), source->RightMargin.GetValue(),
                    source->TopMargin.GetValue(), source->BottomMargin.GetValue(), source->TextBkgnd.GetValue());
    } else {
      const CTextBlockCells& cells = drawing.m_DefaultTextBlock;
      run.ReadCharRun(&drawing.m_DefaultCharRun);
      run.ReadParaRun(&drawing.m_DefaultParaRun);
      run.ReadBlock(cells.VAlign.GetValue(), cells.LeftMargin.GetValue(), cells.RightMargin.GetValue(),
                    cells.TopMargin.GetValue(), cells.BottomMargin.GetValue(), cells.TextBkgnd.GetValue());
    }
    if (sheet->DoModal() == IDOK && run.Changed() != 0) {
      CPageContext* context = m_pView->GetFormatPageContext();
      // The batch encloses the undo step, and the two are closed in reverse order below. The batch
      // is left out when there is no page context.
      if (context != nullptr) context->BeginBatchEdit(nullptr);
      document->BeginUndoStep();
      // With no topic selected the loop does nothing, and the sheet then changes only the
      // drawing's defaults.
      for (CMapObject* topic : topics) {
        // There is no text selection here, so 0 and -1 are passed instead of byte positions, the
        // same for each topic.
        if (sheet->m_pFontPage->m_ChangedMask != 0) run.ApplyFontPage(topic, 0, -1, 0);
        if (sheet->m_pParagraphPage->m_ChangedMask != 0) run.ApplyParagraphPage(topic, 0, -1, 0);
        if (sheet->m_pTextBlockPage->m_ChangedMask != 0) run.ApplyBlockPage(topic, 0);
      }
      document->EndUndoStep();
      if (context != nullptr) context->EndBatchEdit();
      run.StoreDefaults();
    }
  }
  // Reached after Cancel as well; only the early returns above skip it.
  document->RedrawAllViews(FALSE, FALSE);
}
