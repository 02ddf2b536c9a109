// The map view's right-button menu, assembled from menu 220 and the role of
// the selected object; copying the selection as an OLE object; and the small
// commands of the view: map styles, branch levels, the text note, the
// outline, and the buttons and Return keys that only give the focus back.
#include <cmath>
#include <exception>
#include <new>
#include <vector>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CMapStyle.h"
#include "core/CPageContext.h"
#include "document/CPlexarDoc.h"
#include "document/CVexaSrvrItem.h"
#include "document/LoadText.h"
#include "document/OutOfMemoryMessage.h"
#include "mapstructure/CFormatMap.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/MapObjectRows.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "platform/ui/menus/CMenu.h"
#include "resources/resource.h"
#include "view/interaction/CRichEditEx.h"
#include "view/interaction/ClipboardCopy.h"
#include "view/mapview/CPlexarView.h"

namespace {

constexpr int kGuideType = 4;
constexpr int kOleObjectType = 6;
constexpr UINT kFirstActionCommand = 33049;
constexpr int kActionCommands = 10;
constexpr UINT kFirstOleVerb = 57872;
constexpr UINT kDetachFromBranch = 34798;
constexpr UINT kFirstMapStyle = 34830;
constexpr UINT kFirstBranchLevel = 34931;
// The framework's "Command failed.".
constexpr UINT kCommandFailed = 61705;

// The part of a string-table text before its line break, or after it.
CString TextBeforeBreak(UINT id) {
  const CString text = LoadText(id);
  const int at = text.Find('\n');
  return at < 0 ? text : text.Left(at);
}

CString TextAfterBreak(UINT id) {
  const CString text = LoadText(id);
  const int at = text.Find('\n');
  return at < 0 ? text : text.Mid(at + 1);
}

void InsertItemAtTop(CMenu* menu, UINT id, const CString& text, UINT extra = 0) {
  menu->InsertMenu(0, MF_BYPOSITION | MF_STRING | extra, id, text);
}

void InsertSeparatorAtTop(CMenu* menu) { menu->InsertMenu(0, MF_BYPOSITION | MF_SEPARATOR); }

// The text-note items of a topic or the central theme, inserted at the top
// so that Edit Text Note comes above Delete Text Note.
void InsertNoteItems(CMenu* menu, const CMapObject& object) {
  if (object.PeekExtras().m_Description.IsEmpty()) {
    InsertItemAtTop(menu, IDS_EDIT_TEXT_NOTE_COMMAND, TextAfterBreak(IDS_EDIT_TEXT_NOTE_COMMAND));
  } else {
    InsertItemAtTop(menu, IDS_DELETE_TEXT_NOTE, TextBeforeBreak(IDS_DELETE_TEXT_NOTE));
    InsertItemAtTop(menu, IDS_EDIT_TEXT_NOTE_COMMAND, LoadText(IDS_EDIT_TEXT_NOTE));
  }
}

bool IsSubBranchType(int type) { return type == 2 || type == 5 || type == 6 || type == 17; }

// A new popup holding the items of the first popup of a menu resource; it
// then belongs to the menu it is inserted into.
HMENU CopyFirstPopup(UINT resource) {
  CMenu source;
  if (!source.LoadMenu(resource)) return nullptr;
  CMenu* items = source.GetSubMenu(0);
  if (items == nullptr) return nullptr;
  CMenu copy;
  if (!copy.CreatePopupMenu()) return nullptr;
  for (UINT i = 0; i < items->GetMenuItemCount(); ++i) {
    const UINT id = items->GetMenuItemID(static_cast<int>(i));
    if (id == 0) {
      copy.AppendMenu(MF_SEPARATOR);
      continue;
    }
    CString text;
    items->GetMenuString(i, text, MF_BYPOSITION);
    copy.AppendMenu(MF_STRING, id, text);
  }
  return copy.Detach();
}

// The object's action rows as the menu lists them, in row order: a row
// with a skip value is a separator, every other row is the next action, the
// way the Action commands count them, up to the tenth.
struct ActionItem {
  bool separator;
  UINT id;
  CString text;
  bool checked;
};

std::vector<ActionItem> ListActions(const CMapObject& object) {
  std::vector<ActionItem> items;
  int counted = 0;
  for (int i = 0; i < object.GetActionCount() && counted < kActionCommands; ++i) {
    const CActionRow* row = object.GetAction(i);
    if (row == nullptr) continue;
    if (row->Action.GetValue() != 0.0) {
      items.push_back({true, 0, CString(), false});
      continue;
    }
    items.push_back({false, kFirstActionCommand + counted, row->Menu.GetText(), row->Checked.IsTrue()});
    ++counted;
  }
  return items;
}

void ShowException(const CString& text) {
  ShowPrompt(text.IsEmpty() ? LoadText(kCommandFailed) : text, LoadText(AFX_IDS_APP_TITLE),
             MB_OK | MB_ICONEXCLAMATION);
}

void ShowOutOfMemory() { ShowOutOfMemoryMessage(); }

}  // namespace

