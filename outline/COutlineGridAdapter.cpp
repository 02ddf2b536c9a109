// The outline grid's view of the map: topics, their children and text,
// and the structure commands through the map operations.
#include "outline/COutlineGridAdapter.h"

#include <algorithm>

#include "core/CDrawing.h"
#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "core/IAppOptions.h"
#include "core/IDrawingOwner.h"
#include "core/IFormulaTextBlock.h"
#include "app/controls/CTextNoteBar.h"
#include "app/controls/CTipWnd.h"
#include "app/controls/PlexarApplication.h"
#include "outline/COutlineView.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/framework/CDocument.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "libraries/CBuiltInLibraries.h"
#include "mapstructure/CMapOperations.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/ISymbolTable.h"
#include "objects/shape/CTextBlock.h"
#include "outline/grid/GridCrossRecords.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "resources/resource.h"
#include "view/mapview/CPlexarView.h"

namespace {
// Height reported for a row that has no topic or no known resolution, so that such a row still
// takes up space.
constexpr int kAdapterHeightWithoutView = 20;

// The main window's active child frame's active view, when it is an
// outline view.
COutlineView* ActiveOutlineView() {
  auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
  CFrameWnd* frame = main != nullptr ? main->GetActiveFrame() : nullptr;
  return frame != nullptr ? dynamic_cast<COutlineView*>(frame->GetActiveView()) : nullptr;
}

// Resolution 0 is the outline view's screen resolution; 0 without one.
// The view is looked for only then: finding the active one walks windows.
int ResolutionOrActive(int resolution, const COutlineGridAdapter& adapter) {
  if (resolution != 0) return resolution;
  const COutlineView* view = adapter.GetOutlineView();
  return view != nullptr ? view->GetScreenResolution() : 0;
}

// Tips count as on unless the options object exists and yields 0 for the name.
bool TipSwitchOn(const char* name) {
  const IAppOptions* options = GetAppOptions();
  return options == nullptr || options->GetInt(name, 1) != 0;
}

CMapObject* TopicOf(CGridCrossRow* row) { return row != nullptr ? row->m_pData : nullptr; }
}  // namespace

// The attached view comes first. Without one the answer follows whichever outline view is active,
// so it can differ from call to call and can be null.
COutlineView* COutlineGridAdapter::GetOutlineView() const {
  return m_pOutlineView != nullptr ? m_pOutlineView : ActiveOutlineView();
}

// ---- Tree and text ----

int COutlineGridAdapter::GetChildCount(CGridCrossRow* row) {
  CMapObject* topic = TopicOf(row);
  if (topic == nullptr) return 0;
  // GetChild and GetChildren go through the same arranged array, so indexes from 0 to this count
  // less one match their order.
  return topic->ArrangeChildren(true).GetSize();
}

void COutlineGridAdapter::GetChild(CGridCrossRow* row, CGridCrossRow* other, int index) {
  CMapObject* topic = TopicOf(row);
  if (topic == nullptr || other == nullptr) return;
  CMapObjectArray& children = topic->ArrangeChildren(true);
  // An index out of range clears the receiving row's topic, whereas a missing parent topic returns
  // earlier and leaves that row as it was.
  other->m_pData = index >= 0 && index < children.GetSize() ? children[index] : nullptr;
}

void COutlineGridAdapter::GetChildren(CGridCrossRow* row, std::vector<CMapObject*>& children) {
  // Clearing first means a row without a topic yields an empty list, not the previous row's
  // children. The pointers are borrowed from the map; the vector owns none of them.
  children.clear();
  CMapObject* topic = TopicOf(row);
  if (topic == nullptr) return;
  CMapObjectArray& arranged = topic->ArrangeChildren(true);
  children.reserve(static_cast<std::size_t>(arranged.GetSize()));
  for (int i = 0; i < arranged.GetSize(); ++i) children.push_back(arranged[i]);
}

