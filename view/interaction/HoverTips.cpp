// The tool tip the pointer deserves while no drag runs: a control handle's
// comment, a symbol's name, or a topic's note or hyperlink text, shown by
// the view's tip window after its delay.
#include "core/CPageContext.h"
#include "core/IAppOptions.h"
#include "core/ToolsAndDragModes.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/MapObjectRows.h"
#include "platform/ui/WindowApi.h"
#include "view/mapview/CPlexarView.h"

namespace {

// The tools under which a control handle can be dragged, so its comment helps.
bool ShowsControlTips(int tool) {
  switch (tool) {
    case ToolSelect:
    case ToolRotate:
    case ToolRectangle:
    case ToolEllipse:
    case ToolConnector:
    case ToolDirectConnector: return true;
    default: return false;
  }
}

// Both switches are on unless the settings turn them off.
bool SwitchOn(const char* name) {
  const IAppOptions* options = GetAppOptions();
  return options == nullptr || options->GetInt(name, 1) != 0;
}

}  // namespace

void CPlexarView::ShowHoverTip(const CDoublePoint& point) {
  if (!::IsWindow(m_tipWnd.GetSafeHwnd())) return;
  if (m_pPageContext == nullptr) {
    m_tipWnd.Hide();
    return;
  }
  const auto toScreen = [this](POINT device) {
    ClientToScreen(&device);
    return device;
  };
  const POINT pointer = toScreen(m_pPageContext->PageToDevicePoint(point));

  if (ShowsControlTips(m_pPageContext->m_Tool)) {
    for (int i = 0; i < m_selection.GetSize(); ++i) {
      CMapObject* object = m_selection[i]->m_pObject;
      if (object == nullptr) continue;
      const int index = object->HitControlPoint(point);
      const CControlRow* row = index >= 0 ? object->GetControlRow(index) : nullptr;
      if (row == nullptr || row->m_Comment.IsEmpty()) continue;
      POINT device{};
      object->LocalToDevice(&device, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
      m_tipWnd.ShowTip(row->m_Comment, toScreen(device), FALSE);
      return;
    }
  }

  const int count = m_pRootGroup != nullptr ? m_pRootGroup->m_Members.GetSize() : 0;
  if (SwitchOn("ViewSymbolsToolTips")) {
    for (int i = count - 1; i >= 0; --i) {
      CMapObject* symbol = m_pRootGroup->m_Members[i]->FindSymbolAt(point);
      if (symbol == nullptr) continue;
      m_tipWnd.ShowTip(symbol->PeekExtras().m_DblClickText, pointer, FALSE);
      return;
    }
  }
  if (SwitchOn("ViewTextNotesToolTips")) {
    for (int i = count - 1; i >= 0; --i) {
      CMapObject* object = m_pRootGroup->m_Members[i];
      // The marker tests may move their point onto the marker's centre.
      CDoublePoint probe = point;
      if (CMapObject* noted = object->HitTestNoteIcon(probe, true)) {
        m_tipWnd.ShowTip(noted->PeekExtras().m_Description, pointer, FALSE);
        return;
      }
      probe = point;
      if (CMapObject* linked = object->HitTestLinkIcon(probe, true)) {
        const CString text = linked->GetHyperlinkTip();
        if (!text.IsEmpty()) {
          m_tipWnd.ShowTip(text, pointer, FALSE);
          return;
        }
      }
    }
  }
  m_tipWnd.Hide();
}
