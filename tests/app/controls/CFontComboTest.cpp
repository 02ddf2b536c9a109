// The font-name combo over a scripted font enumeration and over the
// installed fonts: entries per face and character set, the flags and
// glyphs of printer, TrueType and missing fonts, finding and selecting
// faces, and the sample window on the test clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/controls/CFontCombo.h"
#include "platform/base/CodePage.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/FontEngine.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/Printer.h"
#include "platform/shell/Resources.h"
#include "platform/ui/CClientDC.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"

namespace {

// The tests feed a scripted list of faces into the font enumeration, let FillFontList turn it into
// combo entries, and compare each entry's face, character set, script and flags. Drawing is
// checked by painting single entries into a bitmap and reading pixels, and the sample window by
// moving the test driver's clock. The override has to exist before the list is filled, or the
// installed fonts would appear; the last test leaves it out and compares the list with
// fontconfig's.
constexpr UINT kFontComboComboId = 1187;
// CBS_SORT lets the combo decide the positions, so the tests look indices up instead of assuming
// them. CBS_HASSTRINGS keeps the face names readable through GetLBText although the entries are
// drawn by the owner.
constexpr DWORD kComboStyle =
    WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;

// Faces the enumeration reports in place of the installed ones.
std::vector<InjectedFontFace> ScriptedFaces() {
  // Each face stands for one case: three character sets under one name, a Macintosh face, raster,
  // device and TrueType fonts, and one with type 0 that is none of these. "_Private" and "9
  // Digits" begin with characters other than letters, to try the sorting and the search.
  return {
      {"Lumen Sans", ANSI_CHARSET, TRUETYPE_FONTTYPE, ""},
      {"Lumen Sans", RUSSIAN_CHARSET, TRUETYPE_FONTTYPE, ""},
      {"Lumen Sans", GREEK_CHARSET, TRUETYPE_FONTTYPE, ""},
      {"Apple Garamond", MAC_CHARSET, TRUETYPE_FONTTYPE, ""},
      {"Fixedsys", ANSI_CHARSET, RASTER_FONTTYPE, ""},
      {"Courier 10cpi", ANSI_CHARSET, DEVICE_FONTTYPE, ""},
      {"Old Type", ANSI_CHARSET, 0, ""},
      {"_Private", ANSI_CHARSET, TRUETYPE_FONTTYPE, ""},
      {"9 Digits", ANSI_CHARSET, TRUETYPE_FONTTYPE, ""},
      {"Zed", ANSI_CHARSET, TRUETYPE_FONTTYPE, ""},
  };
}

class FontCombo : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxSetResourceTables(&TessivoResourceTables());
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "Dialog", WS_POPUP | WS_VISIBLE, 20, 20, 400, 300, nullptr, nullptr));
    m_combo = std::make_unique<CFontCombo>();
    ASSERT_TRUE(m_combo->Create(kComboStyle, CRect(10, 10, 210, 200), &m_parent, kFontComboComboId));
  }
  void TearDown() override {
    // Destroys the combo while its parent and the resource tables are still there; m_parent is
    // destroyed only after TearDown.
    m_combo.reset();
    AfxSetResourceTables(nullptr);
  }

  // A copy of what the combo reports for one entry. It owns its strings, so it stays usable after
  // the list is filled again.
  struct Entry {
    std::string face;
    BYTE charSet;
    std::string script;
    DWORD flags;
    bool operator==(const Entry& other) const {
      return face == other.face && charSet == other.charSet && script == other.script && flags == other.flags;
    }
  };
  std::vector<Entry> Entries() const {
    std::vector<Entry> entries;
    // The qualified name selects the combo's own count, because the IFontNameBox interface that
    // CFontCombo also offers has a GetCount as well.
    for (int i = 0; i < m_combo->CComboEx::GetCount(); ++i) {
      CString face;
      m_combo->GetLBText(i, face);
      const CFontItem* item = m_combo->GetFontItem(i);
      entries.push_back(Entry{std::string(face), item->m_charSet, std::string(item->m_script), item->m_flags});
    }
    return entries;
  }
  // Finds an entry by comparing exact spelling and character set in a walk over the list, or
  // answers -1. As it does not use FindFont, it can supply the expected values for testing it.
  int IndexOf(const char* face, BYTE charSet) const {
    const std::vector<Entry> entries = Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].face == face && entries[i].charSet == charSet) return static_cast<int>(i);
    }
    return -1;
  }

  UiTestDriver m_driver;
  CWnd m_parent;
  std::unique_ptr<CFontCombo> m_combo;
};

