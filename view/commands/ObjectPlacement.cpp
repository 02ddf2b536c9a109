// The map view's commands that place the selected objects: flips, quarter
// turns and centring on the page; and the grid dialog with the Snap and
// Glue switches.
#include <memory>

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/MeasureText.h"
#include "core/MeasureUnits.h"
#include "document/CPlexarDoc.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/TransformUndoRecords.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "view/commands/GridPropertiesDialog.h"
#include "view/mapview/CPlexarView.h"

namespace {

// GetType is compared with this kind. Guides are passed over by the flips and Reverse Ends, and
// one guide in the selection greys those commands and the quarter turns.
constexpr int kObjectPlacementGuideKind = 4;
// The value of pi the quarter turns have always been computed with.
constexpr double kPi = 3.1415926535;
// How close to the window's edge the page centre may come before Centre
// Page scrolls it into view, in pixels.
constexpr int kCentreMargin = 4;

bool ObjectPlacementIsGuide(const CMapObject* object) { return object->GetType() == kObjectPlacementGuideKind; }

// Null entries are passed over. Because each entry is asked IsOrContains, an object inside a
// listed group counts as listed too.
bool HoldsOrIs(const CMapObjectArray& objects, const CMapObject* object) {
  for (int i = 0; i < objects.GetSize(); ++i)
    if (objects[i] != nullptr && objects[i]->IsOrContains(object)) return true;
  return false;
}

// A line glued at both ends to objects one of which moves with the list
// follows that object instead of moving itself.
bool FollowsListedObject(const CMapObject* object, const CMapObjectArray& objects) {
  // A line with a free end does not follow: it answers false here and is moved by the command like
  // any other object.
  if (object->Is2D() != 0 || object->m_pGluedBegin == nullptr || object->m_pGluedEnd == nullptr) return false;
  // One listed end is enough. Moving such a line as well would apply the change twice, once by
  // itself and once through its glue.
  return HoldsOrIs(objects, object->m_pGluedBegin) || HoldsOrIs(objects, object->m_pGluedEnd);
}

bool IsTopic(const CMapObject* object) { return object->IsBranchTopic(); }

// The rule the flips and turns share: not editing, something selected and
// every selected object passing the test.
template <class Test>
bool EverySelected(CPlexarView& view, Test test) {
  CSelectionList& selection = *view.GetSelection();
  // The empty selection needs its own test: the loop below would find no failing object and enable
  // the command with nothing to act on.
  if (view.IsEditingText() || selection.GetSize() == 0) return false;
  for (int i = 0; i < selection.GetSize(); ++i)
    if (!test(*selection[i])) return false;
  return true;
}

// The text of a grid spacing in the unit, and back.
CString SpacingText(double value, int unit) { return FormatMeasure(value, unit, false); }

}  // namespace

// ---- Flips ----

void CPlexarView::FlipSelection(BOOL horizontal) {
  CPlexarDoc* document = GetDocument();
  if (m_selection.GetSize() == 0 || document == nullptr) return;
  AfxBeginWaitCursor();
  // Taken once, before anything moves, so that the whole selection mirrors about one line. With
  // centre.x at 5, a pin at 2 lands on 8 and one at 8 lands on 2.
  const CDoublePoint centre = GetSelectionPinCentre(m_selection);
  CMapObjectArray objects;
  for (int i = 0; i < m_selection.GetSize(); ++i) objects.Add(m_selection[i]->m_pObject);
  // The undo step encloses the batch edit, and both are closed in reverse order below. The loop
  // skips objects with continue rather than returning, so the pairs stay balanced.
  document->BeginUndoStep();
  m_pPageContext->BeginBatchEdit(nullptr);
  for (int i = 0; i < objects.GetSize(); ++i) {
    CMapObject* object = objects[i];
    if (ObjectPlacementIsGuide(object) || object->IsHidden(3) != 0 || FollowsListedObject(object, objects)) continue;
    // The batch edit was opened on this view's page context, so an object bound to another context
    // is rebound before it changes.
    if (object->GetPageContext() != m_pPageContext) object->SetPageContext(m_pPageContext);
    // Each flip records its own undo action with the line it mirrors about.
    if (horizontal)
      object->FlipHorizontal(centre.x);
    else
      object->FlipVertical(centre.y);
  }
  m_pPageContext->EndBatchEdit();
  document->EndUndoStep();
  document->RedrawAllViews(FALSE, FALSE);
  AfxEndWaitCursor();
}

void CPlexarView::OnFlipHorizontal() {
  EndTextEdit(TRUE, TRUE);
  FlipSelection(TRUE);
}