bool COutlineGridAdapter::IsExpanded(CGridCrossRow* row) {
  CMapObject* topic = TopicOf(row);
  // The expanded state read here lives on the topic, so it outlasts the grid row that points to
  // it.
  return topic != nullptr && topic->m_Expanded != 0;
}

void COutlineGridAdapter::SetExpanded(CGridCrossRow* row, bool expanded) {
  if (CMapObject* topic = TopicOf(row); topic != nullptr) topic->m_Expanded = expanded ? 1 : 0;
}

void COutlineGridAdapter::GetItemText(CGridCrossRow* row, CString& text) {
  CMapObject* topic = TopicOf(row);
  text = topic != nullptr ? topic->GetText() : CString();
}

int COutlineGridAdapter::GetItemHeight(CGridCrossRow* row, int resolution) {
  int width = 0;
  int height = 0;
  // Passing one resolution for both directions lets the measuring below resolve it once, and look
  // for the view at most once.
  GetItemTextSize(row, resolution, resolution, &width, &height);
  return height;
}

int COutlineGridAdapter::GetItemTextWidth(CGridCrossRow* row, int resolution) {
  int width = 0;
  int height = 0;
  GetItemTextSize(row, resolution, resolution, &width, &height);
  return width;
}

void COutlineGridAdapter::GetItemTextExtent(CGridCrossRow* row, int resolution, RECT* rect) {
  int width = 0;
  int height = 0;
  GetItemTextSize(row, resolution, resolution, &width, &height);
  *rect = {0, 0, width, height};
}

void COutlineGridAdapter::GetItemTextSize(CGridCrossRow* row, int widthResolution, int heightResolution, int* width,
                                          int* height) {
  *width = 0;
  *height = kAdapterHeightWithoutView;
  CMapObject* topic = TopicOf(row);
  if (topic == nullptr) return;
  // Compared before either value is replaced: two zeros need a single view lookup, while 600 and 0
  // keep 600 for the width and ask the view for the height only.
  const bool same = widthResolution == heightResolution;
  widthResolution = ResolutionOrActive(widthResolution, *this);
  heightResolution = same ? widthResolution : ResolutionOrActive(heightResolution, *this);
  // With neither resolution known, the width of 0 and the default height set above stand. If just
  // one is known, that direction is measured and the other keeps its default.
  if (widthResolution == 0 && heightResolution == 0) return;
  // As the topic's own GetTextWidthInPixels and GetTextHeightInPixels
  // answer, with the text block found once for both.
  IFormulaTextBlock* block = topic->GetTextBlock(0);
  // A topic without a text block is given a nominal 400 by 20 pixels, whatever the resolution.
  if (widthResolution != 0) *width = block != nullptr ? block->GetWidthInPixels(widthResolution) : 400;
  if (heightResolution != 0) *height = block != nullptr ? block->GetHeightInPixels(heightResolution) : 20;
}

// ---- Structure commands ----

CMapOperations* COutlineGridAdapter::OperationsOf(CMapObject* topic) {
  // Walks from the topic through its page context and drawing to the operations object. A gap at
  // any step gives null, which the commands below treat as nothing to do.
  if (topic == nullptr || topic->GetPageContext() == nullptr) return nullptr;
  CDrawing* drawing = topic->GetPageContext()->GetDrawing();
  return drawing != nullptr ? dynamic_cast<CMapOperations*>(drawing->GetMapOperations()) : nullptr;
}

CMapObject* COutlineGridAdapter::AddTopic(CMapObject* reference, bool asSubtopic) {
  CMapOperations* operations = OperationsOf(reference);
  if (operations == nullptr) return nullptr;
  // The reference is opened before the insertion so that a new child does not land in a collapsed
  // branch. A reference of element type 1 is opened even when no subtopic was asked for.
  if (asSubtopic || reference->GetElementType() == 1) reference->m_Expanded = 1;
  return operations->AddTopic(reference, asSubtopic ? 1 : 0);
}

