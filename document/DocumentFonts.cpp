// The document's fonts: the table its texts use when written, the merge of
// a read table into the drawing's font list, and the marks of the main
// window's font-name box.
#include "core/CFontMap.h"
#include "core/CMapPage.h"
#include "core/CSortedIntMap.h"
#include "core/RecordFields.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "objects/mapobject/CMapObject.h"

namespace {

// Marks of the box's item records.
constexpr DWORD FontUsedByDocument = 0x2;
constexpr DWORD FontAddedForDocument = 0x800;

IFontNameBox* GetFontNameBox() {
  IDocumentApplication* application = GetDocumentApplication();
  return application != nullptr ? application->GetFontNameCombo() : nullptr;
}

// The box's item as an entry of the drawing's font list: the face cut to
// the entry's 32 bytes, the record's character set, not missing.
CFontEntry BoxFont(IFontNameBox& box, int index) {
  return CFontEntry(box.GetFace(index).c_str(), box.GetCharset(index), 0);
}

// The drawing's list keeps face and character set; whether the face is
// installed is the box's business.
CFontEntry ListFont(const CFontEntry& font) {
  CFontEntry listed = font;
  listed.m_Replaced = 0;
  return listed;
}

CString FaceOf(const CFontEntry& font) { return CString(font.m_FaceName, font.GetFaceNameLength()); }

}  // namespace

void CPlexarDoc::CollectUsedFonts(CFontMap& fonts) {
  const CFontTable& list = m_Drawing.GetFontTable();
  for (int p = 0; p < m_Drawing.GetPageCount(); ++p) {
    const CMapObject* root = m_Drawing.GetPage(p)->GetRootGroup();
    if (root == nullptr) continue;
    for (int i = 0; i < root->GetMemberCount(); ++i) root->GetMember(i)->CollectRunFonts(fonts, list);
  }
  const int id = m_Drawing.m_DefaultCharRun.Font.GetValue();
  if (const CFontEntry* font = list.GetAt(id); font != nullptr && id <= 0xFFFF)
    fonts.Insert(static_cast<WORD>(id), *font);
}

void CPlexarDoc::RemapFontIds(const CSortedIntMap& map) {
  for (int p = 0; p < m_Drawing.GetPageCount(); ++p) {
    const CMapObject* root = m_Drawing.GetPage(p)->GetRootGroup();
    if (root == nullptr) continue;
    for (int i = 0; i < root->GetMemberCount(); ++i) root->GetMember(i)->RemapFonts(map);
  }
  CIntCell& font = m_Drawing.m_DefaultCharRun.Font;
  int mapped = 0;
  if (!record_fields::IsGuarded(font) && map.Lookup(font.GetValue(), mapped)) font.SetValue(mapped);
}

int CPlexarDoc::MergeFonts(CMapObjectArray& objects, const CFontMap* fonts) {
  return m_Drawing.RemapFonts(objects, fonts);
}

int CPlexarDoc::AddFontsToFontCombo(CFontMap& fonts) {
  IFontNameBox* box = GetFontNameBox();
  if (box == nullptr) return 0;
  for (int i = 0; i < fonts.GetCount(); ++i) {
    CFontEntry& font = fonts.GetAt(i)->m_Font;
    const CString face = FaceOf(font);
    const int item = box->Find(face, font.m_Charset);
    if (item < 0) {
      font.m_Replaced = 1;
      box->AddFont(face, font.m_Charset, FontAddedForDocument);
    } else {
      font.m_Replaced = 0;
      box->SetMarks(item, box->GetMarks(item) | FontUsedByDocument);
    }
  }
  return 1;
}

int CPlexarDoc::MergeLoadedFonts(CFontMap& fonts) {
  IFontNameBox* box = GetFontNameBox();
  if (box != nullptr) AddFontsToFontCombo(fonts);

  CFontTable& list = m_Drawing.GetFontTable();
  int next = 0;
  // The box's installed fonts that the file does not use fill the list
  // between the file's fonts, which keep their ids where they fall.
  for (int item = 0; box != nullptr && item < box->GetCount(); ++item) {
    for (const CFontMapEntry* entry; (entry = fonts.GetAt(next)) != nullptr && entry->m_Id == list.GetCount(); ++next)
      list.Add(ListFont(entry->m_Font));
    const DWORD marks = box->GetMarks(item);
    if ((marks & (FontAddedForDocument | FontUsedByDocument)) != 0)
      box->SetMarks(item, marks & ~FontUsedByDocument);
    else
      list.Add(BoxFont(*box, item));
  }
  // Every other file font goes to the end, and its runs follow it. With no
  // box to order the list, a file font keeps its id wherever the list lets
  // it (a gap below it holds the default face, which nothing refers to and
  // which is never written), so that a map opened and saved again writes
  // the ids it was read with.
  CSortedIntMap map;
  for (const CFontMapEntry* entry; (entry = fonts.GetAt(next)) != nullptr; ++next) {
    if (box == nullptr && entry->m_Id >= list.GetCount()) {
      while (list.GetCount() < entry->m_Id) list.Add(CFontEntry::Default());
      list.Add(ListFont(entry->m_Font));
      continue;
    }
    if (box == nullptr && list.GetAt(entry->m_Id) != nullptr && list.GetAt(entry->m_Id)->IsSame(entry->m_Font)) continue;
    map.SetAt(entry->m_Id, list.Add(ListFont(entry->m_Font)));
  }
  if (!map.IsEmpty()) RemapFontIds(map);

  // A run whose id the file's table did not name and that lies outside the
  // list would draw with whatever font the index happens to find later.
  // An empty list (no fonts in the file and no box) has nothing to point
  // into: every index then draws with the program's default font.
  const int count = list.GetCount();
  if (count == 0) return 0;
  CIntCell& preferred = m_Drawing.m_DefaultCharRun.Font;
  int clamped = 0;
  if (!record_fields::IsGuarded(preferred) && (preferred.GetValue() < 0 || preferred.GetValue() >= count)) {
    preferred.SetValue(0);
    ++clamped;
  }
  const int fallback = preferred.GetValue() >= 0 && preferred.GetValue() < count ? preferred.GetValue() : 0;
  for (int p = 0; p < m_Drawing.GetPageCount(); ++p) {
    CMapObject* root = m_Drawing.GetPage(p)->GetRootGroup();
    if (root != nullptr) clamped += root->ClampRunFonts(count, fallback);
  }
  return clamped;
}

void CPlexarDoc::AddComboFontsToDrawing(IFontNameBox* box) {
  if (box == nullptr) return;
  CFontTable& list = m_Drawing.GetFontTable();
  for (int item = 0; item < box->GetCount(); ++item) {
    const CFontEntry font = BoxFont(*box, item);
    const int index = m_Drawing.FindFont(FaceOf(font).c_str(), font.m_Charset);
    if (index < 0)
      list.Add(font);
    else
      list.GetAt(index)->m_Replaced = 0;
  }
}

void CPlexarDoc::LoadFontListFromCombo(IFontNameBox* box) {
  if (box == nullptr) return;
  for (int item = 0; item < box->GetCount(); ++item) m_Drawing.GetFontTable().Add(BoxFont(*box, item));
}
