// The hyperlink workers (edit, open, remove) the map view and the outline
// share, and Search the Internet. Nothing stored in a document starts a
// program before the user has seen the command and agreed: the launcher
// asks.
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "app/controls/PlexarApplication.h"
#include "core/CDrawing.h"
#include "core/CUndoAction.h"
#include "core/IAppOptions.h"
#include "core/PathsAndLinks.h"
#include "dialogs/CHyperlinkDialog.h"
#include "dialogs/DialogCreation.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "document/OutOfMemoryMessage.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Paths.h"
#include "platform/shell/Launcher.h"
#include "resources/resource.h"
#include "view/mapview/CPlexarView.h"
#include "view/mapview/HyperlinkEditing.h"
#include "view/mapview/WebSearch.h"
#include "view/mapview/LinkTargets.h"

namespace {

// Edits, follows and removes the link an object holds in m_pHyperlink, and opens the configured
// search address. An edit has a fixed order: RunDialog fills the dialog from the present link,
// MakeLink builds a fresh link from the dialog, and Apply swaps it in between the caller's
// BeginUndoStep and EndUndoStep. Following goes by the link's kind: 4 is handled by the view as a
// page, 1 to 3 go through FollowFileOrAddressLink, and an object without a link gets the edit
// dialog instead. A replaced or removed link passes to an undo record, and RecordLinkFollowing
// keeps the double-click action in step with it.
constexpr int kFollowHyperlink = 5;
// Serves both as the kind of a link that leads nowhere and as the argument that makes
// RecordLinkFollowing restore the default double-click action.
constexpr int kNoLink = -1;

// Without an options object the result is empty, which StartBrowser reads as no browser
// configured.
CString SettingText(const char* name) {
  const IAppOptions* options = GetAppOptions();
  return options != nullptr ? options->GetText(name) : CString();
}

// Empty for a null document and for one without a path; LinkBaseFolder relies on that to choose
// its fallback.
CString DocumentFolder(CPlexarDoc* document) {
  const CString path = document != nullptr ? document->GetPathName() : CString();
  return path.IsEmpty() ? CString() : GetDirectoryPart(path);
}

// A refused start (ECANCELED) was the user's own answer and is not reported.
void ShowSystemError(int error) {
  if (error == ECANCELED) return;
  ShowPrompt(std::strerror(error), LoadText(IDS_WARNING), MB_OK | MB_ICONHAND);
}

void ShowOutOfMemory() { ShowOutOfMemoryMessage(); }

// What a browser that could not start is reported with: the reason, the
// hint to check the browser, and the Preferences on their Internet page.
void ReportBrowserFailure(int error) {
  // ShowSystemError makes the same test, but its return alone would still let the browser hint and
  // the Preferences appear after a refusal.
  if (error == ECANCELED) return;
  ShowSystemError(error);
  ShowPrompt(LoadText(IDS_CHECK_DEFAULT_BROWSER), LoadText(IDS_HYPERLINK), MB_OK | MB_ICONASTERISK);
  if (IPlexarApplication* application = GetPlexarApplication()) application->ShowPreferences(2);
}

// Hands an Internet address to the configured browser, or to the desktop's
// opener when none is configured; 0 or the errno value of the failure.
int StartBrowser(const CString& address) {
  const CString browser = SettingText("PathBrowser");
  if (browser.IsEmpty()) {
    // LaunchTarget answers with a code of its own, not an errno value: above 32 means started. The
    // rest are mapped so that callers can treat both ways of starting alike, and a refusal has to
    // become ECANCELED, the one value the reports pass over. A code with no case here ends as
    // EINVAL.
    const int code = LaunchTarget(address.Str());
    if (code > 32) return 0;
    if (code == kLaunchRefused) return ECANCELED;
    return code == kLaunchAccessDenied ? EACCES : code == kLaunchFileNotFound ? ENOENT : EINVAL;
  }
  return LaunchProgram(PathToNative(browser.Str()), {address.Str()});
}

// The open-link choice of the path rule as an upper-case extension.
CString UpperExtension(const CString& path) {
  // Takes the last three characters without looking for a dot: "plan.pxd" gives "PXD", while
  // "page.html" gives "TML".
  CString extension = path.Right(3);
  extension.MakeUpper();
  return extension;
}

}  // namespace

