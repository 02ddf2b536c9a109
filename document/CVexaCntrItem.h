// CVexaCntrItem: the document's container item, which holds an object
// embedded in the map for the OLE map object that shows it. It adds its
// place on the page and the document's policies: one in-place item per
// view, none while the map itself is active in place, every change
// redrawn, and the holding map object resized when in-place editing ends.
#pragma once

#include "objects/oleobject/IEmbeddedItem.h"
#include "platform/base/CGeometry.h"
#include "platform/ui/framework/ole/COleClientItem.h"

class CPlexarDoc;

class CVexaCntrItem : public COleClientItem, public IEmbeddedItem {
  DECLARE_SERIAL(CVexaCntrItem)

 public:
  // An item of the document; the runtime class makes one without.
  explicit CVexaCntrItem(CPlexarDoc* document = nullptr);

  CPlexarDoc* GetPlexarDocument() const;

  // The framework's item record, nothing added.
  void Serialize(CArchive& ar) override;
  // The framework's handling, then every view of the document redraws.
  void OnChange(OLE_NOTIFICATION notification, DWORD param) override;
  void OnGetItemPosition(CRect& position) override;
  BOOL OnChangeItemPosition(const CRect& position) override;
  // An item active in place in the same view is closed first.
  void OnActivate() override;
  // FALSE while the map is itself active in place in another program.
  BOOL CanActivate() override;
  // Hides an inside-out object, then resizes the map object that holds the
  // item to its extent as one undo step.
  void OnDeactivateUI(BOOL undoable) override;

  // ---- IEmbeddedItem ----
  BOOL DrawItem(CDC* dc, const RECT& rect, DWORD aspect) override;
  BOOL GetItemExtent(SIZE* extent, DWORD aspect) override;
  DWORD GetItemAspect() const override { return GetDrawAspect(); }
  // The item keeps one picture, the one of its aspect: shown as an icon,
  // that picture is the icon.
  BOOL GetIconExtent(SIZE* extent) override;
  void SerializeItem(CArchive& ar) override { Serialize(ar); }
  void DeleteItem() override { Delete(TRUE); }
  void SetItemRect(const RECT& rect) override { m_Position = rect; }

  // The item's place in device units, kept by the map object that shows it.
  CRect m_Position;
};