void COutlineGridAdapter::RemoveTopics(CMapObject** topics, int count) {
  // The count is tested first because topics[0] is read next. The first topic's drawing supplies
  // the operations for the whole batch, so the topics of one call must belong to the same drawing
  // and the first must not be null.
  if (count <= 0) return;
  if (CMapOperations* operations = OperationsOf(topics[0]); operations != nullptr) {
    operations->RemoveTopics(topics, count);
  }
}

void COutlineGridAdapter::MoveTopicsUp(CMapObject** topics, int count) {
  // The same precondition as in RemoveTopics holds for this and the three commands that follow:
  // topics[0] must exist before it can lead to the operations.
  if (count <= 0) return;
  if (CMapOperations* operations = OperationsOf(topics[0]); operations != nullptr) {
    operations->MoveTopicUp(topics, count);
  }
}

void COutlineGridAdapter::MoveTopicsDown(CMapObject** topics, int count) {
  if (count <= 0) return;
  if (CMapOperations* operations = OperationsOf(topics[0]); operations != nullptr) {
    operations->MoveTopicDown(topics, count);
  }
}

void COutlineGridAdapter::OutdentTopics(CMapObject** topics, int count) {
  if (count <= 0) return;
  if (CMapOperations* operations = OperationsOf(topics[0]); operations != nullptr) {
    operations->OutdentTopics(topics, count);
  }
}

void COutlineGridAdapter::IndentTopics(CMapObject** topics, int count) {
  if (count <= 0) return;
  if (CMapOperations* operations = OperationsOf(topics[0]); operations != nullptr) {
    operations->IndentTopics(topics, count);
  }
}

bool COutlineGridAdapter::MoveTopicsTo(CMapObject* target, int flag, CMapObject** topics, int count) {
  // Here the target, not the first moved topic, leads to the operations object.
  CMapOperations* operations = OperationsOf(target);
  if (operations == nullptr || count <= 0) return false;
  CMapOperations::CMoveRequest request;
  request.target = target;
  // Any nonzero flag becomes 1, meaning that the branches go in as children of the target. The
  // request holds the caller's array itself, not a copy, so the array must stay valid throughout
  // the call.
  request.asChild = flag != 0 ? 1 : 0;
  request.topics = topics;
  request.count = count;
  return operations->MoveBranches(request);
}

// ---- Drawing ----

namespace {
// Side in pixels of one square icon, used both for the steps along the symbol strip and for the
// slots in a cell.
constexpr int kAdapterIconSize = 18;
// Side in pixels of the note and link marks; it is also the step between the pictures inside the
// link bitmap.
constexpr int kAdapterIndicatorSize = 10;
constexpr UINT kSymbolsStrip = 304;

// A bitmap resource selected into a memory device for one drawing.
struct LoadedPicture {
  LoadedPicture(UINT id, CDC* compatible) {
    // Each failure returns with ok still false and size still zero, so callers must test ok before
    // using the device.
    if (compatible == nullptr || !bitmap.LoadBitmap(id)) return;
    if (!dc.CreateCompatibleDC(compatible)) return;
    old = dc.SelectObject(&bitmap);
    BITMAP info{};
    bitmap.GetBitmap(&info);
    size = {info.bmWidth, info.bmHeight};
    ok = true;
  }
  ~LoadedPicture() {
    // The device's first bitmap goes back before the members are destroyed, so ours is no longer
    // selected when it is deleted.
    if (old != nullptr) dc.SelectObject(old);
  }
  // A copy would restore and release the same GDI objects a second time.
  LoadedPicture(const LoadedPicture&) = delete;
  LoadedPicture& operator=(const LoadedPicture&) = delete;
  CBitmap bitmap;
  CDC dc;
  CGdiObject* old = nullptr;
  SIZE size{0, 0};
  bool ok = false;
};

// Centres the mark in the cell: a cell 30 wide and 20 high at the origin gives (10, 5). Drawing
// and hit testing both use this, which keeps the clickable area on the visible mark.
POINT IndicatorPlace(int left, int top, int right, int bottom) {
  return {left + (right - left - kAdapterIndicatorSize) / 2, top + (bottom - top - kAdapterIndicatorSize) / 2};
}
}  // namespace

