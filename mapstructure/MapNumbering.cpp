// Sort Branches, and the automatic numbering that puts "1", "1.2",
// "1.2.3" ... on every topic of every page or takes it away again.
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/PageUndoRecords.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "mapstructure/BuiltInLibraries.h"
#include "mapstructure/CMapOperations.h"
#include "mapstructure/CScaledProgress.h"
#include "mapstructure/CSortOptions.h"
#include "mapstructure/IMapCommandHost.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "platform/base/IProgressStepper.h"
#include "platform/base/IPrompt.h"
#include "resources/resource.h"

namespace {

// Holds the host without owning it: nothing here deletes it. It stays null until SetMapCommandHost
// is called, so callers of GetMapCommandHost test for null.
IMapCommandHost* g_host = nullptr;

// Actions join the open step only while the undo list records.
void Record(CPlexarDoc& document, std::unique_ptr<CUndoAction> action) {
  CUndoList* list = document.m_Drawing.GetUndoList();
  // Returning here destroys the action, so a change made with no open step, or while the list is
  // not recording, leaves nothing to undo. Callers therefore open the step with BeginOperation
  // first when they want the change recorded.
  if (list == nullptr || list->GetOpenStep() == nullptr || !list->IsRecording()) return;
  document.AddUndoAction(std::move(action));
}

// The central themes among the members of a root group, in member order.
std::vector<CMapObject*> CentralThemesOf(CMapObject* root) {
  std::vector<CMapObject*> themes;
  // A null root skips the loop and gives an empty list, which callers treat as nothing to do.
  for (int i = 0; root != nullptr && i < root->GetMemberCount(); ++i)
    if (CMapObject* member = root->GetMember(i); member != nullptr && member->GetElementType() == 1)
      themes.push_back(member);
  return themes;
}

// Every object of the subtree under theme, the theme included, with its
// children in their present order.
std::vector<std::pair<CMapObject*, std::vector<CMapObject*>>> ChildOrders(CMapObject* theme) {
  std::vector<std::pair<CMapObject*, std::vector<CMapObject*>>> orders;
  std::vector<CMapObject*> pending{theme};
  std::unordered_set<const CMapObject*> seen;
  while (!pending.empty()) {
    CMapObject* object = pending.back();
    pending.pop_back();
    // The seen set ends the walk if a child list leads back to an object already visited, and it
    // keeps an object from being listed twice.
    if (object == nullptr || !seen.insert(object).second) continue;
    const CMapObjectArray& children = object->m_Children;
    // The children are copied, not referenced, because SortChildTopics rewrites the same arrays in
    // place and the old order would otherwise be lost.
    orders.emplace_back(object, std::vector<CMapObject*>(children.GetData(), children.GetData() + children.GetSize()));
    // Pushing from last to first makes the first child come off the stack first. A theme with
    // branches A and B, where A has child C, is listed as theme, A, C, B.
    for (int i = children.GetSize() - 1; i >= 0; --i) pending.push_back(children[i]);
  }
  return orders;
}

// Compares object identity position by position, so two topics with equal text that changed places
// still count as a new order.
bool SameOrder(const std::vector<CMapObject*>& before, const CMapObjectArray& now) {
  if (static_cast<int>(before.size()) != now.GetSize()) return false;
  for (int i = 0; i < now.GetSize(); ++i)
    if (before[static_cast<size_t>(i)] != now[i]) return false;
  return true;
}

// The page context of the first page's root group, and the page it shows.
struct FirstContext {
  // Reads the current page at construction, so it has to be created before a loop moves the
  // context to other pages. With no pages, no root group or no context, both pointers stay null
  // and PutBack does nothing.
  explicit FirstContext(CDrawing& drawing) {
    CMapPage* first = drawing.GetPageCount() > 0 ? drawing.GetPage(0) : nullptr;
    CMapObject* root = first != nullptr ? first->GetRootGroup() : nullptr;
    context = root != nullptr ? root->GetPageContext() : nullptr;
    page = context != nullptr ? context->GetCurrentPage() : nullptr;
  }
  void PutBack() const {
    if (context != nullptr && page != nullptr) context->SetCurrentPage(page);
  }
  CPageContext* context = nullptr;
  CMapPage* page = nullptr;
};

}  // namespace

