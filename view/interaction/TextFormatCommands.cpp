// The map view's text format commands: the Edit Text and Text Box tools,
// Edit Text, bold, italic and underline, text colour and background, the
// font-name and font-size boxes, font size steps and the alignments. Each
// change goes to the caret of an open edit, to its selected range, or to
// the whole text of every selected object, and becomes the drawing's
// default for new text.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/controls/CChooseColorDialog.h"
#include "app/controls/CColorGrid.h"
#include "app/controls/CComboEx.h"
#include "app/controls/CFontCombo.h"
#include "app/controls/PlexarApplication.h"
#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CFontEntry.h"
#include "core/CPageContext.h"
#include "core/CParaRun.h"
#include "core/CellStates.h"
#include "core/FormatRecords.h"
#include "core/MeasureUnits.h"
#include "core/NumericHelpers.h"
#include "core/TextFormatChanges.h"
#include "core/ToolsAndDragModes.h"
#include "document/CPlexarDoc.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/CRtfDocument.h"
#include "platform/base/CrtCompat.h"
#include "platform/base/RtfStream.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "resources/resource.h"
#include "view/interaction/CRichEditEx.h"
#include "view/mapview/CPlexarView.h"

namespace {

constexpr int kPaletteSize = 256;
constexpr int kDefaultTextColor = 0;
constexpr int kDefaultBackgroundIndex = 15;
// The largest size a character run holds: the editor's 32760 twips.
constexpr int kLargestFontSize = 1638;
constexpr int kPointsUnit = 13;
constexpr double kTextFormatCommandsTenthMmPerPoint = 3.52777777777778;
constexpr LONG kSmallestEditorHeight = 20;
constexpr LONG kLargestEditorHeight = 32760;
constexpr DWORD kEffectBits = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
constexpr DWORD kFaceMask = CFM_FACE | CFM_CHARSET;
constexpr UINT kFirstStyleCommand = 1176;
constexpr UINT kFirstAlignCommand = 1179;
constexpr UINT kFirstVerticalAlignCommand = 1183;
// The rich-edit alignments of Left, Centre and Right.
constexpr int kRichEditAlignments[3] = {1, 3, 2};

bool TextFormatCommandsHasEditorWindow(const CRichEditEx* editor) { return editor != nullptr && ::IsWindow(editor->GetSafeHwnd()); }

// A default of the drawing takes a new value only while it holds none of
// its own formula.
void SetDefault(CByteCell& cell, int value) {
  if (!cell_states::IsGuarded(cell)) cell.SetValue(static_cast<BYTE>(value));
}
void SetDefault(CIntCell& cell, int value) {
  if (!cell_states::IsGuarded(cell)) cell.SetValue(value);
}

CTextBlock* TextFormatCommandsTextBlockOf(CMapObject* object) {
  return object != nullptr ? dynamic_cast<CTextBlock*>(object->GetTextBlock(0)) : nullptr;
}

// What a format change of an entry goes to: the member picked inside a
// group, else the selected object.
CMapObject* FormatTarget(const CSelectionEntry& entry) {
  return entry.m_pFocus != nullptr ? entry.m_pFocus : entry.m_pObject;
}

// The text block of the first entry that has one; null when none has.
CTextBlock* FirstSelectedText(const CSelectionList& selection) {
  for (int i = 0; i < selection.GetSize(); ++i)
    if (CTextBlock* block = TextFormatCommandsTextBlockOf(FormatTarget(*selection.GetAt(i)))) return block;
  return nullptr;
}

CComboEx* FontSizeCombo() {
  IPlexarApplication* application = GetPlexarApplication();
  CComboEx* combo = application != nullptr ? application->GetFontSizeCombo() : nullptr;
  return combo != nullptr && ::IsWindow(combo->GetSafeHwnd()) ? combo : nullptr;
}

CFontCombo* FontNameCombo() {
  IPlexarApplication* application = GetPlexarApplication();
  CFontCombo* combo = application != nullptr ? application->GetFontNameCombo() : nullptr;
  return combo != nullptr && ::IsWindow(combo->GetSafeHwnd()) ? combo : nullptr;
}

// While the user types in a box it shows the typing, not the selection.
bool HasKeyboardFocus(const CWnd* combo) {
  const HWND focus = ::GetFocus();
  return focus != nullptr && (focus == combo->GetSafeHwnd() || ::IsChild(combo->GetSafeHwnd(), focus));
}

CHARFORMAT EmptyCharFormat() {
  CHARFORMAT format{};
  format.cbSize = sizeof format;
  return format;
}

// The format at the editor's selection; its mask names what is uniform.
CHARFORMAT SelectionFormat(CRichEditEx* editor) {
  CHARFORMAT format = EmptyCharFormat();
  format.dwMask = editor->GetSelectionCharFormat(format);
  return format;
}

void SetFaceName(CHARFORMAT& format, const char* face, int length) {
  std::memset(format.szFaceName, 0, sizeof format.szFaceName);
  std::memcpy(format.szFaceName, face, static_cast<size_t>(std::clamp(length, 0, static_cast<int>(sizeof format.szFaceName) - 1)));
}

// The editor's text with its formats, to turn the editor's positions
// (UTF-16 units) into the text block's byte positions and back.
CRtfDocument TextFormatCommandsEditorDocument(CRichEditCtrl& editor) {
  std::string bytes;
  EDITSTREAM stream{};
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&bytes);
  stream.pfnCallback = [](DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* taken) -> DWORD {
    reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(count));
    *taken = count;
    return 0;
  };
  editor.StreamOut(SF_RTF, stream);
  CRtfDocument document;
  RtfStreamIn(bytes, SF_RTF, document);
  return document;
}

