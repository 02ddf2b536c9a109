// The text of a shape: its text cell, the cells that size and place the
// text box inside the shape, the block cells, the character and paragraph
// runs that format the text and the pieces it was last laid out into.
#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include "core/CCell.h"
#include "core/CCharRun.h"
#include "core/CDoublePoint.h"
#include "core/CDoubleRect.h"
#include "core/CParaRun.h"
#include "core/CPointTransform.h"
#include "core/CSlimArray.h"
#include "core/IFormulaTextBlock.h"
#include "core/TextFormatChanges.h"
#include "objects/mapobject/CArchivable.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/CArray.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/gdi/FontTypes.h"
#include "platform/gdi/GdiTypes.h"

class CArchive;
class CArchiveStream;
class CDrawing;
class CExportTextSink;
class CFont;
class CFontMap;
class CFontTable;
class COutputDevice;
class CPageContext;
class CPodArray;
class CSortedIntMap;
class CUndoList;
struct CHitResult;
struct CKeptTextLayout;
namespace textmeasure {
struct TextSpans;
}

// ---- Records the callers hand in ----

// One range replacement; undo keeps one to put the replaced text back.
struct CTextRangeEdit {
  CString text;  // the replacement; empty for a deletion
  int start = 0;
  int end = 0;  // exclusive
  // The handle of the view that made the edit (the document's view handle
  // table), so that undo can place its caret; 0 for none. A closed view's
  // handle resolves to nothing.
  int viewHandle = 0;
  // Kept by undo: the run ends the replaced text had once the runs it
  // removed were gone. Applying the record puts them back instead of
  // adjusting the runs, so that undo and redo are exact.
  bool restoresRunEnds = false;
  std::vector<int> charEnds;
  std::vector<int> paraEnds;
};

// Character-format mask bits, tested in the order of SetCharFormat.
constexpr UINT TextMaskStyleBits = 0xFu;

// Property codes of the paragraph and block setters; each is also the code
// of the undo action that restores it.
constexpr int TextPropHAlign = 92;
constexpr int TextPropFirstInd = 93;
constexpr int TextPropLeftInd = 94;
constexpr int TextPropRightInd = 95;
constexpr int TextPropHeightValue1 = 96;
constexpr int TextPropHeightValue2 = 97;
constexpr int TextPropHeightValue3 = 98;
constexpr int TextPropVerticalAlign = 99;
constexpr int TextPropTopMargin = 100;
constexpr int TextPropBottomMargin = 101;
constexpr int TextPropLeftMargin = 102;
constexpr int TextPropRightMargin = 103;
constexpr int TextPropBackground = 104;

// The paragraph run's cell that a paragraph property code (92 to 98) sets;
// null for other codes.
CCell* ParagraphCell(CParaRun& run, int code);
inline const CCell* ParagraphCell(const CParaRun& run, int code) {
  return ParagraphCell(const_cast<CParaRun&>(run), code);
}

// Undo action codes the text block records.
constexpr int UndoTextAngle = 12;
constexpr int UndoTextBox = 14;
constexpr int UndoTextOrigin = 43;
constexpr int UndoTextCharFormat = 81;
constexpr int UndoTextRemoveCharRun = 84;
constexpr int UndoTextRemoveParaRun = 85;
constexpr int UndoTextInsertCharRun = 86;
constexpr int UndoTextInsertParaRun = 87;
constexpr int UndoTextCharRunEnd = 88;
constexpr int UndoTextReplace = 91;

// Pending-update bits of a text block, carried out by ApplyPendingChanges
// in the order listed here.
namespace TextPending {
constexpr UINT InvalidateBefore = 0x2000u;
constexpr UINT Reanchor = 0x1000u;
constexpr UINT Offset = 0x10000u;
constexpr UINT Handles = 0x40u;
constexpr UINT SizeProportional = 0x100000u;
constexpr UINT OriginProportional = 0x200000u;
constexpr UINT Relayout = 0x1000000u;
constexpr UINT Placement = 0x80u;
constexpr UINT Text = 0x2000000u;
constexpr UINT Bounds = 0x1u;
}  // namespace TextPending

// ---- Layout pieces ----

// Kind bits of a laid-out piece; several may be set together.
namespace TextPieceFlag {
constexpr WORD LineHead = 0x0001;
constexpr WORD ParagraphHead = 0x0002;
constexpr WORD RunStart = 0x0004;
constexpr WORD Text = 0x0010;
constexpr WORD Spaces = 0x0100;
constexpr WORD Hyphen = 0x0200;
constexpr WORD Tab = 0x0400;
constexpr WORD LineBreak = 0x0800;
}  // namespace TextPieceFlag

