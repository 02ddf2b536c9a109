/*
 * Runs a four-step wizard and turns its answers into topics. The three list steps share
 * CSolutionPage, whose Add and Remove work directly on the list control, so the control holds the
 * entries until they are read. The factors step copies its list into the sheet's m_Factors at a
 * change of category and on Next; barriers, solutions and the goal are read by CollectResults on
 * Finish. BuildTopicTree needs only m_Factors, the categories and m_pDocument, not the pages.
 */
#include "dialogs/CSolutionAssistantSheet.h"

#include <algorithm>

#include "app/controls/CDlgControl.h"
#include "dialogs/CMindWizard.h"
#include "dialogs/TypedTopics.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "mapstructure/BuiltInLibraries.h"
#include "mapstructure/CTopicTree.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/propsheet/PropSheetTypes.h"
#include "resources/resource.h"

namespace {

// The key for finding the master; the text shown on the root comes from a string resource instead.
constexpr char kSolutionMasterName[] = "Situational Analysis";

// Posted, not sent, so the sheet sets the buttons only after the current message has been dealt
// with.
void SolutionPostButtons(CPropertyPage* page, DWORD buttons) {
  if (CWnd* sheet = page->GetParent()) ::PostMessage(sheet->m_hWnd, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(buttons));
}

// Null when the page has no parent or its parent is another kind of sheet, so callers test the
// result.
CSolutionAssistantSheet* SolutionSheetOf(CPropertyPage* page) {
  return dynamic_cast<CSolutionAssistantSheet*>(page->GetParent());
}

}  // namespace

// With ',' the text "a,,b," gives "a", "" and "b": the last separator is at 4, start becomes 5,
// which equals the length, and no tail is added. Pieces are appended; what the array already holds
// stays.
CStringArray* SplitString(const CString& text, char separator, CStringArray* pieces) {
  if (pieces == nullptr) return nullptr;
  int start = 0;
  for (;;) {
    const int found = text.Find(separator, start);
    if (found < 0) break;
    pieces->Add(text.Mid(start, found - start));
    start = found + 1;
  }
  if (start < text.GetLength()) pieces->Add(text.Mid(start));
  return pieces;
}

// ---- CSolutionPage ----

BEGIN_MESSAGE_MAP(CSolutionPage, CPropertyPage)
ON_CONTROL(BN_CLICKED, IDC_SOLUTION_ADD, OnAdd)
ON_CONTROL(BN_CLICKED, IDC_SOLUTION_REMOVE, OnRemove)
ON_COMMAND(57670, OnHelpCommand)
ON_MESSAGE(WM_HELP, OnHelpInfo)
END_MESSAGE_MAP()

CSolutionPage::CSolutionPage(UINT templateId, int editId, int listId)
    : CPropertyPage(templateId), m_EditId(editId), m_ListId(listId) {}

// Defined here because the unique_ptr members need the complete CDlgControl, which the header only
// declares.
CSolutionPage::~CSolutionPage() = default;

BOOL CSolutionPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_pEdit = std::make_unique<CDlgControl>(m_EditId, CDlgControl::kEdit, this);
  m_pList = std::make_unique<CDlgControl>(m_ListId, CDlgControl::kListBox, this);
  m_pEdit->Attach();
  m_pList->Attach();
  return TRUE;
}

BOOL CSolutionPage::OnSetActive() {
  SolutionPostButtons(this, PSWIZB_BACK | PSWIZB_NEXT);
  return CPropertyPage::OnSetActive();
}

void CSolutionPage::GetListItems(CStringArray& items) const {
  items.RemoveAll();
  // A page whose window was never made has no list control; the caller then gets an empty array,
  // not old entries.
  if (m_pList == nullptr) return;
  const int count = m_pList->GetCount();
  for (int i = 0; i < count; ++i) {
    CString text;
    m_pList->GetItemText(i, text);
    items.Add(text);
  }
}

void CSolutionPage::OnAdd() {
  if (m_pEdit == nullptr || m_pList == nullptr) return;
  CString text;
  m_pEdit->GetText(text);
  if (text.IsEmpty()) return;
  m_pEdit->SetText("");
  m_pList->AddString(text);
  m_pEdit->SetFocus();
}

void CSolutionPage::OnRemove() {
  if (m_pList == nullptr) return;
  // LB_GETCURSEL gives LB_ERR, which is -1, when nothing is selected; Remove then does nothing.
  const int current = static_cast<int>(::SendMessage(m_pList->m_hWnd, LB_GETCURSEL, 0, 0));
  if (current >= 0) m_pList->DeleteString(current);
}

