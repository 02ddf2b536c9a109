// Document Properties and the document's own commands: the sheet's four
// pages filled from the drawing and the print settings, and applied back in
// an order that recomputes shadows, layout, fit and views only as far as
// something changed.
#include <cmath>
#include <memory>
#include <new>
#include <tuple>
#include <utility>

#include "core/CMapPage.h"
#include "core/CUndoList.h"
#include "core/MeasureText.h"
#include "core/MeasureUnits.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "document/LoadText.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/CrtCompat.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/framework/CView.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"

namespace {

// Passes the document's settings through a modal sheet as one set of values. EditProperties fills
// the values, keeps a copy of them as shown, runs the sheet and, on OK, applies the result against
// that copy. The text readers leave the old value standing when a text cannot be used. Applying
// takes the drawing's settings first, up to the new scale and the view refresh, and the print
// settings after them; flags gather what changed, so that each costly recomputation runs at most
// once.
constexpr int kMinUndoDepth = 1;
// A depth outside 1 to 1000 is ignored, not moved to the nearer limit: 1001 leaves the old depth
// in force.
constexpr int kMaxUndoDepth = 1000;

void ShowOutOfMemory() { ShowPrompt(LoadText(IDS_OUT_OF_MEMORY), CString(), MB_OK | MB_ICONEXCLAMATION); }

// Looks only for a digit anywhere in the text; making sense of the rest is left to ParseMeasure.
bool HasDigit(const CString& text) {
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') return true;
  }
  return false;
}

// A length typed in unit; false, and value untouched, when the text holds
// no number or gives none that is finite.
bool ReadMeasure(CString text, int unit, double& value) {
  if (!HasDigit(text)) return false;
  const double read = ParseMeasure(text, unit);
  if (!std::isfinite(read)) return false;
  value = read;
  return true;
}

// A page side past the longest the program takes leaves the page as it was.
bool ReadPageSide(const CString& text, int unit, double& value) {
  // The side is read into a copy, because ReadMeasure has already stored its result by the time
  // the length limit is tested.
  double read = value;
  if (!ReadMeasure(text, unit, read) || std::fabs(read) > CDrawing::kMaxPageLength) return false;
  value = read;
  return true;
}

bool ReadNumber(const CString& text, double& value) {
  char* end = nullptr;
  const char* start = text;
  const double read = CrtStrtod(start, &end);
  // An unmoved end pointer means that no number was found. Text after the number is not looked at,
  // so "12 x" reads as 12, and a number too large for a double comes out infinite and is refused.
  if (end == start || !std::isfinite(read)) return false;
  value = read;
  return true;
}

}  // namespace

void CPlexarDoc::FillPropertyValues(CDocumentPropertyValues& values, double pageWidth, double pageHeight) {
  values.author = m_Drawing.GetAuthor();
  values.company = m_Drawing.GetCompany();
  values.description = m_Drawing.GetDescription();
  values.subject = m_Drawing.GetSubject();
  values.title = m_Drawing.GetTitle();

  const int baseUnit = BaseMeasureUnit(m_Drawing.GetMeasureUnit());
  values.orientation = m_Drawing.PageOrientation;
  values.sizeKind = m_Drawing.PageSizeType;
  values.paperIndex = m_Drawing.GetPageSizeIndex();
  values.widthText = FormatMeasure(pageWidth, baseUnit, true);
  values.heightText = FormatMeasure(pageHeight, baseUnit, true);
  // In orientation 2 the two texts trade places: a page passed in as 300 wide and 200 high shows
  // 200 as its width and 300 as its height. ApplyPropertyValues undoes this when it reads them.
  if (values.orientation == 2) std::swap(values.widthText, values.heightText);

  values.undoDepthText.Format("%d", m_Drawing.GetUndoList()->GetUndoDepth());
  int snap = 0;
  CrtTryDoubleToInt(m_Drawing.SnapSettings, &snap);
  values.snapText.Format("%d", snap);
  values.unit = m_Drawing.GetMeasureUnit();
  values.shadowRightText = FormatMeasure(m_Drawing.ShadowOffsetX, baseUnit, true);
  values.shadowDownText = FormatMeasure(m_Drawing.ShadowOffsetY, baseUnit, true);
  values.background = m_BackgroundColor;

  values.placement = m_PrintSettings.placementMethod;
  values.justification = m_PrintSettings.justification;
  values.printOrientation = m_PrintSettings.orientation;
  values.printSizeMode = m_Drawing.PrintSize;
  values.fitToIndex = m_Drawing.m_PrintSizeCount;
  values.cuttingMarks = m_PrintSettings.cuttingMarks;
  values.margin = m_PrintSettings.margin;
  CSize paper;
  GetPageMetrics(nullptr, &paper, nullptr, nullptr, FALSE, 1.0);
  values.smallestMargin = 0;
  // Half the shorter side, as two equal margins of that size would use up the whole sheet there:
  // paper of 210 by 297 gives 105. The shorter side is the same whichever way the sheet is turned,
  // so the printer's own orientation serves.
  values.largestMargin = (paper.cx < paper.cy ? paper.cx : paper.cy) / 2;
}