// The editor neither reports nor repaints while a command changes it; both
// come back as they were.
class FrozenEditor {
 public:
  explicit FrozenEditor(CRichEditEx* editor) : m_editor(editor), m_suppressed(editor->m_bNotifySuppressed) {
    editor->m_bNotifySuppressed = 1;
    m_locked = ::LockWindowUpdate(editor->GetSafeHwnd()) != FALSE;
  }
  ~FrozenEditor() {
    if (m_locked) ::LockWindowUpdate(nullptr);
    m_editor->m_bNotifySuppressed = m_suppressed;
  }
  FrozenEditor(const FrozenEditor&) = delete;
  FrozenEditor& operator=(const FrozenEditor&) = delete;

 private:
  CRichEditEx* m_editor;
  int m_suppressed;
  bool m_locked = false;
};

// Where a format command lands.
enum class Landing { Caret, Range, SelectedObjects };

Landing LandingOf(CPlexarView& view) {
  if (view.m_pEditedShape == nullptr || !TextFormatCommandsHasEditorWindow(view.m_pTextEditor)) return Landing::SelectedObjects;
  CHARRANGE selection{};
  view.m_pTextEditor->GetSel(selection);
  return selection.cpMin == selection.cpMax ? Landing::Caret : Landing::Range;
}

// The caret takes the change for the next typed text. The view's insertion
// format, which typing gives the new text, takes it too.
void ApplyAtCaret(CPlexarView& view, CHARFORMAT& change) {
  CHARFORMAT& insertion = view.m_cfInsertion;
  insertion.cbSize = sizeof insertion;
  insertion.dwMask |= change.dwMask;
  const DWORD effects = change.dwMask & kEffectBits;
  insertion.dwEffects = (insertion.dwEffects & ~effects) | (change.dwEffects & effects);
  if ((change.dwMask & CFM_SIZE) != 0) insertion.yHeight = change.yHeight;
  if ((change.dwMask & CFM_COLOR) != 0) {
    insertion.crTextColor = change.crTextColor;
    insertion.dwEffects &= ~static_cast<DWORD>(CFE_AUTOCOLOR);
  }
  if ((change.dwMask & CFM_FACE) != 0) std::memcpy(insertion.szFaceName, change.szFaceName, sizeof insertion.szFaceName);
  if ((change.dwMask & CFM_CHARSET) != 0) insertion.bCharSet = change.bCharSet;
  view.m_pTextEditor->SetSelCharFormatQuiet(change);
}

// A character change record of the text block shown over the editor's
// range [start, end): the attribute its mask names first.
void ShowCharChangeInEditor(CPlexarView& view, int value, DWORD mask, long start, long end) {
  CHARFORMAT format = EmptyCharFormat();
  CDrawing& drawing = view.GetDocument()->m_Drawing;
  if ((mask & CharFormatFace) != 0) {
    const CFontEntry& font = drawing.GetFont(value);
    format.dwMask = kFaceMask;
    SetFaceName(format, font.m_FaceName, font.GetFaceNameLength());
    format.bCharSet = font.m_Charset;
  } else if ((mask & CharFormatSize) != 0) {
    format.dwMask = CFM_SIZE;
    format.yHeight = view.PointsToEditorHeight(value);
  } else if ((mask & CharFormatColor) != 0) {
    format.dwMask = CFM_COLOR;
    format.crTextColor = drawing.GetPaletteColor(static_cast<BYTE>(std::clamp(value, 0, kPaletteSize - 1)));
  } else {
    format.dwMask = (mask & CharFormatAllStyles) != 0 ? kEffectBits : mask & kEffectBits;
    format.dwEffects = static_cast<DWORD>(value) & format.dwMask;
  }
  view.m_pTextEditor->SetSel(start, end);
  view.m_pTextEditor->SetSelectionCharFormat(format);
}