void CPlexarView::OnFlipVertical() {
  EndTextEdit(TRUE, TRUE);
  FlipSelection(FALSE);
}

void CPlexarView::OnUpdateFlipHorizontal(CCmdUI* cmdUI) {
  // One locked object, guide or topic disables the command for the whole selection. FlipSelection
  // does not look at the locks itself, so a new caller has to test them first.
  cmdUI->Enable(EverySelected(*this, [](const CSelectionEntry& entry) {
    const CMapObject* object = entry.m_pObject;
    return !ObjectPlacementIsGuide(object) && (object->m_Protection & LockFlipX) == 0 && !IsTopic(object);
  }));
}

void CPlexarView::OnUpdateFlipVertical(CCmdUI* cmdUI) {
  cmdUI->Enable(EverySelected(*this, [](const CSelectionEntry& entry) {
    const CMapObject* object = entry.m_pObject;
    return !ObjectPlacementIsGuide(object) && (object->m_Protection & LockFlipY) == 0 && !IsTopic(object);
  }));
}

// ---- Reverse Ends ----

void CPlexarView::OnReverseEnds() {
  EndTextEdit(TRUE, TRUE);
  CPlexarDoc* document = GetDocument();
  if (m_selection.GetSize() == 0 || document == nullptr) return;
  CMapObjectArray objects;
  for (int i = 0; i < m_selection.GetSize(); ++i) objects.Add(m_selection[i]->m_pObject);
  document->BeginUndoStep();
  m_pPageContext->BeginBatchEdit(nullptr);
  for (int i = 0; i < objects.GetSize(); ++i) {
    CMapObject* object = objects[i];
    // Only lines have ends to swap. Unlike the flips, this does not pass over lines that are glued
    // to other selected objects.
    if (ObjectPlacementIsGuide(object) || object->Is2D() != 0) continue;
    if (object->GetPageContext() != m_pPageContext) object->SetPageContext(m_pPageContext);
    // Each swap records its own undo action, which swaps back.
    object->SwapEnds();
  }
  m_pPageContext->EndBatchEdit();
  document->EndUndoStep();
  document->RedrawAllViews(FALSE, FALSE);
}

void CPlexarView::OnUpdateReverseEnds(CCmdUI* cmdUI) {
  cmdUI->Enable(EverySelected(*this, [](const CSelectionEntry& entry) {
    const CMapObject* object = entry.m_pObject;
    // A swap changes both ends, so a lock on either one is enough to disable the command.
    return !ObjectPlacementIsGuide(object) && object->Is2D() == 0 && (object->m_Protection & (LockBegin | LockEnd)) == 0;
  }));
}

// ---- Quarter turns ----

double CPlexarView::GetQuarterTurn() {
  // Each mirroring reverses the sense of a turn, and two cancel out. With signs -1 and 1 the
  // product is -1; a true FlipX makes it 1 again, and the answer is about +1.5708. Without a root
  // group the sign stays 1.
  int sign = 1;
  if (m_pRootGroup != nullptr) {
    const CPointTransform& frame = m_pRootGroup->m_WorldTransform;
    sign = frame.m_signX * frame.m_signY;
    if (m_pRootGroup->m_Cells.FlipX.IsTrue()) sign = -sign;
    if (m_pRootGroup->m_Cells.FlipY.IsTrue()) sign = -sign;
  }
  return sign * kPi / 2.0;
}

// Collects the selection, then leaves the turning to the overload that takes a centre and a list.
// With ownStep false no undo step is opened here, so the record joins whatever step the caller has
// open.
void CPlexarView::RotateSelection(double angle, BOOL ownStep) {
  CPlexarDoc* document = GetDocument();
  if (m_selection.GetSize() == 0 || document == nullptr) return;
  AfxBeginWaitCursor();
  CMapObjectArray objects;
  for (int i = 0; i < m_selection.GetSize(); ++i) {
    CMapObject* object = m_selection[i]->m_pObject;
    if (object->GetPageContext() != m_pPageContext) object->SetPageContext(m_pPageContext);
    objects.Add(object);
  }
  if (ownStep) document->BeginUndoStep();
  // The centre is read before the turn, and the same value goes into the undo record, so that
  // undoing turns about the same point even if the selection's own centre has shifted.
  const CDoublePoint centre = GetSelectionPinCentre(m_selection);
  RotateSelection(angle, centre, &objects);
  RecordRotateUndo(angle, centre, &objects);
  if (ownStep) document->EndUndoStep();
  AfxEndWaitCursor();
  document->RedrawAllViews(FALSE, FALSE);
}

