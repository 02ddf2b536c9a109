// The base map object's life: both constructors, Reset, destruction with
// everything that names the object, and the shape-point archive, under an
// operator new that counts and can fail.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "core/CFontMap.h"
#include "core/CFormulaBlockPool.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"
#include "tests/support/MapObjectKinds.h"

// ---- Counting operator new for this program ----
namespace {
// Shared by the replaced operator new and CountingScope. It starts inactive, so allocations
// outside a scope, the test framework's among them, pass through uncounted.
struct AllocatorState {
  bool active = false;
  std::size_t failAt = 0;  // the n-th counted allocation throws; 0 never
  std::size_t count = 0;
  std::size_t largest = 0;
};
// Its initializers are constants, so it is ready before dynamic initialization starts, when other
// globals may already be calling operator new.
AllocatorState g_allocator;

void* CountedAllocate(std::size_t size) {
  if (g_allocator.active) {
    ++g_allocator.count;
    if (size > g_allocator.largest) g_allocator.largest = size;
    // The count is raised first and compared for equality, so one allocation fails per scope. With
    // failAt 3 the third throws, and the fourth, perhaps made while unwinding, succeeds again.
    if (g_allocator.failAt != 0 && g_allocator.count == g_allocator.failAt) throw std::bad_alloc();
  }
  // malloc(0) may return null, which the next line would take for exhausted memory. Asking for one
  // byte keeps the rule that operator new returns a real pointer.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

// Counts while alive.
class CountingScope {
 public:
  explicit CountingScope(std::size_t failAt = 0) {
    // The whole state starts over, so scopes must not nest: an inner one would wipe the outer
    // one's numbers, and its end would stop the outer one's counting.
    g_allocator = AllocatorState{};
    g_allocator.failAt = failAt;
    g_allocator.active = true;
  }
  ~CountingScope() { g_allocator.active = false; }
  CountingScope(const CountingScope&) = delete;
  CountingScope& operator=(const CountingScope&) = delete;
};

// Compiled formulas in blocks of their own while alive: each is then an
// allocation that can fail, as the pool's next slab can.
class FormulasInTheirOwnBlocks {
 public:
  // The pool is shared by the whole program, so the switch reaches code outside the test too. The
  // destructor turns serving on without regard to the earlier state, so these objects must not
  // nest either.
  FormulasInTheirOwnBlocks() { CFormulaBlockPool::Formulas().SetServing(false); }
  ~FormulasInTheirOwnBlocks() { CFormulaBlockPool::Formulas().SetServing(true); }
  FormulasInTheirOwnBlocks(const FormulasInTheirOwnBlocks&) = delete;
  FormulasInTheirOwnBlocks& operator=(const FormulasInTheirOwnBlocks&) = delete;
};
}  // namespace

// Both the plain and the array form go through the counter, so storage taken by new[] is counted
// and can fail too.
void* operator new(std::size_t size) { return CountedAllocate(size); }
void* operator new[](std::size_t size) { return CountedAllocate(size); }
// The memory came from malloc, so each form of delete below must hand it to free. The sized forms
// are replaced as well because the compiler may call them instead, and they ignore the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace mapobject_kinds;

// ---- Construction ----

TEST(MapObjectLifecycle, ConstructorsGiveTheBaseDefaults) {
  KindsPage page;
  // A placed object takes the next id on the page, so 40 here gives the 41 in the table below.
  page.page.highestId = 40;
  TestBox plain;
  TestBox* placed = page.root.Adopt(new TestBox(&page.root, CDoublePoint(30, 20)));
  TestLine line;
  struct Row {
    const char* name;
    CMapObject* object;
    int dragPart;
    int id;
  };
  // The positioned box differs from the default ones just in drag part and id; the other base
  // defaults must be the same however the object was built.
  for (const Row& row : {Row{"default", &plain, -1, 0}, Row{"positioned", placed, 8, 41}, Row{"line", &line, -1, 0}}) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(8, row.object->m_ShapePoints.GetSize());
    for (int i = 0; i < 8; ++i) EXPECT_EQ(1, row.object->m_ShapePoints.GetAt(i).InUse);
    EXPECT_EQ(0, row.object->GetElementType());
    EXPECT_EQ(7u, row.object->GetDisplayFlags());
    EXPECT_EQ(-1, row.object->m_LayerIndex);
    EXPECT_EQ(1, row.object->GetDblClickAction());
    EXPECT_EQ(row.dragPart, row.object->m_DragPart);
    EXPECT_EQ(row.id, row.object->GetObjectId());
    EXPECT_EQ(nullptr, row.object->m_pHyperlink);
    EXPECT_EQ(nullptr, row.object->PeekExtras().m_pFontMap);
  }
  EXPECT_EQ(1, plain.m_Is2D);
  EXPECT_EQ(0, line.m_Is2D);
  // One drawing-scale unit, the pin in the middle, placed in the group.
  const CShapeCellBlock& cells = *placed->GetTransformCells();
  EXPECT_EQ(1.0, cells.Width.GetValue());
  EXPECT_EQ(30.0, cells.OriginX.GetValue());
  EXPECT_EQ(20.0, cells.OriginY.GetValue());
  EXPECT_TRUE(placed->m_Cells.LocPinX.HasKind(CellScaledReference));
  // The cell holds a scaled reference, so the value is worked out from the width by this call:
  // half of 1.0 is 0.5.
  placed->RefreshLocalPin();
  EXPECT_EQ(0.5, placed->GetLocPinX());
  // Other update bits may be set as well, so the test masks out the one it is about instead of
  // comparing the whole word.
  EXPECT_NE(0u, placed->GetStateFlags() & PendingUpdate::UpdatePinPlacement);
}

