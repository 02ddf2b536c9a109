// A one-page map of real topic groups for the tests of branch forms and
// symbols: built-in libraries whose masters the scene makes (a body shape
// that holds the text, and for the forms 12 to 17 a frame and an outline
// before it), topics cloned from them and hung on each other by formulas,
// and lines glued to a topic's connection points.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/ElementTypes.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/BuiltInLibraries.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "tests/document/DocumentFakes.h"
#include "tests/document/UndoRoundTrip.h"
#include "tests/support/ShapeScene.h"

namespace formscene {

using shape_scene::SetPlain;

// Built-in libraries that answer from the masters a test puts in.
struct FakeLibraries : IBuiltInLibraries {
  CMapObject* FindBranchTemplate(const char* name) override {
    auto found = branches.find(name);
    return found != branches.end() ? found->second.get() : nullptr;
  }
  CShapeLibrary* GetBranchesLibrary() override { return nullptr; }
  const CFontMap* GetBranchesLibraryFonts() override { return nullptr; }
  CShapeLibrary* GetCodesLibrary() override { return nullptr; }
  const CFontMap* GetCodesLibraryFonts() override { return nullptr; }
  CMapObject* GetSymbolTemplate(int number) override {
    auto found = symbols.find(number);
    return found != symbols.end() ? found->second.get() : nullptr;
  }
  int LoadBuiltInLibraries() override { return 1; }
  void FreeBuiltInLibraries() override {}

  std::map<std::string, std::unique_ptr<CMapObject>> branches;
  std::map<int, std::unique_ptr<CMapObject>> symbols;
};

// A w x h rectangle shape of plain cells, its pin at its left top corner.
inline CShapeObject* MakeBox(double w, double h) {
  auto* shape = new CShapeObject;
  shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, w, h), true);
  SetPlain(shape->m_Cells.Width, w);
  SetPlain(shape->m_Cells.Height, h);
  SetPlain(shape->m_Cells.OriginX, 0);
  SetPlain(shape->m_Cells.OriginY, 0);
  SetPlain(shape->m_Cells.LocPinX, 0);
  SetPlain(shape->m_Cells.LocPinY, 0);
  shape->ResetChildOffset();
  return shape;
}

inline void AddMember(CMapObject* group, CMapObject* member) {
  group->InsertMember(group->GetMemberCount(), member);
  member->SetGroup(group);
}

// A 100 x 40 topic master of the element type: the branch runs from
// (0, 20) to (100, 20) of the group, and the group has the given number of
// connection points along its top edge.
inline CGroupObject* MakeMaster(int elementType, int connectionPoints = 1) {
  auto* topic = new CGroupObject;
  topic->SetElementType(elementType);
  SetPlain(topic->m_Cells.Width, 100);
  SetPlain(topic->m_Cells.Height, 40);
  SetPlain(topic->m_Cells.LocPinX, 0);
  SetPlain(topic->m_Cells.LocPinY, 0);
  topic->ResetChildOffset();
  if (elementType >= 12 && elementType <= 17) {
    AddMember(topic, MakeBox(100, 40));
    AddMember(topic, MakeBox(100, 40));
  }
  // The body holds the text figure and, after it, the symbols.
  auto* body = new CGroupObject;
  SetPlain(body->m_Cells.Width, 100);
  SetPlain(body->m_Cells.Height, 40);
  SetPlain(body->m_Cells.OriginX, 0);
  SetPlain(body->m_Cells.OriginY, 0);
  SetPlain(body->m_Cells.LocPinX, 0);
  SetPlain(body->m_Cells.LocPinY, 0);
  body->ResetChildOffset();
  CShapeObject* text = MakeBox(100, 40);
  text->SetShowText(1);
  AddMember(body, text);
  AddMember(topic, body);
  for (int i = 0; i < 2; ++i) topic->AddControlRow(new CControlRow);
  SetPlain(topic->GetControlRow(0)->X, 0);
  SetPlain(topic->GetControlRow(0)->Y, 20);
  SetPlain(topic->GetControlRow(1)->X, 100);
  SetPlain(topic->GetControlRow(1)->Y, 20);
  for (int i = 0; i < connectionPoints; ++i) {
    auto* row = new CConnectionPointRow;
    SetPlain(row->X, 10.0 * i);
    SetPlain(row->Y, 0);
    topic->AddConnectionPoint(row);
  }
  return topic;
}

// A one-page document with its controller, whose built-in libraries hold a
// master of every branch form.
struct FormMap {
  FormMap() {
    CMapOperations::RegisterWithDocuments();
    document = std::make_unique<CPlexarDoc>();
    document->m_bAutoDelete = FALSE;
    CDrawing& drawing = document->m_Drawing;
    docfakes::ReplacePages(drawing, context);
    ops = CMapOperations::Of(document.get());
    for (int type = 2; type <= 17; ++type)
      libraries.branches[element_type::BranchMasterName(type)].reset(MakeMaster(type));
    previous = SetBuiltInLibraries(&libraries);
    // A view that shows the page: Undo recalculates through its context.
    view.shown = Root();
    view.context = &context;
    view.pageIndex = 0;
    document->AddView(&view);
  }
  ~FormMap() {
    document->RemoveView(&view);
    SetBuiltInLibraries(previous);
  }
  FormMap(const FormMap&) = delete;
  FormMap& operator=(const FormMap&) = delete;

