// In-place editing of a shape's text: opening the editor over the text
// block with the text's formats, placing it, zoom for editing and closing.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CFontEntry.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "core/CParaRun.h"
#include "core/FormatRecords.h"
#include "core/GeometryHelpers.h"
#include "core/IAppOptions.h"
#include "core/TextFormatChanges.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "core/CHandleTable.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "view/mapview/CSelectionList.h"
#include "mapstructure/CMapOperations.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/TextFitting.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/CRtfDocument.h"
#include "platform/base/RtfStream.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/CScrollBar.h"
#include "platform/ui/richedit/RichEditMessages.h"
#include "view/interaction/CRichEditEx.h"
#include "view/mapview/CPlexarView.h"

namespace {

// Page lengths are in tenths of a millimetre. A point is 1/72 inch and an inch 254 such units, so
// 254 / 72 = 3.5278.
constexpr double kTenthMmPerPoint = 3.5277777777777777;
constexpr double kTwipsPerInch = 1440.0;
constexpr double kZoomStepForEditing = 0.25;
// Upper limit in pixels for the editor window's width and height. The sizes are limited to it
// before the window is placed or moved.
constexpr int kMaxEditorExtent = 30000;

// The control object can exist without a window, before creation or after destruction, so the
// methods below test for both before they send it anything.
bool HasEditorWindow(const CRichEditEx* editor) { return editor != nullptr && ::IsWindow(editor->GetSafeHwnd()); }

// Null comes back for a null object as well as for one whose first text block is of another class,
// so callers need one test for "nothing to edit".
CTextBlock* TextBlockOf(CMapObject* object) {
  return object != nullptr ? dynamic_cast<CTextBlock*>(object->GetTextBlock(0)) : nullptr;
}

// The editor's text with its formats, to convert between the editor's
// character positions and the text block's byte positions.
CRtfDocument EditorDocument(CRichEditCtrl& editor) {
  // The callback appends each chunk the control hands out to this string through the cookie.
  // StreamOut returns after the last chunk, so the address of a local is good for as long as it is
  // used.
  std::string bytes;
  EDITSTREAM stream{};
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&bytes);
  stream.pfnCallback = [](DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* taken) -> DWORD {
    reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(count));
    *taken = count;
    // Zero lets the stream go on; any other value would stop it and leave the RTF cut off.
    return 0;
  };
  editor.StreamOut(SF_RTF, stream);
  CRtfDocument document;
  RtfStreamIn(bytes, SF_RTF, document);
  return document;
}

// What a change does to the text. OnEditorProtected keeps the latest kind in m_nLastChangeKind,
// and a change can join the running undo group only if it is of the same kind.
constexpr int kKindNone = 1;
constexpr int kKindTyping = 2;
constexpr int kKindDeleting = 3;
constexpr int kKindPasting = 6;

// Notifications stay quiet for the scope; the previous state comes back.
class QuietEditor {
 public:
  // The old value is saved rather than assumed to be 0, so scopes can nest: an inner one that ends
  // inside an outer one puts back 1 and the editor stays quiet.
  explicit QuietEditor(CRichEditEx* editor) : m_editor(editor), m_saved(editor->m_bNotifySuppressed) {
    editor->m_bNotifySuppressed = 1;
  }
  ~QuietEditor() { m_editor->m_bNotifySuppressed = m_saved; }
  // A copy would restore the saved state a second time, at the end of its own life.
  QuietEditor(const QuietEditor&) = delete;
  QuietEditor& operator=(const QuietEditor&) = delete;

 private:
  CRichEditEx* m_editor;
  int m_saved;
};

// The text block parts its paragraphs with '\n' alone. "a\r\nb" becomes "a\nb", three bytes, and
// the byte offsets counted on the result fit the block.
CString WithoutCarriageReturns(const CString& text) {
  std::string bytes(text.Str());
  bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
  return CString(bytes.c_str());
}

}  // namespace

// Goes through whole device pixels first, so an indent in the editor falls on the pixel grid at
// the current zoom. 100 pixels at 96 dpi give 100 * 1440 / 96 = 1500 twips. The product is taken
// in 64 bits because about 1.5 million pixels would overflow an int, and a dpi of 0 counts as 1.
int CPlexarView::LengthToTwips(double length) {
  const int pixels = RoundToInt(length * m_pPageContext->GetResolutionX() * m_pPageContext->GetZoom());
  const int dpi = std::max(m_pPageContext->GetScreenDpiX(), 1);
  return static_cast<int>(static_cast<long long>(pixels) * 1440 / dpi);
}

// The editor does not know the view's zoom, so the zoom goes into the font height. With 96 dpi and
// 96 / 254 pixels per unit, 10 points are 200 twips at zoom 1 and 400 at zoom 2.
// ApplyEditorFormatsToRuns does the reverse when the text is written back; a change here must be
// made there too.
LONG CPlexarView::CharSizeToEditorHeight(double points) {
  // Sizes below 2 points, zero and negative ones among them, are shown as 1 point, so the control
  // is not given a height of 0 at ordinary zooms.
  if (points < 2.0) points = 1.0;
  const double dpi = std::max(m_pPageContext->GetScreenDpiY(), 1);
  return RoundToInt(m_pPageContext->GetZoom() * m_pPageContext->GetResolutionY() * points * kTenthMmPerPoint *
                    kTwipsPerInch / dpi);
}

// Translates a run of the text block into the control's format at the current zoom, which makes
// the result stale once the zoom changes. A mask of 0 asks for the full set of attributes.
void CPlexarView::CharRunToCharFormat(CHARFORMAT& format, const CCharRun* run, DWORD mask) {
  std::memset(&format, 0, sizeof format);
  format.cbSize = sizeof format;
  format.dwMask = mask != 0 ? mask
                            : CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_SIZE |
                                  CFM_COLOR | CFM_FACE | CFM_OFFSET | CFM_CHARSET;
  // Text without runs keeps the editor's own format.
  if (run == nullptr) {
    // An empty mask is the sign for "no run": EditorDocumentOf and ReplaceEditorRange test for it
    // and fall back to the format the editor already has.
    format.dwMask = 0;
    return;
  }
  // Every character is protected, so that each change asks the view first.
  format.dwEffects = TextStyleToCharEffects(run->Style.GetValue()) | CFE_PROTECTED;
  format.yHeight = CharSizeToEditorHeight(run->Size.GetValue());
  format.yOffset = 0;
  CDrawing* drawing = m_pPageContext->GetDrawing();
  if (drawing == nullptr) return;
  format.crTextColor = drawing->GetPaletteColor(run->Color.GetValue());
  const CFontEntry& font = drawing->GetFont(run->Font.GetValue());
  std::memset(format.szFaceName, 0, sizeof format.szFaceName);
  // At most one byte less than the field is copied. The field was cleared just before, so a name
  // that is cut short still ends in a zero.
  std::memcpy(format.szFaceName, font.m_FaceName,
              std::min<std::size_t>(static_cast<std::size_t>(font.GetFaceNameLength()), sizeof format.szFaceName - 1));
  format.bCharSet = font.m_Charset;
}

// The lengths pass through LengthToTwips and therefore hold for the current zoom, tab stops
// included.
void CPlexarView::ParaRunToParaFormat(PARAFORMAT& format, const CParaRun* run) {
  std::memset(&format, 0, sizeof format);
  format.cbSize = sizeof format;
  format.dwMask = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABSTOPS;
  if (run != nullptr) {
    // The two sides count indents differently. The run gives the left edge and the first line's
    // shift from it; the control wants the first line's position and the shift of the later lines
    // from that. LeftInd 100 with FirstInd -50 puts the first line at 50 and, with an offset of
    // +50, the others at 100.
    format.dxStartIndent = LengthToTwips(run->LeftInd.GetValue() + run->FirstInd.GetValue());
    format.dxOffset = -LengthToTwips(run->FirstInd.GetValue());
    format.dxRightIndent = LengthToTwips(run->RightInd.GetValue());
    format.wAlignment = static_cast<WORD>(TextAlignToRichEditAlign(run->HAlign.GetValue()));
  }
  // A tab stop every 12.7 mm.
  format.cTabCount = MAX_TAB_STOPS;
  for (int n = 1; n <= MAX_TAB_STOPS; ++n) format.rgxTabs[n - 1] = LengthToTwips(127.0 * n);
}

double CPlexarView::ZoomForEditing(double minCharSize, double zoom, int minimum, double maximum) {
  // A size of 0 or less never reaches the minimum at any zoom.
  if (!(minCharSize > 0.0) || RoundToInt(minCharSize * zoom) >= minimum) return 0.0;
  double candidate = zoom;
  while (RoundToInt(minCharSize * candidate) < minimum) {
    // At the limit the search ends even though the text is still too small. The limit is returned
    // if it is an improvement on the current zoom, otherwise 0. The step below is cut to the
    // limit, so the loop is sure to arrive here.
    if (candidate >= maximum) return maximum > zoom ? maximum : 0.0;
    candidate = std::min(candidate + kZoomStepForEditing, maximum);
  }
  return candidate;
}