COLORREF COutlineGridAdapter::GetBackgroundColor() { return CPlexarView::GetAppColor(); }

void COutlineGridAdapter::DrawTransparent(CGdiOutputDevice* device, int x, int y, CDC* source, int sx, int sy, int w,
                                          int h, COLORREF key) {
  CDC* dc = device != nullptr ? device->GetDC() : nullptr;
  if (dc == nullptr || source == nullptr || w <= 0 || h <= 0) return;
  // Blitting a monochrome bitmap to a colour device turns 0 bits into the text colour and 1 bits
  // into the background colour. Black and white are therefore needed for the mask to work as all
  // zeros or all ones in the AND step.
  const COLORREF oldBack = dc->SetBkColor(RGB(255, 255, 255));
  const COLORREF oldText = dc->SetTextColor(RGB(0, 0, 0));
  CDC maskDC;
  CBitmap mask;
  if (maskDC.CreateCompatibleDC(dc) && mask.CreateBitmap(w, h, 1, 1, nullptr)) {
    CGdiObject* oldMask = maskDC.SelectObject(&mask);
    // In a blit from colour to monochrome, pixels equal to the source's background colour become 1
    // and the others 0, so the key colour marks the transparent pixels.
    const COLORREF oldSourceBack = source->SetBkColor(key);
    maskDC.BitBlt(0, 0, w, h, source, sx, sy, SRCCOPY);
    // XOR, AND with the mask, XOR again. With destination CC and source AA (hex) the first step
    // gives 66. Under a mask of ones it stays 66, and the last XOR brings back CC; under zeros it
    // becomes 0 and the last XOR leaves AA. The order of the three must not change.
    dc->BitBlt(x, y, w, h, source, sx, sy, SRCINVERT);
    dc->BitBlt(x, y, w, h, &maskDC, 0, 0, SRCAND);
    dc->BitBlt(x, y, w, h, source, sx, sy, SRCINVERT);
    source->SetBkColor(oldSourceBack);
    // The mask must leave the device here, because locals are destroyed in reverse order and the
    // bitmap goes before the device that holds it.
    maskDC.SelectObject(oldMask);
  }
  dc->SetBkColor(oldBack);
  dc->SetTextColor(oldText);
}

void COutlineGridAdapter::DrawExpandButton(CGdiOutputDevice* device, int left, int top, int right, int bottom,
                                           CGridCrossRow* row) {
  if (device == nullptr) return;
  LoadedPicture picture(IDB_OUTLINE_EXPAND, device->GetDC());
  if (!picture.ok) return;
  const int w = right - left;
  const int h = bottom - top;
  // The state comes from the row's own flag, not from the topic's flag that IsExpanded reads, so
  // the row must be up to date before it is drawn.
  const bool expanded = row != nullptr && row->m_Expanded;
  // The cell size is also the picture size: for a cell 9 wide the collapsed picture is read from x
  // = 0 and the expanded one from x = 9. The bitmap's top left pixel supplies the transparent
  // colour.
  DrawTransparent(device, left, top, &picture.dc, expanded ? w : 0, 0, w, h, picture.dc.GetPixel(0, 0));
}

// The strip has one icon per Codes item and one more for the symbol of
// element type 22; an index past the strip's end draws nothing.
int COutlineGridAdapter::SymbolIconIndex(int elementType) {
  if (elementType == 22) return GetCodesItemCount();
  // A negative index means the type has no icon. Drawing and tip lookup both pass over such
  // members, so they use up no slot.
  if (elementType < 36 || elementType > 291) return -1;
  return GetSymbolItemIndex(elementType);
}

