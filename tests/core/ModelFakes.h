// Stand-ins for the page, page context, registry, drawing and the object
// kinds that tests of cells, formula names and map objects build on.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "core/CCell.h"
#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CReferenceRegistry.h"
#include "core/CSortedIntMap.h"
#include "core/IFormulaTextBlock.h"
#include "objects/mapobject/CMapObject.h"

// The real registry, also keeping every registration in call order.
struct FakeRegistry : CReferenceRegistry {
  // The dependent's own object is passed on to the real registry but not kept here, so tests can
  // check source, source object and dependent.
  struct Reference {
    CCell* source;
    CMapObject* sourceObject;
    CCell* dependent;
  };
  void RegisterReference(CCell* source, CMapObject* sourceObject, CCell* dependent,
                         CMapObject* dependentObject) override {
    // Recorded before the real registry runs, so the list holds each call in order, repeats
    // included, whatever the registry then makes of it.
    references.push_back({source, sourceObject, dependent});
    CReferenceRegistry::RegisterReference(source, sourceObject, dependent, dependentObject);
  }
  void UnregisterReferencesOf(CCell* dependent) override {
    unregistered.push_back(dependent);
    CReferenceRegistry::UnregisterReferencesOf(dependent);
  }
  std::vector<Reference> references;
  std::vector<CCell*> unregistered;
};

// The scale cell is a member and is handed out by address, so a test may change the scale in place
// and the drawing must outlive its users.
struct FakeDrawing : CDrawing {
  CDoubleCell* GetScaleCell() override { return &scale; }
  CDoubleCell scale{1.0};
};

// The real page over a FakeRegistry, with a root it does not own.
struct FakePage : CMapPage {
  // The base is built first with a FakeRegistry, which makes the downcast of GetRegistry() valid
  // when the reference is bound.
  FakePage() : CMapPage(new FakeRegistry), registry(static_cast<FakeRegistry&>(*GetRegistry())) {}
  // The root belongs to whoever set it, as in FakePageSetup, so it is let go here before the base
  // destructor runs.
  ~FakePage() override { DetachRootGroup(); }
  // These references are aliases of the base's own fields: assigning page.root sets m_pRootObject
  // itself, with no setter in between.
  CMapObject*& root = m_pRootObject;
  int& highestId = m_HighestObjectId;
  FakeRegistry& registry;
};

// Routes to its page as the real context does, and keeps what it was asked.
struct FakePageContext : CPageContext {
  CMapPage* GetCurrentPage() const override { return page; }
  CDrawing* GetDrawing() const override { return drawing; }
  const CObjectIdCopyTable* GetCopyTable() const override { return nullptr; }
  // The call is noted even without a page; with one it goes on to the page's registry, so a
  // FakeRegistry there notes it a second time in its own list.
  void UnregisterReferencesOf(CCell* cell, CMapObject*) override {
    unregistered.push_back(cell);
    if (page != nullptr) page->GetRegistry()->UnregisterReferencesOf(cell);
  }
  int CellChanged(CCell* cell, CMapObject* object) override {
    return page != nullptr ? page->CellChanged(cell, object) : 0;
  }
  void AddFreeId(int id, CMapObject*) override {
    freedIds.push_back(id);
    if (page != nullptr) page->AddFreeId(id);
  }
  void RemoveFreeId(int id, CMapObject*) override {
    reclaimedIds.push_back(id);
    if (page != nullptr) page->RemoveFreeId(id);
  }
  // Neither pointer is owned. A null page turns the forwarding calls into plain recording, and
  // CellChanged then gives 0.
  CMapPage* page = nullptr;
  CDrawing* drawing = nullptr;
  std::vector<CCell*> unregistered;
  std::vector<int> freedIds;
  std::vector<int> reclaimedIds;
};

