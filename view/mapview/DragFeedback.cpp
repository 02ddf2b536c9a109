// The XOR feedback of drags, the resting previews and the target frames.
// Every figure goes straight onto the screen and vanishes when drawn again;
// the back buffer never sees it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "core/CGdiOutputDevice.h"
#include "core/BatchEditScope.h"
#include "core/CPageContext.h"
#include "export/page/CExportPageContext.h"
#include "objects/mapobject/CConnectorSnapshot.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/gdi/CGdiObject.h"
#include "view/interaction/DragDrawing.h"
#include "view/mapview/CPlexarView.h"
#include "view/mapview/DragPictureCanvas.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(127, 127, 127);
constexpr COLORREF kTargetColour = RGB(25, 7, 68);
// Destination XNOR source: copying the same picture twice restores the
// screen.
constexpr DWORD kPictureRop = 0x990066;
constexpr int kMaxOutlinedObjects = 12;
// The state bits the previews change before their batch edit ends.
constexpr UINT kPreviewClearedBit = 0x400;
constexpr UINT kPreviewSetBit = 0x200;
constexpr int kMoveEditMode = 3;

using drag_drawing::DeviceDC;
using drag_drawing::DeviceOf;

// The creation frame from a to b as one closed polyline, so that each of
// its pixels is touched once.
void DrawFrame(CDC* dc, POINT a, POINT b) {
  const POINT points[5] = {a, {a.x, b.y}, b, {b.x, a.y}, a};
  dc->Polyline(points, 5);
}

CRect Spanned(POINT a, POINT b) {
  CRect rect(a.x, a.y, b.x, b.y);
  rect.NormalizeRect();
  return rect;
}

// The object's outline where the drag has taken it, with the caller's pen.
void DrawDragOutline(CMapObject* object) {
  if (object == nullptr) return;
  if (auto* shape = dynamic_cast<CShapeObject*>(object))
    shape->DrawDragFeedback(static_cast<const CPodArray*>(nullptr));
  else
    object->DrawDragFeedback(5);
}

// The paths of the object's visible geometry; a group's are its members'.
void DrawPaths(CMapObject* object) {
  if (object == nullptr) return;
  if (object->GetMemberCount() == 0) {
    object->TraceOutline();
    return;
  }
  for (int i = 0; i < object->GetMemberCount(); ++i) DrawPaths(object->GetMember(i));
}

// Puts an object's edit mode back however the scope is left.
class EditModeScope {
 public:
  explicit EditModeScope(CMapObject* object) : m_object(object), m_saved(object->m_DragPart) {}
  EditModeScope(const EditModeScope&) = delete;
  EditModeScope& operator=(const EditModeScope&) = delete;
  ~EditModeScope() { m_object->SetDragPart(m_saved); }

 private:
  CMapObject* m_object;
  int m_saved;
};

// The glue formulas of a resting object rewritten as at the end of its
// handle drag, with the preview's state bits, its edit mode kept.
void SettleForPreview(CPageContext* context, CMapObject* object) {
  EditModeScope mode(object);
  CBatchEditScope batch(context);
  object->FinishDrag(nullptr);
  object->ClearStateFlags(kPreviewClearedBit);
  object->SetStateFlags(kPreviewSetBit);
  batch.End();
}

// Binds an object to a context for the scope and back to its own context on
// every way out, so that nothing points at a context that goes first.
class BindingScope {
 public:
  BindingScope(CMapObject* object, CPageContext* temporary, CPageContext* own) : m_object(object), m_own(own) {
    m_object->SetPageContext(temporary);
  }
  BindingScope(const BindingScope&) = delete;
  BindingScope& operator=(const BindingScope&) = delete;
  ~BindingScope() { m_object->SetPageContext(m_own); }

 private:
  CMapObject* m_object;
  CPageContext* m_own;
};

}  // namespace

void CPlexarView::DrawToolFeedback() {
  CDC* dc = DeviceDC(m_pPageContext);
  if (dc == nullptr) return;
  const int mode = m_pPageContext->GetDragMode();
  if (mode != 3 && mode != 4 && mode != 6 && mode != 31 && mode != 43) return;
  if (mode == 43 && GetSingleSelectionKind(1) != 2) return;

  CPen pen(PS_SOLID, 1, kWhite);
  CPen* oldPen = dc->SelectObject(&pen);
  const int oldRop = dc->SetROP2(R2_XORPEN);
  const POINT a = m_pPageContext->PageToDevicePoint(m_ptDragStart);
  const POINT b = m_pPageContext->PageToDevicePoint(m_ptDragCur);
  const POINT c = m_pPageContext->PageToDevicePoint(m_ptDragPrev);
  // Before the first move the previous point is the start: nothing of an
  // earlier figure is on the screen.
  const bool erase = !(m_ptDragPrev.x == m_ptDragStart.x && m_ptDragPrev.y == m_ptDragStart.y);
  switch (mode) {
    case 3:
    case 4:
    case 43:
      if (erase) DrawFrame(dc, a, c);
      DrawFrame(dc, a, b);
      break;
    case 6: {
      CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
      if (erase) dc->Ellipse(Spanned(a, c));
      dc->Ellipse(Spanned(a, b));
      dc->SelectObject(oldBrush);
      break;
    }
    case 31: {
      CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
      if (a.x != c.x || a.y != c.y) dc->Rectangle(Spanned(a, c));
      dc->Rectangle(Spanned(a, b));
      dc->SelectObject(oldBrush);
      break;
    }
    default: break;
  }
  dc->SetROP2(oldRop);
  dc->SelectObject(oldPen);
}