// Enlarges the view when the block's smallest characters would be too small to edit, and remembers
// zoom and scroll position for EndTextEdit. The options can switch this off; without options it is
// on, with a minimum of 7.
void CPlexarView::ZoomTextForEditing(CShapeObject* shape) {
  CTextBlock* block = TextBlockOf(shape);
  if (block == nullptr) return;
  const IAppOptions* options = GetAppOptions();
  if (options != nullptr && options->GetInt("AutoZoomWhenEdit", 1) == 0) return;
  const int minimum = options != nullptr ? options->GetInt("ZoomMinCharSize", 7) : 7;
  double smallest = 0.0;
  for (int i = 0; i < block->m_Character.GetSize(); ++i) {
    const CCharRun* run = block->GetCharRun(i);
    if (run == nullptr) continue;
    const double size = run->Size.GetValue();
    if (i == 0 || size < smallest) smallest = size;
  }
  // A value far beyond any useful zoom, handed to ClampZoom to learn the largest one the view
  // accepts.
  double maximum = 1e9;
  ClampZoom(&maximum);
  const double zoom = ZoomForEditing(smallest, m_dZoom, minimum, maximum);
  if (zoom <= 0.0) return;
  const CScrollBar* bars[2] = {GetFrameScrollBar(SB_HORZ), GetFrameScrollBar(SB_VERT)};
  const CDoublePoint origin = m_pPageContext->GetPageOrigin();
  // Read before SetZoom, while the view still stands where the user left it, but stored in the
  // member only after the zoom was accepted. A refused zoom leaves nothing for EndTextEdit to
  // restore.
  const INT_PTR saved[4] = {static_cast<INT_PTR>(std::lround(origin.x)), static_cast<INT_PTR>(std::lround(origin.y)),
                            bars[0] != nullptr ? bars[0]->GetScrollPos() : 0,
                            bars[1] != nullptr ? bars[1]->GetScrollPos() : 0};
  const double before = m_dZoom;
  if (!SetZoom(zoom)) return;
  // A value above 0 is what tells EndTextEdit that this edit changed the zoom.
  m_pTextEditor->m_fSavedZoom = static_cast<float>(before);
  std::copy(std::begin(saved), std::end(saved), m_savedViewPosition);
  // The text's centre goes to the middle of the window.
  CDoublePoint centre;
  block->TextToLocal(&centre, block->GetTextWidth() / 2, block->GetTextHeight() / 2);
  ZoomAboutPoint(&centre, 0);
  SyncZoomMode(1);
  InvalidateView();
}

// Builds the block's text as one document for the editor: character runs first, then paragraph
// formats over the finished text, since their byte positions can be converted only once the
// characters are there. The last run's format goes back through lastFormat. As a side effect the
// editor's default format becomes that of the first run.
CRtfDocument CPlexarView::EditorDocumentOf(CTextBlock* block, CHARFORMAT& lastFormat) {
  CHARFORMAT defaults{};
  defaults.cbSize = sizeof defaults;
  m_pTextEditor->GetDefaultCharFormat(defaults);
  CRtfDocument document;
  const CString text = block->GetText();
  RichCharFormat rich;
  int byteStart = 0;
  const auto append = [&](int byteEnd) {
    // Each run is decoded with the code page of its own charset, because the same byte stands for
    // different characters in different charsets. The lambda reads rich by reference, so rich must
    // be set before each call.
    const std::u16string wide = CodePageToUtf16(std::string_view(text.Str().data() + byteStart, static_cast<std::size_t>(byteEnd - byteStart)),
                                                RichCharsetCodePage(rich.charset, CP_ACP));
    document.AppendText(wide, rich);
    byteStart = byteEnd;
  };
  // A block without character runs still gets one pass, in which its whole text is appended with
  // the editor's own format.
  for (int i = 0; i < std::max(block->m_Character.GetSize(), 1); ++i) {
    const CCharRun* run = block->GetCharRun(i);
    CharRunToCharFormat(lastFormat, run, 0);
    // The first run's format is also what the editor gives new text.
    if (i == 0) {
      if (lastFormat.dwMask != 0) m_pTextEditor->SetDefaultCharFormat(lastFormat);
      // The defaults are read again because the call above may have replaced them; the runs are
      // laid over what the control holds now.
      defaults.cbSize = sizeof defaults;
      m_pTextEditor->GetDefaultCharFormat(defaults);
    }
    rich = RichCharFormat();
    rich.Apply(defaults);
    rich.Apply(lastFormat);
    // The clamp keeps the pieces in order and inside the text even if a run's end is not. With 11
    // bytes of text and runs ending at 5 and 20 the pieces are 0 to 5 and 5 to 11.
    append(run != nullptr ? std::clamp(run->m_EndPosition, byteStart, text.GetLength()) : text.GetLength());
  }
  // Text past the last run's end is kept, in the last run's format.
  if (byteStart < text.GetLength()) append(text.GetLength());
  // The paragraph runs count bytes, the editor characters.
  PARAFORMAT paragraph{};
  int previous = 0;
  for (int i = 0; i < block->m_Paragraf.GetSize(); ++i) {
    const CParaRun* run = block->GetParagraphRun(i);
    if (run == nullptr) continue;
    ParaRunToParaFormat(paragraph, run);
    // A character of two bytes in the block is one position in the editor, so the run's end moves
    // forward when such characters stand before it.
    const int end = document.CharPosition(run->m_EndPosition);
    document.SetParaFormat(previous, std::max(previous, end), paragraph);
    previous = end;
  }
  return document;
}

// RTF gives font sizes in half points, steps of 10 twips, while a height scaled by the zoom can be
// any number of twips, 193 for instance. This sets the heights that were rounded on the way in to
// their exact value. It moves the selection, so the caller keeps notifications quiet and selects
// afterwards.
void CPlexarView::RestoreExactHeights(const CRtfDocument& exact) {
  // One reading is enough for the whole loop: a new height changes no text, and the positions stay
  // as they were.
  const CRtfDocument shown = EditorDocument(*m_pTextEditor);
  int position = 0;
  for (const RichTextParagraph& paragraph : exact.Paragraphs()) {
    for (const RichTextRun& run : paragraph.runs) {
      const int length = static_cast<int>(run.text.size());
      // The height at the run's first character stands for the run. An empty run has no character
      // to look at and is passed over.
      if (length > 0 && TwipsToPoints(shown.CharFormatAt(position).height) != TwipsToPoints(run.format.height)) {
        CHARFORMAT format{};
        format.cbSize = sizeof format;
        format.dwMask = CFM_SIZE;
        format.yHeight = run.format.height;
        m_pTextEditor->SetSel(position, position + length);
        m_pTextEditor->SetSelectionCharFormat(format);
      }
      position += length;
    }
    ++position;  // the paragraph mark
  }
}

