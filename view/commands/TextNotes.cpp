// The text-note commands of the map view: the main frame's note window on
// the selected topic's note, naming Add/Edit Text Note after that note, and
// removing a note as one undoable step.
#include <memory>

#include "app/controls/CTextNoteBar.h"
#include "app/controls/PlexarApplication.h"
#include "core/CUndoAction.h"
#include "core/IAppOptions.h"
#include "document/LoadText.h"
#include "document/CPlexarDoc.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "platform/base/UserName.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/bars/CControlBar.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"
#include "view/mapview/CPlexarView.h"

namespace {

// Topics and the central theme carry notes; nothing else is given one.
bool IsNoteOwner(const CMapObject* object) {
  // A null object is given type 0, which falls below the range, so callers may pass the first
  // selected object unchecked. The limits are inclusive: 1 and 17 pass, 0 and 18 do not.
  const int type = object != nullptr ? object->GetElementType() : 0;
  return type >= 1 && type <= 17;
}

CTextNoteBar* TextNoteBar() {
  IPlexarApplication* application = GetPlexarApplication();
  return application != nullptr ? application->GetTextNoteBar() : nullptr;
}

// The settings' nick name; the login name when the program has no settings.
CString NickName() {
  if (const IAppOptions* options = GetAppOptions()) return options->GetText("NickName");
  char user[256] = {};
  // GetUserName reads size as the buffer's capacity and overwrites it, so it must be set before
  // the call. A failed call gives an empty name, which leaves a new note without a prefix.
  DWORD size = sizeof user;
  return GetUserName(user, &size) ? CString(user) : CString();
}

// The half of a command's prompt before the newline: "Note\nShow note" has its newline at index 4,
// so this gives "Note" and TipPart, starting at 5, gives "Show note". A text with no newline comes
// back whole from both.
CString FirstLine(UINT id) {
  CString text = LoadText(id);
  const int newline = text.Find('\n');
  return newline >= 0 ? text.Left(newline) : text;
}

// The tip half of a command's prompt.
CString TipPart(UINT id) {
  CString text = LoadText(id);
  const int newline = text.Find('\n');
  return newline >= 0 ? text.Mid(newline + 1) : text;
}

}  // namespace

// Shows the note bar, building it on first use, and loads the first selected topic's note. FALSE
// means that there is no bar or that building it failed; with no topic selected the result is
// still TRUE and the bar keeps what it had.
BOOL CPlexarView::UpdateTextNoteBar(int focus) {
  CTextNoteBar* bar = TextNoteBar();
  if (bar == nullptr) return FALSE;
  if (!bar->IsCreated()) {
    const CString title = TipPart(IDS_TEXT_NOTE_WINDOW);
    if (!bar->Create(title, AfxGetMainWnd(), CTextNoteBar::kBarId, WS_CHILD | WS_VISIBLE)) return FALSE;
    if (!bar->CreateContents()) return FALSE;
    bar->SetBarStyle(bar->GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    bar->EnableDocking(CBRS_ALIGN_ANY);
  }
  if (!bar->IsShown()) bar->ShowBar();
  CMapObject* owner = GetFirstSelectedTopic();
  if (owner == nullptr) return TRUE;
  // This is a copy: the nick name put before an empty note, such as "Ann: ", goes to the bar
  // alone, and the topic's own description stays empty here.
  CString note = owner->PeekExtras().m_Description;
  if (note.IsEmpty()) {
    const CString nickName = NickName();
    if (!nickName.IsEmpty()) note = nickName + ": ";
  }
  bar->SetNote(this, owner, note, focus != 0 ? TRUE : FALSE);
  return TRUE;
}

void CPlexarView::OnTextNoteWindow() {
  if (m_pEditedShape != nullptr) EndTextEdit(TRUE, TRUE);
  CTextNoteBar* bar = TextNoteBar();
  // A bar that was never created counts as hidden, so the first use of the command takes the other
  // branch, which builds the bar and asks for the focus.
  if (bar != nullptr && bar->IsCreated() && bar->IsShown())
    bar->CommitAndHide();
  else
    UpdateTextNoteBar(1);
}

void CPlexarView::OnUpdateTextNoteWindow(CCmdUI* cmdUI) {
  CTextNoteBar* bar = TextNoteBar();
  if (bar != nullptr && bar->IsCreated()) bar->RefreshPlacement();
  cmdUI->Enable(TRUE);
  cmdUI->SetCheck(bar != nullptr && bar->IsCreated() && bar->IsShown() ? 1 : 0);
}

void CPlexarView::OnUpdateEditTextNote(CCmdUI* cmdUI) {
  CMapObject* first = m_selection.GetSize() > 0 ? m_selection[0]->m_pObject : nullptr;
  if (!IsNoteOwner(first)) {
    cmdUI->Enable(FALSE);
    return;
  }
  cmdUI->Enable(TRUE);
  cmdUI->SetText(first->PeekExtras().m_Description.IsEmpty() ? FirstLine(IDS_EDIT_TEXT_NOTE_COMMAND)
                                                             : FirstLine(IDS_TEXT_NOTE_WINDOW));
}

void CPlexarView::OnDeleteTextNote() {
  if (m_pEditedShape != nullptr) EndTextEdit(TRUE, TRUE);
  CMapObject* object = m_selection.GetSize() > 0 ? m_selection[0]->m_pObject : nullptr;
  CPlexarDoc* document = GetDocument();
  // The owner test comes first because it also rejects null, which makes the PeekExtras call after
  // it valid. An empty note ends here too, so no empty undo step is recorded.
  if (!IsNoteOwner(object) || object->PeekExtras().m_Description.IsEmpty() || document == nullptr) return;
  document->BeginUndoStep();
  // The record must be built before SetExtra empties the description below, or undo would have
  // only the empty text to restore. It takes the double-click text along with the note, although
  // only the note is cleared.
  document->AddUndoAction(
      std::make_unique<CUndoAction>(UndoInformation, object,
                                    std::make_unique<CInformationUndoRecord>(object->PeekExtras().m_DblClickText,
                                                                             object->PeekExtras().m_Description)));
  document->AddUndoAction(std::make_unique<CUndoAction>(UndoKindStepName, nullptr, IDS_REMOVE_TEXT_NOTE));
  document->EndUndoStep();
  object->InvalidateArea();
  object->SetExtra(&CMapObjectExtras::m_Description, CString());
  // Plain hiding, unlike the CommitAndHide of the window command: the note this bar was loaded
  // with has just been removed.
  if (CTextNoteBar* bar = GetShownTextNoteBar()) bar->HideBar();
  document->RedrawAllViews(FALSE, FALSE);
}

void CPlexarView::OnUpdateDeleteTextNote(CCmdUI* cmdUI) {
  CMapObject* first = m_selection.GetSize() > 0 ? m_selection[0]->m_pObject : nullptr;
  // Matches the handler's own test on the first selected object, so the two should change
  // together.
  cmdUI->Enable(IsNoteOwner(first) && !first->PeekExtras().m_Description.IsEmpty());
}