TEST(MapObjectLifecycle, PositionedWithoutACurrentPageHasIdZeroAndDrawingScaleSize) {
  KindsPage page;
  // Ids are handed out by the current page. Without one the object keeps id 0, while its size
  // still comes from the drawing's scale.
  page.context.page = nullptr;
  page.drawing.scale.SetDouble(2.5);
  // Declared after the page, so it is destroyed first, while its group still exists. It is never
  // adopted by the group.
  TestBox placed(&page.root, CDoublePoint(1, 2));
  EXPECT_EQ(0, placed.GetObjectId());
  EXPECT_EQ(2.5, placed.m_Cells.Width.GetValue());
  EXPECT_EQ(2.5, placed.m_Cells.Height.GetValue());
}

TEST(MapObjectLifecycle, PositionedUnderATurnedFlippedGroupTakesItsFrame) {
  KindsPage page;
  auto* group = page.root.Add<TestGroup>(1);
  group->m_Cells.Angle.SetDouble(0.3);
  group->m_Cells.FlipX.SetValue(1);
  group->m_Cells.OriginX.SetDouble(100);
  group->m_Cells.OriginY.SetDouble(50);
  group->SetChildOffset(-10, -5);
  TestBox placed(group, CDoublePoint(120, 70));
  // The group's FlipX becomes a sign of -1, and the FlipY it left alone stays +1.
  EXPECT_EQ(-1, placed.m_WorldTransform.m_signX);
  EXPECT_EQ(1, placed.m_WorldTransform.m_signY);
  EXPECT_DOUBLE_EQ(0.3, placed.m_WorldTransform.m_angle);
  // The origin is the page point in the group's frame: mapping it back
  // through the stored frame gives the page point.
  const CDoublePoint back =
      placed.m_WorldTransform.MapToEnclosing(CDoublePoint(placed.m_Cells.OriginX.GetValue(), placed.m_Cells.OriginY.GetValue()));
  // The turn by 0.3 goes through sine and cosine, so the round trip can be off in the last bits
  // and gets a tolerance.
  EXPECT_NEAR(120, back.x, 1e-9);
  EXPECT_NEAR(70, back.y, 1e-9);
}

TEST(MapObjectLifecycle, ResetTwiceKeepsEightPoints) {
  TestLine line;
  // The constructor has already filled in eight points. A Reset that appended instead of starting
  // over would show sixteen.
  line.Reset();
  EXPECT_EQ(8, line.m_ShapePoints.GetSize());
}

// Allocation failure anywhere inside either constructor unwinds; the leak
// checker would report whatever a half-built object kept.
TEST(MapObjectLifecycle, AllocationFailureInsideConstructorsLeaksNothing) {
  KindsPage page;
  FormulasInTheirOwnBlocks own;
  for (bool positioned : {false, true}) {
    // Returns the base type so that one delete expression serves both constructors.
    auto make = [&]() -> CMapObject* {
      return positioned ? new TestBox(&page.root, CDoublePoint(1, 1)) : new TestBox;
    };
    std::size_t total = 0;
    {
      // A run without failures finds how many allocations a build makes. The loop below then fails
      // them one by one, which works because a repeated build allocates the same number of times.
      CountingScope counting;
      delete make();
      total = g_allocator.count;
    }
    // A bare box takes nothing beyond itself (its handle points are kept
    // as its size); a placed one makes its geometry.
    if (!positioned) EXPECT_EQ(1u, total);
    else ASSERT_GT(total, 1u);
    for (std::size_t n = 1; n <= total; ++n) {
      CountingScope counting(n);
      // When the constructor throws, the new expression itself gives back the object's storage and
      // delete is never reached. What the members had already taken must be released by their own
      // destructors.
      EXPECT_THROW(delete make(), std::bad_alloc) << "allocation " << n;
    }
  }
}