// Opens the editor over a shape's text, in the order zoom, placement, loading, selection, showing.
// Without a shape the first selected object is taken. position is not a point on the screen but a
// range of characters, x its start and y its end. FALSE means that no edit was begun and nothing
// was changed.
BOOL CPlexarView::BeginTextEdit(CShapeObject* shape, const CPoint* position, int keepSize, int allowZoom) {
  if (!HasEditorWindow(m_pTextEditor)) return FALSE;
  CMapObject* object = shape;
  if (object == nullptr) {
    CSelectionEntry* entry = m_selection.GetEntry(0);
    if (entry == nullptr) return FALSE;
    object = entry->m_pFocus != nullptr ? entry->m_pFocus : entry->m_pObject;
  } else if (object->IsHidden(3) == 0) {
    // Where a member of the object has the focus, its text is edited instead of the object's own.
    if (CMapObject* focus = GetSelectionFocus(object)) object = focus;
  }
  // What the branch level hides on this page is not there to type into.
  if (object == nullptr || object->IsHidden(3) != 0) return FALSE;
  CTextBlock* block = TextBlockOf(object);
  // From here on the block's owner counts as the edited shape, which need not be the object that
  // was asked for.
  auto* owner = block != nullptr ? dynamic_cast<CShapeObject*>(block->GetOwner()) : nullptr;
  if (owner == nullptr || owner->GetShowText() == 0) return FALSE;
  if (keepSize != 0) {
    // GrowTextToFit takes this size as a lower limit, so a box whose text gets shorter does not
    // shrink below what it was at the start.
    m_textSizeAtStart[0] = block->GetTextWidth();
    m_textSizeAtStart[1] = block->GetTextHeight();
  }
  // Growing is off until the text is loaded and fitted. With it on, OnEditorRequestResize would
  // put the resize off instead of carrying it out. Nothing returns between here and the line that
  // restores the flag.
  const int growFlag = GetTextEditFlag();
  SetTextEditFlag(0);
  m_pTextEditor->m_fSavedZoom = 0.0f;
  // Must come before placement and loading: the window rectangle, the font heights and the indents
  // are all computed from the zoom in force.
  if (allowZoom != 0) ZoomTextForEditing(owner);

  // Alignment and edited shape are set ahead of PlaceTextEditor, which asks the editor for its
  // aligned top.
  m_pTextEditor->m_nVertAlign = block->VerticalAlign.GetValue();
  m_pEditedShape = owner;
  m_pTextEditor->HideSelection(TRUE);
  if (PlaceTextEditor(block, nullptr, 0) != 0) InvalidateView();

  // Loading the text is not the user's edit.
  const int suppressed = m_pTextEditor->m_bNotifySuppressed;
  m_pTextEditor->m_bNotifySuppressed = 1;
  // The whole text goes in as one stream: a control that took run after
  // run would go over all it holds for each.
  CHARFORMAT format{};
  const CRtfDocument loaded = EditorDocumentOf(block, format);
  std::string rtf = RtfStreamOut(loaded, SF_RTF);
  CRichEditEx::StreamState state;
  // Direction 1 goes with StreamIn: whatever its name says, the callback hands the buffer to the
  // control here. The state lives on the stack, which is enough as StreamIn returns when the
  // reading is done.
  state.direction = 1;
  state.buffer.swap(rtf);
  EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&state), 0, &CRichEditEx::StreamOutCallback};
  m_pTextEditor->StreamIn(SF_RTF, stream);
  RestoreExactHeights(loaded);
  // Loading must not be a step in the control's own undo list, or an undo there would take the
  // shape's text away.
  m_pTextEditor->ResetUndo();
  m_cfInsertion = format;
  // With this bit OnEditorProtected refuses changes to the text, and OnEditorSelChange widens a
  // partial selection to the whole.
  if (block->TheText.HasKind(CellFormula)) m_pTextEditor->m_wState |= CRichEditEx::kFormulaText;

  if (position != nullptr) {
    m_pTextEditor->SetSel(position->x, position->y);
  } else {
    // 0 to -1 selects the whole text, so the first typed character replaces it. InsertPastedText
    // relies on this.
    m_pTextEditor->SetSel(0, -1);
  }
  SetEditorBackground(block->TextBkgnd.GetValue() > 0 ? 1 : 0);
  CHARRANGE selection{};
  m_pTextEditor->GetSel(selection);
  // Called by hand because notifications are still off and the selection just made was not
  // reported.
  TakeCaretFormat(selection);
  PublishCaretCharset();
  m_pTextEditor->HideSelection(FALSE);
  m_pTextEditor->m_bNotifySuppressed = suppressed;
  m_pTextEditor->ShowWindow(SW_SHOW);
  UpdateEditorMargins();
  m_pTextEditor->SetFocus();
  // Works only at this point: OnEditorRequestResize ignores an editor that is quiet or not
  // visible, and both have just changed.
  m_pTextEditor->RequestResize();
  // Fitting the editor to the loaded text is no change of the text: the
  // first typed character must not commit on its own.
  m_nResizePending = 0;
  SetTextEditFlag(growFlag);
  // A topic's text is carried by a member of the topic: the topic decides.
  int kind = owner->GetElementType();
  for (CMapObject* up = owner->GetOwningGroup(); (kind < 2 || kind > 17) && up != nullptr; up = up->GetOwningGroup())
    kind = up->GetElementType();
  if (kind >= 2 && kind <= 17) m_pTextEditor->m_bEnterEndsEdit = 1;
  return TRUE;
}

// Closes the edit, writing the text back first if asked to. The commit has to run while the shape
// is still set and the editing zoom is in force, because the font heights are converted back with
// that zoom. Returns FALSE if no edit is open.
BOOL CPlexarView::EndTextEdit(BOOL commit, BOOL restoreZoom) {
  if (m_pEditedShape == nullptr || !HasEditorWindow(m_pTextEditor)) return FALSE;
  m_nResizePending = 0;
  const int growFlag = GetTextEditFlag();
  SetTextEditFlag(0);
  m_pTextEditor->m_bNotifySuppressed = 1;
  m_pTextEditor->ShowWindow(SW_HIDE);
  if (commit != 0 && m_pTextEditor->GetModify()) CommitTextEdit(1, 1);
  // Saved before the next line clears the whole state word; the bit has to outlast this edit.
  const bool restorePending = (m_pTextEditor->m_wState & CRichEditEx::kZoomRestorePending) != 0;
  m_pTextEditor->m_wState = 0;
  // Cleared before the text is emptied, so that emptying it cannot be taken for a change to the
  // shape.
  m_pEditedShape = nullptr;
  m_pTextEditor->SetWindowText("");
  m_pTextEditor->SetModify(FALSE);
  m_pTextEditor->m_bNotifySuppressed = 0;
  // The hidden editor must not keep the keys: Enter, the arrows and the
  // other accelerators belong to the view again.
  SetFocus();
  if (m_pTextEditor->m_fSavedZoom > 0.0f) {
    bool restored = false;
    if (restoreZoom != 0 && SetZoom(m_pTextEditor->m_fSavedZoom)) {
      RestoreViewPosition(m_savedViewPosition);
      SyncZoomMode(1);
      restored = true;
    }
    if (restored) {
      m_pTextEditor->m_fSavedZoom = 0.0f;
    } else {
      // The caller did not want the zoom back or SetZoom refused. The saved zoom stays in place
      // and the bit records that it is still to be restored.
      m_pTextEditor->m_wState |= CRichEditEx::kZoomRestorePending;
    }
  } else if (restorePending) {
    m_pTextEditor->m_wState |= CRichEditEx::kZoomRestorePending;
  }
  m_pPageContext->SetDragMode(0);
  InvalidateView();
  SetTextEditFlag(growFlag);
  return TRUE;
}

// Fits the control's text rectangle to the block's margins. It starts from the full client area on
// each call, so repeated calls do not add up. A margin of 20 units at 96 / 254 pixels per unit and
// zoom 2 becomes 15 pixels; margins of 0 or less are skipped.
void CPlexarView::UpdateEditorMargins() {
  CTextBlock* block = TextBlockOf(m_pEditedShape);
  if (block == nullptr || !HasEditorWindow(m_pTextEditor)) return;
  CRect rect;
  m_pTextEditor->GetClientRect(&rect);
  const double zoom = m_pPageContext->GetZoom();
  const double x = m_pPageContext->GetResolutionX() * zoom;
  const double y = m_pPageContext->GetResolutionY() * zoom;
  if (block->TopMargin.GetValue() > 0) rect.top += static_cast<int>(block->TopMargin.GetValue() * y);
  if (block->LeftMargin.GetValue() > 0) rect.left += static_cast<int>(block->LeftMargin.GetValue() * x);
  if (block->BottomMargin.GetValue() > 0) rect.bottom -= static_cast<int>(block->BottomMargin.GetValue() * y);
  if (block->RightMargin.GetValue() > 0) rect.right -= static_cast<int>(block->RightMargin.GetValue() * x);
  CRect current;
  m_pTextEditor->GetRect(&current);
  // An unchanged rectangle ends the work here and spares the control a new layout.
  if (current.EqualRect(&rect)) return;
  m_pTextEditor->SetRect(&rect);
  // The caret is drawn again where the new rectangle puts it.
  CHARRANGE selection{};
  m_pTextEditor->GetSel(selection);
  m_pTextEditor->SetSel(selection);
}

void CPlexarView::SetEditorBackground(int useTextBackground) {
  CTextBlock* block = TextBlockOf(m_pEditedShape);
  CDrawing* drawing = m_pPageContext->GetDrawing();
  if (block == nullptr || drawing == nullptr || !HasEditorWindow(m_pTextEditor)) return;
  // TextBkgnd counts from 1, with 0 for no background, while the palette counts from 0. Without a
  // background entry 15 is used.
  const int index = useTextBackground != 0 ? block->TextBkgnd.GetValue() - 1 : 15;
  const CCharRun* first = block->GetCharRun(0);
  COLORREF colour = 0;
  if (first != nullptr && first->Color.GetValue() == index) {
    // Text in the same palette entry as its background would vanish, so the background is
    // inverted: 0xFFFFFF becomes 0. The mask clears the top byte, which the inversion would
    // otherwise set.
    colour = ~drawing->GetPaletteColor(static_cast<BYTE>(index)) & 0xFFFFFF;
  } else {
    colour = drawing->GetPaletteColor(static_cast<BYTE>(std::clamp(index, 0, 255)));
  }
  m_pTextEditor->SetBackgroundColor(FALSE, colour);
}

