// The item through which a server document shows itself or a part of
// itself: it draws on request, describes itself and offers its data to the
// clipboard and to drags. No container links to it here.
#pragma once

#include <vector>

#include "platform/base/CGeometry.h"
#include "platform/ui/framework/ole/COleDocItem.h"
#include "platform/ui/framework/ole/OleDataTypes.h"

class CArchive;
class CDC;
class COleDataSource;
class COleServerDoc;

// The verbs a container sends besides OLEIVERB_HIDE.
constexpr LONG OLEIVERB_PRIMARY = 0;
constexpr LONG OLEIVERB_SHOW = -1;
constexpr LONG OLEIVERB_OPEN = -2;

class COleServerItem : public COleDocItem {
  DECLARE_DYNAMIC(COleServerItem)

 public:
  // An auto-delete item that is not its document's embedded item lives
  // with the data sources it renders for: it is deleted when the last of
  // them goes. Its document deletes it if it goes first, and the sources
  // then offer only what they cached.
  COleServerItem(COleServerDoc* serverDoc, BOOL autoDelete);
  ~COleServerItem() override;

  COleServerDoc* GetServerDoc() const;
  // Draws the item's picture in the size it gives back.
  virtual BOOL OnDraw(CDC* dc, CSize& size) = 0;
  virtual BOOL OnGetExtent(DVASPECT aspect, CSize& size);
  virtual void OnUpdate(COleServerItem* sender, LPARAM hint, CObject* hintObject, DVASPECT aspect);
  // Primary, show and open show the item; hide hides the document; other
  // verbs do nothing, as no container asks for them.
  virtual void OnDoVerb(LONG verb);
  virtual void OnShowItem();
  // There is no container to tell.
  void NotifyChanged(DVASPECT) {}
  // Every item but the document's embedded item stands for a part of it.
  BOOL IsLinkedItem() const;
  BOOL IsConnected() const { return FALSE; }
  const CString& GetItemName() const { return m_strItemName; }
  void SetItemName(LPCTSTR name) { m_strItemName = name; }

  // ---- Data transfer ----
  // A new data source (one reference, the caller's) holding what
  // GetClipboardData adds; an exception deletes it and is passed on.
  virtual COleDataSource* OnGetClipboardData(BOOL includeLink, LPPOINT offset, LPSIZE size);
  // Adds the standard formats after whatever the source already holds:
  // the item's data as Serialize writes it ("Embed Source"; no container
  // reads an object's storage here) and its object descriptor, cached;
  // then, rendered on request through OnRenderData, the formats offered by
  // DelayRenderFormat, the metafile picture first. No link source: no
  // container can link here. The source renders through the item until
  // either goes.
  void GetClipboardData(COleDataSource* dataSource, BOOL includeLink = FALSE, LPPOINT offset = nullptr,
                        LPSIZE size = nullptr);
  // Offers a further format for GetClipboardData, rendered on request.
  void DelayRenderFormat(CLIPFORMAT format, LPFORMATETC formatEtc = nullptr);
  // Renders a format a data source offered for the item. The default
  // renders CF_METAFILEPICT (the content aspect, whole) from OnDraw into a
  // metafile picture in HIMETRIC; anything else is refused.
  virtual BOOL OnRenderData(LPFORMATETC formatEtc, LPSTGMEDIUM medium);

  CSize m_sizeExtent;

 protected:
  CString m_strItemName;

 private:
  friend class COleDataSource;
  void DataSourceAttached(COleDataSource* source);
  void DataSourceGone(COleDataSource* source);

  std::vector<FORMATETC> m_delayedFormats;
  std::vector<COleDataSource*> m_dataSources;
};