// A formula compiled while allocations fail one after another: each failure
// unwinds, and the leak checker would report a half-built token list or an
// argument the call did not yet own.
TEST(MapObjectLifecycle, AllocationFailureWhileCompilingAFormulaLeaksNothing) {
  KindsPage page;
  FormulasInTheirOwnBlocks own;
  auto* box = page.root.Add<TestBox>(1);
  const char* formula = "_IF(Width>1;3;_IF(Height<2;Width*2;Height+1))*2";
  std::size_t total = 0;
  {
    // A text is planned from its second compile on: met once here by a
    // cell that registers nothing, it is planned below with the graph as
    // it was.
    CDoubleCell met(1.0);
    // Keeps this cell's compile from entering references in the page's graph, where they would
    // change the number of allocations counted later.
    met.AddKindMarks(CellNoReferences);
    met.SetFormula(formula);
    ASSERT_TRUE(met.CompileFormula(box));
  }
  // The cold pass compiles uncounted and moves on; the warm pass gives the total. Counting the
  // first would include tables filled once, and the loop below would then wait for failures that
  // never come.
  for (bool warm : {false, true}) {  // the first compile fills lazy tables
    CDoubleCell cell(1.0);
    cell.SetFormula(formula);
    if (!warm) {
      ASSERT_TRUE(cell.CompileFormula(box));
      continue;
    }
    // Starts after SetFormula, so storing the text is left out and the total covers the compile
    // alone. The failing loop keeps the same order, which makes its n match.
    CountingScope counting;
    ASSERT_TRUE(cell.CompileFormula(box));
    total = g_allocator.count;
  }
  // A warm compile writes its tokens into the packed formula it allocates
  // first, whole, and then allocates the graph's entries.
  ASSERT_GE(total, 2u);
  for (std::size_t n = 1; n <= total; ++n) {
    // A fresh cell per round, so that nothing a failed compile left behind can shorten the next
    // one. The counting scope is declared later and ends first, so the cell is destroyed with
    // counting off.
    CDoubleCell cell(1.0);
    cell.SetFormula(formula);
    CountingScope counting(n);
    EXPECT_THROW(cell.CompileFormula(box), std::bad_alloc) << "allocation " << n;
  }
}

// ---- Destruction ----

TEST(MapObjectLifecycle, DeletingAnObjectLeavesNoPointerToIt) {
  KindsPage page;
  page.page.highestId = 10;
  auto* parent = page.root.Add<TestBox>(1);
  auto* topic = page.root.Add<TestBox>(2);
  auto* child = page.root.Add<TestBox>(3);
  auto* attached = page.root.Add<TestBox>(4);
  auto* target = page.root.Add<TestBox>(5);
  for (CMapObject* o : {parent, topic, child}) o->SetElementType(3);
  ASSERT_TRUE(parent->AddChild(topic, false, nullptr));
  ASSERT_TRUE(topic->AddChild(child, false, nullptr));
  // An attachment is recorded at both ends, in the host's array and in the guest's m_pAttachedTo.
  // The topic is host to one object and guest of another, so its destruction must clear the link
  // in both directions.
  topic->m_pAttachedObjects = new CMapObjectArray;
  topic->m_pAttachedObjects->Add(attached);
  attached->m_pAttachedTo = topic;
  target->m_pAttachedObjects = new CMapObjectArray;
  target->m_pAttachedObjects->Add(topic);
  topic->m_pAttachedTo = target;
  // The test never deletes the hyperlink or the font map; the topic has to free them when it goes.
  topic->m_pHyperlink = new CHyperlink;
  topic->Extras().m_pFontMap = new CFontMap;
  auto* line = page.root.Add<TestLine>(6);
  // The glue is also known twice, to the line's own pointer and to the page's registry, and
  // neither may keep the topic.
  line->m_pGluedBegin = topic;
  page.page.GetRegistry()->AddConnection(line, topic);
  topic->AddControlRow(new CControlRow);
  // A formula of the topic registered in the page's registry.
  topic->m_Cells.Width.SetFormula("ObjID5.Width");
  ASSERT_TRUE(topic->m_Cells.Width.CompileFormula(topic));
  // Without a registered reference the cell change at the end would reach nobody and prove
  // nothing.
  ASSERT_FALSE(page.page.registry.references.empty());
  // Picked inside a group at the start of a drag, between two others.
  page.context.AddFocusMember(child);
  page.context.AddFocusMember(topic);
  page.context.AddFocusMember(target);

  // Takes the topic out of the group's list without deleting it. If the group still listed it, the
  // page's own teardown would meet a deleted object.
  page.root.RemoveMember(topic->GetIndexInGroup());
  delete topic;

  // The topic sat in the middle, so the check on both neighbours also shows that the gap closes
  // and the order is kept.
  ASSERT_EQ(2, page.context.GetFocusMemberCount());
  EXPECT_EQ(child, page.context.GetFocusMember(0));
  EXPECT_EQ(target, page.context.GetFocusMember(1));

  // The child is not moved up to the topic's parent: the parent ends with no children and the
  // child with no parent.
  EXPECT_EQ(0, parent->m_Children.GetSize());
  EXPECT_EQ(nullptr, child->GetParent());
  EXPECT_EQ(nullptr, attached->m_pAttachedTo);
  EXPECT_EQ(0, target->m_pAttachedObjects->GetSize());
  EXPECT_EQ(nullptr, line->m_pGluedBegin);
  // The registry lets go: changing the cell the topic read reaches nothing
  // that is gone (AddressSanitizer would say so).
  page.page.BeginBatch();
  page.context.CellChanged(&target->m_Cells.Width, target);
  page.page.EndBatch();
}

