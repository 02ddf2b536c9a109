/*
 * Runs a modal dialog that edits the children of one topic tree node, the active node, and carries
 * each change over to the map through the view interface. Moving between levels goes through
 * SetActiveLevel, which refills the combo with the node and its ancestors and the list with its
 * children; the handlers then use a row number as a step count or child index, so rows and nodes
 * must stay in step. DoModal keeps a message filter installed while the loop runs. The control
 * wrappers live from OnInitDialog to OnDestroy, and the window position is kept in the registry
 * between runs.
 */
#include "dialogs/CBranchWizardDialog.h"

#include <algorithm>
#include <vector>

#include "app/controls/BranchWizardView.h"
#include "app/controls/CDlgControl.h"
#include "app/controls/PlexarApplication.h"
#include "core/ElementTypes.h"
#include "dialogs/TypedTopics.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/BuiltInLibraries.h"
#include "mapstructure/CTopicTree.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/shell/Registry.h"
#include "platform/ui/Input.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "resources/resource.h"

namespace {

constexpr char kBranchWizardKey[] = "Software\\Brightfold\\Tessivo";
constexpr char kBranchWizardValue[] = "BRANCHWIZARD";
constexpr char kBranchWizardHelp[] = "::/HelpHtml/Branch.html#BrWizard";
constexpr int kBranchWizardHelpButton = 57670;

// The high bit of GetKeyState means the key is down; the low bit is only the toggle state and is
// masked out.
bool BranchWizardKeyHeld(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

// The text a list shows for a node: line breaks become blanks.
CString BranchWizardNodeText(const CTopicTreeNode* node) {
  // A missing node, payload or text block, or a block that is not a CTextBlock, gives a single
  // blank, so callers need no null checks. A CR LF pair turns into two blanks, one from each
  // Replace.
  auto* topic = node != nullptr ? static_cast<CMapObject*>(node->GetPayload()) : nullptr;
  auto* block = topic != nullptr ? dynamic_cast<CTextBlock*>(topic->GetTextBlock(0)) : nullptr;
  if (block == nullptr) return " ";
  CString text = block->GetText();
  text.Replace('\n', ' ');
  text.Replace('\r', ' ');
  return text;
}

// Horizontal dots per inch of the screen, 0 when no screen DC can be had. SavePlacement stores it
// and ReadBranchWizardPlacement compares against it.
int BranchWizardScreenResolution() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen != nullptr) ::ReleaseDC(nullptr, screen);
  return dpi;
}

// Keeps a rectangle of its size (no larger than the screen) on the screen.
bool BranchWizardClampToScreen(RECT& rect) {
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  const long width = static_cast<long>(rect.right) - rect.left;
  const long height = static_cast<long>(rect.bottom) - rect.top;
  if (width <= 0 || height <= 0 || screenWidth <= 0 || screenHeight <= 0) return false;
  // The size is limited first, so the upper bounds given to clamp below cannot be negative. On a
  // 1920 wide screen a window 300 wide at left 1800 moves to 1620 and ends at 1920.
  const long w = std::min<long>(width, screenWidth);
  const long h = std::min<long>(height, screenHeight);
  const long left = std::clamp<long>(rect.left, 0, screenWidth - w);
  const long top = std::clamp<long>(rect.top, 0, screenHeight - h);
  rect = RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + w),
              static_cast<LONG>(top + h)};
  return true;
}

// Double clicks count too: the second press of a fast pair arrives as a DBLCLK message instead of
// a DOWN message and would otherwise slip past the filter.
bool BranchWizardIsPress(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_NCLBUTTONDOWN ||
         message == WM_NCRBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK;
}

}  // namespace

