// One item of a shape library: its name, its second text and the template
// map object it places.
#pragma once

#include <memory>

#include "platform/base/CString.h"

class CMapObject;

class CLibraryItem {
 public:
  CLibraryItem();
  ~CLibraryItem();
  CLibraryItem(const CLibraryItem&) = delete;
  CLibraryItem& operator=(const CLibraryItem&) = delete;

  CMapObject* GetObject() const { return m_pObject.get(); }
  // The item takes the object; the one it held is deleted.
  void SetObject(std::unique_ptr<CMapObject> object);

  CString m_Name;
  // The prompt shown in the status bar.
  CString m_Text;

 private:
  // Free-standing: no page, no owning group, no glued ends.
  std::unique_ptr<CMapObject> m_pObject;
};
