// The model of one document apart from the document class: its pages, and
// what is document-wide: palette, default formats, layers, properties, page
// settings, drawing scale, measurement unit and fonts.
#pragma once

#include "core/CCell.h"
#include "core/CCharRun.h"
#include "core/CFontEntry.h"
#include "core/CFontTable.h"
#include "core/CMapStyle.h"
#include "core/CParaRun.h"
#include "core/CUndoList.h"
#include "core/DrawingPalette.h"
#include "core/FormatRecords.h"
#include "platform/base/CArray.h"
#include "platform/base/CString.h"
#include "platform/gdi/GdiTypes.h"

class CArchive;
class CArchiveStream;
class CFontMap;
class CMapObject;
class CMapObjectArray;
class IMapOperations;
class CMapPage;
class IDrawingOwner;
class IProgressStepper;

constexpr int LayerCount = 9;

struct CLayer {
  BYTE Visible = 1;
  BYTE Locked = 0;
  CString LayerName;
  // 1 makes the layer's objects draw in the layer colour.
  BYTE Colored = 0;
  COLORREF Color = 0;
};

// The preset drawing scales, as the ratio left : right.
struct ScalePreset {
  const char* left;
  const char* right;
};
constexpr int ScalePresetCount = 17;
constexpr int ScalePresetOneToOne = 11;
extern const ScalePreset ScalePresets[ScalePresetCount];

// Paper sizes, width and height in portrait: the inch table (page-size type
// 1) and the millimetre table (type 2).
struct PaperSize {
  double width;
  double height;
};
constexpr int PaperSizeInchCount = 4;
constexpr int PaperSizeMillimetreCount = 6;
extern const PaperSize PaperSizesInches[PaperSizeInchCount];
extern const PaperSize PaperSizesMillimetres[PaperSizeMillimetreCount];

// Arrangement modes of the map.
enum MapArrangeMode : int { ArrangeRadial = 0, ArrangeLeft, ArrangeRight, ArrangeTop, ArrangeBottom };

// The branch order that matches an arrangement mode, for map settings
// stored before the order was kept: Left 5, Right 4, Top 1, Bottom 3,
// anything else 0.
inline int BranchOrderFromArrangement(int mode) {
  switch (mode) {
    case ArrangeLeft:
      return 5;
    case ArrangeRight:
      return 4;
    case ArrangeTop:
      return 1;
    case ArrangeBottom:
      return 3;
    default:
      return 0;
  }
}

class CDrawing {
 public:
  CDrawing();
  virtual ~CDrawing();
  CDrawing(const CDrawing&) = delete;
  CDrawing& operator=(const CDrawing&) = delete;

  // The settings record of the native file, read in the layout of version
  // and always written in the current one. fonts receives or supplies the
  // font table (none: an empty one is written and a read one dropped);
  // paletteForm set reads a palette of version 3 or later as three int32 a
  // colour. Values a file cannot mean (non-finite sizes, out-of-range
  // indexes) keep what the drawing held.
  virtual void Serialize(CArchiveStream& ar, int version, CFontMap* fonts, int paletteForm);
  // The same settings through the framework archive, always in the current
  // layout except that UndoDepth is there only from version 34: int32
  // switches, int32 palette values, and none of the default text formats.
  virtual void Serialize(CArchive& ar, int version, CFontMap* fonts);

  // ---- Owner ----
  IDrawingOwner* GetOwner() const { return m_pOwner; }
  void SetOwner(IDrawingOwner* owner) { m_pOwner = owner; }
  // Null without an owner.
  IMapOperations* GetMapOperations() const;

  // ---- File name ----
  // The drawing's own copy of its document's file name, which the opening,
  // saving and template paths keep in step.
  const CString& GetFileName() const { return m_FileName; }
  void SetFileName(const char* fileName) { m_FileName = fileName != nullptr ? fileName : ""; }

  // ---- Palette ----
  void ResetPalette();
  int GetNearestColorIndex(COLORREF colour) const { return NearestColorIndex(colour, m_Palette, PaletteSize); }
  COLORREF GetPaletteColor(BYTE index) const { return m_Palette[index]; }
  void SetPaletteColor(BYTE index, COLORREF colour) { m_Palette[index] = colour; }
  const COLORREF* GetPalette() const { return m_Palette; }

