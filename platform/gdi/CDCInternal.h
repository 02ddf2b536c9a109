// What the CDC source files share: reaching a handle's state and writing
// the recording backend's lines.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiDc.h"
#include "platform/gdi/GdiObjects.h"

namespace cdc {

// The DC a handle names for the length of one call, or null; a call that
// runs other code which may delete it holds it through gdi::FindDc instead.
inline GdiDc* Dc(HDC handle) { return gdi::LiveDc(handle); }

// Recording lines read like the calls: "Rectangle(0,0,10,10) pen(solid,1,
// #000000) brush(solid,#FFFFFF)", colours as #RRGGBB, coordinates logical.
inline bool Recording(const GdiDc& dc) { return dc.Recording(); }
void Trace(GdiDc& dc, const std::string& line);
// The line is made only when the device records: drawing on a real
// surface spends nothing on it.
template <class MakeLine>
  requires std::is_invocable_v<MakeLine>
void Trace(GdiDc& dc, MakeLine&& make) {
  if (Recording(dc)) Trace(dc, std::string(make()));
}
std::string Color(COLORREF color);
std::string PenText(const GdiDc& dc);
std::string BrushText(const GdiDc& dc, const GdiBrush* brush);
std::string ModeText(const GdiDc& dc);  // " rop2=..." when not R2_COPYPEN
std::string Points(const POINT* points, int count);
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A CDC over a handle for the length of one free-function call; it owns
// nothing and leaves no wrapper behind.
class TempDC : public CDC {
 public:
  explicit TempDC(HDC dc) {
    m_hDC = dc;
    m_hAttribDC = dc;
  }
};

// A wrapper over a handle for one call that neither owns it nor registers
// it, so free functions leave no lasting wrappers behind.
template <class T>
class Borrowed : public T {
 public:
  explicit Borrowed(HGDIOBJ handle) { this->m_hObject = handle; }
  ~Borrowed() override { this->m_hObject = nullptr; }
  T* Get() { return this->m_hObject ? this : nullptr; }
};

}  // namespace cdc