// Only Enter typed in this page's own edit is taken. Returning TRUE ends the message here, so it
// cannot press the wizard's default button.
BOOL CSolutionPage::PreTranslateMessage(MSG* msg) {
  if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && m_hWnd != nullptr &&
      msg->hwnd == ::GetDlgItem(m_hWnd, m_EditId)) {
    OnAdd();
    return TRUE;
  }
  return CPropertyPage::PreTranslateMessage(msg);
}

// ---- Step 2 ----

BEGIN_MESSAGE_MAP(CSolutionFactorsPage, CSolutionPage)
ON_CONTROL(CBN_SELCHANGE, IDC_SOLUTION_CATEGORY, OnCategoryChanged)
END_MESSAGE_MAP()

CSolutionFactorsPage::CSolutionFactorsPage()
    : CSolutionPage(IDD_SOLUTION_FACTORS, IDC_SOLUTION_FACTOR_EDIT, IDC_SOLUTION_FACTOR_LIST) {}

CSolutionFactorsPage::~CSolutionFactorsPage() = default;

BOOL CSolutionFactorsPage::OnInitDialog() {
  CSolutionPage::OnInitDialog();
  m_pCategory = std::make_unique<CDlgControl>(IDC_SOLUTION_CATEGORY, CDlgControl::kComboBox, this);
  m_pCategory->Attach();
  m_pCategory->ResetContent();
  if (CSolutionAssistantSheet* sheet = SolutionSheetOf(this)) {
    const CStringArray& categories = sheet->GetCategories();
    for (int i = 0; i < categories.GetSize(); ++i) m_pCategory->AddString(categories.GetAt(i));
  }
  // The first category is selected and its text remembered together, so StoreCurrentCategory has
  // the right key before the user has changed anything.
  m_pCategory->SetValue(0);
  m_pCategory->GetComboItemText(0, m_CurrentCategory);
  return TRUE;
}

// Replaces the stored factors as a whole, so entries removed from the list vanish from the map
// too.
void CSolutionFactorsPage::StoreCurrentCategory() {
  CSolutionAssistantSheet* sheet = SolutionSheetOf(this);
  if (sheet == nullptr) return;
  CStringArray items;
  GetListItems(items);
  std::vector<CString>& stored = sheet->m_Factors[m_CurrentCategory];
  stored.clear();
  for (int i = 0; i < items.GetSize(); ++i) stored.push_back(items.GetAt(i));
}

void CSolutionFactorsPage::OnCategoryChanged() {
  if (m_pCategory == nullptr || m_pList == nullptr) return;
  // Must come before m_CurrentCategory changes, or the old category's entries would be filed under
  // the new one.
  StoreCurrentCategory();
  const int chosen = m_pCategory->GetValue();
  if (chosen < 0) return;
  m_pCategory->GetComboItemText(chosen, m_CurrentCategory);
  m_pList->ResetContent();
  CSolutionAssistantSheet* sheet = SolutionSheetOf(this);
  if (sheet == nullptr) return;
  const auto found = sheet->m_Factors.find(m_CurrentCategory);
  if (found == sheet->m_Factors.end()) return;
  for (const CString& factor : found->second) m_pList->AddString(factor);
}

LRESULT CSolutionFactorsPage::OnWizardNext() {
  // The category on show at Next has had no selection change to store it, so it is stored here.
  StoreCurrentCategory();
  return CSolutionPage::OnWizardNext();
}

// ---- Steps 3 and 4 ----

CSolutionBarriersPage::CSolutionBarriersPage()
    : CSolutionPage(IDD_SOLUTION_BARRIERS, IDC_SOLUTION_BARRIER_EDIT, IDC_SOLUTION_BARRIER_LIST) {}

CSolutionSolutionsPage::CSolutionSolutionsPage()
    : CSolutionPage(IDD_SOLUTION_SOLUTIONS, IDC_SOLUTION_SOLUTION_EDIT, IDC_SOLUTION_SOLUTION_LIST) {}

BOOL CSolutionSolutionsPage::OnSetActive() {
  const BOOL active = CSolutionPage::OnSetActive();
  // Posted messages arrive in order, so this replaces the Back and Next buttons that the base call
  // has just posted.
  SolutionPostButtons(this, PSWIZB_BACK | PSWIZB_FINISH);
  return active;
}

BOOL CSolutionSolutionsPage::OnWizardFinish() {
  // The lists are read while the pages' windows still exist; once the wizard has closed, the
  // controls are gone.
  if (CSolutionAssistantSheet* sheet = SolutionSheetOf(this)) sheet->CollectResults();
  return CSolutionPage::OnWizardFinish();
}

// ---- The sheet ----

