// The import builders of map objects: making or finding the object of a
// Shape element by the ids the file gives per page, and its transform, end
// points, glue, display flags and layer.
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/CCharRun.h"
#include "core/CDrawing.h"
#include "core/CParaRun.h"
#include "core/CMapPage.h"
#include "core/CReferenceRegistry.h"
#include "core/CellStates.h"
#include "document/CPlexarDoc.h"
#include "libraries/CShapeLibrary.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Paths.h"
#include "app/controls/PlexarApplication.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/group/CGroupObject.h"
#include "objects/guide/CGuideObject.h"
#include "objects/oleobject/COleObject.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/picture/CVectorPictureObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "resources/resource.h"
#include "xml/reader/CXmlImportBuilder.h"
#include "xml/writer/XmlExceptions.h"

namespace {

// The highest layer index an object can be on.
constexpr int kXmlLastLayer = 9;

CMapObject* MakeXmlImportObject(int kind) {
  switch (kind) {
    case XmlKindGroup:
      return new CGroupObject;
    case XmlKindShape:
      return new CShapeObject;
    case XmlKindRasterPicture:
      return new CRasterPictureObject;
    case XmlKindGuide:
      return new CGuideObject;
    case XmlKindSmartConnector: {
      // Only smart connectors are written with a connector's type; the
      // others come back as shapes.
      auto* connector = new CConnectorObject;
      connector->SetSmart(1);
      return connector;
    }
    case XmlKindOleObject:
      return new COleObject;
    case XmlKindVectorPicture:
      return new CVectorPictureObject;
    default:
      return nullptr;
  }
}

// Numbers the children of group by their index, those of inner groups
// inside them when descend is set; answers how many it numbered.
int AssignXmlChildPositions(CMapObject* group, bool descend) {
  int numbered = 0;
  for (int index = 0; index < group->GetMemberCount(); ++index) {
    CMapObject* child = group->GetMember(index);
    if (child == nullptr) continue;
    if (descend && dynamic_cast<CGroupObject*>(child) != nullptr) {
      numbered += AssignXmlChildPositions(child, true);
    } else {
      child->SetExtra(&CMapObjectExtras::m_ImportIndex, index);
      ++numbered;
    }
  }
  return numbered;
}

// A text block the file fills needs a run of each kind to fill: the
// Character and Paragraph elements change the first runs.
void GiveXmlFirstRuns(CMapObject* object) {
  auto* shape = dynamic_cast<CShapeObject*>(object);
  CTextBlock* block = shape != nullptr ? shape->m_TextBlock : nullptr;
  if (block == nullptr) return;
  if (block->m_Character.GetSize() == 0) {
    auto* run = new CCharRun;
    run->Font.SetValue(0);
    run->Size.SetValue(10);
    run->Style.SetValue(0);
    run->Color.SetValue(0);
    block->m_Character.Add(run);
  }
  if (block->m_Paragraf.GetSize() == 0) {
    auto* run = new CParaRun;
    for (CDoubleCell* cell : {&run->LeftInd, &run->RightInd, &run->FirstInd, &run->HeightValue1, &run->HeightValue2})
      cell->SetDouble(0.0);
    block->m_Paragraf.Add(run);
  }
}

// A formula the file gave, then the value unless the cell is guarded.
void SetXmlImportCell(CCell& cell, const CXmlCellInput& input) {
  if (!input.formula.IsEmpty()) cell.SetFormula(input.formula);
  if (input.value != XmlNotGivenReal) cell_states::SetUnlessGuarded(cell, input.value);
}

void CollectXmlObjects(CMapObject* object, std::vector<CMapObject*>& objects) {
  for (int index = 0; index < object->GetMemberCount(); ++index) {
    CMapObject* child = object->GetMember(index);
    if (child == nullptr) continue;
    objects.push_back(child);
    CollectXmlObjects(child, objects);
  }
}

}  // namespace

