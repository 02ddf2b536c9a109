// The shape library: its items and icons, its file read and saved, and its
// record in both archive forms, the native file body and the framework
// archive's form.
#include "libraries/CShapeLibrary.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/CArchiveStream.h"
#include "core/CSortedIntMap.h"
#include "core/PathsAndLinks.h"
#include "core/RecordFields.h"
#include "export/raster/DibUtils.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/group/CGroupObject.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/picture/CVectorPictureObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/base/CArchive.h"
#include "platform/base/CFile.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
#include "platform/base/CSafeSaveFile.h"
#include "platform/base/Paths.h"
#include "platform/gdi/CDC.h"
#include "platform/shell/Resources.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/dialogs/CFileDialog.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/framework/CWinApp.h"
#include "platform/ui/Cursors.h"
#include "resources/resource.h"
#include "platform/ui/commctrl/CommCtrl.h"

namespace {

// Serves both as the version stamped on records written and as the highest one RequireKnownVersion
// lets through when reading.
constexpr int LibraryVersion = CArchiveStream::CurrentVersion;
// Files before this version lead each item with an int32 nobody reads.
constexpr int FirstVersionWithoutItemPrefix = 26;
// An older file ends after its icon strip, so SerializeLibrary leaves the font table empty for it.
constexpr int FirstVersionWithFontTable = 15;
// The strip's pixels of this colour are the icons' background.
constexpr COLORREF StripMaskColor = RGB(0, 0, 0);

// The template object of an item kind; null for the kinds that are never
// library items (guide lines, embedded objects) and for unknown codes.
std::unique_ptr<CMapObject> MakeItemObject(int type) {
  // WriteItems stores the object's GetType() and this switch turns it back into a class, so the
  // codes are part of the file format. Renumbering one would make existing files create the wrong
  // object. A code such as 4 falls to the default, and ReadItem treats the null as damage.
  switch (type) {
    case 1: return std::make_unique<CGroupObject>();
    case 2: return std::make_unique<CShapeObject>();
    case 3: return std::make_unique<CRasterPictureObject>();
    case 5: return std::make_unique<CConnectorObject>();
    case 7: return std::make_unique<CVectorPictureObject>();
    default: return nullptr;
  }
}

template <class Archive>
void RequireKnownVersion(Archive& ar, int version) {
  // Checked before any text is read, because the rest of the layout depends on the version. With
  // 37 as the current version, 0 and 37 pass while -1 and 38 throw.
  if (version < 0 || version > LibraryVersion) record_fields::ThrowDamaged(ar);
}

// One overload per archive type, both in the order that ReadTexts expects. A change to the order
// in one of the three must be made in all of them, or the texts land in the wrong fields.
void WriteTexts(CArchiveStream& ar, const CShapeLibrary& library) {
  ar << library.m_Title << library.m_Author << library.m_Company << library.m_Description << library.m_Subject;
}
void WriteTexts(CArchive& ar, const CShapeLibrary& library) {
  ar << library.m_Title << library.m_Author << library.m_Company << library.m_Description << library.m_Subject;
}
template <class Archive>
void ReadTexts(Archive& ar, CShapeLibrary& library) {
  ar >> library.m_Title >> library.m_Author >> library.m_Company >> library.m_Description >> library.m_Subject;
}

// The object's record as the item holds it: no page, so that page values
// in its common block are written as held.
void WriteObject(CArchiveStream& ar, CMapObject& object) {
  object.SetPageContext(nullptr);
  object.Serialize(ar, LibraryVersion);
}
// This form of Serialize has its result tested: a failure becomes the damage exception, which ends
// the item loop instead of letting it go on from a wrong position in the archive.
void WriteObject(CArchive& ar, CMapObject& object) {
  object.SetPageContext(nullptr);
  if (!object.Serialize(ar, LibraryVersion)) record_fields::ThrowDamaged(ar);
}

void ReadObject(CArchiveStream& ar, CMapObject& object, int version) { object.Serialize(ar, version); }
void ReadObject(CArchive& ar, CMapObject& object, int version) {
  if (!object.Serialize(ar, version)) record_fields::ThrowDamaged(ar);
}

// Layout: the item count, then for each item its name, prompt, kind and object record. The object
// pointer is used without a test, so an item must have its object before the library is stored.
template <class Archive>
void WriteItems(Archive& ar, const CShapeLibrary& library) {
  ar << library.GetItemCount();
  for (int i = 0; i < library.GetItemCount(); ++i) {
    CLibraryItem& item = *library.GetItem(i);
    ar << item.m_Name << item.m_Text;
    // The kind precedes the object because the reader has to create an object of the right class
    // before it can read the record into it.
    ar << item.GetObject()->GetType();
    WriteObject(ar, *item.GetObject());
  }
}

// One item, appended only once its object has read whole, so that no item
// is ever left without an object.
template <class Archive>
void ReadItem(Archive& ar, CShapeLibrary& library, int version, bool oldPrefix) {
  // Held by a local owner until AppendItem, so a throw from any read below frees the half-filled
  // item and leaves the library's array untouched.
  auto item = std::make_unique<CLibraryItem>();
  if (oldPrefix) {
    int dropped = 0;
    ar >> dropped;
  }
  ar >> item->m_Name >> item->m_Text;
  int type = 0;
  ar >> type;
  std::unique_ptr<CMapObject> object = MakeItemObject(type);
  // WriteItems puts no length in front of the object, so an unknown kind cannot be skipped to
  // reach the next item; reading has to stop here.
  if (object == nullptr) record_fields::ThrowDamaged(ar);
  ReadObject(ar, *object, version);
  // The prompt lives in the item's m_Text, so the description that came with the object's own
  // record is blanked.
  object->SetExtra(&CMapObjectExtras::m_Description, CString());
  item->SetObject(std::move(object));
  library.AppendItem(std::move(item));
}

// Cuts the stored strip into the item image list. A block that is there
// but holds no valid device-independent bitmap is damage; none at all
// leaves the items without icons.
void ReadStrip(CArchiveStream& ar, CShapeLibrary& library) {
  // Three outcomes are told apart: a failed read throws, a null block returns quietly, and a block
  // goes on to be converted.
  HGLOBAL dib = nullptr;
  if (!ar.ReadDib(dib)) ar.ThrowDamaged();
  if (dib == nullptr) return;
  HBITMAP bitmap = DibToBitmap(dib);
  // Freed before the conversion result is tested, so that the throw below does not leak the block.
  GlobalFree(dib);
  if (bitmap == nullptr) ar.ThrowDamaged();
  library.m_Strip.DeleteObject();
  library.m_Strip.Attach(bitmap);
  // The image list cuts the bitmap by its own image width: a strip 87 pixels wide yields three
  // icons of 29. They are appended to what the list holds, so it must be empty beforehand for icon
  // i to belong to item i; Init sees to that on a load.
  ImageList_AddMasked(&library.m_ItemImages, bitmap, StripMaskColor);
  library.m_Strip.DeleteObject();
}

}  // namespace

