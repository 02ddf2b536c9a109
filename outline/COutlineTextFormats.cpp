// The outline editor's side of the text-format commands: a change goes to
// the insertion format at an empty selection, to the selected range of the
// open edit as one undo step, or to the whole text of every selected topic;
// each chosen value also becomes the drawing's default for new text.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "app/controls/CComboEx.h"
#include "app/controls/CFontCombo.h"
#include "app/controls/PlexarApplication.h"
#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CFontEntry.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CParaRun.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CellStates.h"
#include "core/FormatRecords.h"
#include "core/NumericHelpers.h"
#include "core/TextFormatChanges.h"
#include "document/CPlexarDoc.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "objects/shape/CTextBlock.h"
#include "objects/shape/TextBlockUndo.h"
#include "outline/COutlineTextEditor.h"
#include "outline/IOutlineEditorHost.h"
#include "platform/base/CRtfDocument.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/WindowApi.h"
#include "view/interaction/CRichEditEx.h"

namespace {

// With the platform's values these are 1, 2, 4 and 8, and each equals the matching CFE_ bit. One
// constant can therefore pick bits from dwMask as well as from dwEffects.
constexpr DWORD kOutlineFormatsEffectBits = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
// Face and character set travel as a pair: ApplyFormatChange sets both, and UpdateFontBoxes shows
// a font name only when both bits are present.
constexpr DWORD kOutlineFormatsFaceMask = CFM_FACE | CFM_CHARSET;

// A guarded default keeps its value silently. The callers go on to change the selection or the
// topics whether or not the default took the value.
template <class Cell, class Value>
void OutlineFormatsSetDefault(Cell& cell, Value value) {
  if (!cell_states::IsGuarded(cell)) cell.SetValue(value);
}

// Gives null for a null object and for a topic whose first text block is absent or of another
// type, so callers need just one test.
CTextBlock* OutlineFormatsBlockOf(CMapObject* object) {
  return object != nullptr ? dynamic_cast<CTextBlock*>(object->GetTextBlock(0)) : nullptr;
}

// The control neither reports nor repaints while a command changes it.
class OutlineFormatsFreeze {
 public:
  // The earlier flag value is kept rather than assumed to be 0, so a freeze inside an already
  // suppressed stretch does not switch notifications back on early. Windows locks one window at a
  // time, so the lock can fail; m_locked records whether this object holds it.
  explicit OutlineFormatsFreeze(CRichEditEx* control) : m_control(control), m_saved(control->m_bNotifySuppressed) {
    control->m_bNotifySuppressed = 1;
    m_locked = ::LockWindowUpdate(control->GetSafeHwnd()) != FALSE;
  }
  ~OutlineFormatsFreeze() {
    // Passing null releases whichever window is locked, so this runs only when the constructor's
    // own lock succeeded.
    if (m_locked) ::LockWindowUpdate(nullptr);
    m_control->m_bNotifySuppressed = m_saved;
  }
  OutlineFormatsFreeze(const OutlineFormatsFreeze&) = delete;
  OutlineFormatsFreeze& operator=(const OutlineFormatsFreeze&) = delete;

 private:
  CRichEditEx* m_control;
  int m_saved;
  bool m_locked = false;
};

// While a box or a child of it has the keyboard focus it shows the typing.
bool OutlineFormatsHasFocus(const CWnd* box) {
  const HWND focus = ::GetFocus();
  return focus != nullptr && (focus == box->GetSafeHwnd() || ::IsChild(box->GetSafeHwnd(), focus));
}

}  // namespace

// ---- the open edit's range ----

void COutlineTextEditor::BeginFormatUndo(int start, int end) {
  // Must be paired with EndFormatUndo. The batch opens before the undo step and closes after it,
  // and the page is remembered so that the same page's batch is ended. The range is in the
  // control's positions, not in the block's bytes.
  CPlexarDoc* document = Document();
  if (document == nullptr) return;
  if (CMapPage* page = OutlinePage()) {
    page->BeginBatch();
    m_pBatchPage = page;
  }
  document->BeginUndoStep();
  RecordEditorRange(UndoRestoreEditor, start, end, 0);
}

