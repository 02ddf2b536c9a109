// Object kinds for tests of the base map object: a box, a line, a group, a
// topic builder and a guide, each answering the base operations the way the
// real kinds of later subsystems do where the base relies on them.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "geometry/CGeometryRow.h"
#include "geometry/CGeometrySection.h"
#include "geometry/CSegmentRow.h"
#include "geometry/CStartRow.h"
#include "objects/mapobject/CMapObject.h"
#include "tests/core/ModelFakes.h"

namespace mapobject_kinds {

// A 2-D box. Its bounds corners follow its frame when its geometry is
// updated; it may own one geometry section, which it answers through the
// section and its rows as the shape kind will.
class TestBox : public CMapObject {
 public:
  TestBox() = default;
  TestBox(CMapObject* group, const CDoublePoint& pos) : CMapObject(group, pos) {}
  ~TestBox() override {
    if (m_pSection != nullptr) m_pSection->DeleteRows();
  }
  int GetType() const override { return 2; }
  CMapObject* Clone() const override { return new TestBox; }
  void Serialize(CArchiveStream&) override {}

  void UpdateGeometry() override {
    const double w = m_Cells.Width.GetValue();
    const double h = m_Cells.Height.GetValue();
    bool first = true;
    for (CDoublePoint local : {CDoublePoint(0, 0), CDoublePoint(w, 0), CDoublePoint(0, h), CDoublePoint(w, h)}) {
      CDoublePoint page;
      LocalToWorld(&page, local);
      if (first) {
        m_BoundsCorner1 = m_BoundsCorner2 = page;
        first = false;
      }
      m_BoundsCorner1.x = std::min(m_BoundsCorner1.x, page.x);
      m_BoundsCorner1.y = std::min(m_BoundsCorner1.y, page.y);
      m_BoundsCorner2.x = std::max(m_BoundsCorner2.x, page.x);
      m_BoundsCorner2.y = std::max(m_BoundsCorner2.y, page.y);
    }
  }

  // One section through the local points: a Start row, then LineTo rows.
  CGeometrySection* AddSection(const std::vector<CDoublePoint>& points) {
    m_pSection = std::make_unique<CGeometrySection>(this);
    for (std::size_t i = 0; i < points.size(); ++i) {
      CGeometryRow* row = i == 0 ? static_cast<CGeometryRow*>(new CStartRow(this, 0, m_pSection.get(), 0))
                                 : new CSegmentRow(this, static_cast<int>(i), m_pSection.get(), 0, RowLineTo);
      row->X.SetDouble(points[i].x);
      row->Y.SetDouble(points[i].y);
      m_pSection->AddRow(row);
    }
    return m_pSection.get();
  }
  int GetGeometrySectionCount() const override { return m_pSection != nullptr ? 1 : 0; }
  int GetGeometryRowCount(int s) const override { return s == 0 && m_pSection ? m_pSection->GetRowCount() : -1; }
  int GetGeometryRowType(int s, int r) const override {
    CGeometryRow* row = s == 0 && m_pSection ? m_pSection->GetRow(r) : nullptr;
    return row != nullptr ? row->GetRowType() : 0;
  }
  CGeometryRow* GetGeometryRow(int s, int r) override { return s == 0 && m_pSection ? m_pSection->GetRow(r) : nullptr; }
  CCell* GetGeometryRowCell(int s, int r, int cell) override {
    CGeometryRow* row = GetGeometryRow(s, r);
    return row != nullptr ? row->GetCell(cell) : nullptr;
  }
  CCell* GetGeometrySectionCell(int s, GeometrySectionCell which) override {
    if (s != 0 || !m_pSection) return nullptr;
    return which == GeometrySectionCell::Visible ? &m_pSection->Visible : &m_pSection->Filled;
  }
  IFormulaTextBlock* GetTextBlock(int) override { return m_pText; }
  void LayoutText() override { ++m_Layouts; }

  FakeTextBlock* m_pText = nullptr;
  int m_Layouts = 0;