int CXmlImportBuilder::CurrentPageIndex() const {
  if (m_State.document == nullptr || m_State.currentPage == nullptr) return 0;
  CDrawing& drawing = m_State.document->m_Drawing;
  for (int position = 0; position < drawing.GetPageCount(); ++position) {
    if (drawing.GetPage(position) == m_State.currentPage) return position;
  }
  return 0;
}

CMapObject* CXmlImportBuilder::CurrentParent() const {
  CMapObject* parent = m_State.currentContainer;
  if (m_State.mergeMode != 0 && m_State.currentObject != nullptr && m_State.currentObject != parent &&
      m_State.currentObject->GetOwningGroup() != nullptr) {
    parent = m_State.currentObject->GetOwningGroup();
  }
  return parent;
}

int CXmlImportBuilder::NextFreeImportId() {
  const auto page = static_cast<std::size_t>(CurrentPageIndex());
  if (m_State.pageHighestId.size() <= page) m_State.pageHighestId.resize(page + 1, 0);
  return ++m_State.pageHighestId[page];
}

CMapObject* CXmlImportBuilder::FindImportedObject(int id) const {
  const auto page = static_cast<std::size_t>(CurrentPageIndex());
  if (page >= m_State.pageObjectIds.size()) return nullptr;
  const std::unordered_map<int, CMapObject*>& ids = m_State.pageObjectIds[page];
  const auto hit = ids.find(id);
  return hit != ids.end() ? hit->second : nullptr;
}

void CXmlImportBuilder::EnsureImportPage(std::size_t page) {
  if (m_State.pageObjects.size() <= page) m_State.pageObjects.resize(page + 1);
  if (m_State.pageObjectIds.size() <= page) m_State.pageObjectIds.resize(page + 1);
  if (m_State.pageDefinedIds.size() <= page) m_State.pageDefinedIds.resize(page + 1);
  if (m_State.pageHighestId.size() <= page) m_State.pageHighestId.resize(page + 1, 0);
}

void CXmlImportBuilder::SetImportedObjectId(CMapObject* object, int id) {
  const auto page = static_cast<std::size_t>(CurrentPageIndex());
  EnsureImportPage(page);
  std::unordered_map<int, CMapObject*>& ids = m_State.pageObjectIds[page];
  const auto held = ids.find(object->GetObjectId());
  if (held != ids.end() && held->second == object) ids.erase(held);
  object->m_ObjectId = id;
  // An id already held keeps the object that was listed first.
  ids.emplace(id, object);
}