  CDrawing& Drawing() { return document->m_Drawing; }
  CMapPage* Page() { return Drawing().GetPage(0); }
  CGroupObject* Root() { return static_cast<CGroupObject*>(Page()->GetRootGroup()); }

  // The bounds and handles of everything on the page, as a laid-out page
  // has them (the file keeps the bounds).
  void LayOut() {
    Root()->LayoutText();
    Root()->UpdateChildrenGeometry();
    Root()->RefreshGeometry();
    Root()->UpdateHandleState();
  }

  undotrip::Bytes Snapshot() { return undotrip::Snapshot(*document); }

  // Any object put on the page with an id of its own.
  template <class T>
  T* Place(T* object, int id) {
    object->SetObjectId(id);
    Root()->AddChild(object);
    object->SetGroup(Root());
    object->SetPageContext(&context);
    const CPointTransform frame = Root()->GetLocalFrame();
    object->SetWorldTransform(&frame);
    if (Page()->GetHighestObjectId() < id) Page()->SetHighestObjectId(id);
    return object;
  }

  // A topic of the element type with its pin at (x, y) and its text.
  CGroupObject* AddTopic(int elementType, int id, double x, double y, const char* text = "Topic") {
    CGroupObject* topic = Place(MakeMaster(elementType, 3), id);
    SetPlain(topic->m_Cells.OriginX, x);
    SetPlain(topic->m_Cells.OriginY, y);
    const CPointTransform frame = Root()->GetLocalFrame();
    topic->SetWorldTransform(&frame);
    NumberMembers(topic, id * 10);
    // As a topic read from a file has them: the members' cells follow the
    // group's size.
    topic->MakeSizeRelativeToGroup();
    topic->MakePositionRelativeToGroup();
    topic->RecompileCells();
    if (CTextBlock* block = dynamic_cast<CTextBlock*>(topic->GetTextBlock(0))) block->TheText.SetText(text);
    return topic;
  }

  // The central theme, id 1, at the page's origin.
  CGroupObject* AddTheme() {
    CGroupObject* theme = AddTopic(3, 1, 0, 0, "Theme");
    theme->SetElementType(1);
    return theme;
  }

  // Ids from first on for every object inside group, depth first.
  int NumberMembers(CMapObject* group, int first) {
    for (int i = 0; i < group->GetMemberCount(); ++i) {
      CMapObject* member = group->GetMember(i);
      member->SetObjectId(first++);
      if (Page()->GetHighestObjectId() < first) Page()->SetHighestObjectId(first);
      first = NumberMembers(member, first);
    }
    return first;
  }

  // child hangs on parent by the branch-start formulas.
  void Hang(CMapObject* child, CMapObject* parent) {
    context.BeginBatchEdit(nullptr);
    child->GlueToConnectionPoint(parent, false);
    context.EndBatchEdit();
  }

  // A plain line from begin to end whose end (or begin) is glued to
  // connection point index of target.
  CShapeObject* AddGluedLine(int id, CDoublePoint begin, CMapObject* target, int index, bool glueBegin = false) {
    auto* line = new CShapeObject;
    line->m_Is2D = 0;
    Place(line, id);
    const CConnectionPointRow* row = target->GetConnectionPoint(index);
    CDoublePoint at;
    target->LocalToWorld(&at, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
    SetPlain(glueBegin ? line->LineEnds().EndX : line->LineEnds().BeginX, begin.x);
    SetPlain(glueBegin ? line->LineEnds().EndY : line->LineEnds().BeginY, begin.y);
    SetPlain(glueBegin ? line->LineEnds().BeginX : line->LineEnds().EndX, at.x);
    SetPlain(glueBegin ? line->LineEnds().BeginY : line->LineEnds().EndY, at.y);
    (glueBegin ? line->m_pGluedBegin : line->m_pGluedEnd) = target;
    (glueBegin ? line->LineEnds().ConnectBegin : line->LineEnds().ConnectEnd)
        .SetLinkedCell(&target->GetConnectionPoint(index)->X);
    (glueBegin ? line->LineEnds().ConnectBeginY : line->LineEnds().ConnectEndY)
        .SetLinkedCell(&target->GetConnectionPoint(index)->Y);
    context.AddConnection(line, target);
    return line;
  }

  // The form change as the branch-style command runs it: one operation and
  // one step named "Change Branch Form".
  CMapObject* ChangeForm(CMapObject* topic, int elementType) {
    CMapObject* objects[] = {topic};
    ops->BeginOperation(objects, 1, true);
    CMapObject* result = ops->ChangeBranchForm(topic, elementType);
    document->AddUndoAction(std::make_unique<CUndoAction>(UndoKindStepName, nullptr, 35162));
    ops->EndOperation(1, 0, 1);
    return result;
  }

  CPageContext context;
  std::unique_ptr<CPlexarDoc> document;
  CMapOperations* ops = nullptr;
  FakeLibraries libraries;
  IBuiltInLibraries* previous = nullptr;
  docfakes::RecordingMapView view;
};

}  // namespace formscene
