// The note icon, symbol picking, and the note, link and symbol cells that
// the outline view measures and paints.
#include <algorithm>
#include <climits>

#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "core/IFormulaTextBlock.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/OutlineFont.h"
#include "objects/mapobject/TopicIcons.h"
#include "objects/mapobject/WrappedText.h"
#include "platform/base/CrtCompat.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/CMeasuringDC.h"

namespace {

// Measuring, painting and hit testing share this test, so they agree on which members are symbols.
// Types 23 and 24 are not.
bool IsSymbol(const CMapObject& object) {
  const int type = object.GetElementType();
  return type == 22 || type >= 25;
}

// Whole pixels of a size from a file, kept inside the int range.
int ToPixels(double value) {
  int result = 0;
  if (CrtTryDoubleToInt(value, &result)) return result;
  // A value that cannot be converted becomes INT_MAX if positive; a negative one or a NaN fails
  // the comparison and gives 0.
  return value > 0 ? INT_MAX : 0;
}

// Puts a font into a device for a scope and takes it out again.
class SelectedFont {
 public:
  SelectedFont(CGdiOutputDevice* device, CFont* font) : m_pDevice(device), m_pPrevious(device->SelectFont(font)) {}
  ~SelectedFont() {
    if (m_pPrevious != nullptr) m_pDevice->SelectFont(m_pPrevious);
  }
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;

 private:
  CGdiOutputDevice* m_pDevice;
  CFont* m_pPrevious;
};

// Measuring and painting both come through here, so text wraps by the same rules in both. The text
// colour set along with the font stays on the device afterwards.
CSize LayOutOutlineText(const CString& text, CGdiOutputDevice* device, CPoint origin, int width, bool measureOnly) {
  // The font is declared before the selection, so it is destroyed after it: GDI does not delete a
  // font that is still selected into a device context.
  CFont font;
  CreateOutlineFont(font, device);
  SelectedFont selected(device, &font);
  return DrawWrappedText(text, device, origin, width, measureOnly);
}

// Empty text, or no device context to measure with, leaves the cell as the caller passed it. Only
// right and bottom are written, as a size from (0, 0), so left and top are expected to be zero.
void MeasureOutlineText(const CString& text, RECT& cell, int width) {
  if (text.IsEmpty()) return;
  CMeasuringDC screen;
  CDC* measuring = CPublishedMeasuringDC::Get() != nullptr ? CPublishedMeasuringDC::Get() : screen.GetDC();
  if (measuring == nullptr) return;
  CGdiOutputDevice device(measuring);
  const CSize size = LayOutOutlineText(text, &device, CPoint(0, 0), width, true);
  cell.right = size.cx;
  cell.bottom = size.cy;
}

// Puts back, when the scope ends, the context that was current when it
// began: drawing a symbol makes the symbol's context current.
class KeepCurrentContext {
 public:
  KeepCurrentContext() : m_pPrevious(CPageContext::GetCurrent()) {}
  ~KeepCurrentContext() { CPageContext::SetCurrent(m_pPrevious); }
  KeepCurrentContext(const KeepCurrentContext&) = delete;
  KeepCurrentContext& operator=(const KeepCurrentContext&) = delete;

 private:
  CPageContext* m_pPrevious;
};

// Lends an object a page context for a scope.
class LentContextScope {
 public:
  // The object's own context is saved before the body replaces it.
  LentContextScope(CMapObject* object, CPageContext* context) : m_pObject(object), m_pOwn(object->GetPageContext()) {
    object->SetPageContext(context);
  }
  ~LentContextScope() { m_pObject->SetPageContext(m_pOwn); }
  LentContextScope(const LentContextScope&) = delete;
  LentContextScope& operator=(const LentContextScope&) = delete;

 private:
  CMapObject* m_pObject;
  CPageContext* m_pOwn;
};

}  // namespace

void CreateOutlineFont(CFont& font, CGdiOutputDevice* device) {
  // A missing device or a resolution of zero counts as 96 dots per inch. The height is then
  // -MulDiv(12, 96, 72) = -16, where the minus sign asks GDI for character height rather than cell
  // height.
  const int dpi = device != nullptr ? device->GetDeviceCaps(LOGPIXELSY) : 96;
  font.CreateFont(-MulDiv(12, dpi > 0 ? dpi : 96, 72), 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, "Times New Roman");
  if (device != nullptr) device->SetTextColor(0);
}

// The icon, its hit test and the note's cell all depend on this, so a description on another kind
// of object is not shown by them.
bool CMapObject::HasNote() const {
  return (GetElementType() == 1 || IsBranchTopic()) && !PeekExtras().m_Description.IsEmpty();
}

void CMapObject::DrawNoteIcon() {
  if (m_pPageContext == nullptr || !HasNote() || IsHidden(1) != 0) return;
  IFormulaTextBlock* block = GetTextBlock(0);
  if (block == nullptr) return;
  auto* device = dynamic_cast<CGdiOutputDevice*>(m_pPageContext->GetOutputDevice());
  CGdiOutputDevice* icon = m_pPageContext->GetNoteIcon();
  // The icon is copied as pixels, so an output that is not a GDI device gets none.
  if (device == nullptr || icon == nullptr) return;
  CDoublePoint anchor = TextLineAnchor(*this, block);
  anchor.x += 5 * DrawingScaleOf(*this);
  const POINT at = m_pPageContext->PageToDevicePoint(anchor);
  // The division is between integers, so the icon starts 3 pixels above the anchor. BitBlt does
  // not stretch: the icon stays 10 by 10 pixels at any zoom.
  device->BitBlt(at.x, at.y - 10 / 3, 10, 10, icon, 0, 0, SRCCOPY);
}

