// The group's child list, its copies, ungrouping and the operations it
// passes on to its children.
#include "objects/group/CGroupObject.h"

namespace {

bool IsGuide(const CMapObject* object) { return object != nullptr && object->GetType() == 4; }

}  // namespace

CGroupObject::CGroupObject() { InitDblClickAction(); }

CGroupObject::~CGroupObject() { CGroupObject::Clear(); }

int CGroupObject::AddChild(CMapObject* child) {
  const int count = m_Members.GetSize();
  if (count == 0 || IsGuide(child)) {
    m_Members.Add(child);
    return count;
  }
  int at = count - 1;
  while (at >= 0 && IsGuide(m_Members[at])) --at;
  m_Members.InsertAt(at + 1, child);
  return at + 1;
}

void CGroupObject::Clear() {
  for (int i = 0; i < m_Members.GetSize(); ++i) {
    CMapObject* child = m_Members[i];
    child->Clear();
    delete child;
  }
  m_Members.RemoveAll();
  CMapObject::Clear();
}

CMapObject* CGroupObject::Clone() const { return nullptr; }

void CGroupObject::InitDblClickAction() { m_DblClickAction = GetElementType() == 0 ? 3 : 2; }

CMapObject* CGroupObject::SetPageContext(CPageContext* context) {
  CMapObject::SetPageContext(context);
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->SetPageContext(context);
  return this;
}

void CGroupObject::SetGroup(CMapObject* group) {
  CMapObject::SetGroup(group);
  for (int i = 0; i < m_Members.GetSize(); ++i) m_Members[i]->SetGroup(this);
}

CMapObject* CGroupObject::GetMember(int index) const {
  return index >= 0 && index < m_Members.GetSize() ? m_Members[index] : nullptr;
}

bool CGroupObject::InsertMember(int index, CMapObject* member) {
  if (index < 0 || index > m_Members.GetSize()) return false;
  m_Members.InsertAt(index, member);
  return true;
}

bool CGroupObject::RemoveMember(int index) {
  if (index < 0 || index >= m_Members.GetSize()) return false;
  m_Members.RemoveAt(index);
  return true;
}

int CGroupObject::MoveChildrenTo(CGroupObject* target, const CArray<int, int>* indexes) { return 1; }

void CGroupObject::UpdateChildrenGeometry() {}

CMapObject* CGroupObject::FindNextSelectable(int index) { return nullptr; }

CMapObject* CGroupObject::FindPrevSelectable(int index) { return nullptr; }

CMapObject* CGroupObject::FindChildByElementType(int elementType) { return nullptr; }

void CGroupObject::CountElementTypes(const CGroupObject* group, int counters[], int (*classOf)(int elementType)) {}

CMapObject* CGroupObject::FindCentralTopic() { return nullptr; }

CMapObject* CGroupObject::HitTestChild(const CDoublePoint* point) { return nullptr; }

CMapObject* CGroupObject::HitTestDeep(const CDoublePoint* point) { return nullptr; }

int CGroupObject::GetMaxObjectId() { return m_ObjectId; }

BOOL CGroupObject::IsVisibleInView() { return CMapObject::IsVisibleInView(); }

void CGroupObject::DetachFromPage(bool invalidateDependents) { CMapObject::DetachFromPage(invalidateDependents); }

void CGroupObject::RotateWithSet(double angle, const CDoublePoint& centre, const CMapObjectArray* set) { CMapObject::RotateWithSet(angle, centre, set); }

void CGroupObject::SetLineWeight(int weight) { CMapObject::SetLineWeight(weight); }

void CGroupObject::SetLinePattern(int pattern) { CMapObject::SetLinePattern(pattern); }

void CGroupObject::SetLineColor(BYTE colour) { CMapObject::SetLineColor(colour); }

void CGroupObject::SetLineBegin(int type) { CMapObject::SetLineBegin(type); }

void CGroupObject::SetLineEnd(int type) { CMapObject::SetLineEnd(type); }

void CGroupObject::SetLineEndSize(int size) { CMapObject::SetLineEndSize(size); }

void CGroupObject::EnsureLineVisible() { CMapObject::EnsureLineVisible(); }

void CGroupObject::SetFillForegnd(BYTE colour) { CMapObject::SetFillForegnd(colour); }