// Picks the first selected object that is not a guide, preferring the entry's m_pFocus to its
// m_pObject. Null when the selection is empty or holds guides alone, so callers have to test the
// result.
CMapObject* CPlexarView::GetFirstLinkCandidate() {
  int first = -1;
  if (CountSelectedNonGuides(&first) == 0 || first < 0) return nullptr;
  CSelectionEntry* entry = m_selection[first];
  return entry->m_pFocus != nullptr ? entry->m_pFocus : entry->m_pObject;
}

// ---- the shared link edit ----

CHyperlinkEdit::CHyperlinkEdit(CPlexarDoc* document, CMapObject* object) : m_pDocument(document), m_pTarget(object) {
  if (object != nullptr && object->IsBranchTopic()) {
    m_pTopic = object;
    // A topic without a text figure stays its own target. Then m_pTopic equals m_pTarget, which
    // Apply tests so as not to record the double-click action twice.
    if (CMapObject* figure = object->GetTextFigure()) m_pTarget = figure;
  }
}

// Defaulted here and not in the header, because deleting the dialog through its unique_ptr needs
// the complete CHyperlinkDialog, which the header only declares.
CHyperlinkEdit::~CHyperlinkEdit() = default;

bool CHyperlinkEdit::RunDialog(CWnd* parent) {
  if (m_pTarget == nullptr || m_pDocument == nullptr) return false;
  m_pDialog = CreateDialogOnHeap<CHyperlinkDialog>(parent);
  if (m_pDialog == nullptr) {
    ShowOutOfMemory();
    return false;
  }
  CDrawing* drawing = &m_pDocument->m_Drawing;
  // Cleared first, so that a second run on the same edit does not append the names again.
  m_PageNames.RemoveAll();
  for (int i = 0; i < drawing->GetPageCount(); ++i) m_PageNames.Add(m_pDocument->GetPageName(i));
  CHyperlinkDialog* dialog = m_pDialog.get();
  // Stands for an object that has no link yet; an existing link overwrites it below.
  dialog->m_LinkKind = kNoLink;
  dialog->m_InitialDir = LinkBaseFolder(m_pDocument);
  dialog->m_BrowserPath = SettingText("PathBrowser");
  dialog->m_SearchAddress = SettingText("InetSearcher");
  dialog->m_PageCount = drawing->GetPageCount();
  // The dialog gets a pointer to the names, so they sit in a member. m_PageNames is declared
  // before m_pDialog and is therefore destroyed after it.
  dialog->m_pPageNames = &m_PageNames;
  if (m_CurrentPage >= 0) dialog->m_SelectedPage = m_CurrentPage;
  if (const CHyperlink* link = m_pTarget->m_pHyperlink) {
    dialog->m_LinkKind = link->m_Kind;
    dialog->m_Target = link->m_Target;
    // The link stores a page id while the dialog works with an index; MakeLink converts back. A
    // link with id -1 leaves the page set above alone.
    if (link->m_PageId != -1) dialog->m_SelectedPage = drawing->FindPageIndex(link->m_PageId);
    dialog->m_UseLinkPage = link->m_OpenAtPage;
    dialog->m_LinkPageName = link->m_PageName;
    dialog->m_AutoParse = link->m_LinkFlag;
  }
  return dialog->DoModal() == IDOK;
}