CSolutionAssistantSheet::CSolutionAssistantSheet(CWnd* parent)
    : CPropertySheet(static_cast<LPCTSTR>(LoadText(IDS_SOLUTION_CAPTION)), parent),
      m_pGoalPage(std::make_unique<CMindwizStep1>(IDD_SOLUTION_GOAL)),
      m_pFactorsPage(std::make_unique<CSolutionFactorsPage>()),
      m_pBarriersPage(std::make_unique<CSolutionBarriersPage>()),
      m_pSolutionsPage(std::make_unique<CSolutionSolutionsPage>()) {
  // The categories are one string split at spaces, so a category name cannot itself contain a
  // space.
  SplitString(LoadText(IDS_SOLUTION_CATEGORIES), ' ', &m_Categories);
  // Indexing alone creates an empty factor list for the category, so one the user never opens
  // still has an entry.
  for (int i = 0; i < m_Categories.GetSize(); ++i) m_Factors[m_Categories.GetAt(i)];
  // The order of these calls is the order of the steps. The sheet's unique_ptr members keep
  // ownership of the pages.
  AddPage(m_pGoalPage.get());
  AddPage(m_pFactorsPage.get());
  AddPage(m_pBarriersPage.get());
  AddPage(m_pSolutionsPage.get());
  SetWizardMode();
}

CSolutionAssistantSheet::~CSolutionAssistantSheet() {
  // The window goes before the pages it shows.
  if (::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CSolutionAssistantSheet::PreTranslateMessage(MSG* msg) {
  // Enter in a list step adds its text rather than going to the next step.
  if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    CPropertyPage* active = GetActivePage();
    // The goal step is left out, so Enter there takes the ordinary path. A list step returns TRUE
    // only when the key was typed in its edit.
    if (active != nullptr && active != m_pGoalPage.get() && active->PreTranslateMessage(msg)) return TRUE;
  }
  return CPropertySheet::PreTranslateMessage(msg);
}

// The factors are not gathered here because their page has already stored them. The goal topic
// belongs to the sheet until TakeGoal releases it.
void CSolutionAssistantSheet::CollectResults() {
  m_pBarriersPage->GetListItems(m_Barriers);
  m_pSolutionsPage->GetListItems(m_Solutions);
  m_pGoalTopic.reset(m_pGoalPage->CreateCentralTheme());
}

// Works on clones, so the templates stay unchanged. The root gets one branch per category, and
// each branch one topic per factor: two categories with three and no factors make 1 + 2 + 3 = 6
// objects, all gathered in made.
CTopicTree* CSolutionAssistantSheet::BuildTopicTree() {
  CMapObject* root = typed_topics::CloneObject(FindBranchTemplate(kSolutionMasterName));
  if (root == nullptr) return nullptr;
  root->SetGroup(nullptr);
  typed_topics::SetText(root, LoadText(IDS_SITUATIONAL_ANALYSIS));
  typed_topics::ClearPins(root);
  CMapObjectArray made;
  made.Add(root);
  auto* tree = new CTopicTree(root);
  const CMapObject* mainTemplate = typed_topics::BranchTemplate(m_pDocument, true);
  const CMapObject* subTemplate = typed_topics::BranchTemplate(m_pDocument, false);
  CTopicTreeNode* rootNode = tree->GetRoot();
  for (int i = 0; i < m_Categories.GetSize(); ++i) {
    const CString category = m_Categories.GetAt(i);
    CMapObject* branch = typed_topics::CloneObject(mainTemplate);
    // A failed clone ends the loop, and the tree is returned with the branches built so far.
    if (branch == nullptr) break;
    typed_topics::SetText(branch, category);
    typed_topics::ApplyHyperlinkRule(branch, category);
    made.Add(branch);
    rootNode->AddChild(branch);
    // The new node is the last child: after the third branch the size is 3 and the index 2.
    CTopicTreeNode* branchNode = rootNode->GetChild(rootNode->GetSize() - 1);
    const auto found = m_Factors.find(category);
    if (found == m_Factors.end()) continue;
    for (const CString& factor : found->second) {
      CMapObject* topic = typed_topics::CloneObject(subTemplate);
      // Leaves only this category's factors; the outer loop goes on with the next category.
      if (topic == nullptr) break;
      typed_topics::SetText(topic, factor);
      typed_topics::ApplyHyperlinkRule(topic, factor);
      made.Add(topic);
      branchNode->AddChild(topic);
    }
  }
  // Done once at the end, when made holds every clone; without a document the fonts are not
  // merged.
  if (m_pDocument != nullptr) m_pDocument->MergeFonts(made, GetBranchesLibraryFonts());
  return tree;
}