// values holds what the sheet returned and shown what it was filled with. The flags are set only
// where a setting really differs, and they decide which of the later steps run.
void CPlexarDoc::ApplyPropertyValues(CDocumentPropertyValues& values, const CDocumentPropertyValues& shown) {
  bool shadows = false;
  bool layout = false;
  bool scale = false;
  bool fit = false;
  bool print = false;

  CUndoList* undo = m_Drawing.GetUndoList();
  const int depth = CrtAtoi(values.undoDepthText);
  if (depth >= kMinUndoDepth && depth <= kMaxUndoDepth) {
    // A smaller depth keeps the newest steps.
    undo->SetUndoDepth(depth);
    undo->TrimToDepth();
  }
  // A text without a usable number leaves the snap setting as it was.
  ReadNumber(values.snapText, m_Drawing.SnapSettings);

  m_Drawing.SetAuthor(values.author);
  m_Drawing.SetCompany(values.company);
  m_Drawing.SetDescription(values.description);
  m_Drawing.SetSubject(values.subject);
  m_Drawing.SetTitleProperty(values.title);

  if (values.unit != m_Drawing.GetMeasureUnit()) {
    m_Drawing.SetMeasureUnit(values.unit);
    // The document keeps its own copy of the unit, which has to change together with the
    // drawing's.
    m_MeasureUnit = values.unit;
    layout = true;
  }
  // Taken after the unit is stored, so that the texts below are read in the newly chosen unit.
  const int baseUnit = BaseMeasureUnit(m_Drawing.GetMeasureUnit());
  // A length is read back only when its text was edited: the shown text is
  // rounded, and reading it would move a value nobody touched.
  const bool unitKept = values.unit == shown.unit;
  // With a new unit, an unchanged text may stand for another length, so every text then counts as
  // edited.
  auto edited = [unitKept](const CString& text, const CString& before) { return !unitKept || text != before; };
  // The tuples hold pointers, so a write through offset reaches the drawing itself.
  for (auto [text, before, offset] :
       {std::tuple{&values.shadowRightText, &shown.shadowRightText, &m_Drawing.ShadowOffsetX},
        std::tuple{&values.shadowDownText, &shown.shadowDownText, &m_Drawing.ShadowOffsetY}}) {
    double read = *offset;
    // An edit that gives the same length, such as an added trailing zero, does not set off a
    // shadow pass.
    if (edited(*text, *before) && ReadMeasure(*text, baseUnit, read) && read != *offset) {
      *offset = read;
      shadows = true;
    }
  }

  if (values.orientation != m_Drawing.PageOrientation) {
    m_Drawing.PageOrientation = values.orientation;
    layout = true;
  }
  if (values.sizeKind != m_Drawing.PageSizeType) {
    m_Drawing.PageSizeType = values.sizeKind;
    layout = true;
  }
  if (values.paperIndex != m_Drawing.GetPageSizeIndex()) {
    m_Drawing.SetPageSizeIndex(values.paperIndex);
    layout = true;
  }
  const bool turned = values.orientation == 2;
  double width = m_Drawing.PageWidth;
  double height = m_Drawing.PageHeight;
  // Undoes the exchange made when the sheet was filled: in orientation 2 the page's width comes
  // from the height text.
  const CString& widthText = turned ? values.heightText : values.widthText;
  const CString& heightText = turned ? values.widthText : values.heightText;
  // Each side is read on its own; one that is refused keeps its present length while the other can
  // still change.
  if (edited(widthText, turned ? shown.heightText : shown.widthText)) ReadPageSide(widthText, baseUnit, width);
  if (edited(heightText, turned ? shown.widthText : shown.heightText)) ReadPageSide(heightText, baseUnit, height);
  if (width != m_Drawing.PageWidth || height != m_Drawing.PageHeight) {
    m_Drawing.PageWidth = width;
    m_Drawing.PageHeight = height;
    layout = true;
  }

  const double oldScale = m_Drawing.GetScale();
  // Runs after the unit, orientation, paper and sides are all stored. The scale on either side of
  // the call is compared, because any of these settings may have moved it.
  m_Drawing.UpdateScaleAndPageSize();
  if (m_Drawing.GetScale() != oldScale) {
    shadows = true;
    scale = true;
  }

  // Shadows come before the views are refreshed, so that the views do not draw from outdated
  // rectangles.
  if (shadows) RecomputeShadows();
  // A changed scale takes the place of the plain layout refresh, so the views are refreshed once
  // even when both flags are set.
  if (scale) {
    RefreshViewsAfterProperties(TRUE);
  } else if (layout) {
    RefreshViewsAfterProperties(FALSE);
  }
  // Every OK marks the document as modified, even when no value differs.
  SetModifiedFlag(TRUE);
  if (shadows || layout || scale) UpdateAllScrollBars();

  if (values.placement != m_PrintSettings.placementMethod ||
      values.justification != m_PrintSettings.justification) {
    m_PrintSettings.placementMethod = static_cast<BYTE>(values.placement);
    m_PrintSettings.justification = static_cast<BYTE>(values.justification);
    print = true;
  }
  if (values.printSizeMode != m_Drawing.PrintSize || values.fitToIndex != m_Drawing.m_PrintSizeCount) {
    m_Drawing.PrintSize = static_cast<BYTE>(values.printSizeMode);
    m_Drawing.m_PrintSizeCount = static_cast<BYTE>(values.fitToIndex);
    fit = print = true;
  }
  if (values.margin != m_PrintSettings.margin) {
    m_PrintSettings.margin = values.margin;
    fit = print = true;
  }
  m_PrintSettings.cuttingMarks = static_cast<BYTE>(values.cuttingMarks);
  if (values.printOrientation != m_PrintSettings.orientation) {
    m_PrintSettings.orientation = static_cast<BYTE>(values.printOrientation);
    fit = print = true;
  }
  if (values.background != m_BackgroundColor) {
    m_BackgroundColor = values.background;
    // A colour picked here ends the use of the default background.
    m_DefaultBackground = FALSE;
    print = true;
  }
  // Wherever fit is set, print is set too, so new fit scales are always followed by a redraw, and
  // they must be ready before it.
  if (fit) RecomputeFitScales();
  if (print) RedrawAllViews(FALSE, FALSE);
}

