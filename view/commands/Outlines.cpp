// Export to Outline and the maps built from indented and numbered outline
// texts: the text is read into a list of topics (OutlineParser.cpp), each
// topic becomes a copy of its master, and the tree of copies is handed to
// the map generator on a cleared page.
#include <memory>
#include <vector>

#include "core/CDrawing.h"
#include "core/CMapStyle.h"
#include "core/ClipboardText.h"
#include "core/ElementTypes.h"
#include "core/PathsAndLinks.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "libraries/CShapeLibrary.h"
#include "mapstructure/BuiltInLibraries.h"
#include "mapstructure/CMapOperations.h"
#include "mapstructure/CTopicTree.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/LinkAddressRules.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/AppInfo.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Locale.h"
#include "platform/base/Paths.h"
#include "platform/ui/CCmdUI.h"
#include "resources/resource.h"
#include "view/commands/OutlineParser.h"
#include "view/mapview/CPlexarView.h"

namespace {

constexpr int kOutlinesCentralTheme = 1;
// Below the program's folder.
constexpr char kThemeLibrary[] = "\\ZuduDaze\\0.pxl";

CString ThemeLibraryPath() {
  CString folder = PathFromNative(AfxGetModuleFolder().c_str());
  while (folder.GetLength() > 1 && (folder.Right(1) == "/" || folder.Right(1) == "\\"))
    folder = folder.Left(folder.GetLength() - 1);
  return folder + kThemeLibrary;
}

COutlineMarkers OutlineMarkers() {
  return {">>" + LoadText(IDS_OUTLINE_NOTE_MARKER) + " ", ">>" + LoadText(IDS_OUTLINE_LINK_MARKER) + " "};
}

void ReportMissingMaster(const char* name) {
  CString text = LoadText(IDS_OUTLINE_MASTER_MISSING);
  text.Replace("%1", name != nullptr ? name : "?");
  ShowPrompt(text, CString(), MB_ICONEXCLAMATION);
}

CMapObject* CloneOrNull(const CMapObject* master) {
  try {
    return master->Clone();
  } catch (CException& e) {
    e.Delete();
  } catch (const std::bad_alloc&) {
  }
  return nullptr;
}

// The master of the central theme: the document's own theme, or the first
// item of the theme library, which is kept as long as the master is used.
struct CThemeMaster {
  std::unique_ptr<CShapeLibrary> library;
  const CMapObject* object = nullptr;
};

CThemeMaster FindThemeMaster(CPlexarDoc* document) {
  CThemeMaster master;
  master.object = document->FindCentralTheme();
  if (master.object != nullptr) return master;
  master.library = std::make_unique<CShapeLibrary>();
  // A library that cannot be read has told the user so.
  int loaded = 0;
  try {
    loaded = master.library->LoadFromFile(ThemeLibraryPath());
  } catch (CFileException& e) {
    // A file that cannot be opened is reported as one that cannot be read.
    e.Delete();
    CString text = LoadText(IDS_CANT_LOAD_LIBRARY);
    text += " ";
    text += PathFileName(ThemeLibraryPath());
    ShowPrompt(text, CString(), MB_ICONEXCLAMATION);
  }
  if (!loaded) return master;
  CLibraryItem* item = master.library->GetItem(0);
  master.object = item != nullptr ? item->GetObject() : nullptr;
  if (master.object == nullptr) {
    CString text = LoadText(IDS_CANT_LOAD_LIBRARY);
    text += " ";
    text += PathFileName(ThemeLibraryPath());
    ShowPrompt(text, CString(), MB_ICONEXCLAMATION);
  }
  return master;
}

void SetTopicText(CMapObject* object, const CString& text, BYTE charset) {
  if (auto* block = dynamic_cast<CTextBlock*>(object->GetTextBlock(0))) block->SetText(text, &charset, nullptr);
}

// Nodes in pre-order without recursion: parents before their children.
std::vector<CTopicTreeNode*> NodesOf(CTopicTree* tree) {
  std::vector<CTopicTreeNode*> nodes;
  std::vector<CTopicTreeNode*> pending{tree->GetRoot()};
  while (!pending.empty()) {
    CTopicTreeNode* node = pending.back();
    pending.pop_back();
    nodes.push_back(node);
    for (int i = node->GetSize() - 1; i >= 0; --i) pending.push_back(node->GetChild(i));
  }
  return nodes;
}

// The new map replaces what the page held; the topics' texts name fonts of
// the Branches library's table.
void GenerateOutlineMap(CPlexarView& view, CTopicTree& tree) {
  view.ClearPage();
  CMapObjectArray topics;
  for (CTopicTreeNode* node : NodesOf(&tree))
    if (node != tree.GetRoot()) topics.Add(static_cast<CMapObject*>(node->GetPayload()));
  view.GetDocument()->MergeFonts(topics, GetBranchesLibraryFonts());
  view.GenerateMap(&tree, 1);
}

}  // namespace

// ---- Export to Outline ----

