// HTML image-map areas of an object and the link queries of the export
// and the map view: the linked object, linked documents, page references.
#include <algorithm>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/IFormulaTextBlock.h"
#include "core/PathsAndLinks.h"
#include "objects/mapobject/CHtmlExportOptions.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/LinkAddressRules.h"
#include "platform/base/CrtCompat.h"
#include "platform/base/Paths.h"
#include "resources/resource.h"

namespace {

// The double-click action that CollectPageReferences treats as a reference to a page.
constexpr int kGoToPage = 9;

// Takes the ending without looking for a dot: "Plan.pxd" gives "PXD", and a text shorter than
// three characters comes back whole.
CString UpperRight3(const CString& text) {
  CString tail = text.Right(3);
  tail.MakeUpper();
  return tail;
}

// The exported document a link target names: the same file (a relative
// target taken from the linking document's folder), else the first of the
// same file title.
std::size_t FindExportedDocument(const CString& target, const CHtmlExportOptions& options) {
  // Without a current folder a relative target is compared as it stands.
  const CString path = PathIsAbsolute(target) || options.CurrentFolder.IsEmpty()
                           ? target
                           : PathCombine(options.CurrentFolder, target);
  // The whole list is searched for the same file before titles are tried, so an exact match late
  // in the list beats an equal title earlier on.
  for (std::size_t d = 0; d < options.Documents.size(); ++d)
    if (!options.Documents[d].PathName.IsEmpty() && PathsNameSameFile(options.Documents[d].PathName, path)) return d;
  const CString title = PathFileTitle(target);
  for (std::size_t d = 0; d < options.Documents.size(); ++d)
    if (PathFileTitle(options.Documents[d].PathName) == title) return d;
  // The size of the list means not found; callers must compare before they index.
  return options.Documents.size();
}

// The exported page of a document link: "<title>.html", or with the page
// number when the link opens a later page, where the title is the one the
// export gave the document. Empty when the document is not among those
// exported.
CString ExportedDocumentPage(const CHyperlink& link, const CString& target, const CHtmlExportOptions& options) {
  const std::size_t d = FindExportedDocument(target, options);
  if (d < options.Documents.size()) {
    const CHtmlExportDocument& document = options.Documents[d];
    const CString title = document.ExportTitle.IsEmpty() ? PathFileTitle(document.PathName) : document.ExportTitle;
    // Page 0 is also the answer when the named page no longer exists, so such a link opens the
    // document's first page.
    int page = 0;
    if (link.m_OpenAtPage != 0) {
      const auto named = std::find(document.PageNames.begin(), document.PageNames.end(), link.m_PageName);
      if (named != document.PageNames.end()) page = static_cast<int>(named - document.PageNames.begin());
    }
    const std::vector<int>& exported = options.FirstDocumentPagePositions;
    // Only the first document may be exported in part. With positions 0 and 2 exported, a link to
    // page 1 falls back to page 0 and so to "Plan.html", while page 2 gives "Plan3.html".
    if (d == 0 && std::find(exported.begin(), exported.end(), page) == exported.end()) page = 0;
    CString name;
    if (page != 0)
      name.Format("%s%d.html", title.c_str(), page + 1);
    else
      name = title + ".html";
    return name;
  }
  return CString();
}

// The HREF text of a usable link; empty when the link leads nowhere.
CString AreaLinkTarget(const CHyperlink& link, const CString& baseName, const CHtmlExportOptions& options,
                       const CDrawing* drawing) {
  CString target = TrimLinkBlanks(link.m_Target);
  switch (link.m_Kind) {
    case kLinkKindDocument: {
      if (target.IsEmpty()) return target;
      // A document that is not among the exported ones yields an empty page name and falls through
      // to the plain file link below.
      if (options.ConvertDocumentLinks && UpperRight3(target) == "PXD") {
        const CString page = ExportedDocumentPage(link, target, options);
        if (!page.IsEmpty()) return page;
      }
      return target.Find(':') >= 0 ? "file://" + target : target;
    }
    case kLinkKindProgram: {
      if (target.IsEmpty()) return target;
      CString program;
      CString argument;
      if (!SplitCommandLineLink(target, program, argument)) return CString();
      return argument.IsEmpty() ? program : program + " file://" + argument;
    }
    case kLinkKindInternet:
      return WebAddressOf(target);
    case kLinkKindPage: {
      if (drawing == nullptr) return target;
      const int position = drawing->FindPageIndex(link.m_PageId);
      const auto at = std::find(options.PagePositions.begin(), options.PagePositions.end(), position);
      // A page that was not exported has no file to point to, so the link's own target text is
      // used.
      if (at == options.PagePositions.end()) return target;
      // File numbers follow the order of export, not the position in the drawing: with positions
      // 0, 3 and 5 exported, position 3 has index 1 and the name ends in "2.html".
      const int index = static_cast<int>(at - options.PagePositions.begin());
      CString page;
      if (index == 0)
        page.Format("%s.html", baseName.c_str());
      else
        page.Format("%s%d.html", baseName.c_str(), index + 1);
      return page;
    }
    default:
      return target;
  }
}

// The braced part of the double-click text comes first, and the description stands in when that is
// empty.
CString TipTextOf(const CMapObject& object) {
  CString tip = GetBracedText(object.PeekExtras().m_DblClickText);
  return tip.IsEmpty() ? object.PeekExtras().m_Description : tip;
}

int TruncateCoordinate(double value) {
  int result = 0;
  if (CrtTryDoubleToInt(value, &result)) return result;
  // Values outside the range of int are held at its limits, and a value that is not a number fails
  // both comparisons and gives 0.
  return value > 0 ? INT_MAX : (value < 0 ? INT_MIN : 0);
}

}  // namespace

