// Fuzz target: a page of boxes, lines, groups, topics and guides as a file
// may describe them (any element type, member and row counts, glue formulas
// naming any id including the object itself and rings, link kinds and page
// ids, layers, negative and huge ids) is bound, its topic tree rebuilt from
// the glue, arranged, numbered, measured and written as image-map areas.
// Nothing may crash, hang or grow without bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "objects/mapobject/CHtmlExportOptions.h"
#include "platform/base/IProgressStepper.h"
#include "tests/support/TopicMapKinds.h"

namespace {

using namespace topic_kinds;

constexpr int kMaxObjects = 200;
constexpr int kMaxDepth = 6;

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : m_Data(data), m_Size(size) {}
  bool More() const { return m_At < m_Size; }
  std::uint8_t Byte() { return m_At < m_Size ? m_Data[m_At++] : 0; }
  int Int16() { return static_cast<std::int16_t>(Byte() | (Byte() << 8)); }
  int Word16() { return Byte() | (Byte() << 8); }
  int Int32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(Byte()) << (8 * i);
    return static_cast<std::int32_t>(value);
  }
  // Coordinates on a coarse grid, so that ends meet connection points.
  double Coordinate() { return (Byte() % 16) * 25.0; }

 private:
  const std::uint8_t* m_Data;
  std::size_t m_Size;
  std::size_t m_At = 0;
};

// A group that keeps the number label it is given.
class NumberedGroup : public TestGroup {
 public:
  int SetAutoNumberMark(IMapOperations*, const CString& text) override {
    label = text;
    return 1;
  }
  bool RemoveAutoNumberMark(IMapOperations*) override {
    label.Empty();
    return true;
  }
  CString label;
};

struct CountingStepper : IProgressStepper {
  void StepIt() override { ++steps; }
  long steps = 0;
};

struct Scene {
  TopicPage page;
  std::vector<std::unique_ptr<FakeTextBlock>> texts;
  std::vector<CMapObject*> objects;

  FakeTextBlock* NewText() {
    texts.push_back(std::make_unique<FakeTextBlock>());
    return texts.back().get();
  }
};

CString IdFormula(const char* format, int id) {
  CString text;
  text.Format(format, id);
  return text;
}

// What every kind reads: role, id, layer, frame, rows, link and formulas.
void ReadCommon(Input& in, CMapObject& object) {
  object.m_TypeWord = static_cast<UINT>(in.Word16()) | (static_cast<UINT>(in.Word16()) << 16);
  object.SetObjectId(in.Int32());
  object.m_LayerIndex = static_cast<std::int8_t>(in.Byte());
  CShapeCellBlock& cells = *object.GetTransformCells();
  cells.OriginX.SetDouble(in.Coordinate());
  cells.OriginY.SetDouble(in.Coordinate());
  cells.Width.SetDouble((in.Byte() % 8) * 25.0);
  cells.Height.SetDouble((in.Byte() % 8) * 25.0);
  const std::uint8_t flags = in.Byte();
  if ((flags & 1) != 0) {
    cells.LocPinX.SetKindByte(CellScaledReference);
    cells.LocPinX.SetDouble(in.Coordinate());
  }
  for (int i = in.Byte() % 4; i > 0; --i) {
    auto* row = new CConnectionPointRow;
    row->X.SetDouble(in.Coordinate());
    row->Y.SetDouble(in.Coordinate());
    if ((flags & 2) != 0) row->X.SetKindByte(CellScaledReference);
    object.AddConnectionPoint(row);
  }
  for (int i = in.Byte() % 4; i > 0; --i) {
    auto* row = new CControlRow;
    row->X.SetDouble(in.Coordinate());
    row->Y.SetDouble(in.Coordinate());
    if ((flags & 4) != 0) {
      const int id = in.Int32();
      row->X.SetFormula(IdFormula("ObjID%d.OriginX", id));
      row->X.AddKindMarks(CellGlueMark);
      row->Y.SetFormula(IdFormula("ObjID%d.OriginY", (flags & 8) != 0 ? id : in.Int32()));
      row->Y.AddKindMarks(CellGlueMark);
    }
    object.AddControlRow(row);
  }
  if ((flags & 16) != 0) {
    object.m_pHyperlink = new CHyperlink;
    object.m_pHyperlink->m_Kind = static_cast<std::int8_t>(in.Byte());
    object.m_pHyperlink->m_PageId = in.Int32();
    object.m_pHyperlink->SetTarget("http://example.org/a");
  }
  if ((flags & 32) != 0) {
    cells.OriginX.SetFormula(IdFormula("=ObjID%d.OriginX+10", in.Int32()));
    cells.OriginY.SetFormula(IdFormula("=ObjID%d.OriginY", in.Int32()));
  }
  if ((flags & 64) != 0) cells.Width.SetFormula("=SUM(1;");
  if ((flags & 128) != 0) object.m_ShapePoints.SetSize(in.Byte() % 12);
}

