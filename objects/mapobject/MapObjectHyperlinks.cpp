// Object hyperlinks: where a topic keeps its link, links made from text,
// copied between objects, shown as a tip and an icon, and turned into the
// address that the HTML outline writes.
#include <atomic>
#include <memory>

#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "core/IFormulaTextBlock.h"
#include "core/PathsAndLinks.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/LinkAddressRules.h"
#include "objects/mapobject/TopicIcons.h"
#include "resources/resource.h"

namespace {

constexpr int kFollowHyperlink = 5;

// Drawing and hit testing both ask this question, so an icon answers the pointer on the same kinds
// of object that show one.
bool ShowsTextLineIcons(const CMapObject& object) {
  return object.GetElementType() == 1 || object.IsBranchTopic();
}

int DetectLinkKind(const CString& text) {
  // The test gets a copy, so the caller's text stays as it was whatever the test does to its
  // argument.
  CString probe = text;
  if (IsHyperlinkText(probe)) return kLinkKindInternet;
  // Only the last three characters count, in any case: "Plan.PXD" gives "pxd" and becomes a
  // document link, while "report.pdf" falls through to a program link. A page link is never
  // guessed from text.
  CString extension = text.Right(3);
  extension.MakeLower();
  for (const char* ours : {"pxd", "pxt", "pxw", "pxl"})
    if (extension == ours) return kLinkKindDocument;
  return kLinkKindProgram;
}

}  // namespace

namespace {
// Relaxed order is enough because the number stands alone: no other data is published through it.
std::atomic<int> g_liveLinks{0};
}  // namespace

CHyperlink::CHyperlink() { g_liveLinks.fetch_add(1, std::memory_order_relaxed); }
CHyperlink::~CHyperlink() { g_liveLinks.fetch_sub(1, std::memory_order_relaxed); }
int CHyperlink::LiveCount() { return g_liveLinks.load(std::memory_order_relaxed); }

CMapObject* CMapObject::GetTextFigure() {
  if (!IsBranchTopic()) return nullptr;
  IFormulaTextBlock* block = GetTextBlock(0);
  return block != nullptr ? block->GetOwnerShape() : nullptr;
}

// An object's own link wins. Otherwise a branch topic answers with the link stored on its text
// figure, read directly from the member, so the search goes one step and cannot recurse. The
// object keeps ownership; callers only borrow the pointer.
CHyperlink* CMapObject::GetHyperlink() {
  if (m_pHyperlink != nullptr) return m_pHyperlink;
  CMapObject* figure = GetTextFigure();
  return figure != nullptr && figure != this ? figure->m_pHyperlink : nullptr;
}

void CMapObject::SetHyperlinkFromText(const CString& text, int kind) {
  // The new link is complete before any old one is deleted, so the text may even refer to the
  // target of the link being replaced.
  auto link = std::make_unique<CHyperlink>();
  link->SetTarget(text);
  link->m_Kind = kind == kLinkKindNone ? DetectLinkKind(text) : kind;
  delete m_pHyperlink;
  // Cleared because the receiver may be this same object, and the delete below would otherwise
  // free the old link twice.
  m_pHyperlink = nullptr;
  CMapObject* receiver = this;
  if (CMapObject* figure = GetTextFigure()) receiver = figure;
  delete receiver->m_pHyperlink;
  receiver->m_pHyperlink = link.release();
  // A body that is itself the text figure already holds the link.
  CMapObject* body = IsBranchTopic() ? GetTopicBody() : nullptr;
  if (body != nullptr && body != receiver) {
    delete body->m_pHyperlink;
    // The body gets its own copy, since each object deletes the link it holds and a shared pointer
    // would be freed twice.
    body->m_pHyperlink = new CHyperlink;
    body->m_pHyperlink->Copy(*receiver->m_pHyperlink);
  }
  m_DblClickAction = kFollowHyperlink;
}

// Works on the object's own link only, not on one kept by its text figure. A source without a link
// removes the link here, so afterwards both have one or neither has.
void CMapObject::CopyHyperlinkFrom(const CMapObject& other) {
  if (&other == this) return;
  if (other.m_pHyperlink != nullptr) {
    if (m_pHyperlink == nullptr) m_pHyperlink = new CHyperlink;
    m_pHyperlink->Copy(*other.m_pHyperlink);
  } else {
    delete m_pHyperlink;
    m_pHyperlink = nullptr;
  }
}

