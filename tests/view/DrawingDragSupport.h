// A pointer-driven map window whose window DCs record every call, for the
// tests of drawing and reshaping drags: the XOR figures a drag leaves, the
// codes of its undo step and a dump of the page to compare before and
// after undo.
#pragma once

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "core/ToolsAndDragModes.h"
#include "objects/shape/CTextBlock.h"
#include "platform/gdi/GdiBackend.h"
#include "platform/gdi/GdiDc.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/UiInternal.h"
#include "tests/view/DragStepSupport.h"

namespace drawing_drag {

// The view's window gets recording DCs, kept alive past their release so
// that a whole drag's calls can be read afterwards; other windows draw as
// usual.
inline HWND g_recordedWindow = nullptr;
inline std::vector<std::shared_ptr<GdiDc>> g_recordedDcs;

inline HDC ProvideRecordingDc(HWND window) {
  if (window != g_recordedWindow) {
    ui::InstallWindowDcProvider();
    HDC dc = ::GetDC(window);
    SetWindowDcProvider(&ProvideRecordingDc);
    return dc;
  }
  HDC dc = CreateRecordingDC(1600, 1200);
  g_recordedDcs.push_back(gdi::FindDc(dc));
  return dc;
}

class DrawingDragFixture : public drag_step::PointerFixture {
 protected:
  void SetUp() override {
    PointerFixture::SetUp();
    if (HasFatalFailure()) return;
    g_recordedWindow = m_view->GetSafeHwnd();
    g_recordedDcs.clear();
    SetWindowDcProvider(&ProvideRecordingDc);
  }
  void TearDown() override {
    if (m_view->IsEditingText()) m_view->EndTextEdit(TRUE, FALSE);
    ui::InstallWindowDcProvider();
    g_recordedWindow = nullptr;
    g_recordedDcs.clear();
    m_context->m_Tool = ToolSelect;
    PointerFixture::TearDown();
  }

  CPoint Device(double x, double y) { return CPoint(m_context->PageToDevicePoint(CDoublePoint(x, y))); }
  CPoint Device(const CDoublePoint& p) { return Device(p.x, p.y); }
  CDoublePoint Page(CPoint device) {
    CDoublePoint page(device.x, device.y);
    m_context->DeviceToPagePoint(page);
    return page;
  }
  CUndoList* Undo() { return m_document->m_Drawing.GetUndoList(); }
  CShapeObject* Box(double x, double y, double w = 200, double h = 100, int elementType = 0) {
    CShapeObject* box = AddBox(x, y, w, h);
    box->SetElementType(elementType);
    box->RefreshGeometry();
    return box;
  }

  // A drag of the pointer through the points, pressed at the first and
  // released at the last.
  void Drag(const std::vector<CPoint>& path, UINT keys = 0) {
    Press(path.front(), keys);
    for (std::size_t i = 1; i < path.size(); ++i) MoveTo(path[i], keys);
    Up(path.back(), keys);
  }

  // The XOR calls the window's DCs recorded, each with how often it was drawn.
  std::map<std::string, int> XorCalls() {
    std::map<std::string, int> counts;
    for (const auto& dc : g_recordedDcs) {
      const std::vector<std::string>* log = dc->Backend().RecordedLog();
      if (log == nullptr) continue;
      for (const std::string& call : *log)
        if (call.find(" rop2=XORPEN") != std::string::npos) ++counts[call];
    }
    return counts;
  }
  void ForgetRecordedCalls() { g_recordedDcs.clear(); }
  // The drag showed feedback and took every figure of it off again; it is
  // over, with no step left open.
  void ExpectCleanEnd() {
    const std::map<std::string, int> calls = XorCalls();
    EXPECT_FALSE(calls.empty()) << "the drag showed its feedback";
    for (const auto& [call, count] : calls) EXPECT_EQ(count % 2, 0) << call;
    EXPECT_EQ(m_context->GetDragMode(), DragNone);
    EXPECT_EQ(Undo()->GetOpenStep(), nullptr);
  }