// Returns the previous host so that a caller can install another for a while and then put the
// first one back.
IMapCommandHost* SetMapCommandHost(IMapCommandHost* host) {
  IMapCommandHost* previous = g_host;
  g_host = host;
  return previous;
}

IMapCommandHost* GetMapCommandHost() { return g_host; }

// ---- Sort Branches ----

int CMapOperations::SortBranches() {
  IMapCommandHost* host = GetMapCommandHost();
  if (host != nullptr) host->EndActiveTextEdit(m_pDocument);

  CSortOptions& programOptions = GetSortOptions();
  // The dialog edits a copy, so cancelling leaves the program's options as they were. Accepting
  // stores the copy, which then also serves the next sort.
  CSortOptions chosen = programOptions;
  const IMapCommandHost::SortDialogResult answer =
      host != nullptr ? host->RunSortBranchesDialog(chosen) : IMapCommandHost::SortDialogNotCreated;
  // A missing host counts as a dialog that could not be created and ends in the same message.
  if (answer == IMapCommandHost::SortDialogNotCreated) {
    CString message;
    message.LoadString(IDS_OUT_OF_MEMORY);
    ShowPrompt(message, CString(), MB_ICONEXCLAMATION);
    return 0;
  }
  if (answer != IMapCommandHost::SortDialogAccepted) return 0;
  programOptions = chosen;

  // The themes of the active map view's page, else of the outline's root.
  CMapObject* root = nullptr;
  // Stays null when the themes come from the outline; the pending layout near the end runs only
  // for a map view that has a context.
  CPageContext* viewContext = nullptr;
  if (IDocMapView* view = m_pDocument->GetActiveMapView()) {
    viewContext = view->GetPageContext();
    CMapPage* page = viewContext != nullptr ? viewContext->GetCurrentPage() : nullptr;
    root = page != nullptr ? page->GetRootGroup() : view->GetShownObject();
  } else if (host != nullptr) {
    root = host->GetActiveOutlineRoot(m_pDocument);
  }
  const std::vector<CMapObject*> themes = CentralThemesOf(root);
  if (themes.empty()) return 0;

  // Opened only after every early return above, so a cancelled dialog or an empty map leaves no
  // open step. A false result means no EndOperation is owed.
  if (!BeginOperation(&root, 1, true)) return 0;
  CString progressText;
  progressText.LoadString(IDS_UNDO_SORT_BRANCHES);
  progressText += "...";
  for (CMapObject* theme : themes) {
    // The order of every level may change, and the arrangement's recorded
    // moves alone would not bring it back on Undo.
    const auto before = ChildOrders(theme);
    // The theme's own branches are sorted whatever the options say; deeper levels only with
    // allLevels. The result counts one plus the number of children for each topic visited: a theme
    // with three childless branches gives 4 + 1 + 1 + 1 = 7, which becomes the scale of the
    // progress display.
    const int steps = SortChildTopics(theme, programOptions, 1);
    for (const auto& [object, order] : before) {
      // Levels that kept their order get no undo record, so sorting branches that are already in
      // order adds none.
      if (SameOrder(order, object->m_Children)) continue;
      auto record = std::make_unique<CChildOrderUndoRecord>();
      for (CMapObject* child : order) record->m_Children.Add(child);
      Record(*m_pDocument, std::make_unique<CUndoAction>(UndoChildOrder, object, std::move(record)));
    }
    std::unique_ptr<IProgressStepper> window = OpenProgressWindow(nullptr);
    std::unique_ptr<CScaledProgress> progress;
    if (window != nullptr) {
      progress = std::make_unique<CScaledProgress>(window.get(), steps);
      progress->SetText(progressText);
    }
    // Runs with a null progress when no window could be opened; the arrangement itself goes ahead.
    ArrangeSortedTheme(theme, progress.get(), programOptions);
  }
  Record(*m_pDocument, std::make_unique<CUndoAction>(UndoKindStepName, nullptr, IDS_UNDO_SORT_BRANCHES));
  if (viewContext != nullptr && m_pPageContext != nullptr) {
    // Has to happen before EndOperation, which clears m_pPageContext and puts the saved page back.
    m_pPageContext->SetPendingLayout(root);
    if (CMapPage* page = m_pPageContext->GetCurrentPage()) page->ApplyPendingUpdates();
  }
  m_pDocument->UpdateAllScrollBars();
  EndOperation(1, 0, 1);
  return 1;
}