// Puts the editor window over the text, either at a rectangle worked out from the block or at the
// one given, and scrolls the view if it would be out of sight. A result of 1 means that the view
// was scrolled and the caller has to redraw it. A null block stands for the edited shape's.
int CPlexarView::PlaceTextEditor(CTextBlock* textBlock, const RECT* given, UINT swpFlags) {
  CTextBlock* block = textBlock != nullptr ? textBlock : TextBlockOf(m_pEditedShape);
  if (block == nullptr || !HasEditorWindow(m_pTextEditor)) return 0;
  CRect rect;
  CPoint keep;
  if (given == nullptr) {
    const double w = block->GetTextWidth();
    const double h = block->GetTextHeight();
    // The editor is never rotated: only the box's centre follows the
    // text's transform.
    CDoublePoint centre;
    block->TextToLocal(&centre, w / 2, h / 2);
    const POINT corner = m_pPageContext->PageToDevicePoint(CDoublePoint(centre.x - w / 2, centre.y - h / 2));
    const POINT opposite = m_pPageContext->PageToDevicePoint(CDoublePoint(centre.x + w / 2, centre.y + h / 2));
    // Stored before GetAlignedTop is asked below, so that it works with this block's extent.
    // Minimum and maximum are used because the corner's device coordinates need not be the smaller
    // ones.
    m_pTextEditor->m_nBlockTop = std::min(corner.y, opposite.y);
    m_pTextEditor->m_nBlockBottom = std::max(corner.y, opposite.y);
    CDoublePoint laid;
    block->GetLayoutSize(&laid, 1);
    // The width is at least the block's, while the height follows the laid-out text and can be
    // less than the block's. The block's height serves where the layout reports none.
    if (laid.y <= 0) laid.y = h;
    if (laid.x < w) laid.x = w;
    m_pPageContext->PageToDeviceSize(laid);
    const int left = std::min(corner.x, opposite.x);
    // A drawn overhang (0 or less) moves the right edge out by its size.
    const int overhang = std::min(block->m_RectShift, 0);
    // The size is cut to 1e9 before the cast, since converting a double beyond the int range is
    // undefined. With a shift of -6 a width of 100 becomes 106.
    int width = static_cast<int>(std::min(std::fabs(laid.x), 1e9)) - overhang;
    width = std::min(width, kMaxEditorExtent);
    if (width <= 0) width = 10;
    const int height = std::clamp(static_cast<int>(std::min(std::fabs(laid.y), 1e9)), 1, kMaxEditorExtent);
    const int top = m_pTextEditor->GetAlignedTop(height);
    rect = CRect(left, top, left + width, top + height);
    rect.InflateRect(1, 1);
    // One average character of spare room to the right of the laid-out text.
    rect.right += m_pPageContext->GetAverageCharWidth(block->GetCharRun(0));
    keep = rect.CenterPoint();
  } else {
    rect = *given;
    rect.right = rect.left + std::min<int>(rect.Width(), kMaxEditorExtent);
    rect.bottom = rect.top + std::min<int>(rect.Height(), kMaxEditorExtent);
    long start = 0;
    long end = 0;
    m_pTextEditor->GetSel(start, end);
    // With a given rectangle the end of the selection is kept in sight rather than the centre. The
    // control reports it relative to itself, so the rectangle's corner is added next.
    keep = m_pTextEditor->GetCharPos(end);
    keep.Offset(rect.left, rect.top);
  }
  int scrolled = 0;
  CPoint target = keep;
  if (CalcScrollToShow(target, &rect) != 0) {
    const CDoublePoint before = m_pPageContext->GetWindowOrigin();
    const double pageBefore = m_pPageContext->GetPageOrigin().y;
    ScrollTo(target.x, target.y, nullptr);
    const CDoublePoint after = m_pPageContext->GetWindowOrigin();
    // The rectangle was computed for the old window origin and has to move with the content. For
    // the block's edges below, the page origin's own movement counts as well.
    rect.OffsetRect(RoundToInt(after.x - before.x), RoundToInt(after.y - before.y));
    const int shift = RoundToInt(m_pPageContext->GetPageOrigin().y + after.y - pageBefore - before.y);
    m_pTextEditor->m_nBlockTop += shift;
    m_pTextEditor->m_nBlockBottom += shift;
    scrolled = 1;
  }
  RECT clamped = rect;
  ClampRectToDeviceRange(clamped);
  // Moving or sizing the window can make the control ask for a new size, which would lead back
  // into OnEditorRequestResize.
  QuietEditor quiet(m_pTextEditor);
  m_pTextEditor->SetWindowPos(&CWnd::wndTop, clamped.left, clamped.top, clamped.right - clamped.left,
                              clamped.bottom - clamped.top, swpFlags);
  return scrolled;
}

// Moves the editor to where its vertical alignment wants it, with its height unchanged. The height
// is taken before the top is replaced, and the bottom follows from it.
void CPlexarView::RealignTextEditor() {
  if (m_pEditedShape == nullptr || !HasEditorWindow(m_pTextEditor)) return;
  CRect rect;
  m_pTextEditor->GetWindowRect(&rect);
  ScreenToClient(&rect);
  const int height = rect.Height();
  rect.top = m_pTextEditor->GetAlignedTop(height);
  rect.bottom = rect.top + height;
  if (PlaceTextEditor(nullptr, &rect, 0) != 0) InvalidateView();
}

// ---- writing the edited text back ----

void CPlexarView::RecordEditorRange(int code, int start, int end, int reformat) {
  if (m_pEditedShape == nullptr) return;
  // start and end are editor characters. CommitTextRange and the format commands bracket a change
  // with two of these records, UndoRestoreEditor before it and UndoFreezeEditor after it. Played
  // backwards, the editor is frozen first and restored last.
  auto record = std::make_unique<CEditorRangeUndoRecord>();
  record->m_Start = start;
  record->m_End = end;
  record->m_Reformat = static_cast<short>(reformat);
  record->m_PageIndex = static_cast<short>(m_nCurPage);
  // A handle instead of the view's address, as the record can outlive the view. The handle is
  // released when the view goes.
  record->m_ViewHandle = GetEditorViewHandle();
  GetDocument()->AddUndoAction(std::make_unique<CUndoAction>(code, m_pEditedShape, std::move(record)));
}

void CPlexarView::TakeCaretFormat(const CHARRANGE& selection) {
  if (!HasEditorWindow(m_pTextEditor)) return;
  // The selection moves to and fro below. Reported, it would bring OnEditorSelChange back here.
  QuietEditor quiet(m_pTextEditor);
  // A caret takes the format of the character before it.
  if (selection.cpMin == selection.cpMax && selection.cpMin > 0)
    m_pTextEditor->SetSel(selection.cpMin - 1, selection.cpMin);
  CHARFORMAT format{};
  format.cbSize = sizeof format;
  m_pTextEditor->GetSelectionCharFormat(format);
  m_pTextEditor->SetSel(selection.cpMin, selection.cpMax);
  m_cfInsertion = format;
  // Text typed with this format is protected as well; without that the control would not ask
  // before changing it later.
  m_cfInsertion.dwMask |= CFM_PROTECTED;
  m_cfInsertion.dwEffects |= CFE_PROTECTED;
}

// The plain form: no topic link, and a step of its own.
void CPlexarView::CommitTextEdit() { CommitTextEdit(0, 1); }

// Writes the pending change into the shape and lets the map adjust to it within one undo step.
// linkTopic also updates the topic's hyperlink. With ownStep 0 a step opened here stays open for
// the caller: GrowTextToFit uses this to put text and box size into the same step.
void CPlexarView::CommitTextEdit(int linkTopic, int ownStep) {
  if (m_pEditedShape == nullptr || !HasEditorWindow(m_pTextEditor)) return;
  CPlexarDoc* document = GetDocument();
  CUndoList* undo = document->m_Drawing.GetUndoList();
  // A group that only marks where typing began changed nothing.
  if (CUndoStep* current = undo->GetCurrentStep(); current != nullptr && current->GetSize() == 1) {
    // This is the marker RecordTextEditStart leaves. It is removed because the real step is about
    // to follow, and undoing the marker would change nothing the user can see.
    const CUndoAction* only = current->GetAt(0);
    if (only != nullptr && only->GetCode() == UndoTextReplace && only->GetRecord() == nullptr) undo->RemoveCurrentStep();
  }
  document->RecalcSelectionBounds();
  // The document's own step opening commits pending text first: the step
  // is opened on the list itself so that it does not come back here.
  // Without an open step the commit opens one; the caller that asked for
  // no step of its own closes it.
  if (undo->GetOpenStep() != nullptr) {
    ownStep = 0;
  } else {
    undo->BeginStep();
  }
  // The range is given by its start, its old end and its new end. Three characters at 5 replaced
  // by seven give 5, 8 and 12.
  const int start = m_pTextEditor->m_nPendingStart;
  m_pPageContext->BeginBatchEdit(nullptr);
  CommitTextRange(start, start + m_pTextEditor->m_nReplacedLength, m_pTextEditor->m_nPendingEnd, ownStep);
  if (linkTopic != 0 && m_pMapOperations != nullptr) m_pMapOperations->SetTopicHyperlink(m_pEditedShape);
  m_pPageContext->EndBatchEdit();
  // A central theme's box grows with its text, in the same step.
  if (m_pEditedShape->GetElementType() == 1) {
    m_pPageContext->BeginBatchEdit(nullptr);
    const bool grown = text_fitting::GrowBoxToText(*m_pEditedShape);
    m_pPageContext->EndBatchEdit();
    if (grown && m_pMapOperations != nullptr) {
      // The map operations work with the page context handed to them, so this view's is set before
      // they move anything.
      m_pMapOperations->SetPageContext(m_pPageContext);
      m_pMapOperations->ClearBranchesOfTheme(m_pEditedShape);
    }
  }
  // A topic whose text grew or wrapped into more lines keeps its distance
  // from the sub-trees beside it, in the same step as the text.
  if (m_pMapOperations != nullptr) {
    // The edited shape may lie inside the topic, so the search goes outwards to the nearest branch
    // topic. Without one nothing has to move.
    CMapObject* topic = m_pEditedShape;
    while (topic != nullptr && !topic->IsBranchTopic()) topic = topic->GetOwningGroup();
    if (topic != nullptr) {
      m_pMapOperations->SetPageContext(m_pPageContext);
      m_pMapOperations->MakeRoomAround(topic);
    }
  }
  if (ownStep != 0) document->EndUndoStep();
}