CMapObject* CMapObject::HitTestNoteIcon(CDoublePoint& point, bool snap) {
  if (m_pPageContext == nullptr || IsHidden(1) != 0 || !HasNote()) return nullptr;
  IFormulaTextBlock* block = GetTextBlock(0);
  if (block == nullptr) return nullptr;
  CDoublePoint anchor = TextLineAnchor(*this, block);
  // This must stay the same shift as in DrawNoteIcon, or clicks would miss the painted icon.
  anchor.x += 5 * DrawingScaleOf(*this);
  return HitTestIconAt(this, anchor, point, snap);
}

// Without a note the cell is left untouched, unlike MeasureSymbols, which empties it first.
void CMapObject::MeasureNoteText(RECT& cell, int width) {
  if (HasNote()) MeasureOutlineText(PeekExtras().m_Description, cell, width);
}

void CMapObject::MeasureLinkText(RECT& cell, int width) {
  if (const CHyperlink* link = GetHyperlink()) MeasureOutlineText(link->m_Target, cell, width);
}

void CMapObject::DrawNoteText(CGdiOutputDevice* device, const RECT& cell) {
  if (device == nullptr || !HasNote()) return;
  // The cell's width sets the wrapping, so it should be the width the note was measured with. The
  // bottom is not read, so taller text runs past it.
  LayOutOutlineText(PeekExtras().m_Description, device, CPoint(cell.left, cell.top), cell.right - cell.left, false);
}

void CMapObject::DrawLinkText(CGdiOutputDevice* device, const RECT& cell) {
  const CHyperlink* link = GetHyperlink();
  // Painting has to test for an empty target itself; for measuring, MeasureOutlineText does it.
  if (device == nullptr || link == nullptr || link->m_Target.IsEmpty()) return;
  LayOutOutlineText(link->m_Target, device, CPoint(cell.left, cell.top), cell.right - cell.left, false);
}

// The symbols stand in one row, so widths add up and the tallest sets the height. At a resolution
// of 127 the factor is 0.5: symbols of 100 by 40 and 60 by 80 give right 50, then 80, and bottom
// 20, then 40.
void CMapObject::MeasureSymbols(int resolution, RECT& cell) {
  cell = RECT{};
  CMapObject* body = GetTopicBody();
  if (body == nullptr) return;
  const float f = static_cast<float>(resolution) / 254.0f;
  for (int i = 0; i < body->GetMemberCount(); ++i) {
    const CMapObject* symbol = body->GetMember(i);
    if (symbol == nullptr || !IsSymbol(*symbol)) continue;
    const int right = ToPixels(cell.right + static_cast<double>(f) * symbol->m_Cells.Width.GetValue());
    const int bottom = ToPixels(std::max<double>(cell.bottom, static_cast<double>(f) * symbol->m_Cells.Height.GetValue()));
    // A negative width cannot take back room already gained: 50 with a width adding -10 stays 50.
    cell.right = std::max<LONG>(cell.right, right);
    cell.bottom = std::max<LONG>(cell.bottom, bottom);
  }
}

void CMapObject::DrawSymbols(CGdiOutputDevice* device, const RECT& cell) {
  CMapObject* body = GetTopicBody();
  if (device == nullptr || body == nullptr) return;
  const double fx = device->GetDeviceCaps(LOGPIXELSX) / 254.0;
  const double fy = device->GetDeviceCaps(LOGPIXELSY) / 254.0;
  CPageContext context;
  // The context takes ownership of its output device, so it gets a new one over the same device
  // context instead of the caller's.
  auto output = std::make_unique<CGdiOutputDevice>(device->GetDC());
  output->m_PrintingMark = device->m_PrintingMark;
  context.SetOutputDevice(std::move(output));
  context.SetResolution(fx, fy);
  // Declared after the temporary context, this is destroyed first, so the earlier context is
  // current again before the temporary one goes.
  KeepCurrentContext keepCurrent;
  double x = cell.left;
  for (int i = 0; i < body->GetMemberCount(); ++i) {
    CMapObject* symbol = body->GetMember(i);
    if (symbol == nullptr || !IsSymbol(*symbol)) continue;
    CPageContext* own = symbol->GetPageContext();
    // The drawing comes from the symbol's own context, read before the temporary one is lent, and
    // is set before UpdateScale so that the scale is worked out with it.
    context.SetDrawing(own != nullptr ? own->GetDrawing() : nullptr);
    context.UpdateScale();
    const CDoublePoint& low = *symbol->GetBoundsCorner1();
    const CDoublePoint& high = *symbol->GetBoundsCorner2();
    // The two bounds corners may come in either order, so the smaller and larger values are picked
    // for each axis.
    const double left = std::min(low.x, high.x);
    const double top = std::min(low.y, high.y);
    // The symbol's box lands with its left top at (x, cell.top).
    context.SetPageOrigin(0, 0);
    // With x at 10, a left edge at 200 and 0.5 pixels per unit, the origin is 10 - 100 = -90, and
    // the edge lands at -90 + 100 = 10.
    context.SetWindowOrigin(x - left * context.GetPixelsPerUnitX(), cell.top - top * context.GetPixelsPerUnitY());
    context.SetOutputTargets(CDoubleRect(left, std::max(low.x, high.x), top, std::max(low.y, high.y)));
    {
      LentContextScope lent(symbol, &context);
      symbol->IsVisibleInView();
    }
    // The next symbol follows without a gap, as MeasureSymbols counts it; members passed over take
    // no room.
    x += fx * symbol->m_Cells.Width.GetValue();
  }
}

CMapObject* CMapObject::FindSymbolAt(const CDoublePoint& page) {
  if (!IsSymbol(*this)) return nullptr;
  // A hit that HitTestBounds reports on some other object counts as a miss.
  return HitTestBounds(&page, 1) == this ? this : nullptr;
}