void COutlineTextEditor::EndFormatUndo(int start, int end) {
  CPlexarDoc* document = Document();
  if (document != nullptr && document->m_Drawing.GetUndoList()->GetOpenStep() != nullptr) {
    // This closing record has to be added before EndUndoStep, so that it lies in the same step as
    // the changes it brackets.
    RecordEditorRange(UndoFreezeEditor, start, end, 0);
    m_pRichEdit->SetModify(FALSE);
    document->EndUndoStep();
  }
  // The page's batch ends on every path, recording or not.
  if (m_pBatchPage != nullptr) {
    m_pBatchPage->EndBatch();
    m_pBatchPage = nullptr;
  }
  // The callers write their formats to the block themselves, so the control's modified flag is
  // cleared here too, for the case where no step was open above.
  m_pRichEdit->SetModify(FALSE);
  FitToText();
}

// Repeats in the control a change that the caller makes in the block. The first branch that
// matches the mask wins, so one call applies one kind of attribute, and an unknown mask changes
// nothing. The control's selection is left on the changed range; callers must put the user's
// selection back.
void COutlineTextEditor::ApplyFormatChange(const CTextFormatChange* change) {
  CPlexarDoc* document = Document();
  if (!IsOpen() || change == nullptr || document == nullptr) return;
  const CDrawing& drawing = document->m_Drawing;
  CHARFORMAT format = m_cf;
  format.cbSize = sizeof format;
  format.dwMask = change->mask;
  if ((change->mask & kOutlineFormatsEffectBits) != 0) {
    // Only the styles named in the mask are switched, so a change of bold leaves italic in the
    // range alone. The CharFormatAllStyles branch below sets all four from the value instead.
    format.dwMask = change->mask & kOutlineFormatsEffectBits;
    format.dwEffects = TextStyleToCharEffects(change->value);
  } else if ((change->mask & CharFormatAllStyles) != 0) {
    format.dwMask = kOutlineFormatsEffectBits;
    format.dwEffects = TextStyleToCharEffects(change->value);
  } else if ((change->mask & CharFormatSize) != 0) {
    format.dwMask = CFM_SIZE;
    format.yHeight = PointsToTwipsClamped(change->value);
  } else if ((change->mask & CharFormatColor) != 0) {
    format.dwMask = CFM_COLOR;
    // The control ignores crTextColor while CFE_AUTOCOLOR is set, so the bit copied from m_cf has
    // to go.
    format.dwEffects &= ~static_cast<DWORD>(CFE_AUTOCOLOR);
    // The value is a palette index. Clamping comes before the cast because a BYTE would wrap: 300
    // becomes 255 here, not 44.
    format.crTextColor = drawing.GetPaletteColor(static_cast<BYTE>(std::clamp(change->value, 0, 255)));
  } else if ((change->mask & CharFormatFace) != 0) {
    format.dwMask = kOutlineFormatsFaceMask;
    const CFontEntry& font = drawing.GetFont(change->value);
    // The buffer is cleared and at most its size less one byte is copied, so a long face name is
    // cut and still ends in a zero.
    std::memset(format.szFaceName, 0, sizeof format.szFaceName);
    std::memcpy(format.szFaceName, font.m_FaceName,
                std::min<std::size_t>(static_cast<std::size_t>(font.GetFaceNameLength()), sizeof format.szFaceName - 1));
    format.bCharSet = font.m_Charset;
  } else {
    return;
  }
  // The record counts the block's bytes, the control its positions.
  const CRtfDocument shown = EditorDocument();
  // Bytes and positions drift apart after any character that takes more than one byte, so both
  // ends are converted. A negative start counts as 0, and a negative end means the end of the
  // text.
  const long start = shown.CharPosition(std::max(change->start, 0));
  const long end = change->end < 0 ? shown.GetTextLength() : shown.CharPosition(change->end);
  m_pRichEdit->SetSel(start, end);
  m_pRichEdit->SetSelectionCharFormat(format);
}

// ---- the three ways ----

