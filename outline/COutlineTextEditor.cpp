// The outline's in-place text editor: opening over a row, closing, the
// conversions between the text block's units and the control's, and the
// tracking and writing back of every change the user makes.
#include "outline/COutlineTextEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "app/controls/PlexarApplication.h"
#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CFontEntry.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CParaRun.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "core/CellStates.h"
#include "core/FormatRecords.h"
#include "core/GeometryHelpers.h"
#include "core/TextFormatChanges.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CMapOperations.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "objects/shape/CTextBlock.h"
#include "outline/IOutlineEditorHost.h"
#include "outline/grid/CGridCross.h"
#include "outline/grid/CGridCrossSelection.h"
#include "outline/grid/CGridCrossWnd.h"
#include "platform/base/CRtfDocument.h"
#include "platform/base/RtfStream.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowApi.h"
#include "view/interaction/CRichEditEx.h"

namespace {

// Keeps a rich edit control, laid over an outline row, in step with the text block of that row's
// topic. BeginEdit works out the rectangle and BeginEditAt loads the block; after that OnProtected
// classifies a change before it happens, OnChange takes its range afterwards, and Commit writes it
// into the block through WriteBack and ApplyTextToBlock inside an undo step. m_pObject marks the
// open edit, and the control's quiet flag keeps the editor's own changes from being taken for the
// user's. The block counts bytes and the control character positions, so ranges are converted
// through a fresh EditorDocument. Undo goes the other way: OnUndoTextBegin, the replacements, then
// OnUndoTextEnd.
constexpr double kOutlineEditorTenthMmPerPoint = 3.5277777777777777;
// The reciprocal of the factor above (72 / 254 against 254 / 72), so that TwipsToPoints undoes
// PointsToTwips.
constexpr double kOutlineEditorPointsPerTenthMm = 0.28346456692913385;
constexpr int kOutlineEditorLevelIndent = 13;
constexpr int kOutlineEditorTextGap = 18;
constexpr int kOutlineEditorNumberMark = 18;
// The lParam of a key-down message: the low word is a repeat count of 1. All four arrow keys are
// sent with this same value.
constexpr LPARAM kOutlineEditorArrowKeyData = 0x00530001;

// The kinds OnProtected sorts changes into, kept in the control's m_nLastChangeKind. A change of
// kind Other is not written back: OnChange clears the modify flag for it. Only inserts and deletes
// can be joined to the change before them.
constexpr int kKindOther = 1;
constexpr int kKindInsert = 2;
constexpr int kKindDelete = 3;
constexpr int kKindPaste = 6;

// Notifications stay quiet for the scope; the previous state comes back.
class OutlineEditorQuiet {
 public:
  // The old value is saved, not assumed to be 0, because the scopes nest: EndEdit holds one while
  // Commit and WriteBack open their own, and notifications must stay quiet until the outermost
  // ends.
  explicit OutlineEditorQuiet(CRichEditEx* control) : m_control(control), m_saved(control->m_bNotifySuppressed) {
    control->m_bNotifySuppressed = 1;
  }
  ~OutlineEditorQuiet() { m_control->m_bNotifySuppressed = m_saved; }
  OutlineEditorQuiet(const OutlineEditorQuiet&) = delete;
  OutlineEditorQuiet& operator=(const OutlineEditorQuiet&) = delete;

 private:
  // Not owned; the control has to outlive the scope.
  CRichEditEx* m_control;
  int m_saved;
};

// The application's text-edit switch is off while the editor opens or
// closes; it comes back as it was.
class OutlineEditorSwitchOff {
 public:
  // Without an application m_flags stays null, and the destructor then has nothing to restore.
  OutlineEditorSwitchOff() {
    IPlexarApplication* application = GetPlexarApplication();
    m_flags = application != nullptr ? &application->GetApplicationFlags() : nullptr;
    if (m_flags == nullptr) return;
    m_saved = m_flags->textEditFlag;
    m_flags->textEditFlag = 0;
  }
  ~OutlineEditorSwitchOff() {
    if (m_flags != nullptr) m_flags->textEditFlag = m_saved;
  }
  OutlineEditorSwitchOff(const OutlineEditorSwitchOff&) = delete;
  OutlineEditorSwitchOff& operator=(const OutlineEditorSwitchOff&) = delete;

 private:
  CApplicationFlags* m_flags = nullptr;
  int m_saved = 1;
};

// Only the object's text block 0 is edited. The answer is null for a null object and for a block
// that is not a CTextBlock, so callers test it before use.
CTextBlock* OutlineEditorBlockOf(CMapObject* object) {
  return object != nullptr ? dynamic_cast<CTextBlock*>(object->GetTextBlock(0)) : nullptr;
}

// The block's text breaks lines with '\n' alone. A '\r' left in would add bytes that the offsets
// counted in ApplyTextToBlock do not expect.
CString OutlineEditorWithoutReturns(const CString& text) {
  std::string bytes(text.Str());
  bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
  return CString(bytes.c_str());
}

// Whole pixels per millimetre: pixels per tenth of a millimetre.
double OutlineEditorScale(int dpi) { return std::floor(dpi / 25.4 + 0.5) / 10.0; }

}  // namespace

COutlineTextEditor::COutlineTextEditor() : m_pRichEdit(std::make_unique<CRichEditEx>()) {
  m_pRichEdit->m_bInsertMode = 1;
  // The rich edit messages go by cbSize to tell which structure they were handed, so it has to be
  // set before either format is used.
  m_cf.cbSize = sizeof m_cf;
  m_pf.cbSize = sizeof m_pf;
}

COutlineTextEditor::~COutlineTextEditor() = default;

// Creates the control hidden and with an empty rectangle; BeginEditAt places and shows it. Parent
// and view are stored only on success, and neither is owned.
BOOL COutlineTextEditor::Create(CWnd* parent, IOutlineEditorHost* view) {
  const RECT none{0, 0, 0, 0};
  if (!m_pRichEdit->Create(WS_CHILD | ES_MULTILINE | ES_NOHIDESEL | ES_WANTRETURN, none, parent, kControlId))
    return FALSE;
  // A rich edit control sends these notifications only when its event mask asks for them.
  // ENM_PROTECTED is what lets a change be examined before it is made.
  m_pRichEdit->SetEventMask(ENM_CHANGE | ENM_REQUESTRESIZE | ENM_SELCHANGE | ENM_PROTECTED);
  if (HDC screen = ::GetDC(nullptr)) {
    // At least 1, since the resolutions are divisors in the conversions below.
    m_nLogPixelsX = std::max(::GetDeviceCaps(screen, LOGPIXELSX), 1);
    m_nLogPixelsY = std::max(::GetDeviceCaps(screen, LOGPIXELSY), 1);
    ::ReleaseDC(nullptr, screen);
  }
  m_dScaleX = OutlineEditorScale(m_nLogPixelsX);
  m_dScaleY = OutlineEditorScale(m_nLogPixelsY);
  m_pParent = parent;
  m_pView = view;
  return TRUE;
}

// ---- state ----

CTextBlock* COutlineTextEditor::GetEditedTextBlock() const { return OutlineEditorBlockOf(m_pObject); }

CPlexarDoc* COutlineTextEditor::Document() const { return m_pView != nullptr ? m_pView->GetDocument() : nullptr; }