BEGIN_MESSAGE_MAP(CBranchWizardDialog, CDialog)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_CONTROL(BN_CLICKED, IDC_BRWIZ_ADD_TOPIC, OnAddTopic)
ON_CONTROL(BN_CLICKED, IDC_BRWIZ_REMOVE_TOPIC, OnRemoveTopic)
ON_CONTROL(BN_CLICKED, IDC_BRWIZ_LEVEL_UP, OnLevelUp)
ON_CONTROL(BN_CLICKED, IDC_BRWIZ_LEVEL_DOWN, OnLevelDown)
ON_CONTROL(LBN_DBLCLK, IDC_BRWIZ_TOPIC_LIST, OnLevelDown)
ON_CONTROL(LBN_SELCHANGE, IDC_BRWIZ_TOPIC_LIST, OnTopicSelected)
ON_CONTROL(CBN_SELCHANGE, IDC_BRWIZ_LEVEL_COMBO, OnLevelSelected)
ON_COMMAND(kBranchWizardHelpButton, OnHelpButton)
ON_MESSAGE(WM_HELP, OnHelpInfo)
END_MESSAGE_MAP()

CBranchWizardDialog::CBranchWizardDialog(IBranchWizardView* view, CTopicTree* tree, CMapObject* start, CWnd* parent)
    : CDialog(IDD, parent), m_pView(view), m_pTree(tree) {
  if (m_pTree != nullptr) {
    CTopicTreeNode* root = m_pTree->GetRoot();
    // A start object that Find does not locate in the tree falls back to the root, so the active
    // node is null only when there is no tree or the tree has no root.
    m_pActiveNode = start != nullptr && root != nullptr ? root->Find(start) : root;
    if (m_pActiveNode == nullptr) m_pActiveNode = root;
  }
  // The map stays usable beside the wizard.
  m_keepOwnerEnabled = true;
}

// The window is destroyed here, while the members still exist, because OnDestroy uses the control
// wrappers, the active node and the view.
CBranchWizardDialog::~CBranchWizardDialog() {
  if (::IsWindow(m_hWnd)) DestroyWindow();
}

INT_PTR CBranchWizardDialog::DoModal() {
  m_PreviousFilter = AfxGetMessageFilter();
  // The lambda holds a pointer to this dialog, so the earlier filter has to be put back before
  // DoModal returns. It is also kept in m_PreviousFilter so FilterLoopMessage can pass on messages
  // that are not the wizard's.
  AfxSetMessageFilter([this](MSG* msg) { return FilterLoopMessage(msg); });
  const INT_PTR result = CDialog::DoModal();
  AfxSetMessageFilter(m_PreviousFilter);
  m_PreviousFilter = nullptr;
  return result;
}

BOOL CBranchWizardDialog::FilterLoopMessage(MSG* msg) {
  if (msg == nullptr) return FALSE;
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd) && msg->hwnd != nullptr) {
    const bool ours = msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd);
    // A press for the window that holds the mouse capture is let through, so a control that is
    // tracking the mouse outside the wizard still gets its clicks.
    if (!ours && BranchWizardIsPress(msg->message) && msg->hwnd != ::GetCapture()) {
      // A press elsewhere closes the wizard and goes no further: the map
      // never starts a drag or an edit with the wizard's tree still open.
      if (!m_Closing) OnOK();
      return TRUE;
    }
    if (ours) {
      // The wizard's own input stops here and is not offered to the previous filter. The windows
      // below the dialog get their turn first, then the dialog's PreTranslateMessage with its key
      // handling.
      if (CWnd::WalkPreTranslateTree(m_hWnd, msg)) return TRUE;
      return PreTranslateMessage(msg);
    }
  }
  return m_PreviousFilter ? m_PreviousFilter(msg) : CWnd::WalkPreTranslateTree(nullptr, msg);
}