CMenu* CPlexarView::BuildContextMenu(CMenu& menu) {
  if (!menu.LoadMenu(IDR_MAP_CONTEXT_MENU)) return nullptr;
  CMenu* popup = menu.GetSubMenu(0);
  if (popup == nullptr) return nullptr;
  CSelectionEntry* entry = m_selection.GetEntry(0);
  if (entry == nullptr) return popup;
  // Insert is offered only with nothing selected.
  popup->DeleteMenu(5, MF_BYPOSITION);
  popup->DeleteMenu(4, MF_BYPOSITION);
  CMapObject* object = entry->m_pFocus != nullptr ? entry->m_pFocus : entry->m_pObject;
  const int type = object->GetElementType();

  if (object->GetType() == kOleObjectType) {
    popup->AppendMenu(MF_SEPARATOR);
    popup->AppendMenu(MF_STRING, kFirstOleVerb, "<<OLE VERBS GO HERE>>");
  }
  if (object->IsBranchTopic()) {
    InsertSeparatorAtTop(popup);
    InsertItemAtTop(popup, IDS_REMOVE_SYMBOLS_COMMAND, TextBeforeBreak(IDS_REMOVE_SYMBOLS_COMMAND));
    InsertSeparatorAtTop(popup);
    InsertNoteItems(popup, *object);
    InsertSeparatorAtTop(popup);
    InsertItemAtTop(popup, IDS_SEND_TO_NEW_PAGE_COMMAND, TextBeforeBreak(IDS_SEND_TO_NEW_PAGE_COMMAND));
    InsertItemAtTop(popup, IDS_DETACH_COMMAND, TextBeforeBreak(IDS_DETACH_COMMAND));
    InsertItemAtTop(popup, IDS_ADD_BRANCH_COMMAND, TextBeforeBreak(IDS_ADD_BRANCH_COMMAND));
    InsertSeparatorAtTop(popup);
    if (HMENU forms = CopyFirstPopup(IsSubBranchType(type) ? IDR_SUB_BRANCH_FORMS : IDR_MAIN_BRANCH_FORMS))
      popup->InsertMenu(0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(forms),
                        LoadText(IDS_CHANGE_BRANCH_FORM));
  }
  if (type == 23) {
    InsertSeparatorAtTop(popup);
    InsertItemAtTop(popup, IDS_REFRESH_LEGEND, LoadText(IDS_REFRESH_LEGEND));
  }
  if (object->GetType() != kGuideType && type == 0) {
    InsertSeparatorAtTop(popup);
    InsertItemAtTop(popup, IDS_UNDO_TURN_INTO_CENTRAL_THEME, LoadText(IDS_UNDO_TURN_INTO_CENTRAL_THEME));
    InsertItemAtTop(popup, IDS_ADD_BRANCH_COMMAND, TextBeforeBreak(IDS_ADD_BRANCH_COMMAND));
  }
  if (type == 1) {
    InsertSeparatorAtTop(popup);
    InsertNoteItems(popup, *object);
    InsertSeparatorAtTop(popup);
    InsertItemAtTop(popup, IDS_CHANGE_THEME_IMAGE_COMMAND, TextBeforeBreak(IDS_CHANGE_THEME_IMAGE_COMMAND));
    InsertItemAtTop(popup, IDS_ADD_BRANCH_COMMAND, TextBeforeBreak(IDS_ADD_BRANCH_COMMAND));
  }
  if (type == 24) {
    InsertSeparatorAtTop(popup);
    InsertItemAtTop(popup, kDetachFromBranch, LoadText(IDS_DETACH_FROM_BRANCH));
  }
  if (object->GetActionCount() > 0) {
    InsertSeparatorAtTop(popup);
    const std::vector<ActionItem> items = ListActions(*object);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      if (it->separator)
        InsertSeparatorAtTop(popup);
      else
        InsertItemAtTop(popup, it->id, it->text, it->checked ? MF_CHECKED : MF_UNCHECKED);
    }
  }
  return popup;
}

void CPlexarView::OnContextMenu(CWnd* window, CPoint point) {
  // A drag holds the mouse: no menu over it.
  if (CWnd::GetCapture() == this) return;
  m_ptContextMenu = point;
  CMenu menu;
  CMenu* popup = BuildContextMenu(menu);
  if (popup == nullptr) return;
  CWnd* owner = this;
  while (owner != nullptr && (owner->GetStyle() & WS_CHILD) != 0 && owner->GetParent() != nullptr)
    owner = owner->GetParent();
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, owner);
}

void CPlexarView::CopySelectionAsOle(int useFocus) {
  CGroupObject* group = nullptr;
  CDoublePoint pin;
  try {
    group = CopySelectionToGroup(&pin, useFocus);
  } catch (const std::bad_alloc&) {
    group = nullptr;
  } catch (const CMemoryException&) {
    group = nullptr;
  }
  if (group == nullptr) {
    ShowOutOfMemory();
    return;
  }
  const CDoublePoint a = *group->GetBoundsCorner1();
  const CDoublePoint b = *group->GetBoundsCorner2();
  // The copies' size around the place they were taken from (at drawing
  // scale 1), which Paste in Place puts them back to.
  const double halfWidth = std::fabs(b.x - a.x) / 2;
  const double halfHeight = std::fabs(b.y - a.y) / 2;
  const RECT bounds{static_cast<LONG>(std::lround(pin.x - halfWidth)), static_cast<LONG>(std::lround(pin.y - halfHeight)),
                    static_cast<LONG>(std::lround(pin.x + halfWidth)), static_cast<LONG>(std::lround(pin.y + halfHeight))};
  PutGroupOnClipboard(GetDocument(), group, &bounds, CString(), CString());
}