// One piece of laid-out text. For a line head, width is the finished
// line's width until Layout stores the line's x there.
struct CTextPiece {
  int position = 0;  // just past the piece; a head's: where its line begins
  double width = 0.0;
  double height = 0.0;
  double ascent = 0.0;
  WORD flags = 0;

  bool IsLineHead() const { return (flags & (TextPieceFlag::LineHead | TextPieceFlag::ParagraphHead)) != 0; }
};

// The run and piece lists. They hold pointers only; the text block owns
// what they point to and frees it (DeleteCharRuns and its siblings).
class CCharRunArray : public CSlimArray<CCharRun*, CCharRun*> {};
class CParagraphRunArray : public CSlimArray<CParaRun*, CParaRun*> {};
class CTextLineArray : public CSlimArray<CTextPiece*, CTextPiece*> {};

class CTextBlock : public CArchivable, public IFormulaTextBlock {
 public:
  // No owner, one run of each kind.
  CTextBlock();
  // For a shape; with defaults set and a page context, the drawing's
  // default format and transform. Otherwise no runs until a reader or a
  // copy gives some (every operation copes with none).
  CTextBlock(CMapObject* owner, BOOL defaults);
  ~CTextBlock() override;
  CTextBlock(const CTextBlock&) = delete;
  CTextBlock& operator=(const CTextBlock&) = delete;

  // ======== Virtual operations, in slot order ========

  // The text block is drawn by its owner; answers 0.
  BOOL IsVisibleInView() override;
  // Writing merges the runs first and keeps at least one of each kind.
  void Serialize(CArchiveStream& ar, int version) override;
  // Handles, text, runs, block and transform cells of source; copied
  // proportional formulas are bound to this block's own owner.
  virtual void CopyTransformFrom(const CTextBlock& source);
  // The current layout; reading leaves the run ends as stored.
  virtual void Serialize(CArchive& ar);
  virtual void DrawHandles(const CPodArray* points, int state, int kind);
  virtual void DrawOutline();
  virtual int HitTestFrame(const CDoublePoint* page);
  virtual int HitTestText(const CDoublePoint* page);
  // Fills hit's part and kind (the hit code) for the handle under page.
  virtual int HitTestHandle(CDoublePoint page, CHitResult* hit);
  // Values only: nothing is announced.
  virtual void OffsetOrigin(CDoublePoint pageOffset);
  virtual void RotateBy(double angle, CDoublePoint point);
  virtual void Move(CDoublePoint pageOffset);
  virtual void Rotate(double angle, CDoublePoint point);
  virtual void SetBox(double originX, double originY, double width, double height, CDoublePoint offset);
  virtual void UpdateHandlePoints();
  virtual void CompileAll();
  virtual void RefreshDerived();

  // ======== What formulas and the map object ask (IFormulaTextBlock) ========
  CCell* GetFormulaCell(TextBlockCell which) override;
  int GetCharRunCount() const override { return m_Character.GetSize(); }
  int GetCharRunEnd(int run) const override {
    return run >= 0 && run < m_Character.GetSize() && m_Character[run] != nullptr ? m_Character[run]->m_EndPosition : -1;
  }
  CCell* GetCharRunCell(int run, CharRunCell which) override;
  int GetParaRunCount() const override { return m_Paragraf.GetSize(); }
  CCell* GetParaRunCell(int run, ParaRunCell which) override;
  double MeasureTextWidth(const CString& text, double layoutWidth, bool breakLines) override;
  double MeasureTextHeight(const CString& text, double width) override;
  CDoublePoint* TextToLocal(CDoublePoint* out, double x, double y) override;
  CDoublePoint* GetAnchorPoint(CDoublePoint* out) override;
  CDoubleRect* GetDeviceRect(CDoubleRect* out) override;
  // The laid-out text with its unscaled margins, at dpi dots per inch.
  int GetHeightInPixels(double dpi) override;
  int GetWidthInPixels(double dpi) override;
  // A rich-edit format over the whole text: the attributes its mask names.
  int HitTest(const CDoublePoint& page) override;
  void DrawFrame(int style) override;
  CMapObject* GetOwnerShape() override { return m_Owner; }