TEST(MapObjectLifecycle, DeletingAnObjectKeepsTheObjectsAttachedToIt) {
  TestBox* attached = new TestBox;
  {
    TestBox topic;
    topic.m_pAttachedObjects = new CMapObjectArray;
    topic.m_pAttachedObjects->Add(attached);
    attached->m_pAttachedTo = &topic;
  }
  EXPECT_EQ(nullptr, attached->m_pAttachedTo);
  // If the topic's destructor had deleted its guests as well as detaching them, this would free
  // the object twice.
  delete attached;
}

// ---- Virtual operations answered by the kinds ----

TEST(MapObjectLifecycle, KindsAnswerThroughTheirOwnVersions) {
  KindsPage page;
  // The tree is group 1 holding inner group 2 and box 4, with box 3 inside group 2. Nested calls
  // must therefore go two levels down to reach box 3.
  auto* group = page.root.Add<TestGroup>(1);
  auto* inner = group->Add<TestGroup>(2);
  auto* deep = inner->Add<TestBox>(3);
  auto* last = group->Add<TestBox>(4);
  FakeTextBlock innerText;
  deep->m_pText = &innerText;
  TestGuide guide;

  EXPECT_EQ(1, group->GetType());
  EXPECT_EQ(2, deep->GetType());
  EXPECT_EQ(4, guide.GetType());
  EXPECT_EQ(deep, group->FindObjectById(3));
  EXPECT_EQ(nullptr, deep->FindObjectById(2));
  EXPECT_TRUE(group->IsOrContains(deep));
  EXPECT_FALSE(deep->IsOrContains(group));
  // The last member that has a text block answers for the group.
  EXPECT_EQ(&innerText, group->GetTextBlock(0));
  EXPECT_EQ(nullptr, last->GetTextBlock(0));

  group->SetDragPart(6);
  group->SetStateFlags(PendingUpdate::UpdateArea);
  // The casts give the list one element type; without them it could not be deduced from a mix of
  // groups and boxes.
  for (CMapObject* o : {static_cast<CMapObject*>(group), static_cast<CMapObject*>(inner),
                        static_cast<CMapObject*>(deep), static_cast<CMapObject*>(last)}) {
    EXPECT_EQ(6, o->m_DragPart);
    EXPECT_NE(0u, o->GetStateFlags() & PendingUpdate::UpdateArea);
  }
  int count = 0;
  group->CountObjects(count);
  // The group counts itself: 1 for the group, 1 for the inner group and 2 boxes make 4.
  EXPECT_EQ(4, count);
  CDWordArray ids;
  group->InsertObjectId(ids);
  ASSERT_EQ(4, ids.GetSize());
  // A group enters its own id before those of its members, so the order is 1, 2, 3, 4, and the ids
  // are released in that order too.
  EXPECT_EQ(1u, ids[0]);
  EXPECT_EQ(4u, ids[3]);
  group->ReleaseObjectId();
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), page.context.freedIds);
  // Picking asks the members from the top down.
  deep->UpdateGeometry();
  last->m_Cells.Width.SetDouble(1);
  last->UpdateGeometry();
  const CDoublePoint origin(0, 0);
  // Box 4 is the group's second member, so it is asked before the inner group and answers first.
  EXPECT_EQ(last, group->PickObject(&origin));

  TestBox flips;
  flips.ToggleFlipX();
  EXPECT_TRUE(flips.m_Cells.FlipX.IsTrue());
  // A cell marked as holding a user's formula is left alone by the toggle, so the flip stays off,
  // while the unmarked FlipX above turns on.
  flips.m_Cells.FlipY.SetStateBits(CellUserFormula);
  flips.ToggleFlipY();
  EXPECT_FALSE(flips.m_Cells.FlipY.IsTrue());
  EXPECT_NE(nullptr, CMapObject::GetSelectionPen());
}

