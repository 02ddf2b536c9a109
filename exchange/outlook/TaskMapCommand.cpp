/*
 * Takes the user from the options dialog to a finished map with one topic per selected task.
 * CreateMapFromTasks loads the tasks before it asks for a new document, so a cancelled or empty
 * run leaves no document behind. BuildTaskMap copies a central theme from a library file and a
 * branch template for each task, links the copies in a CTopicTree and lets the view generate the
 * map. After that it hangs a symbol and a note on the topics. When BuildTaskMap answers false, the
 * caller closes the new document.
 */
#include "exchange/outlook/TaskMapCommand.h"

#include <memory>
#include <new>
#include <vector>

#include "core/CDrawing.h"
#include "core/CMapStyle.h"
#include "core/ClipboardText.h"
#include "core/ElementTypes.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "exchange/outlook/COutlookImportDialog.h"
#include "exchange/outlook/COutlookTask.h"
#include "exchange/outlook/TaskTexts.h"
#include "libraries/CBuiltInLibraries.h"
#include "libraries/CShapeLibrary.h"
#include "mapstructure/BuiltInLibraries.h"
#include "mapstructure/CMapOperations.h"
#include "mapstructure/CTopicTree.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Locale.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "resources/resource.h"
#include "view/mapview/CPlexarView.h"
#include "view/mapview/CSelectionList.h"

namespace {

constexpr int kTaskMapCentralTheme = 1;
constexpr int kTaskSymbol = 22;
constexpr char kTaskThemeLibrary[] = "\\ZuduDaze\\0.pxl";

// Turns a failed copy into null, whether Clone threw a framework exception or ran out of memory,
// so callers have one case to test. A null master gives null as well.
CMapObject* CloneTaskObject(const CMapObject* master) {
  if (master == nullptr) return nullptr;
  try {
    return master->Clone();
  } catch (CException& e) {
    e.Delete();
  } catch (const std::bad_alloc&) {
  }
  return nullptr;
}

void ReportLibraryProblem(const CString& name) {
  ShowPrompt(LoadText(IDS_CANT_LOAD_LIBRARY) + " " + name, CString(), MB_OK | MB_ICONEXCLAMATION);
}

// Does nothing when the object's first text block is missing or is not a CTextBlock; the object
// then keeps the text it was copied with.
void SetTaskTopicText(CMapObject* object, const CString& text, const BYTE* charset) {
  if (auto* block = dynamic_cast<CTextBlock*>(object->GetTextBlock(0))) block->SetText(text, charset, nullptr);
}

// Compares pointers among the direct members and does not look into nested groups.
bool IsTopicMember(const CMapObject* group, const CMapObject* object) {
  if (group == nullptr) return false;
  for (int i = 0; i < group->GetMemberCount(); ++i)
    if (group->GetMember(i) == object) return true;
  return false;
}

// The tasks the options ask for; false when the list could not be read to
// its end.
bool LoadTasks(COutlookTaskList& tasks, const COutlookImportDialog& dialog) {
  const bool completed = dialog.m_bIncludeCompleted != FALSE;
  // A mode outside 1 to 3 loads all tasks, the same fallback that COutlookTaskList::Load has.
  switch (dialog.m_nMode) {
    case 1: return tasks.LoadByStartDate(dialog.m_dtDate, completed);
    case 2: return tasks.LoadByDueDate(dialog.m_dtDate, completed);
    case 3: return tasks.LoadByPriority(dialog.m_nPriority, completed);
    default: return tasks.LoadAll(completed);
  }
}

// Builds the map of tasks on the view's page; false when the document is
// to be closed (the user has been told why).
bool BuildTaskMap(CPlexarView& view, const COutlookTaskList& tasks, const CString& programFolder) {
  CPlexarDoc* document = view.GetDocument();
  if (document == nullptr) return false;

  // The new document's own central theme makes way for the tasks' one.
  view.SelectAllObjects();
  // The themes are gathered before one is deleted, so the walk over the selection does not depend
  // on what DeleteObject does to it.
  std::vector<CMapObject*> themes;
  CSelectionList* selection = view.GetSelection();
  for (int i = 0; i < selection->GetSize(); ++i) {
    CMapObject* object = selection->GetAt(i)->m_pObject;
    if (object != nullptr && object->GetElementType() == kTaskMapCentralTheme) themes.push_back(object);
  }
  // Nothing has to be put back if a later step fails, because the caller then closes the document.
  for (CMapObject* theme : themes) view.DeleteObject(theme, 0);
  view.ClearSelection(-1);

  CString folder = programFolder;
  // kTaskThemeLibrary begins with a separator, so trailing ones are cut here: a folder ending in
  // two backslashes loses both. A folder of one character is left as it is.
  while (folder.GetLength() > 1 && (folder.Right(1) == "/" || folder.Right(1) == "\\"))
    folder = folder.Left(folder.GetLength() - 1);
  const CString libraryPath = folder + kTaskThemeLibrary;
  auto library = std::make_unique<CShapeLibrary>();
  library->Init();
  int loaded = 0;
  try {
    loaded = library->LoadFromFile(libraryPath);
  } catch (CException& e) {
    e.Delete();
    ReportLibraryProblem("0.pxl");
    return false;
  }
  if (!loaded) return false;  // the library has told the user
  CLibraryItem* first = library->GetItem(0);
  if (first == nullptr || first->GetObject() == nullptr) {
    ReportLibraryProblem("0.pxl");
    return false;
  }
  const char* masterName = element_type::BranchMasterName(document->m_Drawing.GetMapStyle().GetTopicMaster());
  const CMapObject* topicMaster = masterName != nullptr ? FindBranchTemplate(masterName) : nullptr;
  if (topicMaster == nullptr && tasks.GetSize() > 0) {
    ReportLibraryProblem(CBuiltInLibraries::BranchesFileName);
    return false;
  }

  // The map gets a copy, since the library and its items last only as long as this function.
  std::unique_ptr<CMapObject> theme(CloneTaskObject(first->GetObject()));
  if (theme == nullptr) {
    ShowPrompt(LoadText(IDS_OUT_OF_MEMORY), CString(), MB_OK);
    return false;
  }
  BYTE charset = 0;
  GetLocaleCharset(GetUserDefaultLCID(), charset);
  {
    CMapObjectArray themeOnly;
    themeOnly.Add(theme.get());
    // The merge needs the library's font table, so it must run while library is still alive.
    document->MergeFonts(themeOnly, &library->m_FontTable);
  }
  theme->SetElementType(kTaskMapCentralTheme);
  SetTaskTopicText(theme.get(), LoadText(IDS_TASKS_CENTRAL_THEME), &charset);

  // The smart pointers hold the topics until the map takes them; if a later copy fails, the return
  // frees the theme and the topics made so far.
  std::vector<std::unique_ptr<CMapObject>> topics;
  for (int i = 0; i < tasks.GetSize(); ++i) {
    std::unique_ptr<CMapObject> topic(CloneTaskObject(topicMaster));
    if (topic == nullptr) {
      ShowPrompt(LoadText(IDS_OUT_OF_MEMORY), CString(), MB_OK);
      return false;
    }
    SetTaskTopicText(topic.get(), tasks.GetAt(i)->m_strSubject, nullptr);
    topics.push_back(std::move(topic));
  }
  auto tree = std::make_unique<CTopicTree>(theme.get());
  // The tree holds plain pointers to the objects. Children are added in task order, and the symbol
  // loop below relies on that order.
  for (auto& topic : topics) tree->GetRoot()->AddChild(topic.get());
  if (!topics.empty()) {
    CMapObjectArray topicObjects;
    for (auto& topic : topics) topicObjects.Add(topic.get());
    document->MergeFonts(topicObjects, GetBranchesLibraryFonts());
  }

  view.ClearPage();
  // The generated map owns the objects from here on.
  theme.release();
  for (auto& topic : topics) topic.release();
  view.GenerateMap(tree.get(), 1);

  CMapOperations* operations = view.GetMapOperations();
  if (operations != nullptr) operations->SetPageContext(view.m_pPageContext);
  // Child i of the root is the topic of task i, so this loop must run over the same unchanged list
  // as the one that made the topics.
  for (int i = 0; i < tasks.GetSize(); ++i) {
    auto* topic = static_cast<CMapObject*>(tree->GetRoot()->GetChild(i)->GetPayload());
    const COutlookTask& task = *tasks.GetAt(i);
    CMapObject* body = topic->GetTopicBody();
    // A topic without a separate body takes the symbol itself.
    if (body == nullptr) body = topic;
    if (operations != nullptr) {
      // Null when the symbol template is missing or cannot be copied; the topic then goes without
      // a symbol but still gets its note.
      if (CMapObject* symbol = CloneTaskObject(GetSymbolTemplate(kTaskSymbol))) {
        symbol->SetElementType(kTaskSymbol);
        symbol->SetExtra(&CMapObjectExtras::m_DblClickText, FormatTaskSummary(task));
        operations->AddSymbol(symbol, body, 0);
        // Membership in the body tells whether AddSymbol took the symbol. One that was not taken
        // still belongs to this function and is deleted.
        if (IsTopicMember(body, symbol)) {
          symbol->UpdateHandleState();
        } else {
          delete symbol;
        }
        view.InvalidateView();
      }
    }
    topic->SetExtra(&CMapObjectExtras::m_Description, FormatTaskNotes(task));
  }
  return true;
}

}  // namespace