  // ======== Data model, runs and pending changes ========
  // Each destroys its entries and empties the list; null entries are skipped.
  void DeleteCharRuns();
  void DeleteParagraphRuns();
  void DeleteLines();
  // 1, after setting the pending bits, for a cell of this block or of its
  // runs; 0 for any other cell.
  int OnCellChanged(const CCell* cell);
  // Where the pass puts the owner's bounds right after the text's: here,
  // or left to an owner whose own pass works them out and repaints them
  // once its path and frame are current (the page still learns that they
  // change).
  enum class OwnerBounds { RefreshHere, LeftToOwner };
  // Carries out the pending bits in their fixed order; answers 0.
  int ApplyPendingChanges(OwnerBounds ownerBounds = OwnerBounds::RefreshHere);
  // A computed text whose length changed keeps its first runs only.
  void FitRunsToText();
  void OnOwnerDimensionChanged(int twoDimensional);
  // Adds the owner's area to the page's region to redraw.
  void InvalidateOwner();
  void RefreshOwnerBounds();
  void RefreshPinX();
  void RefreshPinY();
  void KeepProportional(CCell* cell, CCell* size);
  void KeepOriginProportional();
  void KeepSizeProportional();
  // Every cell of the block, in the order the shape gathers them.
  std::vector<CCell*>& CollectCells(std::vector<CCell*>& cells);

  // ======== Transform and placement ========
  void ResetTransform();
  CDoublePoint* TextToPage(CDoublePoint* out, CDoublePoint point) const;
  CDoublePoint* TextToShape(CDoublePoint* out, CDoublePoint point) const;
  CDoublePoint* PageToText(CDoublePoint* out, CDoublePoint page) const;
  CDoublePoint* MirrorPoint(CDoublePoint* out, CDoublePoint point) const;
  CDoublePoint* MirrorPointInPlace(CDoublePoint* point) const;
  CPointTransform* GetTransform(CPointTransform* out) const;
  int HasDefaultTransform() const;
  int IsBareTextShape() const;
  RECT* GetPageRect(RECT* out) const;
  void AddToBounds(CDoublePoint* minimum, CDoublePoint* maximum, int start) const;
  void CopyFrom(const CTextBlock& source, int paragraphs);
  void CompileCells();
  void EvaluateTransform();
  void RefreshHorizontal();
  void RefreshVertical();

  // ======== Editing ========
  // Replaces the whole text; runs after the first of each kind go, so the
  // runs cover the new text. Records nothing.
  void SetText(const CString& text, const BYTE* charset, const CCharRun* format);
  // Positions are byte offsets into the text; the range is clipped to it.
  // A guarded text keeps its text and its runs.
  int ReplaceRange(const CTextRangeEdit* edit, BYTE recordUndo);
  int AdjustRunsForReplace(const CString& text, int start, int end);
  // The run belongs to the text block from now on; the run before index
  // ends at previousEnd.
  int InsertCharRun(std::unique_ptr<CCharRun> run, int index, int previousEnd, BYTE recordUndo);
  int InsertParagraphRun(std::unique_ptr<CParaRun> run, int index, int previousEnd, BYTE recordUndo);
  // While the undo list records, the removed run goes to the recorded
  // action; otherwise it is destroyed. Its cells leave the registry first.
  int RemoveCharRun(int index);
  int RemoveParagraphRun(int index);
  // The removal without undo: the run leaves the block (its cells the
  // registry) and goes to the caller, null outside the runs. previousEnd,
  // when given, receives the end the run before it had.
  std::unique_ptr<CCharRun> TakeCharRun(int index, int* previousEnd);
  std::unique_ptr<CParaRun> TakeParagraphRun(int index, int* previousEnd);
  int SetCharRunEnd(int index, int end);
  void ReleaseCharRunCells(CCharRun* run);
  void ReleaseParagraphRunCells(CParaRun* run);