void CXmlImportBuilder::ForgetImportedObject(CMapObject* object) {
  // Everything inside a replaced group goes with it.
  std::vector<CMapObject*> gone{object};
  CollectXmlObjects(object, gone);
  auto isGone = [&gone](CMapObject* candidate) {
    return std::find(gone.begin(), gone.end(), candidate) != gone.end();
  };
  for (std::size_t page = 0; page < m_State.pageObjects.size(); ++page) {
    std::vector<CMapObject*>& objects = m_State.pageObjects[page];
    objects.erase(std::remove_if(objects.begin(), objects.end(), isGone), objects.end());
    if (page >= m_State.pageObjectIds.size()) continue;
    std::unordered_map<int, CMapObject*>& ids = m_State.pageObjectIds[page];
    for (CMapObject* candidate : gone) {
      const auto held = ids.find(candidate->GetObjectId());
      if (held == ids.end() || held->second != candidate) continue;
      ids.erase(held);
      // Another object of the page may hold the same id.
      for (CMapObject* other : objects) {
        if (other->GetObjectId() != candidate->GetObjectId()) continue;
        ids.emplace(other->GetObjectId(), other);
        break;
      }
    }
  }
  auto& glue = m_State.glueIds;
  glue.erase(std::remove_if(glue.begin(), glue.end(), [&](const CXmlImportState::CGlueIds& entry) {
               return isGone(entry.object);
             }),
             glue.end());
  auto& deferred = m_State.deferredCells;
  deferred.erase(std::remove_if(deferred.begin(), deferred.end(),
                                [&](const CXmlImportState::CDeferredCell& entry) { return isGone(entry.owner); }),
                 deferred.end());
  auto& fonts = m_State.fontRefs;
  fonts.erase(std::remove_if(fonts.begin(), fonts.end(),
                             [&](const CXmlImportState::CFontRef& entry) { return isGone(entry.owner); }),
              fonts.end());
  m_State.fontRefIndex.clear();
  for (std::size_t position = 0; position < fonts.size(); ++position)
    m_State.fontRefIndex.emplace(fonts[position].cell, position);
  auto& colours = m_State.colourRefs;
  colours.erase(std::remove_if(colours.begin(), colours.end(),
                               [&](const CXmlImportState::CColourRef& entry) { return isGone(entry.owner); }),
                colours.end());
  auto& links = m_State.hyperlinkRefs;
  links.erase(std::remove_if(links.begin(), links.end(),
                             [&](const CXmlImportState::CHyperlinkRef& entry) { return isGone(entry.object); }),
              links.end());
  auto& users = m_State.resourceUsers;
  users.erase(std::remove_if(users.begin(), users.end(),
                             [&](const CXmlImportState::CResourceUser& entry) { return isGone(entry.object); }),
              users.end());
  for (std::vector<CMapObject*>* list : {&m_State.smartConnectors, &m_State.groupsToRenumber, &m_State.textsToConvert}) {
    list->erase(std::remove_if(list->begin(), list->end(), isGone), list->end());
  }
  for (CMapObject* candidate : gone) {
    m_State.controlsFromFile.erase(candidate);
    m_State.textsListed.erase(candidate);
  }
  if (isGone(m_State.currentObject)) m_State.currentObject = nullptr;
}

CMapObject* CXmlImportBuilder::AdoptImportObject(std::unique_ptr<CMapObject> made, CGroupObject* parent,
                                                  CMapObject* replaced) {
  std::vector<CMapObject*>& objects = m_State.pageObjects[static_cast<std::size_t>(CurrentPageIndex())];
  auto* owner = replaced != nullptr ? dynamic_cast<CGroupObject*>(replaced->GetOwningGroup()) : nullptr;
  int replacedIndex = -1;
  for (int index = 0; owner != nullptr && index < owner->GetMemberCount(); ++index) {
    if (owner->GetMember(index) == replaced) replacedIndex = index;
  }
  if (replacedIndex >= 0) {
    // The new object takes the replaced one's place, in its group and in
    // the page's list; nothing of the import refers to the old one after.
    const auto listed = std::find(objects.begin(), objects.end(), replaced);
    owner->RemoveMember(replacedIndex);
    made->SetGroup(owner);
    owner->InsertMember(replacedIndex, made.get());
    if (listed != objects.end()) *listed = made.get();
    ForgetImportedObject(replaced);
    delete replaced;
  } else {
    made->SetGroup(parent);
    parent->AddMemberAtEnd(made.get());
    objects.push_back(made.get());
  }
  return made.release();
}

