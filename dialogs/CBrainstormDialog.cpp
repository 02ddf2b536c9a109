/*
 * Runs a modal dialog in which ideas are typed into a tree control and then turned into map
 * topics. The tree control is the only copy of the outline: the move commands rebuild its items,
 * saving and opening translate it to and from tab-indented text, and OK clones a topic for each
 * item into a CTopicTree. Selection changes post a message that opens the label editor, so
 * commands call EndEdit first to get typed text into the tree. A countdown runs beside this on a
 * timer of its own. After OK the caller must fetch the result with DetachTopicTree, or the
 * destructor deletes it.
 */
#include "dialogs/CBrainstormDialog.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/controls/PlexarApplication.h"
#include "dialogs/BrainstormOutline.h"
#include "dialogs/TypedTopics.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "libraries/CShapeLibrary.h"
#include "mapstructure/BuiltInLibraries.h"
#include "mapstructure/CTopicTree.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/AppInfo.h"
#include "platform/base/CFile.h"
#include "platform/base/CSafeSaveFile.h"
#include "platform/base/Clock.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Paths.h"
#include "platform/shell/Registry.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/CEdit.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/shell/Sound.h"
#include "resources/resource.h"

namespace {

constexpr char kBrainstormKey[] = "Software\\Brightfold\\Plexar\\Tessivo";
constexpr char kBrainstormValue[] = "BRAINSTORMTIME";
// In seconds; ShowTime splits it into 00:09:00.
constexpr DWORD kBrainstormDefaultTime = 540;
constexpr char kBrainstormHelp[] = "::/HelpHtml/BrainStorm.html";
constexpr int kBrainstormHelpButton = 57670;
// Posted by the dialog to itself with a tree item in wParam; OnReEdit then opens that item's
// label.
constexpr UINT kBrainstormReEdit = WM_APP + 0x84;
// An empty label would leave nothing to click on.
constexpr char kBrainstormEmptyLabel[] = "        ";

// Numbers the names proposed for unsaved brainstorms.
int g_brainstormCounter = 1;

// The high bit of GetKeyState is set while the key is down, as of the message being handled rather
// than at this very instant.
bool BrainstormKeyHeld(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

// A time field as a decimal number; empty or not a number counts 0.
long long BrainstormField(HWND edit) {
  char text[32] = {};
  ::GetWindowText(edit, text, static_cast<int>(sizeof text));
  // strtoll sets errno on overflow but does not clear it on success, so an old value would make a
  // good number count as 0.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  // end stays at text when no digit was found. Trailing characters are tolerated: "12x" gives 12.
  if (end == text || errno != 0 || value < 0) return 0;
  // With all three fields at this cap the total is 3,661,000,000 seconds, which still fits the
  // DWORD that StartTimer stores.
  return std::min<long long>(value, 1000000);
}

// The buttons whose captions OnInitDialog turns into tooltips.
const int kBrainstormButtons[] = {IDC_BRAIN_ADD_TOPIC,  IDC_BRAIN_REMOVE_TOPIC, IDC_BRAIN_ADD_SUBTOPIC,
                                  IDC_BRAIN_MOVE_LEFT,  IDC_BRAIN_MOVE_RIGHT,   IDC_BRAIN_MOVE_UP,
                                  IDC_BRAIN_MOVE_DOWN,  IDC_BRAIN_TIMER,        IDOK,
                                  IDC_BRAIN_OPEN,       IDC_BRAIN_SAVE};

}  // namespace

// Returns the countdown length in seconds that StartTimer stored last, or the default when the key
// or the value is missing or has another type or size.
DWORD ReadBrainstormTime() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kBrainstormKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return kBrainstormDefaultTime;
  BYTE data[4] = {};
  DWORD type = 0;
  // Goes in as the room in data and comes back as the size of the value; a longer value makes the
  // query fail and so yields the default.
  DWORD size = sizeof data;
  const LONG read = RegQueryValueEx(key, kBrainstormValue, nullptr, &type, data, &size);
  RegCloseKey(key);
  // Only a 4-byte binary value is a length.
  if (read != ERROR_SUCCESS || type != REG_BINARY || size != sizeof data) return kBrainstormDefaultTime;
  // Lowest byte first, whatever the byte order of the machine: 1C 02 00 00 gives 0x1C + 0x02 * 256
  // = 540. Must match WriteBrainstormTime.
  return static_cast<DWORD>(data[0]) | (static_cast<DWORD>(data[1]) << 8) | (static_cast<DWORD>(data[2]) << 16) |
         (static_cast<DWORD>(data[3]) << 24);
}

// Stores the length as the four bytes ReadBrainstormTime expects. A failure is silent, as the
// countdown itself does not depend on the registry.
void WriteBrainstormTime(DWORD seconds) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, kBrainstormKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                     &key, nullptr) != ERROR_SUCCESS)
    return;
  const BYTE data[4] = {static_cast<BYTE>(seconds), static_cast<BYTE>(seconds >> 8), static_cast<BYTE>(seconds >> 16),
                        static_cast<BYTE>(seconds >> 24)};
  RegSetValueEx(key, kBrainstormValue, 0, REG_BINARY, data, sizeof data);
  RegCloseKey(key);
}