// Needs a dialog made by RunDialog; without one it returns null and shows no message. The dialog
// object outlives its window in m_pDialog, so its fields can still be read here.
std::unique_ptr<CHyperlink> CHyperlinkEdit::MakeLink() {
  if (m_pDialog == nullptr) return nullptr;
  std::unique_ptr<CHyperlink> link;
  try {
    link = std::make_unique<CHyperlink>();
  } catch (const std::bad_alloc&) {
    ShowOutOfMemory();
    return nullptr;
  }
  const CHyperlinkDialog* dialog = m_pDialog.get();
  CDrawing* drawing = &m_pDocument->m_Drawing;
  link->m_Kind = dialog->m_LinkKind;
  // A new target never keeps the data of the old one.
  link->SetTarget(dialog->m_Target);
  link->m_LinkFlag = dialog->m_AutoParse;
  const int page = dialog->m_SelectedPage;
  // An index outside the drawing becomes id -1. With three pages, index 2 gives the id of the last
  // page, while 3 or -1 gives -1.
  link->m_PageId = page >= 0 && page < drawing->GetPageCount() ? drawing->GetPageId(page) : -1;
  link->m_OpenAtPage = dialog->m_UseLinkPage;
  link->m_PageName = dialog->m_LinkPageName;
  return link;
}

void CHyperlinkEdit::Apply(std::unique_ptr<CHyperlink> link) {
  if (link == nullptr || m_pTarget == nullptr) return;
  CPlexarDoc* document = m_pDocument;
  // Read now, because link is empty once released below and the kind is still needed for the
  // double-click actions.
  const int kind = link->m_Kind;
  // The previous link now belongs to the undo record.
  std::unique_ptr<CHyperlink> previous(m_pTarget->m_pHyperlink);
  // The object holds a plain pointer. The old one was taken into previous first, otherwise this
  // assignment would lose it.
  m_pTarget->m_pHyperlink = link.release();
  document->AddUndoAction(std::make_unique<CUndoAction>(
      UndoEditHyperlink, m_pTarget, std::make_unique<CHyperlinkUndoRecord>(std::move(previous))));
  RecordLinkFollowing(document, m_pTarget, kind);
  if (m_pTopic == nullptr) return;
  CMapObject* symbols = m_pTopic->GetTopicBody();
  // When the body is itself the target, it already has the new link, and a second pass would push
  // that link into an undo record as if it were the old one.
  if (symbols != nullptr && symbols != m_pTarget) {
    auto copy = std::make_unique<CHyperlink>();
    // Each object needs its own copy: a replaced link is handed to a unique_ptr, so one link
    // shared by two objects would be deleted twice.
    copy->Copy(*m_pTarget->m_pHyperlink);
    std::unique_ptr<CHyperlink> symbolsPrevious(symbols->m_pHyperlink);
    symbols->m_pHyperlink = copy.release();
    document->AddUndoAction(std::make_unique<CUndoAction>(
        UndoEditHyperlink, symbols, std::make_unique<CHyperlinkUndoRecord>(std::move(symbolsPrevious))));
  }
  // The topic itself gets no link here, only the double-click action. Where topic and target are
  // the same object, the call above has already done it.
  if (m_pTopic != m_pTarget) RecordLinkFollowing(document, m_pTopic, kind);
}

bool CHyperlinkEdit::FollowsAfterwards() const { return m_pDialog != nullptr && m_pDialog->m_GoTo != 0; }

// Acts only when the action has to change. An object with another action keeps it when its link
// goes, and one that already follows its link gets no second undo record when the link is edited.
void RecordLinkFollowing(CPlexarDoc* document, CMapObject* object, int kind) {
  const int oldAction = object->m_DblClickAction;
  const int oldArgument = object->PeekExtras().m_DblClickArg;
  if (kind == kNoLink && oldAction == kFollowHyperlink) {
    // The record is made from the values read at the top, before InitDblClickAction overwrites
    // them.
    document->AddUndoAction(std::make_unique<CUndoAction>(UndoDblClickAction, object,
                                                          std::make_unique<CDblClickUndoRecord>(oldAction, oldArgument)));
    object->InitDblClickAction();
  } else if (kind != kNoLink && oldAction != kFollowHyperlink) {
    document->AddUndoAction(std::make_unique<CUndoAction>(UndoDblClickAction, object,
                                                          std::make_unique<CDblClickUndoRecord>(oldAction, oldArgument)));
    // This temporary action holds the new value and is only applied, never added to the undo list;
    // the record added above holds the old value. The argument is carried over unchanged.
    CUndoAction follow(UndoDblClickAction, object, std::make_unique<CDblClickUndoRecord>(kFollowHyperlink, oldArgument));
    document->ApplyUndoAction(&follow, TRUE);
  }
}

