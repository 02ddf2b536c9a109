// The two standard dialogs of an OLE container: Paste Special, which lets
// the user choose in which of the offered formats the clipboard is pasted,
// and Insert Object. No object server can run on this platform, so the
// object-making halves answer FALSE: the caller reports that no object
// was made. Both run as toolkit dialogs, or in tests as hidden windows
// whose fields a script fills in.
#pragma once

#include <vector>

#include "platform/ui/dialogs/CCommonDialog.h"
#include "platform/ui/framework/ole/COleDataObject.h"

class COleClientItem;

// Paste Special flags.
constexpr DWORD PSF_SELECTPASTE = 0x00000002;
constexpr DWORD PSF_SELECTPASTELINK = 0x00000004;

// Insert Object flags.
constexpr DWORD IOF_SELECTCREATENEW = 0x00000004;
constexpr DWORD IOF_SELECTCREATEFROMFILE = 0x00000008;
constexpr DWORD IOF_CHECKLINK = 0x00000010;

// The fields of the scripted Paste Special window: the names of the
// offered entries, one a line (read only); the 1-based entry chosen; "1"
// to paste a link.
constexpr int kPasteSpecialEntriesField = 0x0810;
constexpr int kPasteSpecialChoiceField = 0x0811;
constexpr int kPasteSpecialLinkField = 0x0812;

// The fields of the scripted Insert Object window: "1" to make the object
// from a file, the file's path, "1" to link to it, and the object type.
constexpr int kInsertObjectFromFileField = 0x0820;
constexpr int kInsertObjectFileField = 0x0821;
constexpr int kInsertObjectLinkField = 0x0822;
constexpr int kInsertObjectTypeField = 0x0823;

class COlePasteSpecialDialog : public CCommonDialog {
  DECLARE_DYNAMIC(COlePasteSpecialDialog)

 public:
  enum Selection { pasteLink = 1, pasteNormal = 2, pasteOther = 3, pasteStatic = 4 };

  explicit COlePasteSpecialDialog(DWORD flags = PSF_SELECTPASTE, CWnd* parent = nullptr);

  // An entry of the program's own: the format, the media it comes on and
  // the string whose first line names it in the list (its second line
  // describes the result). Entries are listed in the order they were added.
  void AddFormat(UINT format, DWORD tymed, UINT nameId, BOOL enableIcon, BOOL link);
  // The formats every container takes: an embeddable object and, with
  // linking, a link to it; pictures as metafiles, device-independent
  // bitmaps and bitmaps.
  void AddStandardFormats(BOOL enableLink = TRUE);

  // Lists the added entries the clipboard offers, asks for one and reads
  // the clipboard as it was then. IDOK with an entry chosen; IDCANCEL when
  // the user cancels or the clipboard offers none of them.
  INT_PTR DoModal() override;

  // The chosen entry's format (0 before IDOK) and how it is pasted.
  UINT GetSelectedFormat() const { return m_selectedFormat; }
  Selection GetSelectionType() const;
  // The data the dialog ran over.
  COleDataObject* GetDataObject() { return &m_data; }
  // Makes the chosen object in item. FALSE always on this platform: no
  // server can embed, link or render an object from the data.
  BOOL CreateItem(COleClientItem* item);

 private:
  enum class Kind { Own, Embed, Picture };
  struct Entry {
    UINT format;
    DWORD tymed;
    CString name;
    BOOL link;
    Kind kind;
  };
  std::vector<const Entry*> OfferedEntries();
  // 0-based index into the offered entries, -1 when cancelled.
  int RunToolkitDialog(const std::vector<const Entry*>& offered, bool* link);

  std::vector<Entry> m_entries;
  COleDataObject m_data;
  DWORD m_flags;
  UINT m_selectedFormat = 0;
  Kind m_selectedKind = Kind::Own;
  bool m_pasteLink = false;
};

class COleInsertDialog : public CCommonDialog {
  DECLARE_DYNAMIC(COleInsertDialog)

 public:
  enum Selection { createNewItem = 0, insertFromFile = 1, linkToFile = 2 };

  explicit COleInsertDialog(DWORD flags = IOF_SELECTCREATENEW, CWnd* parent = nullptr);

  INT_PTR DoModal() override;
  Selection GetSelectionType() const;
  CString GetPathName() const { return m_pathName; }
  // FALSE always on this platform: no server can make a new object, nor
  // embed or link a file.
  BOOL CreateItem(COleClientItem* item);

 private:
  bool RunToolkitDialog();

  DWORD m_flags;
  CString m_pathName;
  CString m_typeName;
};
