// A map for the stacking and arrangement tests: a document page with a
// central theme box and topics hung on their parents by the real glue
// formulas, so that moving a topic's place carries its sub-tree along.
// Each topic's figure is a box on the side its branch runs to, beside its
// place and centred on it vertically; its far side is where children hang.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "document/CPlexarDoc.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "platform/base/IProgressStepper.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFunctions.h"
#include "tests/support/MapObjectKinds.h"
#include "tests/document/DocumentFakes.h"

namespace arrange_scene {

using mapobject_kinds::TestBox;
using mapobject_kinds::TestGroup;

// A topic's figure: width x height beside the topic's place, or centred on
// it (the box forms' outline). Its bounds follow the place whenever they
// are read; its end point, by formula, is the far side of the box.
class Figure : public TestBox {
 public:
  Figure(double width, double height, bool centred) : m_Width(width), m_Height(height), m_Centred(centred) {}
  CMapObject* Clone() const override { return new Figure(m_Width, m_Height, m_Centred); }
  const CDoublePoint* GetBoundsCorner1() override {
    Follow();
    return &m_BoundsCorner1;
  }
  const CDoublePoint* GetBoundsCorner2() override {
    Follow();
    return &m_BoundsCorner2;
  }
  void UpdateGeometry() override { Follow(); }
  // A symbol shown in the figure, which the topic's priority reads.
  int GetMemberCount() const override { return m_pSymbol != nullptr ? 1 : 0; }
  CMapObject* GetMember(int index) const override { return index == 0 ? m_pSymbol.get() : nullptr; }
  void ShowSymbol(int elementType) {
    m_pSymbol = std::make_unique<TestBox>();
    m_pSymbol->SetElementType(elementType);
  }

  void Follow() {
    const CMapObject* topic = GetOwningGroup();
    if (topic == nullptr || topic->GetControlRowCount() < 2) return;
    const CControlRow* start = topic->GetControlRow(0);
    const CControlRow* place = topic->GetControlRow(1);
    CDoublePoint a;
    topic->LocalToWorld(&a, CDoublePoint(place->X.GetValue(), place->Y.GetValue()));
    const bool right = place->X.GetValue() >= start->X.GetValue();
    const double near = m_Centred ? a.x - m_Width / 2 : (right ? a.x : a.x - m_Width);
    SetBoundsCorners(CDoublePoint(near, a.y - m_Height / 2), CDoublePoint(near + m_Width, a.y + m_Height / 2));
  }

  double m_Width;
  double m_Height;
  bool m_Centred;
  std::unique_ptr<TestBox> m_pSymbol;
};

// A topic group that, as the group kind does, lets its members go before
// its own rows when the page clears it, since their formulas read them.
class TopicGroup : public TestGroup {
 public:
  CMapObject* Clone() const override { return new TopicGroup; }
  void Clear() override {
    while (!m_Members.empty()) {
      CMapObject* member = m_Members.back();
      m_Members.pop_back();
      member->Clear();
      delete member;
    }
    CMapObject::Clear();
  }
};

// Records what a progress window was told.
struct Progress : IProgressStepper {
  void StepIt() override { ++steps; }
  int steps = 0;
};

struct Scene {
  static constexpr double kSpacing = 65.0;

  Scene() : document(std::make_unique<CPlexarDoc>()), ops(document.get()) {
    document->m_bAutoDelete = FALSE;
    CDrawing& drawing = document->m_Drawing;
    docfakes::ReplacePages(drawing, context);
  }

  CDrawing& Drawing() { return document->m_Drawing; }
  CGroupObject* root() { return static_cast<CGroupObject*>(Drawing().GetPage(0)->GetRootGroup()); }

  template <class T>
  T* AddToRoot(T* object) {
    CMapPage* page = Drawing().GetPage(0);
    root()->AddChild(object);
    object->SetGroup(root());
    object->SetPageContext(&context);
    // Taken once the object is on the page, so that the page's id index
    // knows it and the formulas naming it find it without a walk.
    object->SetObjectId(++lastId);
    if (page->GetHighestObjectId() < lastId) page->SetHighestObjectId(lastId);
    const CPointTransform frame = root()->GetLocalFrame();
    object->SetWorldTransform(&frame);
    return object;
  }

  // The central theme: a w x h box centred on (x, y).
  TestBox* Theme(double x = 0, double y = 0, double w = 200, double h = 100) {
    auto* theme = AddToRoot(new TestBox);
    theme->SetElementType(1);
    CShapeCellBlock& cells = *theme->GetTransformCells();
    cells.OriginX.SetDouble(x - w / 2);
    cells.OriginY.SetDouble(y - h / 2);
    cells.Width.SetDouble(w);
    cells.Height.SetDouble(h);
    cells.LocPinX.SetDouble(0);
    cells.LocPinY.SetDouble(0);
    theme->UpdateHandlePoints();
    theme->UpdateGeometry();
    return theme;
  }

