// The rich-edit control's editing, selection, undo and notifications.
#include "platform/ui/richedit/RichEditState.h"

#include <QChar>
#include <algorithm>

#include "platform/base/CodePage.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/richedit/RichEditLayout.h"

namespace ui::richedit {

namespace {

// Edits, selects and undoes text in the rich-edit control and reports to the parent window.
// ReplaceText turns plain text into a document and hands it to ReplaceWith, which cuts it to the
// limit, swaps it into the range and records whole-document snapshots; Undo and Redo move a step
// between the two stacks and Restore one of its snapshots. Both paths update document, caret and
// insertion format and mark the layout dirty before scrolling. Reports of a finished change come
// last, because the parent's handler may call back in or destroy the window.
constexpr std::size_t kUndoLimit = 100;
constexpr std::size_t kUndoBudget = std::size_t{16} << 20;  // characters kept in all steps

bool IsWordChar(char16_t c) { return QChar(c).isLetterOrNumber() || c == u'_'; }

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

WORD SelectionType(int start, int end) {
  if (start == end) return SEL_EMPTY;
  return end - start > 1 ? static_cast<WORD>(SEL_TEXT | SEL_MULTICHAR) : SEL_TEXT;
}

}  // namespace

CRichEditState::CRichEditState(HWND window) : m_hwnd(window), m_layout(std::make_unique<CRichEditLayout>()) {
  m_insertFormat = m_defaultFormat;
}

// Defined here because the header only forward-declares CRichEditLayout, and destroying the
// unique_ptr needs the complete type.
CRichEditState::~CRichEditState() = default;

// ---- selection

RichCharFormat CRichEditState::CaretFormatAt(int position) const {
  if (Length() == 0) return m_defaultFormat;
  const std::u16string text = m_document.GetText();
  // The character before the caret gives the format, except at a paragraph's
  // start, where the paragraph's first character does.
  if (position > 0 && text[static_cast<std::size_t>(position - 1)] != u'\r') {
    return m_document.CharFormatAt(position - 1);
  }
  if (position < static_cast<int>(text.size()) && text[static_cast<std::size_t>(position)] != u'\r') {
    return m_document.CharFormatAt(position);
  }
  // Only an empty paragraph gets here, with paragraph marks or the text's ends on both sides: in
  // "a\r", position 2 takes the format of the mark at 1.
  return m_document.CharFormatAt(position > 0 ? position - 1 : 0);
}

// m_insertFormat holds only for the caret itself. Replaced text passes on its first character's
// format, and an empty range elsewhere takes what a caret there would.
RichCharFormat CRichEditState::FormatForInsertion(int start, int end) const {
  if (start == end && start == SelMin() && SelMin() == SelMax()) return m_insertFormat;
  if (start < end) return m_document.CharFormatAt(start);
  return CaretFormatAt(start);
}

void CRichEditState::SetSelection(int anchor, int active, bool scroll) {
  const int length = Length();
  anchor = std::clamp(anchor, 0, length);
  active = std::clamp(active, 0, length);
  const bool changed = anchor != m_anchor || active != m_active;
  m_anchor = anchor;
  m_active = active;
  if (changed) {
    // Moving the selection ends the typing run, so the next typed character starts its own undo
    // step. An unchanged selection keeps both the run and the insertion format.
    m_groupTyping = false;
    if (anchor == active) m_insertFormat = CaretFormatAt(active);
    Invalidate();
  }
  if (scroll) ScrollToCaret();
  UpdateCaret();
  NotifySelChange();
}

void CRichEditState::NotifySelChange() {
  const CHARRANGE now{SelMin(), SelMax()};
  if (now.cpMin == m_notifiedSel.cpMin && now.cpMax == m_notifiedSel.cpMax) return;
  // Stored before the mask test and the send: a nested call for the same range stops at the
  // comparison above, and a move made while ENM_SELCHANGE is off is not reported later.
  m_notifiedSel = now;
  if (!(m_eventMask & ENM_SELCHANGE)) return;
  SELCHANGE change{};
  change.nmhdr = NMHDR{m_hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(m_hwnd)), EN_SELCHANGE};
  change.chrg = now;
  change.seltyp = SelectionType(now.cpMin, now.cpMax);
  if (HWND parent = GetParent(m_hwnd)) {
    SendMessage(parent, WM_NOTIFY, change.nmhdr.idFrom, reinterpret_cast<LPARAM>(&change));
  }
}