  // ======== Formatting ========
  void SetCharFormat(const CTextFormatChange& change, int recordUndo, int redraw) override;
  void SetParagraphFormat(int code, const CParaFormatChange& change, int recordUndo, int redraw) override;
  void SetBlockProperty(int code, const CBlockPropertyChange& change) override;
  bool ApplyCharFormatChanges(const CCharRun& current, const CCharRun& wanted, CTextFormatChange& change);
  CCharRun* SplitCharRuns(int start, int end, int& cursor, bool recordUndo);
  // The character runs split at start and end (with undo), and the parts of
  // [start, end) they then hold, each with its size and whether a formula
  // holds that size: what a size step works through, part by part.
  struct SizedRunPart {
    int start;
    int end;
    int size;
    bool guarded;
  };
  std::vector<SizedRunPart> SplitCharRunsForSizes(int start, int end);
  int FindCharRunRange(int start, int end, int* last) const;
  int FindParagraphRange(int start, int end, int* last) const;
  CCharRun* GetCharRun(int index) const;
  CParaRun* GetParagraphRun(int index) const;
  bool MergeCharRuns();
  bool MergeParagraphRuns();
  void SetDefaultFormat();
  void SetAllRunColors(int colour);
  void SetAllParagraphAlignments(int alignment);
  int GetMinFontSize() const;
  void CollectRunFonts(CFontMap& out, const CFontTable& source) const;
  void AddFontsTo(CFontMap& target, const CFontMap& source) const;
  void RemapFonts(const CSortedIntMap& map);
  int ClampRunFonts(int fontCount, int fallback);
  void CollectRunColors(CDWordArray& colours) const;

  // ======== Layout ========
  void Layout(const CString& text, double boxWidth, COutputDevice* device, CDoublePoint* topLeft,
              CDoublePoint* bottomRight, int wrap);
  void SplitIntoPieces(CTextLineArray& list, const CString& text, COutputDevice* device, LOGFONT* logFont);
  void BreakLines(CTextLineArray& list, const CString& text, double width, COutputDevice* device, int wrap);
  CDoublePoint* GetLayoutSize(CDoublePoint* out, int wrap);
  double GetTextHeightFor(const CString& text, double width);
  double GetTextWidthFor(const CString& text, double width, int wrap);
  int CharPositionAt(CDoublePoint point);
  void MakeLogFont(LOGFONT* logFont, const CCharRun& run) const;
  CFont* SelectFontForCharset(COutputDevice* device, CFont* font, CFont* previous, LOGFONT* logFont);
  void DeflateByMargins(RECT* rect, double dpi) const;

  // ======== Drawing ========
  int Draw(int useRunColours, COLORREF colour);
  int DrawInRect(COutputDevice* device, const POINT* origin, const CDrawing* drawing);
  // The laid-out text as font text runs for a vector export: 1 when text
  // was written, 0 without a page context or text. The runs stay as they
  // are; like-looking neighbours are written as one stretch.
  int ExportText(CExportTextSink& sink);

  // ======== Rich text and HTML ========
  void WriteHtml(FILE* file);
  void AppendHtml(CString& out);
  void WriteRtf(FILE* file, int unused, const CDWordArray* colours);
  void AppendRtf(CString& out, int unused, const CDWordArray* colours);

  // ======== Handles and drags ========
  CDoublePoint MapDragPoint(CDoublePoint point, const CPointTransform* transform) const;
  CDoublePoint PageToDragBox(CDoublePoint page) const;
  void OnOwnerMoveEnds(const CPodArray* points);
  void OnOwnerResize(const CDoublePoint* page, int unused);
  void OnOwnerGlueUpdate(const CPodArray* points);

  // ======== Sizing, re-anchoring and resets ========
  int ResizeBy(double dx, double dy, int anchorX, int anchorY);
  int ResetToShapeBox();
  void ReanchorOrigin();
  void RefreshComputedText();
  CDoublePoint* NudgeHandlePoint(CDoublePoint* out, const CDoublePoint& delta, int handle);
  void AppendImageMapPolygon(CArray<POINT, POINT>& points, const CDoublePoint& origin, const CDoublePoint& scale);
  int CanSetTextWidth() const;
  int CanSetTextHeight() const;
  int CanSetTextOriginX() const;
  int CanSetTextOriginY() const;
  int CanSetTextAngle() const;
  // The owner's page context; null without an owner or a page.
  CPageContext* GetPageContext() const;
  double GetTextWidth() const { return TextWidth.GetValue(); }
  double GetTextHeight() const { return TextHeight.GetValue(); }
  double GetTextPinX() const { return TextPinX.GetValue(); }
  double GetTextPinY() const { return TextPinY.GetValue(); }
  CMapObject* GetOwner() const { return m_Owner; }
  CString GetText() const { return TheText.GetText(); }
  // The text box as a resize drag leaves it, in the shape's frame: its
  // size and the shape point of its origin; zero before any.
  CDoublePoint GetDragSize() const { return m_Edit != nullptr ? m_Edit->dragSize : CDoublePoint(); }
  CDoublePoint GetDragOrigin() const { return m_Edit != nullptr ? m_Edit->dragOrigin : CDoublePoint(); }
  void SetDragSize(CDoublePoint size) { Edit().dragSize = size; }
  void SetDragOrigin(CDoublePoint origin) { Edit().dragOrigin = origin; }