bool PutGroupOnClipboard(CPlexarDoc* document, CGroupObject* group, const RECT* sourceRect, const CString& text,
                         const CString& richText) {
  CVexaSrvrItem* item = nullptr;
  // Only a lack of memory is reported as one; any other failure says what
  // it was.
  auto failed = [&](bool memory, const CString& reason) {
    if (item != nullptr)
      delete item;
    else
      delete group;
    if (memory)
      ShowOutOfMemory();
    else
      ShowException(reason);
    return false;
  };
  try {
    item = new CVexaSrvrItem(document, group, TRUE, text, richText);
    if (sourceRect != nullptr) item->SetSourceRect(*sourceRect);
    COleDataSource* source = item->OnGetClipboardData(TRUE, nullptr, nullptr);
    source->SetClipboard();
    source->InternalRelease();
    return true;
  } catch (const std::bad_alloc&) {
    return failed(true, CString());
  } catch (const CMemoryException&) {
    return failed(true, CString());
  } catch (const CException& error) {
    return failed(false, error.GetErrorMessageText());
  } catch (const std::exception& error) {
    return failed(false, error.what());
  }
}

void CPlexarView::OnEndInPlaceActivation() { GetDocument()->OnDeactivateUI(FALSE); }

void CPlexarView::OnCopySelectionAsOle() { CopySelectionAsOle(1); }

void CPlexarView::OnEditTextNote() { UpdateTextNoteBar(1); }

void CPlexarView::OnOutline() { OpenOutlineView(nullptr); }

void CPlexarView::OnChangeMapStyle() {
  CFormatMap& styles = GetFormatMap();
  if (styles.GetCount() == 0) return;
  styles.SelectNext();
  ApplyMapStyle(styles.GetCurrent(), 0, 0);
}

void CPlexarView::OnMapStyle(UINT id) {
  CFormatMap& styles = GetFormatMap();
  const int index = static_cast<int>(id - kFirstMapStyle);
  if (index >= styles.GetCount()) return;
  styles.m_CurrentIndex = index;
  ApplyMapStyle(styles.GetCurrent(), 0, 0);
}

void CPlexarView::OnUpdateMapStyle(CCmdUI* cmdUI) {
  // Only reads: the format map's current index is the style commands'
  // and the Format Map dialog's to set.
  const CFormatMap& styles = GetFormatMap();
  const CMapStyle& current = GetDocument()->m_Drawing.GetMapStyle();
  const CString name = current.m_Name.IsEmpty() ? LoadText(IDS_MAP_STYLE_DEFAULT) : current.m_Name;
  const int index = styles.IndexOf(name);
  const CMapStyle* stored = index >= 0 ? styles.FindByName(name) : nullptr;
  const bool ticked = stored != nullptr && stored->IsEqual(current) &&
                      static_cast<int>(cmdUI->m_nID - kFirstMapStyle) == index;
  cmdUI->SetCheck(ticked ? 1 : 0);
}

void CPlexarView::OnBranchLevel(UINT id) {
  EndTextEdit(TRUE, TRUE);
  CMapPage* page = m_pPageContext->GetCurrentPage();
  if (page == nullptr) return;
  page->SetTopicLevelLimit(static_cast<int>(id) - static_cast<int>(kFirstBranchLevel));
  CPlexarDoc* document = GetDocument();
  for (POSITION position = document->GetFirstViewPosition(); position != nullptr;) {
    if (IDocMapView* view = CPlexarDoc::AsMapView(document->GetNextView(position))) view->ClearSelection(-4);
  }
  document->RedrawAllViews(FALSE, FALSE);
}

void CPlexarView::OnUpdateBranchLevel(CCmdUI* cmdUI) {
  const CMapPage* page = m_pPageContext->GetCurrentPage();
  const int level = page != nullptr ? page->GetTopicLevelLimit() : -1;
  cmdUI->Enable(TRUE);
  cmdUI->SetRadio(static_cast<int>(cmdUI->m_nID) == level + static_cast<int>(kFirstBranchLevel));
}

void CPlexarView::OnFindText() {}

void CPlexarView::OnPaletteButton() {}

void CPlexarView::OnUpdateAlwaysEnabled(CCmdUI* cmdUI) { cmdUI->Enable(TRUE); }

void CPlexarView::OnBarReturn(NMHDR*, LRESULT* result) {
  SetFocus();
  if (result != nullptr) *result = 0;
}

void CPlexarView::OnEditorReturn(NMHDR*, LRESULT* result) {
  if (EndTextEdit(TRUE, TRUE)) RefreshPageViews();
  if (result != nullptr) *result = 0;
}
