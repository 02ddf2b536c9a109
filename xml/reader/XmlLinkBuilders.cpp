// The import builders of an object's rows (actions, controls, variables),
// its hyperlink and double-click action, and the picture data of the
// Resources table, of pictures and of embedded objects.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CellStates.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentLinks.h"
#include "export/raster/DibUtils.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/LinkAddressRules.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/oleobject/COleObject.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/picture/CVectorPictureObject.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Paths.h"
#include "platform/gdi/EnhMetaFile.h"
#include "xml/reader/CXmlImportBuilder.h"
#include "xml/writer/XmlExceptions.h"

namespace {

// The highest number of the file's hyperlink table.
constexpr int kXmlLastLinkNumber = 65534;

// The formula the file gave, or none; then a given value unless guarded.
void SetXmlRowCell(CCell& cell, const CXmlCellInput& input) {
  if (!input.formula.IsEmpty()) {
    cell.SetFormula(input.formula);
  } else {
    cell.ClearFormula();
  }
  if (input.value != XmlNotGivenReal) cell_states::SetUnlessGuarded(cell, input.value);
}

// The 0-based row a 1-based number selects in a section of count rows, or
// -1 when the number names no row and one is to be appended.
int XmlRowOfNumber(int number, int count) { return number >= 1 && number <= count ? number - 1 : -1; }

// The folder of the imported file, against which a relative link target is
// read.
std::string XmlImportFolder(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

// ---- rows ----

void CXmlImportBuilder::BeginImportAction(int number) {
  m_State.currentActionRow = -1;
  CMapObject* object = m_State.currentObject;
  if (object == nullptr) return;
  int row = XmlRowOfNumber(number, object->GetActionCount());
  if (row < 0) {
    auto* made = new CActionRow;
    cell_states::SetUnlessGuarded(made->Disabled, 0);
    object->AddAction(made);
    row = object->GetActionCount() - 1;
  }
  m_State.currentActionRow = row;
}

void CXmlImportBuilder::SetImportActionRow(const CXmlActionInput& input) {
  CMapObject* object = m_State.currentObject;
  if (object == nullptr || m_State.currentActionRow < 0 || m_State.currentActionRow >= object->GetActionCount()) return;
  CActionRow* row = object->GetAction(m_State.currentActionRow);
  SetXmlRowCell(row->Action, input.action);
  for (auto [cell, text, formula] : {std::tuple<CCell*, const CString*, const CString*>{&row->Menu, &input.menu,
                                                                                          &input.menuFormula},
                                     {&row->Prompt, &input.prompt, &input.promptFormula}}) {
    if (!formula->IsEmpty()) {
      cell->SetFormula(*formula);
    } else {
      cell->ClearFormula();
    }
    if (!cell_states::IsGuarded(*cell)) cell->SetText(*text);
  }
  SetXmlRowCell(row->Checked, input.checked);
  SetXmlRowCell(row->Disabled, input.disabled);
}

void CXmlImportBuilder::BeginImportControl(int number) {
  m_State.currentControlRow = -1;
  CMapObject* object = m_State.currentObject;
  if (object == nullptr) return;
  int row = XmlRowOfNumber(number, object->GetControlRowCount());
  if (row < 0) {
    auto* made = new CControlRow;
    made->m_RowFlag = 1;
    object->AddControlRow(made);
    row = object->GetControlRowCount() - 1;
  }
  m_State.currentControlRow = row;
  // Routing lays a connector's control points anew; these come back after
  // it.
  m_State.controlsFromFile.insert(object);
}

namespace {

// A control point glued to a connection point carries the program's own
// glue formula, and the format has no place for the mark that says it is
// glue: the mark comes back with exactly that formula, so the point is
// shown and kept as glued.
void MarkXmlControlGlue(CCell& cell, bool isX) {
  const CString formula = cell.GetFormula();
  int id = 0;
  int number = 0;
  if (std::sscanf(formula.c_str(), isX ? "_LOCALX(ObjID%d._WORLDX(ObjID%*d.Connect.X%d;" : "_LOCALY(ObjID%d._WORLDX(ObjID%*d.Connect.X%d;",
                  &id, &number) != 2)
    return;
  if (formula == topic_formulas::ConnectionGlueFormula(isX, id, number)) cell.AddKindMarks(CellGlueMark);
}

}  // namespace

void CXmlImportBuilder::SetImportControlRow(const CXmlControlInput& input) {
  CMapObject* object = m_State.currentObject;
  if (object == nullptr || m_State.currentControlRow < 0 || m_State.currentControlRow >= object->GetControlRowCount())
    return;
  CControlRow* row = object->GetControlRow(m_State.currentControlRow);
  SetXmlRowCell(row->X, input.x);
  SetXmlRowCell(row->Y, input.y);
  MarkXmlControlGlue(row->X, true);
  MarkXmlControlGlue(row->Y, false);
  SetXmlRowCell(row->XDyn, input.xDyn);
  SetXmlRowCell(row->YDyn, input.yDyn);
  SetXmlRowCell(row->XBehaviour, input.xBehaviour);
  SetXmlRowCell(row->YBehaviour, input.yBehaviour);
  if (input.hasComment) row->m_Comment = input.comment;
}

void CXmlImportBuilder::BeginImportVariable(int number) {
  m_State.currentVariableRow = -1;
  CMapObject* object = m_State.currentObject;
  if (object == nullptr) return;
  int row = XmlRowOfNumber(number, object->GetVariableCount());
  if (row < 0) {
    object->AddVariable(new CVariableRow);
    row = object->GetVariableCount() - 1;
  }
  m_State.currentVariableRow = row;
}

void CXmlImportBuilder::SetImportVariableRow(const CXmlCellInput& x, const CXmlCellInput& y) {
  CMapObject* object = m_State.currentObject;
  if (object == nullptr || m_State.currentVariableRow < 0 || m_State.currentVariableRow >= object->GetVariableCount())
    return;
  CVariableRow* row = object->GetVariable(m_State.currentVariableRow);
  for (auto [cell, input] : {std::pair<CCell*, const CXmlCellInput*>{&row->X, &x}, {&row->Y, &y}}) {
    SetXmlRowCell(*cell, *input);
    if (input->value != XmlNotGivenReal)
      m_State.deferredCells.push_back({cell, object, input->value, !input->formula.IsEmpty()});
  }
}

// ---- links ----

void CXmlImportBuilder::AddImportHyperlinkEntry(const CString& target, int number, int kind, int page) {
  if (number < 0 || number > kXmlLastLinkNumber) return;
  auto& table = m_State.hyperlinkTable;
  if (static_cast<int>(table.size()) <= number) table.resize(static_cast<std::size_t>(number) + 1);
  auto& entry = table[static_cast<std::size_t>(number)];
  try {
    if (entry == nullptr) entry = std::make_unique<CHyperlink>();
  } catch (const std::bad_alloc&) {
    throw ErrMemAlloc();
  }
  int linkKind = kind == XmlNotGiven ? -1 : kind + 1;
  if (linkKind < kLinkKindProgram || linkKind > kLinkKindPage) linkKind = kLinkKindNone;
  entry->m_Kind = linkKind;
  entry->m_OpenAtPage = 0;
  entry->m_PageName.Empty();
  if (linkKind == kLinkKindProgram && page >= 0 && page != XmlNotGiven && target.GetLength() >= 3) {
    CString extension = target.Right(3);
    extension.MakeLower();
    if (extension == "pxd") {
      entry->m_Kind = kLinkKindDocument;
      // The target is read as the project reads every stored path; the
      // readers open without blocking and refuse anything but a regular
      // file, so a device, pipe or folder keeps the page without its name.
      const std::string native = PathToNative(std::string_view(static_cast<const char*>(target)),
                                              XmlImportFolder(m_State.importPath));
      CStringList names;
      if (ExportDocumentToFile(names, native.c_str()) && page < names.GetCount()) {
        POSITION at = names.FindIndex(page);
        if (at != nullptr) {
          entry->m_OpenAtPage = 1;
          entry->m_PageName = names.GetAt(at);
        }
      }
    }
  }
  // A page of this document is kept as its position until the pages exist;
  // any other link names no page, as the program's own links do (a 0 would
  // name the first page once the pages are numbered).
  if (entry->m_Kind == kLinkKindPage) {
    entry->m_PageId = page != XmlNotGiven ? page : 0;
  } else {
    entry->m_PageId = -1;
  }
  if (!target.IsEmpty()) entry->SetTarget(target);
}

bool CXmlImportBuilder::AddImportHyperlinkRef(int number) {
  if (m_State.currentObject == nullptr || number < 0 || number > kXmlLastLinkNumber) return false;
  m_State.hyperlinkRefs.push_back({m_State.currentObject, number});
  return true;
}

void CXmlImportBuilder::SetImportDoubleClick(int code) {
  // Stops the import as the critical error.
  if (m_State.currentObject == nullptr) throw 0;
  m_State.currentObject->m_DblClickAction = code;
}

void CXmlImportBuilder::ResolveImportHyperlinks() {
  const auto& table = m_State.hyperlinkTable;
  CDrawing* drawing = m_State.document != nullptr ? &m_State.document->m_Drawing : nullptr;
  for (const CXmlImportState::CHyperlinkRef& ref : m_State.hyperlinkRefs) {
    if (ref.number < 0 || ref.number >= static_cast<int>(table.size())) continue;
    const CHyperlink* entry = table[static_cast<std::size_t>(ref.number)].get();
    if (entry == nullptr) continue;
    CMapPage* page = nullptr;
    if (entry->m_Kind == kLinkKindPage) {
      // The file gives a page by its position: a position of no page gives
      // no link.
      if (drawing == nullptr || entry->m_PageId < 0 || entry->m_PageId >= drawing->GetPageCount()) continue;
      page = drawing->GetPage(entry->m_PageId);
    }
    auto link = std::make_unique<CHyperlink>();
    link->Copy(*entry);
    if (page != nullptr) {
      link->m_PageId = page->GetPageId();
      m_State.pageLinks.push_back({ref.object, page});
    }
    delete ref.object->m_pHyperlink;
    ref.object->m_pHyperlink = link.release();
  }
  m_State.hyperlinkRefs.clear();
  m_State.hyperlinkTable.clear();
}

void CXmlImportBuilder::ApplyImportPageLinks() {
  for (const CXmlImportState::CPageLink& link : m_State.pageLinks) {
    if (link.object->m_pHyperlink != nullptr) link.object->m_pHyperlink->m_PageId = link.page->GetPageId();
  }
  m_State.pageLinks.clear();
}

// ---- resources and picture data ----

void CXmlImportBuilder::AddImportResource(int kind) {
  m_State.currentResource = -1;
  if (kind != XmlResourceRaster && kind != XmlResourceMetafile) return;
  m_State.resources.push_back({kind, {}});
  m_State.currentResource = static_cast<int>(m_State.resources.size()) - 1;
}

bool CXmlImportBuilder::SetImportRasterData(const std::vector<unsigned char>& dib) {
  if (m_State.currentResource < 0) return false;
  CXmlImportState::CResource& resource = m_State.resources[static_cast<std::size_t>(m_State.currentResource)];
  if (resource.kind != XmlResourceRaster) return false;
  // The DIB is checked against exactly the decoded bytes: header, colour
  // table and rows, and the picture size limit.
  HBITMAP bitmap = DibBytesToBitmap(dib);
  if (bitmap == nullptr) return false;
  DeleteObject(bitmap);
  resource.bytes = dib;
  return true;
}

bool CXmlImportBuilder::SetImportMetafileData(const std::vector<unsigned char>& data) {
  if (m_State.currentResource < 0 || data.empty()) return false;
  CXmlImportState::CResource& resource = m_State.resources[static_cast<std::size_t>(m_State.currentResource)];
  if (resource.kind != XmlResourceMetafile) return false;
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(data.size()), data.data());
  if (metafile == nullptr) return false;
  DeleteEnhMetaFile(metafile);
  resource.bytes = data;
  return true;
}

void CXmlImportBuilder::SetImportResourceNumber(int number) {
  if (m_State.currentObject == nullptr) return;
  auto& users = m_State.resourceUsers;
  users.erase(std::remove_if(users.begin(), users.end(),
                             [&](const CXmlImportState::CResourceUser& user) {
                               return user.object == m_State.currentObject;
                             }),
              users.end());
  users.push_back({m_State.currentObject, number});
}

bool CXmlImportBuilder::SetImportOleData(const std::vector<unsigned char>& data) {
  auto* ole = dynamic_cast<COleObject*>(m_State.currentObject);
  if (ole == nullptr || data.empty()) return false;
  // Read into the object through an archive over exactly these bytes; a
  // document makes the object an item of its own from an item's record.
  auto load = [&](COleObject& target, CDocument* document) {
    CMemFile file(const_cast<BYTE*>(data.data()), static_cast<UINT>(data.size()));
    CArchive archive(&file, CArchive::load, 4096);
    archive.m_pDocument = document;
    target.Serialize(archive, 37);
    archive.Close();
  };
  // A trial read into an object of no document first: the record must
  // hold together within these bytes before the object takes any of it.
  try {
    COleObject trial;
    trial.m_pPageContext = ole->m_pPageContext;
    load(trial, nullptr);
  } catch (...) {
    return false;
  }
  try {
    load(*ole, m_State.document);
  } catch (...) {
    // A record that is no item's (an object kept as a nested record, or
    // data of an item this platform cannot hold) is kept as read, as the
    // trial read it.
    load(*ole, nullptr);
  }
  return true;
}

void CXmlImportBuilder::ProcessResources() {
  for (const CXmlImportState::CResourceUser& user : m_State.resourceUsers) {
    if (user.object == nullptr) throw ErrFatalError("Invalid shape handle : 'ProcessResources'");
    if (user.number < 1 || user.number > static_cast<int>(m_State.resources.size())) continue;
    const CXmlImportState::CResource& resource = m_State.resources[static_cast<std::size_t>(user.number - 1)];
    if (resource.bytes.empty()) continue;
    if (auto* raster = dynamic_cast<CRasterPictureObject*>(user.object)) {
      if (resource.kind != XmlResourceRaster) continue;
      HBITMAP bitmap = DibBytesToBitmap(resource.bytes);
      if (bitmap == nullptr) continue;
      // The file's transform sizes the picture: the bitmap does not.
      raster->SetBitmap(bitmap, nullptr, raster->m_Cells.OriginX.GetValue(), raster->m_Cells.OriginY.GetValue(),
                        FALSE);
    } else if (auto* vector = dynamic_cast<CVectorPictureObject*>(user.object)) {
      if (resource.kind != XmlResourceMetafile) continue;
      HENHMETAFILE metafile =
          SetEnhMetaFileBits(static_cast<UINT>(resource.bytes.size()), resource.bytes.data());
      if (metafile != nullptr) vector->AttachMetafile(metafile);
    }
  }
  m_State.resourceUsers.clear();
  m_State.resources.clear();
  m_State.currentResource = -1;
}
