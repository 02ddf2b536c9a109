// Stand-ins for the page, page context, registry, drawing and text block,
// and the object kinds that tests of cells, formulas, geometry rows and map
// objects build on: a shape with plain-cell rows, a box, a line, a group, a
// topic builder and a guide, each answering the base operations the way the
// real kinds of later subsystems do where the base relies on them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/CCell.h"
#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CReferenceRegistry.h"
#include "objects/mapobject/ConnectionPointLocator.h"
#include "core/CSortedIntMap.h"
#include "core/IFormulaTextBlock.h"
#include "core/TextFormatChanges.h"
#include "geometry/CGeometryRow.h"
#include "geometry/CGeometrySection.h"
#include "geometry/CSegmentRow.h"
#include "geometry/CStartRow.h"
#include "objects/mapobject/CMapObject.h"

// The real registry, also keeping every registration in call order.
struct FakeRegistry : CReferenceRegistry {
  struct Reference {
    CCell* source;
    CMapObject* sourceObject;
    CCell* dependent;
  };
  void RegisterReferences(const CReferenceSource* sources, std::size_t count, CCell* dependent,
                          CMapObject* dependentObject, bool passive) override {
    for (std::size_t i = 0; i < count && !passive; ++i)
      if (sources[i].cell != nullptr && dependent != nullptr)
        references.push_back({sources[i].cell, sources[i].object, dependent});
    CReferenceRegistry::RegisterReferences(sources, count, dependent, dependentObject, passive);
  }
  void UnregisterReferencesOf(CCell* dependent) override {
    unregistered.push_back(dependent);
    CReferenceRegistry::UnregisterReferencesOf(dependent);
  }
  std::vector<Reference> references;
  std::vector<CCell*> unregistered;
};

struct FakeDrawing : CDrawing {
  CDoubleCell* GetScaleCell() override { return &scale; }
  CDoubleCell scale{1.0};
};

// The real page over a FakeRegistry, with a root it does not own.
struct FakePage : CMapPage {
  FakePage() : CMapPage(new FakeRegistry), registry(static_cast<FakeRegistry&>(*GetRegistry())) {}
  ~FakePage() override { DetachRootGroup(); }
  CMapObject*& root = m_pRootObject;
  int& highestId = m_HighestObjectId;
  FakeRegistry& registry;
};

// Routes to its page as the real context does, and keeps what it was asked.
struct FakePageContext : CPageContext {
  CMapPage* GetCurrentPage() const override { return page; }
  CDrawing* GetDrawing() const override { return drawing; }
  const CObjectIdCopyTable* GetCopyTable() const override { return nullptr; }
  void UnregisterReferencesOf(CCell* cell, CMapObject*) override {
    unregistered.push_back(cell);
    if (page != nullptr) page->GetRegistry()->UnregisterReferencesOf(cell);
  }
  int CellChanged(CCell* cell, CMapObject* object) override {
    return page != nullptr ? page->CellChanged(cell, object) : 0;
  }
  int AddFreeId(int id, CMapObject*) override {
    freedIds.push_back(id);
    return page != nullptr ? page->AddFreeId(id) : -1;
  }
  void RemoveFreeId(int id, CMapObject*) override {
    reclaimedIds.push_back(id);
    if (page != nullptr) page->RemoveFreeId(id);
  }
  CMapPage* page = nullptr;
  CDrawing* drawing = nullptr;
  std::vector<CCell*> unregistered;
  std::vector<int> freedIds;
  std::vector<int> reclaimedIds;
};

