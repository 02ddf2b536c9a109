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
  // Lets go, without destroying them, of the model objects the record holds
  // once applying its action has put them back into the document (or, for a
  // reverse that was never taken over, because they never left it).
  virtual void ReleaseAppliedObjects() {}
  // A capture's objects have left the document: from now on the record
  // destroys them with itself.
  virtual void AdoptCapturedObjects() {}
  // The group an owned target came out of (codes 2 and 47): the target is
  // forgotten by that group's page before it is destroyed.
  virtual CMapObject* GetFormerGroup() const { return nullptr; }
};

// Kinds that the undo list itself looks at.
constexpr int UndoKindStepName = 129;  // the value is the string id naming the step

// Kinds whose action owns its target as well as its record.
constexpr int UndoRegroup = 2;
constexpr int UndoReinsertObject = 47;

class CUndoAction : public CObject {
  DECLARE_DYNAMIC(CUndoAction)

 public:
  CUndoAction(int code, CMapObject* target);
  // An action whose data is an immediate value (a layer, a mode, a string id).
  CUndoAction(int code, CMapObject* target, int value);
  // An action that owns its data record from now on.
  CUndoAction(int code, CMapObject* target, std::unique_ptr<CUndoRecord> record);
  // Frees the record (a capture that was never taken over lets go of the
  // model objects it names first), then the owned target of codes 2 and 47.
  ~CUndoAction() override;

  int GetCode() const { return m_Code; }
  // The target is held by its handle: an object destroyed while the action
  // waits in a step reads as none, so applying the action fails cleanly
  // instead of writing into freed memory.
  CMapObject* GetTarget() const;
  void SetTarget(CMapObject* target);

  int GetValue() const { return m_Value; }
  void SetValue(int value) { m_Value = value; }

  CUndoRecord* GetRecord() const { return m_Record.get(); }
  // Replaces the record; the previous one is destroyed.
  void SetRecord(std::unique_ptr<CUndoRecord> record);
  // Hands the record to the caller, as when applying put its contents back
  // into the document.
  std::unique_ptr<CUndoRecord> TakeRecord();

  // ---- Ownership ----
  // Whether destroying the action destroys its target (codes 2 and 47).
  bool OwnsTarget() const { return m_Code == UndoRegroup || m_Code == UndoReinsertObject; }
  // Destroys an owned target after its former page's reference registry has
  // forgotten it; nothing for other codes or without a target.
  void DeleteOwnedTarget();
  // Called on an applied action before it is destroyed: the model has taken
  // back the target and the objects the record carried, so the action lets
  // go of them and afterwards frees only the record itself.
  void DetachAppliedData();

  // A reverse action built from the model's state names objects that are
  // still in the document (the page it will remove, the rows it will take
  // out, the group of code 3). Until the action it reverses has been
  // applied, such a capture borrows them: destroying it frees none of them.
  void MarkCaptured() { m_Captured = true; }
  bool IsCaptured() const { return m_Captured; }
  // The action the capture reverses has been applied: the objects it names
  // have left the document and belong to the capture from now on.
  void AdoptCapturedData();

 private:
  int m_Code;
  int m_TargetHandle = 0;
  int m_Value = 0;
  std::unique_ptr<CUndoRecord> m_Record;
  bool m_Captured = false;
};

// Destroys an object that an undo record owns, once the reference registry
// of the page it came from (the page holding formerGroup, else the one its
// page context answers for it) has forgotten it, so that no batch list,
// connection entry or dependent keeps its address.
void DestroyRemovedObject(CMapObject* object, CMapObject* formerGroup);