void CGroupObject::SetFillPatColor(BYTE colour) { CMapObject::SetFillPatColor(colour); }

void CGroupObject::SetShadowColor(BYTE colour) { CMapObject::SetShadowColor(colour); }

void CGroupObject::SetShadowPatColor(BYTE colour) { CMapObject::SetShadowPatColor(colour); }

void CGroupObject::SetFillPattern(int pattern) { CMapObject::SetFillPattern(pattern); }

void CGroupObject::SetShadowPattern(int pattern) { CMapObject::SetShadowPattern(pattern); }

void CGroupObject::EnsureFillVisible() { CMapObject::EnsureFillVisible(); }

void CGroupObject::ApplyCharFormat(const CTextFormatChange& change) { CMapObject::ApplyCharFormat(change); }

void CGroupObject::ApplyParagraphFormat(int code, const CParaFormatChange& change) { CMapObject::ApplyParagraphFormat(code, change); }

void CGroupObject::ApplyTextBlockProperty(int id, double value) { CMapObject::ApplyTextBlockProperty(id, value); }

int CGroupObject::IsLocked(int kind) { return CMapObject::IsLocked(kind); }

void CGroupObject::CountObjectId(CArray<int, int>& counters) { CMapObject::CountObjectId(counters); }

CMapObject* CGroupObject::FindObjectById(int id) { return CMapObject::FindObjectById(id); }

void CGroupObject::InsertObjectId(CDWordArray& ids) const { CMapObject::InsertObjectId(ids); }

void CGroupObject::AssignObjectId() { CMapObject::AssignObjectId(); }

int CGroupObject::ReleaseObjectId() { return CMapObject::ReleaseObjectId(); }

void CGroupObject::ReclaimObjectId() { CMapObject::ReclaimObjectId(); }

bool CGroupObject::IsOrContains(const CMapObject* other) const { return CMapObject::IsOrContains(other); }

void CGroupObject::LayoutText() { CMapObject::LayoutText(); }

void CGroupObject::RecompileCells() { CMapObject::RecompileCells(); }

void CGroupObject::CollectPageReferences(int pageId, CMapObjectArray& list) { CMapObject::CollectPageReferences(pageId, list); }

BOOL CGroupObject::DrawVisible() { return CMapObject::DrawVisible(); }

void CGroupObject::SaveOleItemToMemory(void* document) { CMapObject::SaveOleItemToMemory(document); }

void CGroupObject::LoadOleItemFromMemory(void* document) { CMapObject::LoadOleItemFromMemory(document); }

CMapObject* CGroupObject::FindOleObject(const void* key) { return CMapObject::FindOleObject(key); }

void CGroupObject::DrawConnectionPoints(int state, const CPodArray* selectedPoints) { CMapObject::DrawConnectionPoints(state, selectedPoints); }

void CGroupObject::UpdateHandleState() { CMapObject::UpdateHandleState(); }

void CGroupObject::SetDragPart(int part) { CMapObject::SetDragPart(part); }

void CGroupObject::SetWorldTransform(const CPointTransform* transform) { CMapObject::SetWorldTransform(transform); }

void CGroupObject::ResetChildOffset() { CMapObject::ResetChildOffset(); }

void CGroupObject::CountObjects(int& count) { CMapObject::CountObjects(count); }

void CGroupObject::UpdateGeometry() { CMapObject::UpdateGeometry(); }

void CGroupObject::ClearStateFlags(UINT bits) { CMapObject::ClearStateFlags(bits); }

void CGroupObject::SetStateFlags(UINT bits) { CMapObject::SetStateFlags(bits); }

int CGroupObject::UnionPrintableBounds(CDoublePoint& minimum, CDoublePoint& maximum, bool& first) { return CMapObject::UnionPrintableBounds(minimum, maximum, first); }

void CGroupObject::FitSizeToText(int flag) { CMapObject::FitSizeToText(flag); }

int CGroupObject::FindNearestSnapPoint(const CDoublePoint& page, CDoublePoint& out) { return CMapObject::FindNearestSnapPoint(page, out); }

int CGroupObject::NearestGeometryPoint(const CDoublePoint& page, CDoublePoint& out) { return CMapObject::NearestGeometryPoint(page, out); }