// The edited range takes the change as one undo step bracketed by the
// editor's range; the text block and the editor alike.
void ApplyToEditedRange(CPlexarView& view, int value, DWORD mask) {
  CRichEditEx* editor = view.m_pTextEditor;
  long start = 0;
  long end = 0;
  editor->GetSel(start, end);
  FrozenEditor freeze(editor);
  view.BeginEditorFormatChange(static_cast<int>(start), static_cast<int>(end));
  if (CTextBlock* block = TextFormatCommandsTextBlockOf(view.m_pEditedShape)) {
    const CRtfDocument text = TextFormatCommandsEditorDocument(*editor);
    CTextFormatChange change;
    change.value = value;
    change.mask = mask;
    change.start = text.BytePosition(static_cast<int>(start));
    change.end = text.BytePosition(static_cast<int>(end));
    block->SetCharFormat(change, 1, 1);
    ShowCharChangeInEditor(view, value, mask, start, end);
  }
  editor->SetSel(start, end);
  view.EndEditorFormatChange(static_cast<int>(start), static_cast<int>(end));
}

// Texts that a command made larger or smaller take their room on the map,
// in the command's undo step.
void MakeRoomForSelectedTexts(CPlexarView& view) {
  std::vector<CMapObject*> objects;
  for (int i = 0; i < view.m_selection.GetSize(); ++i) objects.push_back(view.m_selection.GetAt(i)->m_pObject);
  for (CMapObject* object : objects) view.MakeRoomForText(object);
}

// One undo step inside one batch edit over the whole text of every
// selected object; all views are redrawn.
template <class Change>
void ChangeSelectedObjects(CPlexarView& view, Change change) {
  CPlexarDoc* document = view.GetDocument();
  document->BeginUndoStep();
  view.m_pPageContext->BeginBatchEdit(nullptr);
  for (int i = 0; i < view.m_selection.GetSize(); ++i) change(FormatTarget(*view.m_selection.GetAt(i)));
  view.m_pPageContext->EndBatchEdit();
  MakeRoomForSelectedTexts(view);
  document->EndUndoStep();
  document->RedrawAllViews(FALSE, FALSE);
}

// A character change where the user is: caretFormat at a caret, the
// record {value, mask} over the edited range or over every selected text.
void ApplyCharChange(CPlexarView& view, int value, DWORD mask, CHARFORMAT& caretFormat) {
  switch (LandingOf(view)) {
    case Landing::Caret: ApplyAtCaret(view, caretFormat); break;
    case Landing::Range: ApplyToEditedRange(view, value, mask); break;
    case Landing::SelectedObjects:
      ChangeSelectedObjects(view, [&](CMapObject* object) { view.ApplyCharFormatAction(object, value, mask, 0, -1); });
      break;
  }
}

// The run that not-editing commands read: the first run of the first
// selected text, or the drawing's default run.
const CCharRun& FirstCharRun(CPlexarView& view) {
  if (CTextBlock* block = FirstSelectedText(view.m_selection))
    if (const CCharRun* run = block->GetCharRun(0)) return *run;
  return view.GetDocument()->m_Drawing.m_DefaultCharRun;
}

const CParaRun& FirstParaRun(CPlexarView& view) {
  if (CTextBlock* block = FirstSelectedText(view.m_selection))
    if (const CParaRun* run = block->GetParagraphRun(0)) return *run;
  return view.GetDocument()->m_Drawing.m_DefaultParaRun;
}

}  // namespace

// ---- The text tools and Edit Text ----

void CPlexarView::OnEditTextTool() {
  BeginToolChange();
  m_PreviousTool = m_pPageContext->m_Tool;
  m_pPageContext->m_Tool = ToolEditText;
  ClearPointSelection();
  EndToolChange();
}

void CPlexarView::OnTextBoxTool() {
  BeginToolChange();
  m_PreviousTool = m_pPageContext->m_Tool;
  m_pPageContext->m_Tool = ToolTextBox;
  ClearPointSelection();
  EndToolChange();
}

void CPlexarView::OnUpdateEditTextTool(CCmdUI* cmdUI) { cmdUI->SetCheck(m_pPageContext->m_Tool == ToolEditText); }

void CPlexarView::OnUpdateTextBoxTool(CCmdUI* cmdUI) { cmdUI->SetCheck(m_pPageContext->m_Tool == ToolTextBox); }

