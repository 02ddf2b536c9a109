// The font-name combo: one entry per installed face and character set, a
// glyph for TrueType, printer and missing fonts, and a sample of the
// highlighted face beside the open list. The document marks its own fonts
// in it and adds those that are not installed.
#pragma once

#include <memory>
#include <vector>

#include "app/controls/CComboEx.h"
#include "app/controls/CFontSampleWnd.h"
#include "document/DocumentServices.h"
#include "platform/base/CString.h"
#include "platform/gdi/CBitmap.h"

class CDC;

// The item record of an entry, owned by the combo.
struct CFontItem {
  static constexpr DWORD kUsedByDocument = 0x002;
  static constexpr DWORD kPrinterFont = 0x100;
  static constexpr DWORD kTrueType = 0x200;
  static constexpr DWORD kDeviceFont = 0x400;
  static constexpr DWORD kNotInstalled = 0x800;

  // The character set's script name as enumeration gave it; for a font a
  // document added, the character-set number in decimal.
  CString m_script;
  BYTE m_charSet = 0;
  DWORD m_flags = 0;
};

class CFontCombo : public CComboEx, public IFontNameBox {
  DECLARE_DYNCREATE(CFontCombo)

 public:
  static constexpr UINT_PTR kSampleTimer = 1;
  static constexpr UINT kSamplePeriod = 500;
  static constexpr BYTE kMacCharSet = 77;
  // Glyph cells in the strip.
  static constexpr int kGlyphWidth = 16;
  static constexpr int kGlyphHeight = 18;
  static constexpr int kTextIndent = 22;

  CFontCombo();
  ~CFontCombo() override;

  // Rebuilds the list from the printer's fonts (every font, printer-font
  // flags) or, with no printer context, from the screen's (raster fonts
  // left out); charSet 1 (DEFAULT_CHARSET) lists every character set.
  void FillFontList(CDC* printerDC, BYTE charSet);
  // Adds an entry and takes the record; a Macintosh-charset entry is
  // dropped with its record. Answers the new index, or -1.
  int AddFont(const CString& face, CFontItem* item);
  // The entry of this character set whose face equals face ignoring case,
  // or -1.
  int FindFont(const CString& face, BYTE charSet) const;
  // 0 when the selected entry already is this face (byte for byte) and
  // character set; otherwise selects FindFont's entry (or none) and
  // answers 1.
  int SelectFont(const CString& face, BYTE charSet);
  // 0 with nothing selected; else the selected face and character set, 1.
  int GetCurFont(CString& face, BYTE& charSet) const;
  void ClearItems();
  // Makes the sample window and starts its 500 ms timer; 0 on failure.
  // Dialogs call it after attaching the combo to a template control.
  BOOL CreateSampleWnd();

  const CFontItem* GetFontItem(int index) const;
  CFontSampleWnd& GetSampleWnd() { return m_sampleWnd; }

  void DrawItem(LPDRAWITEMSTRUCT item) override;

  // What the document asks of the font-name box.
  int GetCount() override { return CComboEx::GetCount(); }
  CString GetFace(int index) override;
  int GetCharset(int index) override;
  DWORD GetMarks(int index) override;
  void SetMarks(int index, DWORD marks) override;
  int Find(const CString& face, int charset) override;
  int AddFont(const CString& face, int charset, DWORD marks) override;

  int OnCreate(LPCREATESTRUCT cs);
  void OnDestroy();
  void OnTimer(UINT_PTR id);

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  DECLARE_MESSAGE_MAP()

 private:
  CFontItem* ItemAt(int index) const;

  CBitmap m_glyphs;
  CFontSampleWnd m_sampleWnd;
  // The item records the list's entries point to, owned here: a combo
  // destroyed with its window tree loses its list before it hears of it.
  std::vector<std::unique_ptr<CFontItem>> m_items;
};
