// The status bar's read-out of the pointer and the selection.
#include <cmath>

#include "app/controls/CMainStatusBar.h"
#include "app/controls/PlexarApplication.h"
#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/MeasureText.h"
#include "document/CPlexarDoc.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/CrtCompat.h"
#include "resources/resource.h"
#include "view/mapview/CPlexarView.h"

namespace {

// The view converts and shows angles with this value of pi, not the full
// constant, so that the digits match what the rest of the view computes.
constexpr double kViewPi = 3.1415926535;
// The degree sign of the ANSI page; the toolkit boundary shows it as "°".
constexpr char kDegreeSign = static_cast<char>(0xB0);

// Brought into (-180, 180]. fmod keeps the reduction finite for any cell
// value: a huge angle would otherwise take billions of 360-degree steps,
// and an infinite one would never end. Non-finite values are shown as they
// are.
double IntoShownRange(double degrees) {
  if (!std::isfinite(degrees)) return degrees;
  degrees = std::fmod(degrees, 360.0);
  if (degrees > 180.0) degrees -= 360.0;
  if (degrees <= -180.0) degrees += 360.0;
  return degrees;
}

CString FormatDegrees(double degrees) { return CString(CrtFormat("%.1f%c ", degrees, kDegreeSign)); }

CString FormatAngle(double radians) { return FormatDegrees(IntoShownRange(radians * 180.0 / kViewPi)); }

CString Text(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// A line has no Angle of its own: its direction, turned half round when it
// is flipped.
double AngleOf(CMapObject* object) {
  CShapeCellBlock& cells = *object->GetTransformCells();
  if (object->Is2D() != 0) return cells.Angle.GetValue();
  const double flip = cells.FlipX.IsTrue() ? 1.0 : 0.0;
  return std::atan2(object->PeekLineEnds().EndY.GetValue() - object->PeekLineEnds().BeginY.GetValue(),
                    object->PeekLineEnds().EndX.GetValue() - object->PeekLineEnds().BeginX.GetValue()) +
         kViewPi * flip;
}

CTextBlock* TextBlockOf(CMapObject* object) {
  return object != nullptr ? dynamic_cast<CTextBlock*>(object->GetTextBlock(0)) : nullptr;
}

double TextAngleOf(const CTextBlock& block) { return block.TextAngle.GetValue() + block.m_Placement.m_angle; }

}  // namespace

void CPlexarView::UpdateStatusBar() {
  CPlexarDoc* document = GetDocument();
  const int unit = document != nullptr ? document->m_Drawing.GetMeasureUnit() : 0;
  auto length = [unit](double value) { return FormatMeasure(value, unit, false); };
  auto sizeText = [&](double width, double height) {
    return Text(IDS_STATUS_WIDTH) + length(width) + "," + Text(IDS_STATUS_HEIGHT) + length(height) + " ";
  };

  CString selectionText = "    ";
  CString pointerText = "    ";
  const int dragMode = m_pPageContext->GetDragMode();
  bool described = true;
  switch (dragMode) {
    case 3:
    case 6:
    case 15:
    case 26:
    case 30:
    case 31:
    case 43:
      // Each distance is cut to whole tenths of a millimetre before its
      // sign goes, so a drag of -12.7 reads as 12.
      selectionText = sizeText(std::fabs(std::trunc(m_ptDragCur.x - m_ptDragStart.x)),
                               std::fabs(std::trunc(m_ptDragCur.y - m_ptDragStart.y)));
      break;
    case 11:
    case 20:
      if (m_pHitObject != nullptr) selectionText = Text(IDS_STATUS_ANGLE) + FormatAngle(AngleOf(m_pHitObject));
      break;
    case 21:
      // A turn of the whole selection is shown as far as it has gone.
      selectionText = Text(IDS_STATUS_ANGLE) + FormatDegrees(m_dRotation * 180.0 / kViewPi);
      break;
    case 22:
      if (CTextBlock* block = TextBlockOf(m_pHitObject))
        selectionText = Text(IDS_STATUS_ANGLE) + FormatAngle(TextAngleOf(*block));
      break;
    case 24:
      if (m_pHitObject != nullptr)
        selectionText =
            sizeText(m_pHitObject->PeekExtras().m_DragFrameWidth, m_pHitObject->PeekExtras().m_DragFrameHeight);
      break;
    case 25:
      if (CTextBlock* block = TextBlockOf(m_pHitObject))
        selectionText = sizeText(block->GetDragSize().x, block->GetDragSize().y);
      break;
    default: described = false; break;
  }

  CSelectionEntry* first = m_selection.GetEntry(0);
  if (!described && first != nullptr) {
    CMapObject* focus = first->m_pFocus != nullptr ? first->m_pFocus : first->m_pObject;
    const int kind = focus->GetType();
    CTextBlock* block = TextBlockOf(focus);
    const bool textTool = m_pPageContext->m_Tool == ToolTextBox;
    if ((kind == 2 || kind == 5) && textTool && block != nullptr) {
      selectionText = Text(IDS_STATUS_WIDTH) + length(block->GetTextWidth()) + "," + Text(IDS_STATUS_HEIGHT) +
                      length(block->GetTextHeight()) + "," + Text(IDS_STATUS_ANGLE) +
                      FormatAngle(TextAngleOf(*block));
    } else if (kind == 1 || kind == 2 || kind == 3 || kind == 5) {
      CShapeCellBlock& cells = *focus->GetTransformCells();
      selectionText = Text(IDS_STATUS_WIDTH) + length(cells.Width.GetValue()) + "," + Text(IDS_STATUS_HEIGHT) +
                      length(cells.Height.GetValue()) + "," + Text(IDS_STATUS_ANGLE) + FormatAngle(AngleOf(focus));
    } else if (kind == 4) {
      // A guide has a position only; OriginX and OriginY hold its pin.
      CShapeCellBlock& cells = *focus->GetTransformCells();
      selectionText = focus->IsHorizontalGuide() != 0 ? Text(IDS_STATUS_Y) + length(cells.OriginY.GetValue()) + " "
                                                      : Text(IDS_STATUS_X) + length(cells.OriginX.GetValue()) + " ";
    }
  }

  pointerText = Text(IDS_STATUS_MOUSE) + "[ " + length(m_ptPointer.x) + ", " + length(m_ptPointer.y) + " ]";

  IPlexarApplication* application = GetPlexarApplication();
  CMainStatusBar* bar = application != nullptr ? application->GetStatusBar() : nullptr;
  if (bar != nullptr) bar->SetPositionTexts(selectionText, pointerText);
}