// Replaces one range of the block by what the editor shows there, then carries the formats over.
// start to oldEnd is the range in the old text, start to newEnd the same place in the new one,
// both in characters. Returns 0, with nothing recorded, if there is no text block or editor.
int CPlexarView::CommitTextRange(int start, int oldEnd, int newEnd, int recordAfter) {
  CTextBlock* block = TextBlockOf(m_pEditedShape);
  if (block == nullptr || !HasEditorWindow(m_pTextEditor)) return 0;
  RecordEditorRange(UndoRestoreEditor, start, oldEnd, 1);
  CHARRANGE kept{};
  CHARFORMAT pending{};
  const bool formatPending = (m_pTextEditor->m_wState & CRichEditEx::kFormatPending) != 0;
  {
    QuietEditor quiet(m_pTextEditor);
    m_pTextEditor->GetSel(kept);
    // A format chosen at the caret but not yet used belongs to no character and would be lost when
    // the selection moves. It is read here and set again once the old selection is back.
    if (formatPending) {
      pending.cbSize = sizeof pending;
      m_pTextEditor->GetSelectionCharFormat(pending);
    }
    m_pTextEditor->HideSelection(TRUE);
    // The editor counts characters, the text block bytes; what follows the
    // change is the same in both, so the old end is counted from the back.
    const CRtfDocument edited = EditorDocument(*m_pTextEditor);
    const int blockLength = block->GetText().GetLength();
    const int byteStart = std::min(edited.BytePosition(start), blockLength);
    // Take the block "abcdef" with "cd" replaced by "XYZ". The editor holds "abXYZef", the new end
    // is 5 and two bytes follow it, so the old end in the block is 6 - 2 = 4 and the range 2 to 4
    // is replaced.
    const int tail = edited.GetBytes().GetLength() - edited.BytePosition(newEnd);
    m_pTextEditor->SetSel(start, newEnd);
    const CString text = WithoutCarriageReturns(m_pTextEditor->GetSelTextByCharset());
    CTextRangeEdit edit;
    edit.text = text;
    edit.start = byteStart;
    // ReplaceRange gets an ordered range inside the block even when the two texts do not match as
    // expected.
    edit.end = std::clamp(blockLength - tail, byteStart, blockLength);
    edit.viewHandle = GetEditorViewHandle();
    block->ReplaceRange(&edit, 1);
    // After a plain deletion there are no new characters to format.
    if (start < newEnd) ApplyEditorFormatsToRuns(start, newEnd, text);
    // The minus sign marks a caret: RestoreTextEditAfterUndo reads an end of -5 as a caret at 5,
    // not as a selection.
    if (recordAfter != 0) RecordEditorRange(UndoFreezeEditor, start, -newEnd, 1);
    m_pTextEditor->SetSel(kept);
    if (formatPending) m_pTextEditor->SetSelectionCharFormat(pending);
    m_pTextEditor->HideSelection(FALSE);
  }
  // The block now holds the change. OnEditorProtected sees the cleared flag and begins a new undo
  // group with the next one.
  m_pTextEditor->SetModify(FALSE);
  GetDocument()->SetModifiedFlag(TRUE);
  return 1;
}

// Carries the editor's formats for the characters start to end into the block's runs. The block
// must already contain the text, since the runs are looked up by its byte positions.
int CPlexarView::ApplyEditorFormatsToRuns(int start, int end, const CString& text) {
  CTextBlock* block = TextBlockOf(m_pEditedShape);
  if (block == nullptr || !HasEditorWindow(m_pTextEditor)) return 0;
  const CRtfDocument edited = EditorDocument(*m_pTextEditor);
  const int byteStart = edited.BytePosition(start);
  // Each new paragraph takes the format of the one it was split from.
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] != '\n') continue;
    int last = 0;
    const int index = block->FindParagraphRange(byteStart, byteStart, &last);
    const CParaRun* holder = index >= 0 ? block->GetParagraphRun(index) : nullptr;
    if (holder == nullptr) break;
    block->InsertParagraphRun(std::make_unique<CParaRun>(*holder), index + 1, byteStart + i + 1, 1);
  }
  int last = 0;
  const int first = block->FindCharRunRange(byteStart, byteStart, &last);
  const CCharRun* holder = first >= 0 ? block->GetCharRun(first) : nullptr;
  if (holder == nullptr) return 0;
  // Starting from a copy of the run at the change keeps the properties the editor's format has no
  // field for.
  CCharRun wanted(*holder);
  // A size that comes from a formula stays a formula; the height the editor shows is not written
  // over it.
  const bool sizeIsFormula = wanted.Size.HasKind(CellFormula);
  if (!sizeIsFormula) {
    if (wanted.Size.GetValue() == 0) wanted.Size.SetValue(10);
    if (wanted.Size.GetValue() < 1) wanted.Size.SetValue(1);
  }
  const double dpi = std::max(m_pPageContext->GetScreenDpiY(), 1);
  const double zoom = m_pPageContext->GetZoom();
  const double perTenthMm = m_pPageContext->GetResolutionY();
  for (int at = start; at < end;) {
    CHARFORMAT format{};
    format.cbSize = sizeof format;
    // Runs to the end of the stretch with one format. At least one character is taken, so the loop
    // moves on even if the control reports no progress.
    const int pieceEnd = std::max(m_pTextEditor->FindFormatRunEnd(format, at, end), at + 1);
    if (m_pMapOperations != nullptr) m_pMapOperations->ApplyCharFormatToRun(&wanted, format);
    // The reverse of CharSizeToEditorHeight, with 0.28346 = 72 / 254 points per unit. At zoom 2,
    // 96 dpi and 96 / 254 pixels per unit, 400 twips come back as 10 points. The result is rounded
    // to whole points, which absorbs the rounding on the way in.
    if (!sizeIsFormula && zoom > 0.0 && perTenthMm > 0.0)
      wanted.Size.SetValue(
          RoundToInt(format.yHeight * 0.28346456692913385 * dpi / kTwipsPerInch / zoom / perTenthMm));
    CTextFormatChange change;
    change.start = edited.BytePosition(at);
    change.end = edited.BytePosition(std::min(pieceEnd, end));
    int ignored = 0;
    const int index = block->FindCharRunRange(change.start, change.start, &ignored);
    if (const CCharRun* current = index >= 0 ? block->GetCharRun(index) : nullptr) {
      // Copied because applying the change may rearrange the runs the pointer leads into.
      const CCharRun before(*current);
      block->ApplyCharFormatChanges(before, wanted, change);
    }
    at = pieceEnd;
  }
  return 1;
}

// Puts a step into the undo list at the moment a group of changes begins, before any text is
// committed. It holds one action without a record, which is how CommitTextEdit recognises it and
// takes it out again.
void CPlexarView::RecordTextEditStart() {
  if (m_pEditedShape == nullptr) return;
  CPlexarDoc* document = GetDocument();
  document->BeginUndoStep();
  document->AddUndoAction(std::make_unique<CUndoAction>(UndoTextReplace, m_pEditedShape));
  document->EndUndoStep();
}

// ---- the editor's notifications ----