CString LinkBaseFolder(CPlexarDoc* document) {
  const CString folder = DocumentFolder(document);
  return folder.IsEmpty() ? CPlexarDoc::GetLastDocumentFolder() : folder;
}

void FollowFileOrAddressLink(const CString& folder, const CHyperlink& link) {
  // Everything below works on this copy: opening never changes the link.
  const CString text = link.m_Target;
  switch (link.m_Kind) {
    case 1: {
      const CString path = ResolveLinkTarget(folder, text);
      // The page name counts only if the link asks to open at a page; otherwise an empty name is
      // passed on.
      const CString pageName = link.m_OpenAtPage != 0 ? link.m_PageName : CString();
      IPlexarApplication* application = GetPlexarApplication();
      // A non-null result ends the matter. A path the application did not take goes on to
      // OpenDocumentLink only when it ends in PXD, and a result of 0 there brings up the message.
      if (application != nullptr && application->OpenFileByType(path, pageName, TRUE) != nullptr) return;
      if (UpperExtension(path) != "PXD") return;
      if (OpenDocumentLink(folder, path, pageName) != 0) return;
      ShowPrompt(LoadText(IDS_LINKED_FILE_NOT_OPENED), LoadText(IDS_WARNING), MB_OK | MB_ICONASTERISK);
      return;
    }
    case 2: {
      if (const int error = OpenProgramLink(folder, text); error != 0) ShowSystemError(error);
      return;
    }
    case 3: {
      IPlexarApplication* application = GetPlexarApplication();
      if (application == nullptr || !application->CheckBrowser()) return;
      const std::string address = WebAddressForBrowser(text.Str());
      // Only web and mail addresses reach a browser, as one argument.
      if (address.empty()) {
        ShowSystemError(EINVAL);
        return;
      }
      if (const int error = StartBrowser(address.c_str()); error != 0) ReportBrowserFailure(error);
      return;
    }
    default:
      return;
  }
}

// ---- the map view's commands ----

void CPlexarView::EditHyperlink(CMapObject* object) {
  CMapObject* picked = object != nullptr ? object : GetFirstLinkCandidate();
  if (picked == nullptr) return;
  CPlexarDoc* document = GetDocument();
  CHyperlinkEdit edit(document, picked);
  if (edit.RunDialog(this)) {
    if (std::unique_ptr<CHyperlink> link = edit.MakeLink()) {
      // Opened only after the dialog is confirmed and the link exists, so a cancelled edit leaves
      // no empty undo step.
      document->BeginUndoStep();
      edit.Apply(std::move(link));
      document->EndUndoStep();
      // Runs after the step is closed, so nothing done while following lands in it. It passes the
      // target and not picked, since a topic's link sits on its text figure.
      if (edit.FollowsAfterwards()) OpenHyperlink(edit.GetTarget());
    }
  }
  document->RedrawAllViews(FALSE, FALSE);
}

void CPlexarView::OpenHyperlink(CMapObject* object) {
  CMapObject* target = object != nullptr ? object : GetFirstLinkCandidate();
  if (target == nullptr) return;
  const CHyperlink* link = target->GetHyperlink();
  // A link object of kind -1 counts as no link; MakeLink yields one when the dialog is confirmed
  // with its kind still at -1.
  if (link == nullptr || link->m_Kind == kNoLink) {
    EditHyperlink(target);
    return;
  }
  // Page links are handled here because FollowFileOrAddressLink does nothing for kind 4.
  if (link->m_Kind == 4) {
    GoToLinkedPage(target, 2);
    return;
  }
  FollowFileOrAddressLink(DocumentFolder(GetDocument()), *link);
}

