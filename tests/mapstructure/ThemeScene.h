// A document of one page with real shapes, pictures and topic groups, its
// own map-operations controller and a Branches library whose only master is
// "TextBox", for the tests of the central theme and of applying map styles.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/CFontEntry.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/BuiltInLibraries.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/shell/Resources.h"
#include "tests/document/DocumentFakes.h"
#include "tests/document/UndoRoundTrip.h"
#include "tests/support/ShapeScene.h"

namespace theme_scene {

using shape_scene::SetPlain;

// A box of plain cells, w × h, its pin in the middle at (x, y) of its group.
inline void PlaceBox(CMapObject& object, double x, double y, double w, double h) {
  SetPlain(object.m_Cells.Width, w);
  SetPlain(object.m_Cells.Height, h);
  SetPlain(object.m_Cells.OriginX, x);
  SetPlain(object.m_Cells.OriginY, y);
  SetPlain(object.m_Cells.LocPinX, w / 2);
  SetPlain(object.m_Cells.LocPinY, h / 2);
}

// One run and one paragraph over the text, in font 0 at size 10.
inline void SetText(CShapeObject& shape, const char* text) {
  CTextBlock& block = *shape.m_TextBlock;
  block.TheText.SetText(CString(text));
  block.DeleteCharRuns();
  block.DeleteParagraphRuns();
  auto* run = new CCharRun;
  run->m_EndPosition = block.TheText.GetText().GetLength();
  run->Size.SetValue(10);
  block.m_Character.Add(run);
  auto* paragraph = new CParaRun;
  paragraph->m_EndPosition = run->m_EndPosition;
  block.m_Paragraf.Add(paragraph);
  shape.SetShowText(1);
}

// A Branches library with a "TextBox" master: a shape with text whose size
// follows its text, as the shipped master's does.
struct TextBoxLibrary : IBuiltInLibraries {
  TextBoxLibrary() : previous(SetBuiltInLibraries(this)) {
    textBox = std::make_unique<CShapeObject>();
    textBox->SetElementType(4);
    PlaceBox(*textBox, 0, 0, 60, 20);
    shape_scene::AddSection(textBox.get(), shape_scene::Rectangle(0, 0, 60, 20), true);
    SetText(*textBox, "Text");
  }
  ~TextBoxLibrary() override { SetBuiltInLibraries(previous); }
  TextBoxLibrary(const TextBoxLibrary&) = delete;
  TextBoxLibrary& operator=(const TextBoxLibrary&) = delete;

  CMapObject* FindBranchTemplate(const char* name) override {
    return CString(name) == "TextBox" && offered ? textBox.get() : nullptr;
  }
  CShapeLibrary* GetBranchesLibrary() override { return nullptr; }
  const CFontMap* GetBranchesLibraryFonts() override { return nullptr; }
  CShapeLibrary* GetCodesLibrary() override { return nullptr; }
  const CFontMap* GetCodesLibraryFonts() override { return nullptr; }
  CMapObject* GetSymbolTemplate(int) override { return nullptr; }
  int LoadBuiltInLibraries() override { return 1; }
  void FreeBuiltInLibraries() override {}