namespace {

// The picture of an icon resource as a bitmap of the size asked, scaled
// when the picture has another; empty when the program has no such icon.
bool LoadIconBitmap(UINT id, int size, CBitmap& bitmap) {
  const ResourceImage* icon = AfxFindResourceIcon(id);
  std::vector<std::uint32_t> pixels;
  if (icon == nullptr || !AfxResourceImagePixels(*icon, &pixels) || icon->width <= 0 || icon->height <= 0) return false;
  std::vector<std::uint32_t> scaled(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Nearest-pixel scaling in integer arithmetic. For a 32-pixel icon scaled to 15, row 14
      // reads source row 14 * 32 / 15 = 29. As y stays below size, the source row stays below the
      // icon's height, and columns work the same way.
      const std::uint32_t argb = pixels[static_cast<std::size_t>(y * icon->height / size) * icon->width +
                                        static_cast<std::size_t>(x * icon->width / size)];
      // Transparent pixels show the white the caption is drawn on.
      scaled[static_cast<std::size_t>(y) * size + x] = (argb >> 24) < 128 ? 0x00FFFFFFu : (argb & 0x00FFFFFFu);
    }
  }
  return bitmap.CreateBitmap(size, size, 1, 32, scaled.data()) != FALSE;
}

// A white picture of the item size, for a program without bitmap 211.
bool MakeBlankItemBitmap(CBitmap& bitmap) {
  // Besides standing in for a missing picture, this bitmap is the filler that AddItem,
  // SwapItemIcons and CopyItemIcon add to an image list to create a slot, which they then
  // overwrite.
  std::vector<std::uint32_t> white(static_cast<std::size_t>(CShapeLibrary::IconSize) * CShapeLibrary::IconSize,
                                   0x00FFFFFFu);
  return bitmap.CreateBitmap(CShapeLibrary::IconSize, CShapeLibrary::IconSize, 1, 32, white.data()) != FALSE;
}