CMapObject* CXmlImportBuilder::PlaceImportObject(int id, int position, int kind) {
  m_State.currentObject = nullptr;
  m_State.masterPlaced = false;
  m_State.currentGeometrySection = -1;
  m_State.placeholderRow = nullptr;
  auto* parent = dynamic_cast<CGroupObject*>(CurrentParent());
  if (m_State.document == nullptr || m_State.currentPage == nullptr || parent == nullptr) return nullptr;
  const auto page = static_cast<std::size_t>(CurrentPageIndex());
  EnsureImportPage(page);

  CMapObject* object = nullptr;
  if (position != XmlNotGiven && position > 0) {
    CMapObject* atIndex = parent->GetMember(position - 1);
    if (atIndex != nullptr && atIndex->PeekExtras().m_ImportIndex == position - 1) {
      object = atIndex;
    } else if (m_State.numberedObjects > 0) {
      // Only objects a template or a placed master brought can hold a
      // position; without them the search would find nothing, at a cost
      // that grows with every child of a large map.
      for (int index = 0; index < parent->GetMemberCount() && object == nullptr; ++index) {
        CMapObject* child = parent->GetMember(index);
        if (child != nullptr && child->PeekExtras().m_ImportIndex == position - 1) object = child;
      }
    }
  }
  CMapObject* replaced = nullptr;
  if (object == nullptr && id != XmlNotGiven) {
    const bool definedBefore = m_State.pageDefinedIds[page].count(id) > 0;
    if (CMapObject* hit = FindImportedObject(id)) {
      if (m_State.mergeMode == 0) {
        id = NextFreeImportId();
      } else {
        // The file says the same object twice: the later one wins, and the
        // user hears of it.
        if (definedBefore) Warn(IDS_XML_ID_DEFINED_TWICE);
        if (hit->GetType() == kind) {
          object = hit;
        } else {
          replaced = hit;
        }
      }
    }
  }
  if (object == nullptr) {
    std::unique_ptr<CMapObject> made(MakeXmlImportObject(kind));
    if (made == nullptr) throw ErrMemAlloc();
    if (id == XmlNotGiven) id = NextFreeImportId();
    object = AdoptImportObject(std::move(made), parent, replaced);
    SetImportedObjectId(object, id);
    object->m_LayerIndex = 0;
    if (object->IsSmartConnector()) m_State.smartConnectors.push_back(object);
  }
  if (id != XmlNotGiven) m_State.pageDefinedIds[page].insert(object->GetObjectId());
  int& highest = m_State.pageHighestId[page];
  if (object->GetObjectId() > highest) highest = object->GetObjectId();
  m_State.currentObject = object;
  return object;
}

bool CXmlImportBuilder::CreateImportShape(int id, int position, int kind) {
  if (kind < XmlKindGroup || kind > XmlKindVectorPicture || kind == XmlKindGuide) {
    m_State.currentObject = nullptr;
    return false;
  }
  CMapObject* object = PlaceImportObject(id, position, kind);
  if (object == nullptr) return false;
  if (kind == XmlKindGroup) m_State.numberedObjects += AssignXmlChildPositions(object, true);
  if (kind == XmlKindShape || kind == XmlKindSmartConnector) {
    GiveXmlFirstRuns(object);
    ApplyTextBlockDefaults(object);
  }
  ++m_State.statistics.shapeCount;
  return true;
}

bool CXmlImportBuilder::CreateImportGuide(int id) {
  // Guide lines stand in their page's root group only, and are not counted
  // among the shapes.
  return PlaceImportObject(id, XmlNotGiven, XmlKindGuide) != nullptr;
}

void CXmlImportBuilder::SetImportGuideHorizontal(bool horizontal) {
  if (auto* guide = dynamic_cast<CGuideObject*>(m_State.currentObject)) guide->m_Orientation = horizontal ? 1 : 0;
}

void CXmlImportBuilder::SetImportGuidePosition(double x, double y) {
  auto* guide = dynamic_cast<CGuideObject*>(m_State.currentObject);
  if (guide == nullptr) return;
  cell_states::SetUnlessGuarded(guide->m_Cells.OriginX, x);
  cell_states::SetUnlessGuarded(guide->m_Cells.OriginY, y);
}

