// One recorded, undoable edit: its kind code, the object it changes and its data.
#pragma once

#include <memory>

#include "platform/base/CObject.h"

class CMapObject;

// The base of every data record an action owns; a record that holds model
// objects taken out of the document frees them in its own destructor.
class CUndoRecord {
 public:
  virtual ~CUndoRecord() = default;
};

// Kinds that the undo list itself looks at.
constexpr int UndoKindStepName = 129;  // the value is the string id naming the step

class CUndoAction : public CObject {
  DECLARE_DYNAMIC(CUndoAction)

 public:
  CUndoAction(int code, CMapObject* target);
  // An action whose data is an immediate value (a layer, a mode, a string id).
  CUndoAction(int code, CMapObject* target, int value);
  // An action that owns its data record from now on.
  CUndoAction(int code, CMapObject* target, std::unique_ptr<CUndoRecord> record);
  ~CUndoAction() override;

  int GetCode() const { return m_Code; }
  CMapObject* GetTarget() const { return m_Target; }
  void SetTarget(CMapObject* target) { m_Target = target; }

  int GetValue() const { return m_Value; }
  void SetValue(int value) { m_Value = value; }

  CUndoRecord* GetRecord() const { return m_Record.get(); }
  // Replaces the record; the previous one is destroyed.
  void SetRecord(std::unique_ptr<CUndoRecord> record);
  // Hands the record to the caller, as when applying put its contents back
  // into the document.
  std::unique_ptr<CUndoRecord> TakeRecord();

 private:
  int m_Code;
  CMapObject* m_Target;
  int m_Value = 0;
  std::unique_ptr<CUndoRecord> m_Record;
};