void CPlexarView::OnEditorProtected(NMHDR* header, LRESULT* result) {
  *result = 0;
  // The control asks here before it changes protected text, which is the whole text; a result of 1
  // refuses the change. The request is sorted by kind, its range is joined to the running undo
  // group or starts a new one, and OnEditorChange completes the range when the change is done.
  if (m_pEditedShape == nullptr || !HasEditorWindow(m_pTextEditor) || m_pTextEditor->m_bNotifySuppressed != 0) return;
  auto* request = reinterpret_cast<ENPROTECTED*>(header);
  CRichEditEx* editor = m_pTextEditor;
  int kind = kKindNone;
  switch (request->msg) {
    case WM_CUT:
      *result = 1;
      return;
    case WM_PASTE: kind = kKindPasting; break;
    case WM_CLEAR: kind = kKindDeleting; break;
    case WM_CHAR: kind = kKindTyping; break;
    case EM_REPLACESEL:
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const char*>(request->lParam);
      // Replacing a selection with empty text is a deletion. Text that InsertPastedText puts in
      // also comes this way and counts as typing.
      kind = text == nullptr || *text == '\0' ? kKindDeleting : kKindTyping;
      break;
    }
    case WM_KEYDOWN:
      kind = request->wParam == VK_BACK || request->wParam == VK_DELETE ? kKindDeleting : kKindNone;
      break;
    // A request without a message is taken as more of the previous change.
    case 0: kind = editor->m_nLastChangeKind; break;
    default: break;
  }
  if (kind == kKindNone) {
    // Remembered so that OnEditorChange clears the modified flag for such a change and no commit
    // follows from it.
    editor->m_nLastChangeKind = kKindNone;
    return;
  }
  CHARRANGE range = request->chrg;
  // A formula's text must not be typed over, and a deletion with an empty range has nothing to
  // remove.
  if ((editor->m_wState & CRichEditEx::kFormulaText) != 0 || (kind == kKindDeleting && range.cpMin == range.cpMax)) {
    *result = 1;
    return;
  }
  // In overwrite mode the typed character takes the place of the one at
  // the caret, which the control counts as one position (two for a
  // character outside the basic plane); a paragraph mark is not replaced.
  if (request->msg == WM_CHAR && editor->m_bInsertMode == 0 && range.cpMin == range.cpMax &&
      request->wParam != '\n' && request->wParam != '\r') {
    const std::u16string text = EditorDocument(*editor).GetText();
    const auto at = static_cast<std::size_t>(range.cpMin);
    if (at < text.size() && text[at] != u'\r') {
      const bool pair = text[at] >= 0xD800 && text[at] < 0xDC00 && at + 1 < text.size();
      range.cpMax = range.cpMin + (pair ? 2 : 1);
    }
  }
  bool continues = false;
  // A change continues the group if nothing was committed since, the kind is the same and it
  // touches the previous one.
  if (editor->GetModify() && kind == editor->m_nLastChangeKind) {
    // Backspace from the end of a six-character text reports 5 to 6 and then 4 to 5. The second
    // ends where the first began, so the group becomes 4 to 6. Delete at 2 reports 2 to 3 twice,
    // and the group becomes 2 to 4.
    if (kind == kKindDeleting && range.cpMax == editor->m_nLastChangeStart) {
      // Backspace run: the group's range reaches to where it began.
      range.cpMax = editor->m_nLastChangeEnd;
      continues = true;
    } else if (kind == kKindDeleting && range.cpMin == editor->m_nLastChangeStart) {
      // Delete run: the group's range grows by what went before.
      range.cpMax += editor->m_nLastChangeEnd - editor->m_nLastChangeStart;
      continues = true;
    } else if (kind == kKindTyping && range.cpMin == range.cpMax && range.cpMin == editor->m_nPendingEnd) {
      // Typing on at the end of the pending text: the group keeps its first start, and the new end
      // comes from the caret in OnEditorChange.
      range.cpMin = editor->m_nLastChangeStart;
      continues = true;
    }
  }
  if (!continues) {
    if (editor->GetModify()) {
      // The earlier group has to be written before the fields below take the new range, since the
      // commit reads its extent from the editor.
      CommitTextEdit(0, 1);
      RecordTextEditStart();
    } else {
      RecordTextEditStart();
    }
  }
  editor->m_nLastChangeStart = range.cpMin;
  editor->m_nLastChangeEnd = range.cpMax;
  // For typing, the length is that of the text the first character replaced. Overtyping three
  // selected characters with a long word leaves it at 3. For deletions it grows with the group.
  if (!(continues && kind == kKindTyping)) editor->m_nReplacedLength = range.cpMax - range.cpMin;
  editor->m_nLastChangeKind = kind;
  // New text takes the format at the caret.
  editor->SetSelCharFormatQuiet(m_cfInsertion);
}

// Completes after the change what OnEditorProtected began before it, then decides whether to
// commit now. Three characters typed at 5 leave a pending range of 5 to 8. If neither growing nor
// a resize calls for a commit, the text stays pending and further typing can join it.
void CPlexarView::OnEditorChange() {
  if (m_pEditedShape == nullptr || !HasEditorWindow(m_pTextEditor) || m_pTextEditor->m_bNotifySuppressed != 0) return;
  CRichEditEx* editor = m_pTextEditor;
  CHARRANGE selection{};
  editor->GetSel(selection);
  editor->m_nPendingStart = editor->m_nLastChangeStart;
  editor->m_nPendingEnd = selection.cpMax;
  if (editor->m_nLastChangeKind == kKindNone) editor->SetModify(FALSE);
  // With the flag set the box follows each change, and GrowTextToFit commits on the way.
  if (GetTextEditFlag() != 0) {
    GrowTextToFit();
    m_nResizePending = 0;
  } else if (m_nResizePending != 0) {
    if (editor->GetModify()) {
      m_pEditedShape->InvalidateArea();
      CommitTextEdit(1, 1);
      RefreshPageViews();
    }
    // Clears the bit for a resize caused by typing and keeps the one for a postponed resize, so 1
    // becomes 0 and 2 stays 2.
    m_nResizePending &= static_cast<BYTE>(~1);
  }
  TakeCaretFormat(selection);
}

void CPlexarView::OnEditorSelChange(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (m_pEditedShape == nullptr || !HasEditorWindow(m_pTextEditor) || m_pTextEditor->m_bNotifySuppressed != 0) return;
  CRichEditEx* editor = m_pTextEditor;
  CHARRANGE selection = reinterpret_cast<SELCHANGE*>(header)->chrg;
  if ((editor->m_wState & CRichEditEx::kFormulaText) != 0) {
    // A formula's text is only ever whole, or a caret at either end.
    const int length = EditorDocument(*editor).GetTextLength();
    CHARRANGE wanted = selection;
    if (selection.cpMin == selection.cpMax) {
      // In a text of 8 characters a caret at 3 goes to 8, while one at 0 or 8 stays. A selection
      // from 2 to 5 becomes 0 to 8.
      wanted.cpMin = wanted.cpMax = selection.cpMin != 0 && selection.cpMin != length ? length : selection.cpMin;
    } else {
      wanted = CHARRANGE{0, length};
    }
    if (wanted.cpMin != selection.cpMin || wanted.cpMax != selection.cpMax) {
      // Setting the selection would otherwise call this handler again from within itself.
      QuietEditor quiet(editor);
      editor->SetSel(wanted);
      selection = wanted;
    }
  }
  TakeCaretFormat(selection);
  // A format chosen for the old caret position no longer applies once the caret has moved.
  editor->m_wState &= static_cast<WORD>(~CRichEditEx::kFormatPending);
  PublishCaretCharset();
  KeepCaretInSight(selection.cpMax);
}

void CPlexarView::OnEditorRequestResize(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (m_pEditedShape == nullptr || !HasEditorWindow(m_pTextEditor) || m_pTextEditor->m_bNotifySuppressed != 0 ||
      !m_pTextEditor->IsWindowVisible())
    return;
  const RECT requested = reinterpret_cast<REQRESIZE*>(header)->rc;
  CRect window;
  m_pTextEditor->GetWindowRect(&window);
  const int height = requested.bottom - requested.top;
  // Also ends the exchange between control and window: once the height fits, nothing is moved and
  // no further request arises.
  if (height == window.Height()) return;
  if (GetTextEditFlag() != 0 && (m_pTextEditor->m_wState & CRichEditEx::kHiddenByZoom) == 0) {
    // While the box grows with its text, GrowTextToFit sizes the window, and the request is only
    // noted.
    m_nResizePending = 2;
    return;
  }
  // The editor fitting itself to the text it was given is no change of
  // the text; only a resize that typing caused commits what was typed.
  if (m_pTextEditor->GetModify()) m_nResizePending = 1;
  ScreenToClient(&window);
  const int clamped = std::clamp(height, 1, kMaxEditorExtent);
  // The top is worked out from the new height, so text aligned to the middle or the bottom keeps
  // its place while the window grows. Left edge and width do not change.
  const int top = m_pTextEditor->GetAlignedTop(clamped);
  QuietEditor quiet(m_pTextEditor);
  m_pTextEditor->MoveWindow(window.left, top, window.Width(), clamped);
  UpdateEditorMargins();
}

void CPlexarView::PublishCaretCharset() {
  if (m_pMapOperations == nullptr) return;
  // The control leaves the charset bit out when the selection mixes charsets; 255 is passed on
  // then. m_cfInsertion has to be current, so TakeCaretFormat runs first.
  const bool uniform = (m_cfInsertion.dwMask & CFM_CHARSET) != 0;
  m_pMapOperations->SetCaretCharset(uniform ? m_cfInsertion.bCharSet : static_cast<BYTE>(255));
}

// Scrolls the view, not the editor's text, until the caret can be seen. A hidden editor is left
// alone.
void CPlexarView::KeepCaretInSight(long position) {
  if (!HasEditorWindow(m_pTextEditor) || !m_pTextEditor->IsWindowVisible()) return;
  CRect rect;
  m_pTextEditor->GetWindowRect(&rect);
  ScreenToClient(&rect);
  CPoint caret = m_pTextEditor->GetCharPos(position);
  caret.Offset(rect.left, rect.top);
  CPoint target = caret;
  int needed = CalcScrollToShow(target, &rect);
  if (needed == 0) {
    // The line under the caret must show too.
    const int dpi = std::max(m_pPageContext->GetScreenDpiY(), 1);
    // The caret's position is the top of its line, so a second point one line lower is tested. A
    // height of 240 twips at 96 dpi lies 16 pixels further down.
    target = CPoint(caret.x, caret.y + RoundToInt(m_cfInsertion.yHeight * static_cast<double>(dpi) / kTwipsPerInch));
    needed = CalcScrollToShow(target, &rect);
  }
  if (needed == 0) return;
  ScrollTo(target.x, target.y, m_pTextEditor);
  InvalidateView();
}