// Prefers the page of the outline's root topic and falls back to the page of the edited topic;
// null without a document or when neither is found. Commit batches its changes on this page.
CMapPage* COutlineTextEditor::OutlinePage() const {
  CPlexarDoc* document = Document();
  CMapObject* root = m_pView != nullptr ? m_pView->GetRootTopic() : nullptr;
  if (document == nullptr) return nullptr;
  if (root != nullptr) {
    if (CMapPage* page = document->m_Drawing.FindPageOf(root)) return page;
  }
  return m_pObject != nullptr ? document->m_Drawing.FindPageOf(m_pObject) : nullptr;
}

// Visibility plays no part: EndEdit hides the control first and still needs this to answer true
// while it commits.
bool COutlineTextEditor::IsOpen() const {
  return m_pObject != nullptr && ::IsWindow(m_pRichEdit->GetSafeHwnd());
}

// Streams the whole control out as RTF and parses it again, which gives a document that can
// convert between control positions and bytes. It is a snapshot: after the control's text changes,
// its positions no longer apply and a new one is needed.
CRtfDocument COutlineTextEditor::EditorDocument() const {
  std::string bytes;
  EDITSTREAM stream{};
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&bytes);
  // The callback is a plain function pointer, so the lambda captures nothing and the string
  // travels in the cookie. It may be called several times, once for each chunk.
  stream.pfnCallback = [](DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* taken) -> DWORD {
    reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(count));
    *taken = count;
    // Zero tells the control to carry on streaming; another value would stop it.
    return 0;
  };
  m_pRichEdit->StreamOut(SF_RTF, stream);
  CRtfDocument document;
  RtfStreamIn(bytes, SF_RTF, document);
  return document;
}

// Replaces the contents of topics. Header rows and rows without a topic are skipped, so the list
// can be shorter than the selection, and it is empty without a grid.
void COutlineTextEditor::GetSelectedTopics(std::vector<CMapObject*>& topics) const {
  topics.clear();
  CGridCross* grid = m_pView != nullptr ? m_pView->GetGrid() : nullptr;
  if (grid == nullptr) return;
  std::vector<int> rows;
  grid->GetSelection()->GetSelectedRows(rows, true);
  for (int index : rows) {
    CGridCrossRow* row = grid->GetRow(index);
    if (row != nullptr && !row->m_Header && row->m_pData != nullptr) topics.push_back(row->m_pData);
  }
}

// ---- conversions ----

int COutlineTextEditor::LengthToTwips(double tenthsOfMm) const {
  const long long pixels = RoundToInt(tenthsOfMm * m_dScaleX);
  return static_cast<int>(pixels * 1440 / std::max(m_nLogPixelsX, 1));
}

// Uses the rounded millimetre scale, so a point is not exactly 20 twips: at 96 dpi 12 points are
// 16.93 pixels, or 254 twips. TwipsToPoints must use the same scale, or sizes would shift on each
// trip through the control.
int COutlineTextEditor::PointsToTwips(int points) const {
  return RoundToInt(points * kOutlineEditorTenthMmPerPoint * m_dScaleY * 1440.0 / std::max(m_nLogPixelsY, 1));
}

// The inverse of PointsToTwips: at 96 dpi 254 twips come back as 12 points. A scale of 0, as
// before Create has run, answers 0 instead of dividing by it.
int COutlineTextEditor::TwipsToPoints(int twips) const {
  if (m_dScaleY <= 0.0) return 0;
  return RoundToInt(twips * kOutlineEditorPointsPerTenthMm * m_nLogPixelsY / 1440.0 / m_dScaleY);
}

int COutlineTextEditor::PointsToPixels(int points) const {
  return RoundToInt(points * kOutlineEditorTenthMmPerPoint * m_dScaleY);
}

int COutlineTextEditor::PointsToTwipsClamped(int points) const {
  return std::clamp(PointsToTwips(points), 20, 32760);
}

// Fills the format from a character run. A mask of 0 asks for the full set of attributes, and any
// other mask is taken as given. Colour and font are looked up in the drawing, so they are filled
// only when the view has a document.
void COutlineTextEditor::CharRunToCharFormat(CHARFORMAT* format, const CCharRun* run, DWORD mask) const {
  std::memset(format, 0, sizeof *format);
  format->cbSize = sizeof *format;
  format->dwMask = mask != 0 ? mask
                             : CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_SIZE |
                                   CFM_COLOR | CFM_FACE | CFM_OFFSET | CFM_CHARSET;
  if (run == nullptr) {
    // A text without runs keeps the control's own format, still protected.
    format->dwMask = CFM_PROTECTED;
    format->dwEffects = CFE_PROTECTED;
    return;
  }
  // Every character is protected: each change asks the editor first.
  format->dwEffects = TextStyleToCharEffects(run->Style.GetValue()) | CFE_PROTECTED;
  // A size below 1 is treated as 1, so the control is not given a zero height.
  format->yHeight = PointsToTwips(std::max(run->Size.GetValue(), 1));
  format->yOffset = 0;
  CPlexarDoc* document = Document();
  if (document == nullptr) return;
  const CDrawing& drawing = document->m_Drawing;
  format->crTextColor = drawing.GetPaletteColor(run->Color.GetValue());
  const CFontEntry& font = drawing.GetFont(run->Font.GetValue());
  // At most the buffer's size less one is copied; the memset above has already supplied the
  // terminating zero.
  std::memcpy(format->szFaceName, font.m_FaceName,
              std::min<std::size_t>(static_cast<std::size_t>(font.GetFaceNameLength()), sizeof format->szFaceName - 1));
  format->bCharSet = font.m_Charset;
}

// A null run gives zero indents and the tab stops, so a text without paragraph runs still gets a
// complete format.
void COutlineTextEditor::ParaRunToParaFormat(PARAFORMAT* format, const CParaRun* run) const {
  std::memset(format, 0, sizeof *format);
  format->cbSize = sizeof *format;
  format->dwMask = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABSTOPS;
  if (run != nullptr) {
    // The block keeps the left indent and the first line's offset from it; the control wants the
    // first line's own indent and the offset of the further lines from that. With left 100 and
    // first -50 tenths at 96 dpi, the start is 50 tenths or 300 twips and the offset +300, which
    // puts the further lines back at 100.
    format->dxStartIndent = LengthToTwips(run->LeftInd.GetValue() + run->FirstInd.GetValue());
    format->dxOffset = -LengthToTwips(run->FirstInd.GetValue());
    format->dxRightIndent = LengthToTwips(run->RightInd.GetValue());
    format->wAlignment = static_cast<WORD>(TextAlignToRichEditAlign(run->HAlign.GetValue()));
  }
  // A tab stop every 12.7 mm.
  format->cTabCount = MAX_TAB_STOPS;
  for (int i = 1; i <= MAX_TAB_STOPS; ++i) format->rgxTabs[i - 1] = LengthToTwips(127.0 * i);
}

// ---- opening and closing ----

int COutlineTextEditor::TextRight(int left) const {
  CTextBlock* block = GetEditedTextBlock();
  if (block == nullptr) return left;
  int right = left + block->GetWidthInPixels(m_nLogPixelsX);
  // A negative overhang widens the rectangle. With m_RectShift at -2 it is -3 and adds 6 pixels;
  // at -3 it is -4, and 1.25 * -4 - 0.5 = -5.5, truncated to -5, adds 5.
  const int overhang = block->m_RectShift - 1;
  if (overhang <= -4) {
    right -= static_cast<int>(1.25 * overhang - 0.5);
  } else if (overhang < 0) {
    right -= 2 * overhang;
  }
  const CPageContext* context = m_pObject->GetPageContext();
  const CCharRun* first = block->GetCharRun(0);
  // Room for about one more character, so the caret after the last one still fits; 4 pixels when
  // the font cannot be measured.
  right += context != nullptr && first != nullptr ? context->GetAverageCharWidth(first) : 4;
  return right;
}