// Null selects ChooseWithSaveDialog; the choice between the two is made in ChooseFileName.
CShapeLibrary::FileChooser g_FileChooser = nullptr;
// Borrowed, not owned: LibraryFolder hands out a reference to this string, so the registered
// string must stay alive as long as it is set here.
CString* g_LibraryFolder = nullptr;

int LibraryMessage(const CString& text, UINT type) {
  CString caption;
  caption.LoadString(IDR_MAINFRAME);
  return ShowPrompt(text, caption, type);
}

// The save dialog as the library saves ask it: the file part of path to
// start with, in the application's library folder.
bool ChooseWithSaveDialog(CShapeLibrary&, CString& path) {
  CString filter;
  filter.LoadString(IDS_FILTER_LIBRARIES);
  filter += "|*.pxl|";
  CString initial = PathFileName(path);
  if (initial.IsEmpty()) initial = "*.pxl";
  // The dialog resolves relative names against the current folder; the
  // folder of the user's start is put back whatever the answer.
  const DWORD needed = GetCurrentDirectory(0, nullptr);
  // The first call answers the size including the terminating zero, the second the length without
  // it. For C:\Lib that is 7, then 6, and the resize drops the surplus character.
  std::string remembered(needed, '\0');
  if (needed != 0) remembered.resize(GetCurrentDirectory(needed, remembered.data()));
  SetCurrentDirectory(AfxGetModuleFolder());
  CFileDialog dialog(FALSE, "pxl", initial, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST, filter,
                     AfxGetMainWnd());
  const CString folder = CShapeLibrary::LibraryFolder();
  // The dialog structure keeps just a pointer, so the local copy of the folder has to live until
  // DoModal returns.
  if (!folder.IsEmpty()) dialog.m_ofn.lpstrInitialDir = folder;
  const bool chosen = dialog.DoModal() == IDOK;
  if (!remembered.empty()) SetCurrentDirectory(remembered.c_str());
  // After a cancel the caller's path keeps its starting value.
  if (chosen) path = dialog.GetPathName();
  return chosen;
}

}  // namespace

// Init clears the other four texts but leaves the title alone, so the default title is given here.
// For the same reason, loading a zero-length file keeps the title the library had.
CShapeLibrary::CShapeLibrary() : m_Title("Unnamed") { Init(); }

CShapeLibrary::~CShapeLibrary() {
  for (int i = 0; i < m_Items.GetSize(); ++i) delete m_Items[i];
}

CShapeLibrary::FileChooser CShapeLibrary::SetFileChooser(FileChooser chooser) {
  FileChooser previous = g_FileChooser;
  g_FileChooser = chooser;
  return previous;
}

void CShapeLibrary::SetLibraryFolder(CString* folder) { g_LibraryFolder = folder; }

// Returned by reference so that SaveAs and SaveIfModified can assign the folder of a newly chosen
// file through it, into the registered string or the local one.
CString& CShapeLibrary::LibraryFolder() {
  static CString own;
  return g_LibraryFolder != nullptr ? *g_LibraryFolder : own;
}

void CShapeLibrary::Init() {
  // The array holds raw pointers, so emptying it alone would leak the items.
  for (int i = 0; i < m_Items.GetSize(); ++i) delete m_Items[i];
  m_Items.RemoveAll();
  m_Modified = 0;
  m_Author.Empty();
  m_Company.Empty();
  m_Description.Empty();
  m_Subject.Empty();
  m_FontTable.RemoveAll();
  // The caption pictures are one pixel smaller than the system's small icon, 15 for a width of 16.
  // DrawCaption uses the same reduction when it centres the picture.
  const int small = GetSystemMetrics(SM_CXSMICON) - 1;
  m_CaptionImages.DeleteImageList();
  m_CaptionImages.Create(small, small, ILC_COLOR8, 0, 1);
  // The order fixes the image indexes: DrawCaption draws image 0 and DrawItem draws image 1.
  for (UINT id : {IDI_LIBRARY_CAPTION, IDI_LIBRARY_ITEM}) {
    CBitmap picture;
    if (LoadIconBitmap(id, small, picture)) m_CaptionImages.Add(&picture, static_cast<CBitmap*>(nullptr));
  }
  m_ItemImages.DeleteImageList();
  // Recreated with no images, because the items are gone too and the indexes of both must keep
  // matching. It grows in steps of 200 images.
  m_ItemImages.Create(IconSize, IconSize, ILC_COLOR8, 0, 200);
  m_Strip.DeleteObject();
  m_FileName = "none.clf";
  m_OwnFile = 1;
}