TEST_F(FontCombo, TheScreenListsEachFaceOncePerCharacterSetWithoutRasterOrMacintoshFonts) {
  CFontEnumerationOverride fonts(ScriptedFaces(), CFontEnumerationOverride::Installed::Hide);
  // A null DC stands for the screen. Of the ten scripted entries, the Macintosh, the raster and
  // the device font drop out, which leaves seven.
  m_combo->FillFontList(nullptr, DEFAULT_CHARSET);
  const std::vector<Entry> expected = {
      {"9 Digits", ANSI_CHARSET, "Western", CFontItem::kTrueType},
      {"Lumen Sans", ANSI_CHARSET, "Western", CFontItem::kTrueType},
      {"Lumen Sans", RUSSIAN_CHARSET, "Cyrillic", CFontItem::kTrueType},
      {"Lumen Sans", GREEK_CHARSET, "Greek", CFontItem::kTrueType},
      {"Old Type", ANSI_CHARSET, "Western", 0},
      {"Zed", ANSI_CHARSET, "Western", CFontItem::kTrueType},
      {"_Private", ANSI_CHARSET, "Western", CFontItem::kTrueType},
  };
  std::vector<Entry> listed = Entries();
  // Equal size plus the presence of each expected entry is what counts; the order in the list is
  // not compared.
  ASSERT_EQ(listed.size(), expected.size());
  for (const Entry& entry : expected) {
    EXPECT_NE(std::find(listed.begin(), listed.end(), entry), listed.end()) << entry.face << " " << int(entry.charSet);
  }

  // Filling again starts over.
  m_combo->FillFontList(nullptr, DEFAULT_CHARSET);
  // Still seven entries and not fourteen: the second fill replaces the first.
  EXPECT_EQ(Entries().size(), expected.size());
}

TEST_F(FontCombo, APrinterListsEveryFontWithPrinterFlags) {
  CFontEnumerationOverride fonts(ScriptedFaces(), CFontEnumerationOverride::Installed::Hide);
  // An information context is enough here, since the fonts are only listed and nothing is printed.
  HDC printer = CreateIC(nullptr, GetDefaultPrinterName(), nullptr, nullptr);
  ASSERT_NE(printer, nullptr);
  CDC dc;
  dc.Attach(printer);
  m_combo->FillFontList(&dc, DEFAULT_CHARSET);
  // The printer DC is needed only while the list is filled; the flags checked below are kept with
  // the entries.
  dc.DeleteDC();
  // Fixedsys and the type 0 font carry the printer flag alone, while TrueType and device fonts add
  // their own. Fixedsys and Courier 10cpi are listed here although the screen list leaves them
  // out.
  const struct {
    const char* face;
    DWORD flags;
  } cases[] = {
      {"Lumen Sans", CFontItem::kPrinterFont | CFontItem::kTrueType},
      {"Courier 10cpi", CFontItem::kPrinterFont | CFontItem::kDeviceFont},
      {"Fixedsys", CFontItem::kPrinterFont},
      {"Old Type", CFontItem::kPrinterFont},
  };
  for (const auto& c : cases) {
    const int index = IndexOf(c.face, ANSI_CHARSET);
    ASSERT_GE(index, 0) << c.face;
    EXPECT_EQ(m_combo->GetFontItem(index)->m_flags, c.flags) << c.face;
  }
  EXPECT_EQ(IndexOf("Apple Garamond", MAC_CHARSET), -1);
}

TEST_F(FontCombo, FindFontMatchesFaceAndCharacterSetWhereverTheListSortsThem) {
  CFontEnumerationOverride fonts(ScriptedFaces(), CFontEnumerationOverride::Installed::Hide);
  m_combo->FillFontList(nullptr, DEFAULT_CHARSET);
  // Case does not matter, but the whole name and the character set must agree: "Lumen" fails as a
  // mere beginning of "Lumen Sans", and Lumen Sans fails with EASTEUROPE_CHARSET, which was not
  // scripted for it.
  const struct {
    const char* face;
    BYTE charSet;
    const char* listedAs;  // null: not listed
  } cases[] = {
      {"lumen sans", RUSSIAN_CHARSET, "Lumen Sans"},
      {"LUMEN SANS", GREEK_CHARSET, "Lumen Sans"},
      {"Lumen Sans", EASTEUROPE_CHARSET, nullptr},
      {"_private", ANSI_CHARSET, "_Private"},
      {"9 digits", ANSI_CHARSET, "9 Digits"},
      {"zed", ANSI_CHARSET, "Zed"},
      {"Lumen", ANSI_CHARSET, nullptr},
      {"Apple Garamond", MAC_CHARSET, nullptr},
  };
  for (const auto& c : cases) {
    const int expected = c.listedAs ? IndexOf(c.listedAs, c.charSet) : -1;
    if (c.listedAs) ASSERT_GE(expected, 0) << c.listedAs;
    EXPECT_EQ(m_combo->FindFont(c.face, c.charSet), expected) << c.face;
  }
}