void COutlineGridAdapter::DrawIndicator(CGridCrossRow* row, int column, CGdiOutputDevice* device, int left, int top,
                                        int right, int bottom) {
  CMapObject* topic = TopicOf(row);
  if (topic == nullptr || device == nullptr || device->GetDC() == nullptr) return;
  CDC* dc = device->GetDC();
  CPageContext* context = topic->GetPageContext();
  if (column == 0) {
    // PeekExtras reads the note; an empty one means no mark, the same test that HitIndicator
    // makes.
    if (topic->PeekExtras().m_Description.IsEmpty() || context == nullptr) return;
    CGdiOutputDevice* note = context->GetNoteIcon();
    if (note == nullptr || note->GetDC() == nullptr) return;
    const POINT at = IndicatorPlace(left, top, right, bottom);
    dc->BitBlt(at.x, at.y, kAdapterIndicatorSize, kAdapterIndicatorSize, note->GetDC(), 0, 0, SRCCOPY);
  } else if (column == 1) {
    CHyperlink* link = topic->GetHyperlink();
    if (link == nullptr || link->m_Kind == -1 || context == nullptr) return;
    CGdiOutputDevice* picture = context->GetLinkIcon();
    if (picture == nullptr || picture->GetDC() == nullptr) return;
    const POINT at = IndicatorPlace(left, top, right, bottom);
    // Links of kind 3 use the second row of pictures, 10 pixels down; the other kinds use the
    // first.
    const int y0 = link->m_Kind == 3 ? kAdapterIndicatorSize : 0;
    // The left picture is a mask that blacks out the mark's shape with AND; the right one then
    // adds the colours with OR. Swapping the two would let the mask cut into the drawn colours.
    dc->BitBlt(at.x, at.y, kAdapterIndicatorSize, kAdapterIndicatorSize, picture->GetDC(), 0, y0, SRCAND);
    dc->BitBlt(at.x, at.y, kAdapterIndicatorSize, kAdapterIndicatorSize, picture->GetDC(), kAdapterIndicatorSize, y0,
               SRCPAINT);
  } else if (column == 2) {
    CMapObject* group = topic->GetTopicBody();
    // Member 0 is not treated as a symbol, so a group of one has nothing to draw.
    if (group == nullptr || group->GetMemberCount() <= 1) return;
    LoadedPicture strip(kSymbolsStrip, dc);
    if (!strip.ok) return;
    const COLORREF key = strip.dc.GetPixel(0, 0);
    const int iconTop = top + (bottom - top - kAdapterIconSize) / 2;
    const int icons = strip.size.cx / kAdapterIconSize;
    int k = 1;
    for (int i = 1; i < group->GetMemberCount(); ++i) {
      const CMapObject* symbol = group->GetMember(i);
      // Element type 18 is the number member that DrawAutoNumber draws, so it is no symbol here.
      if (symbol == nullptr || symbol->GetElementType() == 18) continue;
      const int index = SymbolIconIndex(symbol->GetElementType());
      if (index < 0) continue;
      // Slots count from 1, and an icon needs its right edge strictly inside the cell: with left 0
      // and right 54, slots 1 and 2 end at 18 and 36 and are drawn, while slot 3 ends at 54 and is
      // not.
      if (left + kAdapterIconSize * k < right && index < icons) {
        DrawTransparent(device, left + kAdapterIconSize * (k - 1), iconTop, &strip.dc, kAdapterIconSize * index, 0,
                        kAdapterIconSize, kAdapterIconSize, key);
      }
      // The slot advances even when the strip has no picture for the index, leaving a gap.
      // SymbolTip counts the same way, so a change here must be made there too.
      ++k;
    }
  }
}