// OK and Cancel have no entries here: they arrive through the virtual OnOK and OnCancel, and the
// tree's notifications through OnNotify.
BEGIN_MESSAGE_MAP(CBrainstormDialog, CDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_CONTROL(BN_CLICKED, IDC_BRAIN_ADD_TOPIC, OnAddTopic)
ON_CONTROL(BN_CLICKED, IDC_BRAIN_ADD_SUBTOPIC, OnAddSubtopic)
ON_CONTROL(BN_CLICKED, IDC_BRAIN_REMOVE_TOPIC, OnRemoveTopic)
ON_CONTROL(BN_CLICKED, IDC_BRAIN_MOVE_LEFT, OnMoveLeft)
ON_CONTROL(BN_CLICKED, IDC_BRAIN_MOVE_RIGHT, OnMoveRight)
ON_CONTROL(BN_CLICKED, IDC_BRAIN_MOVE_UP, OnMoveUp)
ON_CONTROL(BN_CLICKED, IDC_BRAIN_MOVE_DOWN, OnMoveDown)
ON_CONTROL(BN_CLICKED, IDC_BRAIN_OPEN, OnOpenOutline)
ON_CONTROL(BN_CLICKED, IDC_BRAIN_SAVE, OnSaveOutline)
ON_CONTROL(BN_CLICKED, IDC_BRAIN_TIMER, OnTimerButton)
ON_COMMAND(kBrainstormHelpButton, OnHelpCommand)
ON_MESSAGE(WM_HELP, OnHelpInfo)
ON_MESSAGE(kBrainstormReEdit, OnReEdit)
END_MESSAGE_MAP()

CBrainstormDialog::CBrainstormDialog(CWnd* parent, CPlexarDoc* document) : CDialog(IDD, parent), m_pDocument(document) {}

// The window has to go while this body runs: the object is still a CBrainstormDialog then, so
// OnDestroy is reached and m_Tree still exists.
CBrainstormDialog::~CBrainstormDialog() {
  if (::IsWindow(m_hWnd)) DestroyWindow();
  // A tree the caller did not take goes with its objects.
  if (m_pTopicTree != nullptr) {
    // Only the map objects are deleted here; the tree itself goes with its unique_ptr after the
    // body. The children are collected before the node's object is deleted, and the explicit stack
    // keeps deep outlines from using up the call stack.
    std::vector<CTopicTreeNode*> pending{m_pTopicTree->GetRoot()};
    while (!pending.empty()) {
      CTopicTreeNode* node = pending.back();
      pending.pop_back();
      for (int i = 0; i < node->GetSize(); ++i) pending.push_back(node->GetChild(i));
      delete static_cast<CMapObject*>(node->GetPayload());
    }
  }
}

// Hands the tree and its map objects to the caller, who must delete both. Null unless OnOK has
// built a tree, and null again on a second call.
CTopicTree* CBrainstormDialog::DetachTopicTree() { return m_pTopicTree.release(); }

BOOL CBrainstormDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // Comes before any use of m_Tree, which has no window until it is attached to the control.
  m_Tree.SubclassDlgItem(IDC_BRAIN_TREE, this);
  // The one root. The commands below neither delete it nor put an item beside it, since saving and
  // OK start from GetRootItem and would miss a second root.
  const HTREEITEM root = m_Tree.InsertItem(LoadText(IDS_MAIN_IDEA));
  // Ticks twice a second as long as the dialog is open; OnTimer ignores the ticks until the
  // countdown runs.
  SetTimer(kCountdownTimer, 500);
  // Limits typing to two digits. Text set by the program is not bound by it, so ShowTime can still
  // show longer hours.
  for (int id : {IDC_BRAIN_HOURS, IDC_BRAIN_MINUTES, IDC_BRAIN_SECONDS})
    ::SendMessage(::GetDlgItem(m_hWnd, id), EM_LIMITTEXT, 2, 0);
  ShowTime(ReadBrainstormTime());
  if (m_ToolTips.Create(this)) {
    for (int id : kBrainstormButtons) {
      CWnd* button = GetDlgItem(id);
      if (button == nullptr) continue;
      CString caption;
      button->GetWindowText(caption);
      // The timer button's text is only a start: StartTimer and StopTimer replace it to fit the
      // state.
      m_ToolTips.AddTool(button, caption);
    }
    m_ToolTips.Activate(TRUE);
  }
  m_Icons.Load(this, IDB_BRAINSTORM_ICONS, 32,
               {IDC_BRAIN_ADD_TOPIC, IDC_BRAIN_ADD_SUBTOPIC, IDC_BRAIN_REMOVE_TOPIC, IDC_BRAIN_TIMER, IDOK,
                IDC_BRAIN_MOVE_RIGHT, IDC_BRAIN_MOVE_LEFT, IDC_BRAIN_MOVE_UP, IDC_BRAIN_MOVE_DOWN, IDC_BRAIN_OPEN,
                IDC_BRAIN_SAVE, IDCANCEL});
  for (int id : {IDC_BRAIN_COLON1, IDC_BRAIN_COLON2})
    if (CWnd* colon = GetDlgItem(id)) colon->SetWindowPos(nullptr, 0, 0, 3, 12, SWP_NOMOVE | SWP_NOZORDER);
  // Selecting sends TVN_SELCHANGED, whose handler posts the request to edit, so the dialog opens
  // with the main idea ready for typing.
  m_Tree.SelectItem(root);
  return TRUE;
}

// ---- the topic commands ----

