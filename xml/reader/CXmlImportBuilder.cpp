// The import builders of the document level and of pages.
#include "xml/reader/CXmlImportBuilder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/controls/MapBuilderView.h"
#include "app/controls/PlexarApplication.h"
#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CellStates.h"
#include "core/MeasureText.h"
#include "document/CPlexarDoc.h"
#include "libraries/CShapeLibrary.h"
#include "objects/group/CGroupObject.h"
#include "platform/base/CrtCompat.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Paths.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "resources/resource.h"
#include "view/mapview/CPlexarView.h"
#include "xml/reader/CXMLStatusDlg.h"
#include "xml/writer/XmlExceptions.h"

namespace {

// The standard scales by value; their texts are the drawing's presets.
const double kXmlStandardScales[ScalePresetCount] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.04, 0.05, 0.1, 0.2,
                                                     0.4,   0.5,   1.0,   2.0,  5.0,  10.0, 20.0, 50.0};

// Follows symbolic links; a folder, a missing path or a failed stat gives false.
bool IsRegularFile(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Whether the native path lies inside the native folder.
bool LiesIn(const std::string& path, std::string folder) {
  // An empty folder holds nothing, and back() on an empty string would be undefined.
  if (folder.empty()) return false;
  // The closing slash ends the comparison at a whole folder name: /maps/tpl holds /maps/tpl/a.pxt
  // but not /maps/tpl2/a.pxt.
  if (folder.back() != '/') folder += '/';
  return path.compare(0, folder.size(), folder) == 0;
}

CString LoadBuilderText(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

}  // namespace

CXmlImportState::CXmlImportState() = default;
CXmlImportState::~CXmlImportState() = default;

void CXmlImportBuilder::UpdateParseStatusLine(int line) {
  if (line < m_State.lastStatusLine) m_State.lastStatusLine = 0;
  if (line - m_State.lastStatusLine < 1000) return;
  // The mark moves on before the window is tried, so where none can be made the next try comes
  // 1000 lines later, not at the next line.
  m_State.lastStatusLine = line;
  if (m_State.status == nullptr) {
    // Without a window of the document there is nothing to show it over.
    auto* view = m_State.document != nullptr ? dynamic_cast<CPlexarView*>(m_State.document->GetFirstMapView())
                                             : nullptr;
    if (view == nullptr || view->GetSafeHwnd() == nullptr) return;
    auto status = std::make_unique<CXMLStatusDlg>();
    if (!status->CreateStatus(view)) return;
    status->Repaint();
    status->SetCaption(LoadBuilderText(IDS_XML_PARSING_FILE));
    status->SetLine(LoadBuilderText(IDS_XML_PREPARING));
    status->StartClock();
    // Handed over only once the window stands; after a failed CreateStatus the local pointer frees
    // the object and the state stays null.
    m_State.status = std::move(status);
  }
  m_State.status->SetLine(CrtFormat(LoadBuilderText(IDS_XML_CURRENT_LINE), line).c_str());
  // The clock need not redraw itself, as Repaint draws the whole window right after.
  m_State.status->UpdateClock(false);
  m_State.status->Repaint();
}

void CXmlImportBuilder::Warn(unsigned int id) {
  if (m_pFrame != nullptr) m_pFrame->XmlWarning(id, false);
}

// Drops the pointers and ids that belong to the former target document, so it has to run whenever
// m_State.document is replaced. NewImportDocument and OpenImportTemplate call it straight after
// setting the new one.
void CXmlImportBuilder::ResetTargetState() {
  m_State.currentObject = nullptr;
  m_State.currentContainer = nullptr;
  m_State.currentPage = nullptr;
  m_State.mergeMode = 0;
  m_State.pageObjects.clear();
  m_State.pageObjectIds.clear();
  m_State.pageHighestId.clear();
  m_State.pageDefinedIds.clear();
  m_State.glueIds.clear();
  FreeImportLists();
}

void CXmlImportBuilder::NewImportDocument() {
  CDocument* made = m_State.application != nullptr ? m_State.application->NewFromStartTemplate() : nullptr;
  auto* document = dynamic_cast<CPlexarDoc*>(made);
  if (document == nullptr) {
    // A document of another class cannot take the import, so it is closed before the error is
    // thrown.
    if (made != nullptr) made->OnCloseDocument();
    throw ErrInternalError(LoadBuilderText(IDS_XML_CANT_CREATE_DOCUMENT));
  }
  m_State.document = document;
  ResetTargetState();
  if (IMapBuilderView* view = GetMapBuilderView(document)) view->ClearPage();
}

// Gives true, with merge mode on, when the template was read. A wrong extension, a missing file, a
// refusal by the user or a document of another class leads to NewImportDocument and false; that
// call throws when it can make no document either.
bool CXmlImportBuilder::OpenImportTemplate(const char* path) {
  m_State.document = nullptr;
  // A path of the file, Windows or POSIX, relative to the imported file.
  const std::string importFolder = PathDirectory(m_State.importPath.c_str()).c_str();
  const std::string native = PathToNative(path != nullptr ? path : "", importFolder);
  CString extension = PathExtension(native.c_str());
  // Upper case lets the test below take .pxt and .PXT alike.
  extension.MakeUpper();
  CDocument* made = nullptr;
  if ((extension == ".PXT" || extension == ".PXD") && IsRegularFile(native) && m_State.application != nullptr) {
    // Beside the imported file or among the templates a file may name a
    // template freely; anywhere else only with the user's consent.
    const std::string templates = PathToNative(m_State.application->GetTemplateFolder().c_str());
    bool allowed = LiesIn(native, PathToNative(importFolder)) ||
                   (!m_State.application->GetTemplateFolder().IsEmpty() && LiesIn(native, templates));
    if (!allowed) {
      allowed = ShowPrompt(CString(CrtFormat(LoadBuilderText(IDS_XML_TEMPLATE_QUESTION), native.c_str()).c_str()),
                           CString("XML parser"), MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    // A document that is open stays the user's: the import is built into a
    // new document read from the same file.
    if (allowed) {
      // A reference into the application's flags, raised only while the template opens. The former
      // value, not 0, is put back both after the call and on a throw, so a failed open does not
      // leave the flag raised.
      int& opening = m_State.application->GetApplicationFlags().templateOpening;
      const int before = opening;
      opening = 1;
      try {
        made = m_State.application->OpenTemplateAsNew(native.c_str());
      } catch (...) {
        opening = before;
        throw;
      }
      opening = before;
    }
  }
  // The cast of a null pointer is null, so a file that was never opened and one of the wrong class
  // share the fallback below.
  auto* document = dynamic_cast<CPlexarDoc*>(made);
  if (document == nullptr) {
    if (made != nullptr) made->OnCloseDocument();
    NewImportDocument();
    return false;
  }
  m_State.document = document;
  ResetTargetState();
  // Has to follow ResetTargetState, which sets the mode to 0.
  m_State.mergeMode = 1;
  m_State.statistics.templateUsed = true;
  return true;
}

int CXmlImportBuilder::GetDocumentUnit() const {
  return m_State.document != nullptr ? m_State.document->m_Drawing.GetMeasureUnit() : 0;
}

// Fills the lists of m_State that are indexed by page position, replacing what they held. If the
// root holds A and B, and A holds a1, the page's list becomes A, a1, B; the root group itself is
// left out.
void CXmlImportBuilder::RegisterTemplateObjects() {
  if (m_State.document == nullptr) return;
  CDrawing& drawing = m_State.document->m_Drawing;
  const auto pages = static_cast<std::size_t>(drawing.GetPageCount());
  m_State.pageObjects.assign(pages, {});
  m_State.pageObjectIds.assign(pages, {});
  m_State.pageDefinedIds.assign(pages, {});
  m_State.pageHighestId.assign(pages, 0);
  for (int position = 0; position < drawing.GetPageCount(); ++position) {
    CMapPage* page = drawing.GetPage(position);
    std::vector<CMapObject*>& objects = m_State.pageObjects[static_cast<std::size_t>(position)];
    std::unordered_map<int, CMapObject*>& ids = m_State.pageObjectIds[static_cast<std::size_t>(position)];
    // Starts from the page's own highest id and rises where an object's id is greater, so it is
    // never below an id in use on the page.
    int highest = page->GetHighestObjectId();
    // Depth first, a group before its members, as merge mode finds them.
    std::vector<CMapObject*> pending;
    if (page->GetRootGroup() != nullptr) pending.push_back(page->GetRootGroup());
    while (!pending.empty()) {
      CMapObject* group = pending.back();
      pending.pop_back();
      // Pushed last to first, so that the stack gives the first member back first and the list
      // keeps the order of the group.
      for (int index = group->GetMemberCount() - 1; index >= 0; --index) {
        if (CMapObject* child = group->GetMember(index)) pending.push_back(child);
      }
      if (group == page->GetRootGroup()) continue;
      objects.push_back(group);
      // When two objects share an id, emplace keeps the first in the map; the later one is still
      // in the object list.
      ids.emplace(group->GetObjectId(), group);
      highest = std::max(highest, group->GetObjectId());
    }
    m_State.pageHighestId[static_cast<std::size_t>(position)] = highest;
  }
}

void CXmlImportBuilder::FinishImportedDocument() {
  if (m_State.document == nullptr) return;
  m_State.mergeMode = 1;
  ResolveImportColours();
  ResolveImportHyperlinks();
  ResolveImportFonts();
  // The references are resolved before the loop below rebuilds the object ids, so these steps
  // still meet the ids the import worked with.
  ResolveImportedGlue();
  CDrawing& drawing = m_State.document->m_Drawing;
  for (int position = 0; position < drawing.GetPageCount(); ++position) {
    CMapPage* page = drawing.GetPage(position);
    // Put back to 0 first, so that the rebuild does not go on from the highest id the import had
    // reached.
    page->SetHighestObjectId(0);
    page->RebuildObjectIds();
  }
}

void CXmlImportBuilder::SetImportTitle(const CString& text) {
  // The statistics take the title even when there is no document to carry it.
  m_State.statistics.documentTitle = text;
  if (m_State.document != nullptr) m_State.document->m_Drawing.SetTitleProperty(text);
}

// Without a target document the value is dropped silently, as in the other setters of document
// properties below.
void CXmlImportBuilder::SetImportSubject(const CString& text) {
  if (m_State.document != nullptr) m_State.document->m_Drawing.SetSubject(text);
}

void CXmlImportBuilder::SetImportAuthor(const CString& text) {
  if (m_State.document != nullptr) m_State.document->m_Drawing.SetAuthor(text);
}

void CXmlImportBuilder::SetImportCompany(const CString& text) {
  if (m_State.document != nullptr) m_State.document->m_Drawing.SetCompany(text);
}

void CXmlImportBuilder::SetImportDescription(const CString& text) {
  if (m_State.document != nullptr) m_State.document->m_Drawing.SetDescription(text);
}

void CXmlImportBuilder::SetImportPageSizeType(int type) {
  if (m_State.document != nullptr) m_State.document->m_Drawing.PageSizeType = type;
}

namespace {

// A page length in tenths of a millimetre, whole ones; false for a text
// without a length.
bool ReadPageLength(const char* text, double& length) {
  if (text == nullptr || *text == '\0') return false;
  CString measure(text);
  const double value = ParseMeasure(measure, 7);
  // Refuses infinity and NaN before they can reach the drawing's page size.
  if (!std::isfinite(value)) return false;
  // Cuts the fraction off and does not round: 2100.7 becomes 2100.
  length = std::trunc(value);
  return true;
}

}  // namespace

void CXmlImportBuilder::SetImportPageWidthText(const char* text) {
  double length = 0.0;
  // An empty or unusable text leaves the width the drawing has, which may come from a template.
  if (m_State.document != nullptr && ReadPageLength(text, length)) m_State.document->m_Drawing.PageWidth = length;
}

void CXmlImportBuilder::SetImportPageHeightText(const char* text) {
  double length = 0.0;
  if (m_State.document != nullptr && ReadPageLength(text, length)) m_State.document->m_Drawing.PageHeight = length;
}

void CXmlImportBuilder::SetImportPageWidth(int width) {
  if (m_State.document != nullptr) m_State.document->m_Drawing.PageWidth = width;
}

void CXmlImportBuilder::SetImportPageHeight(int height) {
  if (m_State.document != nullptr) m_State.document->m_Drawing.PageHeight = height;
}

void CXmlImportBuilder::SetImportPageOrientation(bool landscape) {
  if (m_State.document != nullptr) m_State.document->m_Drawing.PageOrientation = landscape ? 1 : 0;
}

void CXmlImportBuilder::SetImportUnit(int index) {
  if (m_State.document != nullptr) m_State.document->m_Drawing.SetMeasureUnit(index);
}

void CXmlImportBuilder::SetImportUndoDepth(int depth) {
  if (m_State.document != nullptr) m_State.document->m_Drawing.GetUndoList()->SetUndoDepth(depth);
}

void CXmlImportBuilder::SetImportSnap(double snap) {
  if (m_State.document != nullptr) m_State.document->m_Drawing.SnapSettings = snap;
}

void CXmlImportBuilder::SetImportShadowOffset(double x, double y) {
  if (m_State.document == nullptr) return;
  // Each axis is taken on its own: one that carries the not-given value keeps the drawing's
  // offset.
  if (x != XmlNotGivenReal) m_State.document->m_Drawing.ShadowOffsetX = x;
  if (y != XmlNotGivenReal) m_State.document->m_Drawing.ShadowOffsetY = y;
}

// Collects a scale over two calls, told apart by whether scaleCalls is odd on entry. Entered at 1,
// it clears the old parts, stores the new ones and returns at 2. Entered at 2, it lays its parts
// over those held and applies them at 3. An argument that is not given leaves the part already
// held.
void CXmlImportBuilder::SetImportScale(double value, const char* typeText, const char* customText) {
  if (m_State.scaleCalls % 2 == 1) {
    m_State.scaleType.clear();
    m_State.scaleCustom.clear();
    m_State.scaleValue = 0.0;
  }
  ++m_State.scaleCalls;
  if (typeText != nullptr) m_State.scaleType = typeText;
  if (customText != nullptr) m_State.scaleCustom = customText;
  if (value != XmlNotGivenReal) m_State.scaleValue = value;
  if (m_State.scaleCalls % 2 == 0) return;
  ApplyScale();
}

// A value other than 0 goes straight into the scale cell, and the type then decides only the texts
// and the preset. Without a value, the scale is worked out from a custom text such as 1:50, and
// any other type changes nothing.
void CXmlImportBuilder::ApplyScale() {
  if (m_State.document == nullptr) return;
  CDrawing& drawing = m_State.document->m_Drawing;
  CDoubleCell* cell = drawing.GetScaleCell();
  const std::string& custom = m_State.scaleCustom;
  const std::size_t separator = custom.find_first_of(":=");
  if (m_State.scaleValue != 0.0) {
    cell_states::SetUnlessGuarded(*cell, m_State.scaleValue);
    if (m_State.scaleType == "Custom") {
      // Without a separator there are no two texts to show: the value stands, and the drawing's
      // texts stay as they are.
      if (separator == std::string::npos) return;
      drawing.SetDrawingScaleText(custom.substr(0, separator).c_str());
      drawing.SetPageScaleText(custom.substr(separator + 1).c_str());
      drawing.SetCustomScale();
    } else if (m_State.scaleType == "Metric") {
      for (int index = 0; index < ScalePresetCount; ++index) {
        // An exact comparison: 0.02 is found at index 4 and takes that preset's texts, while 0.03
        // matches none and ends as a custom scale.
        if (kXmlStandardScales[index] != m_State.scaleValue) continue;
        drawing.SetPresetIndex(index);
        drawing.SetDrawingScaleText(ScalePresets[index].left);
        drawing.SetPageScaleText(ScalePresets[index].right);
        return;
      }
      drawing.SetCustomScale();
    }
    return;
  }
  if (m_State.scaleType != "Custom" || separator == std::string::npos) return;
  const std::string before = custom.substr(0, separator);
  const std::string after = custom.substr(separator + 1);
  // The copies are for parsing only; the drawing is given the texts as they were written, with
  // their commas.
  std::string beforeText = before, afterText = after;
  for (std::string* part : {&beforeText, &afterText}) {
    const std::size_t comma = part->find(',');
    // For 1,5:100 the parts become 1.5 and 100, and the ratio below is 0.015.
    if (comma != std::string::npos) (*part)[comma] = '.';
  }
  double left = 0.0, right = 0.0;
  if (ParseNumberWithUnit(beforeText.c_str(), -1, left) == 0 || ParseNumberWithUnit(afterText.c_str(), -1, right) == 0)
    return;
  const double ratio = left / right;
  // A ratio to nothing is no scale: the drawing keeps the one it has.
  if (!std::isfinite(ratio) || ratio == 0.0) {
    if (m_pFrame != nullptr) m_pFrame->XmlWarningText(("Invalid scale " + custom).c_str(), false);
    return;
  }
  m_State.scaleValue = ratio;
  cell_states::SetUnlessGuarded(*cell, ratio);
  drawing.SetDrawingScaleText(before.c_str());
  drawing.SetPageScaleText(after.c_str());
  drawing.SetCustomScale();
}

// Makes the page of that id the target of what follows. A page that already has the number, from a
// template or from earlier in the import, is taken up again with its objects in place; otherwise a
// new one is added.
void CXmlImportBuilder::BeginPage(const CString& name, int id) {
  if (m_State.document == nullptr) return;
  CDrawing& drawing = m_State.document->m_Drawing;
  // Ids count from 1 in the import and from 0 in the drawing: 3 becomes 2, and 1, 0 and negative
  // ids all become 0.
  const int number = id - 1 < 0 ? 0 : id - 1;
  CMapPage* page = nullptr;
  for (int position = 0; position < drawing.GetPageCount() && page == nullptr; ++position) {
    if (drawing.GetPage(position)->GetPageId() == number) page = drawing.GetPage(position);
  }
  if (page == nullptr) {
    auto made = std::make_unique<CMapPage>();
    made->SetRootGroup(new CGroupObject);
    const int position = drawing.AddPage(made.get());
    // Released only after AddPage has returned, so a throw in there still frees the page; from
    // here on the drawing holds it.
    page = made.release();
    page->SetPageValue(position);
    EnsureImportPage(static_cast<std::size_t>(position));
  }
  // An empty name keeps the one a page taken up again already has.
  if (!name.IsEmpty()) page->SetName(name);
  if (page->GetRootGroup() == nullptr) page->SetRootGroup(new CGroupObject);
  m_State.currentContainer = page->GetRootGroup();
  m_State.currentObject = page->GetRootGroup();
  page->SetPageId(number);
  m_State.currentPage = page;
  // Counts calls, so a page that is taken up again is counted again.
  ++m_State.statistics.pageCount;
}

void CXmlImportBuilder::EnterShapesGroup() {
  // An object that is no group, or none at all, leaves the container as it was.
  if (dynamic_cast<CGroupObject*>(m_State.currentObject) != nullptr) m_State.currentContainer = m_State.currentObject;
}

// Climbs one level: the group just left becomes the current object again and its owner the
// container. The root group has no owner, so there nothing changes and the container never climbs
// off the page.
void CXmlImportBuilder::LeaveShapesGroup() {
  if (m_State.currentContainer == nullptr) return;
  CMapObject* parent = m_State.currentContainer->GetOwningGroup();
  if (parent != nullptr) {
    m_State.currentObject = m_State.currentContainer;
    m_State.currentContainer = parent;
  }
}

