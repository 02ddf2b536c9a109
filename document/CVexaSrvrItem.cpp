// The server item: extent, drawing, its own data, and the data it offers
// to the clipboard and to drags.
#include "document/CVexaSrvrItem.h"

#include <cmath>
#include <cstring>

#include "core/CFontMap.h"
#include "core/CGdiOutputDevice.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/RecordFields.h"
#include "document/CMapDropSource.h"
#include "document/CPendingViewState.h"
#include "document/CPlexarDoc.h"
#include "objects/group/CGroupObject.h"
#include "platform/base/CArchive.h"
#include "platform/base/CSharedFile.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CMetaFileDC.h"
#include "platform/ui/framework/ole/COleDataSource.h"

// Serves one map group of a document to OLE clients, as an embedded object and as clipboard or
// drag data. The extent is measured once, at construction, and the size replies and the drawing
// later add the same margin to it. Drawing, saving and building the native block fetch the group
// anew, bind it to another page context or to none, and put the old binding back on leaving, even
// by exception. A copy or drag gathers its formats in one data source: the native block is built
// at once or promised, while metafile and text are rendered on request.
IMPLEMENT_DYNAMIC(CVexaSrvrItem, COleServerItem)

namespace {

// Passed as the version for the group in both Serialize and BuildNativeBlock, and for the drawing
// in Serialize, so the records of one stream agree.
constexpr int CurrentVersion = 37;
// The header words of the item's own data: the framework reader takes 99
// as the server item's version.
constexpr int ItemHeader[5] = {99, 0, 1, 999, 666};
// The name of the one page, as the format spells it.
const char* const ItemPageName = "Plexar Obejct";
// The margin around the objects, HIMETRIC, on every side.
constexpr int Margin = 500;
// A missing width or height of the extent, HIMETRIC.
constexpr int MissingExtent = 10000;
// The block grows in large steps: a copy of many objects grown 4 KB at a
// time would be copied over and over as it grows. It is handed over at its
// exact length all the same.
constexpr UINT BlockGrowBytes = 1u << 20;

// Converting a double outside the range of int is undefined in C++, so large values are held at
// the limits: 3e9 gives 2147483647. NaN and both infinities give 0, not a limit. Other values lose
// their fraction toward zero, 12.9 to 12 and -12.9 to -12.
int Truncated(double value) {
  if (!std::isfinite(value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(value);
}

// The fraction is dropped before the multiplication, so 12.7 becomes 120 and not 127: extents fall
// on whole document units. The outer call holds the product within int.
int TimesTen(double value) { return Truncated(static_cast<double>(Truncated(value)) * 10.0); }

// The served group leaves whatever page context it is bound to while it is
// written or drawn, and returns to it after, whatever happens meanwhile.
class ContextRebind {
 public:
  // The previous context is read before the new one is set. A null group is accepted and makes
  // both ends do nothing; a null context unbinds the group for the lifetime of this object.
  ContextRebind(CMapObject* group, CPageContext* context)
      : m_group(group), m_previous(group != nullptr ? group->GetPageContext() : nullptr) {
    if (m_group != nullptr) m_group->SetPageContext(context);
  }
  ~ContextRebind() {
    if (m_group != nullptr) m_group->SetPageContext(m_previous);
  }
  ContextRebind(const ContextRebind&) = delete;
  ContextRebind& operator=(const ContextRebind&) = delete;

 private:
  CMapObject* m_group;
  CPageContext* m_previous;
};

// The drawing's scale value at 1.0 (unless its cell is guarded), and with
// texts also its two scale texts at "1", until the guard goes.
class UnitScale {
 public:
  // Scale and texts are saved before anything is changed. The saved texts pair up as right with
  // page and left with drawing, and the destructor hands them back in that pairing. The drawing is
  // held by reference and must outlive this object.
  UnitScale(CDrawing& drawing, bool texts) : m_drawing(drawing), m_texts(texts) {
    CDoubleCell* cell = drawing.GetScaleCell();
    m_scale = cell->GetValue();
    m_pageText = drawing.GetRatioRight();
    m_drawingText = drawing.GetRatioLeft();
    if (m_texts) {
      drawing.SetPageScaleText("1");
      drawing.SetDrawingScaleText("1");
    }
    if (!record_fields::IsGuarded(*cell)) cell->SetDouble(1.0);
  }
  ~UnitScale() {
    CDoubleCell* cell = m_drawing.GetScaleCell();
    // The guard is tested again here, so a cell guarded at this moment is left alone, just as in
    // the constructor.
    if (!record_fields::IsGuarded(*cell)) cell->SetDouble(m_scale);
    if (m_texts) {
      m_drawing.SetPageScaleText(m_pageText);
      m_drawing.SetDrawingScaleText(m_drawingText);
    }
  }
  UnitScale(const UnitScale&) = delete;
  UnitScale& operator=(const UnitScale&) = delete;

 private:
  CDrawing& m_drawing;
  bool m_texts;
  double m_scale = 1.0;
  CString m_pageText;
  CString m_drawingText;
};

// Returns a movable block of the text plus a terminating zero, so "abc" takes 4 bytes, or null
// when the allocation fails. The block belongs to the caller.
HGLOBAL TextBlock(const CString& text) {
  const auto length = static_cast<SIZE_T>(text.GetLength());
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, length + 1);
  if (block == nullptr) return nullptr;
  auto* bytes = static_cast<char*>(GlobalLock(block));
  std::memcpy(bytes, static_cast<const char*>(text), length);
  bytes[length] = '\0';
  GlobalUnlock(block);
  return block;
}

// The renderers here allocate their own handle, so a medium that already carries one is refused
// instead of having it overwritten.
bool HasNoHandle(const STGMEDIUM* medium) { return medium->hGlobal == nullptr && medium->hEnhMetaFile == nullptr; }

}  // namespace

CVexaSrvrItem::CVexaSrvrItem(CPlexarDoc* document, CMapObject* servedGroup, BOOL ownsContents, const CString& text,
                             const CString& richText)
    : COleServerItem(document, TRUE),
      m_pPageContext(std::make_unique<CPageContext>()),
      m_OwnsContents(ownsContents),
      m_ClipboardFormat(static_cast<CLIPFORMAT>(CPlexarDoc::GetDrawingClipboardFormat())),
      m_pServedGroup(servedGroup),
      m_ServedHandle(servedGroup != nullptr && !ownsContents ? servedGroup->GetHandle() : 0),
      m_Text(text),
      m_RichText(richText) {
  // The page context takes ownership of the device; the plain pointer is kept so that OnDraw can
  // attach and detach its DC.
  auto device = std::make_unique<CGdiOutputDevice>();
  m_pDevice = device.get();
  m_pPageContext->SetOutputDevice(std::move(device));
  if (document != nullptr) m_pPageContext->SetDrawing(&document->m_Drawing);

  // The formats rendered on request, after the metafile picture.
  FORMATETC format;
  format.tymed = TYMED_ENHMF;
  DelayRenderFormat(CF_ENHMETAFILE, &format);
  // Rich text is offered only beside plain text; OnRenderData applies the same two tests, so what
  // is promised here and what is rendered there must change together.
  if (!m_Text.IsEmpty()) {
    format.tymed = TYMED_HGLOBAL;
    DelayRenderFormat(CF_TEXT, &format);
    if (!m_RichText.IsEmpty())
      DelayRenderFormat(static_cast<CLIPFORMAT>(CPlexarDoc::GetRichTextClipboardFormat()), &format);
  }

  // The extent, measured without touching the group: a group with no width
  // or height keeps its bounds and cells as they are.
  if (m_pServedGroup == nullptr) return;
  const CDoublePoint low = *m_pServedGroup->GetBoundsCorner1();
  const CDoublePoint high = *m_pServedGroup->GetBoundsCorner2();
  const bool flat = high.x - low.x == 0.0 || high.y - low.y == 0.0;
  // Only a flat group, with no width or no height, in a document whose loaded-file entry is not
  // empty takes the page size. A page 210.5 wide gives 2100, truncated before the multiplication
  // as in TimesTen.
  if (document != nullptr && document->m_LoadedFromFile[0] && flat) {
    const int width = Truncated(document->m_Drawing.GetPageWidth());
    const int height = Truncated(document->m_Drawing.GetPageHeight());
    m_Extent = RECT{0, 0, Truncated(width * 10.0), Truncated(height * 10.0)};
    return;
  }
  // Truncation can close a side that was not flat: edges at 3.2 and 3.9 both become 30. The tests
  // below therefore look at the resulting integers and not at the flat flag.
  m_Extent = RECT{TimesTen(low.x), TimesTen(low.y), TimesTen(high.x), TimesTen(high.y)};
  // A missing side reaches to 10000; where that would leave it with no
  // length (the group lies beyond it), it gets 10000 of its own.
  if (m_Extent.right - m_Extent.left == 0)
    m_Extent.right = m_Extent.left < MissingExtent ? MissingExtent : m_Extent.left + MissingExtent;
  // With top and bottom both 2500 the bottom moves to 10000, a height of 7500; with both at 12000
  // it moves to 22000, since 10000 would lie above the top.
  if (m_Extent.bottom - m_Extent.top == 0)
    m_Extent.bottom = m_Extent.top < MissingExtent ? MissingExtent : m_Extent.top + MissingExtent;
}

CVexaSrvrItem::~CVexaSrvrItem() {
  // The document may still point to this item as the one that sizes its page; that pointer is
  // cleared so it does not outlive the item.
  if (CPlexarDoc* document = GetDocument();
      document != nullptr && document->m_pSizingItem == static_cast<COleServerItem*>(this))
    document->m_pSizingItem = nullptr;
  // A group of the document's own is left alone; only contents handed over with ownership are
  // deleted. The device needs no delete, as it goes with the page context.
  if (m_OwnsContents) delete m_pServedGroup;
  m_pServedGroup = nullptr;
  m_pDevice = nullptr;
  m_pPageContext.reset();
}

CMapObject* CVexaSrvrItem::GetServedGroup() const {
  if (m_OwnsContents) return m_pServedGroup;
  // The document's own page is served by handle: reading a file into the
  // document destroys it, and the item then serves the first page of what
  // was read instead of freed memory.
  if (CMapObject* group = CMapObject::FromHandle(m_ServedHandle)) return group;
  CPlexarDoc* document = GetDocument();
  // A zero handle means the item was made without a group, so it must not fall back to a page it
  // never served.
  if (m_ServedHandle == 0 || document == nullptr || document->m_Drawing.GetPageCount() == 0) return nullptr;
  return document->m_Drawing.GetPage(0)->GetRootGroup();
}

CPlexarDoc* CVexaSrvrItem::GetDocument() const { return static_cast<CPlexarDoc*>(COleServerItem::GetDocument()); }

// BuildNativeBlock takes this table out of the item, and only when a library item is set; without
// one it collects the fonts from the group itself.
void CVexaSrvrItem::SetFontTable(std::unique_ptr<CFontMap> fonts) { m_pFontTable = std::move(fonts); }

BOOL CVexaSrvrItem::OnGetExtent(DVASPECT aspect, CSize& size) {
  if (aspect != DVASPECT_CONTENT) return COleServerItem::OnGetExtent(aspect, size);
  // The 1000 is Margin on both sides and must match the size OnDraw reports: a width of 380 is
  // announced as 1380. Aspects other than content are left to the framework.
  size = CSize(m_Extent.right - m_Extent.left + 1000, m_Extent.bottom - m_Extent.top + 1000);
  return TRUE;
}

BOOL CVexaSrvrItem::OnDraw(CDC* dc, CSize& size) {
  const int width = m_Extent.right - m_Extent.left;
  const int height = m_Extent.bottom - m_Extent.top;
  // The size is set before the checks, so a call without a DC, group or document still reports it
  // and returns TRUE with nothing drawn.
  size = CSize(width + 1000, height + 1000);
  CPlexarDoc* document = GetDocument();
  if (dc == nullptr || GetServedGroup() == nullptr || document == nullptr) return TRUE;
  CPageContext& context = *m_pPageContext;
  const CDoublePoint low = *GetServedGroup()->GetBoundsCorner1();
  const CDoublePoint high = *GetServedGroup()->GetBoundsCorner2();

  // The mapping mode comes first because GDI ignores window and viewport extents in its fixed
  // modes.
  dc->SetMapMode(MM_ANISOTROPIC);
  dc->SetWindowOrg(0, 0);
  dc->SetWindowExt(width + 1000, height + 1000);
  // The window in HIMETRIC onto the screen's pixels of the same size; the
  // attribute context measures in them too.
  const double resolution = context.GetResolutionX();
  // This uses the resolution the context had on entry, so it has to run before SetResolution(10.0,
  // 10.0) below. At a resolution of 0.4, a window 1380 wide maps to 1380 * 0.4 * 0.1 = 55.2, cut
  // to 55 pixels.
  dc->SetViewportExt(Truncated((width + 1000) * resolution * 0.1), Truncated((height + 1000) * resolution * 0.1));

  const double savedResolutionX = context.GetResolutionX();
  const double savedResolutionY = context.GetResolutionY();
  // Declared ahead of the scale and binding guards, so it is destroyed after them: the group has
  // left the context and the drawing's scale is back when UpdateScale runs here. The DC is
  // detached too, as it belongs to the caller.
  struct Restore {
    CPageContext& context;
    CGdiOutputDevice* device;
    double x;
    double y;
    ~Restore() {
      device->SetDC(nullptr);
      context.m_DirtyRect = CDoubleRect();
      context.SetResolution(x, y);
      context.UpdateScale();
    }
  } restore{context, m_pDevice, savedResolutionX, savedResolutionY};

  // One document unit is ten HIMETRIC units of the window.
  context.SetWindowOrigin(0.0, 0.0);
  context.SetResolution(10.0, 10.0);
  context.SetZoom(1.0);
  // The scale goes to 1.0 before UpdateScale, so that the context is computed from it and not from
  // the drawing's own scale.
  UnitScale unit(document->m_Drawing, false);
  context.UpdateScale();
  // Centres the group in the extent and adds the margin. Bounds from 12 to 50 give left 120 and
  // width 380, so the origin is 0 + 500 - 120 = 380, and the left edge at 120 lands on 500. Where
  // the extent was widened to 10000, the spare length is split between both sides.
  context.SetPageOrigin((width - (high.x - low.x) * 10.0) * 0.5 + Margin - m_Extent.left,
                        (height - (high.y - low.y) * 10.0) * 0.5 + Margin - m_Extent.top);

  m_pDevice->SetDC(dc);
  context.SetOutputMode(3);
  context.m_ClientRect = RECT{0, 0, width + 1000, height + 1000};
  context.SetOutputTargets(CDoubleRect(m_Extent.left * context.GetUnitsPerPixelX(),
                                       m_Extent.right * context.GetUnitsPerPixelX(),
                                       m_Extent.top * context.GetUnitsPerPixelY(),
                                       m_Extent.bottom * context.GetUnitsPerPixelY()));
  // Everything inside the window is to be drawn.
  CDoublePoint windowLow(0.0, 0.0);
  // Both corners are converted with the origin and scale set above, so this has to follow them;
  // the resulting rectangle takes in the margins as well. CDoubleRect wants its values by axis,
  // both x before both y.
  CDoublePoint windowHigh(width + 1000.0, height + 1000.0);
  context.DeviceToPagePoint(windowLow);
  context.DeviceToPagePoint(windowHigh);
  context.m_DirtyRect = CDoubleRect(windowLow.x, windowHigh.x, windowLow.y, windowHigh.y);
  context.SetCurrentPage(document->m_Drawing.FindPageOf(GetServedGroup()));
  // Binds the group to the item's own context for the output only. Being declared last, it lets go
  // first, while the DC is still attached.
  ContextRebind bound(GetServedGroup(), &context);
  GetServedGroup()->IsVisibleInView();
  return TRUE;
}

void CVexaSrvrItem::Serialize(CArchive& ar) {
  // Nothing is read from a loading archive; this record is only written.
  if (!ar.IsStoring()) return;
  CPlexarDoc* document = GetDocument();
  if (document == nullptr) AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
  CFontMap fonts;
  document->CollectUsedFonts(fonts);
  for (int word : ItemHeader) ar << word;
  ar << 1 << 1 << CString(ItemPageName) << 0;
  {
    // The group is written unbound from its page context. The block ends the unbinding before the
    // rest of the record follows.
    ContextRebind unbound(GetServedGroup(), nullptr);
    std::unique_ptr<CGroupObject> empty;
    CMapObject* group = GetServedGroup();
    // An empty group takes the place of a missing one, so a group record is present at this
    // position either way. The unique_ptr keeps it alive until it is written.
    if (group == nullptr) group = (empty = std::make_unique<CGroupObject>()).get();
    if (!group->Serialize(ar, CurrentVersion)) AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
  }
  ar << document->m_Drawing.GetMeasureUnit();
  for (int i = 0; i < 6; ++i) ar << 0.0;
  // The view fields come from a freshly made state, not from an open view. Widths are part of the
  // layout: grid options go out as int, flags as single bytes, and the two display settings after
  // them as int again.
  const CPendingViewState defaults;
  for (int option : defaults.gridOptions) ar << option;
  for (int flag : defaults.flags) ar << static_cast<BYTE>(flag);
  ar << static_cast<int>(document->m_GridShown) << static_cast<int>(document->m_PageBreaksShown);
  // Covers the drawing's record alone, which is thus written at scale 1 with both texts "1"; the
  // real values return on leaving, also when Serialize throws.
  UnitScale unit(document->m_Drawing, true);
  document->m_Drawing.Serialize(ar, CurrentVersion, &fonts);
}

void CVexaSrvrItem::OnDoVerb(LONG verb) {
  // The range runs from OLEIVERB_OPEN, -2, over show and primary to verb 1. OLEIVERB_HIDE, -3, and
  // verbs from 2 up go to the framework.
  if (verb >= OLEIVERB_OPEN && verb <= 1) {
    OnShowItem();
    return;
  }
  COleServerItem::OnDoVerb(verb);
}

void CVexaSrvrItem::OnShowItem() {
  // The page takes its size from the item before the framework shows it.
  if (CPlexarDoc* document = GetDocument()) document->SetPageSizeFromItem(this);
  COleServerItem::OnShowItem();
}

// ---- Clipboard and drag data ----

COleDataSource* CVexaSrvrItem::OnGetClipboardData(BOOL includeLink, LPPOINT offset, LPSIZE size) {
  auto* source = new COleDataSource;
  try {
    // A promised native block costs nothing until it is asked for; OnRenderData answers that
    // format only while this flag is set. Either way the native format is entered ahead of those
    // GetClipboardData adds.
    if (m_NativeDelayed) {
      FORMATETC format;
      format.cfFormat = m_ClipboardFormat;
      format.tymed = TYMED_HGLOBAL;
      source->DelayRenderData(m_ClipboardFormat, &format);
    } else {
      GetNativeData(source);
    }
    GetClipboardData(source, includeLink, offset, size);
  } catch (...) {
    // The source has not reached the caller yet, so a failure while filling it must release it
    // here.
    source->InternalRelease();
    throw;
  }
  return source;
}

void CVexaSrvrItem::GetNativeData(COleDataSource* dataSource) {
  // Without a document the format is simply not added, whereas BuildNativeBlock would throw.
  if (dataSource == nullptr || GetDocument() == nullptr) return;
  dataSource->CacheGlobalData(m_ClipboardFormat, BuildNativeBlock());
}

HGLOBAL CVexaSrvrItem::BuildNativeBlock() {
  CPlexarDoc* document = GetDocument();
  if (document == nullptr) AfxThrowArchiveException(CArchiveException::generic);
  CSharedFile file(GMEM_MOVEABLE | GMEM_SHARE, BlockGrowBytes);
  CArchive ar(&file, CArchive::store, 4096);
  ar.m_pDocument = document;
  // The flags tell a reader what to expect: 1 for embedded objects in the group, 2 for a source
  // rectangle after the library record, 3 for both. Bit 2 and the write further down test the same
  // pointer and must stay in step.
  int flags = 0;
  if (document->ContainsEmbeddedObject(GetServedGroup())) flags |= 1;
  if (m_pSourceRect != nullptr) flags |= 2;
  ar << flags;
  {
    ContextRebind unbound(GetServedGroup(), nullptr);
    std::unique_ptr<CGroupObject> empty;
    CMapObject* group = GetServedGroup();
    if (group == nullptr) group = (empty = std::make_unique<CGroupObject>()).get();
    if (!group->Serialize(ar, CurrentVersion)) AfxThrowArchiveException(CArchiveException::generic);
  }
  if (m_pLibraryItem != nullptr) {
    // The fonts handed over with the library item travel once.
    std::unique_ptr<CFontMap> handed = std::move(m_pFontTable);
    // An empty table is written when none was handed over, so the library record that follows
    // keeps its place in the block.
    CFontMap none;
    (handed != nullptr ? *handed : none).Serialize(ar);
  } else {
    CFontMap fonts;
    // Without a library item the table holds just the fonts collected from the served group,
    // looked up in the drawing's table; with no group it stays empty.
    if (GetServedGroup() != nullptr) GetServedGroup()->CollectRunFonts(fonts, document->m_Drawing.GetFontTable());
    fonts.Serialize(ar);
  }
  WriteLibraryRecord(ar);
  if (m_pSourceRect != nullptr)
    ar << static_cast<int>(m_pSourceRect->left) << static_cast<int>(m_pSourceRect->top)
       << static_cast<int>(m_pSourceRect->right) << static_cast<int>(m_pSourceRect->bottom);
  // The cast also fails for a missing group, and -1 then stands where the hyperlink chunks would
  // be.
  if (auto* group = dynamic_cast<CGroupObject*>(GetServedGroup())) {
    if (!group->SerializeHyperlinkChunks(ar)) AfxThrowArchiveException(CArchiveException::generic);
  } else {
    ar << -1;
  }
  // Closing flushes the archive's 4096-byte buffer into the file; detaching earlier would lose the
  // tail. The detached block belongs to the caller.
  ar.Close();
  return file.Detach();
}

// A leading 0 or 1 says whether a library item record follows, so the field is written even when
// there is none.
void CVexaSrvrItem::WriteLibraryRecord(CArchive& ar) {
  if (m_pLibraryItem == nullptr) {
    ar << 0;
    return;
  }
  ar << 1;
  WriteLibraryItemRecord(ar, *m_pLibraryItem);
}

BOOL CVexaSrvrItem::OnRenderData(LPFORMATETC formatEtc, LPSTGMEDIUM medium) {
  if (formatEtc == nullptr || medium == nullptr) return FALSE;
  // One part of a multi-part presentation is not something the item has.
  if (formatEtc->lindex != -1) return FALSE;
  const CLIPFORMAT format = formatEtc->cfFormat;
  if (format == m_ClipboardFormat) {
    // tymed is a set of bits, so a caller that accepts several media passes as long as global
    // memory is among them.
    if (!m_NativeDelayed || (formatEtc->tymed & TYMED_HGLOBAL) == 0 || !HasNoHandle(medium)) return FALSE;
    medium->hGlobal = BuildNativeBlock();
    medium->tymed = TYMED_HGLOBAL;
    // With no release object named, the receiver frees the handle itself, as OLE prescribes; the
    // text and metafile renderers do the same.
    medium->pUnkForRelease = nullptr;
    return TRUE;
  }
  if (format == CF_METAFILEPICT) return COleServerItem::OnRenderData(formatEtc, medium);
  if (format == CF_ENHMETAFILE) {
    if ((formatEtc->tymed & TYMED_ENHMF) == 0 || !HasNoHandle(medium)) return FALSE;
    return RenderEnhMetafile(formatEtc, medium);
  }
  if (format == CF_TEXT) {
    if (m_Text.IsEmpty() || (formatEtc->tymed & TYMED_HGLOBAL) == 0 || !HasNoHandle(medium)) return FALSE;
    return RenderText(medium);
  }
  if (format == CPlexarDoc::GetRichTextClipboardFormat()) {
    if (m_Text.IsEmpty() || m_RichText.IsEmpty() || (formatEtc->tymed & TYMED_HGLOBAL) == 0 || !HasNoHandle(medium))
      return FALSE;
    return RenderRichText(medium);
  }
  return FALSE;
}

BOOL CVexaSrvrItem::RenderText(LPSTGMEDIUM medium) { return RenderTextBlock(m_Text, medium); }

BOOL CVexaSrvrItem::RenderRichText(LPSTGMEDIUM medium) { return RenderTextBlock(m_RichText, medium); }

BOOL CVexaSrvrItem::RenderTextBlock(const CString& text, LPSTGMEDIUM medium) {
  // The medium is filled only after the block exists, so a failed allocation leaves it as it came.
  HGLOBAL block = TextBlock(text);
  if (block == nullptr) return FALSE;
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = block;
  medium->pUnkForRelease = nullptr;
  return TRUE;
}

BOOL CVexaSrvrItem::RenderEnhMetafile(LPFORMATETC formatEtc, LPSTGMEDIUM medium) {
  std::unique_ptr<CDC> reference(CreateTargetDC(formatEtc->ptd));
  if (reference == nullptr) return FALSE;
  CMetaFileDC metafile;
  // A description is a list of strings ended by an empty one.
  if (!metafile.CreateEnhanced(reference.get(), nullptr, nullptr, "Plexar\0")) return FALSE;
  // The attribute DC is borrowed from the reference DC, which answers the measuring calls a
  // metafile cannot. It is released on both paths below before the metafile is closed.
  metafile.SetAttribDC(reference->m_hDC);
  CSize size;
  BOOL drawn = FALSE;
  try {
    drawn = OnDraw(&metafile, size);
  } catch (...) {
    metafile.ReleaseAttribDC();
    // An enhanced metafile has to be closed to obtain its handle, and only then can it be deleted;
    // the same holds when OnDraw returns FALSE.
    if (HENHMETAFILE discarded = metafile.CloseEnhanced()) DeleteEnhMetaFile(discarded);
    throw;
  }
  metafile.ReleaseAttribDC();
  HENHMETAFILE result = metafile.CloseEnhanced();
  if (!drawn) {
    if (result != nullptr) DeleteEnhMetaFile(result);
    return FALSE;
  }
  if (result == nullptr) return FALSE;
  medium->tymed = TYMED_ENHMF;
  medium->hEnhMetaFile = result;
  medium->pUnkForRelease = nullptr;
  return TRUE;
}

// The caller owns the returned DC. No target device means the screen; a description that cannot be
// read, or a device that cannot be opened, gives null and so no metafile.
CDC* CVexaSrvrItem::CreateTargetDC(const DVTARGETDEVICE* targetDevice) {
  auto dc = std::make_unique<CDC>();
  if (targetDevice == nullptr) {
    if (!dc->CreateDC("DISPLAY", nullptr, nullptr, nullptr)) return nullptr;
    return dc.release();
  }
  CString driver;
  CString device;
  CString port;
  DEVMODE devMode{};
  BOOL hasDevMode = FALSE;
  if (!ReadTargetDevice(targetDevice, targetDevice->tdSize, &driver, &device, &port, &devMode, &hasDevMode))
    return nullptr;
  if (!dc->CreateDC(driver, device, port, hasDevMode ? &devMode : nullptr)) return nullptr;
  return dc.release();
}

DROPEFFECT CVexaSrvrItem::DoDrag(LPCRECT itemRect, CPoint offset, BOOL includeLink, DROPEFFECT effects,
                                 LPCRECT startDragRect) {
  CMapDropSource dropSource;
  const CRect rect = itemRect != nullptr ? CRect(*itemRect) : CRect(0, 0, 0, 0);
  CSize size = rect.Size();
  COleDataSource* source = OnGetClipboardData(includeLink, &offset, &size);
  DROPEFFECT result = DROPEFFECT_NONE;
  try {
    FORMATETC link;
    link.cfFormat = LinkSourceClipboardFormat();
    link.tymed = TYMED_HGLOBAL | TYMED_FILE | TYMED_ISTREAM | TYMED_ISTORAGE | TYMED_GDI | TYMED_MFPICT | TYMED_ENHMF;
    // A link is allowed only when the data source really offers link source data; the other
    // effects stay as the caller gave them.
    if (source->QueryGetData(&link) == S_OK) effects |= DROPEFFECT_LINK;
    // Without a start rectangle, an empty one at the item's top left corner is used.
    const CRect start = startDragRect != nullptr ? CRect(*startDragRect) : CRect(rect.TopLeft(), CSize(0, 0));
    result = source->DoDragDrop(effects, &start, &dropSource);
  } catch (...) {
    source->InternalRelease();
    throw;
  }
  // The item may go with its data source here: nothing of it is used after.
  source->InternalRelease();
  return result;
}