void CPlexarView::DrawRubberBand() {
  CGdiOutputDevice* device = DeviceOf(m_pPageContext);
  if (device == nullptr) return;
  // The caller's pen is drawn solid whatever line style the device keeps.
  const int oldStyle = device->m_LineStyle;
  device->m_LineStyle = 1;
  const CDoubleRect& r = m_rcDragBounds;
  const POINT topLeft = m_pPageContext->PageToDevicePoint(CDoublePoint(r.left, r.top));
  device->MoveTo(topLeft.x, topLeft.y);
  double width = r.right - r.left;
  width = m_pPageContext->PageToPixelsX(&width);
  auto lineTo = [&](double x, double y) {
    const POINT p = m_pPageContext->PageToDevicePoint(CDoublePoint(x, y));
    device->LineTo(p.x, p.y);
  };
  if (width > 0.5) {
    double height = r.bottom - r.top;
    height = m_pPageContext->PageToPixelsY(&height);
    if (height > 0.5) {
      lineTo(r.left, r.bottom);
      lineTo(r.right, r.bottom);
      lineTo(r.right, r.top);
      lineTo(r.left, r.top);
    } else {
      lineTo(r.right, r.top);
    }
  } else {
    lineTo(r.left, r.bottom);
  }
  device->m_LineStyle = oldStyle;
}

void CPlexarView::DrawTargetFrame(CDC* dc) {
  const int tool = m_pPageContext->m_Tool;
  const int mode = m_pPageContext->GetDragMode();
  const bool glues = tool == 12 || tool == 18 || tool == 20 || mode == 32 || mode == 34 || mode == 36 ||
                     mode == 45 || (tool == 19 && GetSingleSelectionKind(0) == 1) ||
                     (mode == 43 && GetSingleSelectionKind(1) == 1);
  if (glues) DrawDropTargetFrame(dc);
}

void CPlexarView::DrawDropTargetFrame(CDC* dc) {
  if (m_rcTargetFrame.EqualRect(&m_rcPrevTargetFrame)) return;
  if (dc != nullptr) {
    const int oldRop = dc->SetROP2(R2_XORPEN);
    CPen pen(PS_SOLID, 3, kTargetColour);
    CBrush brush(kTargetColour);
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    for (const CRect* rect : {&m_rcTargetFrame, &m_rcPrevTargetFrame}) {
      if (rect->IsRectEmpty()) continue;
      if (rect->Width() < 11) {
        dc->Rectangle(rect);
      } else {
        const int k = std::min(rect->Width() / 4, rect->Height() / 4);
        dc->RoundRect(rect->left, rect->top, rect->right, rect->bottom, k, k);
      }
    }
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    dc->SetROP2(oldRop);
  }
  m_rcPrevTargetFrame = m_rcTargetFrame;
}

