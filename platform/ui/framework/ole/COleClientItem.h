// An embedded object of a container document: a shell that keeps its number
// and aspect, whose data stays in its sub-storage of the document's root.
#pragma once

#include "platform/base/CGeometry.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/ui/framework/ole/COleDocItem.h"

class CArchive;
class CDC;
class COleDataObject;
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
  // FALSE when the item has no extent to give.
  BOOL GetExtent(LPSIZE size, DVASPECT aspect = DVASPECT_CONTENT);
  // Nothing can be drawn without the server: FALSE, and nothing drawn.
  BOOL Draw(CDC* dc, LPCRECT bounds, DVASPECT aspect = DVASPECT_CONTENT);
  void Close();
  void Release();
  ItemState GetItemState() const { return m_nItemState; }
  BOOL IsInPlaceActive() const { return FALSE; }
  BOOL IsOpen() const { return FALSE; }
  DVASPECT GetDrawAspect() const { return m_nDrawAspect; }
  void SetDrawAspect(DVASPECT aspect) { m_nDrawAspect = aspect; }

  DWORD GetItemNumber() const { return m_dwItemNumber; }
  // The name of the item's sub-storage in the document's root storage.
  CString GetStorageName() const;

  // Stores the item number and aspect; the data stays in the sub-storage,
  // which the document keeps across saves.
  void Serialize(CArchive& ar) override;

 protected:
  DWORD m_dwItemNumber = 0;
  DVASPECT m_nDrawAspect = DVASPECT_CONTENT;
  ItemState m_nItemState = emptyState;
};