// A text block with every named cell, and character and paragraph runs.
struct FakeTextBlock : IFormulaTextBlock {
  // TheText is a string cell kept apart from the array; the other names index cells by their enum
  // value, so the array must be as long as the largest of them needs.
  CCell* GetFormulaCell(TextBlockCell which) override {
    return which == TextBlockCell::TheText ? static_cast<CCell*>(&theText) : &cells[static_cast<int>(which)];
  }
  int GetCharRunCount() const override { return static_cast<int>(charRuns.size()); }
  // A run out of range throws from at(), so a wrong run index fails the test instead of reading
  // stray memory.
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
    // Neither layoutWidth nor breakLines changes the result: three characters of width 10 with
    // margins of 2 and 2 give 34.
    return text.GetLength() * charWidth + Margin(TextBlockCell::LeftMargin) + Margin(TextBlockCell::RightMargin);
  }
  double MeasureTextHeight(const CString& text, double width) override {
    lastText = text;
    lastLayoutWidth = width;
    // A width below one character still gives one character per line, which also keeps the
    // division below from dividing by zero.
    const int perLine = width >= charWidth ? static_cast<int>(width / charWidth) : 1;
    // Rounds up to whole lines: at width 25 two characters fit, so five characters take (5 + 2 -
    // 1) / 2 = 3 lines, 60 high before the margins. Empty text counts as one line.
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
  void SetCharFormat(CHARFORMAT2A*, int, int) override {}
  void SetParagraphFormat(DWORD, PARAFORMAT2*, int, int) override {}
  void SetBlockProperty(int, double) override {}
  // Hit inside hitBox (page units).
  int HitTest(const CDoublePoint& page) override {
    // Points on the edges count as hits, but a box for which IsNull holds takes none.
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
  // Owns the cell arrays. The two lists below hold plain pointers into them, which stay valid when
  // this vector grows because the arrays themselves do not move.
  std::vector<std::unique_ptr<CDoubleCell[]>> runStore;
  std::vector<CDoubleCell*> charRuns;
  std::vector<CDoubleCell*> paraRuns;
  // Appends to the runs already there. A character run gets four cells and a paragraph run seven,
  // indexed by CharRunCell and ParaRunCell.
  void AddRuns(int chars, int paras) {
    for (int i = 0; i < chars; ++i) {
      runStore.emplace_back(new CDoubleCell[4]);
      charRuns.push_back(runStore.back().get());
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
  // How many of the six cells the row admits to having; GetGeometryRowCell gives null from this
  // index on.
  int cellCount = 2;
  CDoubleCell cells[6];
};

struct FakeSection {
  CBoolCell visible{true};
  CBoolCell filled{false};
  std::vector<std::unique_ptr<FakeRow>> rows;
};

// A shape: geometry sections, a text block and a ShowText cell.
class FakeShape : public CMapObject {
 public:
  int GetType() const override { return 2; }
  CMapObject* Clone() const override { return new FakeShape; }
  void Serialize(CArchiveStream&) override {}
  CCell* GetShowTextCell() override { return &showText; }
  IFormulaTextBlock* GetTextBlock(int) override { return &textBlock; }
  int GetGeometrySectionCount() const override { return static_cast<int>(sections.size()); }
  // An unknown section gives -1, not 0. The row functions below rely on it: no row index from 0 up
  // is less than -1, so they return before touching sections[s].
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
  // Anything other than Visible gets the filled cell, so a further section cell would need its own
  // case here.
  CCell* GetGeometrySectionCell(int s, GeometrySectionCell which) override {
    if (s < 0 || s >= GetGeometrySectionCount()) return nullptr;
    return which == GeometrySectionCell::Visible ? &sections[s]->visible : &sections[s]->filled;
  }
  // Creates the missing sections up to the one asked for: section 2 on an empty shape makes 0, 1
  // and 2. The returned row lives on the heap, so the reference survives later AddRow calls.
  // cellCount may be at most six, the size of the row's array.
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
      // The font cell's number is cut to an int and used as the key; a font that the map does not
      // hold keeps its index.
      if (font != nullptr && !font->HasState(CellUserFormula) && map.Lookup(static_cast<int>(font->GetDouble()), index))
        font->SetDouble(index);
    }
  }

  CBoolCell showText{true};
  FakeTextBlock textBlock;
  std::vector<std::unique_ptr<FakeSection>> sections;
};

// A group: owns its members, searches them for ids.
class FakeGroup : public CMapObject {
 public:
  // Members are deleted with the group, so they must come from new and must not be deleted
  // elsewhere while they are still in the list.
  ~FakeGroup() override {
    for (CMapObject* member : members) delete member;
  }
  int GetType() const override { return 1; }
  CMapObject* Clone() const override { return new FakeGroup; }
  void Serialize(CArchiveStream&) override {}
  int GetMemberCount() const override { return static_cast<int>(members.size()); }
  CMapObject* GetMember(int index) const override {
    return index >= 0 && index < GetMemberCount() ? members[static_cast<std::size_t>(index)] : nullptr;
  }
  // Depth first, the group itself before its members; with duplicate ids the first one in member
  // order wins.
  CMapObject* FindObjectById(int id) override {
    if (id == GetObjectId()) return this;
    for (CMapObject* member : members)
      if (CMapObject* found = member->FindObjectById(id)) return found;
    return nullptr;
  }
  // An index equal to the count appends. The group takes over the member but, unlike Add, does not
  // set its group or page context.
  bool InsertMember(int index, CMapObject* member) override {
    if (index < 0 || index > GetMemberCount()) return false;
    members.insert(members.begin() + index, member);
    return true;
  }
  // Takes the member out without deleting it, so the caller owns it afterwards.
  bool RemoveMember(int index) override {
    if (index < 0 || index >= GetMemberCount()) return false;
    members.erase(members.begin() + index);
    return true;
  }
  void RemapFonts(const CSortedIntMap& map) override {
    for (CMapObject* member : members) member->RemapFonts(map);
  }
  void LayoutText() override {
    for (CMapObject* member : members) member->LayoutText();
  }
  // The new member takes the page context the group has at this moment, so a group must have its
  // own context before members are added to it.
  template <class T>
  T* Add(int id) {
    auto* member = new T;
    member->SetObjectId(id);
    member->SetGroup(this);
    member->SetPageContext(GetPageContext());
    members.push_back(member);
    return member;
  }
  std::vector<CMapObject*> members;
};

// A page with its root group, context, drawing and registry wired up.
struct FakePageSetup {
  // The parts point at each other inside this object, so it has to stay where it was built. The
  // root gets its context here, before a test can add members.
  FakePageSetup() {
    context.page = &page;
    context.drawing = &drawing;
    root.SetPageContext(&context);
    page.root = &root;
  }
  // Destruction runs in reverse order: the root deletes its members first, while the context, page
  // and drawing they may refer to still exist.
  FakeDrawing drawing;
  FakePage page;
  FakePageContext context;
  FakeGroup root;
};