int CGroupObject::SetLayer(int layer, bool recordUndo, bool withMembers) { return CMapObject::SetLayer(layer, recordUndo, withMembers); }

int CGroupObject::IsHidden(int mode) { return CMapObject::IsHidden(mode); }

CMapObject* CGroupObject::HitTestBounds(const CDoublePoint* point, int mode) { return CMapObject::HitTestBounds(point, mode); }

CMapObject* CGroupObject::HitTestText(const CDoublePoint& page) { return CMapObject::HitTestText(page); }

int CGroupObject::FindConnectionPointAtDeep(const CDoublePoint& page, CMapObject*& target, int dimension) { return CMapObject::FindConnectionPointAtDeep(page, target, dimension); }

int CGroupObject::FindGluePositionDeep(const CDoublePoint& page, CMapObject*& target, int dimension) { return CMapObject::FindGluePositionDeep(page, target, dimension); }

int CGroupObject::HitConnectionPointDeep(CDoublePoint& page, CMapObject*& target, int dimension) { return CMapObject::HitConnectionPointDeep(page, target, dimension); }

int CGroupObject::FindGlueTargetDeep(CDoublePoint& page, CMapObject*& target, int create, int dimension) { return CMapObject::FindGlueTargetDeep(page, target, create, dimension); }

CMapObject* CGroupObject::GetTextOwner() { return CMapObject::GetTextOwner(); }

IFormulaTextBlock* CGroupObject::GetTextBlock(int flag) { return CMapObject::GetTextBlock(flag); }

CString CGroupObject::GetText() { return CMapObject::GetText(); }

IFormulaTextBlock* CGroupObject::GetFormulaTextBlock() { return CMapObject::GetFormulaTextBlock(); }

void CGroupObject::CollectFonts(CFontMap& target, const CFontMap& source) { CMapObject::CollectFonts(target, source); }

void CGroupObject::CollectRunFonts(CFontMap& target, const CFontTable& source) { CMapObject::CollectRunFonts(target, source); }

void CGroupObject::RemapFonts(const CSortedIntMap& map) { CMapObject::RemapFonts(map); }

void CGroupObject::RefreshTextFormula() { CMapObject::RefreshTextFormula(); }

void CGroupObject::PrepareDrag(void* arg) { CMapObject::PrepareDrag(arg); }

int CGroupObject::FinishDrag(void* reserved) { return CMapObject::FinishDrag(reserved); }

void CGroupObject::InvalidateArea() { CMapObject::InvalidateArea(); }

void CGroupObject::ApplyPendingUpdates() { CMapObject::ApplyPendingUpdates(); }

void CGroupObject::InvalidateConnectors() { CMapObject::InvalidateConnectors(); }

int CGroupObject::WriteImageMapArea(CString& text, const CString& baseName, void* application, const CHtmlExportOptions& options, const CDoublePoint& origin, const CDoublePoint& scale) { return CMapObject::WriteImageMapArea(text, baseName, application, options, origin, scale); }

void CGroupObject::AppendText(CString& text) { CMapObject::AppendText(text); }

void CGroupObject::CollectDocumentLinks(CMapObjectArray& list) { CMapObject::CollectDocumentLinks(list); }

CMapObject* CGroupObject::FindSelectable(bool backwards) { return CMapObject::FindSelectable(backwards); }

void CGroupObject::RestoreParentFromGlue() { CMapObject::RestoreParentFromGlue(); }

CMapObject* CGroupObject::GetTopicBody() { return CMapObject::GetTopicBody(); }

CMapObject* CGroupObject::FindSymbolAt(const CDoublePoint& page) { return CMapObject::FindSymbolAt(page); }

bool CGroupObject::CollectSymbols(CMapObject** table, int count) { return CMapObject::CollectSymbols(table, count); }

CMapObject* CGroupObject::FindMemberByElementType(int type) { return CMapObject::FindMemberByElementType(type); }

CLineFormat CGroupObject::GetLineFormat() const { return CMapObject::GetLineFormat(); }

void CGroupObject::CopyHyperlinkFrom(const CMapObject& other) { CMapObject::CopyHyperlinkFrom(other); }

void CGroupObject::ReconnectEnds(int flag) { CMapObject::ReconnectEnds(flag); }

void CGroupObject::StepFontSize(int larger) { CMapObject::StepFontSize(larger); }