void CPlexarView::OnExportOutline() {
  CMapObject* theme = nullptr;
  for (int i = 0; m_pRootGroup != nullptr && i < m_pRootGroup->GetMemberCount() && theme == nullptr; ++i) {
    CMapObject* member = m_pRootGroup->GetMember(i);
    if (member != nullptr && member->GetElementType() == kOutlinesCentralTheme) theme = member;
  }
  if (theme == nullptr) {
    ShowPrompt(LoadText(IDS_NO_CENTRAL_IMAGE), CString(), MB_ICONEXCLAMATION);
    return;
  }
  CMapOperations* operations = GetMapOperations();
  if (operations == nullptr) return;
  // The theme only shows there is a map: the outline is the whole
  // document's, page by page.
  operations->SetPageContext(m_pPageContext);
  operations->ExportOutline(nullptr);
}

void CPlexarView::OnUpdateExportOutline(CCmdUI* cmdUI) { cmdUI->Enable(GetMapOperations() != nullptr); }

// ---- Maps from text ----

void CPlexarView::DeleteTreeObjects(CTopicTree* tree) {
  if (tree == nullptr) return;
  for (CTopicTreeNode* node : NodesOf(tree)) delete static_cast<CMapObject*>(node->GetPayload());
}

std::unique_ptr<CTopicTree> CPlexarView::MakeOutlineTree(const std::vector<COutlineEntry>& entries) {
  CPlexarDoc* document = GetDocument();
  if (entries.empty() || document == nullptr) return nullptr;

  CThemeMaster theme = FindThemeMaster(document);
  if (theme.object == nullptr) return nullptr;
  const CMapStyle& style = document->m_Drawing.GetMapStyle();
  const char* mainName = element_type::BranchMasterName(style.GetTopicMaster());
  const char* subName = element_type::BranchMasterName(style.GetSubTopicMaster());
  const CMapObject* mainMaster = mainName != nullptr ? FindBranchTemplate(mainName) : nullptr;
  const CMapObject* subMaster = subName != nullptr ? FindBranchTemplate(subName) : nullptr;
  bool needsSub = false;
  for (const COutlineEntry& entry : entries) needsSub = needsSub || entry.m_Level > 1;
  if (entries.size() > 1 && mainMaster == nullptr) {
    ReportMissingMaster(mainName);
    return nullptr;
  }
  if (needsSub && subMaster == nullptr) {
    ReportMissingMaster(subName);
    return nullptr;
  }

  BYTE charset = 0;
  GetLocaleCharset(GetUserDefaultLCID(), charset);
  std::vector<std::unique_ptr<CMapObject>> objects;
  objects.reserve(entries.size());
  for (const COutlineEntry& entry : entries) {
    const CMapObject* master = entry.m_Level == 0 ? theme.object : entry.m_Level == 1 ? mainMaster : subMaster;
    std::unique_ptr<CMapObject> object(CloneOrNull(master));
    if (object == nullptr) {
      ShowPrompt(LoadText(IDS_OUT_OF_MEMORY), CString(), MB_ICONEXCLAMATION);
      return nullptr;
    }
    if (entry.m_Level == 0) {
      // The theme copied from the document's own keeps none of its link.
      object->SetElementType(kOutlinesCentralTheme);
      delete object->m_pHyperlink;
      object->m_pHyperlink = nullptr;
    }
    SetTopicText(object.get(), entry.m_Text, charset);
    object->SetExtra(&CMapObjectExtras::m_Description, entry.m_Note);
    if (!entry.m_Link.IsEmpty()) object->SetHyperlinkFromText(entry.m_Link, kLinkKindNone);
    objects.push_back(std::move(object));
  }

  auto tree = std::make_unique<CTopicTree>(objects[0].get());
  std::vector<CTopicTreeNode*> nodes(entries.size(), nullptr);
  nodes[0] = tree->GetRoot();
  for (size_t i = 1; i < entries.size(); ++i) {
    CTopicTreeNode* parent = nodes[static_cast<size_t>(entries[i].m_Parent)];
    parent->AddChild(objects[i].get());
    nodes[i] = parent->GetChild(parent->GetSize() - 1);
  }
  // The library theme's texts name fonts of the library's table.
  if (theme.library != nullptr) {
    CMapObjectArray themeOnly;
    themeOnly.Add(objects[0].get());
    document->MergeFonts(themeOnly, &theme.library->m_FontTable);
  }
  for (std::unique_ptr<CMapObject>& object : objects) object.release();
  return tree;
}

void CPlexarView::BuildMapFromIndentedText(const CString& text) {
  if (m_pEditedShape != nullptr) EndTextEdit(TRUE, TRUE);
  std::unique_ptr<CTopicTree> tree = MakeOutlineTree(ParseIndentedOutline(text, OutlineMarkers()));
  if (tree != nullptr) GenerateOutlineMap(*this, *tree);
}

BOOL CPlexarView::BuildMapFromNumberedText(const CString& text) {
  std::vector<COutlineEntry> entries;
  if (!ParseNumberedOutline(text, OutlineMarkers(), entries)) return FALSE;
  if (m_pEditedShape != nullptr) EndTextEdit(TRUE, TRUE);
  std::unique_ptr<CTopicTree> tree = MakeOutlineTree(entries);
  if (tree == nullptr) return TRUE;
  if (tree->GetRoot()->GetSize() > 0) GetDocument()->m_Drawing.SetAutoNumbering(true);
  GenerateOutlineMap(*this, *tree);
  return TRUE;
}
