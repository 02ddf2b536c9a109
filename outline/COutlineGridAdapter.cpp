// The outline grid's view of the map: topics, their children and text,
// and the structure commands through the map operations.
#include "outline/COutlineGridAdapter.h"

#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "mapstructure/CMapOperations.h"
#include "objects/mapobject/CMapObject.h"
#include "outline/grid/GridCrossRecords.h"

namespace {
constexpr int kAdapterHeightWithoutView = 20;

// The outline view that is active in the main window; there is none until
// the outline view exists, and every caller then takes its "none" path.
bool HasActiveOutlineView() { return false; }

CMapObject* TopicOf(CGridCrossRow* row) { return row != nullptr ? row->m_pData : nullptr; }
}  // namespace

// ---- Tree and text ----

int COutlineGridAdapter::GetChildCount(CGridCrossRow* row) {
  CMapObject* topic = TopicOf(row);
  if (topic == nullptr) return 0;
  return topic->ArrangeChildren(true).GetSize();
}

void COutlineGridAdapter::GetChild(CGridCrossRow* row, CGridCrossRow* other, int index) {
  CMapObject* topic = TopicOf(row);
  if (topic == nullptr || other == nullptr) return;
  CMapObjectArray& children = topic->ArrangeChildren(true);
  other->m_pData = index >= 0 && index < children.GetSize() ? children[index] : nullptr;
}

void COutlineGridAdapter::GetChildren(CGridCrossRow* row, std::vector<CMapObject*>& children) {
  children.clear();
  CMapObject* topic = TopicOf(row);
  if (topic == nullptr) return;
  CMapObjectArray& arranged = topic->ArrangeChildren(true);
  children.reserve(static_cast<std::size_t>(arranged.GetSize()));
  for (int i = 0; i < arranged.GetSize(); ++i) children.push_back(arranged[i]);
}

bool COutlineGridAdapter::IsExpanded(CGridCrossRow* row) {
  CMapObject* topic = TopicOf(row);
  return topic != nullptr && topic->m_Expanded != 0;
}

void COutlineGridAdapter::SetExpanded(CGridCrossRow* row, bool expanded) {
  if (CMapObject* topic = TopicOf(row); topic != nullptr) topic->m_Expanded = expanded ? 1 : 0;
}

void COutlineGridAdapter::GetItemText(CGridCrossRow* row, CString& text) {
  CMapObject* topic = TopicOf(row);
  text = topic != nullptr ? topic->GetText() : CString();
}

int COutlineGridAdapter::GetItemHeight(CGridCrossRow* row, int resolution) {
  CMapObject* topic = TopicOf(row);
  if (resolution == 0 && !HasActiveOutlineView()) return kAdapterHeightWithoutView;
  if (topic == nullptr || resolution == 0) return kAdapterHeightWithoutView;
  return topic->GetTextHeightInPixels(resolution);
}

int COutlineGridAdapter::GetItemTextWidth(CGridCrossRow* row, int resolution) {
  CMapObject* topic = TopicOf(row);
  if (topic == nullptr || resolution == 0) return 0;
  return topic->GetTextWidthInPixels(resolution);
}

void COutlineGridAdapter::GetItemTextExtent(CGridCrossRow* row, int resolution, RECT* rect) {
  *rect = {0, 0, GetItemTextWidth(row, resolution), GetItemHeight(row, resolution)};
}

// ---- Structure commands ----

CMapOperations* COutlineGridAdapter::OperationsOf(CMapObject* topic) {
  if (topic == nullptr || topic->GetPageContext() == nullptr) return nullptr;
  CDrawing* drawing = topic->GetPageContext()->GetDrawing();
  return drawing != nullptr ? dynamic_cast<CMapOperations*>(drawing->GetMapOperations()) : nullptr;
}

CMapObject* COutlineGridAdapter::AddTopic(CMapObject* reference, bool asSubtopic) {
  CMapOperations* operations = OperationsOf(reference);
  if (operations == nullptr) return nullptr;
  if (asSubtopic || reference->GetElementType() == 1) reference->m_Expanded = 1;
  return operations->AddTopic(reference, asSubtopic ? 1 : 0);
}

void COutlineGridAdapter::RemoveTopics(CMapObject** topics, int count) {
  if (count <= 0) return;
  if (CMapOperations* operations = OperationsOf(topics[0]); operations != nullptr) {
    operations->RemoveTopics(topics, count);
  }
}

void COutlineGridAdapter::MoveTopicsUp(CMapObject** topics, int count) {
  if (count <= 0) return;
  if (CMapOperations* operations = OperationsOf(topics[0]); operations != nullptr) {
    operations->MoveTopicUp(topics, count);
  }
}

void COutlineGridAdapter::MoveTopicsDown(CMapObject** topics, int count) {
  if (count <= 0) return;
  if (CMapOperations* operations = OperationsOf(topics[0]); operations != nullptr) {
    operations->MoveTopicDown(topics, count);
  }
}

void COutlineGridAdapter::OutdentTopics(CMapObject** topics, int count) {
  if (count <= 0) return;
  if (CMapOperations* operations = OperationsOf(topics[0]); operations != nullptr) {
    operations->OutdentTopics(topics, count);
  }
}

void COutlineGridAdapter::IndentTopics(CMapObject** topics, int count) {
  if (count <= 0) return;
  if (CMapOperations* operations = OperationsOf(topics[0]); operations != nullptr) {
    operations->IndentTopics(topics, count);
  }
}

bool COutlineGridAdapter::MoveTopicsTo(CMapObject* target, int flag, CMapObject** topics, int count) {
  CMapOperations* operations = OperationsOf(target);
  if (operations == nullptr || count <= 0) return false;
  CMapOperations::CMoveRequest request;
  request.target = target;
  request.asChild = flag != 0 ? 1 : 0;
  request.topics = topics;
  request.count = count;
  return operations->MoveBranches(request);
}

// ---- Mouse and the outline view ----

void COutlineGridAdapter::OnNoteRequest(CMapObject* topic) {}

bool COutlineGridAdapter::HitIndicator(int row, int column, POINT point, const RECT& cell) { return false; }

void COutlineGridAdapter::ClickIndicator(int row, int column) {}

void COutlineGridAdapter::UpdateCellTip(int row, int column, POINT point, const RECT& cell) {}

void COutlineGridAdapter::HideTip() {}

// ---- Editor notifications ----

int COutlineGridAdapter::OnEditReturn(NMHDR*, LRESULT*) { return 0; }
int COutlineGridAdapter::OnEditSelChange(NMHDR*, LRESULT*) { return 0; }
int COutlineGridAdapter::OnEditChange() { return 0; }
int COutlineGridAdapter::OnEditRequestResize(NMHDR*, LRESULT*) { return 0; }
int COutlineGridAdapter::OnEditProtected(NMHDR*, LRESULT*) { return 0; }