// Steps over a surrogate pair as one character: with a pair at 1 and 2, position 3 goes back to 1,
// not between the halves.
int CRichEditState::PreviousPosition(int position) const {
  if (position <= 0) return 0;
  const std::u16string text = m_document.GetText();
  int p = position - 1;
  if (p > 0 && IsLowSurrogate(text[static_cast<std::size_t>(p)]) && IsHighSurrogate(text[static_cast<std::size_t>(p - 1)])) --p;
  return p;
}

int CRichEditState::NextPosition(int position) const {
  const std::u16string text = m_document.GetText();
  const int length = static_cast<int>(text.size());
  if (position >= length) return length;
  int p = position + 1;
  if (p < length && IsHighSurrogate(text[static_cast<std::size_t>(position)]) && IsLowSurrogate(text[static_cast<std::size_t>(p)])) ++p;
  return p;
}

// Skips separators to the left first, then the word before them: in "ab, cd", position 4 passes
// the space and comma and ends at 0.
int CRichEditState::WordStart(int position) const {
  const std::u16string text = m_document.GetText();
  int p = std::clamp(position, 0, static_cast<int>(text.size()));
  while (p > 0 && !IsWordChar(text[static_cast<std::size_t>(p - 1)])) --p;
  while (p > 0 && IsWordChar(text[static_cast<std::size_t>(p - 1)])) --p;
  return p;
}

// Passes the rest of the word and then the spaces after it, so in "ab  cd" position 0 gives 4.
int CRichEditState::WordEnd(int position) const {
  const std::u16string text = m_document.GetText();
  const int length = static_cast<int>(text.size());
  int p = std::clamp(position, 0, length);
  while (p < length && IsWordChar(text[static_cast<std::size_t>(p)])) ++p;
  while (p < length && text[static_cast<std::size_t>(p)] == u' ') ++p;
  return p;
}

// ---- changes

bool CRichEditState::TouchesProtected(int start, int end) const {
  if (start == end) return FormatForInsertion(start, end).Has(CFE_PROTECTED);
  CHARFORMAT2A cf{};
  const DWORD mask = m_document.GetCharFormat(start, end, cf);
  // A mask without CFM_PROTECTED means the range mixes protected and plain text, which counts as
  // protected.
  return !(mask & CFM_PROTECTED) || (cf.dwEffects & CFE_PROTECTED);
}

bool CRichEditState::AllowChange(UINT message, WPARAM wParam, LPARAM lParam, int start, int end) {
  // A change the parent makes while it answers is its own and not asked about again.
  if (!(m_eventMask & ENM_PROTECTED) || m_protectedDepth > 0 || !TouchesProtected(start, end)) return true;
  ENPROTECTED request{};
  request.nmhdr = NMHDR{m_hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(m_hwnd)), EN_PROTECTED};
  request.msg = message;
  request.wParam = wParam;
  request.lParam = lParam;
  request.chrg = CHARRANGE{start, end};
  const HWND parent = GetParent(m_hwnd);
  if (!parent) return true;
  ++m_protectedDepth;
  const LRESULT refused = SendMessage(parent, WM_NOTIFY, request.nmhdr.idFrom, reinterpret_cast<LPARAM>(&request));
  --m_protectedDepth;
  // A handler that destroyed the window counts as a refusal, so the caller does not go on to edit
  // a dead control.
  return refused == 0 && IsWindow(m_hwnd);
}

std::u16string CRichEditState::BytesToText(const char* bytes, int count, UINT codePage) const {
  if (!bytes || count <= 0) return {};
  return CodePageToUtf16(std::string_view(bytes, static_cast<std::size_t>(count)), codePage);
}

bool CRichEditState::ReplaceText(UINT message, WPARAM wParam, LPARAM lParam, int start, int end,
                                 const std::u16string& text, UndoMode undo, bool typing) {
  if (!AllowChange(message, wParam, lParam, start, end)) return false;
  // The parent may have set the insertion format while it answered.
  CRtfDocument inserted;
  inserted.Paragraph(0).format = m_document.ParaFormatAt(start);
  inserted.AppendText(text, FormatForInsertion(start, end));
  // Message 0 tells ReplaceWith that permission was already given, so the parent is not asked
  // twice.
  return ReplaceWith(0, 0, 0, start, end, std::move(inserted), undo, typing);
}