// ---- Automatic numbering ----

const CMapObject* CMapOperations::GetAutoNumberTemplate() { return FindBranchTemplate("AutoNumber"); }

void CMapOperations::UpdateAutoNumbering(int recordUndo) {
  // Without the template nothing is numbered, and the drawing's numbering flag keeps its value.
  if (GetAutoNumberTemplate() == nullptr) return;
  // The recorded action is the opposite of the one performed: inserting numbers records their
  // removal, and RemoveAutoNumbering records the insertion. It names no object because the change
  // covers the whole drawing.
  if (recordUndo) Record(*m_pDocument, std::make_unique<CUndoAction>(UndoRemoveAutoNumbers, nullptr));
  CDrawing& drawing = m_pDocument->m_Drawing;
  const FirstContext first(drawing);
  for (int i = 0; i < drawing.GetPageCount(); ++i) {
    CMapPage* page = drawing.GetPage(i);
    CMapObject* root = page != nullptr ? page->GetRootGroup() : nullptr;
    if (root == nullptr) continue;
    if (first.context != nullptr) {
      // The first page's context is moved from page to page for the whole loop, so PutBack must
      // run after the last page.
      first.context->SetCurrentPage(page);
      m_pDocument->PreparePage(page, first.context);
    }
    // Numbering starts afresh at each central theme, at level 0 with an empty prefix.
    for (CMapObject* theme : CentralThemesOf(root)) theme->ApplyAutoNumbering(this, 0, CString());
  }
  first.PutBack();
  drawing.SetAutoNumbering(true);
}

void CMapOperations::RemoveAutoNumbering(int recordUndo) {
  if (recordUndo) Record(*m_pDocument, std::make_unique<CUndoAction>(UndoInsertAutoNumbers, nullptr));
  CDrawing& drawing = m_pDocument->m_Drawing;
  const FirstContext first(drawing);
  // Detaching the marks reaches the page through the controller's context;
  // the caller's own (none outside an operation) comes back at the end.
  CPageContext* const callersContext = m_pPageContext;
  for (int i = 0; i < drawing.GetPageCount(); ++i) {
    CMapPage* page = drawing.GetPage(i);
    CMapObject* root = page != nullptr ? page->GetRootGroup() : nullptr;
    if (root == nullptr) continue;
    if (first.context != nullptr) {
      first.context->SetCurrentPage(page);
      m_pDocument->PreparePage(page, first.context);
    }
    // Set anew for each page from its own root group.
    m_pPageContext = root->GetPageContext();
    // Last theme first: the reverse of the order numbering walks them (see
    // CMapObject::RemoveAutoNumbering).
    const std::vector<CMapObject*> themes = CentralThemesOf(root);
    for (auto it = themes.rbegin(); it != themes.rend(); ++it) (*it)->RemoveAutoNumbering(this);
  }
  m_pPageContext = callersContext;
  first.PutBack();
  drawing.SetAutoNumbering(false);
}