void CPlexarView::OnEditText() {
  if (m_selection.GetSize() == 0) return;
  if (m_pEditedShape == nullptr) {
    BeginTextEdit(nullptr, nullptr, 1, 1);
    return;
  }
  EndTextEdit(TRUE, TRUE);
  RefreshPageViews();
}

void CPlexarView::OnUpdateEditText(CCmdUI* cmdUI) {
  const CSelectionEntry* entry = m_selection.GetEntry(0);
  const CTextBlock* block = entry != nullptr ? TextFormatCommandsTextBlockOf(FormatTarget(*entry)) : nullptr;
  CMapObject* owner = block != nullptr ? block->GetOwner() : nullptr;
  cmdUI->Enable(owner != nullptr && owner->GetShowText() != 0);
}

// ---- Bold, italic and underline ----

void CPlexarView::OnCharStyle(UINT id) {
  const DWORD bit = 1u << (id - kFirstStyleCommand);
  ToggleCharStyle(bit, bit);
}

void CPlexarView::OnUpdateCharStyle(CCmdUI* cmdUI) {
  const DWORD bit = 1u << (cmdUI->m_nID - kFirstStyleCommand);
  UpdateCharStyle(cmdUI, bit, bit);
  if (cmdUI->m_nID == kFirstStyleCommand) UpdateFontCombos();
}

void CPlexarView::ToggleCharStyle(DWORD mask, DWORD effect) {
  CDrawing& drawing = GetDocument()->m_Drawing;
  if (LandingOf(*this) == Landing::SelectedObjects) {
    // The first text decides for all: bold everywhere unless it is bold.
    const BYTE style = static_cast<BYTE>(FirstCharRun(*this).Style.GetValue() ^ effect);
    SetDefault(drawing.m_DefaultCharRun.Style, style);
    ChangeSelectedObjects(*this, [&](CMapObject* object) {
      ApplyCharFormatAction(object, static_cast<int>(style & effect), mask, 0, -1);
    });
    return;
  }
  const CHARFORMAT present = SelectionFormat(m_pTextEditor);
  // A mixed selection gets the style; a uniform one loses or gains it.
  const DWORD effects = (present.dwMask & mask) != 0 ? present.dwEffects ^ effect : present.dwEffects | effect;
  SetDefault(drawing.m_DefaultCharRun.Style, CharEffectsToTextStyle(effects, mask));
  CHARFORMAT caret = EmptyCharFormat();
  caret.dwMask = mask;
  caret.dwEffects = effects & effect;
  ApplyCharChange(*this, static_cast<int>(effects & effect), mask, caret);
}

void CPlexarView::UpdateCharStyle(CCmdUI* cmdUI, DWORD mask, DWORD effect) {
  if (m_pEditedShape != nullptr && TextFormatCommandsHasEditorWindow(m_pTextEditor)) {
    const CHARFORMAT format = SelectionFormat(m_pTextEditor);
    cmdUI->SetCheck((format.dwMask & mask) != 0 && (format.dwEffects & effect) != 0 ? 1 : 0);
    return;
  }
  cmdUI->SetCheck((FirstCharRun(*this).Style.GetValue() & effect) != 0 ? 1 : 0);
}

// ---- The font-name and font-size boxes ----

void CPlexarView::UpdateFontCombos() {
  if (m_pEditedShape != nullptr && TextFormatCommandsHasEditorWindow(m_pTextEditor)) {
    const CHARFORMAT format = SelectionFormat(m_pTextEditor);
    const CString face(format.szFaceName, static_cast<int>(strnlen(format.szFaceName, sizeof format.szFaceName)));
    ShowFontInCombo(face, format.bCharSet, format.dwMask);
    ShowSizeInCombo(TwipsToPoints(format.yHeight), format.dwMask);
    return;
  }
  const CCharRun& run = FirstCharRun(*this);
  const CFontEntry& font = GetDocument()->m_Drawing.GetFont(run.Font.GetValue());
  ShowFontInCombo(CString(font.m_FaceName, font.GetFaceNameLength()), font.m_Charset, kFaceMask | CFM_SIZE);
  ShowSizeInCombo(run.Size.GetValue(), kFaceMask | CFM_SIZE);
}

void CPlexarView::ShowFontInCombo(const CString& face, BYTE charset, DWORD mask) {
  CFontCombo* combo = FontNameCombo();
  if (combo == nullptr || HasKeyboardFocus(combo)) return;
  if ((mask & kFaceMask) == kFaceMask)
    combo->SelectFont(face, charset);
  else
    combo->SetCurSel(-1);
}

