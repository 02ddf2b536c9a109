// The shape library's items and fonts, and its record in both archive
// forms: the native file body and the framework archive's form.
#include "libraries/CShapeLibrary.h"

#include "core/CArchiveStream.h"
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
#include "platform/base/Paths.h"
#include "platform/ui/Cursors.h"
#include "resources/resource.h"
#include "platform/ui/commctrl/CommCtrl.h"

namespace {

constexpr int LibraryVersion = CArchiveStream::CurrentVersion;
// Files before this version lead each item with an int32 nobody reads.
constexpr int FirstVersionWithoutItemPrefix = 26;
constexpr int FirstVersionWithFontTable = 15;
// The strip's pixels of this colour are the icons' background.
constexpr COLORREF StripMaskColor = RGB(0, 0, 0);

// The template object of an item kind; null for the kinds that are never
// library items (guide lines, embedded objects) and for unknown codes.
std::unique_ptr<CMapObject> MakeItemObject(int type) {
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
  if (version < 0 || version > LibraryVersion) record_fields::ThrowDamaged(ar);
}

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
void WriteObject(CArchive& ar, CMapObject& object) {
  object.SetPageContext(nullptr);
  if (!object.Serialize(ar, LibraryVersion)) record_fields::ThrowDamaged(ar);
}

void ReadObject(CArchiveStream& ar, CMapObject& object, int version) { object.Serialize(ar, version); }
void ReadObject(CArchive& ar, CMapObject& object, int version) {
  if (!object.Serialize(ar, version)) record_fields::ThrowDamaged(ar);
}

template <class Archive>
void WriteItems(Archive& ar, const CShapeLibrary& library) {
  ar << library.GetItemCount();
  for (int i = 0; i < library.GetItemCount(); ++i) {
    CLibraryItem& item = *library.GetItem(i);
    ar << item.m_Name << item.m_Text;
    ar << item.GetObject()->GetType();
    WriteObject(ar, *item.GetObject());
  }
}

// One item, appended only once its object has read whole, so that no item
// is ever left without an object.
template <class Archive>
void ReadItem(Archive& ar, CShapeLibrary& library, int version, bool oldPrefix) {
  auto item = std::make_unique<CLibraryItem>();
  if (oldPrefix) {
    int dropped = 0;
    ar >> dropped;
  }
  ar >> item->m_Name >> item->m_Text;
  int type = 0;
  ar >> type;
  std::unique_ptr<CMapObject> object = MakeItemObject(type);
  if (object == nullptr) record_fields::ThrowDamaged(ar);
  ReadObject(ar, *object, version);
  object->m_Description.Empty();
  item->SetObject(std::move(object));
  library.AppendItem(std::move(item));
}

// Cuts the stored strip into the item image list. A block that is there
// but holds no valid device-independent bitmap is damage; none at all
// leaves the items without icons.
void ReadStrip(CArchiveStream& ar, CShapeLibrary& library) {
  HGLOBAL dib = nullptr;
  if (!ar.ReadDib(dib)) ar.ThrowDamaged();
  if (dib == nullptr) return;
  HBITMAP bitmap = DibToBitmap(dib);
  GlobalFree(dib);
  if (bitmap == nullptr) ar.ThrowDamaged();
  library.m_Strip.DeleteObject();
  library.m_Strip.Attach(bitmap);
  ImageList_AddMasked(&library.m_ItemImages, bitmap, StripMaskColor);
  library.m_Strip.DeleteObject();
}

}  // namespace

CShapeLibrary::CShapeLibrary() : m_Title("Unnamed") {
  m_ItemImages.Create(IconSize, IconSize, ILC_COLOR8, 0, 200);
}

CShapeLibrary::~CShapeLibrary() {
  for (int i = 0; i < m_Items.GetSize(); ++i) delete m_Items[i];
}

void CShapeLibrary::Init() {
  for (int i = 0; i < m_Items.GetSize(); ++i) delete m_Items[i];
  m_Items.RemoveAll();
  m_Title = "Unnamed";
  m_Author.Empty();
  m_Company.Empty();
  m_Description.Empty();
  m_Subject.Empty();
  m_FontTable.RemoveAll();
  m_ItemImages.DeleteImageList();
  m_ItemImages.Create(IconSize, IconSize, ILC_COLOR8, 0, 200);
  m_Strip.DeleteObject();
}

int CShapeLibrary::LoadFromFile(const CString& path) {
  Init();
  // The reader's own buffer size for library files.
  constexpr int readBufferSize = 4096;
  bool read = false;
  CFile file;
  if (file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
    AfxBeginWaitCursor();
    try {
      CArchiveStream ar(&file, CArchiveStream::load, readBufferSize);
      if (file.GetLength() != 0) SerializeLibrary(*this, ar);
      read = true;
    } catch (CException& e) {
      e.Delete();
    } catch (...) {
    }
    AfxEndWaitCursor();
  }
  if (read) return 1;
  // Items read before the failure are not the file's library.
  Init();
  CString text;
  text.LoadString(IDS_CANT_LOAD_LIBRARY);
  text += " ";
  text += PathFileName(path);
  ShowPrompt(text, CString(), MB_ICONEXCLAMATION);
  return 0;
}

CLibraryItem* CShapeLibrary::GetItem(int index) const {
  return index >= 0 && index < m_Items.GetSize() ? m_Items[index] : nullptr;
}

void CShapeLibrary::AppendItem(std::unique_ptr<CLibraryItem> item) { m_Items.Add(item.release()); }

void CShapeLibrary::CollectFonts(CFontMap& fonts) const {
  for (int i = 0; i < m_Items.GetSize(); ++i) {
    if (CMapObject* object = m_Items[i]->GetObject()) object->CollectFonts(fonts, m_FontTable);
  }
}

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
  ar.RequireBytes(static_cast<ULONGLONG>(count) * 6);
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
    if (library.GetItemCount() > 0) ar.WriteBitmap(&library.m_Strip);
    fonts.Serialize(ar);
    return;
  }
  const int version = ar.ReadInt32();
  RequireKnownVersion(ar, version);
  ar.SetVersion(version);
  ReadTexts(ar, library);
  const bool oldPrefix = version < FirstVersionWithoutItemPrefix;
  // Each item holds at least its two string lengths and its kind.
  const int count = ar.ReadCount(oldPrefix ? 16 : 12);
  for (int i = 0; i < count; ++i) ReadItem(ar, library, version, oldPrefix);
  if (count > 0) ReadStrip(ar, library);
  library.m_FontTable.RemoveAll();
  if (version >= FirstVersionWithFontTable) library.m_FontTable.Serialize(ar);
}