void CBrainstormDialog::OnAddTopic() {
  const HTREEITEM selected = m_Tree.GetSelectedItem();
  if (selected == nullptr) return;
  const HTREEITEM parent = m_Tree.GetParentItem(selected);
  // The root can have no sibling, so a topic added there becomes its child.
  if (parent == nullptr) {
    OnAddSubtopic();
    return;
  }
  EndEdit();
  const HTREEITEM added = m_Tree.InsertItem("", parent, selected);
  m_Tree.Expand(parent, TVE_EXPAND);
  // The new item's label opens for typing through the selection change; no direct call to EditItem
  // is needed.
  m_Tree.SelectItem(added);
  MarkUnsaved();
}

void CBrainstormDialog::OnAddSubtopic() {
  const HTREEITEM selected = m_Tree.GetSelectedItem();
  if (selected == nullptr) return;
  EndEdit();
  // Added as the last child. Expanding must wait until after this, since the tree control does not
  // expand an item that has no children.
  const HTREEITEM added = m_Tree.InsertItem("", selected, TVI_LAST);
  m_Tree.Expand(selected, TVE_EXPAND);
  m_Tree.SelectItem(added);
  MarkUnsaved();
}

// Removes item with everything below it. selectAfter must lie outside that subtree, or its handle
// is dead by the time it is selected.
void CBrainstormDialog::DeleteItem(HTREEITEM item, HTREEITEM selectAfter) {
  EndEdit();
  m_Tree.DeleteItem(item);
  if (selectAfter != nullptr) m_Tree.SelectItem(selectAfter);
  MarkUnsaved();
}

void CBrainstormDialog::OnRemoveTopic() {
  const HTREEITEM selected = m_Tree.GetSelectedItem();
  if (selected == nullptr || m_Tree.GetParentItem(selected) == nullptr) return;
  // Prefers the next sibling, then the previous one, then the parent. With A, B, C and B removed,
  // C is selected; with C removed, B.
  HTREEITEM next = m_Tree.GetNextSiblingItem(selected);
  if (next == nullptr) next = m_Tree.GetPrevSiblingItem(selected);
  if (next == nullptr) next = m_Tree.GetParentItem(selected);
  DeleteItem(selected, next);
}

// Like OnRemoveTopic, but the selection goes back to the previous sibling or the parent, as a
// backspace moves a caret.
void CBrainstormDialog::DeleteBackwards() {
  const HTREEITEM selected = m_Tree.GetSelectedItem();
  if (selected == nullptr || m_Tree.GetParentItem(selected) == nullptr) return;
  HTREEITEM previous = m_Tree.GetPrevSiblingItem(selected);
  if (previous == nullptr) previous = m_Tree.GetParentItem(selected);
  DeleteItem(selected, previous);
}

