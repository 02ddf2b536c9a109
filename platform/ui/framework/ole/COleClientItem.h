// An embedded object of a container document. No server can run here, so
// the item is what it was stored as: its number and aspect, the object's
// data kept whole, and a cached presentation (an enhanced metafile) with
// its extent, which it draws and answers for. Activation is unavailable.
#pragma once

#include <vector>

#include "platform/base/CGeometry.h"
#include "platform/gdi/EnhMetaFile.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/ui/framework/ole/COleDocItem.h"

class CArchive;
class CDC;
class COleDataObject;
class CView;
class CWnd;

class COleClientItem : public COleDocItem {
  DECLARE_DYNAMIC(COleClientItem)

 public:
  enum ItemState { emptyState, loadedState, openState, activeState, activeUIState };

  explicit COleClientItem(COleDocument* container = nullptr);
  ~COleClientItem() override;

  // No server can be reached, so nothing can be made from clipboard or
  // drop data, and no verb runs.
  static BOOL CanCreateFromData(const COleDataObject* data);
  BOOL CreateFromData(COleDataObject* data);
  BOOL CreateStaticFromData(COleDataObject* data);
  BOOL DoVerb(LONG verb, CWnd* view);
  // The stored extent (HIMETRIC, as stored: outside input) whatever the
  // aspect; FALSE when the item holds neither an extent nor a picture.
  BOOL GetExtent(LPSIZE size, DVASPECT aspect = DVASPECT_CONTENT);
  // Plays the cached presentation into bounds; FALSE, and nothing drawn,
  // without a picture, a device or bounds.
  BOOL Draw(CDC* dc, LPCRECT bounds, DVASPECT aspect = DVASPECT_CONTENT);
  void Close();
  void Release();
  // Releases the object, destroys the item's sub-storage in the document's
  // root storage, leaves the document's item list and, with autoDelete,
  // deletes the item.
  void Delete(BOOL autoDelete = TRUE);

  // What the item keeps of its object. The presentation is taken over
  // and deleted with the item or the next one.
  void SetStoredData(std::vector<BYTE> data) { m_storedData = std::move(data); }
  const std::vector<BYTE>& GetStoredData() const { return m_storedData; }
  void SetPresentation(HENHMETAFILE picture, SIZE extent);
  HENHMETAFILE GetPresentation() const { return m_hPresentation; }
  ItemState GetItemState() const { return m_nItemState; }
  BOOL IsInPlaceActive() const { return m_nItemState == activeState || m_nItemState == activeUIState; }
  BOOL IsOpen() const { return FALSE; }
  DVASPECT GetDrawAspect() const { return m_nDrawAspect; }
  void SetDrawAspect(DVASPECT aspect) { m_nDrawAspect = aspect; }

  // ---- Notifications and in-place activation ----
  // No server sends notifications and nothing activates an item here: these
  // are the handlers a derived item overrides, and the base ones change no
  // more than the item's state.
  virtual void OnChange(OLE_NOTIFICATION notification, DWORD param) {}
  virtual void OnGetItemPosition(CRect& position) {}
  // FALSE: there is no server whose window could move.
  virtual BOOL OnChangeItemPosition(const CRect& position) { return FALSE; }
  // The item becomes active in the view it is being activated in.
  virtual void OnActivate();
  // The item stays active without its user interface.
  virtual void OnDeactivateUI(BOOL undoable);
  // FALSE: no server can be activated in place.
  virtual BOOL CanActivate() { return FALSE; }
  // No server tells how its object wants to be shown: 0.
  DWORD GetMiscStatus(DVASPECT aspect = DVASPECT_CONTENT) const { return 0; }
  // The view the item is active in; null while it is not active.
  CView* GetActiveView() const { return m_pView; }

  DWORD GetItemNumber() const { return m_dwItemNumber; }
  // The name of the item's sub-storage in the document's root storage.
  CString GetStorageName() const;

  // The item number and aspect, then one counted block holding the extent,
  // the presentation's metafile bytes and the stored data, so that the
  // item travels whole through files, clipboard data and memory images.
  // Loading checks every length against the block and throws the archive
  // exception for one it cannot hold or a picture that is no metafile; the
  // item is then as it was. A number that another item of the document
  // already uses is not taken: the item keeps its own.
  void Serialize(CArchive& ar) override;

 protected:
  std::vector<BYTE> m_storedData;
  HENHMETAFILE m_hPresentation = nullptr;
  SIZE m_sizeExtent{0, 0};

  DWORD m_dwItemNumber = 0;
  DVASPECT m_nDrawAspect = DVASPECT_CONTENT;
  ItemState m_nItemState = emptyState;
  // Set by the activation that makes the item active in a view.
  CView* m_pView = nullptr;
};