BOOL CBranchWizardDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pList = std::make_unique<CDlgControl>(IDC_BRWIZ_TOPIC_LIST, CDlgControl::kListBox, this);
  m_pEdit = std::make_unique<CDlgControl>(IDC_BRWIZ_NEW_TOPIC, CDlgControl::kEdit, this);
  m_pCombo = std::make_unique<CDlgControl>(IDC_BRWIZ_LEVEL_COMBO, CDlgControl::kComboBox, this);
  m_pList->Attach();
  m_pEdit->Attach();
  m_pCombo->Attach();
  // UpdateButtons is polled once a second rather than called from each handler, so the level
  // buttons can lag up to about a second behind a selection change.
  SetTimer(kButtonTimer, 1000);
  m_Icons.Load(this, IDB_BRANCH_WIZARD_ICONS, 16,
               {IDC_BRWIZ_ADD_TOPIC, IDC_BRWIZ_REMOVE_TOPIC, IDC_BRWIZ_LEVEL_UP, IDC_BRWIZ_LEVEL_DOWN});
  if (m_ToolTips.Create(this)) {
    for (int id : {IDC_BRWIZ_ADD_TOPIC, IDC_BRWIZ_REMOVE_TOPIC, IDC_BRWIZ_LEVEL_UP, IDC_BRWIZ_LEVEL_DOWN}) {
      CWnd* button = GetDlgItem(id);
      if (button == nullptr) continue;
      CString caption;
      button->GetWindowText(caption);
      m_ToolTips.AddTool(button, caption);
    }
    // The combo's tool has to be registered before SetActiveLevel runs below, because
    // FillLevelCombo replaces its text with that of the active topic.
    if (CWnd* combo = GetDlgItem(IDC_BRWIZ_LEVEL_COMBO)) m_ToolTips.AddTool(combo, "");
    m_ToolTips.Activate(TRUE);
  }
  // Passing the node that is already active fills the combo and list for the first time; the
  // controls must be attached by now.
  SetActiveLevel(m_pActiveNode);
  RestorePlacement();
  UpdateButtons();
  return FALSE;  // the focus is in the New Topic edit
}

void CBranchWizardDialog::SetActiveLevel(CTopicTreeNode* node) {
  CPageContext* context = m_pView != nullptr ? m_pView->GetWizardPageContext() : nullptr;
  if (m_pActiveNode != nullptr) {
    // The topic being left is invalidated as well as the new one, so both areas of the map are
    // repainted when the wizard's topic changes.
    if (auto* old = static_cast<CMapObject*>(m_pActiveNode->GetPayload())) {
      old->SetPageContext(context);
      old->InvalidateArea();
    }
  }
  m_pActiveNode = node;
  auto* topic = node != nullptr ? static_cast<CMapObject*>(node->GetPayload()) : nullptr;
  // A node without a payload still becomes the active one, but the view, combo and list keep what
  // they showed.
  if (topic != nullptr) {
    if (m_pView != nullptr) {
      m_pView->SetWizardTopic(topic);
      m_pView->ShowWizardTopic(topic);
    }
    topic->SetPageContext(context);
    topic->InvalidateArea();
    if (m_pView != nullptr) m_pView->InvalidateWizardView();
    FillLevelCombo();
    FillTopicList();
  }
  if (m_pEdit != nullptr) {
    // Selecting the whole text lets the next idea be typed straight over the last one.
    m_pEdit->SetFocus();
    m_pEdit->SetSel(0, -1);
  }
}

void CBranchWizardDialog::FillLevelCombo() {
  if (m_pCombo == nullptr) return;
  m_pCombo->ResetContent();
  // Row 0 is the active node, row 1 its parent, and so on up to the root. OnLevelSelected depends
  // on this order.
  for (CTopicTreeNode* node = m_pActiveNode; node != nullptr; node = node->GetParent()) {
    CString text = BranchWizardNodeText(node);
    // A topic with empty text still gets a row; skipping it would shift the ancestors above it by
    // one.
    if (text.IsEmpty()) text = " ";
    m_pCombo->AddString(text);
  }
  m_pCombo->SetValue(0);
  CString first;
  m_pCombo->GetComboItemText(0, first);
  if (m_ToolTips.m_hWnd != nullptr) m_ToolTips.UpdateTipText(first, GetDlgItem(IDC_BRWIZ_LEVEL_COMBO));
}

