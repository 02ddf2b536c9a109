// A document that could be embedded in another program's document. No
// container exists here: the document is never embedded, and the
// embedding and in-place entry points answer that they are unavailable.
#pragma once

#include "platform/ui/framework/ole/COleLinkingDoc.h"

class CFrameWnd;
class COleServerItem;
class COleIPFrameWnd;

class COleServerDoc : public COleLinkingDoc {
  DECLARE_DYNAMIC(COleServerDoc)

 public:
  BOOL IsEmbedded() const { return m_bEmbedded; }
  BOOL IsInPlaceActive() const { return FALSE; }
  // The item that stands for the whole document, made on first request by
  // OnGetEmbeddedItem and kept until it is destroyed; null when the
  // document has none.
  COleServerItem* GetEmbeddedItem();
  // A server item of the document is being destroyed.
  void ItemGone(COleServerItem* item);
  // Calls OnUpdate of every server item but sender.
  void UpdateAllItems(COleServerItem* sender, LPARAM hint = 0, CObject* hintObject = nullptr,
                      DVASPECT aspect = DVASPECT_CONTENT);

  // Shows the document's first frame; hiding leaves the user's windows.
  virtual void OnShowDocument(BOOL show);
  // The in-place hooks have no container to answer.
  virtual void OnDeactivate() {}
  virtual void OnDeactivateUI(BOOL) {}
  virtual void OnFrameWindowActivate(BOOL) {}
  virtual void OnShowControlBars(CFrameWnd*, BOOL) {}
  virtual void OnResizeBorder(LPCRECT, void*, BOOL) {}
  virtual void OnSetItemRects(LPCRECT, LPCRECT) {}
  // FALSE: no container can lend a frame.
  virtual BOOL ActivateInPlace();
  COleIPFrameWnd* GetInPlaceFrame() const { return nullptr; }
  // FALSE: there is no container to take the data.
  virtual BOOL OnUpdateDocument();
  void SaveEmbedding() {}
  void NotifyChanged() {}
  void NotifySaved() {}
  void NotifyClosed() {}
  void NotifyRename(LPCTSTR) {}

  BOOL SaveModified() override;

  // Whether a save goes to the file the document was loaded from, so that
  // embedded items may keep their storage; writers clear it while they
  // store and put it back after.
  BOOL m_bSameAsLoad = TRUE;
  COleServerItem* m_pEmbeddedItem = nullptr;

 protected:
  virtual COleServerItem* OnGetEmbeddedItem();
};