// ---- growing the text box with its text ----

int CPlexarView::GrowTextToFit() {
  // Commits the pending text, resizes the box to it and puts the editor over the new box, with
  // text and size in one undo step. Returns 1 if the box was resized.
  CShapeObject* shape = m_pEditedShape;
  CTextBlock* block = TextBlockOf(shape);
  if (block == nullptr || !HasEditorWindow(m_pTextEditor)) return 0;
  CPlexarDoc* document = GetDocument();
  CUndoList* undo = document->m_Drawing.GetUndoList();
  // Tells at the end whether the step was opened during this call and has to be closed here, or
  // belongs to a caller.
  const bool stepWasOpen = undo->GetOpenStep() != nullptr;
  CHARRANGE selection{};
  m_pTextEditor->GetSel(selection);
  // Taken before the commit, because a width that follows a formula can change with the text.
  const double widthBefore = block->GetTextWidth();
  if (m_pTextEditor->GetModify()) CommitTextEdit(1, 0);

  // A box whose width is a value of its own grows with its longest line;
  // one whose width follows a formula wraps at it.
  const bool plainWidth = !block->TextWidth.HasKind(CellFormula);
  const bool plainHeight = !block->TextHeight.HasKind(CellFormula);
  CDoublePoint laid;
  block->GetLayoutSize(&laid, plainWidth ? 0 : 1);
  laid.x = std::max(laid.x, m_textSizeAtStart[0]);
  laid.y = std::max(laid.y, m_textSizeAtStart[1]);
  // The difference can be negative: after a deletion the box shrinks again, down to the size kept
  // from the start. A side given by a formula is not touched.
  const double dw = plainWidth ? laid.x - block->GetTextWidth() : 0.0;
  const double dh = plainHeight ? laid.y - block->GetTextHeight() : 0.0;
  const bool grows = dw != 0.0 || dh != 0.0;
  int changed = 0;
  if (grows || block->GetTextWidth() != widthBefore) {
    // The box's cells change under the edit: the editor is not told.
    m_pEditedShape = nullptr;
    if (grows) {
      shape->InvalidateArea();
      // The side the text starts from stays where it is.
      const CRtfDocument edited = EditorDocument(*m_pTextEditor);
      const int at = edited.BytePosition(selection.cpMin);
      const CParaRun* paragraph = block->GetParagraphRun(block->FindParagraphRange(at, at, nullptr));
      const int align = paragraph != nullptr ? paragraph->HAlign.GetValue() : 0;
      const int vertical = block->VerticalAlign.GetValue();
      // 1 and -1 hold opposite sides in place, and 0 lets the box change evenly about its middle.
      const int anchorX = align == 0 ? 1 : align == 2 ? -1 : 0;
      const int anchorY = vertical == 0 ? 1 : vertical == 2 ? -1 : 0;
      m_pPageContext->BeginBatchEdit(nullptr);
      // Needed when the text was unmodified: without a commit no step has been opened yet.
      if (undo->GetOpenStep() == nullptr) undo->BeginStep();
      changed = block->ResizeBy(dw, dh, anchorX, anchorY) != 0 ? 1 : 0;
      m_pPageContext->EndBatchEdit();
    }
    // The editor over the new box.
    const double w = block->GetTextWidth();
    const double h = block->GetTextHeight();
    CDoublePoint centre;
    block->TextToLocal(&centre, w / 2, h / 2);
    const POINT corner = m_pPageContext->PageToDevicePoint(CDoublePoint(centre.x - w / 2, centre.y - h / 2));
    const POINT opposite = m_pPageContext->PageToDevicePoint(CDoublePoint(centre.x + w / 2, centre.y + h / 2));
    const int widthPixels = std::min<int>(std::abs(opposite.x - corner.x), kMaxEditorExtent);
    const int heightPixels = std::clamp<int>(std::abs(opposite.y - corner.y), 1, kMaxEditorExtent);
    m_pTextEditor->m_nBlockTop = std::min(corner.y, opposite.y);
    m_pTextEditor->m_nBlockBottom = m_pTextEditor->m_nBlockTop + heightPixels;
    const int top = m_pTextEditor->GetAlignedTop(heightPixels);
    const int left = std::min(corner.x, opposite.x);
    CRect rect(left, top, left + std::max(widthPixels, 10), top + heightPixels);
    // Room for glyphs drawn past the text's edge. A shift of 0 gives -1 and moves the right edge
    // out by 2 pixels; a shift of -7 gives -8, -8 * 1.25 - 0.5 = -10.5, and moves it out by 10.
    const int overhang = block->m_RectShift - 1;
    if (overhang <= -4) {
      rect.right -= static_cast<int>(overhang * 1.25 - 0.5);
    } else if (overhang <= -1) {
      rect.right -= 2 * overhang;
    }
    rect.InflateRect(1, 1);
    rect.right += m_pPageContext->GetAverageCharWidth(block->GetCharRun(0));
    {
      QuietEditor quiet(m_pTextEditor);
      // PlaceTextEditor keeps the selection's end in sight when it is given a rectangle, so with
      // this it looks at the start of the text.
      m_pTextEditor->SetSel(0, 0);
    }
    const int scrolled = PlaceTextEditor(block, &rect, 0);
    // Set again before the resize request below, which OnEditorRequestResize would ignore without
    // an edited shape. The block was passed to PlaceTextEditor by hand for the same reason.
    m_pEditedShape = shape;
    if (m_dZoom < 0.99 || m_dZoom > 1.01) {
      // Away from 100% the control measures its text itself once more.
      const int growFlag = GetTextEditFlag();
      // With the flag off the request is carried out at once instead of being noted for later.
      SetTextEditFlag(0);
      m_pTextEditor->RequestResize();
      SetTextEditFlag(growFlag);
    }
    UpdateEditorMargins();
    if (scrolled != 0) {
      InvalidateView();
    } else {
      RefreshPageViews();
    }
    QuietEditor quiet(m_pTextEditor);
    m_pTextEditor->SetSel(selection);
  }
  if (!stepWasOpen && undo->GetOpenStep() != nullptr) {
    // Recorded last, after the box was resized, so that this record closes the bracket around both
    // changes.
    RecordEditorRange(UndoFreezeEditor, selection.cpMin, selection.cpMax, 1);
    document->EndUndoStep();
  }
  return changed;
}

// ---- pasted text ----

int CPlexarView::InsertPastedText(const CString& text, int charset, const CDoublePoint& point) {
  // The text goes into the open edit, else into the first selected object with text, else into a
  // new text box at the point. charset and point matter only for the new box.
  if (!HasEditorWindow(m_pTextEditor) || m_pRootGroup == nullptr) return 0;
  const CString pasted = WithoutCarriageReturns(text);
  // Without an edit the text replaces the whole text of the first
  // selected object that has one.
  if (m_pEditedShape == nullptr) {
    CSelectionEntry* entry = m_selection.GetEntry(0);
    CMapObject* first = entry == nullptr ? nullptr : entry->m_pFocus != nullptr ? entry->m_pFocus : entry->m_pObject;
    if (TextBlockOf(first) != nullptr) BeginTextEdit(nullptr, nullptr, 0, 1);
  }
  if (m_pEditedShape != nullptr) {
    // The editor's notifications record it as an ordinary change.
    m_pTextEditor->ReplaceSel(pasted, TRUE);
    return 1;
  }

  // Otherwise a text box of the text's size at the point.
  CShapeObject* box = CreateTextBoxForText(point, pasted, nullptr, charset, nullptr);
  if (box == nullptr) return 0;
  CPlexarDoc* document = GetDocument();
  box->AssignObjectId();
  m_pRootGroup->AddChild(box);
  document->BeginUndoStep();
  auto record = std::make_unique<CGroupUndoRecord>();
  // Undo finds the group through its handle and takes the box out of it.
  record->m_GroupHandle = m_pRootGroup->GetHandle();
  document->AddUndoAction(std::make_unique<CUndoAction>(UndoRemoveObject, box, std::move(record)));
  ClearSelection(-1);
  AddToSelection(box, 1, 1);
  if (m_pMapOperations != nullptr) m_pMapOperations->SetTopicHyperlink(box);
  document->EndUndoStep();
  document->UpdateAllScrollBars();
  document->RedrawAllViews(0, 0);
  // Begun after the step has ended, so what is typed next gets steps of its own.
  BeginTextEdit(box, nullptr, 0, 1);
  return 1;
}

// ---- the editor following undo and redo ----

CPlexarView::CEditorViewHandle::~CEditorViewHandle() {
  // 0 means that the view never registered a handle.
  if (value != 0) ViewHandleTable().Release(value);
}

int CPlexarView::GetEditorViewHandle() {
  // Registered on first use and kept from then on, so the records of one view carry the same
  // handle. The cast fixes the address as that of the CView part, the type the table is given.
  if (m_editorViewHandle.value == 0) m_editorViewHandle.value = ViewHandleTable().Register(static_cast<CView*>(this));
  return m_editorViewHandle.value;
}