CString CMapObject::GetHyperlinkTip() {
  const CHyperlink* link = GetHyperlink();
  if (link == nullptr) return CString();
  switch (link->m_Kind) {
    case kLinkKindDocument:
      // The page name is added only when the link opens at a page: target "Plan.pxd" with page
      // name "Costs" gives "Plan.pxd Costs".
      return link->m_OpenAtPage != 0 ? link->m_Target + " " + link->m_PageName : link->m_Target;
    case kLinkKindProgram:
    case kLinkKindInternet:
      return link->m_Target;
    case kLinkKindPage: {
      CDrawing* drawing = m_pPageContext != nullptr ? m_pPageContext->GetDrawing() : nullptr;
      if (drawing == nullptr) return CString();
      const int position = drawing->FindPageIndex(link->m_PageId);
      // The page may be gone from the drawing, so its position is checked before the name is
      // fetched, and a link to a missing page shows no tip.
      if (position < 0 || position >= drawing->GetPageCount()) return CString();
      CString prefix;
      prefix.LoadString(IDS_LINK_TO_PAGE);
      return prefix + " " + drawing->GetPageName(position);
    }
    default:
      return CString();
  }
}

CString CMapObject::GetHyperlinkAddress() {
  const CHyperlink* link = GetHyperlink();
  if (link == nullptr) return CString();
  const CString target = TrimLinkBlanks(link->m_Target);
  CString address = target;
  switch (link->m_Kind) {
    case kLinkKindDocument:
      if (target.Find(':') >= 0) address = "file:///" + target;
      break;
    case kLinkKindProgram: {
      CString program;
      CString argument;
      if (!SplitCommandLineLink(target, program, argument)) return CString();
      address = argument.IsEmpty() ? program : program + " file:///" + argument;
      break;
    }
    case kLinkKindInternet:
      address = WebAddressOf(target);
      break;
    case kLinkKindPage:
      // The page anchor is formed only while an output mode is set and the drawing is known;
      // otherwise the trimmed target stays the address.
      if (m_pPageContext != nullptr && m_pPageContext->GetOutputMode() != 0 && m_pPageContext->GetDrawing() != nullptr) {
        const int position = m_pPageContext->GetDrawing()->FindPageIndex(link->m_PageId);
        // Positions count from 0 and anchors from 1, so position 2 gives "#Map-3".
        if (position >= 0) address.Format("#Map-%d", position + 1);
      }
      break;
    default:
      break;
  }
  // Whatever a received document says, the outline's HREF never carries a
  // script or a program's command line.
  return IsSafeLinkAddress(address) ? address : CString();
}

void CMapObject::DrawLinkIcon() {
  // Every object of the page is asked on every repaint; few carry a link.
  if (m_pPageContext == nullptr || !ShowsTextLineIcons(*this)) return;
  const CHyperlink* link = GetHyperlink();
  if (link == nullptr || link->m_Kind == kLinkKindNone || IsHidden(1) != 0) return;
  IFormulaTextBlock* block = GetTextBlock(0);
  if (block == nullptr) return;
  auto* device = dynamic_cast<CGdiOutputDevice*>(m_pPageContext->GetOutputDevice());
  CGdiOutputDevice* icon = m_pPageContext->GetLinkIcon();
  if (device == nullptr || icon == nullptr) return;
  CDoublePoint anchor = TextLineAnchor(*this, block);
  const double scale = DrawingScaleOf(*this);
  anchor.x += 5 * scale;
  // A description moves the link icon further right. With scale 1 and half a unit per pixel the
  // shift is 5 + 5 + 5.5 = 15.5 units. HitTestLinkIcon repeats this sum, and the two must change
  // together, or clicks would miss the icon.
  if (!PeekExtras().m_Description.IsEmpty()) anchor.x += 5 * scale + 11 * m_pPageContext->GetUnitsPerPixelX();
  const POINT at = m_pPageContext->PageToDevicePoint(anchor);
  const int row = link->m_Kind == kLinkKindInternet ? 10 : 0;
  // The division is between integers, so the icon is raised by 3 device pixels. Both source
  // columns, at 10 and 0, are read from the same row, which is 10 for internet links and 0 for the
  // others.
  device->TransparentBlt(at.x, at.y - 10 / 3, 10, 10, icon, 10, row, icon, 0, row);
}

CMapObject* CMapObject::HitTestLinkIcon(CDoublePoint& point, bool snap) {
  // A hit test of a page asks every topic under the pointer's way; without
  // any link there is no icon, and the text figure need not be found.
  if (CHyperlink::LiveCount() == 0) return nullptr;
  if (m_pPageContext == nullptr || IsHidden(1) != 0 || !ShowsTextLineIcons(*this)) return nullptr;
  const CHyperlink* link = GetHyperlink();
  IFormulaTextBlock* block = GetTextBlock(0);
  if (link == nullptr || link->m_Kind == kLinkKindNone || block == nullptr) return nullptr;
  CDoublePoint anchor = TextLineAnchor(*this, block);
  const double scale = DrawingScaleOf(*this);
  anchor.x += 5 * scale;
  if (!PeekExtras().m_Description.IsEmpty()) anchor.x += 5 * scale + 11 * m_pPageContext->GetUnitsPerPixelX();
  return HitTestIconAt(this, anchor, point, snap);
}