void CPlexarDoc::EditProperties(double pageWidth, double pageHeight) {
  IDocumentApplication* application = GetDocumentApplication();
  std::unique_ptr<IDocumentPropertiesSheet> sheet;
  // The application supplies the sheet; without an application, or when it returns none, the
  // command ends quietly.
  if (application != nullptr) sheet = application->CreatePropertiesSheet(LoadText(IDS_DOCUMENT_PROPERTIES), AfxGetMainWnd());
  if (!sheet) return;
  try {
    if (!sheet->BuildPages()) {
      ShowOutOfMemory();
      return;
    }
    sheet->HideApplyButton();
    CDocumentPropertyValues values;
    FillPropertyValues(values, pageWidth, pageHeight);
    // Copied before the sheet runs, since DoModal writes the edits into values.
    const CDocumentPropertyValues shown = values;
    const BYTE orientation = m_PrintSettings.orientation;
    if (sheet->DoModal(values) != IDOK) {
      // The print orientation can be changed while the sheet is open; leaving it by anything but
      // OK puts the old one back.
      m_PrintSettings.orientation = orientation;
      return;
    }
    ApplyPropertyValues(values, shown);
  } catch (CMemoryException&) {
    ShowOutOfMemory();
  } catch (std::bad_alloc&) {
    ShowOutOfMemory();
  }
}

void CPlexarDoc::RecomputeShadows() {
  for (int i = 0; i < m_Drawing.GetPageCount(); ++i) {
    CMapObject* root = m_Drawing.GetPage(i)->GetRootGroup();
    // A page without a root group has no shadow to compute and is passed over.
    if (root == nullptr) continue;
    root->ComputeShadowRect();
    root->UpdateHandleState();
  }
}

void CPlexarDoc::OnDeselectAll() { DeselectInViews(-1); }

void CPlexarDoc::OnUpdateDeselectAll(CCmdUI* cmdUI) {
  POSITION pos = GetFirstViewPosition();
  IDocMapView* first = pos != nullptr ? AsMapView(GetNextView(pos)) : nullptr;
  // The first view alone decides: the command stays disabled when that view is no map view or has
  // nothing selected, whatever other views hold.
  cmdUI->Enable(first != nullptr && first->GetSelectionCount() > 0 ? TRUE : FALSE);
}

void CPlexarDoc::OnUpdateUnlessEmbedded(CCmdUI* cmdUI) { cmdUI->Enable(IsEmbedded() ? FALSE : TRUE); }