TEST_F(FontCombo, SelectFontAnswersWhetherTheSelectionChanged) {
  CFontEnumerationOverride fonts(ScriptedFaces(), CFontEnumerationOverride::Installed::Hide);
  m_combo->FillFontList(nullptr, DEFAULT_CHARSET);
  CString face;
  BYTE charSet = 0;
  // Filling the list selects nothing, so there is no current font to report yet.
  EXPECT_EQ(m_combo->GetCurFont(face, charSet), 0);

  EXPECT_EQ(m_combo->SelectFont("Lumen Sans", GREEK_CHARSET), 1);
  EXPECT_EQ(m_combo->GetCurSel(), IndexOf("Lumen Sans", GREEK_CHARSET));
  ASSERT_EQ(m_combo->GetCurFont(face, charSet), 1);
  EXPECT_STREQ(face, "Lumen Sans");
  EXPECT_EQ(charSet, GREEK_CHARSET);

  EXPECT_EQ(m_combo->SelectFont("Lumen Sans", GREEK_CHARSET), 0) << "already selected";
  // The same entry under another spelling is selected again.
  EXPECT_EQ(m_combo->SelectFont("LUMEN SANS", GREEK_CHARSET), 1);
  // The index is the same as before although the call answered 1, so that answer does not prove
  // that another entry is now selected.
  EXPECT_EQ(m_combo->GetCurSel(), IndexOf("Lumen Sans", GREEK_CHARSET));
  EXPECT_EQ(m_combo->SelectFont("Lumen Sans", RUSSIAN_CHARSET), 1);
  EXPECT_EQ(m_combo->GetCurSel(), IndexOf("Lumen Sans", RUSSIAN_CHARSET));

  // An unlisted font clears the selection. This counts as a change because an entry was selected
  // before.
  EXPECT_EQ(m_combo->SelectFont("Nowhere", ANSI_CHARSET), 1);
  EXPECT_EQ(m_combo->GetCurSel(), -1);
  EXPECT_EQ(m_combo->GetCurFont(face, charSet), 0);
}

TEST_F(FontCombo, TheDocumentMarksItsFontsAndAddsMissingOnesWithTheCharacterSetAsScript) {
  CFontEnumerationOverride fonts(ScriptedFaces(), CFontEnumerationOverride::Installed::Hide);
  m_combo->FillFontList(nullptr, DEFAULT_CHARSET);
  IFontNameBox& box = *m_combo;
  const int added = box.AddFont("Gone Gothic", RUSSIAN_CHARSET, CFontItem::kNotInstalled);
  ASSERT_GE(added, 0);
  EXPECT_EQ(box.Find("gone gothic", RUSSIAN_CHARSET), added);
  // An installed Russian face shows "Cyrillic" here. An added one gets the number of its character
  // set as text, and RUSSIAN_CHARSET is 204.
  EXPECT_STREQ(m_combo->GetFontItem(added)->m_script, "204");
  EXPECT_EQ(box.GetMarks(added), CFontItem::kNotInstalled);
  EXPECT_EQ(box.GetCharset(added), RUSSIAN_CHARSET);
  EXPECT_STREQ(box.GetFace(added), "Gone Gothic");

  const int lumen = box.Find("Lumen Sans", ANSI_CHARSET);
  // The old marks are read and combined with the new one, so that kTrueType stays set beside
  // kUsedByDocument.
  box.SetMarks(lumen, box.GetMarks(lumen) | CFontItem::kUsedByDocument);
  EXPECT_EQ(m_combo->GetFontItem(lumen)->m_flags, CFontItem::kTrueType | CFontItem::kUsedByDocument);
  EXPECT_EQ(box.AddFont("Mac Face", MAC_CHARSET, 0), -1);
  // Seven entries from the fill plus Gone Gothic; the Macintosh face was refused with -1 and added
  // nothing.
  EXPECT_EQ(box.GetCount(), 8);
}