TEST(MapObjectLifecycle, TopicBodiesAndTheirText) {
  KindsPage page;
  FakeTextBlock branchText, outlinedText;
  TestGroup* branch = TopicBuilder::Build(page.root, 3, 1, &branchText);
  TestGroup* outlined = TopicBuilder::Build(page.root, 13, 2, &outlinedText);
  // Where the body sits depends on the kind of topic: kind 3 has it as the first member, kind 13
  // as the third. The root group is no topic and answers null.
  EXPECT_EQ(branch->GetMember(0), branch->GetTopicBody());
  EXPECT_EQ(outlined->GetMember(2), outlined->GetTopicBody());
  EXPECT_EQ(&branchText, branch->GetTextBlock(0));
  EXPECT_EQ(&outlinedText, outlined->GetTextBlock(0));
  EXPECT_EQ(2, outlined->GetControlRowCount());
  EXPECT_EQ(nullptr, page.root.GetTopicBody());
  TestGuide guide;
  // The guide reads the glue setting from the drawing through this context, so changing the
  // drawing alone changes the answer.
  guide.SetPageContext(&page.context);
  EXPECT_EQ(1, guide.IsGlueEnabled());
  page.drawing.m_GuideGlue = 0;
  EXPECT_EQ(0, guide.IsGlueEnabled());
}

TEST(MapObjectLifecycle, ANewDrawingScaleLaysEveryPagesTextOut) {
  CDrawing drawing;
  auto* page = new CMapPage;
  auto* root = new TestGroup;
  auto* box = root->Add<TestBox>(1);
  page->SetRootGroup(root);
  drawing.AddPage(page);
  drawing.SetCustomScale();
  drawing.SetRatio("1", "4");
  drawing.UpdateScaleAndPageSize();
  // Setting the custom scale and its ratio triggers no layout of its own: the count is still 1
  // after the update, and the box is reached through the page and its root group.
  EXPECT_EQ(1, box->m_Layouts);
  drawing.UpdateScaleAndPageSize();  // the same scale: nothing to lay out
  EXPECT_EQ(1, box->m_Layouts);
}

// ---- Shape points ----

std::vector<BYTE> StoredPoints(CShapePointArray& points) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    points.Serialize(ar);
    // The archive buffers what it writes, so it must be closed before the file's length and
    // contents are read.
    ar.Close();
  }
  std::vector<BYTE> bytes(static_cast<std::size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

void LoadPoints(CShapePointArray& points, const std::vector<BYTE>& bytes) {
  CMemFile file;
  file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
  // Writing leaves the file position at the end, and loading from there would find no bytes.
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  points.Serialize(ar);
}

TEST(ShapePointArray, StoresTheCountThenRawLittleEndianRecords) {
  CShapePointArray points;
  points.SetSize(3);
  points.ElementAt(1) = CShapePoint{1.5, -2.0, 0, 1};
  const std::vector<BYTE> bytes = StoredPoints(points);
  // A two-byte count, then 3 records of 24 bytes: two 8-byte doubles and two 4-byte integers.
  ASSERT_EQ(2u + 72u, bytes.size());
  EXPECT_EQ(3, bytes[0]);
  EXPECT_EQ(0, bytes[1]);
  // Record 0: X 0.0, Y 0.0, InUse 1, GuideMark 0.
  const BYTE first[24] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(first, &bytes[2], 24));
  // Record 1: X 1.5 (3FF8...), Y -2.0 (C000...), InUse 0, GuideMark 1.
  const BYTE second[24] = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 1, 0, 0, 0};
  // Record 1 starts after the count and one record, at 2 + 24 = 26.
  EXPECT_EQ(0, std::memcmp(second, &bytes[26], 24));

  CShapePointArray read;
  LoadPoints(read, bytes);
  ASSERT_EQ(3, read.GetSize());
  EXPECT_EQ(1.5, read.GetAt(1).X);
  EXPECT_EQ(-2.0, read.GetAt(1).Y);
  EXPECT_EQ(0, read.GetAt(1).InUse);
  EXPECT_EQ(1, read.GetAt(1).GuideMark);
}

