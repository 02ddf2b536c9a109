// In-place editing of a shape's text: opening the editor over the text
// block with the text's formats, placing it, zoom for editing and closing.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CFontEntry.h"
#include "core/CPageContext.h"
#include "core/CParaRun.h"
#include "core/FormatRecords.h"
#include "core/GeometryHelpers.h"
#include "core/IAppOptions.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/CRtfDocument.h"
#include "platform/base/RtfStream.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/CScrollBar.h"
#include "view/interaction/CRichEditEx.h"
#include "view/mapview/CPlexarView.h"

namespace {

constexpr double kTenthMmPerPoint = 3.5277777777777777;
constexpr double kTwipsPerInch = 1440.0;
constexpr double kZoomStepForEditing = 0.25;
constexpr int kMaxEditorExtent = 30000;

bool HasEditorWindow(const CRichEditEx* editor) { return editor != nullptr && ::IsWindow(editor->GetSafeHwnd()); }

CTextBlock* TextBlockOf(CMapObject* object) {
  return object != nullptr ? dynamic_cast<CTextBlock*>(object->GetTextBlock(0)) : nullptr;
}

// The editor's text with its formats, to convert between the editor's
// character positions and the text block's byte positions.
CRtfDocument EditorDocument(CRichEditCtrl& editor) {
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

}  // namespace

int CPlexarView::LengthToTwips(double length) {
  const int pixels = RoundToInt(length * m_pPageContext->GetResolutionX() * m_pPageContext->GetZoom());
  const int dpi = std::max(m_pPageContext->GetScreenDpiX(), 1);
  return static_cast<int>(static_cast<long long>(pixels) * 1440 / dpi);
}

LONG CPlexarView::CharSizeToEditorHeight(double points) {
  if (points < 2.0) points = 1.0;
  const double dpi = std::max(m_pPageContext->GetScreenDpiY(), 1);
  return RoundToInt(m_pPageContext->GetZoom() * m_pPageContext->GetResolutionY() * points * kTenthMmPerPoint *
                    kTwipsPerInch / dpi);
}

void CPlexarView::CharRunToCharFormat(CHARFORMAT& format, const CCharRun* run, DWORD mask) {
  std::memset(&format, 0, sizeof format);
  format.cbSize = sizeof format;
  format.dwMask = mask != 0 ? mask
                            : CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_SIZE |
                                  CFM_COLOR | CFM_FACE | CFM_OFFSET | CFM_CHARSET;
  // Text without runs keeps the editor's own format.
  if (run == nullptr) {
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
  std::memcpy(format.szFaceName, font.m_FaceName,
              std::min<std::size_t>(static_cast<std::size_t>(font.GetFaceNameLength()), sizeof format.szFaceName - 1));
  format.bCharSet = font.m_Charset;
}

void CPlexarView::ParaRunToParaFormat(PARAFORMAT& format, const CParaRun* run) {
  std::memset(&format, 0, sizeof format);
  format.cbSize = sizeof format;
  format.dwMask = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABSTOPS;
  if (run != nullptr) {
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
    if (candidate >= maximum) return maximum > zoom ? maximum : 0.0;
    candidate = std::min(candidate + kZoomStepForEditing, maximum);
  }
  return candidate;
}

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
  double maximum = 1e9;
  ClampZoom(&maximum);
  const double zoom = ZoomForEditing(smallest, m_dZoom, minimum, maximum);
  if (zoom <= 0.0) return;
  const CScrollBar* bars[2] = {GetFrameScrollBar(SB_HORZ), GetFrameScrollBar(SB_VERT)};
  const CDoublePoint origin = m_pPageContext->GetPageOrigin();
  const INT_PTR saved[4] = {static_cast<INT_PTR>(std::lround(origin.x)), static_cast<INT_PTR>(std::lround(origin.y)),
                            bars[0] != nullptr ? bars[0]->GetScrollPos() : 0,
                            bars[1] != nullptr ? bars[1]->GetScrollPos() : 0};
  const double before = m_dZoom;
  if (!SetZoom(zoom)) return;
  m_pTextEditor->m_fSavedZoom = static_cast<float>(before);
  std::copy(std::begin(saved), std::end(saved), m_savedViewPosition);
  // The text's centre goes to the middle of the window.
  CDoublePoint centre;
  block->TextToLocal(&centre, block->GetTextWidth() / 2, block->GetTextHeight() / 2);
  ZoomAboutPoint(&centre, 0);
  SyncZoomMode(1);
  InvalidateView();
}

BOOL CPlexarView::BeginTextEdit(CShapeObject* shape, const CPoint* position, int keepSize, int allowZoom) {
  if (!HasEditorWindow(m_pTextEditor)) return FALSE;
  CMapObject* object = shape;
  if (object == nullptr) {
    CSelectionEntry* entry = m_selection.GetEntry(0);
    if (entry == nullptr) return FALSE;
    object = entry->m_pFocus != nullptr ? entry->m_pFocus : entry->m_pObject;
  } else if (CMapObject* focus = GetSelectionFocus(object)) {
    object = focus;
  }
  CTextBlock* block = TextBlockOf(object);
  auto* owner = block != nullptr ? dynamic_cast<CShapeObject*>(block->GetOwner()) : nullptr;
  if (owner == nullptr) return FALSE;
  if (keepSize != 0) {
    m_textSizeAtStart[0] = block->GetTextWidth();
    m_textSizeAtStart[1] = block->GetTextHeight();
  }
  const int growFlag = GetTextEditFlag();
  SetTextEditFlag(0);
  m_pTextEditor->m_fSavedZoom = 0.0f;
  if (allowZoom != 0) ZoomTextForEditing(owner);

  m_pTextEditor->m_nVertAlign = block->VerticalAlign.GetValue();
  m_pEditedShape = owner;
  m_pTextEditor->HideSelection(TRUE);
  PlaceTextEditor();

  // Loading the text is not the user's edit.
  const int suppressed = m_pTextEditor->m_bNotifySuppressed;
  m_pTextEditor->m_bNotifySuppressed = 1;
  m_pTextEditor->SetWindowText("");
  const CString text = block->GetText();
  CHARFORMAT format{};
  PARAFORMAT paragraph{};
  int byteStart = 0;
  long loadedEnd = 0;
  for (int i = 0; i < std::max(block->m_Character.GetSize(), 1); ++i) {
    const CCharRun* run = block->GetCharRun(i);
    CharRunToCharFormat(format, run, 0);
    if (i == 0) m_pTextEditor->SetDefaultCharFormat(format);
    const int byteEnd = run != nullptr ? std::clamp(run->m_EndPosition, byteStart, text.GetLength()) : text.GetLength();
    const CString piece = text.Mid(byteStart, byteEnd - byteStart);
    // Each run goes in after the last, taking exactly the positions its
    // characters make.
    m_pTextEditor->SetSel(loadedEnd, loadedEnd);
    m_pTextEditor->ReplaceSelByCharset(piece, format);
    long ignored = 0;
    m_pTextEditor->GetSel(ignored, loadedEnd);
    byteStart = byteEnd;
  }
  // Text past the last run's end is kept, in the last run's format.
  if (byteStart < text.GetLength()) {
    m_pTextEditor->SetSel(loadedEnd, loadedEnd);
    m_pTextEditor->ReplaceSelByCharset(text.Mid(byteStart), format);
  }
  // The paragraph runs count bytes; the editor counts characters.
  if (block->m_Paragraf.GetSize() > 0) {
    const CRtfDocument loaded = EditorDocument(*m_pTextEditor);
    int previous = 0;
    for (int i = 0; i < block->m_Paragraf.GetSize(); ++i) {
      const CParaRun* run = block->GetParagraphRun(i);
      if (run == nullptr) continue;
      ParaRunToParaFormat(paragraph, run);
      const int end = loaded.CharPosition(run->m_EndPosition);
      m_pTextEditor->SetSel(previous, std::max(previous, end));
      m_pTextEditor->SetParaFormat(paragraph);
      previous = end;
    }
  }
  m_pTextEditor->ResetUndo();
  m_cfInsertion = format;
  if (block->TheText.HasKind(CellFormula)) m_pTextEditor->m_wState |= CRichEditEx::kFormulaText;

  if (position != nullptr) {
    m_pTextEditor->SetSel(position->x, position->y);
  } else {
    m_pTextEditor->SetSel(0, -1);
  }
  SetEditorBackground(block->TextBkgnd.GetValue() > 0 ? 1 : 0);
  m_pTextEditor->HideSelection(FALSE);
  m_pTextEditor->m_bNotifySuppressed = suppressed;
  m_pTextEditor->ShowWindow(SW_SHOW);
  UpdateEditorMargins();
  m_pTextEditor->SetFocus();
  m_pTextEditor->RequestResize();
  SetTextEditFlag(growFlag);
  const int kind = owner->GetElementType();
  if (kind >= 2 && kind <= 17) m_pTextEditor->m_bEnterEndsEdit = 1;
  return TRUE;
}

BOOL CPlexarView::EndTextEdit(BOOL, BOOL restoreZoom) {
  if (m_pEditedShape == nullptr || !HasEditorWindow(m_pTextEditor)) return FALSE;
  m_nResizePending = 0;
  const int growFlag = GetTextEditFlag();
  SetTextEditFlag(0);
  m_pTextEditor->m_bNotifySuppressed = 1;
  m_pTextEditor->ShowWindow(SW_HIDE);
  const bool restorePending = (m_pTextEditor->m_wState & CRichEditEx::kZoomRestorePending) != 0;
  m_pTextEditor->m_wState = 0;
  m_pEditedShape = nullptr;
  m_pTextEditor->SetWindowText("");
  m_pTextEditor->SetModify(FALSE);
  m_pTextEditor->m_bNotifySuppressed = 0;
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
  const int index = useTextBackground != 0 ? block->TextBkgnd.GetValue() - 1 : 15;
  const CCharRun* first = block->GetCharRun(0);
  COLORREF colour = 0;
  if (first != nullptr && first->Color.GetValue() == index) {
    colour = ~drawing->GetPaletteColor(static_cast<BYTE>(index)) & 0xFFFFFF;
  } else {
    colour = drawing->GetPaletteColor(static_cast<BYTE>(std::clamp(index, 0, 255)));
  }
  m_pTextEditor->SetBackgroundColor(FALSE, colour);
}

void CPlexarView::PlaceTextEditor() {
  CTextBlock* block = TextBlockOf(m_pEditedShape);
  if (block == nullptr || !HasEditorWindow(m_pTextEditor)) return;
  const double w = block->GetTextWidth();
  const double h = block->GetTextHeight();
  // The editor is never rotated: only the box's centre follows the text's
  // transform.
  CDoublePoint centre;
  block->TextToLocal(&centre, w / 2, h / 2);
  const RECT box = m_pPageContext->PageToDeviceRect(centre.x - w / 2, centre.x + w / 2, centre.y - h / 2, centre.y + h / 2);
  CRect rect(std::min(box.left, box.right), std::min(box.top, box.bottom), std::max(box.left, box.right),
             std::max(box.top, box.bottom));
  m_pTextEditor->m_nBlockTop = rect.top;
  m_pTextEditor->m_nBlockBottom = rect.bottom;
  const int width = std::clamp(rect.Width(), 10, kMaxEditorExtent);
  const int height = std::clamp(rect.Height(), 1, kMaxEditorExtent);
  const int top = m_pTextEditor->GetAlignedTop(height);
  rect = CRect(rect.left, top, rect.left + width, top + height);
  rect.InflateRect(1, 1);
  const int suppressed = m_pTextEditor->m_bNotifySuppressed;
  m_pTextEditor->m_bNotifySuppressed = 1;
  m_pTextEditor->MoveWindow(rect.left, rect.top, rect.Width(), rect.Height());
  m_pTextEditor->m_bNotifySuppressed = suppressed;
}
