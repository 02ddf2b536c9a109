// The drawing object: construction from the application settings, lookups
// that never fail, font remapping and the scale and page-size update.
#include "core/CDrawing.h"

#include <algorithm>

#include "core/CFontMap.h"
#include "core/CMapPage.h"
#include "core/CReferenceRegistry.h"
#include "core/CSortedIntMap.h"
#include "core/IAppOptions.h"
#include "core/IDrawingOwner.h"
#include "core/IFormulaTextBlock.h"
#include "core/MeasureText.h"
#include "core/MeasureUnits.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/gdi/GdiFunctions.h"
#include "resources/resource.h"

// The terms are text because they are copied into the ratio fields and parsed there. The scale is
// right divided by left: the row 1 and 2.5 gives 2.5, the row 5 and 1 gives 0.2. Rows are
// addressed by m_PresetIndex, which may come from a file, so their order must not change.
const ScalePreset ScalePresets[ScalePresetCount] = {
    {"1", "1000"}, {"1", "500"}, {"1", "200"}, {"1", "100"}, {"1", "50"}, {"1", "25"},
    {"1", "20"},   {"1", "10"},  {"1", "5"},   {"1", "2.5"}, {"1", "2"},  {"1", "1"},
    {"2", "1"},    {"5", "1"},   {"10", "1"},  {"20", "1"},  {"50", "1"},
};

// Width comes before height, in portrait; UpdateScaleAndPageSize converts the rows to tenths of a
// millimetre and swaps them for landscape. m_PageSizeIndex picks the row, so reordering would
// change the paper of existing settings.
const PaperSize PaperSizesInches[PaperSizeInchCount] = {{8.5, 11}, {8.5, 13}, {8.5, 14}, {11, 17}};
const PaperSize PaperSizesMillimetres[PaperSizeMillimetreCount] = {{148, 210}, {210, 297}, {297, 420},
                                                                   {420, 594}, {594, 841}, {841, 1189}};

namespace {

// Limits for the computed ratio, keeping it positive and finite even when a term is zero or
// negative.
constexpr double kSmallestScale = 1e-12;
constexpr double kLargestScale = 1e18;

// Defaults never overwrite a value the user fixed with a "=" formula.
void SetDefault(CCell& cell, double value) {
  if (!cell.HasState(CellUserFormula)) cell.SetDouble(value);
}

// Guards the access to m_Layers in the getters and setters below.
bool IsLayer(int layer) { return layer >= 0 && layer < LayerCount; }

}  // namespace

CDrawing::CDrawing() {
  SetDefault(m_DefaultFill.FillForegnd, 15);
  m_DefaultFill.m_FillPatColor = 0;
  m_DefaultFill.m_ShadowColor = 0;
  m_DefaultFill.m_ShadowPatColor = 15;
  m_DefaultFill.m_FillPattern = 1;
  m_DefaultFill.m_ShadowPattern = 0;
  m_DefaultLine = CLineFormat{};

  SetDefault(m_DefaultCharRun.Font, 0);
  SetDefault(m_DefaultCharRun.Size, 10);
  SetDefault(m_DefaultCharRun.Style, 0);
  SetDefault(m_DefaultCharRun.Color, 0);
  for (CCell* cell :
       {static_cast<CCell*>(&m_DefaultParaRun.LeftInd), static_cast<CCell*>(&m_DefaultParaRun.RightInd),
        static_cast<CCell*>(&m_DefaultParaRun.FirstInd), static_cast<CCell*>(&m_DefaultParaRun.HeightValue1),
        static_cast<CCell*>(&m_DefaultParaRun.HeightValue2), static_cast<CCell*>(&m_DefaultParaRun.HeightValue3)})
    SetDefault(*cell, 0.0);
  SetDefault(m_DefaultParaRun.HAlign, TextAlignCenter);
  SetDefault(m_DefaultTextBlock.VAlign, 1);
  for (CCell* cell : {&m_DefaultTextBlock.TopMargin, &m_DefaultTextBlock.BottomMargin, &m_DefaultTextBlock.LeftMargin,
                      &m_DefaultTextBlock.RightMargin})
    SetDefault(*cell, 0.0);
  SetDefault(m_DefaultTextBlock.TextBkgnd, 0);

  CString layerWord;
  layerWord.LoadString(IDS_LAYER);
  for (int i = 0; i < LayerCount; ++i) {
    m_Layers[i].LayerName.Format("%s %d", static_cast<const char*>(layerWord), i + 1);
    m_Layers[i].Color = GetSysColor(COLOR_INACTIVEBORDER);
  }

  // Each member is passed as its own fallback, so the values set at declaration serve as the
  // defaults. With no options object they stay as they are.
  if (const IAppOptions* options = GetAppOptions()) {
    SnapSettings = options->GetDouble("SnapSensitive", SnapSettings);
    PageOrientation = options->GetInt("PageOrientation", PageOrientation);
    // The key names do not match the members one to one: PageSizeIndex fills the type that chooses
    // between the inch and millimetre tables, and CasePageSize fills the row within the table.
    PageSizeType = options->GetInt("PageSizeIndex", PageSizeType);
    m_PageSizeIndex = options->GetInt("CasePageSize", m_PageSizeIndex);
    PageWidth = options->GetDouble("PageSizeX", PageWidth);
    PageHeight = options->GetDouble("PageSizeY", PageHeight);
    PrintSize = static_cast<BYTE>(options->GetInt("PrintSize", PrintSize));
    m_PrintSizeCount = static_cast<BYTE>(options->GetInt("PrintSizeCount", m_PrintSizeCount));
  }
  // Depends on the orientation read above, so it must stay after it. It also applies to the
  // declared defaults when there are no options.
  if (IsLandscape()) std::swap(PageWidth, PageHeight);
}