TEST(ShapePointArray, CountsFromFFFFUseTheEscapedForm) {
  CShapePointArray points;
  points.SetSize(65535);
  const std::vector<BYTE> bytes = StoredPoints(points);
  // 65535 is 0xFFFF, the very word that announces a longer count, so it cannot be stored short.
  // The word is followed by the count in four bytes, FF FF 00 00, and the records start at byte 6.
  ASSERT_EQ(2u + 4u + 65535u * 24u, bytes.size());
  const BYTE head[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
  EXPECT_EQ(0, std::memcmp(head, bytes.data(), 6));
  CShapePointArray read;
  LoadPoints(read, bytes);
  EXPECT_EQ(65535, read.GetSize());
}

TEST(ShapePointArray, TruncatedOrHugeCountsFailWithoutAllocating) {
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
  };
  const Case cases[] = {
      {"two records promised, one given", [] {
         // The count says 2, which needs 48 bytes of records, and 24 follow.
         std::vector<BYTE> b{2, 0};
         b.resize(2 + 24);
         return b;
       }()},
      {"escaped 0xFFFFFFFF", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}},
      {"count without records", {0x10, 0x00}},
  };
  for (const Case& test : cases) {
    CShapePointArray points;
    // A known size beforehand shows that a failed load leaves the array as it was.
    points.SetSize(2);
    std::size_t largest = 0;
    {
      CountingScope counting;
      EXPECT_THROW(LoadPoints(points, test.bytes), CArchiveException) << test.name;
      largest = g_allocator.largest;
    }
    // Nothing beyond the archive's own buffer.
    EXPECT_LE(largest, 4096u) << test.name;
    EXPECT_EQ(2, points.GetSize()) << test.name;
  }
}

TEST(ShapePointArray, GrowingGivesPointsInUse) {
  CShapePointArray points;
  points.SetSize(2, 16);
  points.ElementAt(0).X = 5;
  points.SetSize(4);
  EXPECT_EQ(5, points.GetAt(0).X);
  EXPECT_EQ(1, points.GetAt(3).InUse);
  // Add returns the index of the new point, which is the old size. Indexes 0 to 4 are then valid,
  // and 5 is the first to throw.
  EXPECT_EQ(4, points.Add(CShapePoint{}));
  EXPECT_THROW(points.GetAt(5), std::out_of_range);
}

TEST(ShapePointArray, HandlePointsFollowTheSize) {
  TestBox box;
  box.m_Cells.Width.SetDouble(100);
  box.m_Cells.Height.SetDouble(50);
  box.UpdateHandlePoints();
  // The points run around the box from (0, 0). Point 3 is the middle of the side at full height,
  // (100 / 2, 50), and point 6 is the corner (100, 0).
  EXPECT_EQ(50, box.m_ShapePoints.GetAt(3).X);
  EXPECT_EQ(50, box.m_ShapePoints.GetAt(3).Y);
  EXPECT_EQ(100, box.m_ShapePoints.GetAt(6).X);
  EXPECT_EQ(0, box.m_ShapePoints.GetAt(6).Y);
  box.SetHandlePointsInUse(0);
  EXPECT_EQ(0, box.m_ShapePoints.GetAt(7).InUse);
}

