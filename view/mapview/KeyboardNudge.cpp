// Arrow keys move or turn the selection; one nudge is one undo step.
#include <cmath>
#include <memory>

#include "core/CPageContext.h"
#include "document/CPlexarDoc.h"
#include "document/SelectionUndoRecords.h"
#include "objects/shape/CTextBlock.h"
#include "platform/ui/Input.h"
#include "platform/ui/VirtualKeys.h"
#include "view/mapview/CPlexarView.h"

namespace {

// Runs keyboard moves and turns as a small state machine held in the view's m_nNudgeState. The
// first arrow press leaves kIdle: Control with Left or Right starts a rotation, while other arrow
// presses move selected points, move objects if Shift is held, or pass to topic navigation. Key
// repeats continue the current state inside the undo step opened at the start, and turns add up in
// m_dRotation. Releasing a key runs EndKeyboardNudge, which records the total, closes the step and
// returns to idle.
constexpr BYTE kLeftShiftScanCode = 0x2A;
constexpr int kToolEditText = 2;
constexpr int kToolTextBox = 3;
constexpr int kTextTurnUndo = 12;
constexpr int kMoveUndo = 42;
constexpr int kTextMoveUndo = 43;
// Degrees and radians convert with this value of pi.
constexpr double kPi = 3.1415926535;

enum NudgeState : BYTE { kIdle = 0, kObjectNudge = 1, kRotation = 2, kPointNudge = 3 };

// The high bit of GetKeyState tells whether the key is down; the low bit is only its toggle state.
bool IsHeld(int key) { return (::GetKeyState(key) & 0x8000) != 0; }
// The four arrow codes are consecutive, so key - VK_LEFT numbers the directions: 0 left, 1 up, 2
// right, 3 down.
bool IsArrow(UINT key) { return key >= VK_LEFT && key <= VK_DOWN; }

CTextBlock* TextBlockOf(CMapObject* object) {
  return object != nullptr ? dynamic_cast<CTextBlock*>(object->GetTextBlock(0)) : nullptr;
}

// The next whole degree below (or above) an angle in degrees; from a whole
// degree, the one before (or after) it. Angles that went through radians
// miss a whole degree by rounding noise only, and count as whole.
double NextWholeDegree(double degrees, bool above) {
  const double nearest = std::round(degrees);
  // Without this test, 29.9999999999 degrees would go up to 30, a turn nobody could see; it now
  // goes to 31. An angle of 30.4 goes to 31 or 30.
  if (std::fabs(degrees - nearest) < 1e-6) return above ? nearest + 1.0 : nearest - 1.0;
  return above ? std::ceil(degrees) : std::floor(degrees);
}

// Text edits pass null for objects, which leaves the record's list empty.
std::unique_ptr<CUndoAction> MakeEditAction(int code, CMapObject* target, const CDoublePoint& point, double angle,
                                            const CMapObjectArray* objects) {
  auto record = std::make_unique<CSelectionEditUndoRecord>();
  record->m_Point = point;
  record->m_Angle = angle;
  for (int i = 0; objects != nullptr && i < objects->GetSize(); ++i) record->m_Objects.Add(objects->GetAt(i));
  return std::make_unique<CUndoAction>(code, target, std::move(record));
}

// One turn of the keyboard rotation: the text target's block, or the
// selection.
void TurnStep(CPlexarView& view, double step) {
  // m_pHitObject decides what turns. StartRotation sets it only for a text target and clears it
  // otherwise, so a leftover from a drag cannot be turned by mistake.
  if (CTextBlock* block = TextBlockOf(view.m_pHitObject)) {
    view.m_pPageContext->BeginBatchEdit(nullptr);
    block->Rotate(step, view.m_ptRotationCentre);
    view.m_pPageContext->EndBatchEdit();
  } else {
    view.RotateSelection(step, view.m_ptRotationCentre, nullptr);
  }
  view.RefreshPageViews();
}

void StartRotation(CPlexarView& view, UINT key) {
  view.m_dRotation = 0.0;
  if (key != VK_LEFT && key != VK_RIGHT) return;
  int first = -1;
  // All the early returns come before BeginUndoStep, so a press that starts nothing leaves the
  // state idle and no step open.
  if (view.CountSelectedNonGuides(&first) == 0 || first < 0) return;
  CMapObject* object = view.m_selection[first]->m_pObject;
  view.m_nNudgeState = kRotation;
  view.m_nNudgeDirection = static_cast<BYTE>(key - VK_LEFT);
  view.GetDocument()->BeginUndoStep();

  const int tool = view.m_pPageContext->m_Tool;
  CTextBlock* block = tool == kToolEditText || tool == kToolTextBox ? TextBlockOf(object) : nullptr;
  double reference;
  if (block != nullptr) {
    view.m_pHitObject = object;
    block->GetAnchorPoint(&view.m_ptRotationCentre);
    reference = block->TextAngle.GetValue();
  } else {
    view.m_pHitObject = nullptr;
    view.m_ptRotationCentre = view.GetSelectionPinCentre(view.m_selection);
    // The first object that is not a guide gives the reference angle, and the whole selection
    // turns by the step worked out from it.
    reference = object->m_Cells.Angle.GetValue();
  }
  double step;
  if (IsHeld(VK_SHIFT)) {
    // A tenth of a degree in radians, negative for Left, without going to a whole degree first.
    step = key == VK_LEFT ? kPi / -1800.0 : kPi / 1800.0;
  } else {
    // The first press brings the object to the neighbouring whole degree.
    const double target = NextWholeDegree(reference * 180.0 / kPi, key == VK_RIGHT);
    // From 30.4 degrees, Right gives a target of 31 and a step of 0.6 degrees, converted to
    // radians.
    step = target * kPi / 180.0 - reference;
  }
  view.m_dRotation = step;
  TurnStep(view, step);
}

void ContinueRotation(CPlexarView& view, UINT key) {
  double step;
  if (key == VK_LEFT) {
    step = -1.0;
    view.m_nNudgeDirection = 0;
  } else if (key == VK_RIGHT) {
    step = 1.0;
    view.m_nNudgeDirection = 2;
  } else {
    // Up and Down keep turning the way of the last Left or Right: direction 2 gives +1, direction
    // 0 gives -1.
    step = view.m_nNudgeDirection != 0 ? 1.0 : -1.0;
  }
  step = step * kPi / 180.0;
  // One degree becomes a tenth while Shift is held, tested anew at each repeat, so the step size
  // can change during one rotation.
  if (IsHeld(VK_SHIFT)) step *= 0.1;
  view.m_dRotation += step;
  TurnStep(view, step);
}

void StartNudge(CPlexarView& view, UINT key) {
  CPlexarDoc* document = view.GetDocument();
  view.m_ptNudgeOffset = CDoublePoint();
  for (int i = 0; i < view.m_selection.GetSize(); ++i) {
    // One entry with a point kind other than -1 is enough to make the whole nudge a point nudge.
    if (view.m_selection[i]->m_nPointKind == -1) continue;
    view.m_nNudgeState = kPointNudge;
    document->BeginUndoStep();
    view.m_nNudgeDirection = static_cast<BYTE>(key - VK_LEFT);
    view.m_dRotation = 0.0;
    // The second argument is 1 for the first press and 0 for repeats, as with NudgeObjectsStep.
    view.NudgeSelectedPoints(view.m_nNudgeDirection, 1);
    return;
  }

  // The drag code leaves its target in the same member: only the text
  // tools make a text target here.
  view.m_pHitObject = nullptr;
  view.m_nudgeObjects.RemoveAll();
  const int tool = view.m_pPageContext->m_Tool;
  if (tool == kToolEditText || tool == kToolTextBox) {
    // Entry 0 exists, because NudgeSelection returns early on an empty selection.
    CMapObject* object = view.m_selection[0]->m_pObject;
    if (TextBlockOf(object) != nullptr) view.m_pHitObject = object;
  } else {
    for (int i = 0; i < view.m_selection.GetSize(); ++i) view.m_nudgeObjects.Add(view.m_selection[i]->m_pObject);
  }
  // Walks backwards, since RemoveAt shifts the later entries down and a forward loop would skip
  // one.
  for (int i = view.m_nudgeObjects.GetSize() - 1; i >= 0; --i) {
    if (view.m_nudgeObjects[i]->IsMovedIndependently(view.m_nudgeObjects) == 0) view.m_nudgeObjects.RemoveAt(i);
  }
  if (view.m_nudgeObjects.GetSize() == 0 && view.m_pHitObject == nullptr) {
    view.m_nNudgeState = kIdle;
    return;
  }
  RemoveNestedObjects(view.m_nudgeObjects);
  document->BeginUndoStep();
  view.m_nNudgeDirection = static_cast<BYTE>(key - VK_LEFT);
  if (IsHeld(VK_SHIFT)) {
    view.m_nNudgeState = kObjectNudge;
    view.NudgeObjectsStep(view.m_nNudgeDirection, 1);
    return;
  }
  // Not a nudge after all: the step stays empty, and left open it would
  // swallow the next command's actions.
  document->CancelUndoStep();
  view.m_nudgeObjects.RemoveAll();
  view.m_pHitObject = nullptr;
  view.NavigateTopics(key);
}

}  // namespace