 public:
  // Members keep the names that the file formats and formulas use.
  CShapePointArray m_Handles;
  CPointTransform m_Placement;
  CDoublePoint m_Offset;
  CDoublePoint m_TextMin;
  CDoublePoint m_TextMax;
  CMapObject* m_Owner = nullptr;
  CStringCell TheText;
  CDoubleCell TextWidth;
  CDoubleCell TextHeight;
  CDoubleCell TextAngle;
  CDoubleCell TextOriginX;
  CDoubleCell TextOriginY;
  CDoubleCell TextPinX;
  CDoubleCell TextPinY;
  CByteCell VerticalAlign;
  CDoubleCell TopMargin;
  CDoubleCell BottomMargin;
  CDoubleCell LeftMargin;
  CDoubleCell RightMargin;
  CByteCell TextBkgnd;
  CCharRunArray m_Character;
  CParagraphRunArray m_Paragraf;
  UINT m_Pending = 0;
  int m_ScreenLayout = 1;
  int m_RectShift = 0;
  CTextLineArray m_Lines;

 private:
  // Layout over the spans the caller tiled text into, which it keeps for
  // drawing what was laid out.
  void LayoutOver(const textmeasure::TextSpans& spans, const CString& text, double boxWidth, COutputDevice* device,
                  CDoublePoint* topLeft, CDoublePoint* bottomRight, int wrap);
  // The text box's outline on the page context's device.
  void DrawBoxOutline(CPageContext& pageContext, COutputDevice& output);
  // The drawing of the owner's page context, or null.
  CDrawing* GetDrawing() const;
  // The undo list when it records and the owner has a page context.
  CUndoList* GetRecordingUndoList() const;
  // Announces a cell to the page context (when there is one) with the owner.
  void AnnounceCell(CCell* cell);
  // Clears a formula through the owner, or directly without one.
  void ClearFormulaOf(CCell* cell, int recordUndo);

  // What a drag of the text box and a replacement of text keep from one
  // call to the next. Made by the first of them: a map holds thousands of
  // text blocks, and edits a few.
  struct CEditState {
    CDoublePoint dragSize;
    CDoublePoint dragOrigin;
    // The run ends AdjustRunsForReplace left once it had removed runs and
    // before it moved the ends: what undo of the replacement puts back.
    std::vector<int> endsBeforeAdjustChar;
    std::vector<int> endsBeforeAdjustPara;
  };
  CEditState& Edit() {
    if (m_Edit == nullptr) m_Edit = std::make_unique<CEditState>();
    return *m_Edit;
  }
  std::unique_ptr<CEditState> m_Edit;

  // The pieces Draw lays the text out into, as LayoutOver leaves them with
  // m_TextMin and m_TextMax, and m_Lines empty. On a measuring device they
  // are kept with everything they were made from and made again only when
  // any of it differs; elsewhere they go into local.
  const std::vector<CTextPiece>& PiecesForDrawing(const textmeasure::TextSpans& spans, const CString& text,
                                                  COutputDevice* device, std::vector<CTextPiece>& local);
  std::unique_ptr<CKeptTextLayout> m_KeptLayout;
};

// A text block's text-box points on its page, as TextToPage maps them, with
// the block's cells and the sines of its angles read once for many points.
// Holds what it read: made afresh after the block or its placement change.
class CTextToPage {
 public:
  explicit CTextToPage(const CTextBlock& block);
  CDoublePoint Map(CDoublePoint point) const;

 private:
  CDoublePoint m_Offset;
  double m_OriginX;
  double m_OriginY;
  CPointTransform m_Placement;
  bool m_Turns = false;
  bool m_PlacementTurns = false;
  double m_Cos = 1.0;
  double m_Sin = 0.0;
  double m_PlacementCos = 1.0;
  double m_PlacementSin = 0.0;
};

// Every byte of the LOGFONT zeroed; nothing for null.
void ZeroLogFont(LOGFONT* logFont);
// Whole pixels per millimetre at dpi, divided by 10.
double PixelsPerTenthMillimeter(double dpi);