// Draws one entry into a white bitmap and reads it back.
class DrawnEntry {
 public:
  // Calls DrawItem directly with a hand-made DRAWITEMSTRUCT, so the result does not depend on the
  // combo being painted on screen. The index must be a valid entry, because its item data is
  // passed along as in a real draw request.
  DrawnEntry(CFontCombo& combo, int index, UINT state) {
    m_dc.CreateCompatibleDC(nullptr);
    // A new memory DC holds only a single monochrome pixel, so this 32-bit bitmap has to be
    // selected before anything is filled or drawn.
    m_bitmap.CreateBitmap(kWidth, 18, 1, 32, nullptr);
    m_old = m_dc.SelectObject(&m_bitmap);
    m_dc.FillSolidRect(0, 0, kWidth, 18, RGB(255, 255, 255));
    m_dc.SetBkColor(RGB(255, 255, 255));
    DRAWITEMSTRUCT draw{ODT_COMBOBOX, kFontComboComboId, static_cast<UINT>(index), ODA_DRAWENTIRE, state, combo.m_hWnd,
                        m_dc.GetSafeHdc(), RECT{0, 0, kWidth, 18}, combo.GetItemData(index)};
    combo.DrawItem(&draw);
  }
  // Takes the bitmap out of the DC first, because GDI does not delete a bitmap that is still
  // selected. m_bitmap is declared after m_dc and so is destroyed before it.
  ~DrawnEntry() { m_dc.SelectObject(m_old); }
  COLORREF Pixel(int x, int y) const { return m_dc.GetPixel(x, y); }
  // The darkest pixel of columns [from, to).
  COLORREF Darkest(int from, int to) const {
    COLORREF darkest = RGB(255, 255, 255);
    for (int x = from; x < to; ++x) {
      for (int y = 0; y < 18; ++y) {
        const COLORREF c = Pixel(x, y);
        // Darkness is the sum of the three channels: white is 765 and RGB(130, 130, 130) is 390.
        // Letter edges may be blended with the background, so the darkest pixel is the one that
        // comes closest to the real text colour. An empty column range answers white.
        if (GetRValue(c) + GetGValue(c) + GetBValue(c) < GetRValue(darkest) + GetGValue(darkest) + GetBValue(darkest))
          darkest = c;
      }
    }
    return darkest;
  }
  static constexpr int kWidth = 200;

 private:
  CDC m_dc;
  CBitmap m_bitmap;
  CBitmap* m_old = nullptr;
};