 private:
  std::unique_ptr<CGeometrySection> m_pSection;
};

// A 1-D line, made as the shape's line constructor makes it: Reset runs a
// second time.
class TestLine : public CMapObject {
 public:
  TestLine() {
    Reset();
    m_Is2D = 0;
  }
  int GetType() const override { return 2; }
  CMapObject* Clone() const override { return new TestLine; }
  void Serialize(CArchiveStream&) override {}
};

// A guide line, horizontal when its flag is set.
class TestGuide : public CMapObject {
 public:
  int GetType() const override { return 4; }
  int IsGlueEnabled() override {
    CDrawing* drawing = GetPageContext() != nullptr ? GetPageContext()->GetDrawing() : nullptr;
    return drawing != nullptr && drawing->m_GuideGlue != 0 ? 1 : 0;
  }
  CMapObject* Clone() const override { return new TestGuide; }
  void Serialize(CArchiveStream&) override {}
  int m_Horizontal = 0;
};

// A group: owns its members in drawing order and forwards as the group
// kind does.
class TestGroup : public CMapObject {
 public:
  TestGroup() = default;
  TestGroup(CMapObject* group, const CDoublePoint& pos) : CMapObject(group, pos) {}
  ~TestGroup() override {
    // Members go first, last to first, while the group is still whole.
    while (!m_Members.empty()) {
      CMapObject* member = m_Members.back();
      m_Members.pop_back();
      delete member;
    }
  }
  int GetType() const override { return 1; }
  CMapObject* Clone() const override { return new TestGroup; }
  void Serialize(CArchiveStream&) override {}
  void InitDblClickAction() override { m_DblClickAction = 1; }

  int GetMemberCount() const override { return static_cast<int>(m_Members.size()); }
  CMapObject* GetMember(int index) const override {
    return index >= 0 && index < GetMemberCount() ? m_Members[static_cast<std::size_t>(index)] : nullptr;
  }
  bool InsertMember(int index, CMapObject* member) override {
    if (index < 0 || index > GetMemberCount()) return false;
    m_Members.insert(m_Members.begin() + index, member);
    return true;
  }
  bool RemoveMember(int index) override {
    if (index < 0 || index >= GetMemberCount()) return false;
    m_Members.erase(m_Members.begin() + index);
    return true;
  }
  // Takes the member, makes itself its group and gives it its frame.
  template <class T>
  T* Adopt(T* member, int id = -1) {
    if (id >= 0) member->SetObjectId(id);
    member->SetGroup(this);
    member->SetPageContext(GetPageContext());
    const CPointTransform frame = GetLocalFrame();
    member->SetWorldTransform(&frame);
    m_Members.push_back(member);
    return member;
  }
  template <class T>
  T* Add(int id = -1) {
    return Adopt(new T, id);
  }