// Opens the editor over a grid row and answers 1, or 0 when it cannot. The cell comes in
// scrollable coordinates: its left edge is moved to the start of the text, the end of the row is
// scrolled into view, and only then is the position in the window worked out for BeginEditAt.
int COutlineTextEditor::BeginEdit(RECT* cell, int row, int column, int typedChar) {
  CGridCross* grid = m_pGrid != nullptr ? m_pGrid : (m_pView != nullptr ? m_pView->GetGrid() : nullptr);
  CGridCrossWnd* window = m_pView != nullptr ? m_pView->GetGridWindow() : nullptr;
  CGridCrossRow* record = grid != nullptr ? grid->GetRow(row) : nullptr;
  CMapObject* topic = record != nullptr ? record->m_pData : nullptr;
  CTextBlock* block = OutlineEditorBlockOf(topic);
  // Clearing m_pObject makes IsOpen answer false, so a failed opening leaves no earlier topic
  // behind as the edited one.
  if (cell == nullptr || block == nullptr || window == nullptr) {
    m_pObject = nullptr;
    return 0;
  }
  RECT rect = *cell;
  // The number mark is drawn before the text, 2 mm apart from it.
  if (CTextBlock* number = OutlineEditorBlockOf(topic->FindMemberByElementType(kOutlineEditorNumberMark))) {
    const int dpi = m_pView->GetLogPixelsY();
    rect.left += static_cast<int>(number->GetWidthInPixels(dpi) + 20 * PixelsPerTenthMillimeter(dpi));
  }
  int horizontal = window->GetHorzPos();
  int vertical = window->GetVertPos();
  // The editor has to lie exactly over the drawn text, so the same steps are added: 13 pixels a
  // level, the grid's space width and the gap of 18. At level 2 with a space width of 4 that is 26
  // + 4 + 18 = 48 pixels.
  rect.left += record->m_Level * kOutlineEditorLevelIndent + std::max(grid->GetSpaceWidth(), 0) + kOutlineEditorTextGap;
  {
    // The width comes from the text that is about to open.
    CMapObject* saved = m_pObject;
    // TextRight measures the block of m_pObject, so the topic is put there just for the call.
    // BeginEditAt sets it for good once its own checks have passed.
    m_pObject = topic;
    rect.right = TextRight(rect.left);
    m_pObject = saved;
  }
  // The bottom of the row is tried first and the top only if that needed no scrolling. The point
  // is passed by address and then handed to ScrollTo, so it is set afresh for the second try.
  POINT pt{rect.left - horizontal, rect.bottom - vertical};
  bool scroll = m_pView->ComputeScrollToShow(&pt, nullptr);
  if (!scroll) {
    pt = POINT{rect.left - horizontal, rect.top - vertical};
    scroll = m_pView->ComputeScrollToShow(&pt, nullptr);
  }
  if (scroll) {
    m_pView->ScrollTo(pt.x, pt.y, true);
    m_pView->RefreshEditor();
  }
  // The scroll positions are read again, because the scrolling above may have changed them.
  horizontal = window->GetHorzPos();
  vertical = window->GetVertPos();
  CGridCrossRange visible;
  grid->GetVisibleRange(&visible, nullptr);
  rect.left -= horizontal;
  rect.right -= horizontal;
  // The top is added up from what is visible now, not taken from the cell. With 20 pixels of fixed
  // rows, row 5 the first visible and rows 18 high, row 8 starts at 20 + 3 * 18 = 74.
  rect.top = grid->GetFixedRowsHeight();
  // Starting no earlier than the first scrolling row keeps the fixed rows, already in the height
  // above, from being counted twice.
  for (int i = std::max(visible.firstRow, grid->GetFixedRowCount()); i < row; ++i) {
    if (const CGridCrossRow* above = grid->GetRow(i)) rect.top += above->GetExtent();
  }
  rect.bottom = rect.top + record->GetExtent();
  return BeginEditAt(rect.left, rect.top, rect.right, rect.bottom, topic, typedChar) ? 1 : 0;
}

// Loads the object's text block into the control and shows it at the given rectangle. It refuses,
// and leaves no edit open, when there is no block or owner, the owner hides its text, or the
// control's window is gone. A typedChar other than 0 is the key that started the edit.
bool COutlineTextEditor::BeginEditAt(int left, int top, int right, int bottom, CMapObject* object, int typedChar) {
  CTextBlock* block = OutlineEditorBlockOf(object);
  CMapObject* owner = block != nullptr ? block->GetOwner() : nullptr;
  if (block == nullptr || owner == nullptr || owner->GetShowText() == 0 || !::IsWindow(m_pRichEdit->GetSafeHwnd())) {
    m_pObject = nullptr;
    return false;
  }
  CRichEditEx* control = m_pRichEdit.get();
  OutlineEditorSwitchOff switchOff;
  control->m_nVertAlign = block->VerticalAlign.GetValue();
  control->HideSelection(TRUE);
  control->SetWindowPos(&CWnd::wndTop, left, top, right - left, bottom - top, SWP_SHOWWINDOW);
  if (m_pParent != nullptr) m_pParent->UpdateWindow();

  {
    OutlineEditorQuiet quiet(control);
    // LockWindowUpdate can hold only one window at a time and may fail, so it is released below
    // only if it was obtained here.
    const BOOL locked = ::LockWindowUpdate(control->GetSafeHwnd());
    control->SetWindowText("");
    control->m_wState = 0;
    // The object is open while the runs load, so the conversions reach its
    // drawing.
    m_pObject = object;
    CharRunToCharFormat(&m_cf, block->GetCharRun(0), 0);
    ParaRunToParaFormat(&m_pf, block->GetParagraphRun(0));
    control->SetDefaultCharFormat(m_cf);
    const CString text = block->GetText();
    const int length = text.GetLength();
    // Each run's bytes go in with the run's charset; text past the last
    // run's end keeps the last run's format, so nothing of it is lost.
    int previous = 0;
    long at = 0;
    CHARFORMAT format = m_cf;
    const int runs = std::max(block->GetCharRunCount(), 1);
    for (int i = 0; i < runs && previous < length; ++i) {
      const CCharRun* run = block->GetCharRun(i);
      if (i > 0) CharRunToCharFormat(&format, run, 0);
      // The clamp keeps a run end that lies before the last one or past the text from giving a
      // negative or overlong piece. The last run always reaches to the end.
      const int end = run != nullptr && i + 1 < runs ? std::clamp(run->m_EndPosition, previous, length) : length;
      // An empty run inserts nothing, and its format is not needed.
      if (end <= previous) continue;
      control->SetSel(at, at);
      control->ReplaceSelByCharset(CString(std::string(text.Str().substr(static_cast<std::size_t>(previous),
                                                                         static_cast<std::size_t>(end - previous)))
                                               .c_str()),
                                   format);
      long ignored = 0;
      control->GetSel(ignored, at);
      previous = end;
    }
    // The paragraph runs count bytes, the control positions.
    const CRtfDocument loaded = EditorDocument();
    int paragraphStart = 0;
    for (int i = 0; i < std::max(block->GetParaRunCount(), 1); ++i) {
      const CParaRun* run = block->GetParagraphRun(i);
      PARAFORMAT paragraph{};
      ParaRunToParaFormat(&paragraph, run);
      // As with the characters, the last paragraph run takes everything up to the end, whatever
      // end it records.
      const int end = run != nullptr && i + 1 < block->GetParaRunCount() ? loaded.CharPosition(run->m_EndPosition)
                                                                        : loaded.GetTextLength();
      control->SetSel(paragraphStart, std::max(paragraphStart, end));
      control->SetParaFormat(paragraph);
      paragraphStart = std::max(paragraphStart, end);
    }
    control->ResetUndo();
    // With this flag OnProtected refuses the changes it tracks and OnSelChange allows only the
    // whole text or a caret at either end.
    if (cell_states::IsGuarded(block->TheText)) control->m_wState |= CRichEditEx::kFormulaText;
    if (block->TheText.HasKind(CellReferenced)) control->m_wState |= CRichEditEx::kReferencedText;
    control->SetFocus();
    UpdateBackground(block->TextBkgnd.GetValue());
    // The whole text starts out selected, so a character that opened the edit replaces it.
    // ReadSelectionFormat then takes the format of that selection into m_cf.
    control->SetSel(0, -1);
    ReadSelectionFormat();
    SetFormatRect();
    IPlexarApplication* application = GetPlexarApplication();
    control->SetOverwrite(application != nullptr ? application->GetApplicationFlags().insertMode : 1);
    control->HideSelection(FALSE);
    if (locked) ::LockWindowUpdate(nullptr);
  }
  control->ShowWindow(SW_SHOWNORMAL);
  // The control asking to fit the text it was loaded with is no request of
  // the user's: the caret follows selection changes from the start.
  m_nResizeState = 0;
  block->InvalidateOwner();
  const int kind = object->GetElementType();
  control->m_bEnterEndsEdit = kind >= 1 && kind <= 17 ? 1 : 0;
  // Sent after the quiet scope has ended, so the character goes through the same tracking and
  // commit as one typed later.
  if (typedChar != 0) control->SendMessage(WM_CHAR, static_cast<WPARAM>(typedChar), 1);
  return true;
}

