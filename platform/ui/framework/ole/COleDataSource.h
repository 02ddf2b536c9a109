// COleDataSource: data offered to the clipboard or to a drag, in several
// formats, each either cached at once or rendered when someone asks.
#pragma once

#include <vector>

#include "platform/base/CGeometry.h"
#include "platform/ui/CCmdTarget.h"
#include "platform/ui/framework/ole/OleDataTypes.h"

class COleDropSource;
class COleServerItem;

class COleDataSource : public CCmdTarget {
  DECLARE_DYNAMIC(COleDataSource)

 public:
  // The creator holds the first reference and lets go of it with
  // InternalRelease; the clipboard and drags take references of their own.
  COleDataSource();
  ~COleDataSource() override;
  COleDataSource(const COleDataSource&) = delete;
  COleDataSource& operator=(const COleDataSource&) = delete;

  DWORD InternalAddRef();
  // Deletes the source when the last reference goes; answers the count left.
  DWORD InternalRelease();

  // ---- What is offered ----
  // The block belongs to the source from now on. An entry for the same
  // format, aspect and part is replaced, its data freed. Formats keep the
  // order in which they were first offered.
  void CacheGlobalData(CLIPFORMAT format, HGLOBAL block, LPFORMATETC formatEtc = nullptr);
  // As CacheGlobalData for any medium; the medium is taken over.
  void CacheData(CLIPFORMAT format, LPSTGMEDIUM medium, LPFORMATETC formatEtc = nullptr);
  // Offered now and rendered at each request through OnRenderData.
  void DelayRenderData(CLIPFORMAT format, LPFORMATETC formatEtc = nullptr);
  // Drops every format and its data.
  void Empty();

  // ---- What readers ask ----
  // S_OK when GetData would answer a request of that format, aspect and
  // part with one of the media it allows; DV_E_FORMATETC, DV_E_TYMED,
  // DV_E_LINDEX or DV_E_DVASPECT otherwise.
  HRESULT QueryGetData(const FORMATETC* request) const;
  // The data in a medium the caller owns and releases (ReleaseStgMedium):
  // a copy of cached data, or what rendering gave. S_OK or the failure.
  HRESULT GetData(const FORMATETC* request, STGMEDIUM* medium);
  int GetFormatCount() const { return static_cast<int>(m_entries.size()); }
  // The offered format at index, in offer order; null outside.
  const FORMATETC* GetFormat(int index) const;

  // ---- Where it goes ----
  // Puts the source on the system clipboard, which holds a reference until
  // other data replaces it. Registered formats travel there under their
  // names and CF_TEXT as text, so that another running copy can read them;
  // every format stays available to this process.
  void SetClipboard();
  // The source on the clipboard when it is this process's; null otherwise.
  static COleDataSource* GetClipboardOwner();
  // The server item that renders the delayed formats; null when none does.
  COleServerItem* GetRenderItem() const { return m_pRenderItem; }
  // Renders every delayed format of the clipboard's source now, so that
  // the data outlives what renders it.
  static void FlushClipboard();
  // Takes this process's data off the clipboard.
  static void ClearClipboard();
  // Leaves on the clipboard only what other programs can read of this
  // process's source (its registered formats and text), rendered now and
  // independent of the source, which the clipboard lets go of: for the
  // application's exit, so that copied data outlives the process.
  static void HandOverClipboard();
  // Runs the drag loop with the data (see DoDragDrop in COleDropSource.h):
  // the effect the drop target carried out, DROPEFFECT_NONE when the drag
  // was cancelled or never left the start rectangle. A null drop source
  // stands for the framework's own.
  DROPEFFECT DoDragDrop(DWORD effects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                        LPCRECT startDragRect = nullptr, COleDropSource* dropSource = nullptr);

 protected:
  // Renders a delayed format into the medium: the server item that the
  // source renders for answers, else OnRenderGlobalData for a global block.
  virtual BOOL OnRenderData(LPFORMATETC formatEtc, LPSTGMEDIUM medium);
  // FALSE: a plain source has nothing to render.
  virtual BOOL OnRenderGlobalData(LPFORMATETC formatEtc, HGLOBAL* block);

 private:
  friend class COleServerItem;
  struct Entry {
    FORMATETC format;
    STGMEDIUM medium;
    bool delayed = false;
  };
  Entry* FindEntry(const FORMATETC& format);
  const Entry* FindRequested(const FORMATETC& request, HRESULT* failure) const;
  // The item renders the delayed formats until either goes.
  void SetRenderItem(COleServerItem* item);
  void ForgetRenderItem() { m_pRenderItem = nullptr; }

  std::vector<Entry> m_entries;
  COleServerItem* m_pRenderItem = nullptr;
  DWORD m_dwRef = 1;
};

// The standard registered formats of embedded objects.
CLIPFORMAT EmbedSourceClipboardFormat();
CLIPFORMAT ObjectDescriptorClipboardFormat();
CLIPFORMAT LinkSourceClipboardFormat();