void COutlineTextEditor::ApplyCharAttribute(int value, DWORD mask, CHARFORMAT& caretFormat) {
  // The value and mask speak the block's terms, while caretFormat holds the same attribute in the
  // control's terms. caretFormat is read only at an empty selection in an open edit; the other two
  // ways work from value and mask.
  CPlexarDoc* document = Document();
  if (document == nullptr) return;
  if (IsOpen()) {
    CRichEditEx* control = m_pRichEdit.get();
    CHARRANGE selection{};
    control->GetSel(selection);
    // This way returns without touching the block or opening an undo step, since no existing text
    // changes.
    if (selection.cpMin == selection.cpMax) {
      // Only the insertion format: the next typed text takes it.
      m_cf.dwMask |= caretFormat.dwMask;
      const DWORD effects = caretFormat.dwMask & kOutlineFormatsEffectBits;
      // Replaces just the effects that caretFormat names. With bold and italic on (3) and a
      // request to clear bold (mask 1, effects 0), the result is 2, so italic stays.
      m_cf.dwEffects = (m_cf.dwEffects & ~effects) | (caretFormat.dwEffects & effects);
      if ((caretFormat.dwMask & CFM_SIZE) != 0) m_cf.yHeight = caretFormat.yHeight;
      if ((caretFormat.dwMask & CFM_COLOR) != 0) {
        m_cf.crTextColor = caretFormat.crTextColor;
        m_cf.dwEffects &= ~static_cast<DWORD>(CFE_AUTOCOLOR);
      }
      if ((caretFormat.dwMask & CFM_FACE) != 0) std::memcpy(m_cf.szFaceName, caretFormat.szFaceName, sizeof m_cf.szFaceName);
      if ((caretFormat.dwMask & CFM_CHARSET) != 0) m_cf.bCharSet = caretFormat.bCharSet;
      control->SetSelCharFormatQuiet(caretFormat);
      return;
    }
    CTextBlock* block = GetEditedTextBlock();
    // The text colour lets the control repaint as it goes.
    std::unique_ptr<OutlineFormatsFreeze> freeze;
    // Declared outside the condition so that the freeze lasts until the return, past EndFormatUndo
    // and its refitting of the control.
    if ((mask & CharFormatColor) == 0) freeze = std::make_unique<OutlineFormatsFreeze>(control);
    BeginFormatUndo(selection.cpMin, selection.cpMax);
    if (block != nullptr) {
      // Both ends are converted from one snapshot of the control's text. Formatting does not alter
      // the characters, so the positions in selection still hold afterwards.
      const CRtfDocument shown = EditorDocument();
      CTextFormatChange change;
      change.value = value;
      change.mask = mask;
      change.start = shown.BytePosition(selection.cpMin);
      change.end = shown.BytePosition(selection.cpMax);
      change.context = m_pView->GetViewHandle();
      // The block and the control receive the same change object, which keeps the stored runs and
      // the shown text in step.
      block->SetCharFormat(change, 1, 1);
      ApplyFormatChange(&change);
    }
    {
      // ApplyFormatChange moved the selection, so it is restored. A colour change has no freeze,
      // so notifications are suppressed by hand for this one call.
      const int suppressed = control->m_bNotifySuppressed;
      control->m_bNotifySuppressed = 1;
      control->SetSel(selection);
      control->m_bNotifySuppressed = suppressed;
    }
    EndFormatUndo(selection.cpMin, selection.cpMax);
    return;
  }
  // The whole text of every selected topic, each change an undo action
  // the document carries out.
  std::vector<CMapObject*> topics;
  GetSelectedTopics(topics);
  CPageContext* context = m_pView != nullptr ? m_pView->GetFormatPageContext() : nullptr;
  // The batch encloses the step: it begins before the step opens and ends after the step closes.
  // All topics share the one step, so a single Undo takes the command back.
  if (context != nullptr) context->BeginBatchEdit(nullptr);
  document->BeginUndoStep();
  for (CMapObject* topic : topics) {
    auto record = std::make_unique<CCharFormatUndoRecord>();
    // Despite its name, the field carries the value to be set, because the action is carried out
    // rather than merely stored.
    record->oldValue = value;
    record->mask = mask;
    record->start = 0;
    // A start of 0 with an end of -1 stands for the whole text, whatever its length.
    record->end = -1;
    CUndoAction action(UndoTextCharFormat, topic, std::move(record));
    document->ApplyUndoAction(&action, FALSE);
  }
  document->EndUndoStep();
  if (context != nullptr) context->EndBatchEdit();
  document->RedrawAllViews(FALSE, FALSE);
}

// ---- font size ----