void CPlexarView::ShowSizeInCombo(int points, DWORD mask) {
  CComboEx* combo = FontSizeCombo();
  if (combo == nullptr || HasKeyboardFocus(combo)) return;
  if ((mask & CFM_SIZE) == 0) {
    combo->SetCurSel(-1);
    return;
  }
  CString text;
  text.Format("%d", points);
  CString shown;
  combo->GetCurText(shown);
  if (shown != text) combo->SelectText(text, TRUE);
}

void CPlexarView::OnFontComboSelEndOk() { SetFocus(); }

void CPlexarView::FocusFontNameCombo() {
  CFontCombo* combo = FontNameCombo();
  if (combo == nullptr) return;
  combo->SetFocus();
  combo->ShowDropDown(TRUE);
}

void CPlexarView::OnFontNameKillFocus() {
  CFontCombo* combo = FontNameCombo();
  if (combo == nullptr) return;
  CString face;
  BYTE charset = 0;
  if (combo->GetCurFont(face, charset) == 0) return;
  CDrawing& drawing = GetDocument()->m_Drawing;
  // A face the drawing's font table lacks is taken as its first font.
  const int index = std::max(drawing.FindFont(face, charset), 0);
  SetDefault(drawing.m_DefaultCharRun.Font, index);
  CHARFORMAT caret = EmptyCharFormat();
  caret.dwMask = kFaceMask;
  SetFaceName(caret, face, face.GetLength());
  caret.bCharSet = charset;
  ApplyCharChange(*this, index, kFaceMask, caret);
}

int CPlexarView::ParseFontSize(const CString& text) {
  const char* start = text;
  char* end = nullptr;
  double number = CrtStrtod(start, &end);
  if (end == start) return 0;
  CString unitName(end);
  if (!unitName.IsEmpty()) {
    const int unit = FindMeasureUnit(unitName);
    if (unit > 0 && unit != kPointsUnit) number = number * MeasureUnits[unit - 1].factor / kTextFormatCommandsTenthMmPerPoint;
  }
  // Beyond what a run holds either way the exact size no longer matters.
  const double limit = kLargestFontSize + 1.0;
  return static_cast<int>(std::clamp(std::trunc(number + 0.5), -limit, limit));
}

void CPlexarView::OnFontSizeKillFocus() {
  CComboEx* combo = FontSizeCombo();
  if (combo == nullptr) return;
  CString text;
  combo->GetCurText(text);
  int size = ParseFontSize(text);
  if (size <= 0) {
    AfxMessageBox(size == 0 ? IDS_FONT_SIZE_NOT_VALID : IDS_FONT_SIZE_NOT_POSITIVE, MB_OK | MB_ICONINFORMATION);
    if (m_pEditedShape != nullptr && TextFormatCommandsHasEditorWindow(m_pTextEditor)) {
      CHARRANGE selection{};
      m_pTextEditor->GetSel(selection);
      TakeCaretFormat(selection);
    }
    // The press that took the focus from the box answered the message.
    m_IgnoreNextClick = 1;
    return;
  }
  size = std::min(size, kLargestFontSize);
  CString shown;
  shown.Format("%d", size);
  combo->SelectText(shown, TRUE);
  SetDefault(GetDocument()->m_Drawing.m_DefaultCharRun.Size, size);
  CHARFORMAT caret = EmptyCharFormat();
  caret.dwMask = CFM_SIZE;
  caret.yHeight = PointsToEditorHeight(size);
  ApplyCharChange(*this, size, CharFormatSize, caret);
}

// ---- Font size steps ----

LONG CPlexarView::PointsToEditorHeight(int points) {
  return std::clamp(PointsToTwips(points), kSmallestEditorHeight, kLargestEditorHeight);
}

void CPlexarView::OnIncreaseFontSize() { StepFontSize(1); }

void CPlexarView::OnDecreaseFontSize() { StepFontSize(0); }