// Closes the edit, writing back a change still outstanding, and answers 1, or 0 when nothing
// visible was being edited. The control's text and m_pObject are cleared only after Commit, which
// reads both.
int COutlineTextEditor::EndEdit() {
  CRichEditEx* control = m_pRichEdit.get();
  CTextBlock* block = GetEditedTextBlock();
  if (!::IsWindow(control->GetSafeHwnd()) || !control->IsWindowVisible() || block == nullptr) return 0;
  m_nResizeState = 0;
  CGridCross* grid = m_pGrid != nullptr ? m_pGrid : (m_pView != nullptr ? m_pView->GetGrid() : nullptr);
  // Read before the closing starts, as the row is needed afterwards to select it.
  const int row = grid != nullptr ? grid->GetEditCell().row : -1;
  {
    OutlineEditorSwitchOff switchOff;
    OutlineEditorQuiet quiet(control);
    control->ShowWindow(SW_HIDE);
    if (control->GetModify()) Commit(true, true);
    control->m_wState = 0;
    block->InvalidateOwner();
    m_pObject = nullptr;
    control->SetWindowText("");
    // Emptying the control can mark it as modified, and the next edit must not start with a change
    // to commit.
    control->SetModify(FALSE);
  }
  // Row 0 and a missing edit cell (-1) are left unselected.
  if (grid != nullptr && row > 0) grid->GetSelection()->SelectRow(row);
  if (CPlexarDoc* document = Document()) document->RedrawAllViews(TRUE, FALSE);
  return 1;
}

// The flag only decides whether the block has a background of its own; the colour index comes from
// the block and is stored one higher, so a value of 8 means palette entry 7. A flag whose low byte
// is 0 selects entry 15.
void COutlineTextEditor::UpdateBackground(int flag) {
  CTextBlock* block = GetEditedTextBlock();
  CPlexarDoc* document = Document();
  if (block == nullptr || document == nullptr) return;
  const int index = (flag & 0xFF) != 0 ? std::clamp(block->TextBkgnd.GetValue() - 1, 0, 255) : 15;
  const CCharRun* first = block->GetCharRun(0);
  const COLORREF colour = document->m_Drawing.GetPaletteColor(static_cast<BYTE>(index));
  const bool sameAsText = first != nullptr && first->Color.GetValue() == index;
  // Text in the background's own palette entry would be invisible, so the colour is inverted:
  // 0xFFFFFF becomes 0x000000.
  m_pRichEdit->SetBackgroundColor(FALSE, sameAsText ? ~colour & 0xFFFFFF : colour);
}

// Deflates the client area by the block's margins and makes it the control's text area. An
// unchanged rectangle is left alone, which spares the control a new layout; otherwise the
// selection is put back afterwards.
void COutlineTextEditor::SetFormatRect() {
  CTextBlock* block = GetEditedTextBlock();
  if (block == nullptr) return;
  RECT rect{};
  m_pRichEdit->GetClientRect(&rect);
  block->DeflateByMargins(&rect, m_nLogPixelsY);
  RECT current{};
  m_pRichEdit->GetRect(&current);
  if (std::memcmp(&current, &rect, sizeof rect) == 0) return;
  CHARRANGE selection{};
  m_pRichEdit->GetSel(selection);
  m_pRichEdit->SetRect(&rect);
  m_pRichEdit->SetSel(selection);
}

void COutlineTextEditor::ReadSelectionFormat() {
  CHARFORMAT format{};
  format.cbSize = sizeof format;
  // The mask that comes back holds only the attributes that are the same over the whole selection,
  // so m_cf does not claim a size or face where the selection mixes several.
  format.dwMask = m_pRichEdit->GetSelectionCharFormat(format);
  m_cf = format;
}

// ---- keys, selection and size ----

bool COutlineTextEditor::OnKey(int key) {
  if (m_pGrid == nullptr) return false;
  CRichEditEx* control = m_pRichEdit.get();
  switch (key) {
    case VK_BACK: control->DeleteAtCaret(-1); return true;
    case VK_DELETE: control->DeleteAtCaret(1); return true;
    case VK_RETURN: m_pGrid->EndEdit(); return true;
    case VK_ESCAPE: m_pGrid->CancelEdit(); return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      // Straight to the control's own handler: a posted key would come
      // back through the view's key routing a second time.
      control->SendMessage(WM_KEYDOWN, static_cast<WPARAM>(key), kOutlineEditorArrowKeyData);
      return true;
    case VK_END:
      // Drops an outstanding resize request, since OnSelChange would otherwise ignore the caret
      // movement this key is about to cause.
      if (m_nResizeState == kResizeRequested) m_nResizeState = 0;
      return false;
    default: return false;
  }
}