// A tree control cannot move an item, so the subtree is rebuilt under parent and the old one
// deleted. Handles into the old subtree are dead afterwards; callers must go on with the returned
// one, which is null if nothing was inserted. parent and insertAfter must not lie within item.
HTREEITEM CBrainstormDialog::MoveItem(HTREEITEM item, HTREEITEM parent, HTREEITEM insertAfter) {
  const bool expanded = (m_Tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
  const HTREEITEM copy = m_Tree.InsertItem(m_Tree.GetItemText(item), parent, insertAfter);
  if (copy == nullptr) return nullptr;
  // Each child moves in its turn, which takes it from under item.
  for (HTREEITEM child = m_Tree.GetChildItem(item); child != nullptr; child = m_Tree.GetChildItem(item)) {
    // A child that could not be moved remains the first child of item, and without the break the
    // loop would try it forever.
    if (MoveItem(child, copy, TVI_LAST) == nullptr) break;
  }
  // Done after the children have arrived, because an item without children does not expand.
  if (expanded) m_Tree.Expand(copy, TVE_EXPAND);
  m_Tree.DeleteItem(item);
  return copy;
}

void CBrainstormDialog::OnMoveLeft() {
  MarkUnsaved();
  const HTREEITEM selected = m_Tree.GetSelectedItem();
  const HTREEITEM parent = selected != nullptr ? m_Tree.GetParentItem(selected) : nullptr;
  const HTREEITEM grandparent = parent != nullptr ? m_Tree.GetParentItem(parent) : nullptr;
  // Stops at the root and at its direct children: moving one of those out would give the tree a
  // second root.
  if (grandparent == nullptr) return;
  EndEdit();
  // The item lands right behind its former parent: B in Root > A > B becomes the sibling after A.
  if (const HTREEITEM moved = MoveItem(selected, grandparent, parent)) m_Tree.SelectItem(moved);
}

void CBrainstormDialog::OnMoveRight() {
  MarkUnsaved();
  const HTREEITEM selected = m_Tree.GetSelectedItem();
  if (selected == nullptr || m_Tree.GetParentItem(selected) == nullptr) return;
  // The item becomes the last child of the sibling above, or, if it is the first, the first child
  // of the sibling below. Either way it keeps its place in the reading order of the remaining
  // topics. An only child has no target and stays.
  HTREEITEM target = m_Tree.GetPrevSiblingItem(selected);
  HTREEITEM after = TVI_LAST;
  if (target == nullptr) {
    target = m_Tree.GetNextSiblingItem(selected);
    after = TVI_FIRST;
  }
  if (target == nullptr) return;
  EndEdit();
  const HTREEITEM moved = MoveItem(selected, target, after);
  m_Tree.Expand(target, TVE_EXPAND);
  if (moved != nullptr) m_Tree.SelectItem(moved);
}

void CBrainstormDialog::OnMoveUp() {
  MarkUnsaved();
  const HTREEITEM selected = m_Tree.GetSelectedItem();
  const HTREEITEM parent = selected != nullptr ? m_Tree.GetParentItem(selected) : nullptr;
  if (parent == nullptr) return;
  HTREEITEM moved = nullptr;
  if (const HTREEITEM previous = m_Tree.GetPrevSiblingItem(selected)) {
    // Insertion is always behind some item, so moving up by one means going behind the item two
    // places up. With A, B, C and C selected, previous is B and before is A, which gives A, C, B.
    // Without a before, the item becomes the first child.
    const HTREEITEM before = m_Tree.GetPrevSiblingItem(previous);
    EndEdit();
    moved = MoveItem(selected, parent, before != nullptr ? before : TVI_FIRST);
  } else if (const HTREEITEM uncle = m_Tree.GetPrevSiblingItem(parent)) {
    EndEdit();
    // A first child has no room above it and moves to the end of the branch before its parent's,
    // on the same level.
    moved = MoveItem(selected, uncle, TVI_LAST);
    m_Tree.Expand(uncle, TVE_EXPAND);
  }
  if (moved != nullptr) m_Tree.SelectItem(moved);
}

void CBrainstormDialog::OnMoveDown() {
  MarkUnsaved();
  const HTREEITEM selected = m_Tree.GetSelectedItem();
  const HTREEITEM parent = selected != nullptr ? m_Tree.GetParentItem(selected) : nullptr;
  if (parent == nullptr) return;
  HTREEITEM moved = nullptr;
  if (const HTREEITEM next = m_Tree.GetNextSiblingItem(selected)) {
    EndEdit();
    // Going behind the next sibling swaps the two: A, B, C with A selected becomes B, A, C.
    moved = MoveItem(selected, parent, next);
  } else if (const HTREEITEM uncle = m_Tree.GetNextSiblingItem(parent)) {
    EndEdit();
    // A last child moves on to the head of the branch after its parent's, the reverse of OnMoveUp.
    moved = MoveItem(selected, uncle, TVI_FIRST);
    m_Tree.Expand(uncle, TVE_EXPAND);
  }
  if (moved != nullptr) m_Tree.SelectItem(moved);
}

// ---- label editing ----

void CBrainstormDialog::EditItem(HTREEITEM item) {
  if (item != nullptr && m_Tree.m_hWnd != nullptr) m_Tree.EditLabel(item);
}

void CBrainstormDialog::EndEdit() {
  // FALSE keeps the typed text rather than cancelling. The tree sends TVN_ENDLABELEDIT during this
  // call, so OnNotify has stored the text when EndEdit returns.
  if (m_Tree.m_hWnd != nullptr && m_Tree.GetEditControl() != nullptr) m_Tree.EndEditLabelNow(FALSE);
}

// Opens the label only if no editor is open and the item is still the selected one. When several
// selection changes queue up requests, those for items passed over fall away here.
LRESULT CBrainstormDialog::OnReEdit(WPARAM wParam, LPARAM) {
  const auto item = reinterpret_cast<HTREEITEM>(wParam);
  // The item may have gone meanwhile; the tree refuses a stale handle.
  if (m_Tree.GetEditControl() == nullptr && item == m_Tree.GetSelectedItem()) EditItem(item);
  return 0;
}

BOOL CBrainstormDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header == nullptr || header->idFrom != IDC_BRAIN_TREE) return CDialog::OnNotify(wParam, lParam, result);
  switch (header->code) {
    case TVN_SELCHANGED: {
      const auto* change = reinterpret_cast<const NMTREEVIEW*>(lParam);
      // Posting instead of editing at once lets the tree finish its selection change before an
      // editor opens.
      EndEdit();
      if (change->itemNew.hItem != nullptr)
        ::PostMessage(m_hWnd, kBrainstormReEdit, reinterpret_cast<WPARAM>(change->itemNew.hItem), 0);
      break;
    }
    case TVN_ITEMEXPANDED:
      // Expanding or collapsing can leave the selected item without its editor; this brings it
      // back.
      if (m_Tree.GetEditControl() == nullptr) {
        if (const HTREEITEM selected = m_Tree.GetSelectedItem())
          ::PostMessage(m_hWnd, kBrainstormReEdit, reinterpret_cast<WPARAM>(selected), 0);
      }
      break;
    case TVN_BEGINLABELEDIT:
      if (CEdit* edit = m_Tree.GetEditControl())
        edit->ModifyStyle(0, ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN);
      // Zero lets the editing go ahead; a nonzero result would refuse it.
      if (result != nullptr) *result = 0;
      break;
    case TVN_ENDLABELEDIT: {
      const auto* info = reinterpret_cast<const NMTVDISPINFO*>(lParam);
      // A null text means the edit was cancelled, and the item keeps its old one. Otherwise the
      // text is set by hand, because an empty one is replaced by blanks that the tree would not
      // put in itself.
      if (info->item.pszText != nullptr) {
        CString text(info->item.pszText);
        if (text.IsEmpty()) text = kBrainstormEmptyLabel;
        if (text != m_Tree.GetItemText(info->item.hItem)) {
          m_Tree.SetItemText(info->item.hItem, text);
          MarkUnsaved();
        }
      }
      // Set by a click in the tree while no editor was open. The edit that ends next is then
      // requested again, once; OnReEdit drops the request if another item has been selected. Keys
      // and clicks elsewhere clear the flag, so ending an edit that way is final.
      if (m_bReEdit) {
        m_bReEdit = FALSE;
        ::PostMessage(m_hWnd, kBrainstormReEdit, reinterpret_cast<WPARAM>(info->item.hItem), 0);
      }
      // The item has its text already.
      if (result != nullptr) *result = FALSE;
      break;
    }
    case NM_CLICK:
      if (m_Tree.GetEditControl() == nullptr) m_bReEdit = TRUE;
      break;
    default:
      return CDialog::OnNotify(wParam, lParam, result);
  }
  return TRUE;
}