void COutlineTextEditor::StepFontSize(bool larger) {
  CPlexarDoc* document = Document();
  if (document == nullptr) return;
  auto step = [larger](int size) { return larger ? NextFontSize(size) : PrevFontSize(size); };
  CDrawing& drawing = document->m_Drawing;
  CIntCell& defaultSize = drawing.m_DefaultCharRun.Size;
  if (!IsOpen()) {
    std::vector<CMapObject*> topics;
    GetSelectedTopics(topics);
    CUndoList* undo = drawing.GetUndoList();
    // When a step is already open the changes join it and its owner closes it. Only a step begun
    // here is committed here.
    const bool ownStep = undo->GetOpenStep() == nullptr;
    if (ownStep) undo->BeginStep();
    CMapPage* page = OutlinePage();
    if (page != nullptr) page->BeginBatch();
    // With an edit closed, the default size moves only when no topic is selected.
    if (topics.empty()) OutlineFormatsSetDefault(defaultSize, step(defaultSize.GetValue()));
    for (auto it = topics.rbegin(); it != topics.rend(); ++it) (*it)->StepFontSize(larger ? 1 : 0);
    if (page != nullptr) page->EndBatch();
    if (ownStep && undo->CommitStep() != 0) document->UpdateUndoMenuText();
    document->RedrawAllViews(FALSE, FALSE);
    return;
  }
  CRichEditEx* control = m_pRichEdit.get();
  CHARRANGE selection{};
  control->GetSel(selection);
  if (selection.cpMin == selection.cpMax) {
    CHARFORMAT present{};
    present.cbSize = sizeof present;
    control->GetSelectionCharFormat(present);
    // The size is read from the control at the caret, so stepping starts from what typing there
    // would use and not from the drawing's default.
    const int size = step(TwipsToPoints(present.yHeight));
    OutlineFormatsSetDefault(defaultSize, size);
    CHARFORMAT caret{};
    caret.cbSize = sizeof caret;
    caret.dwMask = CFM_SIZE;
    caret.yHeight = PointsToTwips(size);
    ApplyCharAttribute(size, CharFormatSize, caret);
    return;
  }
  CTextBlock* block = GetEditedTextBlock();
  BeginFormatUndo(selection.cpMin, selection.cpMax);
  {
    // The freeze ends with this block, before ReadSelectionFormat runs below. EndFormatUndo is
    // still inside it, so the refitting stays hidden as well.
    OutlineFormatsFreeze freeze(control);
    control->HideSelection(TRUE);
    if (block != nullptr) {
      const CRtfDocument shown = EditorDocument();
      const int byteStart = shown.BytePosition(selection.cpMin);
      const int byteEnd = shown.BytePosition(selection.cpMax);
      // The runs split at the range's ends first; each part then steps
      // from its own size.
      const std::vector<CTextBlock::SizedRunPart> parts = block->SplitCharRunsForSizes(byteStart, byteEnd);
      int changed = 0;
      int lastSize = 0;
      for (const CTextBlock::SizedRunPart& part : parts) {
        const int size = step(part.size);
        // Guarded parts are left alone, and so is a part whose size the step does not change.
        if (part.guarded || size == part.size) continue;
        CTextFormatChange change;
        change.value = size;
        change.mask = CharFormatSize;
        change.start = part.start;
        change.end = part.end;
        change.context = m_pView->GetViewHandle();
        block->SetCharFormat(change, 1, 1);
        ApplyFormatChange(&change);
        ++changed;
        lastSize = size;
      }
      // Only a single changed part gives one clear size for the default. With two or more the
      // default stays as it was.
      if (changed == 1) OutlineFormatsSetDefault(defaultSize, lastSize);
    }
    control->SetSel(selection);
    EndFormatUndo(selection.cpMin, selection.cpMax);
    control->HideSelection(FALSE);
  }
  ReadSelectionFormat();
}

// ---- styles ----

