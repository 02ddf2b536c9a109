/*
 * Picks the control type by comparing the runtime class's name with four known names, and
 * otherwise lets the class create its own object. Either way the window is created before the
 * caller receives ownership, and a failed Create destroys the object and gives null.
 */
#include "app/controls/ToolBarSlotControl.h"

#include <cstring>

#include "platform/ui/controls/CButton.h"
#include "platform/ui/controls/CComboBox.h"
#include "platform/ui/controls/CEdit.h"
#include "platform/ui/controls/CStatic.h"

namespace {

// The title pack is empty for combo boxes and edits, and holds one caption for buttons and
// statics.
template <class Control, class... Title>
std::unique_ptr<CWnd> Make(const RECT& rect, CWnd* parent, UINT id, DWORD style, Title... title) {
  auto control = std::make_unique<Control>();
  if (!control->Create(title..., style, rect, parent, id)) return nullptr;
  return control;
}

}  // namespace

std::unique_ptr<CWnd> CreateSlotControl(const CRuntimeClass* runtimeClass, LPCTSTR title, DWORD style,
                                        const RECT& rect, CWnd* parent, UINT id) {
  const char* name = runtimeClass ? runtimeClass->m_lpszClassName : "";
  if (std::strcmp(name, "CComboBox") == 0) return Make<CComboBox>(rect, parent, id, style);
  if (std::strcmp(name, "CEdit") == 0) return Make<CEdit>(rect, parent, id, style);
  if (std::strcmp(name, "CButton") == 0) return Make<CButton>(rect, parent, id, style, title);
  if (std::strcmp(name, "CStatic") == 0) return Make<CStatic>(rect, parent, id, style, title);
  // A null class was given an empty name above, so it reaches this point and must stop before the
  // dereference.
  if (runtimeClass == nullptr) return nullptr;
  CObject* object = runtimeClass->CreateObject();
  auto* window = dynamic_cast<CWnd*>(object);
  if (window == nullptr) {
    delete object;
    return nullptr;
  }
  std::unique_ptr<CWnd> control(window);
  if (!control->Create(nullptr, nullptr, style, rect, parent, id)) return nullptr;
  return control;
}