// Freezes the editor while undo or redo changes the text below it. RestoreTextEditAfterUndo lifts
// both the silence and the window lock; without it the editor would stay blind to typing.
void CPlexarView::LockTextEditor() {
  if (m_pEditedShape == nullptr || !HasEditorWindow(m_pTextEditor)) return;
  m_pTextEditor->m_bNotifySuppressed = 1;
  ::LockWindowUpdate(m_pTextEditor->GetSafeHwnd());
  m_pTextEditor->HideSelection(TRUE);
}

// Brings the editor back in line with the block after undo or redo and selects the range
// concerned, opening the editor first if no edit is running. start and end count editor
// characters. An end below 0 together with reloadFormats stands for a caret at its positive value.
void CPlexarView::RestoreTextEditAfterUndo(CMapObject* object, int start, int end, int reloadFormats,
                                           int pageIndex) {
  const bool caret = reloadFormats != 0 && end < 0;
  if (caret) end = -end;
  if (m_pEditedShape == nullptr) {
    ActivateView();
    auto* shape = dynamic_cast<CShapeObject*>(object);
    // A change on another page does not open an editor on this one.
    if (pageIndex != m_nCurPage || shape == nullptr) return;
    // Pending calculations are finished first, since BeginTextEdit places the editor by the
    // shape's current geometry.
    GetDocument()->FlushPendingRecalc();
    const CPoint range(caret ? end : start, end);
    BeginTextEdit(shape, &range, 0, 1);
    return;
  }
  if (!HasEditorWindow(m_pTextEditor)) return;
  CTextBlock* block = TextBlockOf(m_pEditedShape);
  if (reloadFormats != 0 && block != nullptr && start < end) {
    // The runs count bytes, the editor characters.
    const CRtfDocument edited = EditorDocument(*m_pTextEditor);
    int previous = 0;
    CHARFORMAT format{};
    for (int i = 0; i < block->m_Character.GetSize(); ++i) {
      const CCharRun* run = block->GetCharRun(i);
      if (run == nullptr) continue;
      const int runEnd = edited.CharPosition(run->m_EndPosition);
      // Only the part of the run inside the range is formatted again. Runs ending at 4 and 10 with
      // a range of 2 to 6 give 2 to 4 and 4 to 6.
      const int from = std::max(previous, start);
      const int to = std::min(runEnd, end);
      previous = runEnd;
      if (from >= to) continue;
      CharRunToCharFormat(format, run, 0);
      m_pTextEditor->SetSel(from, to);
      m_pTextEditor->SetSelectionCharFormat(format);
    }
  }
  // Switched on before the selection is set, so that OnEditorSelChange hears of it and takes over
  // the format at the caret.
  m_pTextEditor->m_bNotifySuppressed = 0;
  ::LockWindowUpdate(nullptr);
  // Editor and block hold the same text again, so there is nothing to commit.
  m_pTextEditor->SetModify(FALSE);
  m_pTextEditor->SetSel(caret ? end : start, end);
  m_pTextEditor->HideSelection(FALSE);
}

// Repeats in the editor a replacement already made in the block. start and end are bytes of the
// old text, which is why they are converted with the editor's content before it changes.
void CPlexarView::ReplaceEditorRange(const CString& text, int start, int end) {
  CTextBlock* block = TextBlockOf(m_pEditedShape);
  if (block == nullptr || !HasEditorWindow(m_pTextEditor)) return;
  // The editor still shows the text the range was taken from.
  const CRtfDocument edited = EditorDocument(*m_pTextEditor);
  QuietEditor quiet(m_pTextEditor);
  m_pTextEditor->SetSel(edited.CharPosition(start), edited.CharPosition(end));
  // The text comes in the code page of the run that now holds it.
  CHARFORMAT format{};
  const int index = block->FindCharRunRange(start, start, nullptr);
  CharRunToCharFormat(format, index >= 0 ? block->GetCharRun(index) : nullptr, 0);
  // No run was found at the position; the format of the text being replaced decides the code page
  // instead.
  if (format.dwMask == 0) {
    format.cbSize = sizeof format;
    m_pTextEditor->GetSelectionCharFormat(format);
  }
  m_pTextEditor->ReplaceSelByCharset(WithoutCarriageReturns(text), format);
}

void CPlexarView::EditorFreeze() { LockTextEditor(); }

void CPlexarView::EditorRestore(int start, int end, BOOL reformat) {
  // Without an open edit the shape is null, and the call then does no more than activate the view.
  RestoreTextEditAfterUndo(m_pEditedShape, start, end, reformat, m_nCurPage);
}

void CPlexarView::EditorReplaceRange(int start, int end, const CString& text) { ReplaceEditorRange(text, start, end); }

void CPlexarView::EditorApplyCharFormat(int start, int end, UINT mask, int value) {
  CTextFormatChange change;
  change.value = value;
  change.mask = mask;
  change.start = start;
  change.end = end;
  ApplyCharFormatToEditor(change);
}

void CPlexarView::EditorSetVerticalAlign(int alignment) {
  if (m_pEditedShape == nullptr || !HasEditorWindow(m_pTextEditor)) return;
  // Stored before the editor is realigned, which works out the new top from it.
  m_pTextEditor->m_nVertAlign = static_cast<BYTE>(alignment);
  RealignTextEditor();
}

void CPlexarView::EditorSetBackground(int colour) {
  if (m_pEditedShape == nullptr || !HasEditorWindow(m_pTextEditor)) return;
  SetEditorBackground(colour != 0 ? 1 : 0);
  // A new background is no edit of the text, so it must not cause a commit.
  m_pTextEditor->SetModify(FALSE);
}

void CPlexarView::BeginTextEdit(CMapObject* object, int start, int end) {
  // Formats are not reloaded, so an end below 0 is not read as a caret here.
  RestoreTextEditAfterUndo(object, start, end, 0, m_nCurPage);
}

// ---- services for the format commands ----

void CPlexarView::BeginEditorFormatChange(int start, int end) {
  // First half of a pair with EndEditorFormatChange; the format command changes the block between
  // the two. Opening the step commits pending text, so the record after it describes the text as
  // the command finds it.
  m_pPageContext->BeginBatchEdit(nullptr);
  GetDocument()->BeginUndoStep();
  RecordEditorRange(UndoRestoreEditor, start, end, 0);
}

void CPlexarView::EndEditorFormatChange(int start, int end) {
  CPlexarDoc* document = GetDocument();
  if (document->m_Drawing.GetUndoList()->GetOpenStep() == nullptr) return;
  RecordEditorRange(UndoFreezeEditor, start, end, 0);
  // The command has changed block and editor alike, so the flag is cleared before the step ends.
  if (HasEditorWindow(m_pTextEditor)) m_pTextEditor->SetModify(FALSE);
  document->EndUndoStep();
  m_pPageContext->EndBatchEdit();
  // A new font or size can change the extent of the text, and the window is fitted to it again.
  PlaceTextEditor(nullptr, nullptr, 0);
  RefreshPageViews();
}

// Shows in the editor one format change made to the block. One kind is applied per call, tested in
// the order style, size, colour, face; a mask with none of them does nothing. The changed range is
// left selected.
void CPlexarView::ApplyCharFormatToEditor(const CTextFormatChange& change) {
  CDrawing* drawing = m_pPageContext->GetDrawing();
  if (m_pEditedShape == nullptr || !HasEditorWindow(m_pTextEditor) || drawing == nullptr) return;
  CHARFORMAT format{};
  format.cbSize = sizeof format;
  constexpr DWORD kStyleBits = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
  if ((change.mask & (kStyleBits | CharFormatAllStyles)) != 0) {
    // A change of the whole style sets the four bits together and so turns off those missing from
    // the value. A change of one style leaves the other three alone.
    format.dwMask = (change.mask & CharFormatAllStyles) != 0 ? kStyleBits : change.mask & kStyleBits;
    format.dwEffects = TextStyleToCharEffects(change.value);
  } else if ((change.mask & CharFormatSize) != 0) {
    format.dwMask = CFM_SIZE;
    format.yHeight = CharSizeToEditorHeight(change.value);
  } else if ((change.mask & CharFormatColor) != 0) {
    format.dwMask = CFM_COLOR;
    format.crTextColor = drawing->GetPaletteColor(static_cast<BYTE>(std::clamp(change.value, 0, 255)));
  } else if ((change.mask & CharFormatFace) != 0) {
    // Face and charset go together, so that the characters are not shown in the new font under the
    // old font's charset.
    format.dwMask = CFM_FACE | CFM_CHARSET;
    const CFontEntry& font = drawing->GetFont(change.value);
    std::memcpy(format.szFaceName, font.m_FaceName,
                std::min<std::size_t>(static_cast<std::size_t>(font.GetFaceNameLength()), sizeof format.szFaceName - 1));
    format.bCharSet = font.m_Charset;
  } else {
    return;
  }
  // The change counts the text block's bytes, the editor characters.
  const CRtfDocument edited = EditorDocument(*m_pTextEditor);
  const long start = edited.CharPosition(std::max(change.start, 0));
  // A negative end reaches to the end of the text, which the control also expresses as -1.
  const long end = change.end < 0 ? -1 : edited.CharPosition(change.end);
  m_pTextEditor->SetSel(start, end);
  m_pTextEditor->SetSelectionCharFormat(format);
}