void COutlineGridAdapter::DrawAutoNumber(CGridCrossRow* row, CGdiOutputDevice* device, RECT* rect, int resolution) {
  CMapObject* topic = TopicOf(row);
  if (topic == nullptr || device == nullptr || rect == nullptr) return;
  CMapObject* number = topic->FindMemberByElementType(18);
  // A topic without a number leaves the caller's rectangle untouched, so the text that follows
  // starts at the original left edge.
  auto* block = number != nullptr ? dynamic_cast<CTextBlock*>(number->GetTextBlock(0)) : nullptr;
  if (block == nullptr) return;
  resolution = ResolutionOrActive(resolution, *this);
  if (resolution == 0) return;  // no active outline view: no resolution to draw at
  RECT place = *rect;
  // The edges are put in order on a copy; the caller's rectangle changes only in its left edge, at
  // the end.
  if (place.left > place.right) std::swap(place.left, place.right);
  if (place.top > place.bottom) std::swap(place.top, place.bottom);
  const int textHeight = block->GetHeightInPixels(resolution);
  // Centres the number and lowers it by 2 pixels: a 30-pixel row at top 0 with text 16 high gives
  // 0 + 7 + 2 = 9. Text 30 high in a 20-pixel row gives -3, so it stays at the top instead of
  // rising above the row.
  const int centred = place.top + (place.bottom - place.top - textHeight) / 2 + 2;
  if (centred > place.top) place.top = centred;
  // The number's width plus a gap of 20 tenths of a millimetre, cut down to whole pixels, so the
  // gap scales with the resolution.
  place.right = place.left + block->GetWidthInPixels(resolution) +
                static_cast<int>(20 * PixelsPerTenthMillimeter(resolution));
  place.bottom = place.top + textHeight;
  const POINT origin{place.left, place.top};
  const CPageContext* context = topic->GetPageContext();
  block->DrawInRect(device, &origin, context != nullptr ? context->GetDrawing() : nullptr);
  // Moves the caller's left edge past the number and its gap, so drawing the item text with the
  // same rectangle afterwards does not overlap it.
  rect->left = place.right;
}

void COutlineGridAdapter::DrawItemText(CGridCrossRow* row, CGdiOutputDevice* device, const RECT& rect) {
  CMapObject* topic = TopicOf(row);
  if (topic == nullptr || device == nullptr) return;
  auto* block = dynamic_cast<CTextBlock*>(topic->GetTextBlock(0));
  if (block == nullptr) return;
  // Only the rectangle's top left corner is used; its right and bottom edges do not limit the text
  // here.
  const POINT origin{rect.left, rect.top};
  const CPageContext* context = topic->GetPageContext();
  block->DrawInRect(device, &origin, context != nullptr ? context->GetDrawing() : nullptr);
}

// ---- Print blocks ----

void COutlineGridAdapter::MeasureLinkText(CGridCrossRow* row, int, RECT* rect, int width) {
  *rect = RECT{};
  // The rectangle was zeroed first, so a row without a topic measures as empty and takes no space.
  // The row's resolution argument is ignored; only the width limit is passed on.
  if (CMapObject* topic = TopicOf(row); topic != nullptr) topic->MeasureLinkText(*rect, width);
}

void COutlineGridAdapter::MeasureNoteText(CGridCrossRow* row, int, RECT* rect, int width) {
  *rect = RECT{};
  if (CMapObject* topic = TopicOf(row); topic != nullptr) topic->MeasureNoteText(*rect, width);
}

void COutlineGridAdapter::MeasureSymbols(CGridCrossRow* row, int resolution, RECT* rect) {
  *rect = RECT{};
  // Unlike the link and note texts, symbols are measured by resolution and take no width limit.
  if (CMapObject* topic = TopicOf(row); topic != nullptr) topic->MeasureSymbols(resolution, *rect);
}

void COutlineGridAdapter::DrawLinkText(CGridCrossRow* row, CGdiOutputDevice* device, const RECT& rect) {
  // This and the two drawing calls after it do nothing for a row without a topic, in keeping with
  // the empty rectangles measured above.
  if (CMapObject* topic = TopicOf(row); topic != nullptr) topic->DrawLinkText(device, rect);
}

void COutlineGridAdapter::DrawNoteText(CGridCrossRow* row, CGdiOutputDevice* device, const RECT& rect) {
  if (CMapObject* topic = TopicOf(row); topic != nullptr) topic->DrawNoteText(device, rect);
}

void COutlineGridAdapter::DrawSymbols(CGridCrossRow* row, CGdiOutputDevice* device, const RECT& rect) {
  if (CMapObject* topic = TopicOf(row); topic != nullptr) topic->DrawSymbols(device, rect);
}