void CPlexarView::StepFontSize(int up) {
  auto step = [up](int size) { return up != 0 ? NextFontSize(size) : PrevFontSize(size); };
  CDrawing& drawing = GetDocument()->m_Drawing;
  CIntCell& defaultSize = drawing.m_DefaultCharRun.Size;
  switch (LandingOf(*this)) {
    case Landing::SelectedObjects: {
      CPlexarDoc* document = GetDocument();
      document->BeginUndoStep();
      m_pPageContext->BeginBatchEdit(nullptr);
      if (m_selection.GetSize() == 0) SetDefault(defaultSize, step(defaultSize.GetValue()));
      for (int i = m_selection.GetSize() - 1; i >= 0; --i) FormatTarget(*m_selection.GetAt(i))->StepFontSize(up);
      m_pPageContext->EndBatchEdit();
      MakeRoomForSelectedTexts(*this);
      document->EndUndoStep();
      document->RedrawAllViews(FALSE, FALSE);
      return;
    }
    case Landing::Caret: {
      const int size = step(TwipsToPoints(SelectionFormat(m_pTextEditor).yHeight));
      SetDefault(defaultSize, size);
      CHARFORMAT caret = EmptyCharFormat();
      caret.dwMask = CFM_SIZE;
      caret.yHeight = PointsToEditorHeight(size);
      ApplyAtCaret(*this, caret);
      return;
    }
    case Landing::Range: break;
  }

  CRichEditEx* editor = m_pTextEditor;
  CHARRANGE selection{};
  editor->GetSel(selection);
  BeginEditorFormatChange(selection.cpMin, selection.cpMax);
  {
    FrozenEditor freeze(editor);
    editor->HideSelection(TRUE);
    if (CTextBlock* block = TextFormatCommandsTextBlockOf(m_pEditedShape)) {
      const CRtfDocument text = TextFormatCommandsEditorDocument(*editor);
      const int byteStart = text.BytePosition(selection.cpMin);
      const int byteEnd = text.BytePosition(selection.cpMax);
      // The runs are split at the range's ends first; each part then
      // steps from its own size.
      const std::vector<CTextBlock::SizedRunPart> parts = block->SplitCharRunsForSizes(byteStart, byteEnd);
      int changed = 0;
      int lastSize = 0;
      for (const CTextBlock::SizedRunPart& part : parts) {
        const int size = step(part.size);
        if (part.guarded || size == part.size) continue;
        CTextFormatChange change;
        change.value = size;
        change.mask = CharFormatSize;
        change.start = part.start;
        change.end = part.end;
        block->SetCharFormat(change, 1, 1);
        ShowCharChangeInEditor(*this, size, CharFormatSize, text.CharPosition(part.start),
                               text.CharPosition(part.end));
        ++changed;
        lastSize = size;
      }
      if (changed == 1) SetDefault(defaultSize, lastSize);
    }
    editor->SetSel(selection);
    if (GetTextEditFlag() != 0) {
      editor->SetModify(FALSE);
      m_nResizePending = 0;
    }
    EndEditorFormatChange(selection.cpMin, selection.cpMax);
    editor->HideSelection(FALSE);
  }
  TakeCaretFormat(selection);
}

// ---- Text colour and background ----

void CPlexarView::OnSelectTextColor() {
  const MSG* message = GetCurrentMessage();
  ApplyTextColor(message != nullptr ? HIWORD(message->wParam) : 0);
}

void CPlexarView::OnSelectTextBackground() {
  const MSG* message = GetCurrentMessage();
  ApplyTextBackground(message != nullptr ? HIWORD(message->wParam) : kDefaultBackgroundIndex);
}

void CPlexarView::ApplyTextColor(int index) {
  if (index < 0 || index >= kPaletteSize) index = kDefaultTextColor;
  CDrawing& drawing = GetDocument()->m_Drawing;
  SetDefault(drawing.m_DefaultCharRun.Color, index);
  CHARFORMAT caret = EmptyCharFormat();
  caret.dwMask = CFM_COLOR;
  caret.crTextColor = drawing.GetPaletteColor(static_cast<BYTE>(index));
  ApplyCharChange(*this, index, CharFormatColor, caret);
}

namespace {

// The text background (0 none, else palette index + 1) of the edited shape
// or of every selected object, as one undo step.
void SetTextBackgroundValue(CPlexarView& view, int value) {
  SetDefault(view.GetDocument()->m_Drawing.m_DefaultTextBlock.TextBkgnd, value);
  if (LandingOf(view) == Landing::SelectedObjects) {
    ChangeSelectedObjects(view, [&](CMapObject* object) { object->ApplyTextBlockProperty(TextPropBackground, value); });
    return;
  }
  CPlexarDoc* document = view.GetDocument();
  document->BeginUndoStep();
  view.m_pPageContext->BeginBatchEdit(nullptr);
  view.m_pEditedShape->ApplyTextBlockProperty(TextPropBackground, value);
  view.m_pPageContext->EndBatchEdit();
  document->EndUndoStep();
  view.UpdateEditorBlockProperty(TextPropBackground, value);
}

// A palette dialog filled with the drawing's colours, the index preselected
// (-1 none); the chosen index, or -1 when cancelled.
int ChoosePaletteIndex(CPlexarView& view, int preselected) {
  CChooseColorDialog dialog(&view);
  CColorGrid* grid = dialog.GetGrid();
  const CDrawing& drawing = view.GetDocument()->m_Drawing;
  for (int i = 0; i < kPaletteSize; ++i) grid->m_Colors[i] = drawing.GetPaletteColor(static_cast<BYTE>(i));
  grid->SetSelection(preselected);
  return dialog.DoModal() == IDOK ? grid->GetHotIndex() : -1;
}

}  // namespace