void CPlexarView::RemoveHyperlink(CMapObject* object) {
  CMapObject* target = object;
  if (target == nullptr) {
    CSelectionEntry* entry = m_selection.GetEntry(0);
    if (entry == nullptr) return;
    target = entry->m_pFocus != nullptr ? entry->m_pFocus : entry->m_pObject;
  }
  // A topic keeps its link on its text figure, with a copy on its body, as
  // Edit and Open find it.
  CMapObject* topic = nullptr;
  if (target->IsBranchTopic()) {
    topic = target;
    CMapObject* figure = topic->GetTextFigure();
    // The text figure becomes the target only if the topic holds no link of its own.
    if (figure != nullptr && topic->m_pHyperlink == nullptr) target = figure;
  }
  if (target->m_pHyperlink == nullptr) {
    ShowPrompt(LoadText(IDS_HYPERLINK_MISSING), LoadText(IDS_WARNING), MB_OK | MB_ICONHAND);
  } else {
    CPlexarDoc* document = GetDocument();
    document->BeginUndoStep();
    auto remove = [document](CMapObject* owner) {
      // Ownership moves to old before the member is cleared, leaving the undo record as the sole
      // owner.
      std::unique_ptr<CHyperlink> old(owner->m_pHyperlink);
      owner->m_pHyperlink = nullptr;
      document->AddUndoAction(
          std::make_unique<CUndoAction>(UndoRemoveHyperlink, owner, std::make_unique<CHyperlinkUndoRecord>(std::move(old))));
      RecordLinkFollowing(document, owner, kNoLink);
    };
    remove(target);
    if (topic != nullptr) {
      CMapObject* body = topic->GetTopicBody();
      // A body without a link is skipped, so no undo record is made for a removal that did not
      // happen.
      if (body != nullptr && body != target && body->m_pHyperlink != nullptr) remove(body);
      // Where the link sat on the text figure, the topic's own double-click action still has to be
      // reset; otherwise remove has done so.
      if (topic != target) RecordLinkFollowing(document, topic, kNoLink);
    }
    // Closed before the message box, so the step is not left open while the box waits for the
    // user.
    document->EndUndoStep();
    ShowPrompt(LoadText(IDS_HYPERLINK_REMOVED), LoadText(IDS_HYPERLINK), MB_OK | MB_ICONASTERISK);
  }
  RefreshPageViews();
}

void CPlexarView::OnSearchInternet() { SearchTheInternet(); }

void SearchTheInternet() {
  IPlexarApplication* application = GetPlexarApplication();
  if (application == nullptr || !application->CheckBrowser()) return;
  // The setting passes through the same address check as a stored link of kind 3, and an empty
  // result is reported as EINVAL.
  const std::string address = WebAddressForBrowser(SettingText("InetSearcher").Str());
  if (address.empty()) {
    ShowSystemError(EINVAL);
    return;
  }
  if (const int error = StartBrowser(address.c_str()); error != 0) ReportBrowserFailure(error);
}

void CPlexarView::OnInsertHyperlink() { EditHyperlink(nullptr); }

void CPlexarView::OnOpenHyperlink() { OpenHyperlink(nullptr); }

void CPlexarView::OnRemoveHyperlink() { RemoveHyperlink(nullptr); }

void CPlexarView::OnUpdateInsertHyperlink(CCmdUI* cmdUI) {
  // Inserting is also barred while m_pEditedShape is set, a condition the Open command does not
  // have.
  cmdUI->Enable(m_pEditedShape == nullptr && CountSelectedNonGuides(nullptr) > 0);
}

void CPlexarView::OnUpdateOpenHyperlink(CCmdUI* cmdUI) { cmdUI->Enable(CountSelectedNonGuides(nullptr) > 0); }

void CPlexarView::OnUpdateRemoveHyperlink(CCmdUI* cmdUI) {
  CMapObject* object = GetFirstLinkCandidate();
  cmdUI->Enable(object != nullptr && object->GetHyperlink() != nullptr);
}

void CPlexarView::OnUpdateSearchInternet(CCmdUI* cmdUI) { cmdUI->Enable(TRUE); }