// The old contents are dropped and the new name is taken before the file is opened. A failed open
// therefore throws out of an empty library that already bears the new name, and ShowError has the
// right name for a failed read.
int CShapeLibrary::LoadFromFile(const CString& path) {
  Init();
  m_FileName = path;
  // The reader's own buffer size for library files.
  constexpr int readBufferSize = 4096;
  CFile file;
  CFileException error;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error))
    AfxThrowFileException(error.m_cause, error.m_lOsError, path);
  // Set as the last step of the try block, so an exception of any type leaves it false and leads
  // to the error message.
  bool read = false;
  AfxBeginWaitCursor();
  try {
    CArchiveStream ar(&file, CArchiveStream::load, readBufferSize);
    if (file.GetLength() != 0) SerializeLibrary(*this, ar);
    read = true;
  } catch (CException& e) {
    e.Delete();
  } catch (...) {
  }
  // ReadStrip normally empties the strip itself; this covers a read that was broken off in
  // between.
  m_Strip.DeleteObject();
  // Cleared after a failed read as well, so QuerySave does not offer to save a partly read library
  // over its file.
  m_Modified = 0;
  AfxEndWaitCursor();
  if (read) return 1;
  // Items read before the fault stay; their icons may be missing.
  ShowError(IDS_CANT_LOAD_LIBRARY);
  return 0;
}

int CShapeLibrary::SaveToFile(const CString& path) {
  while (m_ItemImages.GetImageCount() > GetItemCount()) m_ItemImages.Remove(m_ItemImages.GetImageCount() - 1);
  // The strip is built just when there are items, matching SerializeLibrary, which writes it for a
  // non-empty library and reads it back under the same condition.
  const bool hasItems = GetItemCount() > 0;
  if (hasItems) {
    CWnd* main = AfxGetMainWnd();
    if (!ImageListToBitmap(&m_ItemImages, main != nullptr ? main->GetSafeHwnd() : nullptr, &m_Strip))
      m_Strip.DeleteObject();
  }
  // A guard object rather than a call at the end, because the failed open below leaves by an
  // exception and the strip must be released on that way out too.
  struct ReleaseStrip {
    CBitmap& strip;
    ~ReleaseStrip() { strip.DeleteObject(); }
  } releaseStrip{m_Strip};
  // Declared outside the try block so that Abort can still be called on it after a failure.
  CSafeSaveFile file;
  CFileException error;
  if (!file.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &error))
    AfxThrowFileException(error.m_cause, error.m_lOsError, path);
  constexpr int writeBufferSize = 4096;
  int result = 0;
  AfxBeginWaitCursor();
  try {
    CArchiveStream ar(&file, CArchiveStream::store, writeBufferSize);
    SerializeLibrary(*this, ar);
    // The archive holds up to its buffer of 4096 bytes back. It must be flushed before Commit, or
    // the committed file would lack its tail. The modified flag is cleared after both, so a
    // failure in either leaves it set.
    ar.Flush();
    file.Commit();
    m_Modified = 0;
    result = 1;
  } catch (CException& e) {
    e.Delete();
  } catch (...) {
  }
  AfxEndWaitCursor();
  if (result == 0) {
    file.Abort();
    ShowError(IDS_CANT_SAVE_LIBRARY);
  }
  return result;
}

bool CShapeLibrary::ChooseFileName(CString& path, bool askAgain) {
  FileChooser chooser = g_FileChooser != nullptr ? g_FileChooser : &ChooseWithSaveDialog;
  for (;;) {
    // Each round starts again from the library's current name, not from the read-only one just
    // refused. The caller's path is written when a choice is accepted.
    CString chosen = m_FileName;
    if (!chooser(*this, chosen)) return false;
    if (!CSafeSaveFile::IsReadOnly(chosen)) {
      path = chosen;
      return true;
    }
    CString text;
    text.LoadString(IDS_THE_FILE);
    text += " ";
    text += chosen;
    text += " ";
    CString tail;
    tail.LoadString(IDS_IS_READ_ONLY);
    text += tail;
    CString caption;
    caption.LoadString(IDS_SAVE_LIBRARY_AS);
    ShowPrompt(text, caption, MB_ICONEXCLAMATION);
    if (!askAgain) return false;
  }
}

namespace {

// "Library <file> changed. Save changes?", asked before a modified
// library is closed or saved.
CString LibraryChangedQuestion(const CString& fileName) {
  CString text;
  text.LoadString(IDS_LIBRARY_WORD);
  text += " ";
  text += fileName;
  text += " ";
  CString tail;
  tail.LoadString(IDS_LIBRARY_CHANGED);
  text += tail;
  return text;
}

}  // namespace