void CPlexarView::OnRotateLeft() {
  EndTextEdit(TRUE, TRUE);
  // Left is the negated quarter turn. The sign for a mirrored root group is already in
  // GetQuarterTurn, so both commands must go through it to stay opposite.
  RotateSelection(-GetQuarterTurn(), TRUE);
}

void CPlexarView::OnRotateRight() {
  EndTextEdit(TRUE, TRUE);
  RotateSelection(GetQuarterTurn(), TRUE);
}

void CPlexarView::OnUpdateRotate(CCmdUI* cmdUI) {
  cmdUI->Enable(EverySelected(*this, [](const CSelectionEntry& entry) {
    const CMapObject* object = entry.m_pObject;
    // The entry's focus has to be the object itself; an entry whose focus is on something else
    // disables the turn.
    return !ObjectPlacementIsGuide(object) && entry.m_pFocus == object && (object->m_Protection & LockRotate) == 0 &&
           !IsTopic(object);
  }));
}

// ---- Centre Page ----

void CPlexarView::CentreObjectsOnPage(CMapObjectArray& objects) {
  // Runs from the end because RemoveAt shifts the later entries down. The caller's own array is
  // shortened, and the lines removed here do not count towards the bounds measured next.
  for (int i = objects.GetSize() - 1; i >= 0; --i)
    if (objects[i] == nullptr || FollowsListedObject(objects[i], objects)) objects.RemoveAt(i);
  CDoublePoint centre;
  // Returns before the batch edit is opened, so there is nothing to close here; the undo step
  // belongs to the caller, which ends it.
  if (GetListBounds(objects, centre) == 0) return;
  CDoublePoint pageCentre;
  m_pPageContext->GetPageCentre(&pageCentre);
  // With the page centre at (5, 4) and the objects' centre at (2, 6) the offset is (3, -2), and
  // the undo records below hold (-3, 2).
  const CDoublePoint offset(pageCentre.x - centre.x, pageCentre.y - centre.y);

  CPointMoveArray moves;
  m_pPageContext->BeginBatchEdit(nullptr);
  for (int i = 0; i < objects.GetSize(); ++i) {
    CMapObject* object = objects[i];
    if (object->Is2D() != 0) {
      object->MoveWithSet(offset, &objects);
    } else {
      // A line keeps its glue: only its ends move, each recorded as it was.
      CDoubleCell* ends[] = {&object->LineEnds().BeginX, &object->LineEnds().BeginY, &object->LineEnds().EndX,
                             &object->LineEnds().EndY};
      // Has to come before MoveByOffset, which overwrites the values that undo needs.
      for (CDoubleCell* cell : ends) object->RecordCellUndo(cell);
      // Called while the line is still at its old place, so that the area it leaves is repainted.
      object->InvalidateArea();
      // Both ends move, whatever end a hit test last marked.
      const int hit = object->m_HitIndex;
      object->m_HitIndex = -1;
      object->MoveByOffset(offset.x, offset.y);
      object->m_HitIndex = hit;
      // The changes are reported only after the move, when all four cells hold their new values.
      for (CDoubleCell* cell : ends) {
        object->MarkCellChanged(cell);
        m_pPageContext->CellChanged(cell, object);
      }
    }
    for (int row = 0; row < object->GetControlRowCount(); ++row) {
      const CControlRow* control = object->GetControlRow(row);
      // The entry refers to its object by position in the list, so the list must keep its order
      // and size until MoveConnectorPoints has used the moves.
      moves.Add(CPointMove{i, row, control->X.GetValue(), control->Y.GetValue()});
    }
  }
  m_pPageContext->EndBatchEdit();
  MoveConnectorPoints(moves, objects);

  if (CPlexarDoc* document = GetDocument()) {
    for (int i = 0; i < objects.GetSize(); ++i) {
      CMapObject* object = objects[i];
      // A line's move is taken back by the records of its ends.
      if (object->Is2D() == 0) continue;
      // The record holds the opposite offset, so applying it moves the object back.
      auto record = std::make_unique<CMoveUndoRecord>();
      record->m_ObjectHandle = object->GetHandle();
      record->m_Dx = -offset.x;
      record->m_Dy = -offset.y;
      document->AddUndoAction(std::make_unique<CUndoAction>(UndoMoveBy, object, std::move(record)));
    }
  }

  CPoint device = m_pPageContext->PageToDevicePoint(pageCentre);
  CRect client;
  GetClientRect(&client);
  // Shrinks the rectangle on every side. In a client area 800 pixels wide, x from 4 to 795 counts
  // as visible, so a page centre at x 2 asks for a scroll.
  client.DeflateRect(kCentreMargin, kCentreMargin);
  if (!client.PtInRect(device) && CalcScrollToShow(device, nullptr) != 0) {
    ScrollTo(device.x, device.y, m_pTextEditor);
    UpdateScrollBars();
  }
}

