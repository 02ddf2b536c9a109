// The font-name combo: filling it from the font enumeration, finding and
// selecting faces, drawing its entries and running its sample window.
#include "app/controls/CFontCombo.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/WindowApi.h"
#include "resources/resource.h"

IMPLEMENT_DYNCREATE(CFontCombo, CComboEx)

BEGIN_MESSAGE_MAP(CFontCombo, CComboEx)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {

// Passed through EnumFontFamiliesEx as its LPARAM. It lives on FillFontList's stack, which is long
// enough because the enumeration ends before that call returns.
struct FillContext {
  CFontCombo* combo;
  bool printer;
};

// Runs for each font the enumeration reports. Returning 1 asks for the next one, even when AddFont
// refused the entry; 0 would end the enumeration early.
int CALLBACK_AddEnumeratedFont(const LOGFONT* logFont, const TEXTMETRIC*, DWORD fontType, LPARAM data) {
  auto* context = reinterpret_cast<FillContext*>(data);
  DWORD flags = 0;
  if (context->printer) {
    // TrueType is tested before device font, so a printer font with both bits gets 0x100 | 0x200 =
    // 0x300. A printer's raster font stays listed with the printer flag alone.
    if (fontType & TRUETYPE_FONTTYPE) flags = CFontItem::kPrinterFont | CFontItem::kTrueType;
    else if (fontType & DEVICE_FONTTYPE) flags = CFontItem::kPrinterFont | CFontItem::kDeviceFont;
    else flags = CFontItem::kPrinterFont;
  } else {
    if (fontType & RASTER_FONTTYPE) return 1;
    // A font with neither bit, such as a vector font, is listed with flags 0 and so is drawn
    // without a glyph.
    if (fontType & TRUETYPE_FONTTYPE) flags = CFontItem::kTrueType;
  }
  const auto* full = reinterpret_cast<const ENUMLOGFONTEX*>(logFont);
  auto* item = new CFontItem;
  // The lengths of script and face are bounded by LF_FACESIZE, so a name that fills its array
  // without a terminator is not read past the end.
  item->m_script = CString(reinterpret_cast<const char*>(full->elfScript),
                           static_cast<int>(strnlen(reinterpret_cast<const char*>(full->elfScript), LF_FACESIZE)));
  item->m_charSet = logFont->lfCharSet;
  item->m_flags = flags;
  const CString face(logFont->lfFaceName, static_cast<int>(strnlen(logFont->lfFaceName, LF_FACESIZE)));
  context->combo->AddFont(face, item);
  return 1;
}

// Byte-wise equality after upper-casing, as the list itself compares.
bool SameFace(const CString& a, const CString& b) {
  if (a.GetLength() != b.GetLength()) return false;
  for (int i = 0; i < a.GetLength(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

CFontCombo::CFontCombo() { m_glyphs.LoadBitmap(IDB_FONT_GLYPHS); }

// Frees the records that are still held; once the window is gone, ClearItems leaves the list
// alone.
CFontCombo::~CFontCombo() { ClearItems(); }

int CFontCombo::OnCreate(LPCREATESTRUCT cs) {
  if (CComboEx::OnCreate(cs) == -1) return -1;
  return CreateSampleWnd() ? 0 : -1;
}

// The list is emptied while the handle still exists, and only then does the base class handle the
// message.
void CFontCombo::OnDestroy() {
  if (m_sampleWnd.m_hWnd) m_sampleWnd.DestroyWindow();
  ClearItems();
  CComboEx::OnDestroy();
}

// Can be called again: an existing sample window is kept, and SetTimer with the same id replaces
// the running timer instead of adding a second.
BOOL CFontCombo::CreateSampleWnd() {
  if (!m_sampleWnd.m_hWnd && !m_sampleWnd.Create(this)) return FALSE;
  SetTimer(kSampleTimer, kSamplePeriod);
  return TRUE;
}

// The old entries go first, so a refill does not mix the fonts of two devices; the selection goes
// with them.
void CFontCombo::FillFontList(CDC* printerDC, BYTE charSet) {
  ClearItems();
  LOGFONT filter{};
  filter.lfCharSet = charSet;
  if (printerDC && printerDC->GetSafeHdc()) {
    FillContext context{this, true};
    printerDC->EnumFontFamiliesEx(&filter, CALLBACK_AddEnumeratedFont, reinterpret_cast<LPARAM>(&context), 0);
    return;
  }
  HDC screen = ::GetDC(nullptr);
  if (CDC* dc = CDC::FromHandle(screen)) {
    FillContext context{this, false};
    dc->EnumFontFamiliesEx(&filter, CALLBACK_AddEnumeratedFont, reinterpret_cast<LPARAM>(&context), 0);
  }
  ::ReleaseDC(nullptr, screen);
}

// Takes the record over on each path: a refused one is deleted here, so the caller must not touch
// item after -1.
int CFontCombo::AddFont(const CString& face, CFontItem* item) {
  if (!item) return -1;
  if (item->m_charSet == kMacCharSet) {
    delete item;
    return -1;
  }
  const int index = AddString(face);
  if (index < 0) {
    delete item;
    return -1;
  }
  // The entry holds a plain pointer and m_items owns the record. m_items is in order of adding,
  // which the list's order need not match, so a list index must go through ItemAt and not into
  // m_items.
  SetItemDataPtr(index, item);
  m_items.emplace_back(item);
  return index;
}

int CFontCombo::FindFont(const CString& face, BYTE charSet) const {
  // Every entry is looked at: the list's sort order need not be the
  // upper-cased byte order, so an early stop could miss the face.
  for (int i = 0; i < CComboEx::GetCount(); ++i) {
    const CFontItem* item = ItemAt(i);
    if (!item || item->m_charSet != charSet) continue;
    CString text;
    GetLBText(i, text);
    if (SameFace(text, face)) return i;
  }
  return -1;
}

// The shortcut compares exactly while FindFont ignores case: asking for "arial" with "Arial"
// selected sets the same entry again and answers 1.
int CFontCombo::SelectFont(const CString& face, BYTE charSet) {
  const int selected = GetCurSel();
  if (selected >= 0) {
    const CFontItem* item = ItemAt(selected);
    CString text;
    GetLBText(selected, text);
    if (item && item->m_charSet == charSet && text == face) return 0;
  }
  // When FindFont answers -1, SetCurSel clears the selection.
  SetCurSel(FindFont(face, charSet));
  return 1;
}

// With nothing selected, face and charSet keep the caller's values. A selected entry without a
// record gives character set 0.
int CFontCombo::GetCurFont(CString& face, BYTE& charSet) const {
  const int selected = GetCurSel();
  if (selected < 0) return 0;
  GetLBText(selected, face);
  const CFontItem* item = ItemAt(selected);
  charSet = item ? item->m_charSet : 0;
  return 1;
}

void CFontCombo::ClearItems() {
  // The list is emptied before the records are freed, so no entry is left pointing to a deleted
  // record.
  if (m_hWnd) ResetContent();
  m_items.clear();
}

const CFontItem* CFontCombo::GetFontItem(int index) const { return ItemAt(index); }

CFontItem* CFontCombo::ItemAt(int index) const {
  // The base class is named because CFontCombo's own GetCount is not const and hides the inherited
  // one from this const method.
  if (index < 0 || index >= CComboEx::GetCount()) return nullptr;
  return static_cast<CFontItem*>(GetItemDataPtr(index));
}

void CFontCombo::DrawItem(LPDRAWITEMSTRUCT item) {
  // Windows passes -1 when the combo has no entry to draw.
  if (item->itemID == static_cast<UINT>(-1)) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  if (!dc) return;
  // Text colour and background mode change below; RestoreDC puts them back for whoever uses this
  // context next.
  const int saved = dc->SaveDC();
  CRect rect(item->rcItem);
  if (item->itemState & ODS_SELECTED) {
    dc->FillSolidRect(&rect, ::GetSysColor(COLOR_HIGHLIGHT));
    dc->SetTextColor(::GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    dc->FillSolidRect(&rect, dc->GetBkColor());
  }
  dc->SetBkMode(TRANSPARENT);

  const auto* record = reinterpret_cast<const CFontItem*>(item->itemData);
  const DWORD flags = record ? record->m_flags : 0;
  if (flags & (CFontItem::kTrueType | CFontItem::kDeviceFont | CFontItem::kNotInstalled)) {
    // Left edge of the glyph in the strip: 0 for a device font, 16 for TrueType, 32 for a missing
    // font. Flags 0x800 | 0x200 therefore draw the cell at 16, though the text is still greyed.
    int source = 32;
    if (flags & CFontItem::kDeviceFont) source = 0;
    else if (flags & CFontItem::kTrueType) source = 16;
    CDC glyphs;
    if (m_glyphs.GetSafeHandle() && glyphs.CreateCompatibleDC(dc)) {
      CBitmap* old = glyphs.SelectObject(&m_glyphs);
      // SRCAND leaves the row's background showing wherever the glyph is white.
      dc->BitBlt(rect.left, rect.top, kGlyphWidth, kGlyphHeight, &glyphs, source, 0, SRCAND);
      glyphs.SelectObject(old);
    }
  }

  CString text;
  GetLBText(static_cast<int>(item->itemID), text);
  if (record && !record->m_script.IsEmpty()) text += " (" + record->m_script + ")";
  // Set after the highlight colour, so a missing font stays grey even in the selected row.
  if (flags & CFontItem::kNotInstalled) dc->SetTextColor(RGB(130, 130, 130));
  dc->TextOut(rect.left + kTextIndent, rect.top, text);
  dc->RestoreDC(saved);
}

void CFontCombo::OnTimer(UINT_PTR id) {
  if (id == kSampleTimer && GetDroppedState()) {
    const int selected = GetCurSel();
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (selected >= 0 && GetComboBoxInfo(&info) && info.hwndList) {
      CRect list;
      ::GetWindowRect(info.hwndList, &list);
      const int height = GetItemHeight(0);
      const int top = GetTopIndex();
      // Distance from the list's top to the lower edge of the highlighted row, where the sample's
      // top goes. With entry 5 selected, entry 3 at the top and rows of 16 pixels it is (5 - 3 +
      // 1) * 16 = 48; an entry above the top row gives 0 or less.
      const int offset = (selected - top + 1) * height;
      // A highlighted entry scrolled out of sight leaves the sample where it
      // was; the last whole row of the list ends on the list's own bottom.
      if (offset > 0 && offset <= list.Height()) {
        CString face;
        GetLBText(selected, face);
        m_sampleWnd.ShowSample(list.right + 3, list.top + offset, face, ItemAt(selected));
      }
    }
  }
  CComboEx::OnTimer(id);
}

// FALSE reports the notification as not handled, so the parent still gets CBN_CLOSEUP after the
// sample is hidden.
BOOL CFontCombo::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND && HIWORD(static_cast<DWORD_PTR>(wParam)) == CBN_CLOSEUP) {
    if (m_sampleWnd.m_hWnd) m_sampleWnd.ShowWindow(SW_HIDE);
    return FALSE;
  }
  return CComboEx::OnChildNotify(message, wParam, lParam, result);
}

CString CFontCombo::GetFace(int index) {
  CString face;
  if (index >= 0 && index < CComboEx::GetCount()) GetLBText(index, face);
  return face;
}

int CFontCombo::GetCharset(int index) {
  const CFontItem* item = ItemAt(index);
  return item ? item->m_charSet : -1;
}

DWORD CFontCombo::GetMarks(int index) {
  const CFontItem* item = ItemAt(index);
  return item ? item->m_flags : 0;
}

void CFontCombo::SetMarks(int index, DWORD marks) {
  if (CFontItem* item = ItemAt(index)) item->m_flags = marks;
}

int CFontCombo::Find(const CString& face, int charset) {
  // The record keeps the character set in one byte, so 256 would otherwise wrap to 0 and match the
  // wrong entries.
  if (charset < 0 || charset > 255) return -1;
  return FindFont(face, static_cast<BYTE>(charset));
}

int CFontCombo::AddFont(const CString& face, int charset, DWORD marks) {
  if (charset < 0 || charset > 255) return -1;
  auto* item = new CFontItem;
  // After the range check the number has at most three digits, which fit with the terminator.
  char number[8];
  std::snprintf(number, sizeof number, "%d", charset);
  item->m_script = number;
  item->m_charSet = static_cast<BYTE>(charset);
  item->m_flags = marks;
  // Character set 77 passes the range check above but is refused by this overload, so the answer
  // is -1 and the record is gone.
  return AddFont(face, item);
}
