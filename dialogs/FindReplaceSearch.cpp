// The search behind Find Next, Replace and Replace All: matching in a text,
// the walk over the objects and pages of one document, showing a match and
// replacing through the document's undo list.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "app/controls/CDlgControl.h"
#include "app/controls/CTextNoteBar.h"
#include "app/controls/PlexarApplication.h"
#include "app/controls/TextNoteOwners.h"
#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "dialogs/CMapFindReplaceDialog.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "objects/shape/CTextBlock.h"
#include "objects/shape/TextBlockUndo.h"
#include "platform/base/CodePage.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CView.h"
#include "resources/resource.h"

int CMapFindReplaceDialog::s_nFailReplacementAfter = -1;

namespace {

// Punctuation and white space of the C locale's single-byte
// classification; bytes from 0x80 belong to words.
bool FindReplaceIsSeparator(unsigned char c) {
  if (c >= 0x80) return false;
  if (c == ' ' || (c >= '\t' && c <= '\r')) return true;
  return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

bool FindReplaceIsTopicLike(const CMapObject* object) {
  const int type = object->GetElementType();
  return type >= 1 && type <= 17;
}

CTextBlock* FindReplaceTextBlock(CMapObject* object) {
  IFormulaTextBlock* block = object != nullptr ? object->GetTextBlock(0) : nullptr;
  if (block == nullptr) return nullptr;
  // Told by the identity of its type record, as every shape's block is a
  // plain one: a cast's search of the type tree costs more than the rest
  // of the step when the search reads every topic.
  if (&typeid(*block) == &typeid(CTextBlock)) return static_cast<CTextBlock*>(block);
  return dynamic_cast<CTextBlock*>(block);
}

// The text the search reads in an object: its text block's, so that a
// replacement lands where the match was found.
CString FindReplaceTextOf(CMapObject* object) {
  if (CTextBlock* block = FindReplaceTextBlock(object)) return block->GetText();
  return object->GetText();
}

// The same text, read where the block holds it; an object without a block
// leaves its text in spare. A search reads every topic of the map at each
// press, and a copy of each text (mostly longer than a string holds in
// place) costs an allocation and a read of its bytes more.
const CString& FindReplaceTextIn(CMapObject* object, CString& spare) {
  if (CTextBlock* block = FindReplaceTextBlock(object))
    return *static_cast<const CString*>(block->TheText.GetValuePtr());
  spare = object->GetText();
  return spare;
}

int FindReplaceCount(CMapObject* root) {
  int count = 0;
  if (root != nullptr) root->CountObjects(count);
  return count;
}

// What FindReplaceCount answers at least: the root and one object for each
// of its members, without walking them.
int FindReplaceCountFloor(CMapObject* root) { return root != nullptr ? root->GetMemberCount() + 1 : 0; }

// Sends the view to the page unless it shows that whole page already:
// going there again lays the page out anew, which costs as much as the map
// is large at every press, and puts back the scroll position the page had
// when the user last left it.
void FindReplaceShowPage(CPlexarDoc* document, IDocMapView* view, int index) {
  CMapPage* page = document->m_Drawing.GetPage(index);
  if (page != nullptr && view->GetPageIndex() == index && view->GetShownObject() == page->GetRootGroup()) return;
  view->GoToPage(index);
  if (ILayerBar* bar = document->GetLayerBar(view)) bar->SelectTab(view->GetPageIndex());
}

CString FindReplaceLoad(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// Whether some character of the text takes two bytes: a lead byte of the
// page with a byte other than zero after it.
bool FindReplaceHasDoubleByteCharacter(UINT codePage, const char* bytes, int length) {
  // Most texts have no byte from 0x80, where lead bytes lie; this first
  // look at all of them at once settles it for those.
  unsigned high = 0;
  for (int i = 0; i < length; ++i) high |= static_cast<unsigned char>(bytes[i]);
  if (high < 0x80) return false;
  for (int i = 0; i + 1 < length; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b >= 0x80 && bytes[i + 1] != '\0' && IsDBCSLeadByteEx(codePage, b)) return true;
  }
  return false;
}

// The pattern as the comparison of single-byte texts reads it: upper-cased
// on its own characters, as a copy of it would be, unless the case must
// match. A search reads every topic and note of a map at each press and
// prepares the pattern once for all of them.
class FindReplacePattern {
 public:
  FindReplacePattern(const CString& pattern, bool matchCase, UINT codePage)
      : m_Pattern(pattern), m_MatchCase(matchCase), m_CodePage(codePage == CP_ACP ? GetACP() : codePage) {
    const int m = m_Pattern.GetLength();
    const char* p = static_cast<const char*>(m_Pattern);
    m_Bytes = p;
    if (matchCase) return;
    m_Upper = CString::UpperCaseTable(m_CodePage);
    m_Mapped.assign(p, static_cast<size_t>(m));
    const char* end = p + m;
    for (int i = 0; i < m;) {
      // No lead byte lies below 0x80.
      const int step =
          static_cast<unsigned char>(p[i]) < 0x80 ? 1 : std::max(1, CodePageCharLength(m_CodePage, p + i, end));
      if (step == 1) m_Mapped[static_cast<size_t>(i)] = m_Upper[static_cast<unsigned char>(p[i])];
      i += step;
    }
    m_Bytes = m_Mapped.data();
  }
  FindReplacePattern(const FindReplacePattern&) = delete;
  FindReplacePattern& operator=(const FindReplacePattern&) = delete;

  const CString& Text() const { return m_Pattern; }
  bool MatchCase() const { return m_MatchCase; }
  UINT CodePage() const { return m_CodePage; }
  int Length() const { return m_Pattern.GetLength(); }
  // The bytes a single-byte text is compared with, and the table that
  // upper-cases the text's bytes (null when the case must match).
  const char* Bytes() const { return m_Bytes; }
  const char* Upper() const { return m_Upper; }

 private:
  // A copy: the bytes compared point into it.
  const CString m_Pattern;
  bool m_MatchCase;
  UINT m_CodePage;
  const char* m_Upper = nullptr;
  std::string m_Mapped;
  const char* m_Bytes = nullptr;
};

// FindInText for a text whose every byte is a character: the same matches,
// compared where the text lies. Copying, upper-casing and marking the
// characters of each text cost far more than the comparing.
int FindInSingleByteText(std::string_view text, const FindReplacePattern& pattern, int start, bool wholeWord,
                         bool backwards) {
  const int length = static_cast<int>(text.size());
  const int m = pattern.Length();
  const char* t = text.data();
  const char* upper = pattern.Upper();
  const char* p = pattern.Bytes();
  auto equal = [&](int at) {
    if (upper == nullptr) return std::char_traits<char>::compare(t + at, p, static_cast<size_t>(m)) == 0;
    for (int k = 0; k < m; ++k)
      if (upper[static_cast<unsigned char>(t[at + k])] != p[k]) return false;
    return true;
  };
  auto accepted = [&](int at) {
    if (!equal(at)) return false;
    if (!wholeWord) return true;
    return (at == 0 || FindReplaceIsSeparator(static_cast<unsigned char>(t[at - 1]))) &&
           (at + m >= length || FindReplaceIsSeparator(static_cast<unsigned char>(t[at + m])));
  };
  if (!backwards) {
    for (int at = start; at + m <= length; ++at)
      if (accepted(at)) return at;
    return -1;
  }
  for (int at = std::min(start - 1, length - m); at >= 0; --at)
    if (accepted(at)) return at;
  return -1;
}

// FindInText for a text that holds characters of two bytes: upper-cased
// copies of both, matches only on character boundaries.
int FindInMixedText(const CString& text, const FindReplacePattern& prepared, int start, bool wholeWord,
                    bool backwards) {
  const CString& pattern = prepared.Text();
  const UINT codePage = prepared.CodePage();
  const int length = text.GetLength();
  const int m = pattern.GetLength();
  const char* bytes = static_cast<const char*>(text);
  CString t = text;
  CString p = pattern;
  if (!prepared.MatchCase()) {
    t.MakeUpper(codePage);
    p.MakeUpper(codePage);
    if (t.GetLength() != length || p.GetLength() != m) {
      t = text;
      p = pattern;
    }
  }
  const char* end = bytes + length;
  // Where characters of the text begin: a match never starts or ends inside
  // a double-byte character. charStart[i] is the start of the character
  // holding byte i.
  std::vector<char> boundary(static_cast<size_t>(length) + 1, 0);
  std::vector<int> charStart(static_cast<size_t>(length), 0);
  for (int i = 0; i < length;) {
    const int step = std::max(1, CodePageCharLength(codePage, bytes + i, end));
    boundary[static_cast<size_t>(i)] = 1;
    for (int k = 0; k < step && i + k < length; ++k) charStart[static_cast<size_t>(i + k)] = i;
    i += step;
  }
  boundary[static_cast<size_t>(length)] = 1;

  auto separatorBefore = [&](int at) {
    if (at == 0) return true;
    const int first = charStart[static_cast<size_t>(at - 1)];
    if (at - first != 1) return false;
    return FindReplaceIsSeparator(static_cast<unsigned char>(bytes[first]));
  };
  auto separatorAfter = [&](int at) {
    if (at >= length) return true;
    if (CodePageCharLength(codePage, bytes + at, end) != 1) return false;
    return FindReplaceIsSeparator(static_cast<unsigned char>(bytes[at]));
  };
  const char* tb = static_cast<const char*>(t);
  const char* pb = static_cast<const char*>(p);
  auto accepted = [&](int at) {
    if (at < 0 || at + m > length) return false;
    if (!boundary[static_cast<size_t>(at)] || !boundary[static_cast<size_t>(at + m)]) return false;
    if (std::char_traits<char>::compare(tb + at, pb, static_cast<size_t>(m)) != 0) return false;
    return !wholeWord || (separatorBefore(at) && separatorAfter(at + m));
  };
  if (!backwards) {
    for (int at = start; at + m <= length; ++at)
      if (accepted(at)) return at;
    return -1;
  }
  // A match found backwards starts before the start and may run past it.
  for (int at = std::min(start, length) - 1; at >= 0; --at)
    if (accepted(at)) return at;
  return -1;
}

int FindInPreparedText(const CString& text, const FindReplacePattern& pattern, int start, BOOL wholeWord,
                       BOOL backwards) {
  const int length = text.GetLength();
  const int m = pattern.Length();
  if (m == 0 || m > length) return -1;
  if (start < 0) start = backwards ? length : 0;
  if (start > length) start = length;
  const char* bytes = static_cast<const char*>(text);
  if (!FindReplaceHasDoubleByteCharacter(pattern.CodePage(), bytes, length))
    return FindInSingleByteText(std::string_view(bytes, static_cast<size_t>(length)), pattern, start,
                                wholeWord != 0, backwards != 0);
  return FindInMixedText(text, pattern, start, wholeWord != 0, backwards != 0);
}

}  // namespace

// ---- matching ----

int CMapFindReplaceDialog::FindInText(const CString& text, const CString& pattern, int start, BOOL matchCase,
                                      BOOL wholeWord, BOOL backwards, UINT codePage) {
  // Texts too short for the pattern are the most common answer; they need
  // no prepared pattern.
  if (pattern.GetLength() == 0 || pattern.GetLength() > text.GetLength()) return -1;
  const FindReplacePattern prepared(pattern, matchCase != 0, codePage);
  return FindInPreparedText(text, prepared, start, wholeWord, backwards);
}

// ---- the walk in one document ----

struct CMapFindReplaceDialog::Walk {
  CPlexarDoc* document = nullptr;
  IDocMapView* view = nullptr;
  CMapObject* root = nullptr;
  CMapObject* first = nullptr;
  bool backwards = false;
  // Steps left before the walk gives up: a member chain it never leaves
  // must not hold it for ever. It may take as many steps as the roots it
  // entered hold objects, but counting those costs as much as the search
  // at every press: each root adds its floor here and goes on the list,
  // and its exact count is taken only once the steps pass the floors.
  long long budget = 0;
  std::vector<CMapObject*> uncounted;