  // ---- Layers 0..8 ----
  // 1 outside the range.
  int IsLayerVisible(int layer) const;
  // 0 outside the range for these three; the name is empty.
  int IsLayerLocked(int layer) const;
  int LayerUsesColor(int layer) const;
  COLORREF GetLayerColor(int layer) const;
  CString GetLayerName(int layer) const;
  // Setters ignore a number outside 0..8.
  void SetLayerVisible(int layer, BYTE visible);
  void SetLayerLocked(int layer, BYTE locked);
  void SetLayerName(int layer, const CString& name);
  void SetLayerColored(int layer, BYTE colored);
  void SetLayerColor(int layer, COLORREF colour);
  int GetCurrentLayer() const { return m_CurrentLayer; }
  void SetCurrentLayer(int layer);

  // ---- Pages ----
  int GetPageCount() const { return m_Pages.GetSize(); }
  // Position 0..count-1; null outside.
  CMapPage* GetPage(int position) const;
  // Appends a page, which the drawing then owns; returns its position.
  int AddPage(CMapPage* page);
  // Takes a page out of the list without deleting it; false when absent.
  bool RemovePage(CMapPage* page);
  int IndexOfPage(const CMapPage* page) const;
  CMapPage* GetPageById(int id) const;
  int FindPageIndex(int id) const;
  // -1 outside 0..count-1.
  int GetPageId(int position) const;
  // The page's own name, else "Page-<page value + 1>"; empty outside.
  CString GetPageName(int position) const;
  // The page whose root group holds the object; the first page when none
  // does; null when there are no pages.
  CMapPage* FindPageOf(CMapObject* object) const;
  int TakeNextPageId() { return m_NextPageId++; }
  int GetNextPageId() const { return m_NextPageId; }
  void SetNextPageId(int id) { m_NextPageId = id; }

  // ---- Scale ----
  // Virtual so that tests of formulas can stand in a scale cell of their own.
  virtual CDoubleCell* GetScaleCell() { return &m_ScaleCell; }
  double GetScale() const { return m_ScaleCell.GetValue(); }
  const CString& GetRatioLeft() const { return m_RatioLeft; }
  const CString& GetRatioRight() const { return m_RatioRight; }
  void SetRatio(const CString& left, const CString& right);
  // The two scale texts one at a time: the page scale is the one the record
  // stores first (the right term of the ratio), the drawing scale the other.
  void SetPageScaleText(const CString& text) { m_RatioRight = text; }
  void SetDrawingScaleText(const CString& text) { m_RatioLeft = text; }
  bool IsScalePreset() const { return m_ScaleIsPreset != 0; }
  int GetPresetIndex() const { return m_PresetIndex; }
  // Choosing a preset makes the scale a preset one; false, and nothing
  // changed, for a row outside the table.
  bool SetPresetIndex(int index);
  void SetCustomScale() { m_ScaleIsPreset = 0; }
  // Applies the scale terms and the paper settings after the document's
  // properties changed them: recalculates every page when the scale changed
  // and sets the page size from the paper table. A term that does not parse
  // keeps the current scale.
  void UpdateScaleAndPageSize();

  // ---- Page settings ----
  // The longest page side the program takes from a file, a setting or a
  // dialog, in tenths of a millimetre (a kilometre): beyond it no zoom
  // keeps the page within the device's coordinates.
  static constexpr double kMaxPageLength = 1.0e7;
  double GetPageWidth() const { return PageWidth; }
  double GetPageHeight() const { return PageHeight; }
  bool IsLandscape() const { return PageOrientation == 2; }
  int GetPageSizeIndex() const { return m_PageSizeIndex; }
  // Any value is kept (a file may hold one); UpdateScaleAndPageSize uses
  // only a row that the paper table has.
  void SetPageSizeIndex(int index) { m_PageSizeIndex = index; }

  // ---- Measurement unit ----
  int GetMeasureUnit() const { return m_MeasureUnit; }
  void SetMeasureUnit(int unit) { m_MeasureUnit = unit; }
  int GetBaseUnit() const;

  // ---- Fonts ----
  CFontTable& GetFontTable() { return m_FontTable; }
  const CFontTable& GetFontTable() const { return m_FontTable; }
  CFontMap* GetSharedFonts() const { return m_pSharedFonts; }
  // The list is not owned.
  void SetSharedFonts(CFontMap* fonts) { m_pSharedFonts = fonts; }
  // The table's entry, else the shared list's entry with that id, else the
  // default "Arial" entry.
  const CFontEntry& GetFont(int index) const;
  // As GetFont, skipping a table entry that a substitute stands in for.
  const CFontEntry& GetUsableFont(int index) const;
  // The first index with the charset's low byte and exactly that face; -1.
  int FindFont(const char* face, int charset) const;
  // FindFont, adding the face with its charset to the table first when the
  // document does not use it yet, so that a style or a pasted format never
  // leaves a run at index -1.
  int FindOrAddFont(const char* face, int charset);
  // Renumbers the font indexes of the objects' texts from the ids of
  // incoming to the indexes of the table; 0 without a list, else 1. Fonts
  // the table lacks are added first, so no run is given index -1.
  int RemapFonts(CMapObjectArray& objects, const CFontMap* incoming);