// ---- Mouse and the outline view ----

void COutlineGridAdapter::OnNoteRequest(CMapObject* topic) {
  COutlineView* view = GetOutlineView();
  if (view == nullptr) return;
  // A null topic only refreshes a note bar that is already on screen, so it must not bring up a
  // hidden one; a real topic goes straight on to the view.
  if (topic == nullptr) {
    IPlexarApplication* application = GetPlexarApplication();
    CTextNoteBar* bar = application != nullptr ? application->GetTextNoteBar() : nullptr;
    if (bar == nullptr || !bar->IsCreated() || !bar->IsShown()) return;
  }
  // The view learns only whether a topic was given, not which one, so it has to find the topic
  // itself.
  view->ShowTopicNote(topic != nullptr ? TRUE : FALSE);
}

bool COutlineGridAdapter::HitIndicator(CGridCrossRow* row, int column, POINT point, const RECT& cell) {
  CMapObject* topic = TopicOf(row);
  if (topic == nullptr) return false;
  // A cell without a visible mark cannot be hit: the note must have text, and the link must exist
  // with a kind other than -1.
  if (column == 0 && topic->PeekExtras().m_Description.IsEmpty()) return false;
  if (column == 1) {
    CHyperlink* link = topic->GetHyperlink();
    if (link == nullptr || link->m_Kind == -1) return false;
  }
  if (column != 0 && column != 1) return false;
  const POINT at = IndicatorPlace(cell.left, cell.top, cell.right, cell.bottom);
  // Left and top edges count, right and bottom do not. In a cell 30 by 20 at the origin the hit
  // area is x 10 to 19 and y 5 to 14.
  return point.x >= at.x && point.x < at.x + kAdapterIndicatorSize && point.y >= at.y &&
         point.y < at.y + kAdapterIndicatorSize;
}

void COutlineGridAdapter::ClickIndicator(CGridCrossRow* row, int column) {
  CMapObject* topic = TopicOf(row);
  if (topic == nullptr) return;
  // The pointer position is not checked here, so the caller has to establish with HitIndicator
  // that the mark was hit.
  if (column == 0) OnNoteRequest(topic);
  if (column == 1) OpenTopicLink(topic);
}

void COutlineGridAdapter::OpenTopicLink(CMapObject* topic) {
  CPageContext* context = topic != nullptr ? topic->GetPageContext() : nullptr;
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  // The drawing's owner is used only if it is a document, since the link is opened through one of
  // that document's views.
  auto* document = drawing != nullptr ? dynamic_cast<CDocument*>(drawing->GetOwner()) : nullptr;
  if (document == nullptr) return;
  CPlexarView* mapView = nullptr;
  // Stops at the first map view in the document's list. Without one the link is not opened.
  for (POSITION position = document->GetFirstViewPosition(); position != nullptr && mapView == nullptr;) {
    mapView = dynamic_cast<CPlexarView*>(document->GetNextView(position));
  }
  if (mapView == nullptr) return;
  mapView->OpenHyperlink(topic);
  CHyperlink* link = topic->GetHyperlink();
  // For links of kind 4 the map view's frame is brought forward after opening, because the user is
  // still in the outline window.
  if (link != nullptr && link->m_Kind == 4) {
    if (CFrameWnd* frame = AfxGetParentFrame(mapView); frame != nullptr) frame->ActivateFrame();
  }
}