// Asks for a name just when the library has no file of its own; otherwise it writes straight to
// m_FileName. The new name, folder and own-file flag are set before the write and stay set if the
// write fails.
int CShapeLibrary::SaveAs() {
  if (!m_OwnFile) {
    CString path;
    if (!ChooseFileName(path, true)) return 0;
    m_FileName = path;
    LibraryFolder() = GetDirectoryPart(path);
    m_OwnFile = 1;
  }
  return SaveToFile(m_FileName);
}

int CShapeLibrary::QuerySave() {
  if (!m_Modified) return 1;
  const CString text = LibraryChangedQuestion(m_FileName);
  const int answer = LibraryMessage(text, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
  if (answer == IDCANCEL) return 0;
  // No answers 1 so the close goes on, but the modified flag stays set.
  if (answer == IDNO) return 1;
  if (!m_OwnFile) return SaveAs();
  if (CSafeSaveFile::IsReadOnly(m_FileName)) {
    CString path;
    if (!ChooseFileName(path, true)) return 0;
    m_FileName = path;
    // The library counts as having its own file at this point, so SaveAs writes to the name just
    // chosen without asking a second time.
    return SaveAs();
  }
  return SaveToFile(m_FileName);
}

int CShapeLibrary::SaveIfModified() {
  if (!m_Modified) return 1;
  const CString text = LibraryChangedQuestion(m_FileName);
  if (LibraryMessage(text, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return 0;
  // Either reason leads to one question for a new name; with askAgain false, picking a read-only
  // file ends the save with 0 after the warning.
  if (!m_OwnFile || CSafeSaveFile::IsReadOnly(m_FileName)) {
    CString path;
    if (!ChooseFileName(path, false)) return 0;
    m_FileName = path;
    LibraryFolder() = GetDirectoryPart(path);
    m_OwnFile = 1;
  }
  return SaveToFile(m_FileName);
}

// The setters mark the library modified, while ReadTexts assigns the fields directly, so reading a
// file does not count as a change.
void CShapeLibrary::SetTitle(const CString& text) {
  m_Title = text;
  m_Modified = 1;
}
void CShapeLibrary::SetAuthor(const CString& text) {
  m_Author = text;
  m_Modified = 1;
}
void CShapeLibrary::SetCompany(const CString& text) {
  m_Company = text;
  m_Modified = 1;
}
void CShapeLibrary::SetDescription(const CString& text) {
  m_Description = text;
  m_Modified = 1;
}
void CShapeLibrary::SetSubject(const CString& text) {
  m_Subject = text;
  m_Modified = 1;
}

CLibraryItem* CShapeLibrary::GetItem(int index) const {
  return index >= 0 && index < m_Items.GetSize() ? m_Items[index] : nullptr;
}

// The array takes over the raw pointer; RemoveItem, Init or the destructor deletes it later.
void CShapeLibrary::AppendItem(std::unique_ptr<CLibraryItem> item) { m_Items.Add(item.release()); }

int CShapeLibrary::AddItem(CMapObject* object, int position, CBitmap* icon) {
  if (object == nullptr || position < -1) return -1;
  // Past the end becomes -1 so that the icon and the item are both appended. With 3 items,
  // position 4 takes this way; position 3 goes through the rebuild below and ends in the same
  // place.
  if (position > GetItemCount()) position = -1;
  object->DetachAsTemplate();
  auto item = std::make_unique<CLibraryItem>();
  if (!object->PeekExtras().m_DblClickText.IsEmpty()) item->m_Name = object->PeekExtras().m_DblClickText;
  if (!object->PeekExtras().m_Description.IsEmpty()) item->m_Text = object->PeekExtras().m_Description;
  // From here on the item owns the object, and the caller must not delete it.
  item->SetObject(std::unique_ptr<CMapObject>(object));

  CBitmap picture;
  if (icon != nullptr && icon->GetSafeHandle() != nullptr) {
    // The handle leaves the caller's CBitmap, which is empty afterwards; it is deleted below once
    // the image list has its copy.
    picture.Attach(icon->Detach());
  } else if (!picture.LoadBitmap(IDB_LIBRARY_ITEM_DEFAULT)) {
    MakeBlankItemBitmap(picture);
  }
  // Icons of items beyond the count (none normally) would shift the new
  // icon away from its item.
  while (m_ItemImages.GetImageCount() > GetItemCount()) m_ItemImages.Remove(m_ItemImages.GetImageCount() - 1);
  if (position == -1) {
    m_ItemImages.Add(&picture, static_cast<CBitmap*>(nullptr));
  } else {
    // The icon goes into the middle by rebuilding the list. With icons A, B, C and position 1,
    // four blanks are made, A goes to 0, B to 2 and C to 3, and the new picture fills slot 1.
    CImageList rebuilt;
    rebuilt.Create(IconSize, IconSize, ILC_COLOR8, 0, 200);
    CBitmap blank;
    MakeBlankItemBitmap(blank);
    const int count = m_ItemImages.GetImageCount();
    for (int i = 0; i <= count; ++i) rebuilt.Add(&blank, static_cast<CBitmap*>(nullptr));
    for (int i = 0; i < count; ++i) rebuilt.ReplaceWithImage(i < position ? i : i + 1, m_ItemImages, i);
    rebuilt.Replace(position, &picture, nullptr);
    // Back into the library's own list, in the new order.
    m_ItemImages.DeleteImageList();
    m_ItemImages.Create(IconSize, IconSize, ILC_COLOR8, 0, 200);
    for (int i = 0; i <= count; ++i) {
      // ReplaceWithImage overwrites an existing image, so a blank has to be added first to make
      // slot i.
      m_ItemImages.Add(&blank, static_cast<CBitmap*>(nullptr));
      m_ItemImages.ReplaceWithImage(i, rebuilt, i);
    }
  }
  picture.DeleteObject();
  m_Modified = 1;
  // The item goes in after its icon: the trimming above compares the icons with the item count
  // before the insertion, and would otherwise let one surplus icon stay.
  return InsertItem(std::move(item), position);
}

int CShapeLibrary::InsertItem(std::unique_ptr<CLibraryItem> item, int position) {
  if (item == nullptr || position < -1) return -1;
  m_Modified = 1;
  if (position == -1 || position >= GetItemCount()) {
    const int index = GetItemCount();
    m_Items.Add(item.release());
    return index;
  }
  m_Items.InsertAt(position, item.release());
  return position;
}

int CShapeLibrary::RemoveItem(int index) {
  if (GetItem(index) == nullptr) return 0;
  delete m_Items[index];
  m_Items.RemoveAt(index);
  // Removed at the same index as the item, so the later icons move down together with their items.
  m_ItemImages.Remove(index);
  m_Modified = 1;
  return 1;
}

void CShapeLibrary::ReplaceItemIcon(int index, CBitmap* bitmap) {
  if (bitmap == nullptr || index < 0 || index >= m_ItemImages.GetImageCount()) return;
  m_ItemImages.Replace(index, bitmap, nullptr);
  m_Modified = 1;
}

int CShapeLibrary::ReplaceItemTemplate(CMapObject* object, int index) {
  CLibraryItem* item = GetItem(index);
  if (item == nullptr || object == nullptr) return 0;
  m_Modified = 1;
  object->DetachAsTemplate();
  // Just the template changes; the item's name, prompt and icon stay as they were.
  item->SetObject(std::unique_ptr<CMapObject>(object));
  return 1;
}

void CShapeLibrary::SetItemName(int index, const CString& text) {
  if (CLibraryItem* item = GetItem(index)) {
    item->m_Name = text;
    m_Modified = 1;
  }
}

void CShapeLibrary::SetItemPrompt(int index, const CString& text) {
  if (CLibraryItem* item = GetItem(index)) {
    item->m_Text = text;
    m_Modified = 1;
  }
}

void CShapeLibrary::SwapItems(int i, int j) {
  if (GetItem(i) == nullptr || GetItem(j) == nullptr) return;
  std::swap(m_Items[i], m_Items[j]);
  m_Modified = 1;
}

// Unlike SwapItems, this does not set the modified flag, so a caller that does both gets it from
// there.
void CShapeLibrary::SwapItemIcons(int i, int j) {
  const int count = m_ItemImages.GetImageCount();
  if (i < 0 || j < 0 || i >= count || j >= count || i == j) return;
  CImageList keep;
  keep.Create(IconSize, IconSize, ILC_COLOR8, 0, 1);
  CBitmap blank;
  MakeBlankItemBitmap(blank);
  keep.Add(&blank, static_cast<CBitmap*>(nullptr));
  // Icon i is saved first because the next line overwrites it. For 0 and 2: icon 0 is kept aside,
  // icon 2 is copied onto 0, then the kept one goes to 2.
  keep.ReplaceWithImage(0, m_ItemImages, i);
  m_ItemImages.ReplaceWithImage(i, m_ItemImages, j);
  m_ItemImages.ReplaceWithImage(j, keep, 0);
}

HBITMAP CShapeLibrary::CopyItemIcon(int index) const {
  if (index < 0 || index >= m_ItemImages.GetImageCount()) return nullptr;
  CImageList one;
  one.Create(IconSize, IconSize, ILC_COLOR8, 0, 1);
  CBitmap blank;
  MakeBlankItemBitmap(blank);
  one.Add(&blank, static_cast<CBitmap*>(nullptr));
  one.ReplaceWithImage(0, m_ItemImages, index);
  CBitmap bitmap;
  // The same routine that builds the file's strip, run on a list of one image, gives a bitmap of
  // that icon alone.
  if (!ImageListToBitmap(&one, nullptr, &bitmap)) return nullptr;
  return static_cast<HBITMAP>(bitmap.Detach());
}

// The object found still belongs to its item, so the pointer is good until the item is removed or
// its template replaced.
CMapObject* CShapeLibrary::FindItemTemplate(const char* name) const {
  if (name == nullptr) return nullptr;
  for (int i = 0; i < m_Items.GetSize(); ++i) {
    if (std::strcmp(m_Items[i]->m_Name.c_str(), name) == 0) return m_Items[i]->GetObject();
  }
  return nullptr;
}

int CShapeLibrary::MergeItemFonts(CMapObject* object, const CFontMap* fonts) {
  if (object == nullptr || fonts == nullptr) return 0;
  try {
    // Changes are gathered and handed to RemapFonts in one call. Applied one after another, 3 to 7
    // followed by 7 to 9 would carry the runs of font 3 on to 9.
    CSortedIntMap renumbered;
    for (int i = 0; i < fonts->GetCount(); ++i) {
      const CFontMapEntry* entry = fonts->GetAt(i);
      const int id = m_FontTable.GetOrAddId(entry->m_Id, entry->m_Font);
      if (id != entry->m_Id) renumbered.SetAt(entry->m_Id, id);
    }
    if (!renumbered.IsEmpty()) object->RemapFonts(renumbered);
  } catch (CException& e) {
    e.Delete();
    return 0;
  } catch (...) {
    return 0;
  }
  return 1;
}

// The stores gather into a fresh map and write that instead of m_FontTable, so a font whose last
// user was removed is not saved again. A framework exception answers 0; other exceptions pass
// through.
int CShapeLibrary::CollectFonts(CFontMap& fonts) const {
  try {
    for (int i = 0; i < m_Items.GetSize(); ++i) {
      if (CMapObject* object = m_Items[i]->GetObject()) object->CollectFonts(fonts, m_FontTable);
    }
  } catch (CException& e) {
    e.Delete();
    return 0;
  }
  return 1;
}

void CShapeLibrary::DrawCaption(CDC* dc, const RECT& rect, BOOL current) {
  if (dc == nullptr) return;
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  // The first colour is for the top and left edges, the second for the bottom and right; shadow
  // first makes the bar look sunken.
  dc->Draw3dRect(&rect, current ? shadow : highlight, current ? highlight : shadow);
  const int smallWidth = GetSystemMetrics(SM_CXSMICON);
  const int smallHeight = GetSystemMetrics(SM_CYSMICON);
  const int height = rect.bottom - rect.top;
  // The picture shifts one pixel to the right when current. Its top is centred with the reduced
  // size: in a bar 20 high with a small icon of 16 it sits (20 - 15) / 2 = 2 below the edge.
  if (m_CaptionImages.GetImageCount() > 0)
    m_CaptionImages.Draw(dc, 0, POINT{rect.left + (current ? 3 : 2), rect.top + (height - (smallHeight - 1)) / 2},
                         ILD_NORMAL);
  RECT text{rect.left + smallWidth + 6, rect.top, rect.right - 2, rect.bottom};
  dc->DrawText(m_Title, &text, DT_SINGLELINE | DT_VCENTER);
}

void CShapeLibrary::DrawItem(CDC* dc, int index, const RECT& cell, BOOL selected, int mode) {
  if (dc == nullptr) return;
  if (mode == 0) {
    if (index >= 0 && index < m_ItemImages.GetImageCount())
      m_ItemImages.Draw(dc, index, POINT{cell.left + 2, cell.top + 2}, ILD_NORMAL);
    const COLORREF frame = selected ? RGB(255, 0, 0) : RGB(59, 162, 50);
    const int w = cell.right - cell.left;
    const int h = cell.bottom - cell.top;
    // Four bars, 2 pixels thick, are drawn over the icon's cell. The icon starts 2 pixels in, so a
    // 29-pixel icon clears the frame in a cell of at least 33.
    dc->FillSolidRect(cell.left, cell.top, w, 2, frame);
    dc->FillSolidRect(cell.left, cell.bottom - 2, w, 2, frame);
    dc->FillSolidRect(cell.left, cell.top, 2, h, frame);
    dc->FillSolidRect(cell.right - 2, cell.top, 2, h, frame);
    return;
  }
  RECT inner{cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2};
  if (m_CaptionImages.GetImageCount() > 1) m_CaptionImages.Draw(dc, 1, POINT{inner.left, inner.top}, ILD_NORMAL);
  inner.left += GetSystemMetrics(SM_CXSMICON) + 6;
  CLibraryItem* item = GetItem(index);
  // Leaves before any text colour is changed, so there is nothing to restore; the item mark has
  // been drawn by then.
  if (item == nullptr) return;
  const COLORREF oldText =
      dc->SetTextColor(selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(255, 255, 255));
  const COLORREF oldBack = dc->SetBkColor(selected ? GetSysColor(COLOR_HIGHLIGHT) : RGB(59, 162, 50));
  // Opaque mode makes the background colour show behind the text. The mode and both colours are
  // put back afterwards, since the device context is the caller's.
  const int oldMode = dc->SetBkMode(OPAQUE);
  dc->DrawText(item->m_Name, &inner, DT_LEFT | DT_TOP);
  dc->SetBkMode(oldMode);
  dc->SetBkColor(oldBack);
  dc->SetTextColor(oldText);
}

// Shows m_FileName rather than the path given to SaveToFile; the saves in this class pass
// m_FileName, so the two agree.
void CShapeLibrary::ShowError(UINT stringId) {
  CString text;
  text.LoadString(stringId);
  text += " ";
  text += m_FileName;
  LibraryMessage(text, MB_ICONEXCLAMATION);
}

// Reading replaces the texts and the font table but appends the items to those already held, and
// it does not call Init; start from an empty library to get just the stored items.
void CShapeLibrary::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    CFontMap fonts;
    CollectFonts(fonts);
    ar << LibraryVersion;
    WriteTexts(ar, *this);
    WriteItems(ar, *this);
    fonts.Serialize(ar);
    return;
  }
  int version = 0;
  ar >> version;
  RequireKnownVersion(ar, version);
  ReadTexts(ar, *this);
  int count = 0;
  ar >> count;
  // Each item holds at least its two one-byte string lengths and its kind.
  if (count < 0) record_fields::ThrowDamaged(ar);
  // Checks the count against the data before the loop starts: 1000 items need at least 6000 bytes,
  // 1 + 1 + 4 for each. The cast to 64 bits comes before the multiplication, so a huge count
  // cannot overflow it.
  ar.RequireBytes(static_cast<ULONGLONG>(count) * 6);
  // This form has no leading int32 before an item, whatever the version, hence the false.
  for (int i = 0; i < count; ++i) ReadItem(ar, *this, version, false);
  m_FontTable.RemoveAll();
  m_FontTable.Serialize(ar);
}

void SerializeLibrary(CShapeLibrary& library, CArchiveStream& ar) {
  if (ar.IsStoring()) {
    CFontMap fonts;
    library.CollectFonts(fonts);
    ar << LibraryVersion;
    WriteTexts(ar, library);
    WriteItems(ar, library);
    // Writes what m_Strip holds at the moment, so the caller must have filled it from the item
    // icons first, as SaveToFile does.
    if (library.GetItemCount() > 0) ar.WriteBitmap(&library.m_Strip);
    fonts.Serialize(ar);
    return;
  }
  const int version = ar.ReadInt32();
  RequireKnownVersion(ar, version);
  // Given to the stream before the texts, so that what follows is read under the file's version,
  // not the current one.
  ar.SetVersion(version);
  ReadTexts(ar, library);
  // True up to version 25. The extra int32 raises the smallest possible item from 12 bytes, three
  // int32 values, to 16, which is the size the count is checked against.
  const bool oldPrefix = version < FirstVersionWithoutItemPrefix;
  // Each item holds at least its two string lengths and its kind.
  const int count = ar.ReadCount(oldPrefix ? 16 : 12);
  for (int i = 0; i < count; ++i) ReadItem(ar, library, version, oldPrefix);
  // The strip lies between the items and the font table and has to be consumed before the table
  // can be read.
  if (count > 0) ReadStrip(ar, library);
  // Emptied for old files too: a version 14 file brings no table, and fonts held from before must
  // not pass for its own.
  library.m_FontTable.RemoveAll();
  if (version >= FirstVersionWithFontTable) library.m_FontTable.Serialize(ar);
}