  // A topic of elementType hung on parent with its place at the page
  // point; its figure is w x h (box forms 12 to 17 get a frame, an outline
  // centred on the place and a body).
  TestGroup* Topic(CMapObject* parent, CDoublePoint place, int elementType = 3, double w = 100, double h = 40) {
    auto* topic = AddToRoot(new TopicGroup);
    topic->SetElementType(elementType);
    topic->GetTransformCells()->LocPinX.SetDouble(0);
    topic->GetTransformCells()->LocPinY.SetDouble(0);
    topic->SetWorldTransform(nullptr);
    for (int i = 0; i < 2; ++i) topic->AddControlRow(new CControlRow);
    const bool box = elementType >= 12 && elementType <= 17;
    if (box) {
      topic->Adopt(new Figure(w, h, true));
      topic->Adopt(new Figure(w, h, true));
    }
    Figure* figure = topic->Adopt(new Figure(w, h, box));
    CString end;
    const int id = topic->GetObjectId();
    if (box) {
      end.Format("ObjID%d.Controls.X2", id);
    } else {
      end.Format("_IF(ObjID%d.Controls.X2>=ObjID%d.Controls.X1;ObjID%d.Controls.X2+%f;ObjID%d.Controls.X2-%f)", id,
                 id, id, w, id, w);
    }
    CString endY;
    endY.Format("ObjID%d.Controls.Y2", id);
    topic->GetControlRow(1)->X.SetDouble(place.x);
    topic->GetControlRow(1)->Y.SetDouble(place.y);
    for (auto [cell, text] :
         {std::pair<CCell*, CString>{&figure->LineEnds().EndX, end}, {&figure->LineEnds().EndY, endY}}) {
      cell->SetFormula(text);
      cell->CompileFormula(figure);
      cell->ForceEvaluate();
    }
    context.BeginBatchEdit(nullptr);
    topic->GlueToConnectionPoint(parent, false);
    topic->SetControlOffsetFormulas(place, parent);
    context.EndBatchEdit();
    return topic;
  }

  // Page positions of control point index (0 the branch start, 1 the
  // place) of an object.
  static CDoublePoint Point(const CMapObject* topic, int index) {
    CDoublePoint page;
    const CControlRow* row = topic->GetControlRow(index);
    topic->LocalToWorld(&page, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
    return page;
  }
  static CDoublePoint Place(const CMapObject* topic) { return Point(topic, 1); }
  static CDoublePoint Start(const CMapObject* topic) { return Point(topic, 0); }

  // The vertical extent of a topic's sub-tree as the map now has it.
  static CMapOperations::CVerticalExtent Extent(CMapObject* topic) {
    double range[2] = {0, 0};
    bool first = true;
    topic->GetSubtreeExtent(range, first);
    return {range[0], range[1]};
  }

  static CDoubleRect Box(CMapObject* topic) {
    CDoubleRect box;
    topic->GetBranchGeometry(box);
    return box;
  }

  // Runs the layout inside one operation of the controller, as the map
  // commands do, so that its moves make one undo step.
  template <class Layout>
  bool InStep(CMapObject* object, Layout layout) {
    if (!ops.BeginOperation(&object, 1, true)) return false;
    layout();
    ops.EndOperation(0, 0, 0);
    return true;
  }

  // Draws every topic's figure and branch and the theme on a raster
  // surface and keeps it as name.png in the tests' temporary folder, for a
  // person to look at; false when it could not be written.
  bool SavePicture(const std::string& name) {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool first = true;
    auto take = [&](const CDoublePoint& p) {
      if (first) {
        left = right = p.x;
        top = bottom = p.y;
        first = false;
      }
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    };
    for (int i = 0; i < root()->GetMemberCount(); ++i) {
      CMapObject* object = root()->GetMember(i);
      take(*object->GetBoundsCorner1());
      take(*object->GetBoundsCorner2());
      for (int m = 0; m < object->GetMemberCount(); ++m) {
        take(*object->GetMember(m)->GetBoundsCorner1());
        take(*object->GetMember(m)->GetBoundsCorner2());
      }
    }
    constexpr int kWidth = 900;
    constexpr int kHeight = 700;
    constexpr int kMargin = 20;
    const double scale =
        std::min((kWidth - 2 * kMargin) / std::max(1.0, right - left), (kHeight - 2 * kMargin) / std::max(1.0, bottom - top));
    auto px = [&](double x) { return kMargin + static_cast<int>((x - left) * scale); };
    auto py = [&](double y) { return kMargin + static_cast<int>((y - top) * scale); };
    HDC dc = CreateRasterDC(kWidth, kHeight);
    HPEN pen = CreatePen(0, 1, RGB(0, 0, 0));
    HPEN branchPen = CreatePen(0, 2, RGB(0, 90, 200));
    HBRUSH themeBrush = CreateSolidBrush(RGB(255, 220, 140));
    HBRUSH topicBrush = CreateSolidBrush(RGB(220, 235, 255));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, themeBrush);
    for (int i = 0; i < root()->GetMemberCount(); ++i) {
      CMapObject* object = root()->GetMember(i);
      if (object->GetElementType() == 1) {
        SelectObject(dc, pen);
        SelectObject(dc, themeBrush);
        Rectangle(dc, px(object->GetBoundsCorner1()->x), py(object->GetBoundsCorner1()->y),
                  px(object->GetBoundsCorner2()->x), py(object->GetBoundsCorner2()->y));
        continue;
      }
      if (!object->IsBranchTopic()) continue;
      SelectObject(dc, branchPen);
      const CDoublePoint start = Start(object);
      const CDoublePoint place = Place(object);
      MoveToEx(dc, px(start.x), py(start.y), nullptr);
      LineTo(dc, px(place.x), py(place.y));
      SelectObject(dc, pen);
      SelectObject(dc, topicBrush);
      CMapObject* figure = object->GetMember(object->GetMemberCount() - 1);
      Rectangle(dc, px(figure->GetBoundsCorner1()->x), py(figure->GetBoundsCorner1()->y),
                px(figure->GetBoundsCorner2()->x), py(figure->GetBoundsCorner2()->y));
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(branchPen);
    DeleteObject(themeBrush);
    DeleteObject(topicBrush);
    const bool saved = SaveSurfaceAsPng(dc, ::testing::TempDir() + name + ".png");
    DeleteDC(dc);
    return saved;
  }

  CPageContext context;
  std::unique_ptr<CPlexarDoc> document;
  CMapOperations ops;
  int lastId = 0;
};

}  // namespace arrange_scene