  // The codes of the step undo would take back next, in the order they
  // were recorded, kept to those of interest when given.
  std::vector<int> LastStepCodes(const std::vector<int>& wanted = {}) {
    std::vector<int> codes;
    CUndoStep* step = Undo()->GetCurrentStep();
    if (step == nullptr) return codes;
    for (INT_PTR i = step->GetSize() - 1; i >= 0; --i) {
      const int code = step->GetAt(i)->GetCode();
      bool keep = wanted.empty();
      for (int w : wanted) keep = keep || w == code;
      if (keep) codes.push_back(code);
    }
    return codes;
  }

  // The page as text: every object in page order with its id, element
  // type, place, size, angle, pin and geometry, groups with their members.
  std::string Dump() {
    std::ostringstream out;
    DumpGroup(out, m_root, 0);
    return out.str();
  }
  static void DumpGroup(std::ostringstream& out, CMapObject* group, int depth) {
    for (int i = 0; i < group->GetMemberCount(); ++i) {
      CMapObject* object = group->GetMember(i);
      const CShapeCellBlock& cells = *object->GetTransformCells();
      out << std::string(depth * 2, ' ') << object->GetObjectId() << " type " << object->GetElementType() << " at "
          << cells.OriginX.GetValue() << "," << cells.OriginY.GetValue() << " size " << cells.Width.GetValue() << "x"
          << cells.Height.GetValue() << " angle " << cells.Angle.GetValue() << " pin " << cells.LocPinX.GetValue()
          << "," << cells.LocPinY.GetValue() << " points " << object->GetConnectionPointCount();
      // A box's text block; a line's is laid out along it only when shown.
      const auto* text = dynamic_cast<const CTextBlock*>(object->GetTextBlock(0));
      if (text != nullptr && object->GetMemberCount() == 0 && object->Is2D() != 0)
        out << " text " << text->TextOriginX.GetValue() << "," << text->TextOriginY.GetValue() << " "
            << text->TextWidth.GetValue() << "x" << text->TextHeight.GetValue() << " turned "
            << text->TextAngle.GetValue();
      if (object->Is2D() == 0)
        out << " ends " << object->PeekLineEnds().BeginX.GetValue() << "," << object->PeekLineEnds().BeginY.GetValue()
            << " " << object->PeekLineEnds().EndX.GetValue() << "," << object->PeekLineEnds().EndY.GetValue();
      for (int s = 0; s < object->GetGeometrySectionCount(); ++s) {
        out << " s" << s << ":";
        for (int r = 0; r < object->GetGeometryRowCount(s); ++r) {
          const CCell* x = object->GetGeometryRowCell(s, r, 0);
          const CCell* y = object->GetGeometryRowCell(s, r, 1);
          if (x != nullptr && y != nullptr) out << " (" << x->GetDouble() << "," << y->GetDouble() << ")";
        }
      }
      out << "\n";
      DumpGroup(out, object, depth + 1);
    }
  }

  // A device point over a handle of kind of the selected object, searched
  // in a square around near (page units); the handle's index in *index.
  bool FindHandle(CMapObject* object, int kind, const CDoublePoint& near, double reach, CPoint* at,
                  int* index = nullptr) {
    const int entry = m_view->FindInSelection(object);
    if (entry < 0) return false;
    CPodArray* points = &m_view->GetSelection()->GetEntry(entry)->m_points;
    const CPoint centre = Device(near);
    const int r = static_cast<int>(reach * m_context->GetPixelsPerUnitX()) + 1;
    for (int d = 0; d <= r; ++d) {
      for (int dy = -d; dy <= d; ++dy) {
        for (int dx = -d; dx <= d; ++dx) {
          if (std::abs(dx) != d && std::abs(dy) != d) continue;
          const CPoint probe(centre.x + dx, centre.y + dy);
          const CDoublePoint page = Page(probe);
          CHitInfo info;
          if (object->HitTest(&page, &info, points, FALSE) && info.m_Code == kind) {
            *at = probe;
            if (index != nullptr) *index = info.m_Index;
            return true;
          }
        }
      }
    }
    return false;
  }
};

}  // namespace drawing_drag