// A text block with every named cell, and character and paragraph runs.
struct FakeTextBlock : IFormulaTextBlock {
  CCell* GetFormulaCell(TextBlockCell which) override {
    return which == TextBlockCell::TheText ? static_cast<CCell*>(&theText) : &cells[static_cast<int>(which)];
  }
  int GetCharRunCount() const override { return static_cast<int>(charRuns.size()); }
  CCell* GetCharRunCell(int run, CharRunCell which) override {
    return &charRuns.at(static_cast<std::size_t>(run))[static_cast<int>(which)];
  }
  int GetParaRunCount() const override { return static_cast<int>(paraRuns.size()); }
  CCell* GetParaRunCell(int run, ParaRunCell which) override {
    return &paraRuns.at(static_cast<std::size_t>(run))[static_cast<int>(which)];
  }
  // One line of charWidth per character, lines of lineHeight, the margin
  // cells added; the arguments of the last call are kept.
  double MeasureTextWidth(const CString& text, double layoutWidth, bool breakLines) override {
    lastText = text;
    lastLayoutWidth = layoutWidth;
    lastBreakLines = breakLines;
    return text.GetLength() * charWidth + Margin(TextBlockCell::LeftMargin) + Margin(TextBlockCell::RightMargin);
  }
  double MeasureTextHeight(const CString& text, double width) override {
    lastText = text;
    lastLayoutWidth = width;
    const int perLine = width >= charWidth ? static_cast<int>(width / charWidth) : 1;
    const int lines = text.IsEmpty() ? 1 : (text.GetLength() + perLine - 1) / perLine;
    return lines * lineHeight + Margin(TextBlockCell::TopMargin) + Margin(TextBlockCell::BottomMargin);
  }
  CDoublePoint* TextToLocal(CDoublePoint* out, double x, double y) override {
    *out = CDoublePoint(x, y);
    return out;
  }
  CDoublePoint* GetAnchorPoint(CDoublePoint* out) override {
    *out = CDoublePoint();
    return out;
  }
  CDoubleRect* GetDeviceRect(CDoubleRect* out) override {
    *out = CDoubleRect();
    return out;
  }
  int GetHeightInPixels(double) override { return 0; }
  int GetWidthInPixels(double) override { return 0; }
  // The format hand-overs are kept in call order.
  void SetCharFormat(const CTextFormatChange& change, int, int) override { charFormats.push_back(change); }
  void SetParagraphFormat(int code, const CParaFormatChange& change, int, int) override {
    paraFormats.emplace_back(code, change);
  }
  void SetBlockProperty(int id, const CBlockPropertyChange& change) override {
    blockProperties.emplace_back(id, change);
  }
  int GetCharRunEnd(int run) const override {
    return run >= 0 && run < static_cast<int>(charRunEnds.size()) ? charRunEnds[static_cast<std::size_t>(run)] : -1;
  }
  // Hit inside hitBox (page units).
  int HitTest(const CDoublePoint& page) override {
    return page.x >= hitBox.left && page.x <= hitBox.right && page.y >= hitBox.top && page.y <= hitBox.bottom &&
                   !hitBox.IsNull()
               ? 1
               : 0;
  }
  void DrawFrame(int) override {}
  CMapObject* GetOwnerShape() override { return nullptr; }
  double Margin(TextBlockCell which) { return cells[static_cast<int>(which)].GetValue(); }
  CDoubleRect hitBox;
  double charWidth = 10.0;
  double lineHeight = 20.0;
  CString lastText;
  double lastLayoutWidth = 0.0;
  bool lastBreakLines = true;
  CDoubleCell cells[14];
  CStringCell theText;
  std::vector<std::unique_ptr<CDoubleCell[]>> runStore;
  std::vector<CDoubleCell*> charRuns;
  std::vector<CDoubleCell*> paraRuns;
  std::vector<int> charRunEnds;
  std::vector<CTextFormatChange> charFormats;
  std::vector<std::pair<int, CParaFormatChange>> paraFormats;
  std::vector<std::pair<int, CBlockPropertyChange>> blockProperties;
  void AddRuns(int chars, int paras) {
    for (int i = 0; i < chars; ++i) {
      runStore.emplace_back(new CDoubleCell[4]);
      charRuns.push_back(runStore.back().get());
      charRunEnds.push_back(static_cast<int>(charRuns.size()));
    }
    for (int i = 0; i < paras; ++i) {
      runStore.emplace_back(new CDoubleCell[7]);
      paraRuns.push_back(runStore.back().get());
    }
  }
};

// One geometry row: cells X..D, of a row type.
struct FakeRow {
  int type = 2;
  int cellCount = 2;
  CDoubleCell cells[6];
};

struct FakeSection {
  CBoolCell visible{true};
  CBoolCell filled{false};
  std::vector<std::unique_ptr<FakeRow>> rows;
};

namespace mapobject_kinds {

// A shape whose geometry rows are plain cells of any row type and count,
// with a text block and a ShowText cell.
class TestShape : public CMapObject {
 public:
  int GetType() const override { return 2; }
  CMapObject* Clone() const override { return new TestShape; }
  CCell* GetShowTextCell() override { return &showText; }
  IFormulaTextBlock* GetTextBlock(int) override { return &textBlock; }
  int GetGeometrySectionCount() const override { return static_cast<int>(sections.size()); }
  int GetGeometryRowCount(int s) const override {
    return s >= 0 && s < GetGeometrySectionCount() ? static_cast<int>(sections[s]->rows.size()) : -1;
  }
  int GetGeometryRowType(int s, int r) const override {
    return r >= 0 && r < GetGeometryRowCount(s) ? sections[s]->rows[r]->type : 0;
  }
  CCell* GetGeometryRowCell(int s, int r, int cell) override {
    if (r < 0 || r >= GetGeometryRowCount(s)) return nullptr;
    FakeRow& row = *sections[s]->rows[r];
    return cell >= 0 && cell < row.cellCount ? &row.cells[cell] : nullptr;
  }
  CCell* GetGeometrySectionCell(int s, GeometrySectionCell which) override {
    if (s < 0 || s >= GetGeometrySectionCount()) return nullptr;
    return which == GeometrySectionCell::Visible ? &sections[s]->visible : &sections[s]->filled;
  }
  FakeRow& AddRow(int section, int type, int cellCount) {
    while (static_cast<int>(sections.size()) <= section) sections.push_back(std::make_unique<FakeSection>());
    auto row = std::make_unique<FakeRow>();
    row->type = type;
    row->cellCount = cellCount;
    sections[section]->rows.push_back(std::move(row));
    return *sections[section]->rows.back();
  }