void CPlexarView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  // Both Shift keys arrive as VK_SHIFT; only the scan code in the low byte of flags tells the left
  // one.
  if (key == VK_SHIFT && (flags & 0xFF) == kLeftShiftScanCode) m_bLeftShiftDown = 1;
  NudgeSelection(key, repeat, flags);
}

void CPlexarView::OnKeyUp(UINT key, UINT, UINT flags) {
  if (key == VK_SHIFT && (flags & 0xFF) == kLeftShiftScanCode) m_bLeftShiftDown = 0;
  EndKeyboardNudge();
}

void CPlexarView::NudgeSelection(UINT key, UINT, UINT) {
  if (m_nNudgeState == kIdle && !IsArrow(key)) return;
  // Rotation is left out of this test because ContinueRotation accepts a change of direction
  // within the same step.
  if ((m_nNudgeState == kObjectNudge || m_nNudgeState == kPointNudge) && key != VK_LEFT + m_nNudgeDirection) {
    // Another key only ends the nudge; its own repeat starts the next one.
    EndKeyboardNudge();
    return;
  }
  if (m_pPageContext->GetDragMode() != 0 || m_selection.GetSize() == 0 || GetDocument() == nullptr) return;
  switch (m_nNudgeState) {
    case kIdle:
      if (IsHeld(VK_CONTROL))
        StartRotation(*this, key);
      else
        StartNudge(*this, key);
      break;
    case kObjectNudge: NudgeObjectsStep(m_nNudgeDirection, 0); break;
    case kRotation: ContinueRotation(*this, key); break;
    case kPointNudge: NudgeSelectedPoints(m_nNudgeDirection, 0); break;
    default: break;
  }
}