// ---- keys ----

BOOL CBrainstormDialog::PreTranslateMessage(MSG* msg) {
  if (msg == nullptr || m_hWnd == nullptr) return CDialog::PreTranslateMessage(msg);
  if (m_ToolTips.m_hWnd != nullptr) m_ToolTips.RelayEvent(msg);
  CEdit* editor = m_Tree.m_hWnd != nullptr ? m_Tree.GetEditControl() : nullptr;
  const HWND editorWindow = editor != nullptr ? editor->m_hWnd : nullptr;
  // A click outside the tree and its editor ends the edit before the click is delivered, so a
  // button's command finds the typed text in the tree.
  if (msg->message == WM_LBUTTONDOWN && msg->hwnd != m_Tree.m_hWnd && msg->hwnd != editorWindow) {
    m_bReEdit = FALSE;
    EndEdit();
  }
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return CDialog::PreTranslateMessage(msg);
  // Keys pressed in the time fields get the ordinary dialog handling; otherwise Delete or Enter
  // there would change the topics.
  for (int id : {IDC_BRAIN_HOURS, IDC_BRAIN_MINUTES, IDC_BRAIN_SECONDS})
    if (msg->hwnd == ::GetDlgItem(m_hWnd, id)) return CDialog::PreTranslateMessage(msg);
  m_bReEdit = FALSE;
  // With Alt down, keys usually come as WM_SYSKEYDOWN, which is why both messages are let through
  // above.
  const bool alt = msg->message == WM_SYSKEYDOWN || BrainstormKeyHeld(VK_MENU);
  const bool control = BrainstormKeyHeld(VK_CONTROL);
  const bool shift = BrainstormKeyHeld(VK_SHIFT);
  const UINT key = static_cast<UINT>(msg->wParam);
  switch (key) {
    case VK_RETURN:
      if (shift) {
        OnAddSubtopic();
      } else {
        OnAddTopic();
      }
      // Swallowed, so that Enter does not also press the dialog's default button.
      return TRUE;
    case VK_DELETE:
      // While a label is being edited, a plain Delete belongs to its text; Alt makes it remove the
      // topic even then.
      if (alt || editor == nullptr) {
        OnRemoveTopic();
        return TRUE;
      }
      break;
    case VK_BACK:
      // In an editor that still holds text, Backspace deletes characters; once the text is empty,
      // the next press removes the topic.
      if (alt || (editor != nullptr && editor->GetWindowTextLength() == 0)) {
        DeleteBackwards();
        return TRUE;
      }
      break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      if (alt) {
        if (key == VK_LEFT) OnMoveLeft();
        if (key == VK_RIGHT) OnMoveRight();
        if (key == VK_UP) OnMoveUp();
        if (key == VK_DOWN) OnMoveDown();
        return TRUE;
      }
      if (editor != nullptr) {
        int start = 0;
        int end = 0;
        editor->GetSel(start, end);
        const int length = editor->GetWindowTextLength();
        // Up and Down always leave the label, Left and Right only with the caret at that end and
        // nothing selected. In a label of 5 characters, Right leaves at 5..5 but with 2..5
        // selected stays in the editor.
        const bool leaves = key == VK_UP || key == VK_DOWN || (key == VK_LEFT && start == 0 && end == 0) ||
                            (key == VK_RIGHT && start == length && end == length);
        if (leaves) {
          const HTREEITEM before = m_Tree.GetSelectedItem();
          EndEdit();
          // The tree moves the selection by its own rules. If it changes, TVN_SELCHANGED opens the
          // next label; if it does not, as with Down on the last visible item, the closed editor
          // is opened again here.
          m_Tree.SendMessage(WM_KEYDOWN, msg->wParam, msg->lParam);
          if (m_Tree.GetSelectedItem() == before) EditItem(before);
          return TRUE;
        }
      }
      break;
    case VK_F2:
      if (const HTREEITEM selected = m_Tree.GetSelectedItem()) {
        if (editor != nullptr) {
          EndEdit();
        } else {
          EditItem(selected);
        }
      }
      return TRUE;
    case VK_F1:
      if (!shift && !control && !alt) {
        OnHelpCommand();
        return TRUE;
      }
      break;
    default:
      // Ctrl with Alt is left out because AltGr reports both, and characters typed with it must
      // reach the label.
      if (control && !alt) {
        if (key == 'G') OnOK();
        if (key == 'O') OnOpenOutline();
        if (key == 'Q') OnCancel();
        if (key == 'S') OnSaveOutline();
        if (key == 'T') OnTimerButton();
      }
      break;
  }
  return CDialog::PreTranslateMessage(msg);
}

// ---- the countdown ----

void CBrainstormDialog::ShowTime(std::int64_t seconds) {
  seconds = std::max<std::int64_t>(seconds, 0);
  // 5405 seconds give 5405 / 3600 = 1, 90 % 60 = 30 and 5405 % 60 = 5, shown as 01:30:05.
  const std::int64_t parts[3] = {seconds / 3600, seconds / 60 % 60, seconds % 60};
  const int ids[3] = {IDC_BRAIN_HOURS, IDC_BRAIN_MINUTES, IDC_BRAIN_SECONDS};
  for (int i = 0; i < 3; ++i) {
    CString text;
    // A stored DWORD can amount to 1,193,046 hours; the limit keeps the number to six digits.
    text.Format("%02d", static_cast<int>(std::min<std::int64_t>(parts[i], 999999)));
    ::SetWindowText(::GetDlgItem(m_hWnd, ids[i]), text);
  }
}