void ReadLine(Input& in, CMapObject& line) {
  line.LineEnds().BeginX.SetDouble(in.Coordinate());
  line.LineEnds().BeginY.SetDouble(in.Coordinate());
  line.LineEnds().EndX.SetDouble(in.Coordinate());
  line.LineEnds().EndY.SetDouble(in.Coordinate());
  const std::uint8_t glue = in.Byte();
  line.m_ConnectTypeBegin = glue & 3;
  line.m_ConnectTypeEnd = (glue >> 2) & 3;
  if ((glue & 16) != 0) line.LineEnds().BeginX.SetFormula(IdFormula("=ObjID%d.OriginX", in.Int32()));
  if ((glue & 32) != 0) line.LineEnds().BeginY.SetFormula(IdFormula("=ObjID%d.OriginY", in.Int32()));
}

void BuildPage(Input& in, Scene& scene) {
  std::vector<TestGroup*> groups{&scene.page.root};
  while (in.More() && static_cast<int>(scene.objects.size()) < kMaxObjects) {
    TestGroup& group = *groups.back();
    CMapObject* object = nullptr;
    switch (in.Byte() % 6) {
      case 0: {
        auto* box = group.Add<TestBox>();
        if ((in.Byte() & 1) != 0) box->m_pText = scene.NewText();
        object = box;
        break;
      }
      case 1: {
        auto* line = group.Add<TestLine>();
        ReadLine(in, *line);
        object = line;
        break;
      }
      case 2:
        if (static_cast<int>(groups.size()) > kMaxDepth) continue;
        object = group.Add<NumberedGroup>();
        groups.push_back(static_cast<TestGroup*>(object));
        break;
      case 3:
        if (groups.size() > 1) groups.pop_back();
        continue;
      case 4: {
        // A topic group with members of its own, each maybe with text.
        auto* topic = group.Add<NumberedGroup>();
        for (int i = in.Byte() % 4; i > 0; --i) {
          auto* member = topic->Add<TestBox>();
          if ((in.Byte() & 1) != 0) member->m_pText = scene.NewText();
          scene.objects.push_back(member);
        }
        object = topic;
        break;
      }
      default:
        object = group.Add<DirectedGuide>();
        break;
    }
    ReadCommon(in, *object);
    scene.objects.push_back(object);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 4096) return 0;
  Input in(data, size);
  const std::uint8_t mode = in.Byte();
  Scene scene;
  CountingStepper stepper;
  scene.page.drawing.m_pLoadProgress = &stepper;
  for (int i = in.Byte() % 5; i > 0; --i) {
    auto* extra = new CMapPage;
    extra->SetPageId(in.Int16());
    scene.page.drawing.AddPage(extra);
  }
  BuildPage(in, scene);

  CMapObjectArray placed;
  if ((mode & 1) != 0)
    for (int i = 0; i < scene.page.root.GetMemberCount(); ++i) placed.Add(scene.page.root.GetMember(i));
  scene.page.root.BindToPage(&scene.page.context, (mode & 1) != 0 ? &placed : nullptr);
  if ((mode & 2) != 0) scene.page.root.RebindToPage(&scene.page.context);
  // Each object steps once at most.
  if (stepper.steps > static_cast<long>(scene.objects.size())) std::abort();

  for (CMapObject* object : scene.objects) object->RestoreParentFromGlue();
  int token = 0;
  auto* ops = reinterpret_cast<IMapOperations*>(&token);
  CHtmlExportOptions options;
  options.PagePositions = {0, 1};
  for (CMapObject* object : scene.objects) {
    object->ArrangeChildren(true);
    if (object->GetParent() == nullptr) {
      object->ApplyAutoNumbering(ops, 0, CString());
      double range[2] = {0, 0};
      bool first = true;
      object->GetSubtreeExtent(range, first);
    }
    CDoubleRect box;
    object->GetBranchGeometry(box);
    object->SplitTopicHeight(nullptr, nullptr);
    CString areas;
    object->WriteImageMapArea(areas, "page", nullptr, options, CDoublePoint(0, 0), CDoublePoint(1, 1));
  }
  for (CMapObject* object : scene.objects)
    if (object->GetParent() == nullptr) object->RemoveAutoNumbering(ops);

  // Every object runs its pending updates with every bit asked for, lines
  // fit their ends, then some objects of the page level leave the page and
  // are deleted while the others stay: nothing left may name them.
  const int removeMask = in.Byte();
  for (CMapObject* object : scene.objects) {
    object->m_StateFlags |= 0x7FFFFFFFu;
    object->ApplyPendingUpdates();
    if (object->Is2D() == 0) object->FitEndsToShapes();
  }
  TestGroup& root = scene.page.root;
  scene.page.context.BeginBatchEdit(&scene.page.page);
  for (int i = root.GetMemberCount() - 1; i >= 0; --i) {
    if (((removeMask >> (i % 8)) & 1) == 0) continue;
    CMapObject* member = root.GetMember(i);
    // A group's members leave with the group kind's own detaching, which
    // the test kinds do not have.
    if (member->GetMemberCount() != 0) continue;
    member->DetachFromPage(true);
    root.RemoveMember(i);
    delete member;
  }
  scene.page.context.EndBatchEdit();
  CPageContext::SetCurrent(nullptr);
  return 0;
}
