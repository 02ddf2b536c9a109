// A document that keeps its data in a compound file through the storage
// engine and holds a list of OLE items.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/UiTypes.h"
#include "platform/ui/framework/CDocument.h"
#include "platform/ui/framework/ole/OleTypes.h"

class CCompoundStorage;
class CMemoryStream;
class COleClientItem;
class COleDocItem;
class COleServerItem;

class COleDocument : public CDocument {
  DECLARE_DYNAMIC(COleDocument)

 public:
  // The stream of the root storage that holds the document's own archive.
  static constexpr const char* kContentsStream = "Contents";

  COleDocument();
  ~COleDocument() override;

  void EnableCompoundFile(BOOL enable = TRUE);
  BOOL m_bCompoundFile = FALSE;
  // Kept for callers that test it; no document is remembered by a
  // container here.
  BOOL m_bRemember = TRUE;

  virtual void AddItem(COleDocItem* item);
  virtual void RemoveItem(COleDocItem* item);
  int GetItemCount() const { return static_cast<int>(m_docItemList.size()); }
  POSITION GetStartPosition() const;
  COleDocItem* GetNextItem(POSITION& position) const;
  // Skip items of the other kind; null at the end.
  COleClientItem* GetNextClientItem(POSITION& position) const;
  COleServerItem* GetNextServerItem(POSITION& position) const;
  virtual COleClientItem* GetPrimarySelectedItem(CView* view);
  // The client item active in place in the view; null when none is.
  COleClientItem* GetInPlaceActiveItem(CWnd* view) const;
  // The next number for a client item's sub-storage name.
  DWORD GetNewItemNumber();
  // Keeps later numbers above one read from a file.
  void NoteItemNumber(DWORD number);

  // Deletes the items that delete with their document.
  void DeleteContents() override;
  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(LPCTSTR pathName) override;
  BOOL OnSaveDocument(LPCTSTR pathName) override;
  void OnCloseDocument() override;
  virtual HMENU GetDefaultMenu() { return nullptr; }

  // The in-memory compound file the document works on: made empty by a
  // new document, read from the file by an open, replaced by each save.
  BOOL HasRootStorage() const { return m_rootStorage != nullptr; }
  CCompoundStorage* GetRootStorage() const { return m_rootStorage.get(); }
  void ReleaseRootStorage();
  // A fresh, empty root storage in place of the one held; FALSE when the
  // engine cannot make one.
  BOOL CreateTemporaryRootStorage();

 protected:
  // Reads the file into a new root storage; a flat file becomes the
  // contents stream of a fresh one. Throws on a damaged or unreadable file.
  void OpenRootStorage(LPCTSTR pathName);
  // Reads the document through Serialize from the root's contents stream.
  virtual void LoadFromStorage();
  // A new compound file image with the document's archive and every other
  // element of the root storage, committed; throws on failure.
  virtual void SaveToStorage(CMemoryStream& image, std::unique_ptr<CCompoundStorage>& root);
  // Compound files go through the safe-save path as whole images.
  void WriteImageFile(LPCTSTR pathName, CMemoryStream& image);

  std::vector<COleDocItem*> m_docItemList;
  DWORD m_dwNextItemNumber = 1;

 private:
  std::unique_ptr<CMemoryStream> m_rootImage;
  std::unique_ptr<CCompoundStorage> m_rootStorage;
};