void COutlineTextEditor::ToggleStyle(DWORD mask, DWORD bit) {
  CPlexarDoc* document = Document();
  if (document == nullptr) return;
  CDrawing& drawing = document->m_Drawing;
  if (IsOpen()) {
    ReadSelectionFormat();
    // The control drops an attribute's mask bit when the selection mixes it. A partly bold range
    // is therefore made bold throughout, while a uniform one is flipped: bold on (1 ^ 1) becomes
    // 0.
    const DWORD effects = (m_cf.dwMask & mask) != 0 ? m_cf.dwEffects ^ bit : m_cf.dwEffects | bit;
    OutlineFormatsSetDefault(drawing.m_DefaultCharRun.Style, static_cast<BYTE>(CharEffectsToTextStyle(effects, mask)));
    CHARFORMAT caret{};
    caret.cbSize = sizeof caret;
    caret.dwMask = mask;
    caret.dwEffects = effects & bit;
    ApplyCharAttribute(static_cast<int>(effects & bit), mask, caret);
    return;
  }
  // The first selected topic with a text decides for all of them.
  std::vector<CMapObject*> topics;
  GetSelectedTopics(topics);
  // The drawing's default run serves when no selected topic has a text block, or when the first
  // block found has no run.
  const CCharRun* reference = &drawing.m_DefaultCharRun;
  for (CMapObject* topic : topics) {
    if (CTextBlock* block = OutlineFormatsBlockOf(topic)) {
      if (const CCharRun* first = block->GetCharRun(0)) reference = first;
      break;
    }
  }
  // One result goes to every topic. If the first is bold and the second is not, both end up not
  // bold.
  const int style = reference->Style.GetValue() ^ static_cast<int>(bit);
  OutlineFormatsSetDefault(drawing.m_DefaultCharRun.Style, static_cast<BYTE>(style));
  CHARFORMAT unused{};
  // No edit is open here, so ApplyCharAttribute goes straight to the topics and never reads the
  // empty format.
  ApplyCharAttribute(style & static_cast<int>(bit), mask & 0x0F, unused);
}

void COutlineTextEditor::UpdateStyleCheck(CCmdUI* ui, DWORD mask, DWORD bit) {
  CPlexarDoc* document = Document();
  if (ui == nullptr || document == nullptr) return;
  if (IsOpen()) {
    ReadSelectionFormat();
    // A mixed selection shows as unchecked, which agrees with ToggleStyle, where the next click
    // turns the style on.
    ui->SetCheck((m_cf.dwMask & mask) != 0 && (m_cf.dwEffects & bit) != 0 ? 1 : 0);
    return;
  }
  std::vector<CMapObject*> topics;
  GetSelectedTopics(topics);
  // The same choice of run as in ToggleStyle, so the check mark shows the state that the command
  // would flip.
  const CCharRun* run = &document->m_Drawing.m_DefaultCharRun;
  for (CMapObject* topic : topics) {
    if (CTextBlock* block = OutlineFormatsBlockOf(topic)) {
      if (const CCharRun* first = block->GetCharRun(0)) run = first;
      break;
    }
  }
  ui->SetCheck((run->Style.GetValue() & static_cast<int>(bit)) != 0 ? 1 : 0);
}

void COutlineTextEditor::UpdateFontBoxes() {
  CPlexarDoc* document = Document();
  IPlexarApplication* application = GetPlexarApplication();
  if (document == nullptr || application == nullptr) return;
  CFontCombo* names = application->GetFontNameCombo();
  CComboEx* sizes = application->GetFontSizeCombo();
  // A box whose window does not exist is treated as absent, and the other one is still updated.
  if (names != nullptr && !::IsWindow(names->GetSafeHwnd())) names = nullptr;
  if (sizes != nullptr && !::IsWindow(sizes->GetSafeHwnd())) sizes = nullptr;
  CString face;
  BYTE charset = 0;
  int points = 0;
  // A single run has one face and one size, so the mask starts full. An open edit replaces it with
  // the control's mask, where a missing bit means the selection is mixed and the box is cleared.
  DWORD mask = kOutlineFormatsFaceMask | CFM_SIZE;
  if (IsOpen()) {
    ReadSelectionFormat();
    mask = m_cf.dwMask;
    face = CString(m_cf.szFaceName, static_cast<int>(strnlen(m_cf.szFaceName, sizeof m_cf.szFaceName)));
    charset = m_cf.bCharSet;
    points = TwipsToPoints(m_cf.yHeight);
  } else {
    std::vector<CMapObject*> topics;
    GetSelectedTopics(topics);
    const CCharRun* run = &document->m_Drawing.m_DefaultCharRun;
    for (CMapObject* topic : topics) {
      if (CTextBlock* block = OutlineFormatsBlockOf(topic)) {
        if (const CCharRun* first = block->GetCharRun(0)) run = first;
        break;
      }
    }
    const CFontEntry& font = document->m_Drawing.GetFont(run->Font.GetValue());
    face = CString(font.m_FaceName, font.GetFaceNameLength());
    charset = font.m_Charset;
    points = run->Size.GetValue();
  }
  if (names != nullptr && !OutlineFormatsHasFocus(names)) {
    if ((mask & kOutlineFormatsFaceMask) == kOutlineFormatsFaceMask) {
      names->SelectFont(face, charset);
    } else {
      names->SetCurSel(-1);
    }
  }
  if (sizes != nullptr && !OutlineFormatsHasFocus(sizes)) {
    if ((mask & CFM_SIZE) == 0) {
      sizes->SetCurSel(-1);
    } else {
      CString text;
      text.Format("%d", points);
      CString shown;
      sizes->GetCurText(shown);
      // The box is touched only when its text differs, so repeated updates do not reselect the
      // same size.
      if (shown != text) sizes->SelectText(text, TRUE);
    }
  }
}