bool IsTaskListAvailable() {
  ITaskSource* source = GetTaskSource();
  return source != nullptr && source->IsAvailable();
}

void CreateMapFromTasks(CWnd* parent, const std::function<CDocument*()>& newDocument, const CString& programFolder) {
  COutlookImportDialog dialog(parent);
  // The array index is the priority number used by m_nPriority and the task source: 0 low, 1
  // normal, 2 high.
  dialog.m_strPriority[0] = LoadText(IDS_TASK_PRIORITY_LOW);
  dialog.m_strPriority[1] = LoadText(IDS_TASK_PRIORITY_NORMAL);
  dialog.m_strPriority[2] = LoadText(IDS_TASK_PRIORITY_HIGH);
  if (dialog.DoModal() != IDOK) return;

  COutlookTaskList tasks;
  // A list that stopped half-way is said to be so; the map shows what came.
  const bool incomplete = !LoadTasks(tasks, dialog);
  // Five items with none of the chosen priority give the message that none matched; a source that
  // yielded no item gives the one that no tasks were found. The message about an incomplete list
  // is shown only when some tasks came through.
  if (tasks.GetSize() == 0) {
    ShowPrompt(LoadText(tasks.NothingSeen() ? IDS_TASKS_NOT_FOUND : IDS_TASKS_NONE_MATCHED), CString(), MB_OK);
    return;
  }
  if (incomplete) ShowPrompt(LoadText(IDS_TASKS_INCOMPLETE), CString(), MB_OK | MB_ICONEXCLAMATION);

  CDocument* made = newDocument ? newDocument() : nullptr;
  auto* document = dynamic_cast<CPlexarDoc*>(made);
  if (document == nullptr) return;
  auto* view = dynamic_cast<CPlexarView*>(document->GetFirstMapView());
  // A document without a map view is closed in the same way as one whose map could not be built.
  if (view == nullptr || !BuildTaskMap(*view, tasks, programFolder)) document->OnCloseDocument();
}
