// One recorded, undoable edit: its kind code, the object it changes and its data.
#include "core/CUndoAction.h"

#include <utility>

IMPLEMENT_DYNAMIC(CUndoAction, CObject)

CUndoAction::CUndoAction(int code, CMapObject* target) : m_Code(code), m_Target(target) {}

CUndoAction::CUndoAction(int code, CMapObject* target, int value)
    : m_Code(code), m_Target(target), m_Value(value) {}

CUndoAction::CUndoAction(int code, CMapObject* target, std::unique_ptr<CUndoRecord> record)
    : m_Code(code), m_Target(target), m_Record(std::move(record)) {}

CUndoAction::~CUndoAction() = default;

void CUndoAction::SetRecord(std::unique_ptr<CUndoRecord> record) { m_Record = std::move(record); }

std::unique_ptr<CUndoRecord> CUndoAction::TakeRecord() { return std::move(m_Record); }