  CMapObject* FindObjectById(int id) override {
    if (id == GetObjectId()) return this;
    for (CMapObject* member : m_Members)
      if (CMapObject* found = member->FindObjectById(id)) return found;
    return nullptr;
  }
  // Itself first, then each member.
  void ReleaseObjectId() override {
    CMapObject::ReleaseObjectId();
    for (CMapObject* member : m_Members) member->ReleaseObjectId();
  }
  void ReclaimObjectId() override {
    CMapObject::ReclaimObjectId();
    for (CMapObject* member : m_Members) member->ReclaimObjectId();
  }
  void InsertObjectId(CArray<int, int>& ids) const override {
    CMapObject::InsertObjectId(ids);
    for (CMapObject* member : m_Members) member->InsertObjectId(ids);
  }
  CMapObject* PickObject(const CDoublePoint* point) override {
    for (auto it = m_Members.rbegin(); it != m_Members.rend(); ++it) {
      if ((*it)->GetType() == 4) continue;
      if (CMapObject* hit = (*it)->PickObject(point)) return hit;
    }
    return nullptr;
  }
  bool IsOrContains(const CMapObject* other) const override {
    if (other == this) return true;
    return std::any_of(m_Members.begin(), m_Members.end(), [other](CMapObject* m) { return m->IsOrContains(other); });
  }
  IFormulaTextBlock* GetTextBlock(int flag) override {
    for (auto it = m_Members.rbegin(); it != m_Members.rend(); ++it)
      if (IFormulaTextBlock* block = (*it)->GetTextBlock(flag)) return block;
    return nullptr;
  }
  void SetDragPart(int part) override {
    for (CMapObject* member : m_Members) member->SetDragPart(part);
    CMapObject::SetDragPart(part);
  }
  void SetStateFlags(UINT bits) override {
    for (CMapObject* member : m_Members) member->SetStateFlags(bits);
    CMapObject::SetStateFlags(bits);
  }
  void ClearStateFlags(UINT bits) override {
    for (CMapObject* member : m_Members) member->ClearStateFlags(bits);
    CMapObject::ClearStateFlags(bits);
  }
  void SetGroup(CMapObject* group) override {
    CMapObject::SetGroup(group);
    for (CMapObject* member : m_Members) member->SetGroup(this);
  }
  // Stores the frame and passes the composed one on to the members.
  void SetWorldTransform(const CPointTransform* transform) override {
    CMapObject::SetWorldTransform(transform);
    const CPointTransform frame = GetLocalFrame();
    for (CMapObject* member : m_Members) member->SetWorldTransform(&frame);
  }
  void CountObjects(int& count) override {
    ++count;
    for (CMapObject* member : m_Members) member->CountObjects(count);
  }
  CLineFormat GetLineFormat() const override {
    return m_Members.empty() ? CMapObject::GetLineFormat() : m_Members.front()->GetLineFormat();
  }
  CMapObject* FindSelectable(bool backwards) override {
    if (m_Members.empty()) return nullptr;
    return backwards ? m_Members.back()->FindSelectable(true) : m_Members.front()->FindSelectable(false);
  }
  CMapObject* GetTopicBody() override {
    const int type = GetElementType();
    if (m_Members.empty()) return nullptr;
    if (type >= 2 && type <= 11) return m_Members[0];
    if (type >= 12 && type <= 17) return m_Members.size() >= 3 ? m_Members[2] : nullptr;
    return nullptr;
  }
  void UpdateGeometry() override {
    for (CMapObject* member : m_Members) member->UpdateGeometry();
  }
  void LayoutText() override {
    for (CMapObject* member : m_Members) member->LayoutText();
  }
  void RecompileCells() override {
    for (CMapObject* member : m_Members) member->RecompileCells();
    CMapObject::RecompileCells();
  }

  std::vector<CMapObject*> m_Members;
};

// A topic group of element type 2..17: a body box holding a text figure
// with a fake text block, an outline figure for 12..17, and two control
// rows on the group.
struct TopicBuilder {
  static TestGroup* Build(TestGroup& parent, int elementType, int id, FakeTextBlock* text) {
    auto* topic = parent.Add<TestGroup>(id);
    topic->SetElementType(elementType);
    topic->m_Cells.Width.SetDouble(100);
    topic->m_Cells.Height.SetDouble(40);
    if (elementType >= 12 && elementType <= 17) {
      topic->Add<TestBox>();  // frame
      topic->Add<TestBox>();  // outline figure
    }
    auto* body = topic->Add<TestBox>();
    body->m_pText = text;
    for (int i = 0; i < 2; ++i) topic->AddControlRow(new CControlRow);
    return topic;
  }
};

// The fake context with the mapping factors a test sets.
struct KindsContext : FakePageContext {
  void SetUnitsPerPixel(double units) {
    m_UnitsPerPixelX = units;
    m_UnitsPerPixelY = units;
  }
  void SetScalePerZoom(double factor) { m_ScalePerZoom = factor; }
};

// A page with a root group, drawing, registry and context, all alive for
// the test; objects are added to the root.
struct KindsPage {
  KindsPage() {
    context.page = &page;
    context.SetCurrentPage(&page);
    context.drawing = &drawing;
    context.SetDrawing(&drawing);
    root.SetPageContext(&context);
    page.root = &root;
  }
  ~KindsPage() { page.root = nullptr; }
  FakeDrawing drawing;
  FakePage page;
  KindsContext context;
  TestGroup root;
};

}  // namespace mapobject_kinds