bool CRichEditState::ReplaceWith(UINT message, WPARAM wParam, LPARAM lParam, int start, int end,
                                 CRtfDocument inserted, UndoMode undo, bool typing, bool limited) {
  if (message != 0 && !AllowChange(message, wParam, lParam, start, end)) return false;
  const int length = Length();
  start = std::clamp(start, 0, length);
  end = std::clamp(end, start, length);
  // The limit cuts what would not fit and says so.
  const int room = std::max(0, static_cast<int>(m_limit) - (length - (end - start)));
  bool truncated = false;
  // With a limit of 10 and 3 of 8 characters replaced, 5 stay and room is 5, so a 7-character
  // insertion is cut by 2. A room of 0 still lets a non-empty range be deleted.
  if (limited && inserted.GetTextLength() > room) {
    inserted = inserted.Range(0, room);
    truncated = true;
  }
  if (start == end && inserted.GetTextLength() == 0) {
    if (truncated) Notify(EN_MAXTEXT);
    return false;
  }
  Snapshot before{m_document, m_anchor, m_active};
  m_document.Replace(start, end, inserted);
  const int caret = start + inserted.GetTextLength();
  Snapshot after{m_document, caret, caret};
  if (undo == UndoMode::Record) {
    // Within one typing run only the last step's after moves on. Its before still holds the text
    // ahead of the first character, so "abc" typed in one go is undone as a whole.
    const bool merge = typing && m_groupTyping && !m_undo.empty() && m_undo.back().typing;
    if (merge) {
      m_undo.back().after = std::move(after);
    } else {
      m_undo.push_back(UndoStep{std::move(before), std::move(after), typing});
    }
    TrimUndo();
    m_redo.clear();
  } else {
    // Steps recorded before would restore positions this change moved.
    m_undo.clear();
    m_redo.clear();
  }
  m_modified = true;
  // Must be set before ScrollToCaret, which calls Layout; otherwise the caret would be measured
  // against the old text.
  m_layoutDirty = true;
  m_anchor = m_active = caret;
  m_insertFormat = CaretFormatAt(caret);
  m_groupTyping = typing;
  Invalidate();
  ScrollToCaret();
  UpdateCaret();
  if (truncated) Notify(EN_MAXTEXT);
  AfterChange(true);
  return true;
}

void CRichEditState::TrimUndo() {
  // Steps keep whole texts, so both their number and their size are bounded.
  std::size_t kept = 0;
  for (const UndoStep& step : m_undo) {
    kept += static_cast<std::size_t>(step.before.document.GetTextLength() + step.after.document.GetTextLength());
  }
  // The newest step stays even when it alone exceeds the budget. Two steps, each from 5 to 5
  // million characters, count 20 million, over the 16,777,216 allowed, so the older goes.
  while (m_undo.size() > 1 && (m_undo.size() > kUndoLimit || kept > kUndoBudget)) {
    const UndoStep& oldest = m_undo.front();
    kept -= static_cast<std::size_t>(oldest.before.document.GetTextLength() + oldest.after.document.GetTextLength());
    m_undo.erase(m_undo.begin());
  }
}

void CRichEditState::AfterChange(bool textChanged) {
  if (!IsWindow(m_hwnd)) return;
  NotifySelChange();
  // A notification can destroy the window, so it is tested again before the next one.
  if (!IsWindow(m_hwnd)) return;
  RequestResize(false);
  if (textChanged && IsWindow(m_hwnd) && (m_eventMask & ENM_CHANGE)) Notify(EN_CHANGE);
}

void CRichEditState::Notify(UINT code) const {
  if (HWND parent = GetParent(m_hwnd)) {
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(m_hwnd)), static_cast<WORD>(code)),
                reinterpret_cast<LPARAM>(m_hwnd));
  }
}

void CRichEditState::Restore(const Snapshot& snapshot) {
  m_document = snapshot.document;
  m_anchor = std::clamp(snapshot.anchor, 0, Length());
  m_active = std::clamp(snapshot.active, 0, Length());
  m_insertFormat = CaretFormatAt(m_active);
  m_groupTyping = false;
  m_modified = true;
  m_layoutDirty = true;
  Invalidate();
  ScrollToCaret();
  UpdateCaret();
  AfterChange(true);
}

bool CRichEditState::Undo() {
  if (m_undo.empty()) return false;
  UndoStep step = std::move(m_undo.back());
  m_undo.pop_back();
  // Restore notifies the parent, whose handler may edit and so clear the stacks. It therefore
  // works from a copy, after both stacks are settled.
  const Snapshot before = step.before;
  m_redo.push_back(std::move(step));
  Restore(before);
  return true;
}

bool CRichEditState::Redo() {
  if (m_redo.empty()) return false;
  UndoStep step = std::move(m_redo.back());
  m_redo.pop_back();
  const Snapshot after = step.after;
  m_undo.push_back(std::move(step));
  Restore(after);
  return true;
}

}  // namespace ui::richedit
