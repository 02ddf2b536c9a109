// A shape library in memory: its texts, its items with their icons and the
// font table their texts refer to, read and written as one ".pxl" file.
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
class CDC;
class CMapObject;

// The library owns its items and each item its template object. Its one
// virtual operation is the framework-archive form of the record; nothing
// derives from it.
class CShapeLibrary final {
 public:
  // The item icons' size in the item image list.
  static constexpr int IconSize = 29;

  // All texts empty but the title "Unnamed"; no items; initialised (Init).
  CShapeLibrary();
  ~CShapeLibrary();
  CShapeLibrary(const CShapeLibrary&) = delete;
  CShapeLibrary& operator=(const CShapeLibrary&) = delete;

  // The record in the framework archive: no icon strip, the font table
  // always present. Storing collects the items' fonts first. Reading an
  // unknown item kind or a version outside 0..37 throws the archive's
  // damage exception; items read before a failure stay.
  virtual void Serialize(CArchive& ar);

  // Empties the library in place: no items, no fonts, no icons, the file
  // name "none.clf", the texts but the title empty, not modified, its own
  // file. The caption icons are those of icon resources 224 and 252 (none
  // when the program has no such icon).
  void Init();
  // Reads the library file at path (a stored path) in place of what the
  // library held, taking path as its file name. 1 on success; a zero-length
  // file is an empty library. A file that cannot be opened throws the
  // framework's file exception. A body that cannot be read whole keeps the
  // items read before the fault, shows "Can't load library" with the file
  // name and answers 0. Either way the library is not modified afterwards.
  int LoadFromFile(const CString& path);
  // Writes the library to path through a temporary file that replaces the
  // old one only once complete. Surplus icons are trimmed first. A file
  // that cannot be created throws the framework's file exception; a write
  // that fails shows "Can't save library" with the file name, leaves the
  // old file and the modified flag as they were and answers 0.
  int SaveToFile(const CString& path);
  // Saves to its own file, or asks for a file first when it has none; 0
  // when the user cancels or the save fails.
  int SaveAs();
  // Before a changed library is closed: Yes saves, No lets it go, Cancel
  // stops the close. 0 to stop the close.
  int QuerySave();
  // The Yes/No form of QuerySave for an explicit save: 1 when not modified
  // or saved; 0 for No, a cancelled or read-only choice or a failed save.
  int SaveIfModified();

  // The file-name chooser the saves ask through: path in, the chosen path
  // out; false when the user cancels. Tests replace it; null restores the
  // save dialog. Answers the one before.
  using FileChooser = bool (*)(CShapeLibrary& library, CString& path);
  static FileChooser SetFileChooser(FileChooser chooser);
  // The folder the save dialog starts in and that a chosen file's folder
  // becomes: the application's current library folder, which it registers
  // (null: a folder of the library code's own).
  static void SetLibraryFolder(CString* folder);
  static CString& LibraryFolder();

  void SetFileName(const CString& path) { m_FileName = path; }
  const CString& GetFileName() const { return m_FileName; }
  BOOL IsModified() const { return m_Modified; }
  void SetModified(BOOL modified) { m_Modified = modified ? 1 : 0; }
  BOOL HasOwnFile() const { return m_OwnFile; }
  void SetOwnFile(BOOL own) { m_OwnFile = own ? 1 : 0; }

  // Each also marks the library modified.
  void SetTitle(const CString& text);
  void SetAuthor(const CString& text);
  void SetCompany(const CString& text);
  void SetDescription(const CString& text);
  void SetSubject(const CString& text);

  int GetItemCount() const { return m_Items.GetSize(); }
  // 0..count-1; null outside.
  CLibraryItem* GetItem(int index) const;
  // The library takes the item, appended without an icon and without
  // marking the library modified: the readers' step.
  void AppendItem(std::unique_ptr<CLibraryItem> item);

  // A new item of the object (made free-standing; its Name and description
  // become the item's name and prompt when not empty) before position, or
  // appended for -1 and for any position past the end. The library takes
  // the icon's bitmap (empty: the default picture). -1, taking nothing, for
  // a null object or a negative position other than -1; else the index.
  int AddItem(CMapObject* object, int position, CBitmap* icon);
  // The array step of AddItem: appended for -1 and past the end (answering
  // the old count), else inserted at position; -1, taking nothing, for
  // another negative position. Marks the library modified.
  int InsertItem(std::unique_ptr<CLibraryItem> item, int position);
  // Deletes the item and its icon; 0 for an index outside the items.
  int RemoveItem(int index);
  // The item's icon becomes a copy of the bitmap.
  void ReplaceItemIcon(int index, CBitmap* bitmap);
  // The item takes the object (made free-standing) in place of its
  // template; 0, taking nothing, for an index outside the items.
  int ReplaceItemTemplate(CMapObject* object, int index);
  void SetItemName(int index, const CString& text);
  void SetItemPrompt(int index, const CString& text);
  // Items and icons are exchanged separately; callers reordering do both.
  // Indexes outside the items change nothing.
  void SwapItems(int i, int j);
  void SwapItemIcons(int i, int j);
  // A new bitmap of the item's icon, which the caller owns; null for an
  // index without one.
  HBITMAP CopyItemIcon(int index) const;
  // The template of the first item of exactly that name (case counts).
  CMapObject* FindItemTemplate(const char* name) const;

  // Merges fonts (the fonts of the object's former owner) into the
  // library's font table and renumbers the object's runs where an id
  // changed. 0 for a null argument or a failure.
  int MergeItemFonts(CMapObject* object, const CFontMap* fonts);
  // Adds the fonts that every item's texts use, looked up in the library's
  // own font table, to fonts.
  int CollectFonts(CFontMap& fonts) const;

  // The library bar's pictures: the caption bar (sunken when current) and
  // one item cell (mode 0 its icon, mode 1 a line of its name).
  void DrawCaption(CDC* dc, const RECT& rect, BOOL current);
  void DrawItem(CDC* dc, int index, const RECT& cell, BOOL selected, int mode);
  // A warning: the string, a blank and the file name.
  void ShowError(UINT stringId);

  // The five texts in their stored order.
  CString m_Title;
  CString m_Author;
  CString m_Company;
  CString m_Description;
  CString m_Subject;
  // Image i is the icon of item i.
  CImageList m_ItemImages;
  // Image 0 the caption's icon, image 1 the text mode's item mark.
  CImageList m_CaptionImages;
  // All item icons side by side; it holds a bitmap only while the file
  // body is written or read.
  CBitmap m_Strip;
  // The fonts the items' text runs refer to by id.
  CFontMap m_FontTable;

 private:
  // Asks for a file name until the choice is not read-only (once only
  // with askAgain false); false on cancel or a refused choice.
  bool ChooseFileName(CString& path, bool askAgain);

  CString m_FileName;
  CArray<CLibraryItem*, CLibraryItem*> m_Items;
  int m_Modified = 0;
  int m_OwnFile = 1;
};

// The library file's body over the program's archive stream, read or
// written by the stream's loading flag. Writing always writes version 37
// with the strip that m_Strip holds. Reading takes the file's version:
// before 26 an extra int32 leads each item, before 15 there is no font
// table. A failure throws: the end of the data ends it; an unknown item
// kind, a version outside 0..37 and an icon strip that is not a
// device-independent bitmap throw the stream's damage exception. Items
// read before a failure stay, each with its object.
void SerializeLibrary(CShapeLibrary& library, CArchiveStream& ar);