CDrawing::~CDrawing() {
  // Objects the undo steps own are forgotten by the pages they came from
  // before they go, so the steps go while those pages still exist.
  m_UndoList.DiscardStep();
  m_UndoList.Clear();
  m_FontTable.RemoveAll();
  // Each page leaves the list before it goes: its objects, deleted with it,
  // may still look their page up here.
  while (m_Pages.GetSize() > 0) {
    CMapPage* page = m_Pages[m_Pages.GetSize() - 1];
    m_Pages.RemoveAt(m_Pages.GetSize() - 1);
    delete page;
  }
}

IMapOperations* CDrawing::GetMapOperations() const { return m_pOwner ? m_pOwner->GetMapOperations() : nullptr; }

void CDrawing::ResetPalette() { LoadDefaultPalette(m_Palette); }

// ---- Layers ----

int CDrawing::IsLayerVisible(int layer) const { return IsLayer(layer) ? m_Layers[layer].Visible : 1; }
// A layer number out of range reads as visible, unlocked and uncoloured, so an object carrying
// such a number is still shown and can still be edited.
int CDrawing::IsLayerLocked(int layer) const { return IsLayer(layer) ? m_Layers[layer].Locked : 0; }
int CDrawing::LayerUsesColor(int layer) const { return IsLayer(layer) ? m_Layers[layer].Colored : 0; }
COLORREF CDrawing::GetLayerColor(int layer) const { return IsLayer(layer) ? m_Layers[layer].Color : 0; }
CString CDrawing::GetLayerName(int layer) const { return IsLayer(layer) ? m_Layers[layer].LayerName : CString(); }

// This setter and those below ignore a layer number out of range without reporting it.
void CDrawing::SetLayerVisible(int layer, BYTE visible) {
  if (IsLayer(layer)) m_Layers[layer].Visible = visible;
}
void CDrawing::SetLayerLocked(int layer, BYTE locked) {
  if (IsLayer(layer)) m_Layers[layer].Locked = locked;
}
void CDrawing::SetLayerName(int layer, const CString& name) {
  if (IsLayer(layer)) m_Layers[layer].LayerName = name;
}
void CDrawing::SetLayerColored(int layer, BYTE colored) {
  if (IsLayer(layer)) m_Layers[layer].Colored = colored;
}
void CDrawing::SetLayerColor(int layer, COLORREF colour) {
  if (IsLayer(layer)) m_Layers[layer].Color = colour;
}
void CDrawing::SetCurrentLayer(int layer) {
  if (IsLayer(layer)) m_CurrentLayer = layer;
}

// ---- Pages ----

CMapPage* CDrawing::GetPage(int position) const {
  return position >= 0 && position < m_Pages.GetSize() ? m_Pages[position] : nullptr;
}

// The drawing takes ownership: pages still on the list are deleted by the destructor, so a page
// must not be added twice. Returns the position, or -1 for null, which keeps null entries off the
// list for the loops that do not test for them.
int CDrawing::AddPage(CMapPage* page) { return page ? static_cast<int>(m_Pages.Add(page)) : -1; }

// Takes the page off the list without deleting it, so the caller has to keep or delete it. False
// when it was not on the list.
bool CDrawing::RemovePage(CMapPage* page) {
  const int position = IndexOfPage(page);
  if (position < 0) return false;
  m_Pages.RemoveAt(position);
  return true;
}

int CDrawing::IndexOfPage(const CMapPage* page) const {
  for (int i = 0; i < m_Pages.GetSize(); ++i)
    if (m_Pages[i] == page) return i;
  return -1;
}

// An unknown id gives position -1, which GetPage turns into null.
CMapPage* CDrawing::GetPageById(int id) const { return GetPage(FindPageIndex(id)); }

