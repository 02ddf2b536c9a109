// Scopes around building a generated map. The undo step: nothing the
// builders change is recorded on its own; when the scope ends one action
// takes back out every object that entered the page's root group meanwhile,
// so that Undo removes the whole map and no older step ever meets its
// objects. Inside a step the caller opened, the action joins that step. The
// page's own pending updates (its bounds over every object) wait until the
// map is built instead of following each of its many batch edits.
#pragma once

#include <memory>
#include <optional>
#include <unordered_set>

#include "core/CMapPage.h"
#include "core/CUndoAction.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/StructureSupport.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/StructureUndoRecords.h"

class CGenerationStep {
 public:
  CGenerationStep(CPlexarDoc& document, CGroupObject& root) : m_Document(document), m_Root(root) {
    for (int i = 0; i < root.GetMemberCount(); ++i) m_Before.insert(root.GetMember(i));
    document.BeginUndoStep();
    m_Pause.emplace(document.m_Drawing.GetUndoList());
  }
  ~CGenerationStep() {
    m_Pause.reset();
    auto record = std::make_unique<CObjectSetUndoRecord>();
    for (int i = 0; i < m_Root.GetMemberCount(); ++i) {
      CMapObject* member = m_Root.GetMember(i);
      if (member != nullptr && m_Before.count(member) == 0) record->m_Objects.Add(member);
    }
    if (record->m_Objects.GetSize() > 0)
      m_Document.AddUndoAction(std::make_unique<CUndoAction>(UndoRemoveObjects, &m_Root, std::move(record)));
    m_Document.EndUndoStep();
  }
  CGenerationStep(const CGenerationStep&) = delete;
  CGenerationStep& operator=(const CGenerationStep&) = delete;

 private:
  CPlexarDoc& m_Document;
  CGroupObject& m_Root;
  std::unordered_set<const CMapObject*> m_Before;
  std::optional<RecordingPause> m_Pause;
};

class CPageUpdatesHeld {
 public:
  explicit CPageUpdatesHeld(CMapPage* page) : m_Page(page), m_Was(page != nullptr ? page->IsSuspended() : 0) {
    if (m_Page != nullptr) m_Page->SetSuspended(1);
  }
  ~CPageUpdatesHeld() {
    if (m_Page != nullptr) m_Page->SetSuspended(m_Was);
  }
  CPageUpdatesHeld(const CPageUpdatesHeld&) = delete;
  CPageUpdatesHeld& operator=(const CPageUpdatesHeld&) = delete;

 private:
  CMapPage* m_Page;
  int m_Was;
};