// The points as a plain array of them held them: every operation is played
// on both, and the array must read, and store, exactly what the plain one
// holds, whether it keeps a frame as its size or every point.
TEST(ShapePointArray, AFrameKeptAsItsSizeReadsAndStoresAsThePointsItStandsFor) {
  // Negative zero and NaN are here because they tell equal values from equal bits, and 1e300 and
  // 0.1 because halving them must give the same bits in both models.
  const double sizes[] = {0.0, -0.0, 100.0, 0.1, -7.25, 1e300, std::nan(""), 3.0};
  std::vector<CShapePoint> plain;
  CShapePointArray points;
  CShapePointArray other;
  other.SetSize(8);
  // The size 4 by 6 gives exactly the corner table below, so the array and its plain twin start
  // out alike.
  other.SetFrame(4, 6);
  std::vector<CShapePoint> otherPlain(8);
  for (int i = 0; i < 8; ++i) {
    const double corners[8][2] = {{0, 0}, {0, 3}, {0, 6}, {2, 6}, {4, 6}, {4, 3}, {4, 0}, {2, 0}};
    otherPlain[static_cast<std::size_t>(i)].X = corners[i][0];
    otherPlain[static_cast<std::size_t>(i)].Y = corners[i][1];
  }
  // The model of SetFrame: it moves at most the first eight points and leaves their marks, their
  // InUse and the number of points alone.
  const auto frame = [](std::vector<CShapePoint>& to, double w, double h) {
    const double xs[8] = {0, 0, 0, w / 2, w, w, w, w / 2};
    const double ys[8] = {0, h / 2, h, h, h, h / 2, 0, 0};
    for (std::size_t i = 0; i < to.size() && i < 8; ++i) {
      to[i].X = xs[i];
      to[i].Y = ys[i];
    }
  };
  // A fixed seed makes each run play the same steps, so a step number in a failure can be found
  // again. The generator's high bits are used because its low ones repeat after short cycles.
  unsigned seed = 12345;
  const auto next = [&seed](unsigned below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % below;
  };
  for (int step = 0; step < 3000; ++step) {
    const unsigned op = next(10);
    const double w = sizes[next(8)];
    const double h = sizes[next(8)];
    // Eight is listed three times because a frame can be kept as its size just for eight points.
    // The other counts force the array into and out of that form.
    const int sizeChoices[] = {0, 3, 8, 8, 8, 9, 12};
    switch (op) {
      case 0: {
        const int count = sizeChoices[next(7)];
        points.SetSize(count);
        plain.resize(static_cast<std::size_t>(count));
        break;
      }
      case 1:
        points.SetFrame(w, h);
        frame(plain, w, h);
        break;
      case 2:
        points.ResetToFrame(w, h);
        // Unlike SetFrame, this brings back eight points whatever the count was and drops earlier
        // marks and InUse values.
        plain.assign(8, CShapePoint{});
        frame(plain, w, h);
        break;
      case 3: {
        const int inUse = static_cast<int>(next(3));
        points.SetFrameInUse(inUse);
        for (std::size_t i = 0; i < plain.size() && i < 8; ++i) plain[i].InUse = inUse;
        break;
      }
      case 4:
        points.ClearGuideMarks();
        for (CShapePoint& point : plain) point.GuideMark = 0;
        break;
      case 5:
        // An empty array has no index to pick, and next(0) would divide by zero.
        if (!plain.empty()) {
          const int index = static_cast<int>(next(static_cast<unsigned>(plain.size())));
          const int mark = static_cast<int>(next(2));
          // ElementAt hands out a writable point, so a frame kept as its size must first be spread
          // into real points. Writing a mark of 0 may leave them as alike as before.
          points.ElementAt(index).GuideMark = mark;
          plain[static_cast<std::size_t>(index)].GuideMark = mark;
        }
        break;
      case 6:
        if (!plain.empty()) {
          const int index = static_cast<int>(next(static_cast<unsigned>(plain.size())));
          points.ElementAt(index).X = w;
          plain[static_cast<std::size_t>(index)].X = w;
        }
        break;
      case 7: {
        const CShapePoint added{w, h, 1, static_cast<int32_t>(next(2))};
        EXPECT_EQ(static_cast<int>(plain.size()), points.Add(added));
        plain.push_back(added);
        break;
      }
      case 8:
        if (next(2) == 0) {
          points.CopyPointsFrom(other);
          plain = otherPlain;
        } else {
          other.CopyPointsFrom(points);
          otherPlain = plain;
        }
        break;
      default:
        // The argument is stored before the load begins, so the array can be read back over
        // itself. Nothing is done to the plain points, since the round trip must change nothing.
        LoadPoints(points, StoredPoints(points));
        break;
    }
    ASSERT_EQ(static_cast<int>(plain.size()), points.GetSize()) << "step " << step;
    bool marked = false;
    CShapePointArray written;
    for (std::size_t i = 0; i < plain.size(); ++i) {
      const CShapePoint point = points.GetAt(static_cast<int>(i));
      // Bytes are compared because NaN is unequal to itself and -0.0 equals 0.0, so comparing
      // values would fail on the one and miss the other.
      ASSERT_EQ(0, std::memcmp(&plain[i], &point, sizeof(CShapePoint))) << "step " << step << " point " << i;
      marked = marked || plain[i].GuideMark != 0;
      // Built point by point, so the stored bytes are compared with those of an array that was
      // never given a frame.
      written.Add(plain[i]);
    }
    ASSERT_EQ(marked, points.HasGuideMarks()) << "step " << step;
    ASSERT_EQ(StoredPoints(written), StoredPoints(points)) << "step " << step;
  }
}