TEST_F(FontCombo, EntriesShowTheGlyphOfTheirKindAndTheScriptAfterTheFace) {
  CFontEnumerationOverride fonts(ScriptedFaces(), CFontEnumerationOverride::Installed::Hide);
  HDC printer = CreateIC(nullptr, GetDefaultPrinterName(), nullptr, nullptr);
  ASSERT_NE(printer, nullptr);
  CDC dc;
  dc.Attach(printer);
  m_combo->FillFontList(&dc, DEFAULT_CHARSET);
  dc.DeleteDC();
  const int missing = m_combo->AddFont("Gone Gothic", ANSI_CHARSET, CFontItem::kNotInstalled);

  // A point of each glyph: the printer's body, the TrueType letters' bar,
  // the cross of a missing font.
  const POINT device{2, 8};
  const POINT trueType{1, 4};
  const POINT cross{2, 3};
  // Each glyph's point is coloured only in the row of its own kind and white in the others, so a
  // wrong or additional glyph shows up. Old Type has no glyph and is white at all three points.
  const struct {
    int index;
    COLORREF atDevice;
    COLORREF atTrueType;
    COLORREF atCross;
  } cases[] = {
      {IndexOf("Courier 10cpi", ANSI_CHARSET), RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255)},
      {IndexOf("Lumen Sans", ANSI_CHARSET), RGB(255, 255, 255), RGB(128, 128, 128), RGB(255, 255, 255)},
      {missing, RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 0, 0)},
      {IndexOf("Old Type", ANSI_CHARSET), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)},
  };
  for (const auto& c : cases) {
    ASSERT_GE(c.index, 0);
    const DrawnEntry drawn(*m_combo, c.index, 0);
    EXPECT_EQ(drawn.Pixel(device.x, device.y), c.atDevice) << c.index;
    EXPECT_EQ(drawn.Pixel(trueType.x, trueType.y), c.atTrueType) << c.index;
    EXPECT_EQ(drawn.Pixel(cross.x, cross.y), c.atCross) << c.index;
    EXPECT_EQ(drawn.Darkest(18, 22), RGB(255, 255, 255)) << "the text starts 22 pixels in";
  }

  // The text: face, then the script in parentheses; a missing font in grey.
  const DrawnEntry plain(*m_combo, IndexOf("Old Type", ANSI_CHARSET), 0);
  EXPECT_EQ(plain.Darkest(22, DrawnEntry::kWidth), RGB(0, 0, 0));
  const DrawnEntry grey(*m_combo, missing, 0);
  EXPECT_EQ(grey.Darkest(22, DrawnEntry::kWidth), RGB(130, 130, 130));
  const DrawnEntry selected(*m_combo, IndexOf("Old Type", ANSI_CHARSET), ODS_SELECTED);
  // This pixel lies near the right edge, away from glyph and text, and shows that the highlight
  // fills the row and not just the area behind the words.
  EXPECT_EQ(selected.Pixel(DrawnEntry::kWidth - 2, 9), ::GetSysColor(COLOR_HIGHLIGHT));
  // "Old Type (Western)" is wider than "Old Type".
  CDC measure;
  measure.CreateCompatibleDC(nullptr);
  int lastInk = 0;
  for (int x = 22; x < DrawnEntry::kWidth; ++x) {
    // Looks at one column at a time; the last one that is not white marks the end of the drawn
    // text.
    if (plain.Darkest(x, x + 1) != RGB(255, 255, 255)) lastInk = x;
  }
  EXPECT_GT(lastInk - 22, measure.GetTextExtent("Old Type").cx + 10);
}

TEST_F(FontCombo, TheSampleFollowsTheHighlightedEntryEveryHalfSecondAndHidesWithTheList) {
  std::vector<InjectedFontFace> faces;
  // Thirty faces make a list long enough to scroll. The two-digit numbers sort in numeric order,
  // so index 2 is "Face 02".
  for (int i = 0; i < 30; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Face %02d", i);
    faces.push_back({name, ANSI_CHARSET, TRUETYPE_FONTTYPE, ""});
  }
  CFontEnumerationOverride fonts(faces, CFontEnumerationOverride::Installed::Hide);
  m_combo->FillFontList(nullptr, DEFAULT_CHARSET);
  const int missing = m_combo->AddFont("Gone Gothic", ANSI_CHARSET, CFontItem::kNotInstalled);
  CFontSampleWnd& sample = m_combo->GetSampleWnd();
  ASSERT_TRUE(::IsWindow(sample.m_hWnd));
  EXPECT_FALSE(sample.IsWindowVisible());

  m_combo->ShowDropDown(TRUE);
  m_combo->SetCurSel(2);
  m_combo->SetTopIndex(0);
  // The timer runs on the driver's clock: nothing is shown after 499 ms, and the next millisecond
  // completes the half second.
  m_driver.Advance(499);
  EXPECT_FALSE(sample.IsWindowVisible());
  m_driver.Advance(1);
  ASSERT_TRUE(sample.IsWindowVisible());
  EXPECT_STREQ(sample.GetFaceName(), "Face 02");
  EXPECT_STREQ(sample.GetSampleText(), "Face 02 <Aa\xC0\xE0>");

  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(m_combo->GetComboBoxInfo(&info));
  CRect list;
  ::GetWindowRect(info.hwndList, &list);
  CRect placed;
  sample.GetWindowRect(&placed);
  const int h = m_combo->GetItemHeight(0);
  EXPECT_EQ(placed.left, list.right + 3);
  // Entry 2 with the list scrolled to 0 is the third visible row. The sample begins three item
  // heights below the top of the list, about where that row ends, and 3 pixels to its right.
  EXPECT_EQ(placed.top, list.top + 3 * h);
  {
    CClientDC dc(&sample);
    LOGFONT lf{};
    // A negative height asks for the character height, without the internal leading a positive one
    // would include. The window should be 8 pixels larger each way than the text measured in this
    // font.
    lf.lfHeight = -12;
    std::strcpy(lf.lfFaceName, "Face 02");
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* old = dc.SelectObject(&font);
    const CSize text = dc.GetTextExtent(sample.GetSampleText());
    // The font has to leave the DC before the CFont is destroyed at the end of this block.
    dc.SelectObject(old);
    EXPECT_EQ(placed.Width(), text.cx + 8);
    EXPECT_EQ(placed.Height(), text.cy + 8);
  }

  // A missing font says so; back on an installed face its sample returns.
  m_combo->SetCurSel(missing);
  // Scrolls the added entry into view, because the sample is not updated for an entry that cannot
  // be seen.
  m_combo->SetTopIndex(missing - 2);
  m_driver.Advance(500);
  CString notInstalled;
  notInstalled.LoadString(1086);
  EXPECT_STREQ(sample.GetSampleText(), notInstalled);
  EXPECT_STREQ(notInstalled, "This Font is not installed in the System");
  m_combo->SetCurSel(2);
  m_combo->SetTopIndex(0);
  m_driver.Advance(500);
  EXPECT_STREQ(sample.GetSampleText(), "Face 02 <Aa\xC0\xE0>");

  // Scrolled out of sight, the highlighted entry leaves the sample in place.
  sample.GetWindowRect(&placed);
  // With entry 5 at the top, entry 1 lies above the visible part, so the tick changes neither the
  // text nor the position.
  m_combo->SetCurSel(1);
  m_combo->SetTopIndex(5);
  m_driver.Advance(500);
  CRect still;
  sample.GetWindowRect(&still);
  EXPECT_EQ(still, placed);
  EXPECT_STREQ(sample.GetFaceName(), "Face 02");

  m_combo->ShowDropDown(FALSE);
  // Closing the list hides the sample at once; the clock is not advanced in between.
  EXPECT_FALSE(sample.IsWindowVisible());
  // With the list closed the timer shows nothing.
  m_driver.Advance(1000);
  EXPECT_FALSE(sample.IsWindowVisible());
}