void CPlexarView::ApplyTextBackground(int index) {
  if (index < 0 || index >= kPaletteSize) index = kDefaultBackgroundIndex;
  SetTextBackgroundValue(*this, index + 1);
}

void CPlexarView::OnTransparentTextBackground() { SetTextBackgroundValue(*this, 0); }

void CPlexarView::OnMoreTextColors() {
  int preselected = -1;
  if (m_pEditedShape == nullptr) {
    const CSelectionEntry* entry = m_selection.GetEntry(0);
    if (entry == nullptr) {
      preselected = GetDocument()->m_Drawing.m_DefaultCharRun.Color.GetValue();
    } else if (CTextBlock* block = TextFormatCommandsTextBlockOf(FormatTarget(*entry))) {
      if (const CCharRun* run = block->GetCharRun(0)) preselected = run->Color.GetValue();
    }
  }
  const int chosen = ChoosePaletteIndex(*this, preselected);
  if (chosen < 0) return;
  ApplyTextColor(chosen);
  GetDocument()->RedrawAllViews(FALSE, FALSE);
}

void CPlexarView::OnMoreTextBackgroundColors() {
  // No background shows as white, ready to be chosen.
  auto indexOf = [](int background) { return background == 0 ? kDefaultBackgroundIndex : background - 1; };
  int preselected = -1;
  if (m_pEditedShape == nullptr) {
    const CSelectionEntry* entry = m_selection.GetEntry(0);
    if (entry == nullptr) {
      preselected = indexOf(GetDocument()->m_Drawing.m_DefaultTextBlock.TextBkgnd.GetValue());
    } else if (CTextBlock* block = TextFormatCommandsTextBlockOf(FormatTarget(*entry))) {
      preselected = indexOf(block->TextBkgnd.GetValue());
    }
  }
  const int chosen = ChoosePaletteIndex(*this, preselected);
  if (chosen >= 0) ApplyTextBackground(chosen);
}

// ---- Alignment ----

void CPlexarView::OnParaAlignCommand(UINT id) {
  SetParaAlignment(RichEditAlignToTextAlign(kRichEditAlignments[id - kFirstAlignCommand]));
}

void CPlexarView::OnUpdateParaAlignCommand(CCmdUI* cmdUI) {
  UpdateParaAlignment(cmdUI, kRichEditAlignments[cmdUI->m_nID - kFirstAlignCommand]);
}

void CPlexarView::UpdateParaAlignment(CCmdUI* cmdUI, int richEditAlignment) {
  if (m_pEditedShape != nullptr && TextFormatCommandsHasEditorWindow(m_pTextEditor)) {
    PARAFORMAT format{};
    format.cbSize = sizeof format;
    format.dwMask = m_pTextEditor->GetParaFormat(format);
    cmdUI->SetCheck((format.dwMask & PFM_ALIGNMENT) != 0 && format.wAlignment == richEditAlignment ? 1 : 0);
    return;
  }
  cmdUI->SetCheck(TextAlignToRichEditAlign(FirstParaRun(*this).HAlign.GetValue()) == richEditAlignment ? 1 : 0);
}

void CPlexarView::SetParaAlignment(int alignment) {
  SetDefault(GetDocument()->m_Drawing.m_DefaultParaRun.HAlign, alignment);
  if (LandingOf(*this) == Landing::SelectedObjects) {
    ChangeSelectedObjects(*this, [&](CMapObject* object) {
      ApplyParaFormatAction(object, TextPropHAlign, alignment, 0, -1);
    });
    return;
  }
  // A caret changes its own paragraph.
  CRichEditEx* editor = m_pTextEditor;
  CHARRANGE selection{};
  editor->GetSel(selection);
  FrozenEditor freeze(editor);
  BeginEditorFormatChange(selection.cpMin, selection.cpMax);
  if (CTextBlock* block = TextFormatCommandsTextBlockOf(m_pEditedShape)) {
    const CRtfDocument text = TextFormatCommandsEditorDocument(*editor);
    CParaFormatChange change;
    change.value = alignment;
    change.start = text.BytePosition(selection.cpMin);
    change.end = text.BytePosition(selection.cpMax);
    block->SetParagraphFormat(TextPropHAlign, change, 1, 1);
    ApplyParaChangeToEditor(TextPropHAlign, change);
  }
  editor->SetSel(selection);
  EndEditorFormatChange(selection.cpMin, selection.cpMax);
}