  void Enter(CMapObject* entered) {
    budget += FindReplaceCountFloor(entered);
    uncounted.push_back(entered);
  }
  // Takes a step: false once the steps outnumber the roots' objects.
  bool Step() {
    if (--budget >= 0) return true;
    for (CMapObject* entered : uncounted) budget += FindReplaceCount(entered) - FindReplaceCountFloor(entered);
    uncounted.clear();
    return budget >= 0;
  }
};

CMapObject* CMapFindReplaceDialog::PageRoot(CSearchEntry& entry, IDocMapView* view) {
  CPlexarDoc* document = entry.m_pDoc;
  CMapPage* page = document->m_Drawing.GetPage(m_nPage);
  CMapObject* root = page != nullptr ? page->GetRootGroup() : nullptr;
  if (root == nullptr) return nullptr;
  if (!entry.m_bShown) {
    // Read without a window: the search's own context shows the page.
    CPageContext* context = document->GetOwnPageContext();
    context->SetCurrentPage(page);
    root->SetGroup(nullptr);
    root->SetPageContext(context);
  } else if (view != nullptr && view->GetPageIndex() == m_nPage && view->GetShownObject() != nullptr) {
    root = view->GetShownObject();
  } else {
    // A page of a shown document that its window does not show: until the
    // window goes there its objects may have no context, or one showing
    // another page, and their edits would then reach no undo list. The
    // search's own context binds the page; the window takes it back when
    // it shows the page.
    CPageContext* context = document->GetOwnPageContext();
    document->PreparePage(page, context);
    context->SetCurrentPage(page);
  }
  return root;
}

int CMapFindReplaceDialog::ChangePage(CSearchEntry& entry, Walk& walk) {
  const int d = walk.backwards ? -1 : 1;
  const int count = entry.m_pDoc->m_Drawing.GetPageCount();
  int next = -1;
  if (walk.backwards && m_Documents.size() > 1) return 0;
  if (m_bAllPages && count >= 2) {
    next = ((m_nPage + d) % count + count) % count;
  } else if (m_bSearchLinked && !m_bInFolder && m_PageOrder.GetSize() > 0) {
    const int n = static_cast<int>(m_PageOrder.GetSize());
    bool found = false;
    for (int k = 0; k < n; ++k) {
      m_nOrderIndex = ((m_nOrderIndex + d) % n + n) % n;
      if (static_cast<int>(m_PageOrder[m_nOrderIndex]) != m_nPage) {
        found = true;
        break;
      }
    }
    if (!found) return 0;
    next = static_cast<int>(m_PageOrder[m_nOrderIndex]);
  } else {
    return 0;
  }
  if (next == m_nStartPage || next < 0 || next >= count) return 0;
  m_nPage = next;
  walk.root = PageRoot(entry, walk.view);
  if (walk.root == nullptr) return 0;
  walk.Enter(walk.root);
  walk.first = walk.root->FindSelectable(!walk.backwards);
  m_nTextPos = m_nNotePos = -1;
  return 1;
}

void CMapFindReplaceDialog::ClearMark(IDocMapView* view) {
  if (view == nullptr) return;
  view->ClearSelection(-1);
  view->SetMarkedObject(nullptr);
  view->InvalidateView();
}

void CMapFindReplaceDialog::EndDocumentView(CSearchEntry& entry, IDocMapView* view) {
  if (view == nullptr || !entry.m_bShown) return;
  view->ClearSelection(-1);
  view->SetMarkedObject(nullptr);
  FindReplaceShowPage(entry.m_pDoc, view, m_nStartPage);
  view->InvalidateView();
}

int CMapFindReplaceDialog::ShowEntry(CSearchEntry& entry, IDocMapView*& view, CMapObject*& pageRoot, BOOL replaceAll) {
  CPlexarDoc* document = entry.m_pDoc;
  if (document == nullptr) return 0;
  if (!entry.m_bShown) {
    const CString pageName = entry.m_bHasPage ? document->GetPageName(m_nPage) : CString();
    if (!document->ShowInNewFrame(entry.m_strPath, pageName.IsEmpty() ? nullptr : static_cast<LPCTSTR>(pageName)))
      return 0;
    // From now on the document is the application's.
    entry.m_bShown = 1;
    if (replaceAll) document->BeginUndoStep();
  }
  view = document->GetExportMapView();
  if (view == nullptr) return 0;
  if (auto* asView = dynamic_cast<CView*>(view)) {
    CFrameWnd* frame = asView->GetParentFrame();
    if (frame != nullptr && frame->GetSafeHwnd() != nullptr) {
      WINDOWPLACEMENT placement{};
      placement.length = sizeof placement;
      if (frame->GetWindowPlacement(&placement)) {
        placement.showCmd = SW_SHOWMAXIMIZED;
        frame->SetWindowPlacement(&placement);
      }
      frame->BringWindowToTop();
    }
  }
  FindReplaceShowPage(document, view, m_nPage);
  pageRoot = view->GetShownObject();
  return 1;
}

void CMapFindReplaceDialog::ShowMatch(IDocMapView* view, CMapObject* object, int noteStart, int noteLength) {
  if (view == nullptr) return;
  view->ClearSelection(-1);
  view->AddToSelection(object, 1, 1);
  view->SetMarkedObject(object);
  view->ScrollIntoView(object);
  view->InvalidateView();
  if (noteStart < 0) return;
  IPlexarApplication* application = GetPlexarApplication();
  CTextNoteBar* bar = application != nullptr ? application->GetTextNoteBar() : nullptr;
  if (bar == nullptr) return;
  if (!bar->IsShown()) bar->ShowBar();
  bar->SetNote(dynamic_cast<ITextNoteView*>(view), object, object->PeekExtras().m_Description, TRUE);
  if (CDlgControl* edit = bar->GetEditControl()) edit->SetSel(noteStart, noteStart + noteLength);
}

bool CMapFindReplaceDialog::ReplacementFails() {
  if (s_nFailReplacementAfter < 0) return false;
  if (s_nFailReplacementAfter == 0) return true;
  --s_nFailReplacementAfter;
  return false;
}

bool CMapFindReplaceDialog::ReplaceInText(CPlexarDoc* document, IDocMapView* view, CMapObject* object, int position,
                                          bool ownStep) {
  if (ReplacementFails() || FindReplaceTextBlock(object) == nullptr) return false;
  if (ownStep) document->BeginUndoStep();
  CPageContext* context = object->GetPageContext();
  if (context != nullptr) context->BeginBatchEdit(context->GetCurrentPage());
  auto record = std::make_unique<CTextRangeUndoRecord>();
  record->edit.text = m_strReplace;
  record->edit.start = position;
  record->edit.end = position + m_strFind.GetLength();
  CUndoAction action(UndoTextReplace, object, std::move(record));
  // Applying records the change's reverse in the open step.
  const int applied = document->ApplyUndoAction(&action, FALSE);
  object->RefreshGeometry();
  if (context != nullptr) context->EndBatchEdit();
  if (ownStep) document->EndUndoStep();
  (void)view;
  return applied != 0;
}

bool CMapFindReplaceDialog::ReplaceInNote(CPlexarDoc* document, CMapObject* object, int position, bool ownStep) {
  if (ReplacementFails()) return false;
  if (ownStep) document->BeginUndoStep();
  document->AddUndoAction(
      std::make_unique<CUndoAction>(UndoInformation, object,
                                    std::make_unique<CInformationUndoRecord>(object->PeekExtras().m_DblClickText,
                                                                             object->PeekExtras().m_Description)));
  document->AddUndoAction(std::make_unique<CUndoAction>(UndoKindStepName, nullptr, IDS_EDIT_TEXT_NOTE));
  if (ownStep) document->EndUndoStep();
  const CString& note = object->PeekExtras().m_Description;
  object->SetExtra(&CMapObjectExtras::m_Description,
                   note.Left(position) + m_strReplace + note.Mid(position + m_strFind.GetLength()));
  document->SetModifiedFlag(TRUE);
  return true;
}

bool CMapFindReplaceDialog::ReplaceAllInObject(CSearchEntry& entry, IDocMapView*& view, CMapObject*& root,
                                               CMapObject* object) {
  const int findLength = m_strFind.GetLength();
  const int replaceLength = m_strReplace.GetLength();
  auto bringOnScreen = [&]() {
    if (entry.m_bShown) return true;
    if (ShowEntry(entry, view, root, TRUE)) return true;
    AfxMessageBox(FindReplaceLoad(IDS_CANNOT_OPEN_FILE) + " " + entry.m_strPath, MB_OK);
    return false;
  };
  CString text = FindReplaceTextOf(object);
  for (int at = 0; !text.IsEmpty();) {
    const int found = FindInText(text, m_strFind, at, m_bMatchCase, m_bWholeWord, FALSE);
    if (found < 0) break;
    if (!bringOnScreen()) return false;
    // The copy keeps step with the object's text only while every change
    // lands: the first that does not ends the command.
    if (!ReplaceInText(entry.m_pDoc, view, object, found, false)) {
      m_bReplaceFailed = true;
      return false;
    }
    text = text.Left(found) + m_strReplace + text.Mid(found + findLength);
    ++m_nReplaced;
    at = found + replaceLength;
  }
  if (m_bTextNotes && FindReplaceIsTopicLike(object)) {
    for (int at = 0; !object->PeekExtras().m_Description.IsEmpty();) {
      const int found =
          FindInText(object->PeekExtras().m_Description, m_strFind, at, m_bMatchCase, m_bWholeWord, FALSE);
      if (found < 0) break;
      if (!bringOnScreen()) return false;
      if (!ReplaceInNote(entry.m_pDoc, object, found, false)) {
        m_bReplaceFailed = true;
        return false;
      }
      ++m_nReplaced;
      at = found + replaceLength;
    }
  }
  return true;
}

int CMapFindReplaceDialog::SearchDocument(CSearchEntry& entry, BOOL findOnly, BOOL replaceAll) {
  Walk walk;
  walk.document = entry.m_pDoc;
  walk.backwards = m_bBackwards != 0;
  auto finish = [&]() {
    if (!replaceAll) {
      EndDocumentView(entry, walk.view);
    } else {
      // A shown document has the command's step open: opened when the
      // search began, or when the search gave the document its window.
      if (entry.m_bShown && walk.document != nullptr) walk.document->EndUndoStep();
      m_nPage = m_nStartPage;
    }
    m_pCurrentObject = nullptr;
    m_nTextPos = m_nNotePos = -1;
    return 0;
  };
  if (walk.document == nullptr) return 0;
  if (entry.m_bShown) {
    walk.view = walk.document->GetExportMapView();
    if (walk.view == nullptr) {
      m_pCurrentObject = nullptr;
      m_nTextPos = m_nNotePos = -1;
      return 0;
    }
    FindReplaceShowPage(walk.document, walk.view, m_nPage);
    m_nPage = walk.view->GetPageIndex();
  } else if (m_nPage < 0 || m_nPage >= walk.document->m_Drawing.GetPageCount()) {
    m_nPage = 0;
  }
  walk.root = PageRoot(entry, walk.view);
  if (walk.root == nullptr) return 0;
  walk.Enter(walk.root);
  walk.first = walk.root->FindSelectable(!walk.backwards);
  auto next = [&](CMapObject* object) { return object->GetSibling(nullptr, !walk.backwards); };
  const bool replaceOne = !findOnly && !replaceAll;
  const bool textsDiffer = m_strFind != m_strReplace;
  const FindReplacePattern pattern(m_strFind, m_bMatchCase != 0, CP_ACP);

  CMapObject* object = nullptr;
  bool startAfterCurrent = false;
  if (!replaceAll) {
    // A Replace after a match: the rest of that object first.
    if (replaceOne && walk.view != nullptr && m_pCurrentObject != nullptr && textsDiffer) {
      CMapObject* current = m_pCurrentObject;
      const CString text = FindReplaceTextOf(current);
      if (m_nNotePos < 0 && !text.IsEmpty()) {
        m_nTextPos = FindInText(text, m_strFind, m_nTextPos, m_bMatchCase, m_bWholeWord, m_bBackwards);
        if (m_nTextPos >= 0) {
          ReplaceInText(walk.document, walk.view, current, m_nTextPos, true);
          if (!walk.backwards) m_nTextPos += m_strReplace.GetLength();
          walk.view->ClearSelection(-1);
          walk.view->AddToSelection(current, 1, 1);
          walk.view->InvalidateView();
          return 1;
        }
      }
      if (m_bTextNotes && FindReplaceIsTopicLike(current) && !current->PeekExtras().m_Description.IsEmpty()) {
        m_nNotePos = FindInText(current->PeekExtras().m_Description, m_strFind, m_nNotePos, m_bMatchCase, m_bWholeWord,
                                m_bBackwards);
        if (m_nNotePos >= 0) {
          const int at = m_nNotePos;
          ReplaceInNote(walk.document, current, at, true);
          ShowMatch(walk.view, current, at, m_strReplace.GetLength());
          if (!walk.backwards) m_nNotePos += m_strReplace.GetLength();
          return 1;
        }
      }
      // Nothing more in it: the object counts as searched.
      startAfterCurrent = true;
    }
    CMapObject* current = m_pCurrentObject;
    m_pCurrentObject = nullptr;
    if (walk.first == nullptr) {
      if (!ChangePage(entry, walk)) return finish();
      object = walk.first;
    } else if (current == nullptr) {
      object = walk.first;
      m_nTextPos = m_nNotePos = -1;
    } else if (!startAfterCurrent && m_bTextNotes && FindReplaceIsTopicLike(current) &&
               !current->PeekExtras().m_Description.IsEmpty()) {
      object = current;
    } else {
      m_nTextPos = m_nNotePos = -1;
      CMapObject* following = current->GetOwningGroup() != nullptr ? next(current) : walk.first;
      if (following == walk.first || following == current) {
        if (!ChangePage(entry, walk)) return finish();
        object = walk.first;
      } else {
        object = following;
      }
    }
  } else {
    if (entry.m_bShown) {
      walk.document->BeginUndoStep();
      if (walk.view != nullptr) {
        walk.view->ClearSelection(-1);
        walk.view->SetMarkedObject(nullptr);
      }
    }
    object = walk.first;
    m_nTextPos = m_nNotePos = -1;
  }

  while (true) {
    if (object == nullptr) {
      if (!ChangePage(entry, walk)) return finish();
      object = walk.first;
      continue;
    }
    if (!walk.Step()) return finish();
    // Links lead to further pages and documents.
    if (!m_bInFolder && m_bSearchLinked) {
      if (CHyperlink* link = object->GetHyperlink()) {
        if (link->m_Kind == 4 && !m_bAllPages) {
          const int target = walk.document->m_Drawing.FindPageIndex(link->m_PageId);
          auto add = [&](int page) {
            for (INT_PTR i = 0; i < m_PageOrder.GetSize(); ++i)
              if (static_cast<int>(m_PageOrder[i]) == page) return;
            m_PageOrder.Add(static_cast<DWORD>(page));
          };
          add(m_nPage);
          if (m_nOrderIndex == -1) m_nOrderIndex = 0;
          if (target >= 0) add(target);
        } else if (link->m_Kind != 4) {
          AddLinkedDocument(*link);
        }
      }
    }
    if (!replaceAll) {
      CString spare;
      const CString& inPlace = FindReplaceTextIn(object, spare);
      if (m_nNotePos < 0 && !inPlace.IsEmpty()) {
        m_nTextPos = FindInPreparedText(inPlace, pattern, m_nTextPos, m_bWholeWord, m_bBackwards);
        if (m_nTextPos >= 0) {
          // What follows shows the match and may replace it: from here on
          // the text is the one the match was found in.
          const CString text = inPlace;
          m_pCurrentObject = object;
          if (!ShowEntry(entry, walk.view, walk.root, FALSE)) {
            AfxMessageBox(FindReplaceLoad(IDS_CANNOT_OPEN_FILE) + " " + entry.m_strPath, MB_OK);
            return finish();
          }
          if (replaceOne && textsDiffer) {
            ReplaceInText(walk.document, walk.view, object, m_nTextPos, true);
            if (!walk.backwards) m_nTextPos += m_strReplace.GetLength();
          } else {
            m_bFoundInRound = 1;
            m_nTextPos = walk.backwards ? 0 : text.GetLength();
          }
          ShowMatch(walk.view, object, -1, 0);
          return 1;
        }
      }
      if (m_bTextNotes && FindReplaceIsTopicLike(object) && !object->PeekExtras().m_Description.IsEmpty()) {
        m_nNotePos =
            FindInPreparedText(object->PeekExtras().m_Description, pattern, m_nNotePos, m_bWholeWord, m_bBackwards);
        if (m_nNotePos >= 0) {
          m_pCurrentObject = object;
          if (!ShowEntry(entry, walk.view, walk.root, FALSE)) {
            AfxMessageBox(FindReplaceLoad(IDS_CANNOT_OPEN_FILE) + " " + entry.m_strPath, MB_OK);
            return finish();
          }
          const int at = m_nNotePos;
          int shownLength = m_strFind.GetLength();
          if (replaceOne && textsDiffer) {
            ReplaceInNote(walk.document, object, at, true);
            shownLength = m_strReplace.GetLength();
          } else {
            m_bFoundInRound = 1;
          }
          m_nTextPos = walk.backwards ? 0 : FindReplaceTextOf(object).GetLength();
          ShowMatch(walk.view, object, at, shownLength);
          if (!walk.backwards) m_nNotePos += shownLength;
          return 1;
        }
      }
    } else if (!ReplaceAllInObject(entry, walk.view, walk.root, object)) {
      return finish();
    }
    CMapObject* following = next(object);
    m_nTextPos = m_nNotePos = -1;
    if (following == walk.first || following == object) {
      if (!ChangePage(entry, walk)) return finish();
      object = walk.first;
    } else {
      object = following;
    }
  }
}