// Every family name fontconfig reports for its outline fonts (the screen
// lists no raster fonts), split at the commas between a font's names.
std::set<std::string> FcListFamilies() {
  std::set<std::string> families;
  // Error output is discarded. If the tool is missing, no lines arrive and the set stays empty,
  // which the test below takes as a reason to skip.
  FILE* pipe = popen("fc-list :outline=true family 2>/dev/null", "r");
  if (!pipe) return families;
  char line[4096];
  while (fgets(line, sizeof line, pipe)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::string name;
    // Runs one step past the last character, so that the final name, which no comma follows, is
    // stored too.
    for (size_t i = 0; i <= text.size(); ++i) {
      // A backslash makes the next character part of the name, even a comma. The line A\-B,C gives
      // the two names "A-B" and "C".
      if (i < text.size() && text[i] == '\\' && i + 1 < text.size()) {
        name += text[++i];
      } else if (i == text.size() || text[i] == ',') {
        if (!name.empty()) families.insert(name);
        name.clear();
      } else {
        name += text[i];
      }
    }
  }
  pclose(pipe);
  return families;
}

TEST_F(FontCombo, EveryInstalledFamilyThatFitsAFaceNameIsListed) {
  const std::set<std::string> families = FcListFamilies();
  if (families.empty()) GTEST_SKIP() << "fc-list is not available";
  m_combo->FillFontList(nullptr, DEFAULT_CHARSET);
  std::set<std::string> listed;
  for (const Entry& entry : Entries()) {
    // A LOGFONT face name has room for 32 bytes including the closing zero, so 31 is the longest
    // possible.
    EXPECT_LE(entry.face.size(), 31u) << entry.face;
    std::string upper = entry.face;
    // The cast to unsigned char is needed because toupper is undefined for negative values, and
    // bytes above 0x7F in a face name may be negative as plain char.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A set, so a face listed under several character sets counts once.
    listed.insert(upper);
  }
  int checked = 0;
  for (const std::string& family : families) {
    bool lossy = false;
    std::string ansi = Utf8ToCodePage(family, CP_ACP, &lossy);
    // Fontconfig's names are converted from UTF-8 to the ANSI code page the combo's names use. A
    // name that loses characters on the way, or has more than 31 bytes afterwards, cannot appear
    // unchanged as a face name and is passed over.
    if (lossy || ansi.size() > 31) continue;
    for (char& c : ansi) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(listed.count(ansi), 1u) << family;
    ++checked;
  }
  // Guards against a pass without any comparison, should all the names have been passed over.
  EXPECT_GT(checked, 0);
}

}  // namespace