// Follows the caret: it corrects the selection in a guarded text, refreshes the typing format in
// m_cf, reports the charset and scrolls. It does nothing between a resize request and the fit that
// answers it, when the control's size does not yet match its text.
void COutlineTextEditor::OnSelChange(SELCHANGE* change) {
  CRichEditEx* control = m_pRichEdit.get();
  if (!IsOpen() || control->m_bNotifySuppressed != 0 || m_nResizeState == kResizeRequested) return;
  control->HideSelection(TRUE);
  CHARRANGE selection{};
  if (change != nullptr) {
    selection = change->chrg;
  } else {
    control->GetSel(selection);
  }
  if ((control->m_wState & CRichEditEx::kFormulaText) != 0) {
    // A read-only text is only ever whole, or a caret at either end. The
    // control has no final paragraph mark: its text ends at its length.
    const int length = EditorDocument().GetTextLength();
    CHARRANGE wanted{};
    if (selection.cpMin != selection.cpMax) {
      wanted = CHARRANGE{0, length};
    } else {
      // With a length of 8, a click at 3 puts the caret at 8 and only position 0 stays where it
      // is; a selection from 2 to 5 becomes 0 to 8.
      const LONG at = selection.cpMin == 0 ? 0 : length;
      wanted = CHARRANGE{at, at};
    }
    if (wanted.cpMin != selection.cpMin || wanted.cpMax != selection.cpMax) {
      OutlineEditorQuiet quiet(control);
      control->SetSel(wanted);
      selection = wanted;
    }
  }
  if (selection.cpMin == selection.cpMax && selection.cpMin > 0) {
    // A caret types in the format of the character before it.
    OutlineEditorQuiet quiet(control);
    // The control reports formats only for its selection, so the previous character is selected
    // for a moment. The quiet scope keeps this from calling OnSelChange again.
    control->SetSel(selection.cpMin - 1, selection.cpMin);
    CHARFORMAT before{};
    before.cbSize = sizeof before;
    control->GetSelectionCharFormat(before);
    control->SetSel(selection);
    // Newly typed text has to be protected as well, or later changes to it would not be announced
    // to OnProtected.
    before.dwMask |= CFM_PROTECTED;
    before.dwEffects |= CFE_PROTECTED;
    m_cf = before;
    control->SetSelCharFormatQuiet(before);
  }
  // A format chosen for one caret position does not follow the caret to another.
  control->m_wState &= static_cast<WORD>(~CRichEditEx::kFormatPending);
  if (CPlexarDoc* document = Document()) {
    if (auto* operations = dynamic_cast<CMapOperations*>(document->GetMapOperations())) {
      CHARFORMAT format{};
      format.cbSize = sizeof format;
      const DWORD mask = control->GetSelectionCharFormat(format);
      // The mask lacks CFM_CHARSET when the selection mixes charsets; 255 is passed then.
      operations->SetCaretCharset((mask & CFM_CHARSET) != 0 ? format.bCharSet : static_cast<BYTE>(255));
    }
  }
  control->HideSelection(FALSE);
  // The caret, and the line under it, stay in view.
  CRect window;
  control->GetWindowRect(&window);
  if (m_pParent != nullptr) m_pParent->ScreenToClient(&window);
  CPoint caret = control->GetCharPos(selection.cpMax);
  // The caret comes in the control's coordinates and is moved into the parent's, which
  // ComputeScrollToShow is given.
  caret.Offset(window.left, window.top);
  POINT pt{caret.x, caret.y};
  bool scroll = m_pView->ComputeScrollToShow(&pt, nullptr);
  if (!scroll) {
    // When the caret's top needs no scrolling, a point one line lower is tried. At 96 dpi a height
    // of 254 twips is 12 points, or 17 pixels.
    pt = POINT{caret.x, caret.y + PointsToPixels(TwipsToPoints(m_cf.yHeight))};
    scroll = m_pView->ComputeScrollToShow(&pt, nullptr);
  }
  if (scroll) {
    m_pView->ScrollTo(pt.x, pt.y, true);
    m_pView->RefreshEditor();
  }
}

// Only notes the request; the resizing itself waits for FitToText, when the block holds the new
// text and can be measured. Until then OnSelChange stays idle.
bool COutlineTextEditor::OnRequestResize() {
  const bool visible = ::IsWindow(m_pRichEdit->GetSafeHwnd()) && m_pRichEdit->IsWindowVisible();
  if (visible && m_pObject != nullptr) m_nResizeState = kResizeRequested;
  return visible;
}