TEST(ShapePointArray, AFrameOfAlikePointsTakesNoMemoryOfItsOwn) {
  CShapePointArray points;
  {
    CountingScope counting;
    points.SetSize(8);
    points.SetFrame(10, 20);
    points.SetFrameInUse(0);
    points.ClearGuideMarks();
    // Reading must work out the point from the size, 10 / 2 = 5, without spreading the frame into
    // memory.
    EXPECT_EQ(5.0, points.GetAt(3).X);
    EXPECT_EQ(0u, g_allocator.count);
  }
  // A point set apart makes all eight; the frame set again while all are
  // alike gives them back.
  points.ElementAt(2).GuideMark = 1;
  points.ElementAt(2).GuideMark = 0;
  {
    CountingScope counting;
    points.SetFrame(30, 40);
    EXPECT_EQ(0u, g_allocator.count);
  }
  points.SetSize(8);
  {
    CountingScope counting;
    CShapePointArray copy;
    copy.CopyPointsFrom(points);
    // Half of the width 30 set above. InUse 0 comes from SetFrameInUse near the start and has
    // lasted through the spread and the return.
    EXPECT_EQ(15.0, copy.GetAt(7).X);
    EXPECT_EQ(0, copy.GetAt(7).InUse);
    EXPECT_EQ(0u, g_allocator.count);
  }
}

// ---- Rectangles and hyperlinks ----

TEST(DoubleRect, UnionAndIntersectTable) {
  const CDoubleRect empty;
  const CDoubleRect a(0, 10, 0, 10);  // left, right, top, bottom
  const CDoubleRect touching(10, 20, 0, 10);
  const CDoubleRect apart(11, 20, 0, 10);
  struct Case {
    const char* name;
    CDoubleRect first, second;
    int unionResult;
    CDoubleRect unionRect;
    int intersectResult;
    CDoubleRect intersectRect;
  };
  // A value that no case produces, so finding it afterwards shows that a call returning 0 left the
  // rectangle untouched.
  const CDoubleRect marker(-1, -1, -1, -1);
  // A shared edge counts as an intersection, with a width of 0. At the origin the result is 1
  // although the rectangle comes out all zero, so callers must go by the return value and not by
  // IsNull.
  const Case cases[] = {
      {"both empty", empty, empty, 0, marker, 0, marker},
      {"empty and a", empty, a, 1, a, 0, marker},
      {"touching edge", a, touching, 1, CDoubleRect(0, 20, 0, 10), 1, CDoubleRect(10, 10, 0, 10)},
      {"apart", a, apart, 1, CDoubleRect(0, 20, 0, 10), 0, marker},
      {"at the origin", CDoubleRect(-5, 0, -5, 0), CDoubleRect(0, 5, 0, 5), 1, CDoubleRect(-5, 5, -5, 5), 1, empty},
  };
  for (const Case& test : cases) {
    CDoubleRect u = marker;
    EXPECT_EQ(test.unionResult, u.Union(test.first, test.second)) << test.name;
    EXPECT_EQ(test.unionRect, u) << test.name;
    CDoubleRect i = marker;
    EXPECT_EQ(test.intersectResult, i.Intersect(test.first, test.second)) << test.name;
    EXPECT_EQ(test.intersectRect, i) << test.name;
  }
  // An intersection at the origin is all zero, hence empty.
  CDoubleRect origin;
  origin.Intersect(CDoubleRect(-5, 0, -5, 0), CDoubleRect(0, 5, 0, 5));
  EXPECT_TRUE(origin.IsNull());
  // The constructor takes left, right, top, bottom, so the same rectangle is written 1, 3, 2, 4
  // there and 1, 2, 3, 4 here.
  EXPECT_EQ(CDoubleRect(1, 3, 2, 4), CDoubleRect::FromLeftTopRightBottom(1, 2, 3, 4));
}

TEST(Hyperlink, CopyLeavesTheTargetDataBehind) {
  CHyperlink source;
  source.m_Kind = 2;
  source.SetTarget("\"app\" \"doc\"");
  source.m_TargetData.SetBytes({1, 2, 3});
  source.m_PageId = 7;
  source.m_LinkFlag = 0;
  source.m_OpenAtPage = 1;
  source.m_PageName = "Page-2";
  CHyperlink copy;
  // The copy starts with data of its own, so finding none afterwards shows that Copy clears the
  // old block as well as leaving the source's behind.
  copy.m_TargetData.SetBytes({9});
  EXPECT_EQ(1, copy.Copy(source));
  EXPECT_EQ(2, copy.m_Kind);
  EXPECT_EQ(source.m_Target, copy.m_Target);
  EXPECT_EQ(7, copy.m_PageId);
  EXPECT_EQ(0, copy.m_LinkFlag);
  EXPECT_EQ(1, copy.m_OpenAtPage);
  EXPECT_EQ(source.m_PageName, copy.m_PageName);
  EXPECT_TRUE(copy.m_TargetData.IsNull());
  // A new target text drops the block read with the old one.
  source.SetTarget("other");
  EXPECT_TRUE(source.m_TargetData.IsNull());
}

}  // namespace