// Answers 1 only for page links. Without a drawing or a list of positions no page can be matched,
// so every page link then counts as skipped.
int CMapObject::IsLinkToSkippedPage(const CHyperlink* link, const int* pagePositions, int count) const {
  if (link == nullptr || link->m_Kind != kLinkKindPage) return 0;
  const CDrawing* drawing = m_pPageContext != nullptr ? m_pPageContext->GetDrawing() : nullptr;
  if (drawing != nullptr && pagePositions != nullptr)
    for (int i = 0; i < count; ++i)
      if (drawing->GetPageId(pagePositions[i]) == link->m_PageId) return 0;
  return 1;
}

int CMapObject::BuildAreaAttributes(CString& attributes, const CString& baseName, void* application,
                                    const CHtmlExportOptions& options) {
  attributes.Empty();
  // An empty list is passed as null, which makes page links unusable and lets the search go on to
  // the groups.
  const int* positions = options.PagePositions.empty() ? nullptr : options.PagePositions.data();
  const int positionCount = static_cast<int>(options.PagePositions.size());
  const auto usable = [&](const CHyperlink* link) {
    return link != nullptr && link->m_Kind != kLinkKindNone && IsLinkToSkippedPage(link, positions, positionCount) == 0;
  };
  const CHyperlink* link = m_pHyperlink;
  // Climbs until a usable link turns up. A group without a parent ends the search before its own
  // link is read: for an object in group A inside outermost group B, A's link is tried and B's is
  // not.
  for (CMapObject* group = m_pGroup; !usable(link);) {
    if (group == nullptr || group->m_pGroup == nullptr) {
      link = nullptr;
      break;
    }
    link = group->m_pHyperlink;
    group = group->m_pGroup;
  }
  bool produced = false;
  if (link != nullptr) {
    const CDrawing* drawing = m_pPageContext != nullptr ? m_pPageContext->GetDrawing() : nullptr;
    const CString target = AreaLinkTarget(*link, baseName, options, drawing);
    // A link from a received document must not run script or a program
    // from the exported page.
    if (!target.IsEmpty() && IsSafeLinkAddress(target)) {
      attributes = "HREF=\"" + EscapeHtmlAttribute(target) + "\"";
      produced = true;
    }
  }
  // The tip is searched separately from the link, so the two may come from different groups. The
  // outermost group is left out here as well.
  CString tip = TipTextOf(*this);
  for (CMapObject* group = m_pGroup; tip.IsEmpty() && group != nullptr && group->m_pGroup != nullptr;
       group = group->m_pGroup)
    tip = TipTextOf(*group);
  if (!tip.IsEmpty()) {
    if (!attributes.IsEmpty()) attributes += " ";
    const CString escaped = EscapeHtmlAttribute(tip);
    attributes += "TITLE=\"" + escaped + "\" ALT=\"" + escaped + "\"";
    produced = true;
  }
  return produced ? 1 : 0;
}