// ---- alignment and background ----

void COutlineTextEditor::SetAlignment(int alignment) {
  CPlexarDoc* document = Document();
  if (document == nullptr) return;
  OutlineFormatsSetDefault(document->m_Drawing.m_DefaultParaRun.HAlign, static_cast<BYTE>(alignment));
  if (IsOpen()) {
    CRichEditEx* control = m_pRichEdit.get();
    CHARRANGE selection{};
    control->GetSel(selection);
    // The flag is set before the undo step begins and put back after EndFormatUndo, so the whole
    // change and the refitting run without notifications.
    const int suppressed = control->m_bNotifySuppressed;
    control->m_bNotifySuppressed = 1;
    BeginFormatUndo(selection.cpMin, selection.cpMax);
    if (CTextBlock* block = GetEditedTextBlock()) {
      const CRtfDocument shown = EditorDocument();
      // An empty selection has no separate way here, unlike character formats: the caret's
      // position is passed as a range with equal ends.
      CParaFormatChange change;
      change.value = alignment;
      change.start = shown.BytePosition(selection.cpMin);
      change.end = shown.BytePosition(selection.cpMax);
      change.context = m_pView->GetViewHandle();
      block->SetParagraphFormat(TextPropHAlign, change, 1, 1);
      // The control is brought up to date through the same routine that undo uses, after the block
      // has taken the value.
      OnUndoParagraphFormat(TextPropHAlign, change);
    }
    EndFormatUndo(selection.cpMin, selection.cpMax);
    control->m_bNotifySuppressed = suppressed;
    return;
  }
  std::vector<CMapObject*> topics;
  GetSelectedTopics(topics);
  CMapPage* page = OutlinePage();
  if (page != nullptr) page->BeginBatch();
  document->BeginUndoStep();
  for (CMapObject* topic : topics) {
    auto record = std::make_unique<CParaFormatUndoRecord>();
    record->oldValue = alignment;
    record->start = 0;
    record->end = -1;
    CUndoAction action(TextPropHAlign, topic, std::move(record));
    document->ApplyUndoAction(&action, FALSE);
  }
  document->EndUndoStep();
  if (page != nullptr) page->EndBatch();
  document->RedrawAllViews(FALSE, FALSE);
}

void COutlineTextEditor::SetTextBackgroundValue(int value, bool refreshEditorOnly) {
  CPlexarDoc* document = Document();
  if (document == nullptr) return;
  // The background belongs to the whole text block, so the selected range plays no part in this
  // method.
  OutlineFormatsSetDefault(document->m_Drawing.m_DefaultTextBlock.TextBkgnd, static_cast<BYTE>(value));
  CPageContext* context = m_pView != nullptr ? m_pView->GetFormatPageContext() : nullptr;
  if (IsOpen()) {
    document->BeginUndoStep();
    if (context != nullptr) context->BeginBatchEdit(nullptr);
    m_pObject->ApplyTextBlockProperty(TextPropBackground, value);
    if (context != nullptr) context->EndBatchEdit();
    document->EndUndoStep();
    // The open control shows the new background only through this call, made once the step and the
    // batch are closed.
    OnBlockCellChanged(TextPropBackground, value);
    return;
  }
  std::vector<CMapObject*> topics;
  GetSelectedTopics(topics);
  if (context != nullptr) context->BeginBatchEdit(nullptr);
  document->BeginUndoStep();
  for (CMapObject* topic : topics) topic->ApplyTextBlockProperty(TextPropBackground, value);
  document->EndUndoStep();
  if (context != nullptr) context->EndBatchEdit();
  // This choice counts only with no edit open; the branch above returns before it is reached.
  if (refreshEditorOnly) {
    if (m_pView != nullptr) m_pView->RefreshEditor();
  } else {
    document->RedrawAllViews(FALSE, FALSE);
  }
}