  // ---- Map settings ----
  int GetArrangementMode() const { return m_ArrangementMode; }
  void SetArrangementMode(int mode) { m_ArrangementMode = mode; }
  // The branch ordering (0..5, menu "Branch Ordering").
  int GetMainTopicOrder() const { return m_MainTopicOrder; }
  void SetMainTopicOrder(int order) { m_MainTopicOrder = order; }
  bool IsAutoNumbering() const { return m_AutoNumbering != 0; }
  void SetAutoNumbering(bool on) { m_AutoNumbering = on ? 1 : 0; }
  // The style new topics are formatted with, stored with the map.
  CMapStyle& GetMapStyle() { return m_MapStyle; }
  const CMapStyle& GetMapStyle() const { return m_MapStyle; }

  // ---- Undo ----
  CUndoList* GetUndoList() { return &m_UndoList; }
  const CUndoList* GetUndoList() const { return &m_UndoList; }

  // ---- Default formats of new objects and texts ----
  CFillFormat m_DefaultFill;
  CLineFormat m_DefaultLine;
  CCharRun m_DefaultCharRun;
  CParaRun m_DefaultParaRun;
  CTextBlockCells m_DefaultTextBlock;

  // ---- Document properties ----
  CString GetTitle() const { return Title; }
  CString GetAuthor() const { return Author; }
  CString GetCompany() const { return Company; }
  CString GetDescription() const { return Desc; }
  CString GetSubject() const { return Subject; }
  void SetTitleProperty(const CString& text) { Title = text; }
  void SetAuthor(const CString& text) { Author = text; }
  void SetCompany(const CString& text) { Company = text; }
  void SetDescription(const CString& text) { Desc = text; }
  void SetSubject(const CString& text) { Subject = text; }
  CString Author;
  CString Company;
  CString Desc;
  CString Subject;
  CString Title;

  // ---- Settings the document, views and file formats read and write ----
  // The progress dialog while a freshly loaded document prepares its
  // pages (binding steps it once per object); null otherwise.
  IProgressStepper* m_pLoadProgress = nullptr;
  // The snap distance in device pixels.
  double SnapSettings = 0.0;
  int PageOrientation = 1;
  int PageSizeType = 2;
  double PageWidth = 2100.0;
  double PageHeight = 2970.0;
  double ShadowOffsetY = 20.0;
  double ShadowOffsetX = 20.0;
  int m_ShowGuides = 1;
  BYTE PrintSize = 0;
  BYTE m_PrintSizeCount = 1;
  int m_ShowConnectionPoints = 1;
  // Whether boxes glue to guide lines; on by default.
  int m_GuideGlue = 1;
  // The second connection-point switch: with m_ShowConnectionPoints it
  // lets the glue search look inside groups.
  int m_Command33231 = 0;

 private:
  // The page setup, scale, document properties and layers: the part of the
  // settings record that both archive forms share.
  template <class Archive>
  void StorePageSetup(Archive& ar);
  template <class Archive>
  void LoadPageSetup(Archive& ar);

  COLORREF m_Palette[PaletteSize] = {};
  CString m_FileName;
  BYTE m_AutoNumbering = 0;
  int m_ArrangementMode = ArrangeRadial;
  int m_MainTopicOrder = 0;
  CMapStyle m_MapStyle;
  CUndoList m_UndoList;
  int m_CurrentLayer = 0;
  CLayer m_Layers[LayerCount];
  int m_PageSizeIndex = 1;
  CString m_RatioRight{"1"};
  CString m_RatioLeft{"1"};
  CDoubleCell m_ScaleCell{1.0};
  int m_ScaleIsPreset = 1;
  int m_PresetIndex = ScalePresetOneToOne;
  int m_MeasureUnit = 0;
  CFontTable m_FontTable;
  CFontMap* m_pSharedFonts = nullptr;
  IDrawingOwner* m_pOwner = nullptr;
  CArray<CMapPage*, CMapPage*> m_Pages;
  int m_NextPageId = 0;
};