void CBranchWizardDialog::FillTopicList() {
  if (m_pList == nullptr) return;
  m_pList->ResetContent();
  if (m_pActiveNode == nullptr) return;
  // Rows are added in child order, and OnRemoveTopic, OnLevelDown and OnTopicSelected use the row
  // number directly as the child index.
  for (int i = 0; i < m_pActiveNode->GetSize(); ++i) m_pList->AddString(BranchWizardNodeText(m_pActiveNode->GetChild(i)));
}

void CBranchWizardDialog::OnAddTopic() {
  CString text;
  if (m_pEdit != nullptr) m_pEdit->GetText(text);
  CPlexarDoc* document = m_pView != nullptr ? m_pView->GetWizardDocument() : nullptr;
  if (text.IsEmpty() || document == nullptr || m_pActiveNode == nullptr) {
    ::MessageBeep(static_cast<UINT>(-1));
  } else {
    auto* active = static_cast<CMapObject*>(m_pActiveNode->GetPayload());
    const bool branch = active != nullptr && element_type::IsBranchTopic(active->GetElementType());
    const CMapStyle& style = document->m_Drawing.GetMapStyle();
    // Under a branch topic the new topic is cloned from the sub-topic master, under anything else,
    // including no active object, from the topic master.
    const int masterType = branch ? style.GetSubTopicMaster() : style.GetTopicMaster();
    const char* masterName = element_type::BranchMasterName(masterType);
    CMapObject* topic = typed_topics::CloneObject(masterName != nullptr ? FindBranchTemplate(masterName) : nullptr);
    if (topic == nullptr) {
      ::MessageBeep(static_cast<UINT>(-1));
    } else {
      // Placement happens inside one undo step, which is closed on failure as well, so Begin and
      // End stay paired.
      document->BeginUndoStep();
      m_pList->AddString(text);
      topic->SetElementType(masterType);
      topic->SetPageContext(m_pView->GetWizardPageContext());
      typed_topics::SetText(topic, text);
      typed_topics::ApplyHyperlinkRule(topic, text);
      const BOOL placed = m_pView->PlaceWizardTopic(topic, active);
      document->EndUndoStep();
      // The numbers follow the map after each change, as after every other
      // command that adds a topic: Undo and Redo renumber after each step,
      // and a redone step must find the map it left.
      if (placed) document->RedrawAllViews(FALSE, TRUE);
      // The object was not taken by the map, so it is still owned here. Rebuilding the list from
      // the tree drops the row that was added before placement was tried.
      if (!placed) {
        delete topic;
        FillTopicList();
      } else {
        m_pView->ShowWizardTopic(topic);
        m_pView->InvalidateWizardView();
        if (active != nullptr) {
          // The tree gets its node only after the map has accepted the topic; the matching list
          // row is already there.
          m_pActiveNode->AddChild(topic);
        } else {
          // A map without central theme: the first topic typed becomes the
          // active level.
          m_pActiveNode->RemoveChildren(topic);
          SetActiveLevel(m_pActiveNode);
        }
      }
    }
  }
  if (m_pEdit != nullptr) {
    m_pEdit->SetFocus();
    m_pEdit->SetSel(0, -1);
  }
}

