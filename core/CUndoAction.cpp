// One recorded, undoable edit: its kind code, the object it changes and its data.
#include "core/CUndoAction.h"

#include <utility>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CReferenceRegistry.h"
#include "objects/mapobject/CMapObject.h"

// An action ties a kind code to a target, kept as a handle, and to an optional data record, and
// settles who frees them. While the captured flag is set, destruction clears the handle and makes
// the record let go of its objects. Once AdoptCapturedData has cleared the flag, destruction takes
// an owned target first and then the record. An owned target goes through DestroyRemovedObject,
// which has a reference registry forget it before the delete.
IMPLEMENT_DYNAMIC(CUndoAction, CObject)

namespace {

// The registry of the page whose root group holds group; null when no page
// of the object's drawing does.
CReferenceRegistry* RegistryOfPageHolding(CPageContext* context, CMapObject* group) {
  CDrawing* drawing = context->GetDrawing();
  if (drawing == nullptr || group == nullptr) return nullptr;
  CMapObject* top = group;
  while (top->GetOwningGroup() != nullptr) top = top->GetOwningGroup();
  for (int i = 0; i < drawing->GetPageCount(); ++i) {
    CMapPage* page = drawing->GetPage(i);
    if (page != nullptr && page->GetRootGroup() == top) return page->GetRegistry();
  }
  return nullptr;
}

}  // namespace

void DestroyRemovedObject(CMapObject* object, CMapObject* formerGroup) {
  if (object == nullptr) return;
  CPageContext* context = object->GetPageContext();
  // A registry is looked up through a live page context alone; without one the object is deleted
  // with nothing to notify.
  if (CPageContext::IsLive(context)) {
    CReferenceRegistry* registry = RegistryOfPageHolding(context, formerGroup);
    if (registry == nullptr) registry = context->LiveRegistryOf(object);
    if (registry != nullptr) registry->ForgetObject(object);
  }
  delete object;
}

CUndoAction::CUndoAction(int code, CMapObject* target) : m_Code(code) { SetTarget(target); }

CUndoAction::CUndoAction(int code, CMapObject* target, int value) : m_Code(code), m_Value(value) { SetTarget(target); }

CUndoAction::CUndoAction(int code, CMapObject* target, std::unique_ptr<CUndoRecord> record)
    : m_Code(code), m_Record(std::move(record)) {
  SetTarget(target);
}

CMapObject* CUndoAction::GetTarget() const { return CMapObject::FromHandle(m_TargetHandle); }

void CUndoAction::SetTarget(CMapObject* target) { m_TargetHandle = target != nullptr ? target->GetHandle() : 0; }

CUndoAction::~CUndoAction() {
  // This has to come first: it zeroes the handle, so DeleteOwnedTarget finds no target and a
  // borrowed object survives even under code 2 or 47.
  if (m_Captured) DetachAppliedData();
  // The owned target goes first: the record names the group it came from.
  DeleteOwnedTarget();
  m_Record.reset();
}

void CUndoAction::SetRecord(std::unique_ptr<CUndoRecord> record) { m_Record = std::move(record); }

std::unique_ptr<CUndoRecord> CUndoAction::TakeRecord() { return std::move(m_Record); }

void CUndoAction::DeleteOwnedTarget() {
  CMapObject* target = OwnsTarget() ? GetTarget() : nullptr;
  if (target == nullptr) return;
  // Clearing the handle before the destruction makes a repeated call find nothing to destroy.
  m_TargetHandle = 0;
  DestroyRemovedObject(target, m_Record != nullptr ? m_Record->GetFormerGroup() : nullptr);
}

void CUndoAction::DetachAppliedData() {
  m_TargetHandle = 0;
  if (m_Record != nullptr) m_Record->ReleaseAppliedObjects();
}

void CUndoAction::AdoptCapturedData() {
  if (!m_Captured) return;
  // From here on the destructor destroys what the action owns instead of letting go of it.
  m_Captured = false;
  if (m_Record != nullptr) m_Record->AdoptCapturedObjects();
}