void CPlexarView::EndKeyboardNudge() {
  // With no nudge running there is no step to close; only the target members are cleared.
  if (m_nNudgeState == kIdle) {
    m_nudgeObjects.RemoveAll();
    m_pHitObject = nullptr;
    return;
  }
  CPlexarDoc* document = GetDocument();
  if (document == nullptr) {
    m_nNudgeState = kIdle;
    return;
  }
  {
    // However the finishing edits end, the step is closed and the view is
    // idle again, so that no later action lands in this nudge's step.
    struct NudgeEnd {
      CPlexarView& view;
      CPlexarDoc* document;
      bool closed = false;
      ~NudgeEnd() {
        view.m_ptNudgeOffset = CDoublePoint();
        view.m_ptRotationCentre = CDoublePoint();
        view.m_dRotation = 0.0;
        view.m_nNudgeState = kIdle;
        view.m_nudgeObjects.RemoveAll();
        view.m_pHitObject = nullptr;
        if (closed) return;
        // The destructor may run while an exception is already on its way, and a second one
        // escaping from it would end the program.
        try {
          document->EndUndoStep();
        } catch (...) {
        }
      }
    } nudgeEnd{*this, document};

    switch (m_nNudgeState) {
      case kObjectNudge: {
        // Each moved object gets its own undo action, with the same total offset and the full list
        // of objects.
        for (int i = 0; i < m_nudgeObjects.GetSize(); ++i)
          document->AddUndoAction(MakeEditAction(kMoveUndo, m_nudgeObjects[i], m_ptNudgeOffset, 0.0, &m_nudgeObjects));
        CTextBlock* block = TextBlockOf(m_pHitObject);
        if (block != nullptr)
          document->AddUndoAction(MakeEditAction(kTextMoveUndo, m_pHitObject, m_ptNudgeOffset, 0.0, nullptr));
        m_pPageContext->BeginBatchEdit(nullptr);
        for (int i = 0; i < m_nudgeObjects.GetSize(); ++i) {
          CMapObject* object = m_nudgeObjects[i];
          object->GlueToGuides();
          object->MakeScaleFormulas();
          object->InvalidateArea();
        }
        if (block != nullptr) {
          block->KeepOriginProportional();
          m_pHitObject->InvalidateArea();
        }
        m_pPageContext->EndBatchEdit();
        break;
      }
      case kRotation:
        if (CTextBlock* block = TextBlockOf(m_pHitObject)) {
          document->AddUndoAction(
              MakeEditAction(kTextTurnUndo, m_pHitObject, m_ptRotationCentre, -m_dRotation, nullptr));
          block->KeepOriginProportional();
          m_pHitObject->InvalidateArea();
        } else {
          CMapObjectArray turned;
          for (int i = 0; i < m_selection.GetSize(); ++i) {
            CMapObject* object = m_selection[i]->m_pObject;
            object->MakeScaleFormulas();
            turned.Add(object);
          }
          // The list is thinned only after MakeScaleFormulas has run on every selected object, so
          // those dropped from the undo record still get it.
          for (int i = turned.GetSize() - 1; i >= 0; --i) {
            if (turned[i]->IsMovedIndependently(turned) == 0) turned.RemoveAt(i);
          }
          RecordRotateUndo(m_dRotation, m_ptRotationCentre, &turned);
        }
        break;
      case kPointNudge: RecordPointNudgeUndo(); break;
      default: break;
    }
    // Set before EndUndoStep, so that the guard does not close the step a second time even if this
    // call throws.
    nudgeEnd.closed = true;
    document->EndUndoStep();
  }
  // Comes after the guard's scope, when the view is idle again and its nudge members are reset.
  document->RedrawAllViews(FALSE, TRUE);
}
