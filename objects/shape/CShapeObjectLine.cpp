// The one-dimensional line shape: a shape whose size, angle and pin follow
// its two ends by formula.
#include "objects/shape/CShapeObject.h"

#include <memory>

#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "geometry/CSegmentRow.h"
#include "geometry/CStartRow.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/shape/CTextBlock.h"
#include "objects/shape/ShapeEditState.h"

using topic_formulas::SetUnlessGuarded;
using topic_formulas::WriteFormula;

// Builds a line from two world points: the ends become plain cell values, and size, angle and pin
// are formulas over them. Those formulas are evaluated straight away because the local pin, the
// frame and the single geometry row built further down read their results.
CShapeObject::CShapeObject(CMapObject* parent, CDoublePoint begin, CDoublePoint end) {
  InstallShapeEditState();
  m_ShowText.SetValue(0);
  AssignPageContext(parent != nullptr ? parent->GetPageContext() : nullptr);
  // Needs the context assigned just above; without a parent there is no page to ask and no new id
  // is drawn.
  if (CMapPage* page = m_pPageContext != nullptr ? m_pPageContext->GetCurrentPage() : nullptr)
    m_ObjectId = page->NewObjectId();
  m_pGroup = parent;
  SetExtra(&CMapObjectExtras::m_ArchiveWord1, -1);

  // The end cells hold coordinates in the parent's local space; without a parent the points are
  // stored as given.
  if (parent != nullptr) {
    parent->WorldToLocal(&begin, begin);
    parent->WorldToLocal(&end, end);
  }
  SetUnlessGuarded(LineEnds().BeginX, begin.x);
  SetUnlessGuarded(LineEnds().BeginY, begin.y);
  SetUnlessGuarded(LineEnds().EndX, end.x);
  SetUnlessGuarded(LineEnds().EndY, end.y);

  LineEnds().ConnectBegin.SetLinkedCell(nullptr);
  LineEnds().ConnectBeginY.SetLinkedCell(nullptr);
  LineEnds().ConnectEnd.SetLinkedCell(nullptr);
  LineEnds().ConnectEndY.SetLinkedCell(nullptr);
  m_ConnectTypeBegin = 0;
  m_ConnectTypeEnd = 0;
  m_pGluedBegin = nullptr;
  m_pGluedEnd = nullptr;

  // Ends (1,1) and (4,5) give width 5, angle atan2(4;3), about 0.927 radians, and pin (2.5,3).
  WriteFormula(this, m_Cells.Width, "_HYP(EndX-BeginX;EndY-BeginY)");
  WriteFormula(this, m_Cells.Angle, "FlipX*_PI()+_ATAN2(EndY-BeginY;EndX-BeginX)");
  WriteFormula(this, m_Cells.OriginX, "(BeginX+EndX)/2");
  WriteFormula(this, m_Cells.OriginY, "(BeginY+EndY)/2");
  SetUnlessGuarded(m_Cells.Height, 1.0);
  m_Cells.Width.ForceEvaluate();
  m_Cells.Angle.ForceEvaluate();
  m_Cells.OriginX.ForceEvaluate();
  m_Cells.OriginY.ForceEvaluate();

  m_Cells.LocPinX.SetScaledReference(&m_Cells.Width, 0.5);
  m_Cells.LocPinY.SetScaledReference(&m_Cells.Height, 0.5);
  m_Cells.LocPinX.ForceEvaluate();
  m_Cells.LocPinY.ForceEvaluate();
  ResetChildOffset();

  // Must exist before SetWorldTransform, which writes the block's placement.
  m_TextBlock = new CTextBlock(this, TRUE);

  // The parent's page placement; SetWorldTransform also places the text.
  const CPointTransform frame = FrameOfGroup(parent);
  SetWorldTransform(&frame);
  m_TextBlock->m_Placement = GetLocalFrame();

  SetShowText(1);
  SetGeometryEditMode(9);
  Reset();
  // While this is 0, FitFrameToContent returns before clearing the size and pin formulas, so the
  // box keeps following the ends.
  m_Is2D = 0;
  m_ConnectTypeBegin = 0;
  m_ConnectTypeEnd = 0;

  auto section = std::make_unique<CGeometrySection>(this);
  auto start = std::make_unique<CStartRow>(this, 0, section.get(), 0);
  SetUnlessGuarded(start->X, 0.0);
  SetUnlessGuarded(start->Y, 0.5);
  auto line = std::make_unique<CSegmentRow>(this, 1, section.get(), 0, RowLineTo);
  SetUnlessGuarded(line->X, m_Cells.Width.GetValue());
  SetUnlessGuarded(line->Y, 0.5);
  // The factors run the row from (0,0.5) to (5,0.5) for width 5 and height 1, through the local
  // pin at (2.5,0.5).
  start->X.SetScaledReference(&m_Cells.Width, 0.0);
  start->Y.SetScaledReference(&m_Cells.Height, 0.5);
  line->X.SetScaledReference(&m_Cells.Width, 1.0);
  line->Y.SetScaledReference(&m_Cells.Height, 0.5);
  section->AddRow(start.release());
  // Taken before release() empties the pointer; the section holds the row afterwards.
  m_LastRow = line.get();
  section->AddRow(line.release());
  m_Sections.Add(section.release());

  m_HitIndex = -1;
  m_CurrentSection = -1;
  m_Protection |= LockHeight;
  m_TypeWord &= ~ShowAlignBox;
}