// Sizes the control to the block's text and the row to the control. It measures the block, not the
// control, so it has to run after WriteBack.
void COutlineTextEditor::FitToText() {
  CTextBlock* block = GetEditedTextBlock();
  CRichEditEx* control = m_pRichEdit.get();
  if (block == nullptr || !::IsWindow(control->GetSafeHwnd())) return;
  CHARRANGE selection{};
  control->GetSel(selection);
  CRect rect;
  control->GetWindowRect(&rect);
  if (m_pParent != nullptr) m_pParent->ScreenToClient(&rect);
  rect.right = TextRight(rect.left) + 2;
  rect.bottom = rect.top + block->GetHeightInPixels(m_nLogPixelsY) + 2;
  {
    OutlineEditorQuiet quiet(control);
    control->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    m_nResizeState = 0;
    control->SetSel(selection);
  }
  CGridCross* grid = m_pView != nullptr ? m_pView->GetGrid() : nullptr;
  CGridCrossWnd* window = m_pView != nullptr ? m_pView->GetGridWindow() : nullptr;
  if (grid == nullptr || window == nullptr) return;
  CGridCrossRow* row = grid->GetRow(grid->GetEditCell().row);
  if (row == nullptr) return;
  const int horizontal = window->GetHorzPos();
  const int vertical = window->GetVertPos();
  // The row grows or shrinks with the editor, and the new layout can move the scroll positions;
  // hence they are read before and compared after.
  row->SetHeight(rect.Height());
  m_pView->UpdateGridLayout();
  grid->Redraw();
  const int dx = window->GetHorzPos() - horizontal;
  const int dy = window->GetVertPos() - vertical;
  if (dx != 0 || dy != 0) {
    OutlineEditorQuiet quiet(control);
    // Moves the editor by as much as the grid scrolled, so it stays on its row: with the vertical
    // position going from 100 to 118, a top of 200 becomes 182.
    control->SetWindowPos(nullptr, rect.left - dx, rect.top - dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Brings the open control in line with a changed cell of the block. Cells outside the range from
// vertical alignment to background are ignored, and those between the two recalculate the text
// area.
void COutlineTextEditor::OnBlockCellChanged(int cellId, double value) {
  if (!IsOpen() || cellId < TextPropVerticalAlign || cellId > TextPropBackground) return;
  switch (cellId) {
    case TextPropVerticalAlign: m_pRichEdit->m_nVertAlign = static_cast<BYTE>(value); break;
    case TextPropBackground:
      UpdateBackground(static_cast<int>(value));
      // A new background is not an edit of the text and must leave nothing to write back.
      m_pRichEdit->SetModify(FALSE);
      break;
    default: SetFormatRect(); break;
  }
}

// ---- tracking and writing back changes ----

void COutlineTextEditor::RecordEditorRange(int code, int start, int end, int formatFlag) {
  CPlexarDoc* document = Document();
  if (m_pObject == nullptr || document == nullptr) return;
  auto record = std::make_unique<CEditorRangeUndoRecord>();
  record->m_Start = start;
  record->m_End = end;
  record->m_Reformat = static_cast<short>(formatFlag);
  record->m_ViewHandle = m_pView->GetViewHandle();
  document->AddUndoAction(std::make_unique<CUndoAction>(code, m_pObject, std::move(record)));
}

// Puts a placeholder step, a text replacement without a record, on the undo list while a change is
// being made. Commit recognises it by that missing record and removes it before recording the real
// change.
void COutlineTextEditor::PushEditInProgress() {
  CPlexarDoc* document = Document();
  if (m_pObject == nullptr || document == nullptr) return;
  CUndoList* undo = document->m_Drawing.GetUndoList();
  // Recorded on the list itself: the document's own step opening would
  // first commit the map views' pending text.
  if (undo->GetOpenStep() != nullptr) return;
  undo->BeginStep();
  undo->RecordAction(std::make_unique<CUndoAction>(UndoTextReplace, m_pObject));
  undo->CommitStep();
  document->UpdateUndoMenuText();
}

// Called before the control changes protected text, which here is all of it: a result of 0 lets
// the change happen and 1 refuses it. Accepted inserts, deletes and pastes have their range and
// kind stored in the control, where OnChange and Commit pick them up.
void COutlineTextEditor::OnProtected(ENPROTECTED* request, LRESULT* result) {
  *result = 0;
  CRichEditEx* control = m_pRichEdit.get();
  if (!IsOpen() || control->m_bNotifySuppressed != 0 || request == nullptr) return;
  int kind = kKindOther;
  switch (request->msg) {
    case WM_CUT: *result = 1; return;
    case WM_PASTE: kind = kKindPaste; break;
    case WM_CLEAR: kind = kKindDelete; break;
    case WM_CHAR: kind = kKindInsert; break;
    case WM_KEYDOWN: kind = request->wParam == VK_BACK || request->wParam == VK_DELETE ? kKindDelete : kKindOther; break;
    case EM_REPLACESEL:
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const char*>(request->lParam);
      // Replacing a selection with nothing is a deletion, and is tracked as one.
      kind = text == nullptr || *text == '\0' ? kKindDelete : kKindInsert;
      break;
    }
    // A message of 0 does not say what the change is, so it counts as the same kind as the last.
    case 0: kind = control->m_nLastChangeKind; break;
    default: break;
  }
  if (kind == kKindOther) {
    control->m_nLastChangeKind = kKindOther;
    return;
  }
  CHARRANGE range = request->chrg;
  // Guarded text takes no change at all here, and a deletion without a range would remove nothing
  // yet open an undo step.
  if ((control->m_wState & CRichEditEx::kFormulaText) != 0 || (kind == kKindDelete && range.cpMin == range.cpMax)) {
    *result = 1;
    return;
  }
  // Overwriting takes the character at the caret into the range. The
  // control counts a double-byte character as one position, so whatever
  // the run's code page the whole character goes, never half of it; a
  // character outside the basic plane takes two.
  if (request->msg == WM_CHAR && control->m_bInsertMode == 0 && range.cpMin == range.cpMax &&
      request->wParam != '\n' && request->wParam != '\r') {
    const std::u16string text = EditorDocument().GetText();
    const auto at = static_cast<std::size_t>(range.cpMin);
    if (at < text.size() && text[at] != u'\r' && text[at] != u'\n') {
      const bool pair = text[at] >= 0xD800 && text[at] < 0xDC00 && at + 1 < text.size();
      range.cpMax = range.cpMin + (pair ? 2 : 1);
    }
  }
  bool continues = false;
  // Only a change not yet committed, with the modify flag still set, can be extended, and only by
  // one of the same kind that touches it.
  if (control->GetModify() && kind == control->m_nLastChangeKind) {
    if (kind == kKindDelete && range.cpMax == control->m_nLastChangeStart && range.cpMin < control->m_nLastChangeStart) {
      // Backspace works towards the front: after deleting 5 to 6, deleting 4 to 5 makes one range
      // from 4 to 6.
      range.cpMax = control->m_nLastChangeEnd;
      continues = true;
    } else if (kind == kKindDelete && range.cpMin == control->m_nLastChangeStart) {
      // Forward deletion stays in place, as the following text moves up: after 5 to 6, another 5
      // to 6 stands for 5 to 7 of the old text, so the length already replaced is added.
      range.cpMax += control->m_nReplacedLength;
      continues = true;
    } else if (kind == kKindInsert && range.cpMin == range.cpMax && range.cpMin == control->m_nPendingEnd) {
      // Typing goes on where the last insert ended, so the range reaches back to where that insert
      // began.
      range.cpMin = control->m_nLastChangeStart;
      continues = true;
    }
  }
  if (!continues) {
    // The earlier change is committed first, because Commit reads the replaced length that is
    // overwritten below.
    if (control->GetModify()) Commit(false, true);
    PushEditInProgress();
    if (CPlexarDoc* document = Document()) document->SetModifiedFlag(TRUE);
  }
  control->m_nLastChangeStart = range.cpMin;
  control->m_nLastChangeEnd = range.cpMax;
  // Continued typing replaces no more of the old text, so the length from the first insert stands.
  // If the first character replaced 3 to 5, it remains 2 however many follow.
  if (!(continues && kind == kKindInsert)) control->m_nReplacedLength = range.cpMax - range.cpMin;
  control->m_nLastChangeKind = kind;
  // New text takes the editor's format.
  control->SetSelCharFormatQuiet(m_cf);
}

// Takes the range of the change just made and commits it. Typing one character over positions 3 to
// 5 gives a start of 3, an end of 4 and a replaced length of 2, so Commit calls WriteBack with 3,
// 5 and 4.
void COutlineTextEditor::OnChange() {
  CRichEditEx* control = m_pRichEdit.get();
  if (!IsOpen() || control->m_bNotifySuppressed != 0) return;
  CHARRANGE selection{};
  control->GetSel(selection);
  control->m_nPendingStart = control->m_nLastChangeStart;
  control->m_nPendingEnd = selection.cpMax;
  // A change that OnProtected did not classify as an edit has no valid range, so it must not reach
  // Commit.
  if (control->m_nLastChangeKind == kKindOther) control->SetModify(FALSE);
  if (control->GetModify()) {
    m_pObject->InvalidateArea();
    Commit(true, true);
  }
  // Looked at again because Commit runs through document and view, and the rest needs an open
  // edit.
  if (m_pObject == nullptr) return;
  OutlineEditorQuiet quiet(control);
  control->HideSelection(TRUE);
  control->GetSel(selection);
  // OnSelChange may have been idle while a resize was outstanding, so the format of the character
  // before the caret is read here too.
  if (selection.cpMin == selection.cpMax && selection.cpMin > 0) {
    control->SetSel(selection.cpMin - 1, selection.cpMin);
    CHARFORMAT before{};
    before.cbSize = sizeof before;
    control->GetSelectionCharFormat(before);
    control->SetSel(selection);
    before.dwMask |= CFM_PROTECTED;
    before.dwEffects |= CFE_PROTECTED;
    m_cf = before;
  }
  control->HideSelection(FALSE);
}

// Writes the pending range into the block as one undo step, then fits editor and row to the new
// text. checkHyperlink also lets the map operations bring the topic's hyperlink up to date;
// commitStep closes the step afterwards. Nothing happens without an open edit.
void COutlineTextEditor::Commit(bool checkHyperlink, bool commitStep) {
  CPlexarDoc* document = Document();
  if (!IsOpen() || document == nullptr) return;
  CUndoList* undo = document->m_Drawing.GetUndoList();
  // Only the editor's own placeholder goes: a step of one text replacement
  // that carries a text (Find and Replace's) is a real change.
  if (CUndoStep* current = undo->GetCurrentStep(); current != nullptr && current->GetSize() == 1) {
    const CUndoAction* only = current->GetAt(0);
    if (only != nullptr && only->GetCode() == UndoTextReplace && only->GetRecord() == nullptr &&
        only->GetTarget() == m_pObject)
      undo->RemoveCurrentStep();
  }
  document->RecalcSelectionBounds();
  // Inside a step somebody else opened, the change joins that step and leaves it to its opener to
  // close.
  if (undo->GetOpenStep() != nullptr) {
    commitStep = false;
  } else {
    undo->BeginStep();
  }
  CRichEditEx* control = m_pRichEdit.get();
  control->HideSelection(TRUE);
  CMapPage* page = OutlinePage();
  // Everything up to EndBatch is one batch on the page; the two calls have to stay paired.
  if (page != nullptr) page->BeginBatch();
  const int start = control->m_nPendingStart;
  // The old end is the start plus the length replaced, since the control no longer shows the old
  // text. An end record is written only when this call closes the step itself.
  WriteBack(start, start + control->m_nReplacedLength, control->m_nPendingEnd, commitStep);
  if (checkHyperlink) {
    if (auto* operations = dynamic_cast<CMapOperations*>(document->GetMapOperations()))
      operations->SetTopicHyperlink(m_pObject);
  }
  if (page != nullptr) page->EndBatch();
  if (commitStep && undo->CommitStep() != 0) document->UpdateUndoMenuText();
  control->SetModify(FALSE);
  FitToText();
  control->HideSelection(FALSE);
  if (m_pView != nullptr) m_pView->RefreshEditor();
}

// Replaces the changed part of the block with what the control now shows between start and newEnd.
// Those are positions in the control; oldEnd refers to the text before the change and serves only
// the undo record.
void COutlineTextEditor::WriteBack(int start, int oldEnd, int newEnd, bool recordEnd) {
  CTextBlock* block = GetEditedTextBlock();
  CPlexarDoc* document = Document();
  if (block == nullptr || document == nullptr) return;
  CRichEditEx* control = m_pRichEdit.get();
  // Recorded before the block changes, as the counterpart of the end record below.
  RecordEditorRange(UndoRestoreEditor, start, oldEnd, 1);
  {
    OutlineEditorQuiet quiet(control);
    CHARRANGE kept{};
    control->GetSel(kept);
    const bool formatPending = (control->m_wState & CRichEditEx::kFormatPending) != 0;
    // The pending format belongs to the present selection and must be read before the selection
    // moves; it is put back once the selection is restored.
    if (formatPending) ReadSelectionFormat();
    // The control counts positions, the block bytes. What follows the
    // change is alike in the old and the new text, so the old end is
    // counted back from the end of the text.
    const CRtfDocument edited = EditorDocument();
    const int blockLength = block->GetText().GetLength();
    const int byteStart = std::min(edited.BytePosition(start), blockLength);
    // For "abcdef" with "cd" replaced by "X", the control holds "abXef": the tail behind position
    // 3 is 2 bytes, so the block's range runs from 2 to 6 - 2 = 4.
    const int tail = edited.GetBytes().GetLength() - edited.BytePosition(newEnd);
    control->SetSel(start, newEnd);
    const CString text = OutlineEditorWithoutReturns(control->GetSelTextByCharset());
    CTextRangeEdit edit;
    edit.text = text;
    edit.start = byteStart;
    // The clamp keeps the range inside the block and never before its start, even if the two texts
    // do not agree.
    edit.end = std::clamp(blockLength - tail, byteStart, blockLength);
    edit.viewHandle = m_pView->GetViewHandle();
    block->ReplaceRange(&edit, 1);
    if (start < newEnd) ApplyTextToBlock(start, newEnd, text);
    // The end is stored negative as a sign for OnUndoTextEnd, which then leaves a caret there and
    // not a selection.
    if (recordEnd) RecordEditorRange(UndoFreezeEditor, start, -newEnd, 1);
    control->SetSel(kept);
    if (formatPending) control->SetSelectionCharFormat(m_cf);
  }
  control->SetModify(FALSE);
  document->SetModifiedFlag(TRUE);
}

// Carries the control's paragraphs and character formats over to text that ReplaceRange has
// already put in the block. The byte positions are those of the new text, so it cannot run before
// that.
void COutlineTextEditor::ApplyTextToBlock(int start, int end, const CString& text) {
  CTextBlock* block = GetEditedTextBlock();
  CPlexarDoc* document = Document();
  if (block == nullptr || document == nullptr) return;
  const CRtfDocument edited = EditorDocument();
  const int byteStart = edited.BytePosition(start);
  // Each new line splits its paragraph; the new one is a copy.
  int paragraph = block->FindParagraphRange(byteStart, byteStart, nullptr);
  for (int i = 0; i < text.GetLength() && paragraph >= 0; ++i) {
    if (text[i] != '\n') continue;
    const CParaRun* holder = block->GetParagraphRun(paragraph);
    if (holder == nullptr) break;
    // The new paragraph begins behind the line break: for "a\nb" inserted at byte 10, the break is
    // at 11 and the paragraph starts at 12.
    block->InsertParagraphRun(std::make_unique<CParaRun>(*holder), paragraph + 1, byteStart + i + 1, 1);
    ++paragraph;
  }
  const int index = block->FindCharRunRange(byteStart, byteStart, nullptr);
  const CCharRun* holder = index >= 0 ? block->GetCharRun(index) : nullptr;
  if (holder == nullptr) return;
  // Copies are taken because the loop below alters the block's runs, and a pointer to one of them
  // might not survive that.
  const CCharRun before(*holder);
  CCharRun wanted(*holder);
  // A guarded size is kept from being overwritten, both by the minimum here and by the control's
  // size below.
  const bool sizeGuarded = cell_states::IsGuarded(wanted.Size);
  if (!sizeGuarded) {
    if (wanted.Size.GetValue() < 1) wanted.Size.SetValue(1);
  }
  auto* operations = dynamic_cast<CMapOperations*>(document->GetMapOperations());
  for (int at = start; at < end;) {
    CHARFORMAT format{};
    format.cbSize = sizeof format;
    // Moves on by at least one position, so the loop ends even if the search finds no run end
    // beyond at.
    const int pieceEnd = std::max(m_pRichEdit->FindFormatRunEnd(format, at, end), at + 1);
    CCharRun piece(wanted);
    if (operations != nullptr) operations->ApplyCharFormatToRun(&piece, format);
    // The control's height goes back to points by the scale it came with: at 96 dpi 254 twips are
    // 12 points again. It is left out where the piece has no single size.
    if (!sizeGuarded && (format.dwMask & CFM_SIZE) != 0) piece.Size.SetValue(TwipsToPoints(format.yHeight));
    CTextFormatChange change;
    change.start = edited.BytePosition(at);
    change.end = edited.BytePosition(std::min(pieceEnd, end));
    block->ApplyCharFormatChanges(before, piece, change);
    at = pieceEnd;
  }
}

// ---- undo and redo of the edited text ----

void COutlineTextEditor::OnUndoTextBegin() {
  if (!IsOpen()) return;
  m_pRichEdit->m_bNotifySuppressed = 1;
  ::LockWindowUpdate(m_pRichEdit->GetSafeHwnd());
  m_pRichEdit->HideSelection(TRUE);
}

// Puts a replaced text of the block into the control. The byte range is converted before the
// control changes; the guard restores the flag set by OnUndoTextBegin, so the span stays quiet.
void COutlineTextEditor::OnUndoTextReplace(const CString& text, int start, int end) {
  CTextBlock* block = GetEditedTextBlock();
  if (!IsOpen() || block == nullptr) return;
  // The control still shows the text the byte range was taken from.
  const CRtfDocument shown = EditorDocument();
  OutlineEditorQuiet quiet(m_pRichEdit.get());
  m_pRichEdit->SetSel(shown.CharPosition(start), shown.CharPosition(end));
  // The text comes in the code page of the run that now holds it.
  CHARFORMAT format{};
  const int index = block->FindCharRunRange(start, start, nullptr);
  CharRunToCharFormat(&format, index >= 0 ? block->GetCharRun(index) : nullptr, 0);
  // Without a run the format carries only the protection, so the charset is taken from the text
  // being replaced.
  if ((format.dwMask & CFM_CHARSET) == 0) {
    format.cbSize = sizeof format;
    m_pRichEdit->GetSelectionCharFormat(format);
  }
  m_pRichEdit->ReplaceSelByCharset(OutlineEditorWithoutReturns(text), format);
}

// Applies one changed paragraph property to the control. The mask is narrowed to the fields that
// property affects, so what else m_pf still holds is not applied.
void COutlineTextEditor::OnUndoParagraphFormat(int code, const CParaFormatChange& change) {
  CTextBlock* block = GetEditedTextBlock();
  if (!IsOpen() || block == nullptr) return;
  const CParaRun* run = block->GetParagraphRun(block->FindParagraphRange(change.start, change.start, nullptr));
  const double first = run != nullptr ? run->FirstInd.GetValue() : 0.0;
  const double left = run != nullptr ? run->LeftInd.GetValue() : 0.0;
  switch (code) {
    case TextPropHAlign:
      m_pf.dwMask = PFM_ALIGNMENT;
      m_pf.wAlignment = static_cast<WORD>(TextAlignToRichEditAlign(static_cast<int>(change.value)));
      break;
    case TextPropFirstInd:
      m_pf.dwMask = PFM_STARTINDENT | PFM_OFFSET;
      // The control's start indent is the sum of both indents, so the one that did not change is
      // taken from the block's run.
      m_pf.dxStartIndent = LengthToTwips(left + change.value);
      m_pf.dxOffset = -LengthToTwips(change.value);
      break;
    case TextPropLeftInd:
      m_pf.dwMask = PFM_STARTINDENT;
      // The offset depends on the first-line indent alone and stays as it is. With first at -50
      // and left going to 200, the start is 150 tenths, or 900 twips at 96 dpi.
      m_pf.dxStartIndent = LengthToTwips(first + change.value);
      break;
    case TextPropRightInd:
      m_pf.dwMask = PFM_RIGHTINDENT;
      m_pf.dxRightIndent = LengthToTwips(change.value);
      break;
    default: return;
  }
  const CRtfDocument shown = EditorDocument();
  CHARRANGE kept{};
  OutlineEditorQuiet quiet(m_pRichEdit.get());
  m_pRichEdit->GetSel(kept);
  // A negative end means up to the end of the text.
  const long end = change.end < 0 ? shown.GetTextLength() : shown.CharPosition(change.end);
  m_pRichEdit->SetSel(shown.CharPosition(std::max(change.start, 0)), end);
  m_pRichEdit->SetParaFormat(m_pf);
  m_pRichEdit->SetSel(kept);
}

// Ends an undo or redo: renews the formats in the range if asked, lets notifications and drawing
// resume, and leaves the range selected. With no edit open it opens one on the topic's row instead
// and uses no range.
void COutlineTextEditor::OnUndoTextEnd(CMapObject* topic, int start, int end, bool reformat) {
  if (!IsOpen()) {
    // Without an open edit the topic's row opens, as it was being edited.
    CGridCross* grid = m_pView != nullptr ? m_pView->GetGrid() : nullptr;
    const int row = grid != nullptr ? grid->FindObjectRow(topic) : -1;
    if (row < 0) return;
    if (CPlexarDoc* document = Document()) document->FlushPendingRecalc();
    grid->SetCurrentCell(row, 3, false, true, false, false);
    grid->BeginEdit(row, 3, 0);
    return;
  }
  int caret = -1;
  if (reformat && end < 0) {
    // With reformat, a start of 2 and an end of -7 formats 2 to 7 and leaves a caret at 7, while
    // an end of 7 selects that range.
    end = -end;
    caret = end;
  }
  CRichEditEx* control = m_pRichEdit.get();
  CTextBlock* block = GetEditedTextBlock();
  // The record counts the block's bytes, the control its positions.
  const CRtfDocument shown = EditorDocument();
  start = shown.CharPosition(std::max(start, 0));
  end = shown.CharPosition(std::max(end, 0));
  if (caret >= 0) caret = end;
  if (reformat && block != nullptr && start < end) {
    int previous = 0;
    CHARFORMAT format{};
    for (int i = 0; i < block->GetCharRunCount(); ++i) {
      const CCharRun* run = block->GetCharRun(i);
      if (run == nullptr) continue;
      const int runEnd = shown.CharPosition(run->m_EndPosition);
      // Each run is cut to the part inside the range. previous moves on before the test for an
      // empty part, so the next run still starts at the right place.
      const int from = std::max(previous, start);
      const int to = std::min(runEnd, end);
      previous = runEnd;
      if (from >= to) continue;
      CharRunToCharFormat(&format, run, 0);
      control->SetSel(from, to);
      control->SetSelectionCharFormat(format);
    }
  }
  control->m_bNotifySuppressed = 0;
  ::LockWindowUpdate(nullptr);
  // The control now shows what the block holds, so there is nothing for EndEdit to commit.
  control->SetModify(FALSE);
  {
    OutlineEditorQuiet quiet(control);
    control->SetSel(caret >= 0 ? caret : start, end);
  }
  control->HideSelection(FALSE);
}

// Loads paragraph formats, alignment, background and margins from the block again without touching
// the text. Selection and quiet state are kept, and the modify flag is cleared so that the new
// layout is not committed as an edit.
void COutlineTextEditor::Relayout() {
  CTextBlock* block = GetEditedTextBlock();
  if (!IsOpen() || block == nullptr) return;
  CRichEditEx* control = m_pRichEdit.get();
  OutlineEditorQuiet quiet(control);
  CHARRANGE kept{};
  control->GetSel(kept);
  // The paragraph runs count bytes, the control positions.
  const CRtfDocument shown = EditorDocument();
  int start = 0;
  const int count = std::max(block->GetParaRunCount(), 1);
  for (int i = 0; i < count; ++i) {
    const CParaRun* run = block->GetParagraphRun(i);
    PARAFORMAT paragraph{};
    ParaRunToParaFormat(&paragraph, run);
    // The last run reaches to the end of the text, as when the editor opens, and a text without
    // paragraph runs gets one pass with the default format.
    const int end = run != nullptr && i + 1 < count ? shown.CharPosition(run->m_EndPosition) : shown.GetTextLength();
    control->SetSel(start, std::max(start, end));
    control->SetParaFormat(paragraph);
    start = std::max(start, end);
  }
  control->SetSel(kept);
  control->m_nVertAlign = block->VerticalAlign.GetValue();
  UpdateBackground(block->TextBkgnd.GetValue());
  SetFormatRect();
  control->SetModify(FALSE);
}