  IBuiltInLibraries* previous;
  std::unique_ptr<CShapeObject> textBox;
  bool offered = true;
};

// A document whose one page draws through `context`, with Arial at font
// index 0 and a controller that the test owns.
struct Scene {
  Scene() : document(std::make_unique<CPlexarDoc>()) {
    AfxSetResourceTables(&TessivoResourceTables());
    document->m_bAutoDelete = FALSE;
    ops = std::make_unique<CMapOperations>(document.get());
    document->SetMapOperations(ops.get());
    CDrawing& drawing = document->m_Drawing;
    docfakes::ReplacePages(drawing, context);
    drawing.GetFontTable().RemoveAll();
    drawing.GetFontTable().Add(CFontEntry("Arial", 0, 0));
    // Saving binds each page to the context of a view that shows it; the
    // objects stay bound to the scene's context through every snapshot.
    view.shown = Root();
    view.context = &context;
    document->AddView(&view);
  }
  ~Scene() {
    document->RemoveView(&view);
    document->SetMapOperations(nullptr);
    AfxSetResourceTables(nullptr);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  CDrawing& Drawing() { return document->m_Drawing; }
  CMapPage* Page() { return Drawing().GetPage(0); }
  CGroupObject* Root() { return static_cast<CGroupObject*>(Page()->GetRootGroup()); }

  // A member of group with the page's context, frame and a fresh id.
  template <class T>
  T* Add(CGroupObject* group, T* object) {
    group->AddChild(object);
    object->SetGroup(group);
    object->SetPageContext(&context);
    const CPointTransform frame = group->GetLocalFrame();
    object->SetWorldTransform(&frame);
    object->SetObjectId(Page()->NewObjectId());
    return object;
  }

  // A rectangle w × h with its pin at (x, y), holding text in a text box
  // that follows the shape's size, its pin in the box's middle.
  CShapeObject* AddTextShape(CGroupObject* group, double x, double y, double w, double h, const char* text) {
    auto* shape = Add(group, new CShapeObject);
    PlaceBox(*shape, x, y, w, h);
    shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, w, h), true);
    SetText(*shape, text);
    CTextBlock& block = *shape->m_TextBlock;
    block.ResetTransform();
    for (CCell* cell : {&block.TextOriginX, &block.TextOriginY, &block.TextWidth, &block.TextHeight,
                        &block.TextPinX, &block.TextPinY})
      cell->ForceEvaluate();
    return shape;
  }

  CRasterPictureObject* AddPicture(CGroupObject* group, double x, double y, double w, double h) {
    auto* picture = Add(group, new CRasterPictureObject);
    PlaceBox(*picture, x, y, w, h);
    return picture;
  }

  // An empty group of the element type, framed w × h at (x, y).
  CGroupObject* AddGroup(CGroupObject* group, int elementType, double x, double y, double w, double h) {
    auto* added = Add(group, new CGroupObject);
    PlaceBox(*added, x, y, w, h);
    added->ResetChildOffset();
    added->SetElementType(elementType);
    return added;
  }

  // Runs one operation on object inside the controller's bracket, as a
  // command does, and answers what it answered.
  template <class F>
  auto Run(CMapObject* object, F operation) {
    ops->BeginOperation(&object, 1, true);
    auto result = operation(*ops);
    ops->EndOperation(0, 0, 0);
    return result;
  }

  // The codes of the step last committed, oldest first; empty when the
  // operation left no step.
  std::vector<int> StepCodes() {
    std::vector<int> codes;
    CUndoStep* step = Drawing().GetUndoList()->GetCurrentStep();
    if (step == nullptr) return codes;
    for (INT_PTR i = step->GetSize() - 1; i >= 0; --i) codes.push_back(step->GetAt(i)->GetCode());
    return codes;
  }

  // Every object recalculated once, so that its stored bounds are those of
  // a page that has been shown, as the bounds an operation leaves are.
  void Settle() {
    CMapObjectArray objects;
    std::vector<CMapObject*> pending{Root()};
    while (!pending.empty()) {
      CMapObject* object = pending.back();
      pending.pop_back();
      for (int i = 0; i < object->GetMemberCount(); ++i) pending.push_back(object->GetMember(i));
      objects.Add(object);
    }
    context.BeginBatchEdit(nullptr);
    for (int i = 0; i < objects.GetSize(); ++i) {
      context.CellChanged(&objects[i]->m_Cells.Width, objects[i]);
      objects[i]->MarkCellChanged(&objects[i]->m_Cells.Width);
    }
    context.EndBatchEdit();
  }

  // The document's native bytes.
  undotrip::Bytes Snapshot() { return undotrip::Snapshot(*document); }

  // Where two snapshots first differ; -1 when they are equal.
  static long FirstDifference(const undotrip::Bytes& a, const undotrip::Bytes& b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
      if (a[i] != b[i]) return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(common);
  }

  CPageContext context;
  std::unique_ptr<CPlexarDoc> document;
  std::unique_ptr<CMapOperations> ops;
  docfakes::RecordingMapView view;
};

}  // namespace theme_scene