void CBrainstormDialog::ShowColons(BOOL shown) {
  for (int id : {IDC_BRAIN_COLON1, IDC_BRAIN_COLON2})
    ::ShowWindow(::GetDlgItem(m_hWnd, id), shown ? SW_SHOW : SW_HIDE);
}

void CBrainstormDialog::OnTimerButton() {
  if (m_bTimerRunning) {
    StopTimer();
  } else {
    StartTimer();
  }
}

void CBrainstormDialog::StartTimer() {
  // Each field counts by its value, not by clock rules: 90 in the minutes is 5400 seconds and
  // shows as 01:30:00.
  const long long total = BrainstormField(::GetDlgItem(m_hWnd, IDC_BRAIN_HOURS)) * 3600 +
                          BrainstormField(::GetDlgItem(m_hWnd, IDC_BRAIN_MINUTES)) * 60 +
                          BrainstormField(::GetDlgItem(m_hWnd, IDC_BRAIN_SECONDS));
  // Keeping the end time rather than a running count means late or lost timer ticks cannot slow
  // the countdown.
  m_Deadline = AfxGetClock().UnixTime() + total;
  m_bTimerRunning = TRUE;
  // Read-only while the countdown runs, since each tick overwrites the fields.
  for (int id : {IDC_BRAIN_HOURS, IDC_BRAIN_MINUTES, IDC_BRAIN_SECONDS})
    ::SendMessage(::GetDlgItem(m_hWnd, id), EM_SETREADONLY, TRUE, 0);
  if (m_ToolTips.m_hWnd != nullptr) m_ToolTips.UpdateTipText(LoadText(IDS_BRAIN_STOP_TIMER), GetDlgItem(IDC_BRAIN_TIMER));
  WriteBrainstormTime(static_cast<DWORD>(total));
  ::SendMessage(::GetDlgItem(m_hWnd, IDC_BRAIN_TIMER), BM_SETCHECK, BST_CHECKED, 0);
}

// The fields keep the time left, so a later start goes on from there. The colons are shown again
// because the last tick may have hidden them.
void CBrainstormDialog::StopTimer() {
  m_bTimerRunning = FALSE;
  ShowColons(TRUE);
  for (int id : {IDC_BRAIN_HOURS, IDC_BRAIN_MINUTES, IDC_BRAIN_SECONDS})
    ::SendMessage(::GetDlgItem(m_hWnd, id), EM_SETREADONLY, FALSE, 0);
  if (m_ToolTips.m_hWnd != nullptr)
    m_ToolTips.UpdateTipText(LoadText(IDS_BRAIN_START_TIMER), GetDlgItem(IDC_BRAIN_TIMER));
  ::SendMessage(::GetDlgItem(m_hWnd, IDC_BRAIN_TIMER), BM_SETCHECK, BST_UNCHECKED, 0);
}

void CBrainstormDialog::OnTimer(UINT_PTR id) {
  if (id != kCountdownTimer || !m_bTimerRunning) return;
  m_bBlink = !m_bBlink;
  ShowColons(m_bBlink);
  // The end may fall between two ticks, so the difference can already be negative.
  const std::int64_t remaining = std::max<std::int64_t>(m_Deadline - AfxGetClock().UnixTime(), 0);
  ShowTime(remaining);
  if (remaining == 0) {
    PlaySound(MAKEINTRESOURCE(IDR_ALARM_WAVE), nullptr, SND_RESOURCE | SND_ASYNC);
    // Stops before the message box: the box handles messages too, and further ticks would
    // otherwise sound the alarm and open another box.
    StopTimer();
    AfxMessageBox(IDS_TIME_IS_UP, MB_OK);
  }
}

void CBrainstormDialog::OnDestroy() {
  KillTimer(kCountdownTimer);
  // WM_DESTROY reaches the dialog before its child windows are gone, so the tree can still be
  // detached from m_Tree here.
  if (m_Tree.m_hWnd != nullptr) m_Tree.UnsubclassWindow();
  CDialog::OnDestroy();
}

// ---- outline files ----

void CBrainstormDialog::UpdateCaption() {
  CString caption;
  GetWindowText(caption);
  // Cutting at the first blank removes the file name added last time. "Ideas - [a.txt]" is cut to
  // "Ideas" and, for C:\maps\b.txt, becomes "Ideas - [b.txt]".
  const int blank = caption.Find(' ');
  if (blank >= 0) caption = caption.Left(blank);
  CString name = m_FileName;
  // Both searches give -1 when nothing is found, so max picks the last separator of either kind,
  // or -1 for a bare name.
  const int slash = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
  if (slash >= 0) name = name.Mid(slash + 1);
  SetWindowText(caption + " - [" + name + "]");
}