void CBranchWizardDialog::OnRemoveTopic() {
  const int selected = m_pList != nullptr ? m_pList->GetSelCount() : 0;
  CPlexarDoc* document = m_pView != nullptr ? m_pView->GetWizardDocument() : nullptr;
  if (selected <= 0 || document == nullptr || m_pActiveNode == nullptr) {
    ::MessageBeep(static_cast<UINT>(-1));
    return;
  }
  document->BeginUndoStep();
  std::vector<int> indexes(static_cast<size_t>(selected));
  const int got = m_pList->GetSelItems(selected, indexes.data());
  // An error result from GetSelItems is negative and is clamped to 0, so nothing is removed in
  // that case.
  indexes.resize(static_cast<size_t>(std::clamp(got, 0, selected)));
  std::sort(indexes.begin(), indexes.end());
  // Rows go from the highest index down, since each removal shifts those after it. With 1 and 3
  // selected, 3 goes first and 1 still names the same child; the other way round, old row 4 would
  // be removed instead of 3.
  for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
    const int index = *it;
    if (index < 0 || index >= m_pActiveNode->GetSize()) continue;
    m_pList->DeleteString(index);
    CTopicTreeNode* child = m_pActiveNode->GetChild(index);
    // The map object is removed while its node can still supply the payload; the node is then
    // taken out of its parent before it is deleted, so the parent holds no dangling child.
    m_pView->RemoveWizardTopic(static_cast<CMapObject*>(child->GetPayload()));
    m_pActiveNode->RemoveAt(index);
    delete child;
  }
  document->EndUndoStep();
  document->RedrawAllViews(FALSE, TRUE);
  m_pView->RefreshWizardPageViews();
}

void CBranchWizardDialog::OnLevelDown() {
  if (m_pList == nullptr || m_pActiveNode == nullptr) return;
  const int current = m_pList->GetValue();
  if (current < 0 || current >= m_pActiveNode->GetSize()) return;
  // The current row's child becomes the active level, and its own children fill the list, which is
  // empty for a topic without sub-topics.
  SetActiveLevel(m_pActiveNode->GetChild(current));
}

void CBranchWizardDialog::OnLevelUp() {
  if (m_pActiveNode != nullptr && m_pActiveNode->GetParent() != nullptr) SetActiveLevel(m_pActiveNode->GetParent());
}

void CBranchWizardDialog::OnLevelSelected() {
  if (m_pCombo == nullptr) return;
  int levels = m_pCombo->GetValue();
  // Row 0 is the level already shown, so nothing happens; row 2 climbs two parents. The loop below
  // stops at the root if the row number is larger than the depth.
  if (levels <= 0) return;
  CTopicTreeNode* node = m_pActiveNode;
  while (levels-- > 0 && node != nullptr && node->GetParent() != nullptr) node = node->GetParent();
  SetActiveLevel(node);
}

void CBranchWizardDialog::OnTopicSelected() {
  if (m_pList == nullptr || m_pEdit == nullptr || m_pActiveNode == nullptr) return;
  const int current = m_pList->GetValue();
  // The current row can remain set when no row is selected, so the selection count is tested too
  // before the edit's text is overwritten.
  if (current < 0 || current >= m_pActiveNode->GetSize() || m_pList->GetSelCount() <= 0) return;
  m_pEdit->SetText(BranchWizardNodeText(m_pActiveNode->GetChild(current)));
}

void CBranchWizardDialog::UpdateButtons() {
  if (CWnd* down = GetDlgItem(IDC_BRWIZ_LEVEL_DOWN))
    down->EnableWindow(m_pList != nullptr && m_pList->GetSelCount() > 0);
  if (CWnd* up = GetDlgItem(IDC_BRWIZ_LEVEL_UP))
    up->EnableWindow(m_pActiveNode != nullptr && m_pActiveNode->GetParent() != nullptr);
}

void CBranchWizardDialog::OnTimer(UINT_PTR id) {
  if (id == kButtonTimer) UpdateButtons();
}

BOOL CBranchWizardDialog::PreTranslateMessage(MSG* msg) {
  if (msg != nullptr && m_ToolTips.m_hWnd != nullptr) m_ToolTips.RelayEvent(msg);
  if (msg != nullptr && msg->message == WM_KEYDOWN && m_hWnd != nullptr) {
    // Delete removes topics only when the list has the focus; in the edit it keeps its normal
    // meaning. Return in the edit is likewise taken before the base class sees it, so it adds a
    // topic and the wizard stays open for the next.
    if (msg->wParam == VK_DELETE && msg->hwnd == ::GetDlgItem(m_hWnd, IDC_BRWIZ_TOPIC_LIST)) {
      OnRemoveTopic();
      return TRUE;
    }
    if (msg->wParam == VK_RETURN && msg->hwnd == ::GetDlgItem(m_hWnd, IDC_BRWIZ_NEW_TOPIC)) {
      OnAddTopic();
      return TRUE;
    }
  }
  return CDialog::PreTranslateMessage(msg);
}