void CPlexarView::OnCentrePage() {
  EndTextEdit(TRUE, TRUE);
  CPlexarDoc* document = GetDocument();
  if (m_selection.GetSize() == 0 || document == nullptr) return;
  AfxBeginWaitCursor();
  CMapObjectArray objects;
  for (int i = 0; i < m_selection.GetSize(); ++i) objects.Add(m_selection[i]->m_pObject);
  document->BeginUndoStep();
  CentreObjectsOnPage(objects);
  document->RedrawAllViews(FALSE, FALSE);
  document->EndUndoStep();
  AfxEndWaitCursor();
}

void CPlexarView::OnUpdateCentrePage(CCmdUI* cmdUI) {
  // Only shape editing and an empty selection disable this command; the kinds and locks of the
  // objects are not tested, unlike for the flips and turns.
  cmdUI->Enable(m_pEditedShape == nullptr && m_selection.GetSize() > 0);
}

// ---- Grid, Snap and Glue ----

void CPlexarView::OnGridProperties() {
  // Null until SetGridPropertiesDialog has registered a dialog; the command then does nothing.
  IGridPropertiesDialog* dialog = GetGridPropertiesDialog();
  CPlexarDoc* document = GetDocument();
  if (dialog == nullptr || document == nullptr) return;
  const CDrawing& drawing = document->m_Drawing;
  // The same unit formats the spacings for the dialog and parses them afterwards, so a number is
  // read back in the unit it was shown in.
  const int unit = BaseMeasureUnit(drawing.GetMeasureUnit());
  CGridSettings settings;
  settings.horizontal = SpacingText(m_rulerValues[0], unit);
  settings.vertical = SpacingText(m_rulerValues[1], unit);
  settings.unit = unit;
  // The switches are stored by position: 0 and 1 are the horizontal and vertical subdivisions, 2
  // is non-fixed and 3 is fixed. The block after the dialog must use the same positions.
  settings.fixed = m_gridSwitches[3];
  settings.nonFixed = m_gridSwitches[2];
  settings.horizontalSubdivision = m_gridSwitches[0];
  settings.verticalSubdivision = m_gridSwitches[1];
  settings.drawingScale = drawing.GetScale();
  // The dialog works on a copy, so leaving it without OK keeps the view's spacings and switches as
  // they were.
  if (dialog->Run(this, settings) != IDOK) return;
  m_rulerValues[0] = ParseMeasure(settings.horizontal, unit);
  m_rulerValues[1] = ParseMeasure(settings.vertical, unit);
  m_gridSwitches[3] = settings.fixed;
  m_gridSwitches[2] = settings.nonFixed;
  m_gridSwitches[0] = settings.horizontalSubdivision;
  m_gridSwitches[1] = settings.verticalSubdivision;
  InvalidateView();
}

// Any nonzero value counts as on and becomes 0; only 0 becomes 1.
void CPlexarView::OnSnapOnOff() { m_snapOptions[0] = m_snapOptions[0] != 0 ? 0 : 1; }

void CPlexarView::OnUpdateSnapOnOff(CCmdUI* cmdUI) {
  cmdUI->Enable(TRUE);
  cmdUI->SetCheck(m_snapOptions[0] != 0 ? 1 : 0);
}

// This switch is kept in the page context, whereas the Snap switch is kept in the view itself.
void CPlexarView::OnGlueOnOff() { m_pPageContext->m_GlueOn = m_pPageContext->m_GlueOn != 0 ? 0 : 1; }

void CPlexarView::OnUpdateGlueOnOff(CCmdUI* cmdUI) {
  cmdUI->Enable(TRUE);
  cmdUI->SetCheck(m_pPageContext->m_GlueOn != 0 ? 1 : 0);
}

namespace {
// Not owned: nothing here deletes it, so whoever registers a dialog must keep it alive until it is
// replaced or set to null.
IGridPropertiesDialog* g_gridPropertiesDialog = nullptr;
}  // namespace

IGridPropertiesDialog* GetGridPropertiesDialog() { return g_gridPropertiesDialog; }
void SetGridPropertiesDialog(IGridPropertiesDialog* dialog) { g_gridPropertiesDialog = dialog; }