// Appends one area to the text and returns 1. It returns 0 and leaves the text alone when the
// object is hidden, is not printed, has neither link nor tip, or the format string cannot be
// loaded.
int CMapObject::WriteImageMapArea(CString& text, const CString& baseName, void* application,
                                  const CHtmlExportOptions& options, const CDoublePoint& origin,
                                  const CDoublePoint& scale) {
  if (IsHidden(1) != 0 || (m_TypeWord & NonPrinting) != 0) return 0;
  CString attributes;
  if (BuildAreaAttributes(attributes, baseName, application, options) == 0) return 0;
  CString format;
  if (!format.LoadString(IDS_IMAGE_MAP_AREA)) return 0;
  const double w = m_Cells.Width.GetValue();
  const double h = m_Cells.Height.GetValue();
  int c[8];
  // The corners run around the outline, so the area stays a proper polygon when the object is
  // rotated. Even places of the array take x and odd ones y.
  const CDoublePoint corners[4] = {{0, 0}, {0, h}, {w, h}, {w, 0}};
  for (int i = 0; i < 4; ++i) {
    CDoublePoint page;
    LocalToWorld(&page, corners[i]);
    // Page units become picture units: x 120 with origin 20 and scale 1.5 gives 150.
    c[2 * i] = TruncateCoordinate((page.x - origin.x) * scale.x);
    c[2 * i + 1] = TruncateCoordinate((page.y - origin.y) * scale.y);
  }
  CString line;
  // The first corner is given again to close the polygon, so the resource string must take ten
  // integers and then the attribute text, in this order.
  line.Format(format, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[0], c[1], attributes.c_str());
  text += line;
  return 1;
}

// For a branch topic the climb starts at its text figure, where SetHyperlinkFromText puts the
// link. The stop group itself is never tested; with a null stop the climb includes the outermost
// group.
CMapObject* CMapObject::FindLinkedObject(CMapObject* stop) {
  CMapObject* current = this;
  if (IsBranchTopic())
    if (CMapObject* figure = GetTextFigure()) current = figure;
  while (current->m_pHyperlink == nullptr || current->m_pHyperlink->m_Kind == kLinkKindNone) {
    if (current->m_pGroup == stop || current->m_pGroup == nullptr) return nullptr;
    current = current->m_pGroup;
  }
  return current;
}

// Looks at the object's own link only, so links inherited from groups or held by a text figure are
// not reported for this object.
void CMapObject::CollectDocumentLinks(CMapObjectArray& list) {
  if (m_pHyperlink != nullptr && m_pHyperlink->m_Kind == kLinkKindDocument &&
      UpperRight3(m_pHyperlink->m_Target) == "PXD")
    list.Add(this);
}

void CMapObject::CollectPageReferences(int pageId, CMapObjectArray& list) {
  if (m_pHyperlink != nullptr && m_pHyperlink->m_Kind == kLinkKindPage && m_pHyperlink->m_PageId == pageId)
    list.Add(this);
  // The action is tested apart from the link, so an object that refers to the page in both ways is
  // passed to the list twice.
  if (m_DblClickAction == kGoToPage && GetActionTarget() == pageId) list.Add(this);
}