void CBranchWizardDialog::OnOK() {
  // Closing can be asked for again before the loop ends, for instance by another outside press, so
  // the flag makes the rest run once. The placement is saved while the window still exists.
  if (m_Closing) return;
  m_Closing = true;
  SavePlacement();
  EndDialog(IDOK);
}

// Escape closes as Close does.
void CBranchWizardDialog::OnCancel() { OnOK(); }

void CBranchWizardDialog::OnDestroy() {
  m_pList.reset();
  m_pEdit.reset();
  m_pCombo.reset();
  KillTimer(kButtonTimer);
  if (m_pActiveNode != nullptr) {
    // The active topic is invalidated before the view is told there is no wizard topic, and the
    // repaint comes last so that it covers that area.
    if (auto* topic = static_cast<CMapObject*>(m_pActiveNode->GetPayload())) topic->InvalidateArea();
  }
  if (m_pView != nullptr) {
    m_pView->SetWizardTopic(nullptr);
    m_pView->RepaintWizardDirtyRect();
  }
  CDialog::OnDestroy();
}

void CBranchWizardDialog::OnHelpButton() {
  if (IPlexarApplication* app = GetPlexarApplication()) app->OpenHelpFile(kBranchWizardHelp);
}

LRESULT CBranchWizardDialog::OnHelpInfo(WPARAM, LPARAM) {
  // F1 with Shift, Ctrl or Alt held is left to default handling; plain F1 does the same as the
  // help button.
  if (BranchWizardKeyHeld(VK_SHIFT) || BranchWizardKeyHeld(VK_CONTROL) || BranchWizardKeyHeld(VK_MENU))
    return Default();
  OnHelpButton();
  return TRUE;
}

void CBranchWizardDialog::SavePlacement() {
  if (m_hWnd == nullptr) return;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!::GetWindowPlacement(m_hWnd, &placement)) return;
  // The record keeps the resolution it was taken at in its length field.
  placement.length = static_cast<UINT>(BranchWizardScreenResolution());
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, kBranchWizardKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                     &key, nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueEx(key, kBranchWizardValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&placement), sizeof placement);
  RegCloseKey(key);
}

void CBranchWizardDialog::RestorePlacement() {
  if (m_hWnd == nullptr) return;
  WINDOWPLACEMENT placement{};
  if (ReadBranchWizardPlacement(placement)) ::SetWindowPlacement(m_hWnd, &placement);
}

bool ReadBranchWizardPlacement(WINDOWPLACEMENT& placement) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kBranchWizardKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  WINDOWPLACEMENT stored{};
  DWORD type = 0;
  DWORD size = sizeof stored;
  const LONG read = RegQueryValueEx(key, kBranchWizardValue, nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size);
  RegCloseKey(key);
  // Only a whole record of the right type, from a screen of this
  // resolution, and only where it can be seen.
  if (read != ERROR_SUCCESS || type != REG_BINARY || size != sizeof stored) return false;
  // A record saved at 96 dpi is ignored on a screen that now reports 120, because its rectangle
  // was measured for the other resolution.
  if (static_cast<int>(stored.length) != BranchWizardScreenResolution()) return false;
  if (!BranchWizardClampToScreen(stored.rcNormalPosition)) return false;
  // The length field held the resolution until here; SetWindowPlacement needs the structure size
  // in it. The show command is reset too, so a stored minimized or maximized state is not
  // restored.
  stored.length = sizeof stored;
  stored.flags = 0;
  stored.showCmd = SW_SHOWNORMAL;
  placement = stored;
  return true;
}