bool CXmlImportBuilder::CreateFromLibraryMaster(const char* masterName, const char* libraryName, int id) {
  m_State.currentObject = nullptr;
  m_State.masterPlaced = false;
  m_State.currentGeometrySection = -1;
  m_State.placeholderRow = nullptr;
  auto* parent = dynamic_cast<CGroupObject*>(CurrentParent());
  if (m_State.document == nullptr || m_State.currentPage == nullptr || parent == nullptr) return false;
  if (m_State.application == nullptr || masterName == nullptr || libraryName == nullptr) return false;
  const auto page = static_cast<std::size_t>(CurrentPageIndex());
  EnsureImportPage(page);

  CMapObject* replaced = nullptr;
  if (id != XmlNotGiven && id >= 0) {
    if (CMapObject* hit = FindImportedObject(id)) {
      if (m_State.mergeMode == 0) {
        id = XmlNotGiven;
      } else {
        replaced = hit;
      }
    }
  }
  CString path;
  if (!m_State.application->FindLibraryFile(libraryName, PathDirectory(m_State.importPath.c_str()), path))
    return false;
  if (m_State.libraryCache == nullptr || m_State.libraryCacheName != libraryName) {
    m_State.libraryCache.reset();
    m_State.libraryCacheName.clear();
    auto library = std::make_unique<CShapeLibrary>();
    library->Init();
    try {
      if (library->LoadFromFile(path) == 0) return false;
    } catch (const CFileException&) {
      // Gone or unreadable since it was found: as if it were not there.
      return false;
    }
    m_State.libraryCache = std::move(library);
    m_State.libraryCacheName = libraryName;
  }
  CMapObject* master = m_State.libraryCache->FindItemTemplate(masterName);
  if (master == nullptr) return false;
  std::unique_ptr<CMapObject> copy(master->Clone());
  if (copy == nullptr) throw ErrMemAlloc();
  if (id == XmlNotGiven || id < 0) id = NextFreeImportId();
  // The copy's placement formulas are kept: the file's transform sets its
  // formulas, and its values come back after the build, without an undo
  // step that an import must not leave.
  CMapObject* object = AdoptImportObject(std::move(copy), parent, replaced);
  object->m_LayerIndex = m_State.document->m_Drawing.GetCurrentLayer();
  SetImportedObjectId(object, id);
  if (m_State.currentContainer != nullptr)
    m_State.numberedObjects += AssignXmlChildPositions(m_State.currentContainer, true);
  m_State.groupsToRenumber.push_back(object);
  m_State.pageDefinedIds[page].insert(id);
  int& highest = m_State.pageHighestId[page];
  if (id > highest) highest = id;
  m_State.currentObject = object;
  m_State.masterPlaced = true;
  return true;
}

void CXmlImportBuilder::SetImportLayerIndex(int number) {
  CMapObject* object = m_State.currentObject;
  if (object == nullptr) return;
  int layer = number <= 0 ? 0 : number - 1;
  if (layer > kXmlLastLayer) {
    Warn(IDS_XML_LAYER_OUT_OF_RANGE);
    layer = 0;
  }
  object->m_LayerIndex = layer;
}

void CXmlImportBuilder::SetImportObjectDescription(const CString& text) {
  if (m_State.currentObject != nullptr) m_State.currentObject->SetExtra(&CMapObjectExtras::m_Description, text);
}

void CXmlImportBuilder::SetImportTransform(const CXmlCellInput (&cells)[XmlTransformSlots]) {
  CMapObject* object = m_State.currentObject;
  if (object == nullptr) return;
  CShapeCellBlock& block = object->m_Cells;
  CCell* const targets[XmlTransformSlots] = {&block.Width, &block.Height, &block.Angle,
                                             &block.OriginX, &block.OriginY, &block.FlipX,
                                             &block.FlipY, &block.LocPinX, &block.LocPinY};
  if (m_State.masterPlaced) RescalePlacedMaster(object, cells[XmlWidth].value, cells[XmlHeight].value);
  for (int slot = 0; slot < XmlTransformSlots; ++slot) {
    const CXmlCellInput& input = cells[slot];
    const bool flip = slot == XmlFlipX || slot == XmlFlipY;
    if (!input.formula.IsEmpty()) targets[slot]->SetFormula(input.formula);
    if (input.value == XmlNotGivenReal) continue;
    // A placed master takes the file's size and place only once it is
    // whole: its own formulas would otherwise recompute them at once.
    if (flip || !m_State.masterPlaced) cell_states::SetUnlessGuarded(*targets[slot], input.value);
    if (!flip) m_State.deferredCells.push_back({targets[slot], object, input.value, false});
  }
  const double width = block.Width.GetDouble();
  const double height = block.Height.GetDouble();
  object->m_ShapePoints.ResetToFrame(width, height);
  object->SetChildOffset(-block.LocPinX.GetDouble(), -block.LocPinY.GetDouble());
}