  // The shape's font remap: every run's font through the map, unless the
  // run's font cell is guarded.
  void RemapFonts(const CSortedIntMap& map) override {
    for (int run = 0; run < textBlock.GetCharRunCount(); ++run) {
      CCell* font = textBlock.GetCharRunCell(run, CharRunCell::Font);
      int index = 0;
      if (font != nullptr && !font->HasState(CellUserFormula) && map.Lookup(static_cast<int>(font->GetDouble()), index))
        font->SetDouble(index);
    }
  }

  CBoolCell showText{true};
  FakeTextBlock textBlock;
  std::vector<std::unique_ptr<FakeSection>> sections;
};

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

  void UpdateGeometry() override {
    const double w = m_Cells.Width.GetValue();
    const double h = m_Cells.Height.GetValue();
    bool first = true;
    CDoublePoint low;
    CDoublePoint high;
    for (CDoublePoint local : {CDoublePoint(0, 0), CDoublePoint(w, 0), CDoublePoint(0, h), CDoublePoint(w, h)}) {
      CDoublePoint page;
      LocalToWorld(&page, local);
      if (first) {
        low = high = page;
        first = false;
      }
      low.x = std::min(low.x, page.x);
      low.y = std::min(low.y, page.y);
      high.x = std::max(high.x, page.x);
      high.y = std::max(high.y, page.y);
    }
    SetBoundsCorners(low, high);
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
  int IsHorizontalGuide() const override { return m_Horizontal; }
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
  // A page asks its groups whether they still hold an object as each one
  // arrives: answered from the places the members had when last looked up,
  // checked against the list, as tests also edit m_Members directly. A
  // member found elsewhere has every place noted again.
  bool HasMember(const CMapObject* member) const override {
    if (member == nullptr) return false;
    const auto noted = m_Places.find(member);
    if (noted != m_Places.end() && noted->second < m_Members.size() && m_Members[noted->second] == member) return true;
    if (std::find(m_Members.begin(), m_Members.end(), member) == m_Members.end()) return false;
    m_Places.clear();
    for (std::size_t i = 0; i < m_Members.size(); ++i) m_Places.emplace(m_Members[i], i);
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
  int ReleaseObjectId() override {
    const int position = CMapObject::ReleaseObjectId();
    for (CMapObject* member : m_Members) member->ReleaseObjectId();
    return position;
  }
  void AssignObjectId() override {
    CMapObject::AssignObjectId();
    for (CMapObject* member : m_Members) member->AssignObjectId();
  }
  void ReclaimObjectId() override {
    CMapObject::ReclaimObjectId();
    for (CMapObject* member : m_Members) member->ReclaimObjectId();
  }
  void InsertObjectId(CDWordArray& ids) const override {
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
  void RemapFonts(const CSortedIntMap& map) override {
    for (CMapObject* member : m_Members) member->RemapFonts(map);
  }
  void RecompileCells() override {
    for (CMapObject* member : m_Members) member->RecompileCells();
    CMapObject::RecompileCells();
  }
  // Members first; the page's root group (id 0) binds only its members.
  // A whole page's bind asks for points near a line end as a real group's
  // does.
  void BindToPage(CPageContext* context, CMapObjectArray* placed) override {
    ConnectionPointLocator::BindMembers(this, context, placed);
    if (GetObjectId() != 0) CMapObject::BindToPage(context, placed);
  }
  void RebindToPage(CPageContext* context) override {
    for (CMapObject* member : m_Members) member->RebindToPage(context);
    CMapObject::RebindToPage(context);
  }

  std::vector<CMapObject*> m_Members;

 private:
  mutable std::unordered_map<const CMapObject*, std::size_t> m_Places;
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
template <class Root>
struct KindsPageOf {
  KindsPageOf() {
    context.page = &page;
    context.SetCurrentPage(&page);
    context.drawing = &drawing;
    context.SetDrawing(&drawing);
    root.SetPageContext(&context);
    page.root = &root;
  }
  ~KindsPageOf() { page.root = nullptr; }
  KindsPageOf(const KindsPageOf&) = delete;
  KindsPageOf& operator=(const KindsPageOf&) = delete;
  FakeDrawing drawing;
  FakePage page;
  KindsContext context;
  Root root;
};
using KindsPage = KindsPageOf<TestGroup>;

}  // namespace mapobject_kinds