// Turns a page's own id into its position. Positions shift when an earlier page is removed, so
// they should not be kept across RemovePage. If two pages shared an id, the first would be found.
int CDrawing::FindPageIndex(int id) const {
  for (int i = 0; i < m_Pages.GetSize(); ++i)
    if (m_Pages[i]->GetPageId() == id) return i;
  return -1;
}

int CDrawing::GetPageId(int position) const {
  const CMapPage* page = GetPage(position);
  return page ? page->GetPageId() : -1;
}

CString CDrawing::GetPageName(int position) const {
  const CMapPage* page = GetPage(position);
  if (page == nullptr) return CString();
  CString name = page->GetName();
  // An unnamed page gets a name built from the resource word and its page value, which counts from
  // zero: value 2 ends in -3. The name is built on each call and not stored in the page.
  if (name.IsEmpty()) {
    CString pageWord;
    pageWord.LoadString(IDS_PAGE);
    name.Format("%s-%d", static_cast<const char*>(pageWord), page->GetPageValue() + 1);
  }
  return name;
}

CMapPage* CDrawing::FindPageOf(CMapObject* object) const {
  CMapPage* first = GetPage(0);
  // With a single page there is nothing to search, and without pages first is null, which is then
  // the answer.
  if (m_Pages.GetSize() <= 1 || object == nullptr) return first;
  // Only the outermost group can be a page's root, so the climb goes through all nested groups
  // before the comparison.
  CMapObject* top = object;
  while (top->GetOwningGroup() != nullptr) top = top->GetOwningGroup();
  for (int i = 0; i < m_Pages.GetSize(); ++i)
    if (m_Pages[i]->GetRootGroup() == top) return m_Pages[i];
  // An object under no listed root, such as one not yet placed, is treated as belonging to the
  // first page.
  return first;
}

// ---- Scale ----

void CDrawing::SetRatio(const CString& left, const CString& right) {
  // Only stores the text; the scale changes when UpdateScaleAndPageSize parses it. While
  // m_ScaleIsPreset is set, that call replaces both terms with those of the preset row.
  m_RatioLeft = left;
  m_RatioRight = right;
}

// Selects the row but leaves the ratio terms and the scale cell alone until UpdateScaleAndPageSize
// runs. A bad index changes nothing and gives false.
bool CDrawing::SetPresetIndex(int index) {
  if (index < 0 || index >= ScalePresetCount) return false;
  m_PresetIndex = index;
  m_ScaleIsPreset = 1;
  return true;
}

// Carries the chosen settings into effect in two independent parts: first the ratio terms become
// the scale, with dependent cells and text brought up to date, then the paper choice becomes the
// page size. Call it after changing the preset, ratio, paper or orientation.
void CDrawing::UpdateScaleAndPageSize() {
  // A preset row read from a file may be out of the table; the terms then
  // stand as they are.
  if (m_ScaleIsPreset && m_PresetIndex >= 0 && m_PresetIndex < ScalePresetCount) {
    m_RatioLeft = ScalePresets[m_PresetIndex].left;
    m_RatioRight = ScalePresets[m_PresetIndex].right;
  }

  double left = 0.0;
  double right = 0.0;
  // If either term cannot be parsed, the scale stays as it was and only the page size is updated.
  if (ParseNumberWithUnit(m_RatioLeft, -1, left) && ParseNumberWithUnit(m_RatioRight, -1, right)) {
    // Terms 1 and 200 give 200. A left term of zero gives infinity, which the upper limit below
    // catches; a negative ratio is raised to the floor.
    double ratio = right / left;
    // Written so that a 0/0 ratio, which compares false, takes the floor.
    if (!(ratio > kSmallestScale)) ratio = kSmallestScale;
    if (!(ratio < kLargestScale)) ratio = kLargestScale;
    CDoubleCell* scale = GetScaleCell();
    // An unchanged scale skips the recalculation and text layout of every page.
    if (ratio != scale->GetValue()) {
      SetDefault(*scale, ratio);
      for (int i = 0; i < m_Pages.GetSize(); ++i) {
        CReferenceRegistry* registry = m_Pages[i]->GetRegistry();
        if (registry == nullptr) continue;
        // The scale cell belongs to no map object, hence the null. Each registry is drained before
        // the loop below, so that text is laid out only after the formulas depending on the scale
        // have been brought up to date on all pages.
        registry->BeginBatch();
        registry->CellChanged(scale, nullptr);
        registry->Drain();
      }
      // Text measured at the old scale is laid out again.
      for (int i = 0; i < m_Pages.GetSize(); ++i)
        if (CMapObject* root = m_Pages[i]->GetRootGroup()) root->LayoutText();
    }
  }

  // Stays null for any other size type or a row outside its table; the width and height then keep
  // their present values.
  const PaperSize* paper = nullptr;
  double factor = 1.0;
  if (PageSizeType == 1 && m_PageSizeIndex >= 0 && m_PageSizeIndex < PaperSizeInchCount) {
    paper = &PaperSizesInches[m_PageSizeIndex];
    // An inch is 254 tenths of a millimetre, so 8.5 by 11 becomes 2159 by 2794.
    factor = 254.0;
  } else if (PageSizeType == 2 && m_PageSizeIndex >= 0 && m_PageSizeIndex < PaperSizeMillimetreCount) {
    paper = &PaperSizesMillimetres[m_PageSizeIndex];
    // Ten tenths to the millimetre: 210 by 297 becomes 2100 by 2970.
    factor = 10.0;
  }
  if (paper != nullptr) {
    // Both sides are set afresh from the portrait table before the swap, so calling this
    // repeatedly in landscape does not turn the page back and forth.
    PageWidth = paper->width * factor;
    PageHeight = paper->height * factor;
    if (IsLandscape()) std::swap(PageWidth, PageHeight);
  }
}