CString COutlineGridAdapter::SymbolTip(CMapObject* topic, POINT point, const RECT& cell) {
  CMapObject* group = topic->GetTopicBody();
  if (group == nullptr || group->GetMemberCount() <= 1) return CString();
  // The icons are centred vertically, so a cell 24 high leaves a band of 3 pixels above them, and
  // a pointer at offset 2 gets no tip.
  const double band = (cell.bottom - cell.top - kAdapterIconSize) / 2.0;
  const int offset = point.y - cell.top;
  if (offset < static_cast<int>(band) || offset > static_cast<int>(band + kAdapterIconSize)) return CString();
  if (point.x < cell.left) return CString();
  // A zero-based slot: 40 pixels from the left edge gives 40 / 18 = 2, the third icon, which the
  // loop reaches at k = 3.
  const int i = (point.x - cell.left) / kAdapterIconSize;
  // Only icons drawn whole count: the part of a narrow column past the
  // last whole icon shows none, so it has no tip either.
  int k = 1;
  for (int m = 1; m < group->GetMemberCount(); ++m) {
    CMapObject* symbol = group->GetMember(m);
    // Skips the same members as DrawIndicator; a difference between the two would show the tip of
    // a neighbouring symbol.
    if (symbol == nullptr || symbol->GetElementType() == 18 || SymbolIconIndex(symbol->GetElementType()) < 0) continue;
    if (cell.left + kAdapterIconSize * k >= cell.right) break;
    if (k == i + 1) return symbol->PeekExtras().m_DblClickText;
    ++k;
  }
  return CString();
}

CString COutlineGridAdapter::UpdateCellTip(CGridCrossRow* row, int column, POINT point, const RECT& cell) {
  CMapObject* topic = TopicOf(row);
  if (topic == nullptr) return CString();
  CString text;
  // The note and symbol tips can each be switched off in the options; the link tip has no switch
  // here.
  if (column == 0 && HitIndicator(row, column, point, cell) && TipSwitchOn("ViewTextNotesToolTips")) {
    text = topic->PeekExtras().m_Description;
  } else if (column == 1 && HitIndicator(row, column, point, cell)) {
    text = topic->GetHyperlinkTip();
  } else if (column == 2 && TipSwitchOn("ViewSymbolsToolTips")) {
    text = SymbolTip(topic, point, cell);
  }
  if (m_pTipWnd != nullptr && ::IsWindow(m_pTipWnd->GetSafeHwnd())) {
    // Empty text hides the tip, so moving the pointer off a mark takes down the one shown before.
    // The text is returned in either case, even when there is no tip window.
    if (text.IsEmpty()) {
      m_pTipWnd->Hide();
    } else {
      // The host lies at the owning view's client origin.
      POINT screen = point;
      if (CWnd* view = m_pTipWnd->GetParent(); view != nullptr) view->ClientToScreen(&screen);
      m_pTipWnd->ShowTip(text, screen, FALSE);
    }
  }
  return text;
}

void COutlineGridAdapter::HideTip() {
  // The window is tested as well as the pointer, because the object can outlive its window.
  if (m_pTipWnd != nullptr && ::IsWindow(m_pTipWnd->GetSafeHwnd())) m_pTipWnd->Hide();
}

// ---- Editor notifications ----

int COutlineGridAdapter::OnEditReturn(NMHDR* header, LRESULT* result) {
  // Each editor notification looks the view up afresh and hands it the unchanged arguments.
  // Without a view the answer is 0 and result is not written.
  COutlineView* view = GetOutlineView();
  return view != nullptr ? view->OnEditorReturn(header, result) : 0;
}

int COutlineGridAdapter::OnEditSelChange(NMHDR* header, LRESULT* result) {
  COutlineView* view = GetOutlineView();
  return view != nullptr ? view->OnEditorSelChange(header, result) : 0;
}

int COutlineGridAdapter::OnEditChange() {
  // There is no header to pass on, because an edit control reports a change as a command message,
  // not as a notification with a structure.
  COutlineView* view = GetOutlineView();
  return view != nullptr ? view->OnEditorChange() : 0;
}

int COutlineGridAdapter::OnEditRequestResize(NMHDR* header, LRESULT* result) {
  COutlineView* view = GetOutlineView();
  return view != nullptr ? view->OnEditorRequestResize(header, result) : 0;
}

int COutlineGridAdapter::OnEditProtected(NMHDR* header, LRESULT* result) {
  // A rich edit control takes the result of this notification as its answer: nonzero refuses the
  // change to protected text and zero lets it through.
  COutlineView* view = GetOutlineView();
  return view != nullptr ? view->OnEditorProtected(header, result) : 0;
}