void CPlexarView::ApplyParaChangeToEditor(int code, const CParaFormatChange& change) {
  if (m_pEditedShape == nullptr || !TextFormatCommandsHasEditorWindow(m_pTextEditor)) return;
  CTextBlock* block = TextFormatCommandsTextBlockOf(m_pEditedShape);
  if (block == nullptr) return;
  PARAFORMAT format{};
  format.cbSize = sizeof format;
  const CParaRun* paragraph = block->GetParagraphRun(block->FindParagraphRange(change.start, change.start, nullptr));
  const double first = paragraph != nullptr ? paragraph->FirstInd.GetValue() : 0.0;
  const double left = paragraph != nullptr ? paragraph->LeftInd.GetValue() : 0.0;
  switch (code) {
    case TextPropHAlign:
      format.dwMask = PFM_ALIGNMENT;
      format.wAlignment = static_cast<WORD>(TextAlignToRichEditAlign(static_cast<int>(change.value)));
      break;
    case TextPropFirstInd:
      format.dwMask = PFM_STARTINDENT | PFM_OFFSET;
      format.dxStartIndent = LengthToTwips(left + change.value);
      format.dxOffset = -LengthToTwips(change.value);
      break;
    case TextPropLeftInd:
      format.dwMask = PFM_STARTINDENT;
      format.dxStartIndent = LengthToTwips(first + change.value);
      break;
    case TextPropRightInd:
      format.dwMask = PFM_RIGHTINDENT;
      format.dxRightIndent = LengthToTwips(change.value);
      break;
    default: return;
  }
  CRichEditEx* editor = m_pTextEditor;
  FrozenEditor freeze(editor);
  CHARRANGE selection{};
  editor->GetSel(selection);
  const CRtfDocument text = TextFormatCommandsEditorDocument(*editor);
  const long end = change.end < 0 ? text.GetTextLength() : text.CharPosition(change.end);
  editor->SetSel(text.CharPosition(change.start), end);
  editor->SetParaFormat(format);
  editor->SetSel(selection);
}

void CPlexarView::OnVerticalAlignCommand(UINT id) {
  SetVerticalAlignment(static_cast<int>(id - kFirstVerticalAlignCommand));
}

void CPlexarView::OnUpdateVerticalAlignCommand(CCmdUI* cmdUI) {
  const int alignment = static_cast<int>(cmdUI->m_nID - kFirstVerticalAlignCommand);
  int present = 0;
  if (m_pEditedShape != nullptr && TextFormatCommandsHasEditorWindow(m_pTextEditor))
    present = m_pTextEditor->m_nVertAlign;
  else if (CTextBlock* block = FirstSelectedText(m_selection))
    present = block->VerticalAlign.GetValue();
  else
    present = GetDocument()->m_Drawing.m_DefaultTextBlock.VAlign.GetValue();
  cmdUI->SetCheck(present == alignment ? 1 : 0);
}

void CPlexarView::SetVerticalAlignment(int alignment) {
  CTextBlockCells& defaults = GetDocument()->m_Drawing.m_DefaultTextBlock;
  if (LandingOf(*this) == Landing::SelectedObjects) {
    SetDefault(defaults.VAlign, alignment);
    ChangeSelectedObjects(*this, [&](CMapObject* object) {
      ApplyBlockPropertyAction(object, TextPropVerticalAlign, alignment);
    });
    return;
  }
  CTextBlock* block = TextFormatCommandsTextBlockOf(m_pEditedShape);
  if (block == nullptr || cell_states::IsGuarded(block->VerticalAlign)) return;
  SetDefault(defaults.VAlign, alignment);
  CHARRANGE selection{};
  m_pTextEditor->GetSel(selection);
  BeginEditorFormatChange(selection.cpMin, selection.cpMax);
  CBlockPropertyChange change;
  change.value = alignment;
  block->SetBlockProperty(TextPropVerticalAlign, change);
  UpdateEditorBlockProperty(TextPropVerticalAlign, alignment);
  EndEditorFormatChange(selection.cpMin, selection.cpMax);
}

void CPlexarView::UpdateEditorBlockProperty(int id, double value) {
  if (m_pEditedShape == nullptr || !TextFormatCommandsHasEditorWindow(m_pTextEditor)) return;
  switch (id) {
    case TextPropVerticalAlign:
      m_pTextEditor->m_nVertAlign = static_cast<BYTE>(value);
      PlaceTextEditor();
      break;
    case TextPropTopMargin:
    case TextPropBottomMargin:
    case TextPropLeftMargin:
    case TextPropRightMargin: UpdateEditorMargins(); break;
    case TextPropBackground:
      SetEditorBackground(value != 0.0 ? 1 : 0);
      m_pTextEditor->SetModify(FALSE);
      break;
    default: break;
  }
}
