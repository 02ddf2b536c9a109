// A shape library in memory: its texts, its items with their icons and the
// font table their texts refer to, read and written as one ".pxl" record.
#pragma once

#include <memory>

#include "core/CFontMap.h"
#include "libraries/CLibraryItem.h"
#include "platform/base/CArray.h"
#include "platform/base/CString.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CImageList.h"

class CArchive;
class CArchiveStream;

// The library owns its items and each item its template object. Its one
// virtual operation is the framework-archive form of the record; nothing
// derives from it.
class CShapeLibrary final {
 public:
  // The item icons' size in the item image list.
  static constexpr int IconSize = 29;

  // All texts empty but the title "Unnamed"; no items; the item image list
  // made, empty, for icons of IconSize.
  CShapeLibrary();
  ~CShapeLibrary();
  CShapeLibrary(const CShapeLibrary&) = delete;
  CShapeLibrary& operator=(const CShapeLibrary&) = delete;

  // The record in the framework archive: no icon strip, the font table
  // always present. Storing collects the items' fonts first. Reading an
  // unknown item kind or a version outside 0..37 throws the archive's
  // damage exception; items read before a failure stay.
  virtual void Serialize(CArchive& ar);

  // Empties the library in place: no items, no fonts, no icons, the texts
  // as a new library has them.
  void Init();
  // Reads the library file at path (a stored path) in place of what the
  // library held. Non-zero on success; a file that cannot be opened or read
  // whole leaves the library empty, shows "Can't load library" with the
  // file's name and answers 0.
  int LoadFromFile(const CString& path);

  int GetItemCount() const { return m_Items.GetSize(); }
  // 0..count-1; null outside.
  CLibraryItem* GetItem(int index) const;
  // The library takes the item.
  void AppendItem(std::unique_ptr<CLibraryItem> item);

  // Adds the fonts that every item's texts use, looked up in the library's
  // own font table, to fonts.
  void CollectFonts(CFontMap& fonts) const;

  // The five texts in their stored order.
  CString m_Title;
  CString m_Author;
  CString m_Company;
  CString m_Description;
  CString m_Subject;
  // Image i is the icon of item i.
  CImageList m_ItemImages;
  // All item icons side by side; it holds a bitmap only while the file
  // body is written or read.
  CBitmap m_Strip;
  // The fonts the items' text runs refer to by id.
  CFontMap m_FontTable;

 private:
  CArray<CLibraryItem*, CLibraryItem*> m_Items;
};

// The library file's body over the program's archive stream, read or
// written by the stream's loading flag. Writing always writes version 37.
// Reading takes the file's version: before 26 an extra int32 leads each
// item, before 15 there is no font table. A failure throws: the end of the
// data ends it; an unknown item kind, a version outside 0..37 and an icon
// strip that is not a device-independent bitmap throw the stream's damage
// exception. Items read before a failure stay, each with its object.
void SerializeLibrary(CShapeLibrary& library, CArchiveStream& ar);