void CBrainstormDialog::WriteOutlineItem(HTREEITEM item, int depth, CString& out) {
  // Depth first, with a stack of its own: read outlines can be deep.
  std::vector<std::pair<HTREEITEM, int>> pending{{item, depth}};
  while (!pending.empty()) {
    const auto [current, level] = pending.back();
    pending.pop_back();
    // One tab per level and none for the root: the indentation is how ParseBrainstormOutline finds
    // the levels again.
    out += CString('\t', level) + m_Tree.GetItemText(current) + "\r\n";
    std::vector<HTREEITEM> children;
    for (HTREEITEM child = m_Tree.GetChildItem(current); child != nullptr; child = m_Tree.GetNextSiblingItem(child))
      children.push_back(child);
    // Pushed last to first, so that the first child is popped first and its whole branch is
    // written before its next sibling.
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.emplace_back(*it, level + 1);
  }
}

// Returns TRUE only when the outline is in the file. QuerySaved relies on this to decide whether
// the tree may be dropped.
BOOL CBrainstormDialog::WriteOutline() {
  // Comes before the tree is read and before m_bSaved is set, as ending an edit can change a label
  // and mark the brainstorm unsaved.
  EndEdit();
  if (m_FileName.IsEmpty()) {
    CString proposed;
    proposed.Format("%s%d", static_cast<LPCTSTR>(LoadText(IDS_BRAINSTORMING)), g_brainstormCounter++);
    const CString filter = LoadText(IDS_FILTER_TXT) + "|*.txt||";
    CFileDialog dialog(FALSE, "txt", proposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
    // A cancelled choice writes nothing anywhere.
    if (dialog.DoModal() != IDOK) return FALSE;
    // The name stays even if the writing below fails; the next save then goes to the same path
    // without asking.
    m_FileName = dialog.GetPathName();
    UpdateCaption();
  }
  CString text;
  if (const HTREEITEM root = m_Tree.GetRootItem()) WriteOutlineItem(root, 0, text);
  CSafeSaveFile file;
  CFileException error;
  bool written = false;
  if (file.Open(m_FileName, CFile::modeCreate | CFile::modeWrite, &error)) {
    try {
      file.Write(static_cast<LPCTSTR>(text), static_cast<UINT>(text.GetLength()));
      // The file counts as written only once Commit succeeds. A failed Open or Commit and an
      // exception from Write all end in the one message below.
      written = file.Commit(&error) != FALSE;
    } catch (CException& e) {
      e.Delete();
    }
  }
  if (!written) {
    // The brainstorm stays unsaved, so that Close still asks.
    AfxMessageBox(IDS_BRAIN_SAVE_FAILED, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  m_bSaved = TRUE;
  return TRUE;
}

void CBrainstormDialog::OnSaveOutline() { WriteOutline(); }

// TRUE means the caller may go on and discard the tree. After Yes that takes a successful save: a
// cancelled file dialog or a failed write holds the caller back just as Cancel does.
BOOL CBrainstormDialog::QuerySaved() {
  if (m_bSaved) return TRUE;
  switch (AfxMessageBox(IDS_BRAIN_NOT_SAVED, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return WriteOutline();
    case IDNO: return TRUE;
    default: return FALSE;
  }
}

void CBrainstormDialog::OnOpenOutline() {
  if (!QuerySaved()) return;
  const CString filter = LoadText(IDS_FILTER_TXT) + "|*.txt|" + LoadText(IDS_FILTER_ALL_FILES_TXT) + "|*.*||";
  CFileDialog dialog(TRUE, "txt", nullptr, OFN_HIDEREADONLY, filter, this);
  if (dialog.DoModal() != IDOK) return;
  ReadOutline(dialog.GetPathName());
}

// Reads and parses the whole file before touching the tree, so a failure leaves the present
// brainstorm and its file name as they were.
BOOL CBrainstormDialog::ReadOutline(const CString& path) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return FALSE;
  std::string bytes;
  try {
    const DWORD length = file.GetLength();
    // The limit, 8,388,608 bytes, also keeps the size within the int that the CString below takes.
    if (length > kBrainstormOutlineLimit) {
      AfxMessageBox(IDS_BRAIN_SAVE_FAILED, MB_OK | MB_ICONEXCLAMATION);
      return FALSE;
    }
    bytes.resize(length);
    // A short read counts as a failure, so no outline is shown cut off.
    if (length > 0 && file.Read(bytes.data(), length) != length) return FALSE;
  } catch (CException& e) {
    e.Delete();
    return FALSE;
  }
  const CString marker = LoadText(IDS_OUTLINE_NOTE_MARKER);
  const CString separator = ">>";
  const std::vector<CBrainstormOutlineItem> items =
      ParseBrainstormOutline(CString(bytes.data(), static_cast<int>(bytes.size())), separator + LoadText(IDS_NEW_MAP_MARKER),
                             separator + marker + " ", separator + LoadText(IDS_OUTLINE_LINK_MARKER) + " ");
  // Closes the editor while its item still exists.
  EndEdit();
  m_Tree.DeleteAllItems();
  // Handles stand at the same index as their items. The parser names only earlier items as
  // parents, so a parent's handle is there before it is needed, and the first item alone has -1
  // and becomes the root.
  std::vector<HTREEITEM> handles;
  handles.reserve(items.size());
  for (const CBrainstormOutlineItem& item : items) {
    HTREEITEM parent = item.parent >= 0 ? handles[static_cast<size_t>(item.parent)] : TVI_ROOT;
    handles.push_back(m_Tree.InsertItem(item.text, parent, TVI_LAST));
    if (item.parent >= 0) m_Tree.Expand(parent, TVE_EXPAND);
  }
  m_Tree.Invalidate();
  m_FileName = path;
  // Set only now, because the EndEdit above can mark the brainstorm unsaved.
  m_bSaved = TRUE;
  UpdateCaption();
  return TRUE;
}

// ---- closing ----

void CBrainstormDialog::OnCancel() {
  if (!QuerySaved()) return;
  EndDialog(IDCANCEL);
}

// Clones the document's central theme or, without one, the first object of a library file, and
// gives it the root's text. Returns null if there is nothing to clone; otherwise the object
// belongs to the caller.
CMapObject* CBrainstormDialog::MakeRootTopic() {
  const CMapObject* theme = m_pDocument != nullptr ? m_pDocument->FindCentralTheme() : nullptr;
  // Declared outside the block because theme may point to an object of this library, which must
  // last until it is cloned and its fonts are merged.
  std::unique_ptr<CShapeLibrary> library;
  if (theme == nullptr) {
    CString folder = PathFromNative(static_cast<LPCTSTR>(AfxGetModuleFolder()));
    // Drops trailing separators, so "C:/app//" becomes "C:/app", but keeps at least one character.
    while (folder.GetLength() > 1 && (folder.Right(1) == "/" || folder.Right(1) == "\\"))
      folder = folder.Left(folder.GetLength() - 1);
    library = std::make_unique<CShapeLibrary>();
    library->Init();
    try {
      library->LoadFromFile(folder + "\\ZuduDaze\\0.pxl");
    } catch (CException& e) {
      e.Delete();
    }
    CLibraryItem* item = library->GetItemCount() > 0 ? library->GetItem(0) : nullptr;
    theme = item != nullptr ? item->GetObject() : nullptr;
  }
  CMapObject* copy = typed_topics::CloneObject(theme);
  if (copy == nullptr) return nullptr;
  typed_topics::ClearPins(copy);
  const CString text = m_Tree.GetItemText(m_Tree.GetRootItem());
  typed_topics::SetText(copy, text);
  typed_topics::ApplyHyperlinkRule(copy, text);
  // Only a copy taken from the library refers to that library's font table; one cloned from the
  // document skips this.
  if (library != nullptr && m_pDocument != nullptr) {
    CMapObjectArray merged;
    merged.Add(copy);
    m_pDocument->MergeFonts(merged, &library->m_FontTable);
  }
  return copy;
}

void CBrainstormDialog::OnOK() {
  // Puts a label still being typed into the tree before the topics are made from it.
  EndEdit();
  CMapObject* root = MakeRootTopic();
  if (root == nullptr) {
    // Neither a central theme nor a picture to make one from: nothing is
    // generated and the brainstorm stays open.
    AfxMessageBox(IDS_BRAIN_NO_THEME, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // From here the member owns the root object and, as BuildBranches adds them, the others, until
  // DetachTopicTree passes them on.
  m_pTopicTree = std::make_unique<CTopicTree>(root);
  CMapObjectArray made;
  BuildBranches(m_pTopicTree->GetRoot(), m_Tree.GetRootItem(), made, TRUE);
  if (m_pDocument != nullptr && made.GetSize() > 0) m_pDocument->MergeFonts(made, GetBranchesLibraryFonts());
  EndDialog(IDOK);
}

// Clones a topic for every item below item, hangs it under the matching node and also lists it in
// made, so that OnOK can merge the fonts of all branches in one call.
void CBrainstormDialog::BuildBranches(CTopicTreeNode* node, HTREEITEM item, CMapObjectArray& made, BOOL topLevel) {
  // Level by level with a queue of its own: read outlines can be deep.
  struct Pending {
    CTopicTreeNode* node;
    HTREEITEM item;
    // True for the starting node only; its children get the main branch template, everything
    // deeper the other one.
    bool top;
  };
  std::vector<Pending> pending{{node, item, topLevel != FALSE}};
  const CMapObject* mainTemplate = typed_topics::BranchTemplate(m_pDocument, true);
  const CMapObject* subTemplate = typed_topics::BranchTemplate(m_pDocument, false);
  while (!pending.empty()) {
    // Taken from the back, so the branch added last is expanded first. The order of siblings does
    // not suffer, since the loop below adds all children of a node before any of them is expanded.
    const Pending current = pending.back();
    pending.pop_back();
    if (current.node == nullptr || current.item == nullptr) continue;
    const CMapObject* master = current.top ? mainTemplate : subTemplate;
    for (HTREEITEM child = m_Tree.GetChildItem(current.item); child != nullptr;
         child = m_Tree.GetNextSiblingItem(child)) {
      CMapObject* topic = typed_topics::CloneObject(master);
      if (topic == nullptr) return;
      const CString text = m_Tree.GetItemText(child);
      typed_topics::SetText(topic, text);
      typed_topics::ApplyHyperlinkRule(topic, text);
      made.Add(topic);
      current.node->AddChild(topic);
      // The node just added is the last child; it is queued with its item so that both trees are
      // walked in step.
      pending.push_back({current.node->GetChild(current.node->GetSize() - 1), child, false});
    }
  }
}

void CBrainstormDialog::OnHelpCommand() {
  if (IPlexarApplication* app = GetPlexarApplication()) app->OpenHelpFile(kBrainstormHelp);
}

LRESULT CBrainstormDialog::OnHelpInfo(WPARAM, LPARAM) {
  // With a modifier held, the key is no plain request for help and goes to the default handling,
  // in line with the F1 case in PreTranslateMessage.
  if (BrainstormKeyHeld(VK_SHIFT) || BrainstormKeyHeld(VK_CONTROL) || BrainstormKeyHeld(VK_MENU)) return Default();
  OnHelpCommand();
  return TRUE;
}
