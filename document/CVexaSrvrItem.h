// CVexaSrvrItem: one group of a document's map objects served as an OLE
// item: its extent, its picture in any device context, its own data for a
// container, and the clipboard and drag data of the objects ("Plexar
// Drawing", text, rich text, pictures).
#pragma once

#include <memory>
#include <vector>

#include "platform/base/CGeometry.h"
#include "platform/base/CString.h"
#include "document/CPlexarDoc.h"
#include "document/LibraryItemRecord.h"
#include "platform/ui/framework/ole/COleServerItem.h"

class CArchive;
class CDC;
class CFontMap;
class CGdiOutputDevice;
class CMapObject;
class COleDataSource;
class CPageContext;

class CVexaSrvrItem : public COleServerItem, public CPlexarDoc::IItemExtent {
  DECLARE_DYNAMIC(CVexaSrvrItem)

 public:
  // Auto-delete, as the framework keeps items. The extent is measured from
  // the group without writing anything into it.
  CVexaSrvrItem(CPlexarDoc* document, CMapObject* servedGroup, BOOL ownsContents, const CString& text,
                const CString& richText);
  ~CVexaSrvrItem() override;

  CPlexarDoc* GetDocument() const;
  // The group the item serves: its own copy, or the document's page it was
  // made for (the first page of the document once that page is gone).
  CMapObject* GetServedGroup() const;
  const RECT& GetItemExtent() const { return m_Extent; }
  // The extent as the document sizes its page from it, and as a container
  // sets it.
  CRect GetExtentRect() const override { return CRect(m_Extent); }
  void SetExtentRect(const CRect& extent) override { m_Extent = extent; }
  CPageContext* GetPageContext() const { return m_pPageContext.get(); }

  // Set by the library commands before the data is built; the item owns
  // what it is given.
  void SetLibraryItem(std::unique_ptr<CServedLibraryItem> item) { m_pLibraryItem = std::move(item); }
  void SetSourceRect(const RECT& rect) { m_pSourceRect = std::make_unique<RECT>(rect); }
  void SetFontTable(std::unique_ptr<CFontMap> fonts);
  // The format the native data is offered under: "Plexar Drawing" unless
  // a library item is copied.
  void SetClipboardFormat(CLIPFORMAT format) { m_ClipboardFormat = format; }
  const CServedLibraryItem* GetLibraryItem() const { return m_pLibraryItem.get(); }
  const CFontMap* GetFontTable() const { return m_pFontTable.get(); }

  // ---- Framework overrides ----
  // Storing writes a one-page document body of the served group (version
  // 99); loading does nothing. The drawing's scale texts and value and the
  // group's page context are as before afterwards, also when writing
  // throws.
  void Serialize(CArchive& ar) override;
  // Draws the group centred in its extent with a margin of 500 on every
  // side; the drawing's scale and the group's page context are put back
  // afterwards, also when drawing throws. Always TRUE.
  BOOL OnDraw(CDC* dc, CSize& size) override;
  // The content aspect: the extent with 1000 added to each side.
  BOOL OnGetExtent(DVASPECT aspect, CSize& size) override;
  void OnDoVerb(LONG verb) override;
  void OnShowItem() override;
  // A data source with "Plexar Drawing" first, then the framework's
  // formats; the source is deleted if building it throws.
  COleDataSource* OnGetClipboardData(BOOL includeLink, LPPOINT offset, LPSIZE size) override;
  BOOL OnRenderData(LPFORMATETC formatEtc, LPSTGMEDIUM medium) override;

  // ---- Clipboard and drag data ----
  // Builds the "Plexar Drawing" block and caches it in the source.
  void GetNativeData(COleDataSource* dataSource);
  // From now on the data sources offer "Plexar Drawing" first without its
  // block, which is built at each request: a drag that is never dropped
  // builds none.
  void DelayNativeData() { m_NativeDelayed = TRUE; }
  // The "Plexar Drawing" block; an exception when it cannot be written.
  HGLOBAL BuildNativeBlock();
  // The library flag and, when the item carries a library item, its record.
  void WriteLibraryRecord(CArchive& ar);
  BOOL RenderText(LPSTGMEDIUM medium);
  BOOL RenderRichText(LPSTGMEDIUM medium);
  // The text as a terminated block in the medium; FALSE when no block can
  // be made.
  BOOL RenderTextBlock(const CString& text, LPSTGMEDIUM medium);
  BOOL RenderEnhMetafile(LPFORMATETC formatEtc, LPSTGMEDIUM medium);
  // A device context for the target device, or for the display without
  // one; null when it cannot be made. The caller deletes it.
  static CDC* CreateTargetDC(const DVTARGETDEVICE* targetDevice);

  // Runs a drag of the item's data with CMapDropSource and answers the
  // effect. The link effect is allowed when the data offers a link source.
  // The data source is released before returning; an item that lives with
  // its data sources (see COleServerItem) may be gone then.
  DROPEFFECT DoDrag(LPCRECT itemRect, CPoint offset, BOOL includeLink, DROPEFFECT effects,
                    LPCRECT startDragRect = nullptr);

 private:
  std::unique_ptr<CPageContext> m_pPageContext;
  CGdiOutputDevice* m_pDevice = nullptr;
  RECT m_Extent{};
  std::unique_ptr<CServedLibraryItem> m_pLibraryItem;
  std::unique_ptr<RECT> m_pSourceRect;
  BOOL m_OwnsContents = FALSE;
  std::unique_ptr<CFontMap> m_pFontTable;
  CLIPFORMAT m_ClipboardFormat = 0;
  BOOL m_NativeDelayed = FALSE;
  // Owned contents only; the document's page is held by m_ServedHandle.
  CMapObject* m_pServedGroup = nullptr;
  int m_ServedHandle = 0;
  CString m_Text;
  CString m_RichText;
};