int CDrawing::GetBaseUnit() const { return BaseMeasureUnit(m_MeasureUnit); }

// ---- Fonts ----

const CFontEntry& CDrawing::GetFont(int index) const {
  // The drawing's own table comes first, then the shared map, then the default entry, so callers
  // get a usable reference for any index. The reference belongs to one of those three and is not a
  // copy.
  if (const CFontEntry* entry = m_FontTable.GetAt(index)) return *entry;
  // Font ids are WORDs. Without the range test, the cast would turn 65537 into 1 and return an
  // unrelated font.
  if (m_pSharedFonts != nullptr && index >= 0 && index <= 0xFFFF) {
    if (const CFontMapEntry* shared = m_pSharedFonts->FindById(static_cast<WORD>(index))) return shared->m_Font;
  }
  return CFontEntry::Default();
}

const CFontEntry& CDrawing::GetUsableFont(int index) const {
  const CFontEntry* entry = m_FontTable.GetAt(index);
  // Differs from GetFont only here: an entry marked as replaced is passed over in favour of the
  // shared map or the default.
  if (entry != nullptr && !entry->m_Replaced) return *entry;
  if (m_pSharedFonts != nullptr && index >= 0 && index <= 0xFFFF) {
    if (const CFontMapEntry* shared = m_pSharedFonts->FindById(static_cast<WORD>(index))) return shared->m_Font;
  }
  return CFontEntry::Default();
}

int CDrawing::FindFont(const char* face, int charset) const {
  for (int i = 0; i < m_FontTable.GetCount(); ++i) {
    const CFontEntry* entry = m_FontTable.GetAt(i);
    // The charset is compared as a byte, so an argument of -1 matches a stored 255. The face name
    // must match as well, since one face can be listed under several charsets.
    if (entry->m_Charset == static_cast<BYTE>(charset) && entry->HasFaceName(face)) return i;
  }
  return -1;
}

// Looks before adding, so that repeated requests for the same face and charset share one index.
int CDrawing::FindOrAddFont(const char* face, int charset) {
  const int found = FindFont(face, charset);
  if (found >= 0) return found;
  return m_FontTable.Add(CFontEntry(face, charset, 0));
}

// Brings objects from another font numbering into this drawing's. Each incoming font is matched to
// a table entry or added, the changed numbers are collected in a map, and the objects are then
// renumbered from it.
int CDrawing::RemapFonts(CMapObjectArray& objects, const CFontMap* incoming) {
  if (incoming == nullptr) return 0;
  CSortedIntMap map;
  for (int i = 0; i < incoming->GetCount(); ++i) {
    const CFontMapEntry* entry = incoming->GetAt(i);
    const int id = entry->m_Id;
    const CFontEntry* kept = m_FontTable.GetAt(id);
    // The same font already sits at the same index, so runs using this id are right as they are.
    if (kept != nullptr && kept->IsSame(entry->m_Font)) continue;
    // Looks for an identical font elsewhere in the table before adding one, so two incoming ids
    // with the same font end up at one index.
    int index = -1;
    for (int t = 0; t < m_FontTable.GetCount() && index < 0; ++t)
      if (m_FontTable.GetAt(t)->IsSame(entry->m_Font)) index = t;
    // A run must never be left pointing at index -1.
    if (index < 0) index = m_FontTable.Add(entry->m_Font);
    // If incoming font 3 is found at index 7, the map gets 3 to 7. A font that was added and
    // landed on its own id needs no entry.
    if (index != id) map.SetAt(id, index);
  }
  // Applied once, with the complete map. Renumbering font by font could move a run from 3 to 7 and
  // then, by a later pair, from 7 to 9.
  if (!map.IsEmpty()) {
    for (int i = 0; i < objects.GetSize(); ++i)
      if (objects[i] != nullptr) objects[i]->RemapFonts(map);
  }
  // Also 1 when no number had to change; 0 means only that there was no incoming map.
  return 1;
}