void CPlexarView::DrawHoverFeedback(int draw) {
  if (m_bPreviewAllowed == 0) return;
  CGdiOutputDevice* device = DeviceOf(m_pPageContext);
  if (device == nullptr) return;
  CDC* dc = GetDC();
  if (dc == nullptr) return;
  device->SetDC(dc);
  CPen white(PS_SOLID, 1, kWhite);
  CPen grey(PS_SOLID, 1, kGrey);
  // Pens, raster operation and the client DC go back on every way out.
  struct Restore {
    CPlexarView* view;
    CGdiOutputDevice* device;
    CDC* dc;
    CPen* pen;
    int rop;
    ~Restore() {
      dc->SetROP2(rop);
      dc->SelectObject(pen);
      device->SetDC(nullptr);
      view->ReleaseDC(dc);
    }
  } restore{this, device, dc, dc->SelectObject(&white), dc->SetROP2(R2_XORPEN)};

  const int mode = m_pPageContext->GetDragMode();
  switch (mode) {
    case 20:
    case 24: {
      dc->SelectObject(&grey);
      for (int i = 0; i < m_pointMoves.GetSize(); ++i) {
        const CSelectionEntry* entry = m_selection.GetEntry(m_pointMoves[i].entry);
        CMapObject* object = entry != nullptr ? entry->m_pObject : nullptr;
        if (object == nullptr) continue;
        const bool outline = mode == 24 || !object->IsSmartConnector();
        if (draw != 0) {
          SettleForPreview(m_pPageContext, object);
          if (outline) object->DrawOutline();
          DrawPaths(object);
          object->PrepareDrag(nullptr);
        } else {
          DrawPaths(object);
          if (outline) object->DrawOutline();
        }
      }
      break;
    }
    case 34: {
      CMapObjectArray moved;
      for (int i = 0; i < m_connectorSnapshots.GetSize(); ++i) {
        const auto* snapshot = static_cast<const CConnectorSnapshot*>(m_connectorSnapshots[i]);
        if (CMapObject* object = snapshot != nullptr ? CMapObject::FromHandle(snapshot->object) : nullptr)
          moved.Add(object);
      }
      if (m_nDragCount <= kMaxOutlinedObjects) {
        for (int i = 0; i < moved.GetSize(); ++i) DrawDragOutline(moved[i]);
      } else {
        DrawRubberBand();
      }
      if (draw != 0) {
        {
          CBatchEditScope batch(m_pPageContext);
          for (int i = 0; i < moved.GetSize(); ++i) {
            EditModeScope editMode(moved[i]);
            moved[i]->FinishDrag(nullptr);
            moved[i]->ClearStateFlags(kPreviewClearedBit);
            moved[i]->SetStateFlags(kPreviewSetBit);
          }
          batch.End();
        }
        for (int i = 0; i < moved.GetSize(); ++i) {
          moved[i]->SetDragPart(kMoveEditMode);
          moved[i]->PrepareDrag(&moved);
        }
      }
      for (int i = 0; i < moved.GetSize(); ++i) moved[i]->DrawSubtreePaths();
      break;
    }
    case 37: {
      if (m_pDragPicture == nullptr && BuildDragPicture() == 0) {
        m_bPreviewAllowed = 0;
        return;
      }
      auto normalFeedback = [&] {
        if (m_nDragCount <= kMaxOutlinedObjects)
          DrawDragOutline(m_pDragObject);
        else
          DrawRubberBand();
      };
      if (draw != 0) {
        normalFeedback();
        const POINT at = m_pPageContext->PageToDevicePoint(
            CDoublePoint(m_ptDragPictureRef.x - m_ptNudgeOffset.x, m_ptDragPictureRef.y - m_ptNudgeOffset.y));
        m_nDragPictureX = at.x;
        m_nDragPictureY = at.y;
      }
      CDC memory;
      if (memory.CreateCompatibleDC(dc)) {
        CBitmap* oldBitmap = memory.SelectObject(m_pDragPicture);
        CRect client;
        GetClientRect(&client);
        const CRect picture(m_nDragPictureX, m_nDragPictureY, m_nDragPictureX + m_nDragPictureW,
                            m_nDragPictureY + m_nDragPictureH);
        CRect shown;
        if (shown.IntersectRect(&picture, &client)) {
          dc->BitBlt(shown.left, shown.top, shown.Width(), shown.Height(), &memory, shown.left - picture.left,
                     shown.top - picture.top, kPictureRop);
        }
        memory.SelectObject(oldBitmap);
      }
      if (draw == 0) normalFeedback();
      break;
    }
    case 43: {
      if (GetSingleSelectionKind(1) == 1) {
        m_bPreviewAllowed = 0;
        return;
      }
      const POINT a = m_pPageContext->PageToDevicePoint(m_ptDragStart);
      if (draw != 0) {
        DrawFrame(dc, a, m_pPageContext->PageToDevicePoint(m_ptDragCur));
        FitObjectToDragRect(m_pDragObject);
      }
      dc->SelectObject(&grey);
      DrawPaths(m_pDragObject);
      if (draw == 0) {
        dc->SelectObject(&white);
        DrawFrame(dc, a, m_pPageContext->PageToDevicePoint(m_ptDragPrev));
      }
      break;
    }
    default: break;
  }
}

int CPlexarView::BuildDragPicture() {
  if (m_pDragObject == nullptr) return 0;
  auto* block = dynamic_cast<CTextBlock*>(m_pDragObject->GetTextBlock(0));
  if (block == nullptr || block->GetText().IsEmpty()) return 0;
  CDoublePoint lowest;
  CDoublePoint highest;
  block->AddToBounds(&lowest, &highest, 1);
  const CDoublePoint offset = m_ptNudgeOffset;
  const CDoublePoint reference(lowest.x + offset.x, lowest.y + offset.y);

  // The text is drawn where it lies, so the device origin is the reference
  // point taken back by the drag offset: the picture is the same as the
  // offset text drawn from the reference point.
  CDragPictureCanvas canvas;
  if (!canvas.Open(*this, *m_pPageContext, lowest, highest, false)) return 0;
  CExportPageContext& context = canvas.Context();
  {
    BindingScope binding(m_pDragObject, &context, m_pPageContext);
    block->Draw(1, RGB(0, 0, 0));
  }
  delete m_pDragPicture;
  m_pDragPicture = canvas.Close(&m_nDragPictureW, &m_nDragPictureH);
  m_ptDragPictureRef = reference;
  return 1;
}