void CXmlImportBuilder::SetImportEndPoints(const CXmlCellInput (&cells)[XmlEndPointSlots]) {
  CMapObject* object = m_State.currentObject;
  if (object == nullptr) return;
  object->m_Is2D = 0;
  CCell* const targets[XmlEndPointSlots] = {&object->LineEnds().BeginX, &object->LineEnds().BeginY,
                                            &object->LineEnds().EndX, &object->LineEnds().EndY};
  for (int slot = 0; slot < XmlEndPointSlots; ++slot) SetXmlImportCell(*targets[slot], cells[slot]);
}

void CXmlImportBuilder::SetImportConnectInfo(int beginId, int endId, int beginState, int endState) {
  CMapObject* object = m_State.currentObject;
  if (object == nullptr) return;
  object->m_Is2D = 0;
  const int page = CurrentPageIndex();
  auto& glue = m_State.glueIds;
  glue.erase(std::remove_if(glue.begin(), glue.end(),
                            [object](const CXmlImportState::CGlueIds& entry) { return entry.object == object; }),
             glue.end());
  glue.push_back({object, page, beginId == XmlNotGiven ? 0 : beginId, endId == XmlNotGiven ? 0 : endId});
  // An end whose glue is still to be made.
  object->m_ConnectTypeBegin = beginState == XmlNotGiven ? 1 : beginState;
  object->m_ConnectTypeEnd = endState == XmlNotGiven ? 1 : endState;
}

void CXmlImportBuilder::SetImportMisc(const CXmlMiscInput& misc) {
  CMapObject* object = m_State.currentObject;
  if (object == nullptr) return;
  const UINT bits[4] = {ShowShapeHandles, ShowControlHandles, ShowAlignBox, NonPrinting};
  UINT display = 0;
  for (int index = 0; index < 4; ++index) {
    const int flag = misc.displayFlags[index];
    if (flag != 0 && flag != XmlNotGiven) display |= bits[index];
  }
  // Only the display bits change: the element type above them stays.
  const UINT all = ShowShapeHandles | ShowControlHandles | ShowAlignBox | NonPrinting;
  object->m_TypeWord = (object->m_TypeWord & ~all) | display;
  const int kind = object->GetType();
  if (kind == XmlKindShape || kind == XmlKindSmartConnector) {
    if (CCell* showText = object->GetShowTextCell()) {
      if (misc.showText != XmlNotGiven) cell_states::SetUnlessGuarded(*showText, misc.showText);
      if (!misc.showTextFormula.IsEmpty()) showText->SetFormula(misc.showTextFormula);
    }
  }
  if (misc.resizeBehaviour != XmlNotGiven) object->m_ResizeBehaviour = misc.resizeBehaviour;
}

void CXmlImportBuilder::ResolveImportedGlue() {
  if (m_State.document == nullptr) return;
  CDrawing& drawing = m_State.document->m_Drawing;
  CMapPage* const current = m_State.currentPage;
  for (const CXmlImportState::CGlueIds& entry : m_State.glueIds) {
    if (entry.page < 0 || entry.page >= drawing.GetPageCount()) continue;
    m_State.currentPage = drawing.GetPage(entry.page);
    CMapObject* object = entry.object;
    CMapObject* begin = entry.beginId != 0 ? FindImportedObject(entry.beginId) : nullptr;
    CMapObject* end = entry.endId != 0 ? FindImportedObject(entry.endId) : nullptr;
    // Glue to itself is no glue.
    if (begin == object) begin = nullptr;
    if (end == object) end = nullptr;
    object->m_pGluedBegin = begin;
    object->m_pGluedEnd = end;
    CReferenceRegistry* registry = m_State.currentPage->GetRegistry();
    if (registry == nullptr) continue;
    if (begin != nullptr) registry->AddConnection(object, begin);
    if (end != nullptr) registry->AddConnection(object, end);
  }
  m_State.currentPage = current;
}
